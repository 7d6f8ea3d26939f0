#pragma once
// The engine's global random generator and smooth 2D noise. The online host and client
// reseed it alike at each round start and must then draw the same numbers, so every step
// below is integer arithmetic or exact float arithmetic; no platform generator is used.
//
// Generator: Marsaglia's xorshift128 on four unsigned 32-bit words (x, y, z, w):
//     t = x ^ (x << 11); x = y; y = z; z = w; w = w ^ (w >> 19) ^ t ^ (t >> 8); yield w
// Seeding, InitState(seed), all unsigned 32-bit wrapping arithmetic: with k = uint32(seed),
// the words x, y, z, w are Mix(k + 0x9E3779B9 * i) for i = 1, 2, 3, 4, where Mix is
// MurmurHash3's finaliser:
//     h ^= h >> 16; h *= 0x85EBCA6B; h ^= h >> 13; h *= 0xC2B2AE35; h ^= h >> 16
// Mix is a bijection with Mix(0) = 0 and the four inputs differ, so the state is never
// all zero; neighbouring seeds (round 1, 2, 3, ...) start far apart, which plain
// multiply-and-add seeding does not give xorshift. The state at process start and after
// every "before scene" start-up hook is that of InitState(0).
// Draws, each taking exactly one step unless said:
//     Value()            (u >> 8) * 2^-24: a multiple of 2^-24 in [0, 1)
//     Range(min, max)    t = (u >> 8) / 16777215 in [0, 1]; min + (max - min) * t computed
//                        in double, rounded to float and clamped to [min, max]. When
//                        max <= min (or either is NaN): min, without a step.
//     Range(min, maxEx)  min + ((uint64(u) * uint32(maxEx - min)) >> 32), in [min, maxEx).
//                        When maxEx <= min: min, without a step.
//     InsideUnitCircle() x = (u1 >> 8) * 2^-23 - 1, y likewise from the next step; repeated
//                        until x*x + y*y < 1 (two steps per try; uniform in the open disc)
//     OnUnitCircle()     an InsideUnitCircle() point with x*x + y*y >= 2^-20, divided by
//                        its length (sqrt is exactly rounded everywhere)
#include <cstdint>

#include "Engine/Core/Math.h"

namespace Tessaron::Engine {

struct RandomState {
    uint32_t x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const RandomState&) const = default;
};

class Random {
public:
    static void InitState(int32_t seed);
    static RandomState State();
    // For saving a draw sequence and resuming it later; an all-zero state (which would
    // yield only zeros) is replaced by that of InitState(0).
    static void SetState(const RandomState& state);

    static float Value();
    static float Range(float min, float max);
    static int Range(int min, int maxExclusive);
    static Vec2 InsideUnitCircle();
    static Vec2 OnUnitCircle();

    // The raw next 32-bit word of the sequence.
    static uint32_t NextUInt();

    static constexpr uint32_t Mix(uint32_t h) {
        h ^= h >> 16;
        h *= 0x85EBCA6Bu;
        h ^= h >> 13;
        h *= 0xC2B2AE35u;
        h ^= h >> 16;
        return h;
    }
    static constexpr RandomState StateForSeed(int32_t seed) {
        uint32_t k = static_cast<uint32_t>(seed);
        return {Mix(k + 0x9E3779B9u), Mix(k + 2u * 0x9E3779B9u), Mix(k + 3u * 0x9E3779B9u), Mix(k + 4u * 0x9E3779B9u)};
    }
};

// Classic 2D gradient noise (Perlin's 2002 permutation table, gradients (+-1, +-1),
// (+-1, 0), (0, +-1) picked by hash & 7, quintic fade 6t^5 - 15t^4 + 10t^3), remapped
// from [-1, 1] to [0, 1] by (n + 1) / 2 and clamped. It is 0.5 at every integer lattice
// point, repeats every 256 units, and is 0.5 for a non-finite input.
float PerlinNoise(float x, float y);

}  // namespace Tessaron::Engine
