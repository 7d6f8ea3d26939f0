#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Core/SeededRandom.h"

using Tessaron::Engine::SeededRandom;

namespace {

// A second, deliberately plain rendering of the subtractive method: 64-bit arithmetic
// reduced to a 32-bit two's-complement word by hand after every subtraction, then the
// usual "add the modulus when negative" fix. Any slip in the wrapping of the real one
// (the seed base minus a large seed goes negative) shows up as a mismatch.
class ReferenceSubtractive {
public:
    explicit ReferenceSubtractive(int64_t seed) {
        const int64_t big = 2147483647, base = 161803398;
        int64_t s = seed < 0 ? -seed : seed;
        if (s > big) s = big;  // only the lowest int32 is larger
        int64_t mj = base - s;
        t[55] = mj;
        int64_t mk = 1;
        for (int i = 1; i < 55; ++i) {
            int ii = (21 * i) % 55;
            t[ii] = mk;
            mk = Word(mj - mk);
            if (mk < 0) mk = Word(mk + big);
            mj = t[ii];
        }
        for (int k = 1; k < 5; ++k)
            for (int i = 1; i < 56; ++i) {
                int64_t v = Word(t[i] - t[1 + (i + 30) % 55]);
                if (v < 0) v = Word(v + big);
                t[i] = v;
            }
    }
    double Next() {
        const int64_t big = 2147483647;
        if (++a >= 56) a = 1;
        if (++b >= 56) b = 1;
        int64_t v = Word(t[a] - t[b]);
        if (v == big) v--;
        if (v < 0) v = Word(v + big);
        t[a] = v;
        return static_cast<double>(v) / static_cast<double>(big);
    }

private:
    static int64_t Word(int64_t v) {
        v &= 0xffffffffLL;
        return v >= 0x80000000LL ? v - 0x100000000LL : v;
    }
    int64_t t[56] = {};
    int a = 0, b = 21;
};

}  // namespace

TEST(SeededRandom, MatchesAPlainSecondRenderingForManySeeds) {
    const std::vector<int32_t> seeds = {0, 1, -1, 7, 42, 161803398, 161803399, -161803399, 1000000007,
                                        2147483647, -2147483647, INT32_MIN, 123456789, -987654321};
    for (int32_t seed : seeds) {
        SeededRandom r(seed);
        ReferenceSubtractive ref(seed);
        for (int i = 0; i < 2000; ++i) {
            const double expected = ref.Next();
            ASSERT_DOUBLE_EQ(r.Sample(), expected) << "seed " << seed << " step " << i;
        }
    }
}

TEST(SeededRandom, FirstSamplesOfSeedZero) {
    // The well-known first samples of this generator for seed 0: they pin the seeding
    // passes, the lag pair (0, 21) and the scale 1 / (2^31 - 1) against outside figures,
    // not only against the second rendering above.
    SeededRandom r(0);
    EXPECT_NEAR(r.Sample(), 0.7262432699679598, 1e-15);
    EXPECT_NEAR(r.Sample(), 0.8173253595909687, 1e-15);
    EXPECT_NEAR(r.Sample(), 0.7680226893946634, 1e-15);
}

TEST(SeededRandom, SignOfSeedDoesNotMatterAndLowestSeedIsHighest) {
    SeededRandom a(12345), b(-12345), lo(INT32_MIN), hi(INT32_MAX);
    for (int i = 0; i < 500; ++i) {
        EXPECT_EQ(a.Sample(), b.Sample());
        EXPECT_EQ(lo.Sample(), hi.Sample());
    }
    SeededRandom c(12345), d(12346);
    int same = 0;
    for (int i = 0; i < 100; ++i) same += c.Sample() == d.Sample();
    EXPECT_LT(same, 5);
}

TEST(SeededRandom, SamplesStayInRangeAndIntegersFollowTheSample) {
    for (int32_t seed : {3, -99, 2000000000}) {
        SeededRandom r(seed), twin(seed);
        for (int i = 0; i < 5000; ++i) {
            const double s = twin.Sample();
            ASSERT_GE(s, 0.0);
            ASSERT_LT(s, 1.0);
            switch (i % 4) {
                case 0: ASSERT_EQ(r.Next(7), static_cast<int>(s * 7)); break;
                case 1: ASSERT_EQ(r.Next(-1, 3), -1 + static_cast<int>(s * 4)); break;
                case 2: ASSERT_EQ(r.NextDouble(), s); break;
                default: {
                    const int v = r.Next(5, 9);
                    ASSERT_EQ(v, 5 + static_cast<int>(s * 4));
                    ASSERT_GE(v, 5);
                    ASSERT_LT(v, 9);
                }
            }
        }
    }
}

TEST(SeededRandom, DegenerateRangesStillTakeAStep) {
    SeededRandom r(77), twin(77);
    EXPECT_EQ(r.Next(4, 5), 4);
    EXPECT_EQ(r.Next(4, 4), 4);
    EXPECT_EQ(r.Next(0), 0);
    twin.Sample();
    twin.Sample();
    twin.Sample();
    EXPECT_EQ(r.Sample(), twin.Sample());
    // The whole int32 range: the span is worked out in 64 bits rather than overflowing.
    SeededRandom w(5), wt(5);
    const int v = w.Next(INT32_MIN, INT32_MAX);
    EXPECT_EQ(v, static_cast<int32_t>(static_cast<int64_t>(wt.Sample() * 4294967295.0) + INT32_MIN));
}
