/*
 * Gives each shader property name a small integer id and stores typed values under those ids. The
 * name-based getters go through the same id table as the setters, so asking for a name not seen
 * before registers it. MaterialPropertyBlock packs a float, colour, vector or texture into one
 * PropertyValue, and its getters check the stored type before reading.
 */
#include "Engine/Render/MaterialProperties.h"

#include <algorithm>
#include <deque>
#include <map>

#include "Engine/Render/Texture.h"

namespace Tessaron::Engine {

namespace {
// ids maps a name to its index in names, so both must grow together. std::less<> lets find take a
// string_view without building a string.
struct PropertyNames {
    std::map<std::string, int, std::less<>> ids;
    std::deque<std::string> names;  // stable references
};
PropertyNames& Names() {
    static PropertyNames n;
    return n;
}
}  // namespace

int PropertyToId(std::string_view name) {
    auto& n = Names();
    auto it = n.ids.find(name);
    if (it != n.ids.end()) return it->second;
    // The next id is the current length, so ids run 0, 1, 2 and index names directly.
    int id = static_cast<int>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(std::string(name), id);
    return id;
}

const std::string& PropertyName(int id) {
    static const std::string none;
    auto& n = Names();
    return (id >= 0 && static_cast<size_t>(id) < n.names.size()) ? n.names[static_cast<size_t>(id)] : none;
}

void PropertySheet::Set(int id, const PropertyValue& v) {
    // With ids 2, 5 and 9 held, setting 5 overwrites that entry, type included, while 7 goes in
    // before 9. Inserting in place keeps the order Find's binary search needs, but can invalidate
    // pointers Find gave out earlier.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const auto& e, int key) { return e.first < key; });
    if (it != entries_.end() && it->first == id)
        it->second = v;
    else
        entries_.insert(it, {id, v});
}

const PropertyValue* PropertySheet::Find(int id) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const auto& e, int key) { return e.first < key; });
    return (it != entries_.end() && it->first == id) ? &it->second : nullptr;
}

void MaterialPropertyBlock::SetFloat(int id, float v) { sheet_.Set(id, {PropertyType::Float, Vec4(v, 0, 0, 0), {}}); }
void MaterialPropertyBlock::SetColor(int id, Color c) { sheet_.Set(id, {PropertyType::Color, c.ToVec4(), {}}); }
void MaterialPropertyBlock::SetVector(int id, Vec4 v) { sheet_.Set(id, {PropertyType::Vector, v, {}}); }
void MaterialPropertyBlock::SetTexture(int id, Texture* t) { sheet_.Set(id, {PropertyType::Texture, Vec4(0.0f), t}); }

float MaterialPropertyBlock::GetFloat(std::string_view name, float fallback) const {
    auto* v = sheet_.Find(PropertyToId(name));
    // A value of another non-texture type is still read: a colour gives its red.
    return (v && v->type != PropertyType::Texture) ? v->value.x : fallback;
}
Color MaterialPropertyBlock::GetColor(std::string_view name, Color fallback) const {
    auto* v = sheet_.Find(PropertyToId(name));
    if (!v || v->type == PropertyType::Texture) return fallback;
    return {v->value.x, v->value.y, v->value.z, v->value.w};
}
Vec4 MaterialPropertyBlock::GetVector(std::string_view name, Vec4 fallback) const {
    auto* v = sheet_.Find(PropertyToId(name));
    return (v && v->type != PropertyType::Texture) ? v->value : fallback;
}
Texture* MaterialPropertyBlock::GetTexture(std::string_view name) const {
    auto* v = sheet_.Find(PropertyToId(name));
    return (v && v->type == PropertyType::Texture) ? v->texture.Get() : nullptr;
}

}  // namespace Tessaron::Engine
