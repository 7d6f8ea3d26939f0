/*
 * Builds the description of a star background made wholly by calculation: no texture is sampled.
 * The vertex stage passes world xy on, and the fragment stage hashes cells of that plane into
 * stars, summing three layers. StarfieldShaderDesc only packs these sources with their draw state
 * and properties; the result has to be registered before Shader::Find can answer for its name.
 */
#include "Engine/Render/StarfieldShader.h"

namespace Tessaron::Engine {

namespace {

// World position goes on in place of a uv, so the pattern depends on where the quad lies and not
// on its mesh coordinates or size.
const char* StarVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec2 vWorld;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    gl_Position = uViewProj * world;
    vWorld = world.xy;
}
)";

// One star at most per cell, kept off the cell's border so no star is cut by its neighbour.
// Sizes are in pixels (fwidth gives world units per pixel), so stars stay points at any zoom.
const char* StarFragment = R"(#version 330 core
in vec2 vWorld;
uniform vec4 _Scroll;
uniform vec4 _Center;
uniform vec4 _BaseColor;
out vec4 fragColor;

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}
vec2 hash22(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973));
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.xx + p3.yz) * p3.zy);
}

vec3 starLayer(vec2 p, float cell, float density, float brightness, float pixel) {
    vec2 id = floor(p / cell);
    if (hash12(id) > density) return vec3(0.0);
    vec2 star = (id + 0.15 + 0.7 * hash22(id + 17.0)) * cell;
    float radius = 0.55 + 1.1 * hash12(id + 5.3);
    float d = length(p - star) / pixel;
    float core = clamp(radius + 0.5 - d, 0.0, 1.0);
    float halo = 0.25 * exp(-d * d / (radius * radius * 6.0));
    float warmth = hash12(id + 41.7);
    vec3 tint = mix(vec3(0.70, 0.80, 1.00), vec3(1.00, 0.88, 0.72), warmth);
    float level = brightness * (0.35 + 0.65 * hash12(id + 9.1));
    return tint * level * (core + halo);
}

void main() {
    vec2 rel = vWorld - _Center.xy;
    float pixel = max(fwidth(rel.x), 1e-4);
    vec3 c = starLayer(rel + _Scroll.xy * 0.06, 5.0, 0.45, 0.45, pixel)
           + starLayer(rel + _Scroll.xy * 0.15, 7.0, 0.30, 0.70, pixel)
           + starLayer(rel + _Scroll.xy * 0.30, 11.0, 0.22, 1.00, pixel);
    fragColor = vec4(c * _BaseColor.rgb, 1.0);
}
)";

}  // namespace

ShaderDesc StarfieldShaderDesc() {
    ShaderDesc d;
    d.name = StarfieldShaderName;
    d.vertexSource = StarVertex;
    d.fragmentSource = StarFragment;
    // The fragment stage writes black where there is no star. Added, black leaves the clear colour
    // as it is; drawn opaque, it would cover it.
    d.blend = BlendMode::Additive;
    d.cull = CullMode::Off;
    d.depthWrite = false;
    d.queue = RenderQueue::Background;
    // The names must match the uniforms in StarFragment. The defaults are neutral: zero scroll and
    // centre lay the stars out from the world origin, and white leaves their tint unchanged.
    d.properties = {
        {"_Scroll", PropertyType::Vector, Vec4(0.0f), false},
        {"_Center", PropertyType::Vector, Vec4(0.0f), false},
        {"_BaseColor", PropertyType::Color, Vec4(1.0f), false},
    };
    return d;
}

}  // namespace Tessaron::Engine
