/*
 * Sums cell counts times block prices for a grid, and separately picks a leading index from a list
 * of such values, holding on to the current one while the lead is small.
 */
#include "VoxelSystem/ShipValue.h"

#include <algorithm>
#include <limits>

namespace Tessaron::VoxelSystem {

int ShipValue::PriceOf(VoxelType type, const ShipBudget& prices) {
    if (type == VoxelType::Core) return CoreValue;
    if (type == VoxelType::SlaveCrew) return prices.CostOf(VoxelType::Crew);
    return prices.CostOf(type);
}

int ShipValue::Of(const VoxelGrid* grid, const ShipBudget* prices) {
    if (!grid) return 0;
    const ShipBudget defaults = ShipBudget::Default();
    const ShipBudget& p = prices ? *prices : defaults;
    // Summed in 64 bits and clamped at the end, so a huge grid or price gives the int limit
    // instead of overflowing.
    int64_t sum = 0;
    for (VoxelType t : SolidVoxelTypes)
        sum += static_cast<int64_t>(grid->CellsOfType(t).size()) * PriceOf(t, p);
    return static_cast<int>(
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int ShipValue::Leader(std::span<const float> values, int current, float margin) {
    int best = -1;
    for (size_t i = 0; i < values.size(); ++i) {
        // Written as a negation so that NaN is skipped along with negative values.
        if (!(values[i] >= 0.0f)) continue;
        if (best < 0 || values[i] > values[static_cast<size_t>(best)]) best = static_cast<int>(i);
    }
    if (best < 0) return -1;
    const int count = static_cast<int>(values.size());
    if (current < 0 || current >= count) return best;
    const float held = values[static_cast<size_t>(current)];
    if (held < 0.0f || current == best) return best;
    // With margin 0.25 and a held value of 100, a best of 125 keeps `current` and 126 replaces it.
    return (1.0f + margin) * held < values[static_cast<size_t>(best)] ? best : current;
}

}  // namespace Tessaron::VoxelSystem
