/*
 * Checks how a match turns salvage and finished sets into credits, and how seats, tiers and round
 * counts are bounded. The tests hand MatchProgression a pointer to a local ProgressionRules, so
 * the rules are shared and must outlive it. Salvage is recorded per seat during a set; AdvanceSet
 * then adds it to the seat's credits with a fixed gain, applies the cap, and starts the next set
 * with salvage and rounds at zero.
 */
#include <gtest/gtest.h>

#include "Match/MatchProgression.h"
#include "VoxelSystem/ShipBudget.h"

using namespace Tessaron::Core;
using Tessaron::VoxelSystem::ShipBudget;
using Tessaron::VoxelSystem::VoxelType;

namespace {

// Each set adds 200 credits plus the salvage: 400 + 200 + 60 = 660. The tier 3 row would reach
// 1400 + 200 + 300 = 1900 and stops at 1500, while Open starts above that cap and keeps its 10000.
TEST(MatchProgression, CreditsAfterASet) {
    struct Case {
        const char* what;
        StartTier tier;
        int salvage;       // credits scooped during the set
        int startCredits;  // what the seat holds before the set ends
        int expected;
    };
    const Case cases[] = {
        {"tier 1 plus salvage", StartTier::Tier1, 60, 400, 660},
        {"capped at the maximum", StartTier::Tier3, 300, 1400, 1500},
        {"open stays above the cap", StartTier::Open, 500, 10000, 10000},
        {"tier 2 with nothing scooped", StartTier::Tier2, 0, 700, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgressionRules rules;
        MatchProgression p(2, &rules);
        p.SetTier(c.tier);
        ASSERT_EQ(p.GetCredits(0), rules.CreditsFor(c.tier));
        // Only the tier 3 row enters here; the others start at their tier's own credits.
        if (c.startCredits != p.GetCredits(0)) {
            // Reach the starting credits through earlier sets' gains: 1000 + 200 + 200 = 1400.
            ASSERT_EQ(c.startCredits, 1400);
            p.AdvanceSet();
            p.AdvanceSet();
            ASSERT_EQ(p.GetCredits(0), 1400);
        }
        // Thruster cubes priced at 1 credit give the salvage in exact amounts.
        ShipBudget prices;
        prices.thrusterCost = 1;
        for (int i = 0; i < c.salvage; ++i) p.RecordSalvage(0, VoxelType::Thruster, &prices);
        EXPECT_EQ(p.GetSalvage(0), c.salvage);
        // Three is the default roundsPerSet, so this completes the set without playing rounds.
        p.SetRoundsInSet(3);
        EXPECT_TRUE(p.SetComplete());
        // The tier 3 row has already finished two sets by now, so the count is compared with its
        // earlier value, not with 1.
        const int setsBefore = p.SetsCompleted();
        p.AdvanceSet();
        EXPECT_EQ(p.GetCredits(0), c.expected);
        EXPECT_EQ(p.GetLastSalvage(0), c.salvage);
        EXPECT_EQ(p.GetSalvage(0), 0);
        EXPECT_EQ(p.RoundsInSet(), 0);
        EXPECT_EQ(p.SetsCompleted(), setsBefore + 1);
    }
}

TEST(MatchProgression, SalvageValues) {
    ProgressionRules rules;
    MatchProgression p(2, &rules);
    ShipBudget odd;
    odd.crewCost = 11;
    odd.energyCost = 12;
    // Core and shell prices are set to show that they are ignored: a core stays at 100 and a shell
    // at 0.
    odd.coreCost = 999;
    odd.shellCost = 7;
    struct Case {
        VoxelType type;
        int atDefault, atOdd;
    };
    const Case cases[] = {
        {VoxelType::Crew, 80, 11},     {VoxelType::SlaveCrew, 80, 11}, {VoxelType::Energy, 50, 12},
        {VoxelType::Weapon, 40, 40},   {VoxelType::Thruster, 30, 30},  {VoxelType::Core, 100, 100},
        {VoxelType::Shell, 0, 0},      {VoxelType::Empty, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(p.SalvageValue(c.type, nullptr), c.atDefault);
        EXPECT_EQ(p.SalvageValue(c.type, &odd), c.atOdd);
    }
    // Seats count from 0, so with two players seat 1 is the last valid one.
    EXPECT_EQ(p.RecordSalvage(1, VoxelType::Core, nullptr), 100);
    EXPECT_EQ(p.RecordSalvage(2, VoxelType::Core, nullptr), 0) << "a seat out of range earns nothing";
    EXPECT_EQ(p.RecordSalvage(-1, VoxelType::Core, nullptr), 0);
    EXPECT_EQ(p.GetSalvage(1), 100);
}

TEST(MatchProgression, SeatsTiersAndRounds) {
    ProgressionRules rules;
    for (int seats : {0, 1, -3}) {
        MatchProgression p(seats, &rules);
        EXPECT_EQ(p.PlayerCount(), 1) << seats;
        EXPECT_EQ(p.Tier(), StartTier::Open);
    }
    EXPECT_EQ(rules.CreditsFor(static_cast<StartTier>(7)), 1000) << "beyond tier 3 gives tier 3";
    EXPECT_EQ(rules.CreditsFor(static_cast<StartTier>(-2)), 400) << "below tier 1 gives tier 1";
    EXPECT_EQ(rules.CreditsFor(StartTier::Open), 10000);

    MatchProgression p(2, &rules);
    EXPECT_EQ(p.GetCredits(5), 10000) << "out of range: the tier's credits";
    EXPECT_FALSE(p.RecordRound());
    EXPECT_FALSE(p.RecordRound());
    EXPECT_TRUE(p.RecordRound());
    // A tier change restarts every seat's credits and the set.
    p.RecordSalvage(0, VoxelType::Crew, nullptr);
    p.SetTier(StartTier::Tier2);
    EXPECT_EQ(p.GetCredits(0), 700);
    EXPECT_EQ(p.GetSalvage(0), 0);
    EXPECT_EQ(p.RoundsInSet(), 0);
    // Sets that never end.
    rules.roundsPerSet = 0;
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(p.RecordRound());
    // Rules are shared: the match's scene values reach the progression.
    rules.roundsPerSet = 2;
    // The new limit counts although p was built before it changed, because p reads the rules
    // through its pointer.
    p.SetRoundsInSet(2);
    EXPECT_TRUE(p.SetComplete());
    // Without a rules pointer the progression falls back to default rules.
    MatchProgression own(2, nullptr);
    EXPECT_EQ(own.Rules().roundsPerSet, 3);
}

}  // namespace
