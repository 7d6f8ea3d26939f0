#pragma once
// Credits, block cap, span limit and block prices of one seat; at its defaults it also
// prices salvage.
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::VoxelSystem {

class ShipBlueprint;

class ShipBudget {
public:
    int credits = 1000;
    int maxVoxels = 150;
    int maxSpan = 21;
    int coreCost = 0;
    int crewCost = 80;
    int energyCost = 50;
    int weaponCost = 40;
    int thrusterCost = 30;
    int shellCost = 5;

    static ShipBudget Default() { return ShipBudget{}; }
    ShipBudget Copy() const { return *this; }

    // 0 for Empty and SlaveCrew.
    int CostOf(VoxelType type) const;
    // Sum over the design's cells, saturating at the int range.
    int CostOf(const ShipBlueprint& blueprint) const;

    bool operator==(const ShipBudget&) const = default;
};

}  // namespace Tessaron::VoxelSystem
