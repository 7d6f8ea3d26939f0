/*
 * Holds the table of shaders by name and the property lookups that each shader answers. The table
 * fills itself with the stock shaders on first use, and Find, Register and Unregister all go
 * through it. Shaders that leave the table move to a second list instead of being freed, so raw
 * pointers handed out earlier stay valid.
 */
#include "Engine/Render/Shader.h"

#include <map>
#include <memory>

#include "Engine/Core/Log.h"
#include "Engine/Render/StarfieldShader.h"

namespace Tessaron::Engine {

namespace {
// Counts up in creation order and is never reused, which lets the renderer sort by shader
// deterministically.
uint64_t g_nextSerial = 1;

std::vector<ShaderProperty> CommonProperties() {
    return {
        {"_BaseColor", PropertyType::Color, Vec4(1.0f), false},
        {"_Color", PropertyType::Color, Vec4(1.0f), false},
        {"_MainTex", PropertyType::Texture, Vec4(0.0f), false},
        {"_MainTex_ST", PropertyType::Vector, Vec4(1, 1, 0, 0), false},
    };
}

// Anything but Opaque stops writing depth, so blended surfaces do not hide what is drawn behind
// them later, and shows both faces.
ShaderDesc Stock(std::string name, bool lit, BlendMode blend, int queue) {
    ShaderDesc d;
    d.name = std::move(name);
    d.lit = lit;
    d.blend = blend;
    d.queue = queue;
    d.properties = CommonProperties();
    if (blend != BlendMode::Opaque) {
        d.depthWrite = false;
        d.cull = CullMode::Off;
    }
    return d;
}

// The transparent comparator std::less<> lets Find look up a string_view without building a
// string.
std::map<std::string, std::unique_ptr<Shader>, std::less<>>& Registry() {
    static std::map<std::string, std::unique_ptr<Shader>, std::less<>> shaders = [] {
        std::map<std::string, std::unique_ptr<Shader>, std::less<>> m;
        auto add = [&m](ShaderDesc d) {
            // Copied out first, because the descriptor is moved into the shader while its name is
            // still needed as the key.
            std::string n = d.name;
            m[n] = std::make_unique<Shader>(std::move(d));
        };
        ShaderDesc lit = Stock(Shader::Lit, true, BlendMode::Opaque, RenderQueue::Geometry);
        lit.properties.push_back({"_EmissionColor", PropertyType::Color, Vec4(0, 0, 0, 1), false});
        lit.keywords = {"_EMISSION"};
        add(lit);
        add(Stock(Shader::Unlit, false, BlendMode::Opaque, RenderQueue::Geometry));
        add(Stock(Shader::UnlitTransparent, false, BlendMode::Alpha, RenderQueue::Transparent));
        add(Stock(Shader::ParticlesUnlit, false, BlendMode::Alpha, RenderQueue::Transparent));
        add(Stock(Shader::ParticlesAdditive, false, BlendMode::Additive, RenderQueue::Transparent));
        // Overlays sit just in front of the hull; their colours (rim red above 1) glow.
        add(Stock("Tessaron/HullScorch", false, BlendMode::Alpha, RenderQueue::Transparent));
        add(StarfieldShaderDesc());
        return m;
    }();
    return shaders;
}

// A replaced or unregistered shader stays alive (materials may point at it) but is no longer
// found.
std::vector<std::unique_ptr<Shader>>& Retired() {
    static std::vector<std::unique_ptr<Shader>> retired;
    return retired;
}
}  // namespace

// The base takes desc.name before desc is moved, since bases are initialised ahead of members.
// propertyIds_ is filled in the order of desc_.properties, and FindProperty relies on equal
// indices in the two.
Shader::Shader(ShaderDesc desc) : Object(desc.name), desc_(std::move(desc)), serial_(g_nextSerial++) {
    for (auto& p : desc_.properties) propertyIds_.push_back(PropertyToId(p.name));
    for (auto& k : desc_.keywords) keywordIds_.push_back(PropertyToId(k));
    // _BaseColor wins when both are declared; with neither, mainColorId_ keeps its initial value.
    int base = PropertyToId("_BaseColor"), color = PropertyToId("_Color");
    if (HasProperty(base))
        mainColorId_ = base;
    else if (HasProperty(color))
        mainColorId_ = color;
}

const ShaderProperty* Shader::FindProperty(int id) const {
    for (size_t i = 0; i < propertyIds_.size(); ++i)
        if (propertyIds_[i] == id) return &desc_.properties[i];
    return nullptr;
}

Shader* Shader::Find(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second.get();
}

Shader* Shader::FindFirst(std::initializer_list<std::string_view> names) {
    for (auto n : names)
        if (Shader* s = Find(n)) return s;
    return nullptr;
}

Shader* Shader::Register(ShaderDesc desc) {
    auto& r = Registry();
    std::string name = desc.name;
    if (name.empty()) {
        Log::Error("A shader needs a name to be registered.");
        return nullptr;
    }
    auto it = r.find(name);
    // The old shader is moved out before the slot is overwritten, as assigning over it would
    // delete it under its materials.
    if (it != r.end()) Retired().push_back(std::move(it->second));
    auto& slot = r[name];
    slot = std::make_unique<Shader>(std::move(desc));
    return slot.get();
}

bool Shader::Unregister(std::string_view name) {
    auto& r = Registry();
    auto it = r.find(name);
    if (it == r.end()) return false;
    Retired().push_back(std::move(it->second));
    r.erase(it);
    return true;
}

// The registry's unique_ptr owns the shader, so a Destroy request only logs a warning.
void Shader::DoDestroy(bool) { Log::Warning("Shaders live for the whole run; Destroy ignored.", this); }

}  // namespace Tessaron::Engine
