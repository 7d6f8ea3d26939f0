#pragma once
// Shaders are found by name. The engine makes these at start-up:
//   "Standard"           plain lit: _BaseColor x _MainTex x vertex colour, one directional
//                        light plus ambient, _EmissionColor added under keyword "_EMISSION"
//   "Unlit/Color"        plain unlit, opaque: _BaseColor x _MainTex x vertex colour
//   "Unlit/Transparent"  the same, blended by alpha, drawn after opaque geometry
//   "Particles/Unlit"    particle unlit: _BaseColor x _MainTex x vertex colour, alpha blended
//   "Particles/Additive" the same, added onto what is behind
//   "Tessaron/HullScorch" hull and trim overlays: vertex colour x _BaseColor, alpha blended
//   "Tessaron/Starfield"  the star background, added under everything (StarfieldShader.h)
// Find answers null for any other name until someone registers it. Colours above 1 are
// kept (the frame is drawn in floating point) and read as glow.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Object.h"
#include "Engine/Render/MaterialProperties.h"

namespace Tessaron::Engine {

enum class BlendMode : uint8_t { Opaque, Alpha, Additive };
enum class CullMode : uint8_t { Back, Off };

namespace RenderQueue {
inline constexpr int Background = 1000;  // drawn before any geometry
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
// Above this, draws are blended and sorted back to front.
inline constexpr int LastOpaque = 2500;
}  // namespace RenderQueue

struct ShaderProperty {
    std::string name;
    PropertyType type = PropertyType::Float;
    Vec4 defaultValue{0.0f};  // for a texture: the white texture unless defaultBlack
    bool defaultBlack = false;
};

// The vertex stage most effect shaders share: position and the first uv set, passed on as
// `vUv`. Fragment sources written against it read `in vec2 vUv;`.
inline constexpr const char* PositionUvVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec2 aUv0;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec2 vUv;
void main() {
    gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
    vUv = aUv0;
}
)";

struct ShaderDesc {
    std::string name;
    // GLSL 330 core sources; empty picks the engine's stock program ("lit" or "unlit").
    std::string vertexSource, fragmentSource;
    bool lit = false;  // for the stock program choice
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    bool depthWrite = true;
    int queue = RenderQueue::Geometry;
    std::vector<ShaderProperty> properties;
    std::vector<std::string> keywords;  // become int uniforms of the same name (0 or 1)
};

// An effect drawn over the scene: the shared vertex stage, both sides, no depth write, in the
// transparent queue, blended as given. Callers add their properties.
inline ShaderDesc EffectShaderDesc(std::string name, std::string fragmentSource, BlendMode blend) {
    ShaderDesc d;
    d.name = std::move(name);
    d.vertexSource = PositionUvVertexSource;
    d.fragmentSource = std::move(fragmentSource);
    d.blend = blend;
    d.cull = CullMode::Off;
    d.depthWrite = false;
    d.queue = RenderQueue::Transparent;
    return d;
}

class Shader final : public Object {
public:
    explicit Shader(ShaderDesc desc);

    // Null for a name no shader has.
    static Shader* Find(std::string_view name);
    // The first of the names that exists (a shader with its fallbacks), else null.
    static Shader* FindFirst(std::initializer_list<std::string_view> names);
    // Adds or replaces a shader by its name; returns it.
    static Shader* Register(ShaderDesc desc);
    // Takes a shader out of the registry: Find answers null for its name from then on, as in
    // a build that ships without it. Materials made from it keep working. False when no
    // shader has the name.
    static bool Unregister(std::string_view name);

    const ShaderDesc& Desc() const { return desc_; }
    BlendMode Blend() const { return desc_.blend; }
    int Queue() const { return desc_.queue; }
    bool HasProperty(int id) const { return FindProperty(id) != nullptr; }
    const ShaderProperty* FindProperty(int id) const;
    const std::vector<int>& PropertyIds() const { return propertyIds_; }
    const std::vector<int>& KeywordIds() const { return keywordIds_; }
    // The property that Material::Color reads: "_BaseColor", else "_Color", else -1.
    int MainColorId() const { return mainColorId_; }
    uint64_t Serial() const { return serial_; }  // for the renderer's program cache

    // Stock shader names, for the code that falls back to them.
    static constexpr const char* Lit = "Standard";
    static constexpr const char* Unlit = "Unlit/Color";
    static constexpr const char* UnlitTransparent = "Unlit/Transparent";
    static constexpr const char* ParticlesUnlit = "Particles/Unlit";
    static constexpr const char* ParticlesAdditive = "Particles/Additive";

protected:
    // Shaders live for the whole run; Destroy leaves them be.
    void DoDestroy(bool) override;

private:
    ShaderDesc desc_;
    std::vector<int> propertyIds_, keywordIds_;
    int mainColorId_ = -1;
    uint64_t serial_;
};

}  // namespace Tessaron::Engine
