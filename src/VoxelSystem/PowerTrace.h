#pragma once
// The path a drawn power conduit takes over the hull from an Energy block to the system block
// it feeds: a cheapest axis-aligned walk over occupied cells that prefers straight runs and
// shies away from conduits already laid in the same pass. Display only.
#include <array>
#include <span>
#include <vector>

#include "VoxelSystem/PowerBudget.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::VoxelSystem {

class PowerTrace {
public:
    PowerLink link;
    // Start cell, every cell where the direction changes, end cell.
    std::vector<Vec3i> corners;
    // False for the straight L drawn when no path over the blocks exists.
    bool insideHull = true;

    int SegmentCount() const;
    int BendCount() const;
    // Every two consecutive corners differ in exactly one of x and y (z is ignored).
    bool IsOrthogonal() const;
};

// One per conduit display, reused for every rebuild; its arrays only grow.
class PowerTraceRouter {
public:
    static constexpr int StepCost = 10;
    static constexpr int BendCost = 4;
    static constexpr int ReuseCost = 6;
    // Directions: 0 = +x, 1 = -x, 2 = +y, 3 = -y.
    static constexpr std::array<Vec2i, 4> Moves{Vec2i(1, 0), Vec2i(-1, 0), Vec2i(0, 1), Vec2i(0, -1)};

    struct Node {
        int cost = 0;
        int state = 0;
    };

    // Clears `results` and adds one trace per link, in link order.
    void Route(const VoxelGrid* grid, std::span<const PowerLink> links, std::vector<PowerTrace>& results);

private:
    static constexpr int NoDirection = 4;
    static constexpr int Unreached = 2147483647;

    static int StateOf(int x, int y, int direction, int width) { return (y * width + x) * 5 + direction; }

    bool TryRoute(const VoxelGrid& grid, int width, int height, Vec3i from, Vec3i to, PowerTrace& trace);
    static void Fallback(Vec3i from, Vec3i to, PowerTrace& trace);

    void Push(int cost, int state);
    Node Pop();
    static bool Less(const Node& a, const Node& b);

    std::vector<Node> heap;
    std::vector<Vec3i> path;
    std::vector<int> best;
    std::vector<int> previous;
    std::vector<int> reuse;
};

}  // namespace Tessaron::VoxelSystem
