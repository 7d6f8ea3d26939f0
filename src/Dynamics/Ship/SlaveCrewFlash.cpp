#include "Dynamics/Ship/SlaveCrewFlash.h"

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/MaterialProperties.h"
#include "VoxelSystem/BlockMaterials.h"

namespace Tessaron::VoxelSystem {

using namespace Engine;

int SlaveCrewFlash::EmissionId() {
    static const int id = PropertyToId(BlockMaterials::EmissionColorName);
    return id;
}

void SlaveCrewFlash::Awake() { body = GetComponent<ShipVoxelBody>(); }

void SlaveCrewFlash::Update() {
    ShipVoxelBody* ship = body.Get();
    if (!ship || !ship->Grid() || ship->IsDestroyed()) return;
    if (ship->Grid()->CellsOfType(VoxelType::SlaveCrew).empty()) return;
    // Taken on first need: a ship that never carries slave crew never makes the material.
    if (!material) material = ship->MaterialOf(VoxelType::SlaveCrew);
    if (!material) return;
    // Flashes run on game time, so they freeze while the game is paused.
    BlockMaterials::ApplySlaveCrewFlash(*material, Time::GameTime(), keywordSet);
}

}  // namespace Tessaron::VoxelSystem
