/*
 * Holds the GLSL text of the spark, ring and energy cell shaders and enters each in the shader
 * registry under its name. The spark and ring shaders share one vertex stage and blend additively,
 * while the cell shader has a vertex stage and descriptor of its own. Each register function looks
 * its name up first, so a repeated call hands back the existing shader. The property names in a
 * descriptor must match the uniforms in the GLSL text, or a value set on a material never reaches
 * the shader.
 */
#include "Dynamics/Weapons/EffectShaders.h"

#include "Engine/Core/Math.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {

// Puts a scalar default in x, since the property lists take every default as a Vec4.
Vec4 F(float v) { return Vec4(v, 0.0f, 0.0f, 0.0f); }

// Position, vertex colour and two uv sets; pieces at z -1 or nearer go to the front of the
// depth range (see the header).
const char* EffectVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv0;
layout(location = 4) in vec2 aUv1;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
out vec2 vUv1;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    gl_Position = uViewProj * world;
    if (world.z <= -1.0) gl_Position.z = -gl_Position.w * 0.999;
    vColor = aColor;
    vUv = aUv0;
    vUv1 = aUv1;
}
)";

// The squared distance d cuts the quad to a disc and shapes the glow: 1 + 0.6 = 1.6 at the centre,
// about 0.25 at d = 0.5. Output alpha stays 1, so vertex alpha dims a spark only by scaling its
// colour.
const char* SparkFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
in vec2 vUv1;
uniform float _Intensity;
out vec4 fragColor;
void main() {
    vec2 q = vUv * 2.0 - 1.0;
    float d = dot(q, q);
    if (d >= 1.0) discard;
    // A hot core and a soft skirt.
    float glow = (1.0 - d);
    glow = glow * glow + 0.6 * exp(-d * 10.0);
    fragColor = vec4(vColor.rgb * (glow * vColor.a * _Intensity), 1.0);
}
)";

const char* NeonRingFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
in vec2 vUv1;
uniform float _Intensity;
uniform float uTime;
out vec4 fragColor;
void main() {
    float fill = vUv1.x;
    float lit = 1.0;
    if (fill < 0.999) {
        float phase = fract(vUv.x - vUv1.y * uTime);
        // Soft dash ends over a small share of the period.
        lit = smoothstep(0.0, 0.04, phase) * (1.0 - smoothstep(fill - 0.04, fill, phase));
    }
    // Motes carry uv0 (0, 0) at every corner and are lit solid.
    float across = vUv.y <= 0.0 ? 1.0 : 1.0 - abs(vUv.y * 2.0 - 1.0);
    float core = smoothstep(0.0, 0.6, across);
    float glow = core * core * 0.8 + across * 0.35;
    fragColor = vec4(vColor.rgb * (lit * glow * vColor.a * _Intensity), 1.0);
}
)";

// Passes on the object-space position, so the block pattern stays fixed to the mesh when the model
// moves or turns.
const char* CellVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vLocal;
out vec3 vNormal;
void main() {
    gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
    vLocal = aPos;
    vNormal = normalize(uNormalMatrix * aNormal);
}
)";

// Adding 0.5 before fract puts block centres on whole multiples of the pitch: at pitch 0.5, x =
// 0.1 gives 0.7 across the block. The fill height is measured between 0.12 and 0.88 of the block,
// so a _Fill of 0.5 ends at its middle. Faces turned toward -z are brightest, and the empty part
// keeps at least 0.14 of the colour even when _MinAlpha is 0.
const char* CellFragment = R"(#version 330 core
in vec3 vLocal;
in vec3 vNormal;
uniform vec4 _BaseColor;
uniform float _Fill;
uniform float _Glow;
uniform float _MinAlpha;
uniform float _VoxelSize;
uniform float uTime;
out vec4 fragColor;
void main() {
    // Where this point lies inside its block, 0..1 on each side.
    vec2 cell = fract(vLocal.xy / max(_VoxelSize, 0.001) + 0.5);
    vec2 edge = min(cell, 1.0 - cell);
    float frame = 1.0 - smoothstep(0.06, 0.12, min(edge.x, edge.y));
    float level = clamp(_Fill, 0.0, 1.0);
    float inner = (cell.y - 0.12) / 0.76;
    float filled = step(inner, level) * step(0.12, min(edge.x, edge.y) + 0.06);
    float facing = clamp(-vNormal.z, 0.0, 1.0);
    float shade = 0.45 + 0.55 * facing;
    float empty = max(_MinAlpha, 0.14);
    float shimmer = 0.85 + 0.15 * sin(uTime * 3.0 + cell.x * 6.0 + vLocal.x * 2.0);
    vec3 body = _BaseColor.rgb * mix(empty, 1.0, filled) * shade;
    vec3 glow = _BaseColor.rgb * (_Glow * 0.35 * filled * shimmer * facing);
    vec3 rim = _BaseColor.rgb * frame * (0.5 + 0.5 * level) * shade;
    fragColor = vec4(body + glow + rim, 1.0);
}
)";

}  // namespace

Shader* RegisterSparkShader() {
    if (Shader* existing = Shader::Find(SparkShaderName)) return existing;
    ShaderDesc d = EffectShaderDesc(SparkShaderName, SparkFragment, BlendMode::Additive);
    // Set after EffectShaderDesc because the fragment stage needs the vertex colour and second uv
    // set that EffectVertex passes on.
    d.vertexSource = EffectVertex;
    d.properties = {{"_Intensity", PropertyType::Float, F(1.5f), false}};
    return Shader::Register(std::move(d));
}

Shader* RegisterNeonRingShader() {
    if (Shader* existing = Shader::Find(NeonRingShaderName)) return existing;
    ShaderDesc d = EffectShaderDesc(NeonRingShaderName, NeonRingFragment, BlendMode::Additive);
    d.vertexSource = EffectVertex;
    d.properties = {{"_Intensity", PropertyType::Float, F(1.3f), false}};
    return Shader::Register(std::move(d));
}

Shader* RegisterEnergyCellShader() {
    if (Shader* existing = Shader::Find(EnergyCellShaderName)) return existing;
    // Built directly rather than through EffectShaderDesc, so the blend state is whatever
    // ShaderDesc starts with.
    ShaderDesc d;
    d.name = EnergyCellShaderName;
    d.vertexSource = CellVertex;
    d.fragmentSource = CellFragment;
    d.properties = {
        {"_BaseColor", PropertyType::Color, Vec4(1.0f, 0.85f, 0.2f, 1.0f), false},
        {"_Fill", PropertyType::Float, F(1.0f), false},
        {"_Glow", PropertyType::Float, F(4.0f), false},
        {"_MinAlpha", PropertyType::Float, F(0.0f), false},
        {"_VoxelSize", PropertyType::Float, F(0.5f), false},
    };
    return Shader::Register(std::move(d));
}

void RegisterEffectShaders() {
    RegisterSparkShader();
    RegisterNeonRingShader();
    RegisterEnergyCellShader();
}

}  // namespace Tessaron::Dynamics
