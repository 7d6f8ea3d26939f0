/*
 * Checks the whole path from class, seed and budget to a finished ship. Generate tries full plans
 * that shrink from try to try, then compact plans level by level, and at last falls back to a
 * fixed smallest design; each built ship is trimmed, and a GenerationTrace records how far the
 * search went. GenerateVaried first rolls the credits from the seed, and GenerateAny also rolls
 * the class. The tests pin exact results for known seeds, rebuild single tries by hand to compare
 * them with the trace, and sweep many seeds for repeatability, legality and lopsided wildcards.
 */
#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/ShipPresets.h"

using namespace Tessaron::VoxelSystem;

namespace {

// The last value is outside the enumeration and must be handled like any other class.
constexpr ShipArchetype kClasses[] = {ShipArchetype::Dart, ShipArchetype::Lance, ShipArchetype::Barge,
                                      ShipArchetype::Manta, ShipArchetype::Bastion, static_cast<ShipArchetype>(7)};

// A default budget with nothing but the credits changed.
ShipBudget WithCredits(int credits) {
    ShipBudget b;
    b.credits = credits;
    return b;
}

// An order-free fingerprint of a design's cells (sorted by y, then x; FNV-1a).
uint32_t Fingerprint(const ShipBlueprint& bp) {
    // Sorting a copy makes the result independent of the order in which the blueprint holds its
    // cells. No two entries share a position, so y and then x settle the order completely.
    std::vector<std::pair<Tessaron::Engine::Vec2i, VoxelType>> cells(bp.begin(), bp.end());
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
        return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
    });
    uint32_t h = 2166136261u;
    // Takes the low byte first by shifting, so the byte order of the machine has no influence. The
    // multiplication is unsigned and wraps by definition.
    auto add = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xffu;
            h *= 16777619u;
        }
    };
    for (const auto& [cell, t] : cells) {
        // A negative coordinate wraps to its unsigned form, -1 to 0xffffffff, which is the same on
        // every compiler.
        add(static_cast<uint32_t>(cell.x));
        add(static_cast<uint32_t>(cell.y));
        // The numeric value of the voxel type goes into the hash, so renumbering VoxelType changes
        // the fingerprints even when the ships stay the same.
        add(static_cast<uint32_t>(t));
    }
    return h;
}

}  // namespace

// Seeds are shared between machines (the online duel sends one), so a seed's design must
// not drift between builds, compilers or optimisation levels. These fingerprints were taken
// from this implementation; a change here changes every seeded ship.
TEST(ShipGenerator, PinnedDesignsForKnownSeeds) {
    struct Case {
        ShipArchetype archetype;
        int seed;
        const char* name;
        // Total blocks of every kind, not hull alone.
        int blocks;
        uint32_t fingerprint;
        const char* anyName;  // GenerateAny at 500 credits
        uint32_t anyFingerprint;
    };
    // GenerateAny picks the class from the seed, so its two columns repeat wherever a seed does:
    // seed 1 gives the same Lance in the Dart, Barge and Manta rows.
    const Case cases[] = {
        {ShipArchetype::Dart, 1, "Dart 001", 16, 0x215eedacu, "Lance 001", 0xa0b4ca6cu},
        {ShipArchetype::Dart, 2000000011, "Dart 011 Wildcard", 23, 0x8526865cu, "Bastion 011 Wildcard", 0xf5c61968u},
        {ShipArchetype::Lance, -77, "Lance 077", 32, 0x176c8156u, "Lance 077", 0x9903dacau},
        {ShipArchetype::Lance, 4242, "Lance 242 Wildcard", 33, 0xce3d187au, "Bastion 242", 0x5b0c4490u},
        {ShipArchetype::Barge, 1, "Barge 001", 39, 0x3010f426u, "Lance 001", 0xa0b4ca6cu},
        {ShipArchetype::Barge, 4242, "Barge 242", 35, 0xa6d9d827u, "Bastion 242", 0x5b0c4490u},
        {ShipArchetype::Manta, 1, "Manta 001", 31, 0xdbcaef8du, "Lance 001", 0xa0b4ca6cu},
        {ShipArchetype::Manta, 2000000011, "Manta 011", 31, 0x41a93841u, "Bastion 011 Wildcard", 0xf5c61968u},
        {ShipArchetype::Bastion, -77, "Bastion 077", 44, 0xfdc23655u, "Lance 077", 0x9903dacau},
        {ShipArchetype::Bastion, 2000000011, "Bastion 011 Wildcard", 43, 0x281d79c3u, "Bastion 011 Wildcard", 0xf5c61968u},
    };
    const ShipBudget def, cheap = WithCredits(500);
    for (const Case& c : cases) {
        auto d = ShipGenerator::Generate(c.archetype, c.seed, &def);
        // The name is not part of the fingerprint and needs its own check.
        EXPECT_EQ(d->Name, c.name);
        EXPECT_EQ(d->Count(), c.blocks) << c.name;
        EXPECT_EQ(Fingerprint(*d), c.fingerprint) << c.name;
        auto any = ShipGenerator::GenerateAny(c.seed, &cheap);
        EXPECT_EQ(any->Name, c.anyName);
        EXPECT_EQ(Fingerprint(*any), c.anyFingerprint) << c.anyName;
    }
}

// The hash turns seeds into generator states and into wildcard and class rolls. Any change to its
// output therefore moves every seeded design.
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
    // The number is the last three digits of the seed's magnitude, padded with zeros, so 7, -7 and
    // 1007 share a name. INT32_MIN has no positive counterpart in 32 bits, yet must still give 648
    // from 2147483648. A class outside the enumeration shows its number.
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
        // Generate is called without a wildcard argument below, so it has to reach the same answer
        // from class and seed by itself.
        const bool wild = ShipGenerator::IsWildcard(ShipArchetype::Lance, seed);
        EXPECT_EQ(ShipGenerator::Generate(ShipArchetype::Lance, seed, nullptr)->Name,
                  ShipGenerator::NameFor(ShipArchetype::Lance, seed, wild));
    }
}

TEST(ShipGenerator, ThriftAndTables) {
    // For the Bastion every started 100 credits below 1000 add one: 999 and 900 both give 1, 899
    // gives 2.
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Bastion, 1000), 0);
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Bastion, 999), 1);
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Bastion, 900), 1);
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Bastion, 899), 2);
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Lance, 650), 3);
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Dart, 0), 5);
    // The result stops at 5, and the distance to the smallest int must not overflow on the way
    // there.
    EXPECT_EQ(ShipGenerator::Thrift(ShipArchetype::Dart, INT32_MIN), 5);
    // A class outside the enumeration has the Bastion's minimum of 900 but a hull cap of its own,
    // 24 against 28.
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
        // Even negative credits come back unchanged instead of being raised to zero.
        EXPECT_EQ(ShipGenerator::RollCredits(ShipArchetype::Dart, seed, &broke), -20);
    }
    struct Case {
        ShipArchetype archetype;
        int credits;
        // The class minimum, where the steps of 50 start.
        int low;
    };
    const Case cases[] = {{ShipArchetype::Bastion, 1000, 900}, {ShipArchetype::Dart, 1000, 350},
                          {ShipArchetype::Lance, 5000, 650},   {ShipArchetype::Barge, 725, 700},
                          {static_cast<ShipArchetype>(6), 1000, 900}};
    for (const Case& c : cases) {
        const ShipBudget b = WithCredits(c.credits);
        // Credits above 1000 do not widen the range.
        const int top = std::min(c.credits, 1000);
        std::set<int> seen;
        // Far more seeds than steps, so that each step turns up. The widest range is the Dart's,
        // with 14 values from 350 to 1000.
        for (int seed = -400; seed < 400; ++seed) {
            const int v = ShipGenerator::RollCredits(c.archetype, seed, &b);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, top);
            ASSERT_EQ((v - c.low) % 50, 0);
            seen.insert(v);
        }
        // A Barge with 725 credits has a single step, since 750 is out of reach: 25 / 50 + 1 = 1.
        // The Bastion at 1000 has three: 900, 950 and 1000.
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
    // One seed in eight should be a wildcard, and each of the five classes should get a fifth of
    // the seeds. The margins allow for the scatter of a hash.
    EXPECT_NEAR(wild, 1000, 150);
    ASSERT_EQ(classes.size(), 5u);
    for (auto [a, n] : classes) EXPECT_NEAR(n, 1600, 250) << ArchetypeName(a);
    // The hash formula itself: archetype x 7919 + seed x 31, wrapping.
    EXPECT_EQ(ShipGenerator::IsWildcard(ShipArchetype::Dart, 0), true);  // Mix(0) = 0
    // The class roll hashes 17 for seed 0 where the wildcard roll hashes 0, so the two do not read
    // the same hash value.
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
    // 450 is the price at which full plans open for the Dart. The limit is inclusive: 450 gets at
    // least one full try, 400 goes straight to the compact levels.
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

TEST(ShipGenerator, LastTryAndLastLevelAreCheckedEvenOverTheHullCap) {
    // Under a 5-block cap no trim can keep a removal, so most designs stay over the hull cap
    // and skip the check; the sixteenth full try and the twelfth compact level are checked
    // anyway. The tries are rebuilt by hand to see which of them were over the cap.
    ShipBudget tiny;
    tiny.maxVoxels = 5;
    const auto a = ShipArchetype::Bastion;
    const int seed = 21;
    GenerationTrace t;
    ShipGenerator::Generate(a, seed, &tiny, false, &t);
    // None of the sixteen full and twelve compact tries came out legal, so every bit of both masks
    // can be checked below.
    EXPECT_EQ(t.stage, GenerationStage::Fallback);
    EXPECT_EQ(t.fullTries, ShipGenerator::MaxAttempts);
    EXPECT_EQ(t.compactTries, ShipGenerator::CompactLevels);
    const int thrift = ShipGenerator::Thrift(a, tiny.credits);
    BlueprintReport report;

    const int i = ShipGenerator::MaxAttempts - 1;
    // Has to match the generator's own seeding exactly. The products wrap in unsigned arithmetic,
    // and the last term gives each try a stream of its own.
    Tessaron::Engine::SeededRandom full(static_cast<int32_t>(
        ShipGenerator::Mix(static_cast<uint32_t>(a) * 7919u + static_cast<uint32_t>(seed) * 31u + i * 104729u)));
    // One generator serves both steps: Build goes on drawing where RollPlan stopped, so a fresh
    // one would give another ship. Each try adds one to the shrink, here thrift + 15.
    auto lastFull = ShipGenerator::Build(ShipGenerator::RollPlan(a, full, thrift + i), full);
    // The cap is compared after trimming, so the rebuilt ship must be trimmed with the same
    // arguments first.
    ShipGenerator::TrimHull(*lastFull, ShipGenerator::HullCap(a), tiny, report, 1, false);
    EXPECT_GT(lastFull->CountOf(VoxelType::Shell), ShipGenerator::HullCap(a));
    // Bit i of the mask stands for try i, here bit 15.
    EXPECT_TRUE(t.fullValidated & (1u << i));

    const int level = ShipGenerator::CompactLevels - 1;
    EXPECT_TRUE(t.compactValidated & (1u << level));
    // A compact design under its cap is checked at every level; over it only at the last.
    for (int l = 0; l < level; ++l) {
        // Compact levels are seeded with other multipliers and an offset of 11, which keeps their
        // streams apart from those of the full tries.
        Tessaron::Engine::SeededRandom r(static_cast<int32_t>(ShipGenerator::Mix(
            static_cast<uint32_t>(seed) * 37u + static_cast<uint32_t>(a) * 6007u + 11u + l * 90001u)));
        auto d = ShipGenerator::Build(ShipGenerator::RollCompactPlan(a, r, l), r);
        ShipGenerator::TrimHull(*d, ShipGenerator::HullCap(a), tiny, report, 1, false);
        EXPECT_EQ((t.compactValidated >> l) & 1u, d->CountOf(VoxelType::Shell) <= ShipGenerator::HullCap(a) ? 1u : 0u);
    }
    // And among the full tries, the ones under the cap were checked, the others not.
    int skipped = 0;
    // Stops before the last try, which is checked whether or not it fits the cap.
    for (int k = 0; k < i; ++k) {
        Tessaron::Engine::SeededRandom r(static_cast<int32_t>(
            ShipGenerator::Mix(static_cast<uint32_t>(a) * 7919u + static_cast<uint32_t>(seed) * 31u + k * 104729u)));
        auto d = ShipGenerator::Build(ShipGenerator::RollPlan(a, r, thrift + k), r);
        ShipGenerator::TrimHull(*d, ShipGenerator::HullCap(a), tiny, report, 1, false);
        const bool under = d->CountOf(VoxelType::Shell) <= ShipGenerator::HullCap(a);
        skipped += !under;
        EXPECT_EQ((t.fullValidated >> k) & 1u, under ? 1u : 0u) << "try " << k;
    }
    // Without at least one skipped try the loop would not show that the cap matters.
    EXPECT_GT(skipped, 0);
}

TEST(ShipGenerator, ExhaustedTriesFallBackToTheSmallestDesigns) {
    const ShipBudget broke = WithCredits(0);
    GenerationTrace t;
    auto plain = ShipGenerator::Generate(ShipArchetype::Barge, 3, &broke, false, &t);
    EXPECT_EQ(t.stage, GenerationStage::Fallback);
    // Zero credits are below the price of a full plan, so that stage is passed over, while all the
    // compact levels are still tried.
    EXPECT_EQ(t.fullTries, 0);
    EXPECT_EQ(t.compactTries, ShipGenerator::CompactLevels);
    EXPECT_EQ(plain->Name, "Barge 003");
    // The names differ, Barge 003 against Smallest, so ContentEquals looks at the contents and not
    // at the name.
    EXPECT_TRUE(plain->ContentEquals(*ShipGenerator::Smallest()));
    // The fourth argument asks for a wildcard whatever the seed says. The fallback must honour it
    // too, with a lopsided smallest design.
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
        // Integer division lets an even height sit half a cell off: rows -1 to 2 give 1 / 2 = 0.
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
        // Does by hand what GenerateVaried should do: cap the budget first, then replace the
        // credits with the rolled ones. The roll itself gets the original budget.
        ShipBudget rolled = ShipGenerator::Capped(&b);
        rolled.credits = ShipGenerator::RollCredits(ShipArchetype::Lance, seed, &b);
        EXPECT_TRUE(varied->ContentEquals(*ShipGenerator::Generate(ShipArchetype::Lance, seed, &rolled)));
        auto any = ShipGenerator::GenerateAny(seed, &b);
        EXPECT_TRUE(any->ContentEquals(*ShipGenerator::GenerateVaried(ShipGenerator::RollArchetype(seed), seed, &b)));
        // Compares just the start of the name, since the seed number and perhaps the wildcard
        // suffix follow it.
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
    const int seedsPerCase = 50;  // 300 seeds per class across the budgets
    int fallbacks = 0, results = 0, wildcards = 0;
    for (ShipArchetype a : kClasses)
        for (int credits : budgets) {
            const ShipBudget budget = WithCredits(credits);
            // Designs are judged by the budget the generator works with, so 6000 credits count as
            // 1000.
            const ShipBudget capped = ShipGenerator::Capped(&budget);
            for (int k = 0; k < seedsPerCase; ++k) {
                // Spreads the seeds widely, starting with negative ones, and shifts them by the
                // credits so that each budget gets a different set. The largest is near 130
                // million, well within an int.
                const int seed = k * 2654435 - 5000 + credits;
                for (bool forceWild : {false, true}) {
                    const bool wild = forceWild || ShipGenerator::IsWildcard(a, seed);
                    // Runs for k = 0, 4, up to 48, so 13 of the 50 seeds are built a second time
                    // as forced wildcards.
                    if (forceWild && k % 4 != 0) continue;  // a quarter of the seeds again as wildcards
                    GenerationTrace trace;
                    auto first = ShipGenerator::Generate(a, seed, &budget, wild, &trace);
                    // Called without a trace, so this also shows that recording one does not alter
                    // the design.
                    auto second = ShipGenerator::Generate(a, seed, &budget, wild);
                    ++results;
                    // Compares the cells in their stored order, which is stricter than having the
                    // same set of blocks.
                    ASSERT_EQ(first->Cells(), second->Cells()) << ArchetypeName(a) << " seed " << seed;
                    ASSERT_EQ(first->Name, second->Name);
                    ASSERT_EQ(first->Name, ShipGenerator::NameFor(a, seed, wild));
                    if (wild) {
                        ++wildcards;
                        ASSERT_FALSE(ShipGenerator::IsMirrorSymmetric(*first)) << ArchetypeName(a) << " " << seed;
                    }
                    // Comes after the name and wildcard checks, so fallbacks must pass those too.
                    // Only legality is waived, since a budget of 0 cannot pay for any ship.
                    if (trace.stage == GenerationStage::Fallback) {
                        ++fallbacks;
                        continue;
                    }
                    const BlueprintReport r = BlueprintValidator::Validate(*first, capped);
                    ASSERT_TRUE(r.IsLegal()) << ArchetypeName(a) << " seed " << seed << " credits " << credits
                                             << " issues " << static_cast<int>(r.issues);
                    // Over the hull cap only when the last full try or compact level was taken.
                    if (first->CountOf(VoxelType::Shell) > ShipGenerator::HullCap(a)) {
                        // Attempts count from zero within their stage, so the last ones are 15 for
                        // full plans and 11 for compact ones.
                        const int last = trace.stage == GenerationStage::FullPlan ? ShipGenerator::MaxAttempts - 1
                                                                                  : ShipGenerator::CompactLevels - 1;
                        ASSERT_EQ(trace.attempt, last);
                    }
                }
            }
        }
    // Forced runs alone give 6 classes x 6 budgets x 13 = 468 wildcards.
    EXPECT_GT(wildcards, 150);
    // The sweep makes 6 x 6 x 63 = 2268 results, so fewer than 756 may be fallbacks. The budget of
    // 0 accounts for a sixth of the runs, 378.
    EXPECT_LT(fallbacks, results / 3) << "most budgets build a real ship";
}
