#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "VoxelSystem/PowerTrace.h"

namespace Tessaron::VoxelSystem {
namespace {

using Corners = std::vector<Vec3i>;

// A w x h hull of Shell blocks with the listed cells left empty.
std::unique_ptr<VoxelGrid> Hull(int w, int h, const Corners& holes = {}) {
    auto g = std::make_unique<VoxelGrid>(Vec3i(w, h, 1));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g->Set({x, y, 0}, VoxelType::Shell);
    for (const Vec3i& c : holes) g->Remove(c);
    return g;
}

std::vector<PowerTrace> RouteAll(PowerTraceRouter& router, const VoxelGrid* grid, const std::vector<PowerLink>& links) {
    std::vector<PowerTrace> traces;
    router.Route(grid, links, traces);
    return traces;
}

TEST(ConduitTrace, SingleLinkPaths) {
    struct Case {
        const char* name;
        int w, h;
        Corners holes;
        PowerLink link;
        bool insideHull;
        Corners corners;
    };
    const Case cases[] = {
        {"touching blocks", 3, 3, {}, {{1, 1, 0}, {2, 1, 0}}, true, {{1, 1, 0}, {2, 1, 0}}},
        {"straight run", 6, 1, {}, {{0, 0, 0}, {5, 0, 0}}, true, {{0, 0, 0}, {5, 0, 0}}},
        // Around a notch: two bends beat three at equal length, and of the two mirror ways the
        // lower row wins the tie.
        {"notch detour", 4, 3, {{1, 1, 0}}, {{0, 1, 0}, {3, 1, 0}}, true,
         {{0, 1, 0}, {0, 0, 0}, {3, 0, 0}, {3, 1, 0}}},
        // Severed: the only way is across empty cells, so the L ignores the blocks.
        {"severed hull", 5, 3, {{2, 0, 0}, {2, 1, 0}, {2, 2, 0}}, {{0, 2, 0}, {4, 0, 0}}, false,
         {{0, 2, 0}, {4, 2, 0}, {4, 0, 0}}},
        {"end outside the grid", 3, 3, {}, {{1, 0, 0}, {1, 7, 0}}, false, {{1, 0, 0}, {1, 7, 0}}},
        {"start outside the grid", 3, 3, {}, {{-1, 0, 0}, {2, 2, 0}}, false,
         {{-1, 0, 0}, {2, 0, 0}, {2, 2, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = Hull(c.w, c.h, c.holes);
        PowerTraceRouter router;
        const auto traces = RouteAll(router, grid.get(), {c.link});
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_EQ(traces[0].link, c.link);
        EXPECT_EQ(traces[0].insideHull, c.insideHull);
        EXPECT_EQ(traces[0].corners, c.corners);
        EXPECT_TRUE(traces[0].IsOrthogonal());
        EXPECT_EQ(traces[0].SegmentCount(), static_cast<int>(c.corners.size()) - 1);
    }
}

// The second conduit along the same run pays for every laid cell it enters: over seven cells
// the detour through the free row is cheaper, over four it is not.
TEST(ConduitTrace, LaterTracesAvoidEarlierRunsWhenCheaper) {
    PowerTraceRouter router;
    {
        auto grid = Hull(8, 3);
        const PowerLink link{{0, 1, 0}, {7, 1, 0}};
        const auto traces = RouteAll(router, grid.get(), {link, link});
        ASSERT_EQ(traces.size(), 2u);
        EXPECT_EQ(traces[0].corners, (Corners{{0, 1, 0}, {7, 1, 0}}));
        EXPECT_EQ(traces[1].corners, (Corners{{0, 1, 0}, {0, 0, 0}, {7, 0, 0}, {7, 1, 0}}));
        EXPECT_EQ(traces[1].BendCount(), 2);
    }
    {
        auto grid = Hull(5, 3);
        const PowerLink link{{0, 1, 0}, {4, 1, 0}};
        const auto traces = RouteAll(router, grid.get(), {link, link});
        ASSERT_EQ(traces.size(), 2u);
        EXPECT_EQ(traces[1].corners, (Corners{{0, 1, 0}, {4, 1, 0}}));
    }
}

// Reuse counts belong to one pass: the same call repeated, even after a larger grid grew the
// working arrays, gives the same traces.
TEST(ConduitTrace, EachRouteCallStartsFresh) {
    PowerTraceRouter router;
    auto small = Hull(8, 3);
    auto large = Hull(20, 9, {{5, 4, 0}});
    const std::vector<PowerLink> links{{{0, 1, 0}, {7, 1, 0}}, {{0, 1, 0}, {7, 1, 0}}, {{0, 0, 0}, {7, 2, 0}}};
    const auto first = RouteAll(router, small.get(), links);
    const auto onLarge = RouteAll(router, large.get(), {{{0, 4, 0}, {19, 4, 0}}});
    ASSERT_EQ(onLarge.size(), 1u);
    EXPECT_TRUE(onLarge[0].insideHull);
    const auto again = RouteAll(router, small.get(), links);
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].corners, first[i].corners) << i;
}

TEST(ConduitTrace, NothingWithoutGridOrLinks) {
    PowerTraceRouter router;
    auto grid = Hull(3, 3);
    std::vector<PowerTrace> traces(2);
    router.Route(nullptr, std::vector<PowerLink>{{{0, 0, 0}, {1, 0, 0}}}, traces);
    EXPECT_TRUE(traces.empty());
    traces.resize(1);
    router.Route(grid.get(), {}, traces);
    EXPECT_TRUE(traces.empty());
}

TEST(ConduitTrace, OrthogonalAndCounts) {
    struct Case {
        Corners corners;
        bool orthogonal;
        int segments, bends;
    };
    const Case cases[] = {
        {{}, true, 0, 0},
        {{{2, 2, 0}}, true, 0, 0},
        {{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, true, 2, 1},
        {{{0, 0, 0}, {3, 4, 0}}, false, 1, 0},                 // diagonal step
        {{{0, 0, 0}, {3, 0, 0}, {3, 0, 0}}, false, 2, 1},      // repeated corner
        {{{0, 0, 0}, {0, 0, 1}}, false, 1, 0},                 // z alone does not count
    };
    for (const Case& c : cases) {
        PowerTrace t;
        t.corners = c.corners;
        EXPECT_EQ(t.IsOrthogonal(), c.orthogonal) << c.corners.size();
        EXPECT_EQ(t.SegmentCount(), c.segments);
        EXPECT_EQ(t.BendCount(), c.bends);
    }
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
