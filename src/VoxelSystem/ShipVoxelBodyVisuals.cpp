// The block mesh child of the ship. The mesher that fills the mesh is not wired in yet: the
// child and its components exist so that ghosts, materials and the renderer can bind to them.
#include "Engine/GameObject.h"
#include "Engine/MeshFilter.h"
#include "Engine/MeshRenderer.h"
#include "Engine/Transform.h"
#include "Match/WrapGhost.h"
#include "VoxelSystem/ShipVoxelBody.h"

namespace Tessaron::VoxelSystem {

using namespace Engine;

void ShipVoxelBody::EnsureVisual() {
    if (visualFilter && visualRenderer) return;
    GameObject* child = GameObject::Create("VoxelVisual");
    child->SetLayer(gameObject().Layer());
    child->transform().SetParent(&transform(), false);
    visualFilter = child->AddComponent<MeshFilter>();
    visualRenderer = child->AddComponent<MeshRenderer>();
    child->AddComponent<Core::WrapGhost>();
}

void ShipVoxelBody::RebuildMesh() { meshDirty = false; }

}  // namespace Tessaron::VoxelSystem
