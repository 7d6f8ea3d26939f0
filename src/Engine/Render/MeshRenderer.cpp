/*
 * Ties an object to its scene's RenderSystem: Awake registers the renderer and OnDestroy takes it
 * out again. Materials and the property block are held here, while the mesh comes from the
 * object's MeshFilter, found on first use and cached in a handle. Bounds and visibility are worked
 * out when asked for.
 */
#include "Engine/Render/MeshRenderer.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/RenderMatrix.h"
#include "Engine/Render/RenderSystem.h"

namespace Tessaron::Engine {

MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::Awake() {
    gameObject().GetScene().System<RenderSystem>().Register(this);
    registered_ = true;
}

void MeshRenderer::OnDestroy() {
    // Nothing to undo if Awake never ran or this has run already.
    if (!registered_) return;
    if (auto* rs = gameObject().GetScene().FindSystem<RenderSystem>()) rs->Unregister(this);
    registered_ = false;
}

void MeshRenderer::SetSharedMaterial(Material* m) {
    if (materials_.empty())
        materials_.emplace_back(m);
    else
        materials_[0] = m;
}

std::vector<Material*> MeshRenderer::SharedMaterials() const {
    std::vector<Material*> out;
    GetSharedMaterials(out);
    return out;
}

void MeshRenderer::GetSharedMaterials(std::vector<Material*>& out) const {
    out.clear();
    for (const auto& h : materials_) out.push_back(h.Get());
}

void MeshRenderer::SetSharedMaterials(const std::vector<Material*>& materials) {
    materials_.clear();
    for (Material* m : materials) materials_.emplace_back(m);
}

Material* MeshRenderer::MaterialAt(int i) const {
    return (i >= 0 && i < MaterialCount()) ? materials_[static_cast<size_t>(i)].Get() : nullptr;
}

void MeshRenderer::SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }

Mesh* MeshRenderer::DrawnMesh() const {
    // Looked up again while the handle is empty, so a filter added later is still found.
    if (!filter_) filter_ = gameObject().GetComponent<MeshFilter>();
    MeshFilter* f = filter_.Get();
    return f ? f->SharedMesh() : nullptr;
}

Bounds MeshRenderer::WorldBounds() const {
    Mat4 m = RenderMatrixOf(gameObject());
    const Mesh* mesh = DrawnMesh();
    // Column 3 of the matrix is its translation.
    if (!mesh) return {Vec3(m[3]), Vec3(0.0f)};
    return mesh->LocalBounds().Transformed(m);
}

// A view in frame 10 stores 11, so this holds in frames 10 and 11 and ends at 12 unless the
// renderer is seen again.
bool MeshRenderer::IsVisible() const { return seenFrame_ != 0 && seenFrame_ >= Time::FrameCount(); }

}  // namespace Tessaron::Engine
