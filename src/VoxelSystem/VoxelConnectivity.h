#pragma once
// The flood fill that tells which blocks of a ship still reach its crew. A ship holds together
// only through its crew: a group of blocks with no face-to-face path to a Crew or SlaveCrew
// block is cut off and leaves the ship. Each ship body owns one; its visited marks, queue and
// island lists are kept between calls, so a warm fill over a grid of the same size allocates
// nothing.
#include <cstdint>
#include <vector>

#include "Engine/Core/Math.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::VoxelSystem {

class VoxelConnectivity {
public:
    using Island = std::vector<Vec3i>;

    // Fills `islands` with the groups cut off from the crew and returns their number. Each
    // island lists its blocks breadth first from its first cell; islands come in the order
    // their first cells are met walking the kinds in solid order, cells in cell order. The
    // lists `islands` held before are taken back for reuse. A grid without crew severs
    // nothing: its ship is dead.
    int FindSevered(const VoxelGrid& grid, std::vector<Island>& islands);

private:
    // Marks the cell; false when it was marked already in this fill.
    bool Visit(const VoxelGrid& grid, Vec3i cell);
    void Flood(const VoxelGrid& grid, Island* collect);
    Island TakeList();

    // A mark per cell of the grid: the cell was reached when it holds the current stamp, so
    // starting a fill is a stamp bump instead of clearing a set.
    std::vector<uint32_t> visited;
    uint32_t stamp = 0;
    int visitedCount = 0;
    Vec3i visitedSize{0, 0, 0};
    // A queue kept as a list with a read position, emptied at the start of every flood.
    std::vector<Vec3i> frontier;
    size_t frontierHead = 0;
    std::vector<Island> spareLists;
};

}  // namespace Tessaron::VoxelSystem
