/*
 * Decides which voxel types a scoop can take; a type not listed, such as a newly added one, is
 * refused.
 */
#include "Dynamics/DebrisScoop.h"

namespace Tessaron::Dynamics {

using VoxelSystem::VoxelType;

bool DebrisScoop::IsScoopable(VoxelType type) {
    switch (type) {
        case VoxelType::Crew:
        case VoxelType::Energy:
        case VoxelType::Weapon:
        case VoxelType::Thruster:
        case VoxelType::Core:
        case VoxelType::SlaveCrew: return true;
        default: return false;
    }
}

}  // namespace Tessaron::Dynamics
