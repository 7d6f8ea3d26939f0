/*
 * Checks how well energy blocks cover the systems of a ship and which block feeds which system.
 * PowerBudget turns counts, or a grid it counts itself, into a ratio from 0 to 1, while
 * PowerRouter pairs single cells into PowerLinks. Both treat a ship without a core as unpowered,
 * and a covered gun asks for nothing in either.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "VoxelSystem/PowerBudget.h"

namespace Tessaron::VoxelSystem {
namespace {

TEST(PowerBudget, Arithmetic) {
    EXPECT_EQ(PowerBudget::Capacity(-3), 0);
    EXPECT_EQ(PowerBudget::Capacity(4), 8);
    EXPECT_EQ(PowerBudget::Capacity(INT32_MAX), INT32_MAX);
    struct Case {
        int energy, systems;
        bool core;
        float ratio;
    };
    // The ratio is 2 x energy / systems, capped at 1: 3 energy for 8 systems give 6 / 8 = 0.75,
    // and 9 give 18 / 8, cut to 1. With zero or negative systems it is 1 even without energy;
    // without a core it is 0.
    const Case cases[] = {
        {0, 0, true, 1.0f},  {3, 8, true, 0.75f}, {4, 8, true, 1.0f},   {9, 8, true, 1.0f},
        {0, 5, true, 0.0f},  {3, 8, false, 0.0f}, {0, -2, true, 1.0f},  {1, 3, true, 2.0f / 3.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(PowerBudget::Ratio(c.energy, c.systems, c.core), c.ratio) << c.energy << "/" << c.systems;
        // The two-argument form assumes a core, so the coreless row would not match it.
        if (c.core) {
            EXPECT_FLOAT_EQ(PowerBudget::Ratio(c.energy, c.systems), c.ratio);
        }
    }
}

// A grid with a thruster column of depth 2 (exposed), a gun pair (exposed), a covered gun and
// three energy blocks.
std::unique_ptr<VoxelGrid> PoweredGrid(bool withCore) {
    auto g = std::make_unique<VoxelGrid>(Vec3i(6, 6, 1));
    g->Set({0, 0, 0}, VoxelType::Thruster);
    g->Set({0, 1, 0}, VoxelType::Thruster);
    g->Set({5, 4, 0}, VoxelType::Weapon);
    g->Set({5, 5, 0}, VoxelType::Weapon);
    // Guns face +y, so the Shell above blocks this one. Blocks of the same kind do not cover each
    // other: the gun at (5, 4) behind (5, 5) and the thruster at (0, 1) behind (0, 0) both count.
    g->Set({3, 3, 0}, VoxelType::Weapon);
    g->Set({3, 4, 0}, VoxelType::Shell);
    g->Set({2, 2, 0}, VoxelType::Energy);
    g->Set({1, 3, 0}, VoxelType::Energy);
    g->Set({4, 2, 0}, VoxelType::Energy);
    if (withCore) g->Set({2, 4, 0}, VoxelType::Core);
    return g;
}

TEST(PowerBudget, GridCounts) {
    auto g = PoweredGrid(true);
    EXPECT_TRUE(PowerBudget::HasCore(*g));
    EXPECT_EQ(PowerBudget::EnergyCount(*g), 3);
    EXPECT_EQ(PowerBudget::ThrusterSystems(*g), 2);
    EXPECT_EQ(PowerBudget::WeaponSystems(*g), 2);
    EXPECT_EQ(PowerBudget::ActiveSystems(*g, true, false), 2);
    EXPECT_EQ(PowerBudget::ActiveSystems(*g, false, true), 2);
    EXPECT_EQ(PowerBudget::ActiveSystems(*g, true, true), 4);
    // With neither kind switched on there is no demand, hence 1. With both, 3 energy supply 6 for
    // 4 systems.
    EXPECT_FLOAT_EQ(PowerBudget::Ratio(*g, false, false), 1.0f);
    EXPECT_FLOAT_EQ(PowerBudget::Ratio(*g, true, true), 1.0f);

    auto coreless = PoweredGrid(false);
    EXPECT_FLOAT_EQ(PowerBudget::Ratio(*coreless, true, true), 0.0f);
    EXPECT_GT(PowerBudget::Ratio(3, 4), 0.0f);

    // A covered thruster column of depth 3 counts for nothing.
    VoxelGrid covered({1, 4, 1});
    covered.Set({0, 0, 0}, VoxelType::Shell);
    // Thrusters are exposed towards -y, so the Shell at y = 0 closes the whole column.
    for (int y = 1; y < 4; ++y) covered.Set({0, y, 0}, VoxelType::Thruster);
    covered.Set({0, 0, 0}, VoxelType::Shell);
    EXPECT_EQ(PowerBudget::ThrusterSystems(covered), 0);
}

TEST(PowerRouter, NoLinksWithoutGridOrCore) {
    PowerRouter router;
    // The list starts with a stale link to show that Assign clears it even when there is nothing
    // to route.
    std::vector<PowerLink> links{PowerLink{}};
    router.Assign(nullptr, links);
    EXPECT_TRUE(links.empty());
    auto coreless = PoweredGrid(false);
    links.push_back({});
    router.Assign(coreless.get(), links);
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(router.SystemCount(), 0);
}

TEST(PowerRouter, NearestFirstAndCapacityTwo) {
    auto g = PoweredGrid(true);
    PowerRouter router;
    std::vector<PowerLink> links;
    router.Assign(g.get(), links);
    EXPECT_EQ(router.SystemCount(), 4);  // the covered gun gets nothing
    ASSERT_EQ(links.size(), 4u);
    // Each system fed once, each energy at most twice.
    std::vector<Vec3i> fed;
    for (const PowerLink& l : links) fed.push_back(l.systemCell);
    std::sort(fed.begin(), fed.end(), Engine::CellLess{});
    EXPECT_EQ(fed, (std::vector<Vec3i>{{0, 0, 0}, {0, 1, 0}, {5, 4, 0}, {5, 5, 0}}));
    for (const PowerLink& l : links) {
        EXPECT_LE(std::count_if(links.begin(), links.end(), [&](const PowerLink& o) { return o.energyCell == l.energyCell; }), 2);
        EXPECT_NE(l.systemCell, Vec3i(3, 3, 0));
    }
    // The nearest pair comes first: (1, 3) to (0, 1) is 1 + 4 = 5; (4, 2) to (5, 4) is 1 + 4 = 5,
    // and (1, 3) sorts before (4, 2).
    EXPECT_EQ(links[0], (PowerLink{{1, 3, 0}, {0, 1, 0}}));
    // (2, 2) is also 4 + 1 = 5 from (0, 1), but (1, 3) sorts first and a system takes one link, so
    // that pair is passed over.
    EXPECT_EQ(links[1], (PowerLink{{4, 2, 0}, {5, 4, 0}}));
}

TEST(PowerRouter, TiesGoToTheSmallerCellWhateverTheGridOrder) {
    // Two energy blocks at the same distance from one thruster.
    VoxelGrid g({5, 5, 1});
    g.Set({4, 4, 0}, VoxelType::Core);
    g.Set({2, 0, 0}, VoxelType::Thruster);
    // Both blocks are at 1 + 1 = 2. The larger cell is set first, so going by set order would pick
    // the wrong one.
    g.Set({3, 1, 0}, VoxelType::Energy);
    g.Set({1, 1, 0}, VoxelType::Energy);
    PowerRouter router;
    std::vector<PowerLink> links;
    router.Assign(&g, links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].energyCell, Vec3i(1, 1, 0));
}

TEST(PowerRouter, FiveSystemsTwoEnergyLeavesOneUnfed) {
    VoxelGrid g({7, 4, 1});
    g.Set({6, 3, 0}, VoxelType::Core);
    for (int x = 0; x < 5; ++x) g.Set({x, 0, 0}, VoxelType::Thruster);
    g.Set({0, 2, 0}, VoxelType::Energy);
    // Squared distances from (0, 2) to the thrusters at x = 0, 1 and 2 are 4, 5 and 8, and (4, 2)
    // mirrors them, so both blocks are full before the middle one is reached.
    g.Set({4, 2, 0}, VoxelType::Energy);
    PowerRouter router;
    std::vector<PowerLink> links;
    router.Assign(&g, links);
    EXPECT_EQ(router.SystemCount(), 5);
    ASSERT_EQ(links.size(), 4u);
    // The middle thruster is as far from both and loses out once both are full.
    for (const PowerLink& l : links) EXPECT_NE(l.systemCell, Vec3i(2, 0, 0));
    // The router's scratch state does not leak into the next assignment.
    router.Assign(&g, links);
    EXPECT_EQ(links.size(), 4u);
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
