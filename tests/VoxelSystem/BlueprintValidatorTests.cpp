/*
 * Checks which ship designs are accepted, which faults are reported, and what a ship costs and is
 * worth. Small designs go through BlueprintValidator::Validate with a ShipBudget, and the tests
 * read the issue mask, the figures and the cell lists from the resulting BlueprintReport. Other
 * tests call the connectivity search, the prices, the ship's worth and the choice of leader
 * directly, without a report.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipValue.h"

namespace Tessaron::VoxelSystem {
namespace {

// The first string is the top of the ship and the last is y = 0, so the gun in the top row of a
// four-row drawing sits at y = 3.
std::unique_ptr<ShipBlueprint> Rows(std::initializer_list<std::string> rows) {
    return ShipBlueprint::FromRows("Test", rows);
}

int Flags(BlueprintIssue i) { return static_cast<int>(i); }

// A small legal ship: crew and core enclosed, one exposed gun, one exposed thruster.
//   .W.
//   SCS
//   SRS
//   .T.
std::unique_ptr<ShipBlueprint> Legal() { return Rows({".W.", "SCS", "SRS", ".T."}); }

TEST(BlueprintValidator, EmptyDesign) {
    ShipBlueprint empty;
    BlueprintReport r = BlueprintValidator::Validate(empty, ShipBudget::Default());
    EXPECT_EQ(Flags(r.issues), 11);
    EXPECT_EQ(r.cost, 0);
    EXPECT_EQ(r.creditsRemaining, 1000);
    // Describe words one flag at a time. The mask 11 is 8 + 2 + 1, three issues at once, and gives
    // an empty string, so a caller has to go through the flags singly.
    EXPECT_EQ(BlueprintValidator::Describe(r.issues), "");
    EXPECT_FALSE(BlueprintValidator::IsLegal(empty, ShipBudget::Default()));
}

TEST(BlueprintValidator, LegalShipAndItsPowerFigures) {
    auto bp = Legal();
    BlueprintReport r = BlueprintValidator::Validate(*bp, ShipBudget::Default());
    // A ship without energy still passes: a low power ratio is reported as a figure but raises no
    // issue.
    EXPECT_TRUE(r.IsLegal()) << Flags(r.issues);
    EXPECT_TRUE(r.coreProtected);
    EXPECT_EQ(r.thrusterSystems, 1);
    EXPECT_EQ(r.weaponSystems, 1);
    EXPECT_FLOAT_EQ(r.powerRatio, 0.0f);  // two systems, no energy
    EXPECT_EQ(r.voxelCount, 8);
    EXPECT_EQ(r.cost, 80 + 0 + 40 + 30 + 4 * 5);

    bp->Set({1, 4}, VoxelType::Energy);  // in front of the gun: covers it
    r = BlueprintValidator::Validate(*bp, ShipBudget::Default());
    EXPECT_EQ(r.weaponSystems, 0);
    EXPECT_FLOAT_EQ(r.powerRatio, 1.0f);  // 1 energy feeds 2, one system demanded
}

TEST(BlueprintValidator, IssueTable) {
    struct Case {
        const char* what;
        std::initializer_list<std::string> rows;
        BlueprintIssue issues;
    };
    // Rows without guns or thrusters show that neither is required. In "cut off" the top-left
    // block touches the next one only at a corner, which does not join them. Three Energy without
    // Crew report NoCrew alone, not NotEnoughCrew as well.
    const Case cases[] = {
        {"legal", {".W.", "SCS", "SRS", ".T."}, BlueprintIssue::None},
        {"no core", {".W.", "SCS", "SSS"}, BlueprintIssue::MissingCore},
        {"two cores", {".S.", "SCS", "RSR"}, BlueprintIssue::MultipleCores},
        {"no crew", {"SRS"}, BlueprintIssue::NoCrew},
        {"open crew", {"SCS", "SRS"}, BlueprintIssue::CrewNotEnclosed},
        {"cut off", {"S...", ".S..", "SCS.", "SRS."}, BlueprintIssue::Disconnected},
        {"not enough crew", {".S.", "SCS", "EEE", "SRS"}, BlueprintIssue::NotEnoughCrew},
        {"energy without crew", {"EEE", "SRS"}, BlueprintIssue::NoCrew},
    };
    for (const Case& c : cases) {
        auto bp = Rows(c.rows);
        BlueprintReport r = BlueprintValidator::Validate(*bp, ShipBudget::Default());
        EXPECT_EQ(Flags(r.issues), Flags(c.issues)) << c.what;
    }
}

TEST(BlueprintValidator, CostUnderTheDefaultPrices) {
    ShipBlueprint bp;
    int x = 0;
    // x is captured by reference and keeps counting across calls, so each block gets a new cell;
    // starting again at 0 would replace earlier blocks and lower the cost.
    auto add = [&](VoxelType t, int n) {
        for (int i = 0; i < n; ++i) bp.Set({x++, 0}, t);
    };
    add(VoxelType::Core, 1);
    add(VoxelType::Crew, 2);
    add(VoxelType::Energy, 2);
    add(VoxelType::Weapon, 2);
    add(VoxelType::Thruster, 2);
    add(VoxelType::Shell, 20);
    add(VoxelType::SlaveCrew, 3);  // free in a budget
    // 160 for Crew, 100 for Energy, 80 for Weapon, 60 for Thruster and 100 for Shell; the Core
    // adds nothing.
    EXPECT_EQ(ShipBudget::Default().CostOf(bp), 500);
}

TEST(BlueprintValidator, BudgetLimits) {
    auto bp = Legal();  // cost 170, 8 blocks, 3 x 4
    struct Case {
        int credits, maxVoxels, maxSpan;
        BlueprintIssue issues;
        int remaining;
    };
    // The limits are inclusive: 170 credits pay for a cost of 170, while 169 leave -1. A cap of 7
    // against 8 blocks, or a span of 3 against a height of 4, raises just its own flag.
    const Case cases[] = {
        {170, 150, 21, BlueprintIssue::None, 0},
        {169, 150, 21, BlueprintIssue::OverCredits, -1},
        {1000, 7, 21, BlueprintIssue::OverVoxelCap, 830},
        {1000, 150, 3, BlueprintIssue::OverSpan, 830},
        {INT32_MIN, 150, 21, BlueprintIssue::OverCredits, INT32_MIN},  // saturates
    };
    for (const Case& c : cases) {
        ShipBudget b;
        b.credits = c.credits;
        b.maxVoxels = c.maxVoxels;
        b.maxSpan = c.maxSpan;
        BlueprintReport r = BlueprintValidator::Validate(*bp, b);
        EXPECT_EQ(Flags(r.issues), Flags(c.issues)) << c.credits << "/" << c.maxVoxels << "/" << c.maxSpan;
        EXPECT_EQ(r.creditsRemaining, c.remaining);
    }
}

// 22 cells exceed the default span of 21, which is enough to skip the checks that need a grid.
// Core count and cost need none and are still reported: two cores, and 22 x 80 = 1760 against 1000
// credits. The empty lists here mean "not examined", not "nothing found".
TEST(BlueprintValidator, OverSpanSkipsTheGridTests) {
    ShipBlueprint tall;
    for (int y = 0; y < 22; ++y) tall.Set({0, y}, VoxelType::Crew);  // open crew, all in a line
    tall.Set({5, 0}, VoxelType::Core);                                 // and a cut-off core
    tall.Set({5, 1}, VoxelType::Core);
    BlueprintReport r = BlueprintValidator::Validate(tall, ShipBudget::Default());
    EXPECT_EQ(Flags(r.issues), Flags(BlueprintIssue::OverSpan | BlueprintIssue::MultipleCores |
                                     BlueprintIssue::OverCredits));
    EXPECT_FALSE(r.coreProtected);
    EXPECT_TRUE(r.unenclosedCrew.empty());
    EXPECT_TRUE(r.disconnected.empty());
    EXPECT_EQ(r.thrusterSystems, 0);

    // A budget that allows any span still never builds a grid wider than the grid limit.
    ShipBlueprint far;
    far.Set({-5000, 0}, VoxelType::Core);
    far.Set({5000, 0}, VoxelType::Crew);
    ShipBudget loose;
    // The design is 10001 cells wide, well within this budget, so the OverSpan below can only come
    // from the grid limit.
    loose.maxSpan = INT32_MAX;
    r = BlueprintValidator::Validate(far, loose);
    EXPECT_TRUE(r.Has(BlueprintIssue::OverSpan));
    EXPECT_FALSE(r.Has(BlueprintIssue::MultipleCores));
}

TEST(BlueprintValidator, ReportListsAreReusedAndInDesignCells) {
    auto bp = ShipBlueprint::FromRows("Open", {"SCS", "SRS"});
    // Shift so the design's minimum is not the origin.
    auto shifted = std::make_unique<ShipBlueprint>("Shifted");
    for (const auto& [cell, kind] : *bp) shifted->Set(cell + Vec2i(-4, 7), kind);
    shifted->Set({10, 10}, VoxelType::Shell);
    ShipBudget wide;
    wide.maxSpan = 100;
    BlueprintReport r;
    const std::vector<Vec2i>* list = &r.unenclosedCrew;
    BlueprintValidator::Validate(*shifted, wide, r);
    // The crew was drawn at (1, 1) and moved by (-4, 7). A grid index reported as it is would miss
    // the offset of the design's minimum corner.
    EXPECT_EQ(r.unenclosedCrew, (std::vector<Vec2i>{{-3, 8}}));
    EXPECT_EQ(r.disconnected, (std::vector<Vec2i>{{10, 10}}));
    EXPECT_EQ(&r.unenclosedCrew, list);
    auto legal = Legal();
    // The report still holds a cell in each list from the previous design; unless Validate empties
    // them, a legal ship would show old faults.
    BlueprintValidator::Validate(*legal, ShipBudget::Default(), r);
    EXPECT_TRUE(r.unenclosedCrew.empty());
    EXPECT_TRUE(r.disconnected.empty());
    EXPECT_TRUE(r.IsLegal());
}

TEST(BlueprintValidator, NotEnoughCrewSentence) {
    auto bp = Rows({".S.", "SCS", "EEE", "SRS"});
    BlueprintReport r = BlueprintValidator::Validate(*bp, ShipBudget::Default());
    EXPECT_EQ(r.requiredCrew, 2);
    // One Crew runs two Energy, rounded up, so 3 Energy need 2. The numbers come from the report;
    // with null the sentence falls back to the general rule.
    EXPECT_EQ(BlueprintValidator::Describe(BlueprintIssue::NotEnoughCrew, &r), "Needs 2 Crew for 3 Energy (has 1)");
    EXPECT_EQ(BlueprintValidator::Describe(BlueprintIssue::NotEnoughCrew, nullptr),
              "Needs more Crew: 1 for every 2 Energy");
    EXPECT_EQ(BlueprintValidator::Describe(BlueprintIssue::OverSpan, &r), "Too long or too wide: make it smaller");
    // A flag added to AllIssues without a sentence fails here.
    for (BlueprintIssue i : BlueprintValidator::AllIssues) EXPECT_FALSE(BlueprintValidator::Describe(i).empty());
    EXPECT_EQ(BlueprintValidator::Describe(BlueprintIssue::None), "");
    EXPECT_EQ(BlueprintValidator::Describe(static_cast<BlueprintIssue>(1024)), "");
}

TEST(BlueprintValidator, FindDisconnected) {
    struct Case {
        std::vector<std::pair<Vec2i, VoxelType>> cells;
        std::vector<Vec2i> disconnected;
    };
    const VoxelType S = VoxelType::Shell;
    // The largest part stays and the rest is listed. On a tie insertion order decides: (10, 0) was
    // set first, so the column at x = 0 is reported although its cells sort lower. If neighbour
    // arithmetic wrapped round, INT32_MAX would touch INT32_MIN and the last case would list
    // nothing.
    const Case cases[] = {
        // Two parts of three: the part with the first-listed cell stays.
        {{{{10, 0}, S}, {{0, 0}, S}, {{0, 1}, S}, {{11, 0}, S}, {{0, 2}, S}, {{12, 0}, S}}, {{0, 0}, {0, 1}, {0, 2}}},
        // Parts of 2 and 5: the 2 are listed.
        {{{{0, 0}, S}, {{1, 0}, S}, {{5, 0}, S}, {{5, 1}, S}, {{5, 2}, S}, {{6, 2}, S}, {{7, 2}, S}}, {{0, 0}, {1, 0}}},
        // Diagonal neighbours do not join.
        {{{{0, 0}, S}, {{1, 1}, S}, {{1, 0}, S}, {{3, 3}, S}}, {{3, 3}}},
        {{{{0, 0}, S}}, {}},
        {{}, {}},
        // Cells at the ends of the int range have no neighbours past it.
        {{{{INT32_MAX, 0}, S}, {{INT32_MIN, 0}, S}, {{INT32_MIN + 1, 0}, S}}, {{INT32_MAX, 0}}},
    };
    for (const Case& c : cases) {
        ShipBlueprint bp;
        for (auto [cell, kind] : c.cells) bp.Set(cell, kind);
        // The stale cell shows that the call replaces the list instead of adding to it.
        std::vector<Vec2i> out{{99, 99}};
        BlueprintValidator::FindDisconnected(bp, out);
        auto sorted = [](std::vector<Vec2i> v) {
            std::sort(v.begin(), v.end(), Engine::CellLess{});
            return v;
        };
        EXPECT_EQ(sorted(out), sorted(c.disconnected));
    }
}

TEST(ShipBudget, CopyIsIndependentAndPricesByKind) {
    ShipBudget a = ShipBudget::Default();
    ShipBudget b = a.Copy();
    b.crewCost = 1;
    b.credits = 5;
    EXPECT_EQ(b.crewCost, 1);
    EXPECT_EQ(a.crewCost, 80);
    EXPECT_EQ(a.credits, 1000);
    const std::pair<VoxelType, int> prices[] = {
        {VoxelType::Empty, 0}, {VoxelType::Shell, 5},    {VoxelType::Crew, 80}, {VoxelType::Energy, 50},
        {VoxelType::Weapon, 40}, {VoxelType::Thruster, 30}, {VoxelType::Core, 0}, {VoxelType::SlaveCrew, 0},
    };
    for (auto [kind, price] : prices) EXPECT_EQ(a.CostOf(kind), price) << VoxelTypeName(kind);
}

TEST(ShipValue, PricesAndWorth) {
    VoxelGrid g({6, 1, 1});
    g.Set({0, 0, 0}, VoxelType::Core);
    g.Set({1, 0, 0}, VoxelType::Crew);
    g.Set({2, 0, 0}, VoxelType::SlaveCrew);
    for (int x = 3; x < 6; ++x) g.Set({x, 0, 0}, VoxelType::Shell);
    // 100 for the Core, 80 each for Crew and slave crew, 3 x 5 for Shell. Slave crew is free in a
    // budget but priced as Crew here, so cost and worth are not interchangeable.
    EXPECT_EQ(ShipValue::Of(&g), 275);
    EXPECT_EQ(ShipValue::Of(nullptr), 0);
    ShipBudget cheap;
    cheap.crewCost = 10;
    cheap.coreCost = 999;  // a core is worth CoreValue whatever the budget says
    EXPECT_EQ(ShipValue::Of(g, cheap), 100 + 10 + 10 + 15);
    EXPECT_EQ(ShipValue::PriceOf(VoxelType::SlaveCrew, cheap), 10);
}

TEST(ShipValue, Leader) {
    struct Case {
        std::vector<float> values;
        int current;
        float margin;
        int expected;
    };
    // The current leader stays until another value beats it by the margin: against 100 with 0.25
    // the bar is 125, so 120 fails and 130 wins. Negative values cannot lead, and -1 means no
    // leader. If the current index is unusable, the highest value wins, the lowest index first on
    // a tie.
    const Case cases[] = {
        {{100, 120}, 0, 0.25f, 0}, {{100, 130}, 0, 0.25f, 1}, {{-1, -1}, 0, 0.25f, -1}, {{50, 50}, -1, 0, 0},
        {{50, 80}, 1, 0.25f, 1},   {{}, 0, 0, -1},            {{50, 80}, 7, 0.25f, 1},  {{-5, 80}, 0, 0.25f, 1},
        {{0, 0, 3}, 2, 0, 2},      {{10, 20, 20}, 0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShipValue::Leader(c.values, c.current, c.margin), c.expected)
            << c.values.size() << " values, current " << c.current;
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
