#pragma once
// Each ship's scoop, which takes wreckage cubes that touch its hull and pulls the ones it
// needs. For now only its type table is here: the wreckage pool needs to know which cubes
// can be taken, because only those glow and count as scoopable.
#include "Engine/Component.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Dynamics {

class DebrisScoop : public Engine::Behaviour {
public:
    // Crew, Energy, Weapon, Thruster, Core and SlaveCrew; never Empty, Shell or anything else.
    static bool IsScoopable(VoxelSystem::VoxelType type);
};

}  // namespace Tessaron::Dynamics
