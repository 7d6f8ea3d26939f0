#include "Dynamics/Weapons/FlashShader.h"

#include "Dynamics/Weapons/BlastField.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {

// Everything is measured from the quad's centre in units of its half side, so the glow
// always fits the quad whatever size the flash is given. The core shrinks and the ring runs
// outward as the flash ages; the square of the remaining life fades the whole, so the
// flash is loud at once and dies away softly.
const char* FlashFragment = R"(#version 330 core
in vec2 vUv;
uniform vec4 _BaseColor;
uniform float _Intensity;
uniform float _Progress;
uniform float _Ring;
uniform float _Rays;
uniform float _Swirl;
uniform float _Seed;
out vec4 fragColor;
void main() {
    vec2 p = vUv * 2.0 - 1.0;
    float r = length(p);
    if (r >= 1.0) discard;
    float t = clamp(_Progress, 0.0, 1.0);
    float life = 1.0 - t;
    float fade = life * life;

    float core = exp(-r * r * (7.0 + 20.0 * t));
    float halo = (1.0 - r) * (1.0 - r) * 0.45;

    float ringRadius = 0.2 + 0.7 * t;
    float ringOffset = (r - ringRadius) * 12.0;
    float ring = _Ring * exp(-ringOffset * ringOffset) * 0.6;

    float angle = atan(p.y, p.x) + _Swirl * r * 3.0 + _Seed;
    float spokes = abs(sin(angle * 3.0 + _Seed * 1.7)) * abs(sin(angle * 5.0 - _Seed));
    float rays = _Rays * spokes * spokes * spokes * (1.0 - r) * (1.0 - 0.6 * t);

    float edge = 1.0 - smoothstep(0.8, 1.0, r);
    float glow = (core + halo + ring + rays) * fade * edge;
    fragColor = vec4(_BaseColor.rgb * (glow * _Intensity * _BaseColor.a * 0.25), 1.0);
}
)";

}  // namespace

Shader* RegisterFlashShader() {
    if (Shader* existing = Shader::Find(BlastField::FlashShaderName)) return existing;
    ShaderDesc d = EffectShaderDesc(BlastField::FlashShaderName, FlashFragment, BlendMode::Additive);
    d.properties = {
        {"_BaseColor", PropertyType::Color, Vec4(1.0f), false},
        {"_Intensity", PropertyType::Float, Vec4(1.0f, 0.0f, 0.0f, 0.0f), false},
        {"_Progress", PropertyType::Float, Vec4(0.0f), false},
        {"_Ring", PropertyType::Float, Vec4(0.0f), false},
        {"_Rays", PropertyType::Float, Vec4(0.0f), false},
        {"_Swirl", PropertyType::Float, Vec4(0.0f), false},
        {"_Seed", PropertyType::Float, Vec4(0.0f), false},
    };
    return Shader::Register(std::move(d));
}

}  // namespace Tessaron::Dynamics
