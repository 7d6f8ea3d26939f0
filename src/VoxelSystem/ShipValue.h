#pragma once
// The worth of a live ship by the prices of its blocks, and the pick of the most valuable
// ship with a margin before the pick changes.
#include <span>

#include "VoxelSystem/ShipBudget.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::VoxelSystem {

struct ShipValue {
    ShipValue() = delete;

    static constexpr int CoreValue = 100;

    // CoreValue for Core, the Crew price for SlaveCrew, else the budget's price.
    static int PriceOf(VoxelType type, const ShipBudget& prices);
    // 0 without a grid; default prices when none are given.
    static int Of(const VoxelGrid* grid, const ShipBudget* prices = nullptr);
    static int Of(const VoxelGrid& grid, const ShipBudget& prices) { return Of(&grid, &prices); }
    // Index of the highest non-negative value (first of equals), keeping `current` unless the
    // best beats it by more than `margin`; -1 when no value is 0 or more.
    static int Leader(std::span<const float> values, int current, float margin);
};

}  // namespace Tessaron::VoxelSystem
