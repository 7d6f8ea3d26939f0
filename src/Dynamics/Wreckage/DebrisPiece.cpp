/*
 * Resolves a cube's origin ship from its handle on every call, counting a destroyed ship as none.
 */
#include "Dynamics/Wreckage/DebrisPiece.h"

#include "Dynamics/Ship/ShipVoxelBody.h"

namespace Tessaron::Dynamics {

VoxelSystem::ShipVoxelBody* DebrisPiece::LiveOwner() const {
    VoxelSystem::ShipVoxelBody* ship = originShip.Get();
    return ship && !ship->IsDestroyed() ? ship : nullptr;
}

}  // namespace Tessaron::Dynamics
