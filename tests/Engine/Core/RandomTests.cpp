/*
 * Pins the random generator and the Perlin noise to known values, then checks their ranges,
 * distribution and edge inputs. The generator is static state shared by the tests, so each test
 * that draws seeds or sets it first and does not depend on the order they run in. Some tests
 * compare the whole state before and after a call, since a draw consumed unnoticed would shift
 * every number after it. Noise is tested as a plain function of position.
 */
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Core/Random.h"
#include "Engine/Core/StartupHooks.h"

using namespace Tessaron::Engine;

TEST(Random, CoreStepMatchesPublishedXorshift128Sequence) {
    // The reference state and first outputs of Marsaglia's "Xorshift RNGs" (2003).
    Random::SetState({123456789u, 362436069u, 521288629u, 88675123u});
    const uint32_t expected[] = {3701687786u, 458299110u, 2500872618u, 3633119408u, 516391518u};
    for (uint32_t e : expected) EXPECT_EQ(Random::NextUInt(), e);
}

TEST(Random, SeedingIsPinnedBecauseHostAndClientMustAgree) {
    // Worked out independently from the algorithm written in Random.h; a change here
    // breaks online play between builds.
    struct Case {
        int32_t seed;
        RandomState state;
        uint32_t first[4];
    };
    const Case cases[] = {
        {0, {2462723854u, 1020716019u, 454327756u, 1275600319u}, {2407135599u, 70998536u, 3162094942u, 2962270859u}},
        {12345, {1200724404u, 818072533u, 996137225u, 2397394836u}, {1165108165u, 1674106077u, 2795167292u, 40330380u}},
        {-7, {2789948889u, 577849021u, 1798549951u, 3205503640u}, {1078615382u, 3903242060u, 518935982u, 555042865u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        Random::InitState(c.seed);
        // The state is checked before the draws, which advance it; a failure then tells whether
        // the seeding or the step has changed.
        EXPECT_EQ(Random::State(), c.state);
        for (uint32_t e : c.first) EXPECT_EQ(Random::NextUInt(), e);
    }
    // Reseeding gives Value the same first word as the 12345 row. Dropping 8 of its 32 bits leaves
    // 24, as many as a float's significand holds, so exact equality is fair.
    Random::InitState(12345);
    EXPECT_EQ(Random::Value(), 0.27127283811569214f);  // (1165108165 >> 8) / 2^24, exact
}

TEST(Random, ReseedingRepeatsAndStateResumes) {
    Random::InitState(99);
    std::vector<float> a;
    for (int i = 0; i < 50; ++i) a.push_back(Random::Value());
    Random::InitState(99);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(Random::Value(), a[i]);
    // Taken after 25 draws. The reseed with 5 then disturbs the generator, so the remaining 25
    // values match only if SetState brings back the full state.
    RandomState mid = Random::State();
    Random::InitState(5);
    Random::Value();
    Random::SetState(mid);
    for (int i = 25; i < 50; ++i) EXPECT_EQ(Random::Value(), a[i]);

    // An all-zero state would be stuck at zero forever.
    Random::SetState({});
    // The zero state is replaced by that of seed 0, not by whatever was set before.
    EXPECT_EQ(Random::State(), Random::StateForSeed(0));
}

TEST(Random, NeighbouringSeedsStartUnrelated) {
    // Round seeds are often consecutive; their first draws must not track each other.
    int close = 0;
    // Two independent uniform values lie within 0.01 of each other about 2% of the time, hence 4
    // in 200 pairs; the limit of 12 leaves room for chance.
    for (int32_t seed = 0; seed < 200; ++seed) {
        Random::InitState(seed);
        float a = Random::Value();
        Random::InitState(seed + 1);
        float b = Random::Value();
        if (std::fabs(a - b) < 0.01f) ++close;
    }
    EXPECT_LT(close, 12);  // about 4 expected by chance
}

TEST(Random, ValueIsOnTheTwoPow24GridInsideHalfOpenUnitInterval) {
    Random::InitState(3);
    double sum = 0;
    const int n = 100000;
    for (int i = 0; i < n; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        // Multiplying by 2^24 changes only the exponent, so it is exact, and a whole result shows
        // that the value is k / 2^24.
        float scaled = v * 16777216.0f;
        ASSERT_EQ(scaled, std::floor(scaled));
        sum += v;
    }
    // The standard error of this mean is about 0.0009, so the tolerance is more than five times
    // that.
    EXPECT_NEAR(sum / n, 0.5, 0.005);
}

TEST(Random, IntRangeExcludesTopAndEmptyRangesDrawNothing) {
    Random::InitState(11);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 6u);

    for (int i = 0; i < 1000; ++i) {
        // The width here is 2^32 - 1, which overflows a signed int, so the subtraction has to be
        // done in unsigned or wider arithmetic.
        int v = Random::Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        ASSERT_LT(v, std::numeric_limits<int>::max());
    }
    EXPECT_EQ(Random::Range(0, 1), 0);

    struct Empty {
        int min, max;
    };
    // Reversed bounds count as empty too: 5 to 3 returns 5, the min.
    for (Empty e : {Empty{5, 5}, Empty{5, 3}, Empty{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}}) {
        RandomState before = Random::State();
        EXPECT_EQ(Random::Range(e.min, e.max), e.min);
        EXPECT_EQ(Random::State(), before) << "an empty range must not consume a draw";
    }
}

TEST(Random, FloatRangeStaysInsideBoundsAndEmptyRangesDrawNothing) {
    Random::InitState(21);
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 20000; ++i) {
        float v = Random::Range(2.0f, 3.0f);
        ASSERT_GE(v, 2.0f);
        // Unlike the int overload, the top itself is accepted: in float, 2 plus a value just under
        // 1 can round to 3.
        ASSERT_LE(v, 3.0f);
        lo = std::min(lo, v - 2.0f);
        hi = std::max(hi, v - 2.0f);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);

    const float big = std::numeric_limits<float>::max();
    for (int i = 0; i < 100; ++i) {
        // The width, big minus -big, is infinite in float, so a result built on that difference
        // would not be finite.
        float v = Random::Range(-big, big);
        ASSERT_TRUE(std::isfinite(v));
    }

    // A NaN top is treated like an empty range: min comes back and the state stays put.
    for (auto [min, max] : {std::pair{4.0f, 4.0f}, std::pair{4.0f, -1.0f}, std::pair{4.0f, std::nanf("")}}) {
        RandomState before = Random::State();
        EXPECT_EQ(Random::Range(min, max), min);
        EXPECT_EQ(Random::State(), before);
    }
}

TEST(Random, UnitCirclePointsAreUniformInsideAndUnitOnRim) {
    Random::InitState(8);
    const int n = 40000;
    int inner = 0, right = 0, up = 0;
    for (int i = 0; i < n; ++i) {
        Vec2 p = Random::InsideUnitCircle();
        float sq = p.x * p.x + p.y * p.y;
        ASSERT_LT(sq, 1.0f);
        if (sq < 0.25f) ++inner;  // radius 0.5 holds a quarter of the area
        if (p.x > 0) ++right;
        if (p.y > 0) ++up;
    }
    // Drawing a uniform radius and angle would put half the points inside radius 0.5, so this
    // catches points crowding the centre.
    EXPECT_NEAR(inner / double(n), 0.25, 0.01);
    EXPECT_NEAR(right / double(n), 0.5, 0.01);
    EXPECT_NEAR(up / double(n), 0.5, 0.01);

    for (int i = 0; i < 1000; ++i) {
        Vec2 d = Random::OnUnitCircle();
        ASSERT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 1.0f, 1e-6f);
    }
}

TEST(Random, BeforeSceneHookRestoresTheDefaultSequence) {
    Random::InitState(777);
    Random::Value();
    // Runs the hooks without loading a scene; the sequence begun with 777 must not carry on.
    StartupHooks::RunBeforeScene();
    EXPECT_EQ(Random::State(), Random::StateForSeed(0));
}

TEST(PerlinNoise, IsHalfOnLatticeAndPinnedBetween) {
    // Gradient noise is zero at integer points, which maps to 0.5 here. Floats near 1e9 are all
    // whole numbers, so that point is on the lattice as well.
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, std::pair{3.0f, -7.0f}, std::pair{-256.0f, 1000.0f}, std::pair{1e9f, -1e9f}})
        EXPECT_EQ(PerlinNoise(x, y), 0.5f) << x << ", " << y;

    // From an independent double-precision model of the documented algorithm.
    struct Case {
        float x, y;
        double value;
    };
    // The coordinates are multiples of 1/16 and exact in float, so the tolerance only has to cover
    // rounding inside the function.
    for (Case c : {Case{0.25f, 0.75f, 0.37232112884521484}, Case{3.5f, -2.25f, 0.512939453125},
                   Case{-10.125f, 7.625f, 0.6794088874012232}, Case{100.3125f, -55.5f, 0.34718552231788635}})
        EXPECT_NEAR(PerlinNoise(c.x, c.y), c.value, 2e-6) << c.x << ", " << c.y;
}

TEST(PerlinNoise, StaysInUnitRangeVariesSmoothlyAndRepeatsEvery256) {
    float lo = 1.0f, hi = 0.0f;
    for (int i = -200; i < 200; ++i) {
        for (int j = -200; j < 200; j += 7) {
            float x = i * 0.173f, y = j * 0.291f;
            float n = PerlinNoise(x, y);
            ASSERT_GE(n, 0.0f);
            ASSERT_LE(n, 1.0f);
            lo = std::min(lo, n);
            hi = std::max(hi, n);
            // The gradient is bounded by a few units, so a 1e-3 step moves it little.
            ASSERT_LT(std::fabs(PerlinNoise(x + 1e-3f, y) - n), 0.01f);
            ASSERT_LT(std::fabs(PerlinNoise(x, y + 1e-3f) - n), 0.01f);
        }
    }
    // Rules out a function that stays in range and smooth merely by hovering near 0.5.
    EXPECT_LT(lo, 0.2f);
    EXPECT_GT(hi, 0.8f);
    // Both shifts are multiples of 256 and leave the fractions .25 and .625 exact in float, so the
    // results can be compared for equality.
    EXPECT_EQ(PerlinNoise(1.25f, 2.625f), PerlinNoise(1.25f + 256.0f, 2.625f - 512.0f));
}

TEST(PerlinNoise, NonFiniteAndHugeInputsAreHarmless) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(PerlinNoise(std::nanf(""), 1.0f), 0.5f);
    EXPECT_EQ(PerlinNoise(1.0f, inf), 0.5f);
    // Finite, but far beyond a 64-bit integer: casting it directly to a cell index would be
    // undefined.
    float n = PerlinNoise(3e38f, -3e38f);
    EXPECT_GE(n, 0.0f);
    EXPECT_LE(n, 1.0f);
}
