#pragma once
// A shader with values for its properties and keywords. Values a material holds win over
// the shader's defaults; a renderer's property block wins over both at draw time.
#include <set>
#include <string>
#include <string_view>

#include "Engine/Core/Asset.h"
#include "Engine/Render/MaterialProperties.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::Engine {

class Material final : public Asset {
public:
    // `shader` must not be null (callers resolve their fallbacks first).
    explicit Material(Shader* shader, std::string name = "Material");
    // A copy: shader, values, keywords and queue (the name too, unless given).
    explicit Material(const Material& source, std::string name);
    static Material* Create(Shader* shader, std::string name = "Material");
    static Material* Copy(const Material& source);
    static Material* Copy(const Material& source, std::string name);

    Shader* GetShader() const { return shader_.Get(); }
    void SetShader(Shader* s);

    // Whether the shader declares the property (what the material has set alone does not count).
    bool HasProperty(int id) const;
    bool HasProperty(std::string_view name) const { return HasProperty(PropertyToId(name)); }

    void SetFloat(int id, float v);
    void SetFloat(std::string_view name, float v) { SetFloat(PropertyToId(name), v); }
    void SetColor(int id, Color c);
    void SetColor(std::string_view name, Color c) { SetColor(PropertyToId(name), c); }
    void SetVector(int id, Vec4 v);
    void SetVector(std::string_view name, Vec4 v) { SetVector(PropertyToId(name), v); }
    void SetTexture(int id, Texture* t);
    void SetTexture(std::string_view name, Texture* t) { SetTexture(PropertyToId(name), t); }

    // The material's value, else the shader's default, else zero (or null).
    float GetFloat(int id) const;
    float GetFloat(std::string_view name) const { return GetFloat(PropertyToId(name)); }
    Color GetColor(int id) const;
    Color GetColor(std::string_view name) const { return GetColor(PropertyToId(name)); }
    Vec4 GetVector(int id) const;
    Vec4 GetVector(std::string_view name) const { return GetVector(PropertyToId(name)); }
    Texture* GetTexture(int id) const;
    Texture* GetTexture(std::string_view name) const { return GetTexture(PropertyToId(name)); }

    // The main colour: "_BaseColor" or "_Color", whichever the shader has (white without).
    Color GetMainColor() const;
    void SetMainColor(Color c);

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::set<std::string, std::less<>>& Keywords() const { return keywords_; }

    // -1 uses the shader's queue.
    int QueueOverride() const { return queueOverride_; }
    void SetQueue(int queue) { queueOverride_ = queue; ++version_; }
    int Queue() const;

    const PropertySheet& Sheet() const { return sheet_; }
    uint64_t Version() const { return version_; }  // bumps on every change

private:
    const PropertyValue* Resolve(int id) const;
    Handle<Shader> shader_;
    PropertySheet sheet_;
    std::set<std::string, std::less<>> keywords_;
    int queueOverride_ = -1;
    uint64_t version_ = 1;
};

}  // namespace Tessaron::Engine
