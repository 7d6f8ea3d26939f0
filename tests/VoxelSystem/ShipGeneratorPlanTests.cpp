/*
 * Checks how ShipGenerator rolls a Plan, the row-by-row layout that Build later turns into a
 * blueprint. The main tool is a pair of generators on one seed: the code under test draws from
 * one, the test replays the expected draws on the other, and both must end at the same point in
 * the stream. That pins the number and order of draws as well as the values, since one extra draw
 * would shift everything rolled after it. Other tests sweep seeds, classes and shrink levels for
 * the bounds a plan must keep, including those of the wildcard extras.
 */
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "Engine/Core/SeededRandom.h"
#include "VoxelSystem/ShipGenerator.h"

using Tessaron::Engine::SeededRandom;
using namespace Tessaron::VoxelSystem;
using Plan = ShipGenerator::Plan;

namespace {

// The last entry lies outside the enumeration, so the sweeps also cover the fallback class.
constexpr ShipArchetype kAll[] = {ShipArchetype::Dart, ShipArchetype::Lance, ShipArchetype::Barge,
                                  ShipArchetype::Manta, ShipArchetype::Bastion, static_cast<ShipArchetype>(9)};

// Compares field by field. A field added to Plan has to be added here too, or two plans that
// differ in it still count as the same.
bool SamePlan(const Plan& a, const Plan& b) {
    return a.halfWidths == b.halfWidths && a.centreCrew == b.centreCrew && a.sideCrewX == b.sideCrewX &&
           a.crewY == b.crewY && a.centreWeaponDepth == b.centreWeaponDepth && a.sideWeaponX == b.sideWeaponX &&
           a.sideWeaponDepth == b.sideWeaponDepth && a.outerWeaponX == b.outerWeaponX &&
           a.outerWeaponDepth == b.outerWeaponDepth && a.weaponInset == b.weaponInset &&
           a.centreThrusterDepth == b.centreThrusterDepth && a.sideThrusterX == b.sideThrusterX &&
           a.sideThrusterDepth == b.sideThrusterDepth && a.outerThrusterX == b.outerThrusterX &&
           a.outerThrusterDepth == b.outerThrusterDepth && a.thrusterInset == b.thrusterInset &&
           a.wildcard == b.wildcard && a.leftExtra == b.leftExtra && a.rightExtra == b.rightExtra;
}

// The Dart roll written out again, straight from the rules, on a twin generator: any
// change in the order or number of draws makes the two disagree for some seed.
Plan ReferenceDart(SeededRandom& r, int shrink) {
    Plan p;
    // The upper end of Next is exclusive, so the draw is 5 to 8. With shrink 2 the lengths are 5,
    // 5, 5 and 6; from shrink 3 on every Dart has five rows, but the draw is still made.
    const int length = std::max(5, r.Next(5, 9) - shrink);
    p.halfWidths.assign(static_cast<size_t>(length), 1);
    if (r.Next(100) >= 30) p.halfWidths.back() = 0;
    if (shrink <= 1) {
        const int q = r.Next(4);
        // Adds one to the half width of count rows from the given row on, clipped to the hull at
        // both ends.
        auto widen = [&](int from, int count) {
            for (int i = std::max(0, from); i < from + count && i < length; ++i) p.halfWidths[static_cast<size_t>(i)] += 1;
        };
        // One of four stern shapes, with 0 leaving the hull straight. A length of 8 widens rows 0
        // to 3 here, a length of 5 rows 0 and 1. Shape 2 alone makes a further draw, for one or
        // two rows.
        if (q == 3) widen(0, std::max(2, length / 2));
        if (q == 2) widen(1, r.Next(1, 3));
        if (q == 1) widen(0, 2);
    }
    p.centreCrew = true;
    // Five rows leave row 3 as the one choice, so nothing is drawn. Six rows draw 3 or 4, which
    // keeps a row in front of the crew.
    p.crewY = length - 2 >= 4 ? r.Next(3, length - 1) : 3;
    int t = 3;
    // Any shrink fixes a single centre gun without a draw. The side gun chance is rolled at shrink
    // 0 alone, so the two cases use up different numbers of draws.
    if (shrink != 0) {
        p.centreWeaponDepth = 1;
        t = shrink <= 2 ? 3 : 2;
    } else if (r.Next(100) < 25) {
        p.sideWeaponX = 1;
        p.sideWeaponDepth = 1;
        t = 2;
    } else {
        p.centreWeaponDepth = 1;
    }
    // A side pair costs two thrusters of the total: 3 leaves one in the centre, 2 leaves none.
    if (r.Next(100) >= 55) {
        p.sideThrusterX = 1;
        p.sideThrusterDepth = 1;
        t -= 2;
    }
    p.centreThrusterDepth = t;
    p.thrusterInset = r.Next(2);
    // Fitting the hull round the crew.
    p.halfWidths[1] = std::max(p.halfWidths[1], 1);
    // The upper limit keeps crewY + 1 a valid row index for the loop below.
    p.crewY = std::min(std::max(p.crewY, 3), length - 2);
    for (int row = p.crewY - 1; row <= p.crewY + 1; ++row)
        p.halfWidths[static_cast<size_t>(row)] = std::max(p.halfWidths[static_cast<size_t>(row)], row == p.crewY ? 1 : 0);
    return p;
}

}  // namespace

TEST(ShipGeneratorPlan, RangeWithEqualEndsDrawsNothing) {
    SeededRandom r(99), twin(99);
    EXPECT_EQ(ShipGenerator::Range(r, 1, 1), 1);
    // Reversed ends return the first one, also without a draw.
    EXPECT_EQ(ShipGenerator::Range(r, 4, 2), 4);
    EXPECT_EQ(r.Sample(), twin.Sample());
    // N(a, a + 1) is always a but still takes a step.
    SeededRandom s(99);
    EXPECT_EQ(s.Next(6, 7), 6);
    twin = SeededRandom(99);
    twin.Sample();
    EXPECT_EQ(s.Sample(), twin.Sample());
    // A real range draws once and stays inside both ends.
    SeededRandom u(5), utwin(5);
    const int v = ShipGenerator::Range(u, 1, 3);
    // Both ends of Range count, so 1 to 3 has three values: a sample of 0.5 gives 1 + 1 = 2.
    EXPECT_EQ(v, 1 + static_cast<int>(utwin.Sample() * 3));
}

TEST(ShipGeneratorPlan, DartRollFollowsTheDrawOrder) {
    // The shrink values reach each branch of the reference: 0 rolls for side guns, 1 still widens
    // the stern, 2 stops widening but keeps three thrusters, 3 drops to two, and 6 forces the
    // shortest hull. The extra sample after the plans catches a surplus draw that happens to leave
    // the plan unchanged.
    for (int seed = 1; seed < 400; ++seed)
        for (int shrink : {0, 1, 2, 3, 6}) {
            SeededRandom a(seed), b(seed);
            const Plan got = ShipGenerator::RollPlan(ShipArchetype::Dart, a, shrink);
            const Plan want = ReferenceDart(b, shrink);
            ASSERT_TRUE(SamePlan(got, want)) << "seed " << seed << " shrink " << shrink;
            ASSERT_EQ(a.Sample(), b.Sample()) << "draw count differs, seed " << seed;
        }
}

TEST(ShipGeneratorPlan, DartAtShrinkZeroWithSideGunsAndSideThrustersHasNoCentreThruster) {
    // Side guns come up for 25 draws in 100 and side thrusters for 45, so about 11 seeds in 100
    // qualify. The count keeps the test from passing without having met the case.
    int seen = 0;
    for (int seed = 1; seed < 2000; ++seed) {
        SeededRandom r(seed);
        const Plan p = ShipGenerator::RollPlan(ShipArchetype::Dart, r, 0);
        if (p.sideWeaponDepth > 0 && p.sideThrusterDepth > 0) {
            ++seen;
            EXPECT_EQ(p.centreThrusterDepth, 0);
            EXPECT_EQ(p.centreWeaponDepth, 0);
        }
    }
    EXPECT_GT(seen, 10);
}

TEST(ShipGeneratorPlan, LanceCrewRowDrawDependsOnLength) {
    // A short Lance (8 or 9 rows) draws its crew row straight after the stern; a long one
    // always makes the extra reshape chance first. Replay the first draws on a twin.
    int shortSeen = 0, longSeen = 0;
    for (int seed = 1; seed < 600; ++seed) {
        SeededRandom r(seed), twin(seed);
        // Gives shrinks 4 to 7. The unshrunk length is 9 to 15, so a long Lance of 10 or 11 rows
        // needs shrink 4 or 5.
        const int shrink = 4 + seed % 4;  // past 3, so the rest of the roll stays simple
        const Plan p = ShipGenerator::RollPlan(ShipArchetype::Lance, r, shrink);
        const int length = std::max(8, twin.Next(9, 16) - shrink);
        ASSERT_EQ(p.Length(), length);
        // The value is not needed, but the draw must be taken to keep the twin in step.
        twin.Next(100);                     // pointed nose
        if (twin.Next(100) < 40) twin.Next(2, 4);  // wider stern
        if (length >= 10) {
            ++longSeen;
            if (twin.Next(100) < 35) {
                twin.Next(3, length - 4);
                twin.Next(2, 4);
            }
        } else {
            ++shortSeen;
        }
        const int crewY = length - 3 >= 4 ? twin.Next(3, length - 2) : 3;
        // With at least 8 rows the drawn row is already between 3 and length - 3, so the clamp
        // changes nothing here.
        EXPECT_EQ(p.crewY, std::min(std::max(crewY, 3), length - 2)) << "seed " << seed;
    }
    EXPECT_GT(shortSeen, 20);
    EXPECT_GT(longSeen, 20);
}

TEST(ShipGeneratorPlan, FullPlanShapesHoldForEveryClass) {
    for (ShipArchetype a : kAll)
        for (int shrink : {0, 1, 2, 3, 4, 5, 9, 20})
            for (int seed = -150; seed < 150; ++seed) {
                SeededRandom r(seed * 7919 + shrink);
                const Plan p = ShipGenerator::RollPlan(a, r, shrink);
                const int n = p.Length();
                ASSERT_GE(n, 5);
                ASSERT_GE(p.crewY, ShipGenerator::FirstCrewRow);
                ASSERT_LE(p.crewY, n - 2);
                ASSERT_GE(p.halfWidths[1], 1);
                // The crew row must reach one cell beyond the side crew and its neighbours as far
                // as the crew itself: with sideCrewX 2 that is 3, and 2 above and below.
                for (int row = p.crewY - 1; row <= p.crewY + 1; ++row)
                    ASSERT_GE(p.halfWidths[static_cast<size_t>(row)], p.sideCrewX + (row == p.crewY ? 1 : 0));
                for (int w : p.halfWidths) ASSERT_GE(w, 0);
                ASSERT_TRUE(p.centreCrew || p.sideCrewX > 0);
                if (a == ShipArchetype::Manta) {
                    for (int w : p.halfWidths) ASSERT_GE(w, 1) << "Manta diamond is clamped";
                }
                if (a == ShipArchetype::Barge) {
                    ASSERT_GE(p.halfWidths.back(), 1);
                }
                // Rolling a plan leaves the wildcard flag off; RollWildcard sets it in a separate
                // step.
                ASSERT_FALSE(p.wildcard);
            }
}

TEST(ShipGeneratorPlan, NoseRowMayCloseOnlyWhereAllowed) {
    // Full Dart, Lance and Bastion plans and every compact plan can end in a zero-width nose;
    // a full Barge or Manta never does.
    for (ShipArchetype a : kAll) {
        bool fullZero = false, compactZero = false;
        for (int seed = 1; seed < 500; ++seed) {
            SeededRandom r(seed), c(seed);
            fullZero |= ShipGenerator::RollPlan(a, r, 0).halfWidths.back() == 0;
            compactZero |= ShipGenerator::RollCompactPlan(a, c, seed % 12).halfWidths.back() == 0;
        }
        const bool mayClose = a == ShipArchetype::Dart || a == ShipArchetype::Lance || a == ShipArchetype::Bastion ||
                              a == static_cast<ShipArchetype>(9);
        // Compared for equality, so a class that may close its nose must also do so for at least
        // one seed.
        EXPECT_EQ(fullZero, mayClose) << ArchetypeName(a);
        EXPECT_TRUE(compactZero) << ArchetypeName(a);
    }
}

TEST(ShipGeneratorPlan, CompactPlansKeepTheirSkeleton) {
    struct Case {
        ShipArchetype archetype;
        int minRows, maxRows;  // at level 11
    };
    // Level 11 is the last compact level. The value -3 is held to the same five rows as the Dart.
    const Case cases[] = {{ShipArchetype::Dart, 5, 5},    {ShipArchetype::Lance, 6, 6},
                          {ShipArchetype::Barge, 5, 5},   {ShipArchetype::Manta, 5, 5},
                          {ShipArchetype::Bastion, 5, 6}, {static_cast<ShipArchetype>(-3), 5, 5}};
    for (const Case& c : cases)
        for (int seed = 0; seed < 300; ++seed) {
            SeededRandom r(seed);
            const Plan p = ShipGenerator::RollCompactPlan(c.archetype, r, 11);
            ASSERT_GE(p.Length(), c.minRows);
            ASSERT_LE(p.Length(), c.maxRows);
            ASSERT_TRUE(p.centreCrew);
            ASSERT_EQ(p.sideCrewX, 0);
            ASSERT_GE(p.crewY, 3);
            ASSERT_LE(p.crewY, p.Length() - 2);
            ASSERT_LE(p.thrusterInset, 2);
            ASSERT_LE(p.weaponInset, 2);
        }
}

TEST(ShipGeneratorPlan, OutsideValuesRollAsTheirFallbackClass) {
    // The fallback differs by kind of plan: a full roll falls back to Bastion, a compact one to
    // Dart.
    for (int seed = 0; seed < 100; ++seed) {
        SeededRandom a(seed), b(seed), c(seed), d(seed);
        EXPECT_TRUE(SamePlan(ShipGenerator::RollPlan(static_cast<ShipArchetype>(17), a, 2),
                             ShipGenerator::RollPlan(ShipArchetype::Bastion, b, 2)));
        EXPECT_TRUE(SamePlan(ShipGenerator::RollCompactPlan(static_cast<ShipArchetype>(-1), c, 3),
                             ShipGenerator::RollCompactPlan(ShipArchetype::Dart, d, 3)));
    }
}

TEST(ShipGeneratorPlan, WildcardExtrasAndBulge) {
    for (int shrink : {0, 2, 3, 5, 6, 9}) {
        // Ordinary extras run from -1 to m - 1, so up to 2 below shrink 3, up to 1 through shrink
        // 5, and up to 0 beyond. A larger value can only come from a bulge.
        const int m = shrink < 3 ? 3 : (shrink <= 5 ? 2 : 1);
        int bulges = 0;
        for (int seed = 0; seed < 300; ++seed) {
            SeededRandom r(seed);
            // The plan keeps a fixed shrink of 4; only the wildcard roll sees the shrink under
            // test.
            Plan p = ShipGenerator::RollPlan(ShipArchetype::Lance, r, 4);
            ShipGenerator::RollWildcard(p, r, shrink);
            ASSERT_TRUE(p.wildcard);
            ASSERT_EQ(p.leftExtra.size(), p.halfWidths.size());
            ASSERT_EQ(p.rightExtra.size(), p.halfWidths.size());
            bool outOfRange = false;
            for (size_t i = 0; i < p.halfWidths.size(); ++i) {
                for (int e : {p.leftExtra[i], p.rightExtra[i]}) {
                    ASSERT_GE(e, -1);
                    outOfRange |= e > m - 1;
                    ASSERT_LE(e, 3);
                }
            }
            bulges += outOfRange;
            if (shrink > 2) {
                ASSERT_FALSE(outOfRange) << "no bulge above shrink 2";
            }
        }
        if (shrink <= 2) {
            EXPECT_GT(bulges, 0);
        }
    }
}

TEST(ShipGeneratorPlan, WildcardWidthKeepsRoomForCrewAndCore) {
    Plan p;
    p.halfWidths = {0, 0, 0, 0, 0, 1};
    p.centreCrew = true;
    p.sideCrewX = 0;
    p.crewY = 3;
    p.wildcard = true;
    p.leftExtra = {-1, -1, -1, -1, -1, -1};
    p.rightExtra = {2, -1, -1, -1, -1, -1};
    // Side +1 reads rightExtra and -1 leftExtra: 0 + 2 = 2 here.
    EXPECT_EQ(p.Width(0, +1), 2);
    EXPECT_EQ(p.Width(0, -1), 0);  // the crew span (0 here) wins over 0 + -1
    EXPECT_EQ(p.Width(1, -1), 1);  // the core row
    EXPECT_EQ(p.Width(3, -1), 1);  // the centre crew row
    EXPECT_EQ(p.Width(2, +1), 0);
    // Side crew at 2 raises the floor to 3 in the crew row and to 2 in the rows next to it,
    // whatever the extras say.
    p.sideCrewX = 2;
    EXPECT_EQ(p.Width(3, -1), 3);
    EXPECT_EQ(p.Width(4, +1), 2);
    EXPECT_EQ(p.Width(5, +1), 0);  // two rows off the crew: a side may be narrower than the plan
    p.wildcard = false;
    // Without the flag the extras are ignored and the plan's own half width of 1 comes back.
    EXPECT_EQ(p.Width(5, +1), 1);
}

TEST(ShipGeneratorPlan, WildcardOnAShortPlanOnlyFillsExtras) {
    Plan p;
    p.halfWidths = {1, 1};
    SeededRandom r(3), twin(3);
    ShipGenerator::RollWildcard(p, r, 0);
    for (int i = 0; i < 4; ++i) twin.Sample();  // two rows, two extras each, no bulge draws
    EXPECT_EQ(r.Sample(), twin.Sample());
}
