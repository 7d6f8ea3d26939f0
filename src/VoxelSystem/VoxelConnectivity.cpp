/*
 * Finds the groups of cells that no longer connect to any crew. FindSevered floods from all crew
 * cells at once, then starts a new flood from each cell still unmarked, and each of those floods
 * is one island. Marks, queue and spare lists are members reused between calls, so one object can
 * serve only one search at a time.
 */
#include "VoxelSystem/VoxelConnectivity.h"

#include <algorithm>

namespace Tessaron::VoxelSystem {

// Returns true only on the first visit in a search. The index runs along x, then y, then z, and
// has no bounds check, so the cell must lie inside the grid.
bool VoxelConnectivity::Visit(const VoxelGrid& grid, Vec3i cell) {
    const size_t index = static_cast<size_t>(cell.x) +
                         static_cast<size_t>(grid.size.x) *
                             (static_cast<size_t>(cell.y) + static_cast<size_t>(grid.size.y) * static_cast<size_t>(cell.z));
    if (visited[index] == stamp) return false;
    visited[index] = stamp;
    ++visitedCount;
    return true;
}

VoxelConnectivity::Island VoxelConnectivity::TakeList() {
    if (spareLists.empty()) return {};
    Island list = std::move(spareLists.back());
    spareLists.pop_back();
    return list;
}

int VoxelConnectivity::FindSevered(const VoxelGrid& grid, std::vector<Island>& islands) {
    for (Island& list : islands) {
        // Clearing keeps a list's capacity, so TakeList can hand it out again without a new
        // allocation.
        list.clear();
        spareLists.push_back(std::move(list));
    }
    islands.clear();

    if (grid.LivingCrewCount() == 0) return 0;

    // New marks: resize for a grid of another size, else a new stamp (a wrapped stamp would
    // read stale marks as fresh, so the array is wiped then).
    if (visitedSize != grid.size) {
        visitedSize = grid.size;
        visited.assign(static_cast<size_t>(grid.size.x) * static_cast<size_t>(grid.size.y) *
                           static_cast<size_t>(grid.size.z),
                       0u);
        stamp = 0;
    }
    if (++stamp == 0) {
        std::fill(visited.begin(), visited.end(), 0u);
        stamp = 1;
    }
    visitedCount = 0;
    frontier.clear();
    frontierHead = 0;

    for (VoxelType crewType : {VoxelType::Crew, VoxelType::SlaveCrew})
        for (const Vec3i& cell : grid.CellsOfType(crewType))
            if (Visit(grid, cell)) frontier.push_back(cell);
    Flood(grid, nullptr);

    // Everything was reached from the crew, so the scan for islands can be skipped.
    if (visitedCount == grid.Count()) return 0;

    for (VoxelType type : SolidVoxelTypes) {
        for (const Vec3i& cell : grid.CellsOfType(type)) {
            // Cells reached from the crew or by an earlier island are already marked. If 3 of 10
            // cells remain as a pair and a single, this yields two islands.
            if (!Visit(grid, cell)) continue;
            Island list = TakeList();
            list.push_back(cell);
            frontier.push_back(cell);
            Flood(grid, &list);
            islands.push_back(std::move(list));
        }
    }
    return static_cast<int>(islands.size());
}

// Breadth-first over a vector with a moving head. Seeds must be marked and queued beforehand; the
// queue is left empty for the next flood.
void VoxelConnectivity::Flood(const VoxelGrid& grid, Island* collect) {
    while (frontierHead < frontier.size()) {
        const Vec3i cell = frontier[frontierHead++];
        for (const Vec3i& d : VoxelDirections::All) {
            const Vec3i next = cell + d;
            // TypeAt reads Empty outside the grid, so Visit only sees cells inside it.
            if (grid.TypeAt(next) == VoxelType::Empty) continue;
            if (!Visit(grid, next)) continue;
            frontier.push_back(next);
            if (collect) collect->push_back(next);
        }
    }
    frontier.clear();
    frontierHead = 0;
}

}  // namespace Tessaron::VoxelSystem
