/*
 * Keeps property values, keywords and a queue override on top of a shader. Property setters write
 * to the sheet and raise the version even when the value is the same, so an equal version means
 * nothing was set in between. The numeric getters try the sheet first, then the shader's default,
 * then zero. The shader is fetched from its handle at each use and may be null.
 */
#include "Engine/Render/Material.h"

#include "Engine/Core/Log.h"
#include "Engine/Render/Texture.h"

namespace Tessaron::Engine {

Material::Material(Shader* shader, std::string name) : Asset(std::move(name)), shader_(shader) {
    if (!shader) Log::Error("Material made without a shader; it will not be drawn.", this);
}

// The version is not copied: the new material starts at 1 whatever the source had reached.
Material::Material(const Material& source, std::string name)
    : Asset(std::move(name)),
      shader_(source.shader_),
      sheet_(source.sheet_),
      keywords_(source.keywords_),
      queueOverride_(source.queueOverride_) {}

Material* Material::Create(Shader* shader, std::string name) {
    return Assets::Adopt(std::make_unique<Material>(shader, std::move(name)));
}
Material* Material::Copy(const Material& source) { return Copy(source, source.Name()); }
Material* Material::Copy(const Material& source, std::string name) {
    return Assets::Adopt(std::make_unique<Material>(source, std::move(name)));
}

// Values, keywords and the queue override stay as they were, so they apply to the new shader too.
void Material::SetShader(Shader* s) {
    shader_ = s;
    ++version_;
}

bool Material::HasProperty(int id) const {
    Shader* s = shader_.Get();
    return s && s->HasProperty(id);
}

void Material::SetFloat(int id, float v) {
    // Stored in x with the rest zero, so GetVector on a float of 0.5 gives (0.5, 0, 0, 0).
    sheet_.Set(id, {PropertyType::Float, Vec4(v, 0, 0, 0), {}});
    ++version_;
}
void Material::SetColor(int id, Color c) {
    sheet_.Set(id, {PropertyType::Color, c.ToVec4(), {}});
    ++version_;
}
void Material::SetVector(int id, Vec4 v) {
    sheet_.Set(id, {PropertyType::Vector, v, {}});
    ++version_;
}
void Material::SetTexture(int id, Texture* t) {
    sheet_.Set(id, {PropertyType::Texture, Vec4(0.0f), t});
    ++version_;
}

const PropertyValue* Material::Resolve(int id) const {
    if (const PropertyValue* v = sheet_.Find(id)) return v;
    return nullptr;
}

float Material::GetFloat(int id) const {
    // A texture entry has no number to give, so it falls through to the shader's default.
    if (auto* v = Resolve(id); v && v->type != PropertyType::Texture) return v->value.x;
    if (Shader* s = shader_.Get())
        if (auto* p = s->FindProperty(id)) return p->defaultValue.x;
    return 0.0f;
}

Vec4 Material::GetVector(int id) const {
    if (auto* v = Resolve(id); v && v->type != PropertyType::Texture) return v->value;
    if (Shader* s = shader_.Get())
        if (auto* p = s->FindProperty(id)) return p->defaultValue;
    return Vec4(0.0f);
}

Color Material::GetColor(int id) const {
    Vec4 v = GetVector(id);
    return {v.x, v.y, v.z, v.w};
}

Texture* Material::GetTexture(int id) const {
    // An entry of another type counts as no texture, and the shader is not asked for a default.
    if (auto* v = Resolve(id); v && v->type == PropertyType::Texture) return v->texture.Get();
    return nullptr;
}

Color Material::GetMainColor() const {
    Shader* s = shader_.Get();
    int id = s ? s->MainColorId() : -1;
    return id >= 0 ? GetColor(id) : Color::White();
}

void Material::SetMainColor(Color c) {
    Shader* s = shader_.Get();
    // With no main colour in the shader the value is still stored, but GetMainColor returns white.
    SetColor((s && s->MainColorId() >= 0) ? s->MainColorId() : PropertyToId("_BaseColor"), c);
}

void Material::EnableKeyword(std::string_view keyword) {
    // Enabling a keyword twice leaves the version alone, as the set refuses the duplicate.
    if (keywords_.emplace(keyword).second) ++version_;
}
void Material::DisableKeyword(std::string_view keyword) {
    auto it = keywords_.find(keyword);
    if (it != keywords_.end()) {
        keywords_.erase(it);
        ++version_;
    }
}
bool Material::IsKeywordEnabled(std::string_view keyword) const { return keywords_.find(keyword) != keywords_.end(); }

int Material::Queue() const {
    // Zero is a valid override; any negative value defers to the shader.
    if (queueOverride_ >= 0) return queueOverride_;
    Shader* s = shader_.Get();
    return s ? s->Queue() : RenderQueue::Geometry;
}

}  // namespace Tessaron::Engine
