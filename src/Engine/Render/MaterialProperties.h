#pragma once
// Named shader inputs. Names map to small ids once (PropertyToId) so per-draw code never
// compares strings. A PropertySheet holds values by id in sorted order; materials and
// property blocks both keep one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {

class Texture;

// The same id for the same name for the whole run.
int PropertyToId(std::string_view name);
const std::string& PropertyName(int id);

enum class PropertyType : uint8_t { Float, Vector, Color, Texture };

struct PropertyValue {
    PropertyType type = PropertyType::Float;
    Vec4 value{0.0f};  // a float in x; a colour as r, g, b, a
    Handle<Texture> texture;
};

class PropertySheet {
public:
    void Set(int id, const PropertyValue& v);
    const PropertyValue* Find(int id) const;
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    const std::vector<std::pair<int, PropertyValue>>& Entries() const { return entries_; }

private:
    std::vector<std::pair<int, PropertyValue>> entries_;  // sorted by id
};

// Per-renderer overrides of material properties, applied at draw time without copying the
// material. Setting a value of any type replaces what the name held before.
class MaterialPropertyBlock {
public:
    void SetFloat(int id, float v);
    void SetFloat(std::string_view name, float v) { SetFloat(PropertyToId(name), v); }
    void SetColor(int id, Color c);
    void SetColor(std::string_view name, Color c) { SetColor(PropertyToId(name), c); }
    void SetVector(int id, Vec4 v);
    void SetVector(std::string_view name, Vec4 v) { SetVector(PropertyToId(name), v); }
    void SetTexture(int id, Texture* t);
    void SetTexture(std::string_view name, Texture* t) { SetTexture(PropertyToId(name), t); }

    // What the block holds for the name; the fallback when it holds nothing.
    float GetFloat(std::string_view name, float fallback = 0.0f) const;
    Color GetColor(std::string_view name, Color fallback = Color::Clear()) const;
    Vec4 GetVector(std::string_view name, Vec4 fallback = Vec4(0.0f)) const;
    Texture* GetTexture(std::string_view name) const;
    bool Has(std::string_view name) const { return sheet_.Find(PropertyToId(name)) != nullptr; }

    bool IsEmpty() const { return sheet_.Empty(); }
    void Clear() { sheet_.Clear(); }
    const PropertySheet& Sheet() const { return sheet_; }

private:
    PropertySheet sheet_;
};

}  // namespace Tessaron::Engine
