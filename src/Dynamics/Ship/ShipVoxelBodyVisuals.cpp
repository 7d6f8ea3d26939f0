// How the ship is drawn: the block mesh child, the hull overlay that shows damaged hull blocks
// as fading squares with a red rim, the seat trim along the outer edges, and the materials of
// the blocks and of the cubes they leave. The block mesh is made at once when the ship is
// built; grid changes and marks set by damage and trim are redrawn once after the frame.
#include <algorithm>

#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "VoxelSystem/BlockMaterials.h"

namespace Tessaron::VoxelSystem {

using namespace Engine;

namespace {
constexpr const char* BlockMeshName = "ShipVoxelMesh";
constexpr const char* ScorchChildName = "HullScorch";
constexpr const char* TrimChildName = "PlayerTrim";
constexpr int DebrisSlots = 16;
}  // namespace

// ----- children -----

void ShipVoxelBody::EnsureVisual() {
    if (visualFilter && visualRenderer) return;
    GameObject* child = GameObject::Create("VoxelVisual");
    child->SetLayer(gameObject().Layer());
    child->transform().SetParent(&transform(), false);
    visualFilter = child->AddComponent<MeshFilter>();
    visualRenderer = child->AddComponent<MeshRenderer>();
    if (!mesh) {
        mesh = Mesh::Create(BlockMeshName);
        mesh->MarkDynamic();  // rebuilt on every grid change
    }
    visualFilter->SetSharedMesh(mesh.Get());
    Dynamics::WrappedImages::MarkForWrap(*child);
}

bool ShipVoxelBody::EnsureOverlay(const char* name, Handle<Mesh>& overlayMesh, Handle<MeshRenderer>& overlayRenderer) {
    if (overlayRenderer && overlayMesh) return true;
    // Each overlay gets its own run-time material: the two must be free to differ.
    Material* material = scorchMaterial ? scorchMaterial.Get() : BlockMaterials::CreateOverlayMaterial();
    if (!material) return false;
    GameObject* child = GameObject::Create(name);
    child->SetLayer(gameObject().Layer());
    child->transform().SetParent(&transform(), false);
    auto* filter = child->AddComponent<MeshFilter>();
    if (!overlayMesh) {
        overlayMesh = Mesh::Create(std::string(name) + "Mesh");
        overlayMesh->MarkDynamic();
    }
    filter->SetSharedMesh(overlayMesh.Get());
    overlayRenderer = child->AddComponent<MeshRenderer>();
    overlayRenderer->SetSharedMaterial(material);
    overlayRenderer->SetCastShadows(false);
    overlayRenderer->SetReceiveShadows(false);
    Dynamics::WrappedImages::MarkForWrap(*child);
    return true;
}

// ----- rebuilding -----

void ShipVoxelBody::RebuildMesh() {
    if (!mesh || !grid) return;
    HullOverlay::CollectFadedHull(*grid, fadedHull);
    // Faded hull blocks are left to the overlay, which draws them see-through.
    mesher.Rebuild(*grid, voxelSize, *mesh, voxelVisualScale, fadedHull);
    if (visualRenderer) visualRenderer->SetSharedMaterials(CurrentMaterials());
}

// The faded blocks are known at once; the block mesh waits for the end of the frame, so that
// a frame's many losses rebuild it once (the first mesh is made at once).
void ShipVoxelBody::MeshChanged() {
    if (!mesh || !grid) return;
    if (mesh->VertexCount() == 0) {
        RebuildMesh();
        return;
    }
    HullOverlay::CollectFadedHull(*grid, fadedHull);
    meshDirty = true;
}

void ShipVoxelBody::LateUpdate() {
    if (meshDirty) {
        meshDirty = false;
        RebuildMesh();
        scorchDirty = true;
        RebuildScorch();
    } else if (scorchDirty) {
        RebuildScorch();
    }
    if (trimDirty) RebuildTrim();
}

void ShipVoxelBody::RebuildScorch() {
    scorchDirty = false;
    scorchedCount = 0;
    overlayScratch.Clear();
    if (!grid) return;
    const Color base = HullOverlay::ScorchBaseColour(GetMaterial(VoxelType::Shell));
    scorchedCount = HullOverlay::BuildScorch(overlayScratch, *grid, fadedHull, voxelSize, voxelVisualScale, base);
    if (scorchedCount > 0) {
        // Without an overlay material the squares are counted but not drawn.
        if (!EnsureOverlay(ScorchChildName, scorchMesh, scorchRenderer)) return;
        HullOverlay::LoadInto(overlayScratch, *scorchMesh);
        scorchRenderer->SetEnabled(true);
    } else if (scorchRenderer) {
        scorchRenderer->SetEnabled(false);
    }
}

void ShipVoxelBody::RebuildTrim() {
    trimDirty = false;
    trimSegmentCount = 0;
    if (!grid || trimColour.a <= 0.0f) {
        if (trimRenderer) trimRenderer->SetEnabled(false);
        return;
    }
    trimSegmentCount = HullOverlay::BuildTrim(overlayScratch, *grid, voxelSize, voxelVisualScale, trimColour);
    if (trimSegmentCount > 0 && EnsureOverlay(TrimChildName, trimMesh, trimRenderer)) {
        HullOverlay::LoadInto(overlayScratch, *trimMesh);
        trimRenderer->SetEnabled(true);
    }
}

bool ShipVoxelBody::IsFaded(Vec3i cell) const {
    return std::binary_search(fadedHull.begin(), fadedHull.end(), cell, CellLess{});
}

void ShipVoxelBody::NoteHullDamage(Vec3i cell, float oldHealth) {
    if (!grid || grid->TypeAt(cell) != VoxelType::Shell) return;
    const float health = grid->At(cell).health;
    if (health <= 0.0f || health >= oldHealth) return;
    const float maxHealth = grid->GetTypeDef(VoxelType::Shell).maxHealth;
    if (!HullOverlay::IsFadedHealth(health, maxHealth)) return;
    // Only the first crossing takes the block out of the block mesh; after that its square
    // alone changes, which is the cheap redraw.
    if (HullOverlay::IsFadedHealth(oldHealth, maxHealth))
        scorchDirty = true;
    else
        meshDirty = true;
}

void ShipVoxelBody::SetTrim(Color colour) {
    trimColour = colour;
    trimDirty = true;
}

// ----- materials -----

Material* ShipVoxelBody::GetMaterial(VoxelType type) {
    const int value = static_cast<int>(type);
    if (value < 1 || value > 7) return nullptr;
    for (const VoxelTypeDef& def : effectiveDefs)
        if (def.type == type && def.material) return def.material.Get();
    Handle<Material>& slot = fallbackMaterials[static_cast<size_t>(value - 1)];
    if (!slot) slot = BlockMaterials::CreateFallback(type);
    return slot.Get();
}

const std::vector<Material*>& ShipVoxelBody::CurrentMaterials() {
    materialScratch.clear();
    for (VoxelType t : SolidTypes) materialScratch.push_back(GetMaterial(t));
    return materialScratch;
}

Color ShipVoxelBody::ColorOf(VoxelType type) { return BlockMaterials::ColourOf(GetMaterial(type), type); }

void ShipVoxelBody::SetDebrisMaterial(VoxelType type, Material* material) {
    const int value = static_cast<int>(type);
    if (value >= DebrisSlots) return;
    debrisMaterials[static_cast<size_t>(value)] = material;
}

Material* ShipVoxelBody::DebrisMaterialOf(VoxelType type) {
    const int value = static_cast<int>(type);
    if (value < DebrisSlots && debrisMaterials[static_cast<size_t>(value)])
        return debrisMaterials[static_cast<size_t>(value)].Get();
    return GetMaterial(type);
}

}  // namespace Tessaron::VoxelSystem
