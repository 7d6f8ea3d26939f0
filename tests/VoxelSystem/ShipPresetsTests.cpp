/*
 * Checks the built-in ship designs against a table of expected figures, then against fixed cell
 * positions and the lookup functions that hand them out. The table test builds each design from
 * its factory, compares name, block counts and price, and runs the validator with a default
 * budget. The later tests pin the coordinate layout, the answers for archetype values outside the
 * roster, and that each call returns an independent blueprint.
 */
#include <gtest/gtest.h>

#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/ShipPresets.h"

using namespace Tessaron::VoxelSystem;

namespace {

struct PresetCase {
    const char* name;
    std::unique_ptr<ShipBlueprint> (*make)();
    int blocks, weapons, shells, crew, energy, cores, thrusters, credits;
    bool fitsDefault;
};

// The six per-type counts of a row must add up to its blocks figure: Dart has 1 + 12 + 1 + 2 + 1 +
// 3 = 20. The rows also bracket the default credit limit, since 960 must fit and 1645 must not.
const PresetCase kPresets[] = {
    {"Dart", &ShipPresets::Dart, 20, 1, 12, 1, 2, 1, 3, 370, true},
    {"Lance", &ShipPresets::Lance, 30, 2, 18, 2, 3, 1, 4, 600, true},
    {"Barge", &ShipPresets::Barge, 37, 5, 23, 2, 4, 1, 2, 735, true},
    {"Manta", &ShipPresets::Manta, 28, 2, 16, 2, 3, 1, 4, 590, true},
    {"Bastion", &ShipPresets::Bastion, 46, 4, 28, 3, 6, 1, 4, 960, true},
    {"Barge Custom", &ShipPresets::BargeCustom, 53, 5, 37, 2, 4, 1, 4, 865, true},
    {"Bastion Custom", &ShipPresets::BastionCustom, 86, 12, 51, 3, 5, 1, 14, 1645, false},
};

}  // namespace

TEST(ShipPresets, CountsPricesAndLegality) {
    const ShipBudget budget;
    for (const PresetCase& c : kPresets) {
        // The expectations below are shared by all rows, so the trace is what tells which design
        // failed.
        SCOPED_TRACE(c.name);
        auto bp = c.make();
        EXPECT_EQ(bp->Name, c.name);
        EXPECT_EQ(bp->Count(), c.blocks);
        EXPECT_EQ(bp->CountOf(VoxelType::Weapon), c.weapons);
        EXPECT_EQ(bp->CountOf(VoxelType::Shell), c.shells);
        EXPECT_EQ(bp->CountOf(VoxelType::Crew), c.crew);
        EXPECT_EQ(bp->CountOf(VoxelType::Energy), c.energy);
        EXPECT_EQ(bp->CountOf(VoxelType::Core), c.cores);
        EXPECT_EQ(bp->CountOf(VoxelType::Thruster), c.thrusters);
        EXPECT_EQ(budget.CostOf(*bp), c.credits);
        EXPECT_TRUE(ShipGenerator::IsMirrorSymmetric(*bp));
        const BlueprintReport r = BlueprintValidator::Validate(*bp, budget);
        if (c.fitsDefault) {
            EXPECT_TRUE(r.IsLegal()) << static_cast<int>(r.issues);
        } else {
            // Comparing the whole issue value, not just legality, means a second problem beside
            // the price fails too.
            EXPECT_EQ(r.issues, BlueprintIssue::OverCredits) << "over budget, otherwise sound";
        }
    }
}

// Cells count from (0, 0), with y growing towards the nose; a recentred layout would have negative
// coordinates. Dart's box is therefore 5 cells wide and 8 high.
TEST(ShipPresets, LaidOutFromTheTopLeftAndNotRecentred) {
    auto dart = ShipPresets::Dart();
    Tessaron::Engine::Vec2i min, max;
    ASSERT_TRUE(dart->TryGetBounds(min, max));
    EXPECT_EQ(min, Tessaron::Engine::Vec2i(0, 0));
    EXPECT_EQ(max, Tessaron::Engine::Vec2i(4, 7));
    EXPECT_EQ(dart->TypeAt({2, 7}), VoxelType::Weapon);  // nose row first
    EXPECT_EQ(dart->TypeAt({2, 3}), VoxelType::Core);
    auto lance = ShipPresets::Lance();
    // Two separate thruster columns on the outer edges.
    EXPECT_EQ(lance->TypeAt({0, 0}), VoxelType::Thruster);
    EXPECT_EQ(lance->TypeAt({2, 1}), VoxelType::Thruster);
    EXPECT_EQ(lance->TypeAt({1, 0}), VoxelType::Empty);
    auto manta = ShipPresets::Manta();
    EXPECT_EQ(manta->TypeAt({1, 0}), VoxelType::Thruster);
    EXPECT_EQ(manta->TypeAt({7, 1}), VoxelType::Thruster);
    EXPECT_EQ(manta->TypeAt({4, 0}), VoxelType::Empty);
}

TEST(ShipPresets, CreateDescribeAndRoster) {
    const std::pair<ShipArchetype, const char*> descriptions[] = {
        {ShipArchetype::Dart, "Tiny, cheap interceptor"},     {ShipArchetype::Lance, "Long hull, stacked cannon"},
        {ShipArchetype::Barge, "Huge cannon, weak engines"},  {ShipArchetype::Manta, "Wide wings, twin nacelles"},
        {ShipArchetype::Bastion, "Armoured dreadnought"},     {static_cast<ShipArchetype>(5), ""},
        {static_cast<ShipArchetype>(-1), ""}};
    for (auto [a, text] : descriptions) EXPECT_EQ(ShipPresets::Describe(a), text);
    for (ShipArchetype a : ShipPresets::All) EXPECT_EQ(ShipPresets::Create(a)->Name, ArchetypeName(a));
    // Unknown values are treated differently: Describe gives an empty text, while Create falls
    // back to Bastion.
    auto odd = ShipPresets::Create(static_cast<ShipArchetype>(11));
    EXPECT_EQ(odd->Name, "Bastion");
    EXPECT_TRUE(odd->ContentEquals(*ShipPresets::Bastion()));
    EXPECT_EQ(ShipPresets::All[0], ShipArchetype::Dart);
    EXPECT_EQ(ShipPresets::All[4], ShipArchetype::Bastion);
}

TEST(ShipPresets, EveryCallIsAFreshDesign) {
    auto a = ShipPresets::Create(ShipArchetype::Dart);
    auto b = ShipPresets::Create(ShipArchetype::Dart);
    // Row 8 lies just beyond Dart's top row 7, so this adds a block. If designs were shared, b
    // would count 21.
    a->Set({2, 8}, VoxelType::Shell);
    a->Name = "Changed";
    EXPECT_EQ(b->Count(), 20);
    EXPECT_EQ(b->Name, "Dart");
    EXPECT_EQ(ShipPresets::Create(ShipArchetype::Dart)->Count(), 20);
}
