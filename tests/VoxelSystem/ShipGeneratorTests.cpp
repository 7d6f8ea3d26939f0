#include <chrono>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/ShipPresets.h"

using namespace Tessaron::VoxelSystem;

namespace {

constexpr ShipArchetype kClasses[] = {ShipArchetype::Dart, ShipArchetype::Lance, ShipArchetype::Barge,
                                      ShipArchetype::Manta, ShipArchetype::Bastion, static_cast<ShipArchetype>(7)};

ShipBudget WithCredits(int credits) {
    ShipBudget b;
    b.credits = credits;
    return b;
}

}  // namespace

TEST(ShipGenerator, MixIsThePinnedHash) {
    EXPECT_EQ(ShipGenerator::Mix(0u), 0u);
    EXPECT_EQ(ShipGenerator::Mix(1u), 1753845952u);
    EXPECT_EQ(ShipGenerator::Mix(7936u), 4150724551u);
    EXPECT_EQ(ShipGenerator::Mix(0xffffffffu), 1734902346u);
    EXPECT_EQ(ShipGenerator::Mix(123456789u), 2834422664u);
}

TEST(ShipGenerator, Names) {
    struct Case {
        ShipArchetype archetype;
        int seed;
        bool wildcard;
        const char* name;
    };
    const Case cases[] = {
        {ShipArchetype::Dart, 7, false, "Dart 007"},
        {ShipArchetype::Dart, -7, false, "Dart 007"},
        {ShipArchetype::Dart, 1007, false, "Dart 007"},
        {ShipArchetype::Manta, -1234, true, "Manta 234 Wildcard"},
        {ShipArchetype::Lance, 0, false, "Lance 000"},
        {ShipArchetype::Barge, 999, false, "Barge 999"},
        {ShipArchetype::Bastion, 45, true, "Bastion 045 Wildcard"},
        {ShipArchetype::Bastion, INT32_MIN, false, "Bastion 648"},
        {ShipArchetype::Bastion, INT32_MAX, false, "Bastion 647"},
        {static_cast<ShipArchetype>(12), 5, false, "12 005"},
        {static_cast<ShipArchetype>(-1), 50, false, "-1 050"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShipGenerator::NameFor(c.archetype, c.seed, c.wildcard), c.name);
    // The generated design carries the name, wildcard suffix included.
    for (int seed = 0; seed < 40; ++seed) {
        const bool wild = ShipGenerator::IsWildcard(ShipArchetype::Lance, seed);
        EXPECT_EQ(ShipGenerator::Generate(ShipArchetype::Lance, seed, nullptr)->Name,
                  ShipGenerator::NameFor(ShipArchetype::Lance, seed, wild));
    }
}

TEST(ShipGenerator, ThriftAndTables) {
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Bastion, 1000), 0);
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Bastion, 999), 1);
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Bastion, 900), 1);
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Bastion, 899), 2);
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Lance, 650), 3);
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Dart, 0), 5);
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Dart, INT32_MIN), 5);
    EXPECT_EQ(ShipGenerator::MinCredits(static_cast<ShipArchetype>(8)), 900);
    EXPECT_EQ(ShipGenerator::HullCap(static_cast<ShipArchetype>(8)), 24);
    EXPECT_EQ(ShipGenerator::HullCap(ShipArchetype::Bastion), 28);
    EXPECT_EQ(ShipGenerator::FullPlanCredits(ShipArchetype::Dart), 450);
    EXPECT_EQ(ShipGenerator::MinCredits(ShipArchetype::Dart), 350);
}

TEST(ShipGenerator, RollCreditsBoundsAndSteps) {
    // Below the class minimum the budget's own credits come back.
    for (int seed = 0; seed < 50; ++seed) {
        const ShipBudget low = WithCredits(600);
        EXPECT_EQ(ShipGenerator::RollCredits(ShipArchetype::Bastion, seed, &low), 600);
        const ShipBudget broke = WithCredits(-20);
        EXPECT_EQ(ShipGenerator::RollCredits(ShipArchetype::Dart, seed, &broke), -20);
    }
    struct Case {
        ShipArchetype archetype;
        int credits;
        int low;
    };
    const Case cases[] = {{ShipArchetype::Bastion, 1000, 900}, {ShipArchetype::Dart, 1000, 350},
                          {ShipArchetype::Lance, 5000, 650},   {ShipArchetype::Barge, 725, 700},
                          {static_cast<ShipArchetype>(6), 1000, 900}};
    for (const Case& c : cases) {
        const ShipBudget b = WithCredits(c.credits);
        const int top = std::min(c.credits, 1000);
        std::set<int> seen;
        for (int seed = -400; seed < 400; ++seed) {
            const int v = ShipGenerator::RollCredits(c.archetype, seed, &b);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, top);
            ASSERT_EQ((v - c.low) % 50, 0);
            seen.insert(v);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), (top - c.low) / 50 + 1) << "every step is reachable";
    }
    // A missing budget is the default one; 5000 credits roll as 1000.
    const ShipBudget rich = WithCredits(5000), def;
    for (int seed = 0; seed < 30; ++seed) {
        EXPECT_EQ(ShipGenerator::RollCredits(ShipArchetype::Manta, seed, nullptr),
                  ShipGenerator::RollCredits(ShipArchetype::Manta, seed, &def));
        EXPECT_EQ(ShipGenerator::RollCredits(ShipArchetype::Manta, seed, &rich),
                  ShipGenerator::RollCredits(ShipArchetype::Manta, seed, &def));
    }
}

TEST(ShipGenerator, WildcardsAndClassRollsSpreadOverSeeds) {
    std::map<ShipArchetype, int> classes;
    int wild = 0;
    for (int seed = 0; seed < 8000; ++seed) {
        wild += ShipGenerator::IsWildcard(ShipArchetype::Barge, seed);
        classes[ShipGenerator::RollArchetype(seed)]++;
    }
    EXPECT_NEAR(wild, 1000, 150);
    ASSERT_EQ(classes.size(), 5u);
    for (auto [a, n] : classes) EXPECT_NEAR(n, 1600, 250) << ArchetypeName(a);
    // The hash formula itself: archetype x 7919 + seed x 31, wrapping.
    EXPECT_EQ(ShipGenerator::IsWildcard(ShipArchetype::Dart, 0), true);  // Mix(0) = 0
    EXPECT_EQ(ShipGenerator::RollArchetype(0), ShipPresets::All[ShipGenerator::Mix(17u) % 5]);
}

TEST(ShipGenerator, CappedAndMissingBudgetsGiveTheDefaultDesign) {
    const ShipBudget rich = WithCredits(5000), def;
    for (ShipArchetype a : kClasses)
        for (int seed : {1, 77, -300}) {
            auto base = ShipGenerator::Generate(a, seed, &def);
            EXPECT_TRUE(base->ContentEquals(*ShipGenerator::Generate(a, seed, &rich)));
            EXPECT_TRUE(base->ContentEquals(*ShipGenerator::Generate(a, seed, nullptr)));
        }
}

TEST(ShipGenerator, CheapDartSkipsFullPlans) {
    const ShipBudget b400 = WithCredits(400), b450 = WithCredits(450);
    for (int seed = 0; seed < 20; ++seed) {
        GenerationTrace t400, t450;
        ShipGenerator::Generate(ShipArchetype::Dart, seed, &b400, false, &t400);
        ShipGenerator::Generate(ShipArchetype::Dart, seed, &b450, false, &t450);
        EXPECT_EQ(t400.fullTries, 0);
        EXPECT_NE(t400.stage, GenerationStage::FullPlan);
        EXPECT_GE(t450.fullTries, 1);
    }
}

TEST(ShipGenerator, ExhaustedTriesFallBackToTheSmallestDesigns) {
    const ShipBudget broke = WithCredits(0);
    GenerationTrace t;
    auto plain = ShipGenerator::Generate(ShipArchetype::Barge, 3, &broke, false, &t);
    EXPECT_EQ(t.stage, GenerationStage::Fallback);
    EXPECT_EQ(t.fullTries, 0);
    EXPECT_EQ(t.compactTries, ShipGenerator::CompactLevels);
    EXPECT_EQ(plain->Name, "Barge 003");
    EXPECT_TRUE(plain->ContentEquals(*ShipGenerator::Smallest()));
    auto wild = ShipGenerator::Generate(ShipArchetype::Barge, 3, &broke, true, &t);
    EXPECT_EQ(t.stage, GenerationStage::Fallback);
    EXPECT_EQ(wild->Name, "Barge 003 Wildcard");
    EXPECT_TRUE(wild->ContentEquals(*ShipGenerator::SmallestWildcard()));
    EXPECT_FALSE(ShipGenerator::IsMirrorSymmetric(*wild));

    // Both smallest designs are recentred and themselves legal under the default budget.
    for (auto make : {&ShipGenerator::Smallest, &ShipGenerator::SmallestWildcard}) {
        auto bp = make();
        EXPECT_EQ(bp->Name, "Smallest");
        Tessaron::Engine::Vec2i min, max;
        ASSERT_TRUE(bp->TryGetBounds(min, max));
        EXPECT_EQ((min.y + max.y) / 2, 0);
        EXPECT_TRUE(BlueprintValidator::IsLegal(*bp, ShipBudget{}));
    }
}

TEST(ShipGenerator, VariedAndAnyLeaveTheCallersBudgetAlone) {
    ShipBudget b = WithCredits(3000);
    b.maxVoxels = 60;
    const ShipBudget before = b;
    for (int seed = 0; seed < 12; ++seed) {
        auto varied = ShipGenerator::GenerateVaried(ShipArchetype::Lance, seed, &b);
        ShipBudget rolled = ShipGenerator::Capped(&b);
        rolled.credits = ShipGenerator::RollCredits(ShipArchetype::Lance, seed, &b);
        EXPECT_TRUE(varied->ContentEquals(*ShipGenerator::Generate(ShipArchetype::Lance, seed, &rolled)));
        auto any = ShipGenerator::GenerateAny(seed, &b);
        EXPECT_TRUE(any->ContentEquals(*ShipGenerator::GenerateVaried(ShipGenerator::RollArchetype(seed), seed, &b)));
        EXPECT_EQ(any->Name.substr(0, ArchetypeName(ShipGenerator::RollArchetype(seed)).size()),
                  ArchetypeName(ShipGenerator::RollArchetype(seed)));
    }
    EXPECT_EQ(b, before);
}

// Every class (and one value outside the enumeration), many seeds, budgets from below the
// cheapest class to far above the default: every result that is not the last-resort
// fallback is legal under the capped budget, a second call gives the same design and name,
// and every wildcard is lopsided.
TEST(ShipGenerator, PropertySweep) {
    // Below every class minimum, the cheap Dart (compact plans only), the Lance and Manta and
    // the Bastion thresholds, the default, and far above it. Sized to stay quick under the
    // sanitizers.
    const int budgets[] = {0, 400, 650, 900, 1000, 6000};
    const int seedsPerCase = 20;
    int fallbacks = 0, results = 0, wildcards = 0;
    for (ShipArchetype a : kClasses)
        for (int credits : budgets) {
            const ShipBudget budget = WithCredits(credits);
            const ShipBudget capped = ShipGenerator::Capped(&budget);
            for (int k = 0; k < seedsPerCase; ++k) {
                const int seed = k * 2654435 - 5000 + credits;
                for (bool forceWild : {false, true}) {
                    const bool wild = forceWild || ShipGenerator::IsWildcard(a, seed);
                    if (forceWild && k % 4 != 0) continue;  // a quarter of the seeds again as wildcards
                    GenerationTrace trace;
                    auto first = ShipGenerator::Generate(a, seed, &budget, wild, &trace);
                    auto second = ShipGenerator::Generate(a, seed, &budget, wild);
                    ++results;
                    ASSERT_EQ(first->Cells(), second->Cells()) << ArchetypeName(a) << " seed " << seed;
                    ASSERT_EQ(first->Name, second->Name);
                    ASSERT_EQ(first->Name, ShipGenerator::NameFor(a, seed, wild));
                    if (wild) {
                        ++wildcards;
                        ASSERT_FALSE(ShipGenerator::IsMirrorSymmetric(*first)) << ArchetypeName(a) << " " << seed;
                    }
                    if (trace.stage == GenerationStage::Fallback) {
                        ++fallbacks;
                        continue;
                    }
                    const BlueprintReport r = BlueprintValidator::Validate(*first, capped);
                    ASSERT_TRUE(r.IsLegal()) << ArchetypeName(a) << " seed " << seed << " credits " << credits
                                             << " issues " << static_cast<int>(r.issues);
                    // Over the hull cap only when the last full try or compact level was taken.
                    if (first->CountOf(VoxelType::Shell) > ShipGenerator::HullCap(a)) {
                        const int last = trace.stage == GenerationStage::FullPlan ? ShipGenerator::MaxAttempts - 1
                                                                                  : ShipGenerator::CompactLevels - 1;
                        ASSERT_EQ(trace.attempt, last);
                    }
                }
            }
        }
    EXPECT_GT(wildcards, 150);
    EXPECT_LT(fallbacks, results / 3) << "most budgets build a real ship";
}
