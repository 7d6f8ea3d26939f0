#include <gtest/gtest.h>

#include "Engine/Core/SeededRandom.h"
#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/ShipPresets.h"

using Tessaron::Engine::SeededRandom;
using namespace Tessaron::VoxelSystem;
using Plan = ShipGenerator::Plan;
using Tessaron::Engine::Vec2i;

namespace {

std::unique_ptr<ShipBlueprint> Rows(std::initializer_list<std::string> rows) {
    return ShipBlueprint::FromRows("Test", rows);
}

int Count(const ShipBlueprint& bp, VoxelType t) { return bp.CountOf(t); }

}  // namespace

TEST(ShipGeneratorBuild, PowerNeeded) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {5, 3}, {6, 3}, {-1, 0}, {-8, 0}};
    for (auto [systems, energy] : cases) EXPECT_EQ(ShipGenerator::PowerNeeded(systems), energy) << systems;
}

TEST(ShipGeneratorBuild, MirrorSymmetryIsAboutTheBoundingBoxMiddle) {
    ShipBlueprint empty;
    EXPECT_TRUE(ShipGenerator::IsMirrorSymmetric(empty));
    auto shifted = Rows({"..SWS", "..CRC"});  // x = 2..4, middle column 3
    EXPECT_TRUE(ShipGenerator::IsMirrorSymmetric(*shifted));
    auto kinds = Rows({"SWE"});  // same shape, different kinds at the mirror
    EXPECT_FALSE(ShipGenerator::IsMirrorSymmetric(*kinds));
    auto lopsided = Rows({"SS.", "SSS"});
    EXPECT_FALSE(ShipGenerator::IsMirrorSymmetric(*lopsided));
}

TEST(ShipGeneratorBuild, StackInsetStopsAtCrewAndAtDepth) {
    // The column end (0, 0) walls in the crew above it: nothing is converted and the whole
    // stack hangs below the hull.
    auto sealed = Rows({"SCS", ".S."});  // crew at (1, 1), column x = 1 ends at (1, 0)
    EXPECT_EQ(ShipGenerator::PlaceStack(*sealed, 1, 2, VoxelType::Thruster, -1, 2), 2);
    EXPECT_EQ(sealed->TypeAt({1, 0}), VoxelType::Shell);
    EXPECT_EQ(sealed->TypeAt({1, -1}), VoxelType::Thruster);
    EXPECT_EQ(sealed->TypeAt({1, -2}), VoxelType::Thruster);

    // An inset larger than the depth converts at most depth cells.
    auto column = Rows({"S", "S", "S", "S"});
    EXPECT_EQ(ShipGenerator::PlaceStack(*column, 0, 1, VoxelType::Weapon, +1, 3), 1);
    EXPECT_EQ(column->TypeAt({0, 3}), VoxelType::Weapon);
    EXPECT_EQ(column->TypeAt({0, 2}), VoxelType::Shell);
    EXPECT_EQ(column->TypeAt({0, 4}), VoxelType::Empty);
    EXPECT_EQ(column->Count(), 4);

    // Inset 2 of depth 3: two converted going in, one appended outside.
    EXPECT_EQ(ShipGenerator::PlaceStack(*column, 0, 3, VoxelType::Thruster, -1, 2), 3);
    EXPECT_EQ(column->TypeAt({0, 0}), VoxelType::Thruster);
    EXPECT_EQ(column->TypeAt({0, 1}), VoxelType::Thruster);
    EXPECT_EQ(column->TypeAt({0, -1}), VoxelType::Thruster);
    EXPECT_EQ(column->TypeAt({0, 2}), VoxelType::Shell);

    // Inset 0 appends everything; a missing column places nothing.
    auto plain = Rows({"S"});
    EXPECT_EQ(ShipGenerator::PlaceStack(*plain, 0, 2, VoxelType::Weapon, +1, 0), 2);
    EXPECT_EQ(plain->TypeAt({0, 0}), VoxelType::Shell);
    EXPECT_EQ(plain->TypeAt({0, 2}), VoxelType::Weapon);
    EXPECT_EQ(ShipGenerator::PlaceStack(*plain, 5, 2, VoxelType::Weapon, +1, 0), 0);
}

TEST(ShipGeneratorBuild, SideStackMovesInwardThenToTheCentre) {
    auto bp = Rows({"SSS"});  // x = 0..2
    bp->Recenter();           // x = -1..1
    // No column at 3 or 2: the stack goes to x = 1.
    EXPECT_EQ(ShipGenerator::PlaceSideStack(*bp, 3, 1, VoxelType::Weapon, +1, 0), 1);
    EXPECT_EQ(bp->TypeAt({1, 1}), VoxelType::Weapon);
    // Column 1 now holds a gun: the next one goes to the centre.
    EXPECT_EQ(ShipGenerator::PlaceSideStack(*bp, 1, 1, VoxelType::Weapon, +1, 0), 1);
    EXPECT_EQ(bp->TypeAt({0, 1}), VoxelType::Weapon);
    // Both taken: nothing.
    EXPECT_EQ(ShipGenerator::PlaceSideStack(*bp, 1, 1, VoxelType::Weapon, +1, 0), 0);
    // The other side walks inward from the left.
    EXPECT_EQ(ShipGenerator::PlaceSideStack(*bp, -4, 2, VoxelType::Weapon, +1, 0), 2);
    EXPECT_EQ(bp->TypeAt({-1, 2}), VoxelType::Weapon);
    EXPECT_EQ(bp->Count(), 3 + 1 + 1 + 2);
}

TEST(ShipGeneratorBuild, StackPairsMirrorUnlessLopsided) {
    auto bp = Rows({"SSSSS"});
    bp->Recenter();
    SeededRandom untouched(1), twin(1);
    EXPECT_EQ(ShipGenerator::PlaceStackPair(*bp, 2, 0, VoxelType::Thruster, -1, 0, &untouched), 0);
    EXPECT_EQ(untouched.Sample(), twin.Sample()) << "depth 0 draws nothing";
    EXPECT_EQ(ShipGenerator::PlaceStackPair(*bp, 2, 2, VoxelType::Thruster, -1, 0, nullptr), 4);
    EXPECT_EQ(bp->TypeAt({2, -2}), VoxelType::Thruster);
    EXPECT_EQ(bp->TypeAt({-2, -2}), VoxelType::Thruster);
    EXPECT_TRUE(ShipGenerator::IsMirrorSymmetric(*bp));
    // Taken columns push the pair inward.
    EXPECT_EQ(ShipGenerator::PlaceStackPair(*bp, 2, 1, VoxelType::Thruster, -1, 0, nullptr), 2);
    EXPECT_EQ(bp->TypeAt({1, -1}), VoxelType::Thruster);
    EXPECT_EQ(bp->TypeAt({-1, -1}), VoxelType::Thruster);

    // The lopsided form places one side, or both with the second one shorter.
    int asymmetric = 0;
    for (int seed = 0; seed < 60; ++seed) {
        auto w = Rows({"SSSSS"});
        w->Recenter();
        SeededRandom r(seed);
        const int placed = ShipGenerator::PlaceStackPair(*w, 2, 2, VoxelType::Weapon, +1, 0, &r);
        EXPECT_GE(placed, 2);
        EXPECT_LE(placed, 3 + 1);
        asymmetric += !ShipGenerator::IsMirrorSymmetric(*w);
    }
    EXPECT_GT(asymmetric, 40);
}

TEST(ShipGeneratorBuild, OddEnergyNeedPrefersTheCentre) {
    // A wide block of interior hull: three cells needed, mirrored, gives a pair and a
    // centre cell.
    auto bp = Rows({"SSSSSSS", "SSSSSSS", "SSSSSSS", "SSSSSSS", "SSSSSSS"});
    bp->Recenter();
    SeededRandom r(4);
    ShipGenerator::PlaceEnergy(*bp, 3, 0.0f, r, true);
    EXPECT_EQ(Count(*bp, VoxelType::Energy), 3);
    EXPECT_TRUE(ShipGenerator::IsMirrorSymmetric(*bp));
    // Interior cells come first: none of the energy is on the rim.
    for (const auto& [cell, t] : *bp)
        if (t == VoxelType::Energy) {
            EXPECT_LT(std::abs(cell.x), 3);
            EXPECT_LT(std::abs(cell.y), 2);
        }

    // No centre candidate left (the axis is crew-walled): the last block goes in as a pair.
    auto walled = Rows({"SSSSS", "SSCSS", "SSSSS"});
    walled->Recenter();
    for (int y = -3; y <= 3; ++y) walled->Set({0, y}, y == 0 ? VoxelType::Crew : VoxelType::Weapon);
    SeededRandom s(4);
    ShipGenerator::PlaceEnergy(*walled, 1, 0.0f, s, true);
    EXPECT_EQ(Count(*walled, VoxelType::Energy), 2);
    EXPECT_TRUE(ShipGenerator::IsMirrorSymmetric(*walled));
    for (Vec2i d : {Vec2i{1, 0}, Vec2i{-1, 0}, Vec2i{0, 1}, Vec2i{0, -1}})
        EXPECT_NE(walled->TypeAt(d), VoxelType::Energy) << "energy never walls in crew";
}

TEST(ShipGeneratorBuild, BuildIsRepeatableAndLopsidedPlansNeverComeOutSymmetric) {
    for (int seed = 0; seed < 80; ++seed) {
        SeededRandom a(seed), b(seed);
        const Plan pa = ShipGenerator::RollPlan(ShipArchetype::Bastion, a, 1);
        const Plan pb = ShipGenerator::RollPlan(ShipArchetype::Bastion, b, 1);
        auto da = ShipGenerator::Build(pa, a);
        auto db = ShipGenerator::Build(pb, b);
        ASSERT_EQ(da->Cells(), db->Cells()) << "same cells in the same order";
        EXPECT_TRUE(ShipGenerator::IsMirrorSymmetric(*da));
        EXPECT_EQ(da->TypeAt({0, ShipGenerator::CoreRow}), VoxelType::Core);
    }
    // A wildcard plan with no extras and only centre stacks is symmetric in shape: the
    // outrigger (or the unmirrored energy) must still make it lopsided.
    for (int seed = 0; seed < 80; ++seed) {
        Plan p;
        p.halfWidths = {1, 1, 1, 1, 1, 0};
        p.centreCrew = true;
        p.crewY = 3;
        p.centreThrusterDepth = 1;
        p.centreWeaponDepth = 2;
        p.wildcard = true;
        p.leftExtra.assign(6, 0);
        p.rightExtra.assign(6, 0);
        SeededRandom r(seed);
        auto bp = ShipGenerator::Build(p, r);
        EXPECT_FALSE(ShipGenerator::IsMirrorSymmetric(*bp)) << seed;
    }
}

TEST(ShipGeneratorBuild, TrimKeepsSymmetricDesignsSymmetricAndLegal) {
    const ShipBudget budget;
    BlueprintReport report;
    auto bp = ShipPresets::Bastion();
    ASSERT_EQ(bp->CountOf(VoxelType::Shell), 28);
    ShipGenerator::TrimHull(*bp, 20, budget, report, 1, false);
    EXPECT_LE(bp->CountOf(VoxelType::Shell), 20);
    EXPECT_GE(bp->CountOf(VoxelType::Shell), 19);
    EXPECT_TRUE(ShipGenerator::IsMirrorSymmetric(*bp));
    const BlueprintReport after = BlueprintValidator::Validate(*bp, budget);
    EXPECT_TRUE(after.IsLegal());
    EXPECT_TRUE(after.coreProtected);
    // Everything but hull survives.
    EXPECT_EQ(bp->CountOf(VoxelType::Crew), 3);
    EXPECT_EQ(bp->CountOf(VoxelType::Energy), 6);
    EXPECT_EQ(bp->CountOf(VoxelType::Thruster), 4);
}

TEST(ShipGeneratorBuild, TrimGoesCellByCellOnALopsidedDesign) {
    const ShipBudget budget;
    BlueprintReport report;
    auto bp = ShipPresets::Bastion();
    bp->Set({5, 3}, VoxelType::Shell);  // an outrigger: no longer symmetric
    ASSERT_FALSE(ShipGenerator::IsMirrorSymmetric(*bp));
    const int before = bp->CountOf(VoxelType::Shell);
    ShipGenerator::TrimHull(*bp, before - 1, budget, report, 1, false);
    EXPECT_EQ(bp->CountOf(VoxelType::Shell), before - 1);
    EXPECT_TRUE(BlueprintValidator::IsLegal(*bp, budget));
}

TEST(ShipGeneratorBuild, TrimStopsWhenNoRemovalStaysLegal) {
    // Both hull blocks wall in the crew: nothing can go, so the cap is not met.
    auto bp = Rows({".W.", "SCS", "ERE", ".T."});
    const ShipBudget budget;
    ASSERT_TRUE(BlueprintValidator::IsLegal(*bp, budget));
    BlueprintReport report;
    ShipGenerator::TrimHull(*bp, 0, budget, report, 1, false);
    EXPECT_EQ(bp->CountOf(VoxelType::Shell), 2);
    EXPECT_TRUE(BlueprintValidator::IsLegal(*bp, budget));
    // Without a core nothing is trimmed at all.
    auto coreless = Rows({"SSSS", "SCSS", "SSSS"});
    ShipGenerator::TrimHull(*coreless, 0, budget, report, 1, false);
    EXPECT_EQ(coreless->CountOf(VoxelType::Shell), 11);
}

TEST(ShipGeneratorBuild, TrimKeepsMantaWingTips) {
    const ShipBudget budget;
    BlueprintReport report;
    auto bp = ShipPresets::Manta();
    Vec2i min, max;
    bp->TryGetBounds(min, max);
    std::vector<Vec2i> wings;
    for (const auto& [cell, t] : *bp)
        if (t == VoxelType::Shell && (cell.x <= min.x + 1 || cell.x >= max.x - 1)) wings.push_back(cell);
    ASSERT_FALSE(wings.empty());
    ShipGenerator::TrimHull(*bp, 0, budget, report, 6, true);
    for (Vec2i c : wings) EXPECT_EQ(bp->TypeAt(c), VoxelType::Shell);
    EXPECT_LT(bp->CountOf(VoxelType::Shell), 16);
    EXPECT_TRUE(BlueprintValidator::IsLegal(*bp, budget));
}
