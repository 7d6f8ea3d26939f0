#pragma once
// Draws the object's MeshFilter mesh: sub-mesh i with material i (sub-meshes without a
// material, and materials without a sub-mesh, draw nothing). Drawn while enabled, its
// object active and its layer in the camera's mask.
#include <cstdint>
#include <vector>

#include "Engine/Core/Bounds.h"
#include "Engine/Core/Component.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MaterialProperties.h"

namespace Tessaron::Engine {

class MeshFilter;
class Mesh;

class MeshRenderer final : public Component {
public:
    ~MeshRenderer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e) { enabled_ = e; }

    // The first material; setting it keeps the others.
    Material* SharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].Get(); }
    void SetSharedMaterial(Material* m);
    // Destroyed materials read as null entries.
    std::vector<Material*> SharedMaterials() const;
    void GetSharedMaterials(std::vector<Material*>& out) const;  // reuses `out`
    void SetSharedMaterials(const std::vector<Material*>& materials);
    int MaterialCount() const { return static_cast<int>(materials_.size()); }
    Material* MaterialAt(int i) const;

    bool CastShadows() const { return castShadows_; }
    void SetCastShadows(bool v) { castShadows_ = v; }
    bool ReceiveShadows() const { return receiveShadows_; }
    void SetReceiveShadows(bool v) { receiveShadows_ = v; }

    // The block is copied in; an empty block clears it.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void ClearPropertyBlock() { block_.Clear(); }
    bool HasPropertyBlock() const { return !block_.IsEmpty(); }
    // Copies the renderer's block out (empty when it has none).
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    const MaterialPropertyBlock& PropertyBlock() const { return block_; }

    // The mesh's bounds in world space as drawn (empty at the object's place without a mesh).
    Bounds WorldBounds() const;
    Mesh* DrawnMesh() const;  // the filter's mesh, or null
    // Whether a camera drew it in this frame or the one before; never while nothing is drawn
    // (batch mode, no GL device).
    bool IsVisible() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<Handle<Material>> materials_;
    MaterialPropertyBlock block_;
    mutable Handle<MeshFilter> filter_;
    bool enabled_ = true;
    bool castShadows_ = true;
    bool receiveShadows_ = true;
    bool registered_ = false;
    // The frame count + 1 when a camera last took it in its view, 0 before that.
    mutable uint64_t seenFrame_ = 0;
    friend class RenderSystem;
};

}  // namespace Tessaron::Engine
