#pragma once
// The seeded pseudo-random generator that ship generation draws from: a lagged
// subtractive generator over a 55-entry table (Knuth's subtractive method in its common
// form, modulus 2^31 - 1). The same seed gives the same sequence on every machine, so a
// design rolled from a seed is the same wherever it is rolled. The engine's global random
// generator is a different thing and must never be used where a seed decides the result.
#include <cstdint>

namespace Tessaron::Engine {

class SeededRandom {
public:
    static constexpr int32_t Modulus = 2147483647;  // MBIG: int32 max
    static constexpr int32_t SeedBase = 161803398;  // MSEED

    // Only the seed's magnitude counts: s and -s give one sequence, and the lowest int32
    // (which has no positive counterpart) counts as the highest.
    explicit SeededRandom(int32_t seed);

    // The next sample in [0, 1).
    double Sample();
    // Next integer in [0, n): integer part of Sample() x n. A non-positive n gives 0 (the
    // step is still taken).
    int32_t Next(int32_t n);
    // Next integer in [a, b): a + integer part of Sample() x (b - a). b <= a gives a (the
    // step is still taken).
    int32_t Next(int32_t a, int32_t b);
    // The next sample in [0, 1), the same as Sample().
    double NextDouble() { return Sample(); }

private:
    int32_t NextRaw();

    int32_t table_[56] = {};
    int inext_ = 0;
    int inextp_ = 21;
};

}  // namespace Tessaron::Engine
