/*
 * Prices single blocks from the budget's own cost fields, and whole designs by adding up that
 * price for each cell.
 */
#include "VoxelSystem/ShipBudget.h"

#include <algorithm>
#include <limits>

#include "VoxelSystem/ShipBlueprint.h"

namespace Tessaron::VoxelSystem {

int ShipBudget::CostOf(VoxelType type) const {
    switch (type) {
        case VoxelType::Shell: return shellCost;
        case VoxelType::Crew: return crewCost;
        case VoxelType::Energy: return energyCost;
        case VoxelType::Weapon: return weaponCost;
        case VoxelType::Thruster: return thrusterCost;
        case VoxelType::Core: return coreCost;
        case VoxelType::SlaveCrew:
        case VoxelType::Empty: break;
    }
    return 0;
}

int ShipBudget::CostOf(const ShipBlueprint& blueprint) const {
    // A 64-bit sum clamped once at the end keeps large or negative prices from wrapping when the
    // total is narrowed to int.
    int64_t sum = 0;
    for (const auto& [cell, kind] : blueprint) sum += CostOf(kind);
    return static_cast<int>(
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace Tessaron::VoxelSystem
