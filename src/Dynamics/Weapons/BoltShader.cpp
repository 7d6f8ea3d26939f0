#include "Dynamics/Weapons/BoltShader.h"

#include "Dynamics/Weapons/Projectile.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {

// The quad runs from the tail (v = 0) to the nose (v = 1). The streak is brightest just
// behind the nose, thins to nothing along the tail and toward the sides, and rounds off at the
// tip, so no edge of the quad ever shows: the glow layers, drawn on larger quads, read as a halo
// round the bolt. The quad's intensity is felt by its square root and comes through an
// exponential curve, so a deep stack's bolt is plainly brighter and turns white at its head
// while its fringes keep the tint, instead of every layer clipping to a white slab. All bolts are
// drawn as one mesh, so each quad brings its own intensity (red) and shimmer phase (green) in
// its vertex colour; the material's _Intensity is what the pool scales them from.
const char* BoltVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv0;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
void main() {
    gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
    vColor = aColor;
    vUv = aUv0;
}
)";

const char* BoltFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform vec4 _BaseColor;
uniform vec4 _Color;
uniform float uTime;
out vec4 fragColor;
void main() {
    float across = clamp(abs(vUv.x * 2.0 - 1.0), 0.0, 1.0);
    float along = clamp(vUv.y, 0.0, 1.0);
    float side = exp(-5.0 * across * across) * (1.0 - across * across);
    float tip = 1.0 - smoothstep(0.86, 1.0, along + 0.12 * across * across);
    float shape = side * along * along * tip;
    float flicker = 0.85 + 0.15 * sin(uTime * 37.0 + vColor.g);
    vec4 tint = _BaseColor * _Color;
    float energy = shape * flicker * 1.4 * sqrt(max(vColor.r * tint.a, 0.0));
    // The tint fills in first; only a hot core goes on to white.
    vec3 glow = tint.rgb * (1.0 - exp(-energy)) + (vec3(1.0) - tint.rgb) * (1.0 - exp(-energy * 0.1));
    fragColor = vec4(glow, 1.0);
}
)";

}  // namespace

Shader* RegisterBoltShader() {
    if (Shader* existing = Shader::Find(Projectile::BoltShaderName)) return existing;
    ShaderDesc d = EffectShaderDesc(Projectile::BoltShaderName, BoltFragment, BlendMode::Additive);
    d.vertexSource = BoltVertex;
    d.properties = {
        {"_BaseColor", PropertyType::Color, Vec4(0.45f, 0.8f, 1.0f, 1.0f), false},
        {"_Color", PropertyType::Color, Vec4(1.0f), false},
        {"_Intensity", PropertyType::Float, Vec4(5.0f, 0.0f, 0.0f, 0.0f), false},
        {"_Phase", PropertyType::Float, Vec4(0.0f), false},
    };
    return Shader::Register(std::move(d));
}

}  // namespace Tessaron::Dynamics
