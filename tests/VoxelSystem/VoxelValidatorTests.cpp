/*
 * Checks the ship rules and the crew breach logic on small one-layer grids. Most tests draw a ship
 * as text, let GridOf turn it into a grid, and compare the validator's answer with a hand-worked
 * result; the stack tests place cells one by one because facing matters there. Output lists are
 * often filled beforehand, which shows whether a call clears the list or appends to it. The breach
 * tests go on to change the grid and check both the list of lost cells and what remains.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "VoxelSystem/VoxelValidator.h"

namespace Tessaron::VoxelSystem {
namespace {

// Rows top (highest y) first; symbols: S shell, C crew, E energy, W weapon, T thruster,
// R core, X slave crew, '.' empty.
std::unique_ptr<VoxelGrid> GridOf(std::initializer_list<const char*> rows) {
    int h = static_cast<int>(rows.size());
    int w = 0;
    // The grid takes its size at construction, so the widest row is measured first. Shorter rows
    // simply leave their right end empty.
    for (const char* r : rows) w = std::max(w, static_cast<int>(std::strlen(r)));
    auto g = std::make_unique<VoxelGrid>(Vec3i(w, h, 1));
    // Text runs from the top down but y grows upwards, so the first row gets h - 1 and the last
    // gets 0. In {"SCS", "SRS"} the core is at (1, 0, 0).
    int y = h - 1;
    for (const char* r : rows) {
        for (int x = 0; r[x]; ++x) {
            VoxelType t = VoxelType::Empty;
            switch (r[x]) {
                case 'S': t = VoxelType::Shell; break;
                case 'C': t = VoxelType::Crew; break;
                case 'E': t = VoxelType::Energy; break;
                case 'W': t = VoxelType::Weapon; break;
                case 'T': t = VoxelType::Thruster; break;
                case 'R': t = VoxelType::Core; break;
                case 'X': t = VoxelType::SlaveCrew; break;
                default: break;
            }
            if (t != VoxelType::Empty) g->Set({x, y, 0}, t);
        }
        --y;
    }
    return g;
}

TEST(VoxelValidator, CrewEnclosure) {
    struct Case {
        std::initializer_list<const char*> rows;
        Vec3i cell;
        bool enclosed;
    };
    // Only the four in-plane neighbours can matter: the grids are one layer deep, yet the first
    // case counts as enclosed. Crew also seals crew, as the last case shows.
    const Case cases[] = {
        {{".S.", "SCS", ".S."}, {1, 1, 0}, true},
        {{".S.", "SCS", "..."}, {1, 1, 0}, false},
        {{"SS", "CS", "SS"}, {0, 1, 0}, false},     // the border counts as open
        {{".S.", "SXS", ".S."}, {1, 1, 0}, false},  // slave crew is never "enclosed crew"
        {{".S.", "SSS", ".S."}, {1, 1, 0}, false},
        {{".C.", "CCC", ".C."}, {1, 1, 0}, true},
    };
    for (const Case& c : cases) {
        auto g = GridOf(c.rows);
        EXPECT_EQ(VoxelValidator::IsCrewEnclosed(*g, c.cell), c.enclosed) << *c.rows.begin();
    }
}

TEST(VoxelValidator, ValidateCrewListsOpenCrewAndIgnoresSlaveCrew) {
    // The crew at (1, 1) has shell on all four sides. The one at (2, 0) has an empty cell to its
    // right and the border below, so it alone is reported.
    auto g = GridOf({".S..", "SCSX", ".SC."});
    // The bogus entry must be gone afterwards: ValidateCrew replaces the list's contents. The list
    // is also optional, as the call without it shows.
    std::vector<Vec3i> open{{9, 9, 9}};
    EXPECT_FALSE(VoxelValidator::ValidateCrew(*g, &open));
    EXPECT_EQ(open, (std::vector<Vec3i>{{2, 0, 0}}));
    EXPECT_FALSE(VoxelValidator::ValidateCrew(*g));

    auto ok = GridOf({".S.", "SCS", "XSX"});
    EXPECT_TRUE(VoxelValidator::ValidateCrew(*ok, &open));
    EXPECT_TRUE(open.empty());
}

TEST(VoxelValidator, CoreAndCrewCounts) {
    // Half the energy count, rounded up: 3 energy cells need 2 crew. Negative counts need none,
    // and the INT32_MAX row rules out computing (energy + 1) / 2 in int, which would overflow.
    const int required[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {-5, 0}, {INT32_MAX, 1073741824}};
    for (auto [energy, crew] : required) EXPECT_EQ(VoxelValidator::RequiredCrew(energy), crew) << energy;
    // Crew comes first, energy second: one crew serves two energy cells but not three.
    EXPECT_TRUE(VoxelValidator::HasEnoughCrew(1, 2));
    EXPECT_FALSE(VoxelValidator::HasEnoughCrew(1, 3));

    auto none = GridOf({"SSS"});
    EXPECT_FALSE(VoxelValidator::IsCoreProtected(*none));
    EXPECT_FALSE(VoxelValidator::HasRequiredCore(*none));

    auto guarded = GridOf({".S.", "SRS", ".S."});
    EXPECT_TRUE(VoxelValidator::IsCoreProtected(*guarded));
    EXPECT_TRUE(VoxelValidator::HasRequiredCore(*guarded));

    // The right core has an empty cell beneath it, so protection fails, and two cores break the
    // rule of exactly one.
    auto twoCores = GridOf({".S.S.", "SRSRS", ".S..."});
    EXPECT_EQ(VoxelValidator::CoreCount(*twoCores), 2);
    EXPECT_FALSE(VoxelValidator::IsCoreProtected(*twoCores));
    EXPECT_FALSE(VoxelValidator::HasRequiredCore(*twoCores));

    // Slave crew does not count towards serving energy cells.
    auto slaves = GridOf({"EEXX"});
    EXPECT_FALSE(VoxelValidator::HasEnoughCrew(*slaves));
}

TEST(VoxelValidator, ValidateShip) {
    struct Case {
        std::initializer_list<const char*> rows;
        bool valid;
        size_t open;
    };
    // A valid ship needs one core, enclosed crew and enough crew for its energy. The core itself
    // may touch the border, as in the first case, and three energy cells with two crew pass in the
    // last.
    const Case cases[] = {
        {{".S.", "SCS", "SRS"}, true, 0},
        {{".S.", "SCS", "SSS"}, false, 0},            // no core
        {{".S.", "SCS", "RRS"}, false, 0},            // two cores
        {{"...", "SCS", "SRS"}, false, 1},            // open crew, still listed
        {{".S.", "SCS", "EEE", "SRS"}, false, 0},     // three energy, one crew
        {{".S.S.", "SCSCS", "EEERS"}, true, 0},
    };
    for (const Case& c : cases) {
        auto g = GridOf(c.rows);
        std::vector<Vec3i> open;
        EXPECT_EQ(VoxelValidator::ValidateShip(*g, &open), c.valid) << *c.rows.begin();
        // The list holds open crew cells alone, so a ship rejected for its core or crew count
        // leaves it empty.
        EXPECT_EQ(open.size(), c.open);
    }
}

TEST(VoxelValidator, StackMultiplier) {
    // The values follow d * (1 + bonus * (d - 1)): depth 4 with bonus 0.5 gives 4 * 2.5 = 10. A
    // zero bonus leaves the plain depth. Negative depths need their own cut-off, since the formula
    // would give 1 for -2.
    const float bonusHalf[] = {0, 1, 3, 6, 10, 15};
    for (int d = 0; d <= 5; ++d) EXPECT_FLOAT_EQ(VoxelValidator::StackMultiplier(d, 0.5f), bonusHalf[d]);
    EXPECT_FLOAT_EQ(VoxelValidator::StackMultiplier(4, 0.0f), 4.0f);
    EXPECT_FLOAT_EQ(VoxelValidator::StackMultiplier(-2, 0.5f), 0.0f);
}

TEST(VoxelValidator, ThrusterStacks) {
    // Column at x = 3 resting on the grid's bottom edge.
    VoxelGrid g({5, 4, 1});
    // Without an explicit facing the exhaust points down, so the outermost cell is the lowest one.
    g.Set({3, 0, 0}, VoxelType::Thruster);
    g.Set({3, 1, 0}, VoxelType::Thruster);
    std::vector<ThrusterStack> stacks;
    VoxelValidator::FindThrusterStacks(g, stacks, 0.5f);
    ASSERT_EQ(stacks.size(), 1u);
    const ThrusterStack& s = stacks[0];
    EXPECT_EQ(s.outermostCell, Vec3i(3, 0, 0));
    EXPECT_EQ(s.rootCell, Vec3i(3, 1, 0));
    EXPECT_EQ(s.depth, 2);
    EXPECT_FLOAT_EQ(s.multiplier, 3.0f);
    EXPECT_TRUE(s.exposed);
    // The push is opposite to the exhaust: base 8 times multiplier 3 gives 24 upwards.
    EXPECT_EQ(s.thrustVector, Vec3(0.0f, 24.0f, 0.0f));
    EXPECT_FLOAT_EQ(s.baseThrust, 8.0f);
    EXPECT_EQ(VoxelValidator::FindOutermostThruster(g, {3, 1, 0}), Vec3i(3, 0, 0));
    EXPECT_EQ(VoxelValidator::MeasureStackDepth(g, {3, 0, 0}), 2);
    // A cell without a thruster comes back unchanged, with depth 0.
    EXPECT_EQ(VoxelValidator::FindOutermostThruster(g, {0, 0, 0}), Vec3i(0, 0, 0));
    EXPECT_EQ(VoxelValidator::MeasureStackDepth(g, {0, 0, 0}), 0);

    // The same column lifted onto a hull block: covered, no push, same total.
    VoxelGrid covered({5, 4, 1});
    covered.Set({3, 0, 0}, VoxelType::Shell);
    covered.Set({3, 1, 0}, VoxelType::Thruster);
    covered.Set({3, 2, 0}, VoxelType::Thruster);
    // The finder appends, so the first grid's result has to be removed before the list is reused.
    stacks.clear();
    VoxelValidator::FindThrusterStacks(covered, stacks, 0.5f);
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_EQ(stacks[0].outermostCell, Vec3i(3, 1, 0));
    EXPECT_FALSE(stacks[0].exposed);
    EXPECT_EQ(stacks[0].thrustVector, Vec3(0.0f));
    EXPECT_FLOAT_EQ(stacks[0].TotalThrust(), 24.0f);
}

TEST(VoxelValidator, ThrustersWithDifferentFacingsOrSideBySideAreSeparateStacks) {
    VoxelGrid g({4, 4, 1});
    g.Set({0, 0, 0}, VoxelType::Thruster);
    g.Set({1, 0, 0}, VoxelType::Thruster);             // beside: separate
    g.Set({1, 1, 0}, VoxelType::Thruster, {1, 0, 0});  // above, other facing: separate
    g.Set({2, 1, 0}, VoxelType::Thruster, {1, 0, 0});  // joins the +x run
    g.Set({3, 3, 0}, VoxelType::Thruster, {0, 1, 0});  // exhaust out of the top edge
    std::vector<ThrusterStack> stacks{ThrusterStack{}};  // not emptied by the finder
    VoxelValidator::FindThrusterStacks(g, stacks, 0.5f);
    // One entry was there already and four stacks are added, so the results start at index 1.
    ASSERT_EQ(stacks.size(), 5u);
    // Walked in cell order: (0,0), (1,0), (1,1)->(2,1), (3,3).
    EXPECT_EQ(stacks[1].outermostCell, Vec3i(0, 0, 0));
    EXPECT_EQ(stacks[2].outermostCell, Vec3i(1, 0, 0));
    EXPECT_EQ(stacks[2].depth, 1);
    // The walk reaches (1, 1) first, but the exhaust faces +x, which makes (2, 1) the outermost
    // cell and (1, 1) the root.
    EXPECT_EQ(stacks[3].outermostCell, Vec3i(2, 1, 0));
    EXPECT_EQ(stacks[3].rootCell, Vec3i(1, 1, 0));
    EXPECT_EQ(stacks[3].depth, 2);
    EXPECT_EQ(stacks[3].thrustVector, Vec3(-24.0f, 0.0f, 0.0f));
    EXPECT_EQ(stacks[4].thrustVector, Vec3(0.0f, -8.0f, 0.0f));
}

TEST(VoxelValidator, WeaponStacks) {
    VoxelGrid g({4, 9, 1});
    for (int y = 4; y <= 6; ++y) g.Set({2, y, 0}, VoxelType::Weapon);
    g.Set({0, 8, 0}, VoxelType::Weapon);
    std::vector<WeaponStack> stacks;
    VoxelValidator::FindWeaponStacks(g, VoxelDirections::Forward, stacks);
    ASSERT_EQ(stacks.size(), 2u);
    // Column 0 comes before column 2 although its weapon sits higher, so x takes precedence over y
    // in the walk. The top edge counts as open in front of the weapon.
    EXPECT_EQ(stacks[0], (WeaponStack{1, {0, 8, 0}, {0, 8, 0}, true}));
    EXPECT_EQ(stacks[1], (WeaponStack{3, {2, 4, 0}, {2, 6, 0}, true}));

    // Blocks the cell right in front of the column. The grid's own stack list must reflect it:
    // still depth 3, no longer exposed.
    g.Set({2, 7, 0}, VoxelType::Shell);
    EXPECT_FALSE(g.WeaponStacks()[1].exposed);
    EXPECT_EQ(g.WeaponStacks()[1].depth, 3);
}

TEST(VoxelGridBreaches, CollectFollowsTheRules) {
    auto g = GridOf({".C.", "CEC", ".C."});
    struct Case {
        BreachRules rules;
        VoxelType destroyed;
        size_t taken;
    };
    // With the first flag off nothing is taken. The second flag lets lost crew take its neighbours
    // too. The centre cell stays energy throughout, so the type passed in decides, not the cell's
    // content.
    const Case cases[] = {
        {BreachRules::Default, VoxelType::Energy, 4},
        {BreachRules::Default, VoxelType::Crew, 0},
        {{true, true}, VoxelType::Crew, 4},
        {{false, true}, VoxelType::Energy, 0},
        {{false, true}, VoxelType::Crew, 0},
    };
    for (const Case& c : cases) {
        // The existing entry must survive, because collecting appends. The grid is shared by all
        // the cases, so collecting must not remove anything from it either.
        std::vector<Vec3i> out{{7, 7, 7}};
        g->CollectCrewBreaches({1, 1, 0}, c.destroyed, c.rules, out);
        EXPECT_EQ(out.size(), 1 + c.taken);
        if (c.taken == 4) {  // the order of the six directions
            EXPECT_EQ(out, (std::vector<Vec3i>{{7, 7, 7}, {2, 1, 0}, {0, 1, 0}, {1, 2, 0}, {1, 0, 0}}));
        }
    }
}

TEST(VoxelGridBreaches, DestroyWithBreaches) {
    {
        auto g = GridOf({"CEC"});
        std::vector<Vec3i> destroyed;
        g->DestroyWithBreaches({1, 0, 0}, BreachRules::Default, destroyed);
        EXPECT_EQ(g->Count(), 0);
        EXPECT_EQ(destroyed.size(), 3u);
        // The cell that was hit is listed before the crew it takes along.
        EXPECT_EQ(destroyed[0], Vec3i(1, 0, 0));
    }
    {
        auto g = GridOf({"CEC"});
        std::vector<Vec3i> destroyed;
        g->DestroyWithBreaches({0, 0, 0}, BreachRules::Default, destroyed);
        // By default a lost crew cell takes nothing with it, so the energy and the other crew
        // remain.
        EXPECT_EQ(destroyed, (std::vector<Vec3i>{{0, 0, 0}}));
        EXPECT_EQ(g->Count(), 2);
    }
    {
        // Slave crew is never taken; with cascading the loss runs through touching crew.
        auto g = GridOf({"SCCCX"});
        std::vector<Vec3i> destroyed;
        g->DestroyWithBreaches({0, 0, 0}, {true, true}, destroyed);
        EXPECT_EQ(destroyed.size(), 4u);
        EXPECT_EQ(g->TypeAt({4, 0, 0}), VoxelType::SlaveCrew);
        g->DestroyWithBreaches({0, 0, 0}, BreachRules::Default, destroyed);  // empty now
        // Hitting an empty cell adds nothing, and the earlier four entries are kept.
        EXPECT_EQ(destroyed.size(), 4u);
    }
    {
        // With cascading, (1, 0) is listed by both (0, 0) and (1, 1) but removed once.
        auto g = GridOf({"CC", "CC"});
        std::vector<Vec3i> destroyed;
        g->DestroyWithBreaches({0, 0, 0}, {true, true}, destroyed);
        EXPECT_EQ(destroyed.size(), 4u);
        EXPECT_EQ(g->Count(), 0);
    }
}

TEST(VoxelGridBreaches, NestedDestroyFromAChangeHandlerIsSafe) {
    auto g = GridOf({"CEC", "SSS", "CEC"});
    std::vector<Vec3i> inner;
    bool fired = false;
    // The handler starts a second destruction while the first is still running. Each call must
    // keep its own pending cells, or the upper and lower groups would mix. The flag limits this to
    // one nested call.
    g->OnVoxelChanged.Subscribe([&](Vec3i cell, Voxel) {
        if (!fired && cell == Vec3i(1, 2, 0)) {
            fired = true;
            g->DestroyWithBreaches({1, 0, 0}, BreachRules::Default, inner);
        }
    });
    std::vector<Vec3i> outer;
    g->DestroyWithBreaches({1, 2, 0}, BreachRules::Default, outer);
    EXPECT_EQ(outer.size(), 3u);
    EXPECT_EQ(inner.size(), 3u);
    // Of nine cells each call removes an energy cell and its two crew, which leaves the shell row.
    EXPECT_EQ(g->Count(), 3);
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
