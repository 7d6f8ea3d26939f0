#include "Dynamics/Weapons/BoltShader.h"

#include "Dynamics/Weapons/Projectile.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {

// The quad runs from the tail (v = 0) to the nose (v = 1). Added onto what lies behind, so
// overlapping bolts and their glow layers build up into a white-hot core.
const char* BoltFragment = R"(#version 330 core
in vec2 vUv;
uniform vec4 _BaseColor;
uniform vec4 _Color;
uniform float _Intensity;
uniform float _Phase;
uniform float uTime;
out vec4 fragColor;
void main() {
    float across = 1.0 - abs(vUv.x * 2.0 - 1.0);
    float along = clamp(vUv.y, 0.0, 1.0);
    float shape = across * across * (0.3 + 0.7 * along * along);
    float flicker = 0.85 + 0.15 * sin(uTime * 37.0 + _Phase);
    vec4 tint = _BaseColor * _Color;
    fragColor = vec4(tint.rgb * (shape * flicker * _Intensity * tint.a), 1.0);
}
)";

}  // namespace

Shader* RegisterBoltShader() {
    if (Shader* existing = Shader::Find(Projectile::BoltShaderName)) return existing;
    ShaderDesc d = EffectShaderDesc(Projectile::BoltShaderName, BoltFragment, BlendMode::Additive);
    d.properties = {
        {"_BaseColor", PropertyType::Color, Vec4(0.45f, 0.8f, 1.0f, 1.0f), false},
        {"_Color", PropertyType::Color, Vec4(1.0f), false},
        {"_Intensity", PropertyType::Float, Vec4(5.0f, 0.0f, 0.0f, 0.0f), false},
        {"_Phase", PropertyType::Float, Vec4(0.0f), false},
    };
    return Shader::Register(std::move(d));
}

}  // namespace Tessaron::Dynamics
