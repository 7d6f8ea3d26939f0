/*
 * Turns power links into drawable corner lists by running a cheapest-path search over the grid's
 * occupied cells, one link after another. Each routed path raises the reuse count of its cells, so
 * later links in the same pass pay more to follow it and link order affects the result. A link the
 * search cannot connect gets a plain L instead. The search arrays are shared between calls and
 * sized by Route, which must therefore run before any search.
 */
#include "VoxelSystem/PowerTrace.h"

#include <algorithm>
#include <cstdlib>

namespace Tessaron::VoxelSystem {

// The size becomes signed before the subtraction, so an empty list gives -1 and is clamped to 0
// instead of wrapping.
int PowerTrace::SegmentCount() const { return std::max(0, static_cast<int>(corners.size()) - 1); }

int PowerTrace::BendCount() const { return std::max(0, static_cast<int>(corners.size()) - 2); }

bool PowerTrace::IsOrthogonal() const {
    for (size_t i = 1; i < corners.size(); ++i) {
        const bool dx = corners[i].x != corners[i - 1].x;
        const bool dy = corners[i].y != corners[i - 1].y;
        if (dx == dy) return false;  // diagonal, or a repeated corner
    }
    return true;
}

void PowerTraceRouter::Route(const VoxelGrid* grid, std::span<const PowerLink> links,
                             std::vector<PowerTrace>& results) {
    results.clear();
    if (!grid || links.empty()) return;

    const int width = grid->size.x;
    const int height = grid->size.y;
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (reuse.size() < cells) reuse.resize(cells);
    // The array may be longer than this grid needs, so only the part in use is reset. Counts from
    // an earlier pass would otherwise push paths away from conduits that are gone.
    std::fill(reuse.begin(), reuse.begin() + static_cast<std::ptrdiff_t>(cells), 0);
    if (best.size() < cells * 5) best.resize(cells * 5);
    if (previous.size() < cells * 5) previous.resize(cells * 5);

    for (const PowerLink& link : links) {
        PowerTrace trace;
        trace.link = link;
        if (!TryRoute(*grid, width, height, link.energyCell, link.systemCell, trace))
            Fallback(link.energyCell, link.systemCell, trace);
        results.push_back(std::move(trace));
    }
}

// Dijkstra's search over (cell, arrival direction) pairs, five per cell. The direction belongs to
// the state because the price of the next step depends on it: a dearer arrival that is already
// heading the right way can still win by saving a bend. False means an end lies outside the grid
// or no chain of blocks joins them.
bool PowerTraceRouter::TryRoute(const VoxelGrid& grid, int width, int height, Vec3i from, Vec3i to,
                                PowerTrace& trace) {
    const auto inside = [&](int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; };
    if (!inside(from.x, from.y) || !inside(to.x, to.y)) return false;

    const size_t states = static_cast<size_t>(width) * static_cast<size_t>(height) * 5;
    std::fill(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(states), Unreached);
    heap.clear();

    const int start = StateOf(from.x, from.y, NoDirection, width);
    best[start] = 0;
    // The -1 ends the walk back from the target. Other entries need no reset, since an entry is
    // written whenever its state is reached and is read only after that.
    previous[start] = -1;
    Push(0, start);

    while (!heap.empty()) {
        const Node node = Pop();
        if (best[node.state] < node.cost) continue;  // superseded by a cheaper arrival
        const int cell = node.state / 5;
        const int x = cell % width;
        const int y = cell / width;
        const int dir = node.state % 5;

        // Steps always cost something, so the first target state popped is the cheapest, whichever
        // direction it was entered from.
        if (x == to.x && y == to.y) {
            path.clear();
            for (int s = node.state; s != -1; s = previous[s]) {
                const int c = s / 5;
                path.push_back(Vec3i(c % width, c / width, from.z));
            }
            std::reverse(path.begin(), path.end());
            for (const Vec3i& p : path) ++reuse[static_cast<size_t>(p.y) * width + p.x];

            trace.insideHull = true;
            trace.corners.clear();
            trace.corners.push_back(path.front());
            // Only cells where the step changes are kept: (0,0), (1,0), (2,0), (2,1) becomes
            // (0,0), (2,0), (2,1).
            for (size_t i = 1; i + 1 < path.size(); ++i) {
                if (path[i] - path[i - 1] != path[i + 1] - path[i]) trace.corners.push_back(path[i]);
            }
            trace.corners.push_back(path.back());
            return true;
        }

        for (int j = 0; j < 4; ++j) {
            const int nx = x + Moves[j].x;
            const int ny = y + Moves[j].y;
            if (!inside(nx, ny) || grid.TypeAt(Vec3i(nx, ny, 0)) == VoxelType::Empty) continue;
            // Leaving the start is never a bend. Two straight steps over unused cells cost 20, and
            // the same two with a turn cost 24. Entering a cell one conduit already uses adds 6,
            // more than a single bend.
            const int cost = node.cost + StepCost + ReuseCost * reuse[static_cast<size_t>(ny) * width + nx] +
                             (dir != j && dir != NoDirection ? BendCost : 0);
            const int next = StateOf(nx, ny, j, width);
            if (cost < best[next]) {
                best[next] = cost;
                previous[next] = node.state;
                Push(cost, next);
            }
        }
    }
    return false;
}

// From (0,0) to (3,2) the corners are (0,0), (3,0), (3,2); ends sharing a row or column need no
// middle corner. Reuse counts stay untouched, so this line does not repel later conduits.
void PowerTraceRouter::Fallback(Vec3i from, Vec3i to, PowerTrace& trace) {
    trace.insideHull = false;
    trace.corners.clear();
    trace.corners.push_back(from);
    // Along x first, then along y.
    if (from.x != to.x && from.y != to.y) trace.corners.push_back(Vec3i(to.x, from.y, from.z));
    if (to != from) trace.corners.push_back(to);
}

// Ties on cost fall back to the state number, which keeps the choice between equally cheap paths
// repeatable.
bool PowerTraceRouter::Less(const Node& a, const Node& b) {
    return a.cost < b.cost || (a.cost == b.cost && a.state < b.state);
}

// Binary heap with the smallest node at the front. A cheaper arrival is pushed as a second node
// instead of updating the first, and the search drops the outdated one when it surfaces.
void PowerTraceRouter::Push(int cost, int state) {
    heap.push_back(Node{cost, state});
    size_t i = heap.size() - 1;
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        if (!Less(heap[i], heap[parent])) break;
        std::swap(heap[i], heap[parent]);
        i = parent;
    }
}

// The heap must not be empty. The last node fills the gap at the front and sinks below any smaller
// child.
PowerTraceRouter::Node PowerTraceRouter::Pop() {
    const Node top = heap.front();
    heap.front() = heap.back();
    heap.pop_back();
    size_t i = 0;
    const size_t n = heap.size();
    for (;;) {
        const size_t left = 2 * i + 1;
        const size_t right = 2 * i + 2;
        size_t chosen = i;
        if (left < n && Less(heap[left], heap[chosen])) chosen = left;
        if (right < n && Less(heap[right], heap[chosen])) chosen = right;
        if (chosen == i) break;
        std::swap(heap[i], heap[chosen]);
        i = chosen;
    }
    return top;
}

}  // namespace Tessaron::VoxelSystem
