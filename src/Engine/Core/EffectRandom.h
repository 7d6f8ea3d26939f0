#pragma once
// A random generator that belongs to one effect: the same xorshift128 and the same draws as
// the global `Random`, but with a state of its own. Cosmetic draws (sparks, trails, particles)
// take from one of these, never from `Random`, whose sequence the online host and client must
// keep in step: an effect that draws per frame, or only on one machine, would move it.
#include <cmath>
#include <cstdint>

#include "Engine/Core/Math.h"
#include "Engine/Core/Random.h"

namespace Tessaron::Engine {

class EffectRandom {
public:
    explicit EffectRandom(int32_t seed = 0) : state_(Random::StateForSeed(seed)) {}
    void Reseed(int32_t seed) { state_ = Random::StateForSeed(seed); }
    const RandomState& State() const { return state_; }

    uint32_t NextUInt() {
        RandomState& s = state_;
        const uint32_t t = s.x ^ (s.x << 11);
        s.x = s.y;
        s.y = s.z;
        s.z = s.w;
        s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
        return s.w;
    }
    // [0, 1).
    float Value() { return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777216.0f); }
    // [min, max]; min without a draw when max <= min.
    float Range(float min, float max) {
        if (!(max > min)) return min;
        const float t = static_cast<float>(NextUInt() >> 8) / 16777215.0f;
        return Mathf::Clamp(min + (max - min) * t, min, max);
    }
    // [min, maxExclusive); min without a draw when the range is empty.
    int Range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - static_cast<int64_t>(min));
        const uint64_t offset = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
        return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
    }
    // Uniform in the open unit disc (rejection sampling).
    Vec2 InsideUnitCircle() {
        for (;;) {
            const float x = static_cast<float>(NextUInt() >> 8) * (1.0f / 8388608.0f) - 1.0f;
            const float y = static_cast<float>(NextUInt() >> 8) * (1.0f / 8388608.0f) - 1.0f;
            if (x * x + y * y < 1.0f) return {x, y};
        }
    }
    // Uniform on the unit sphere (rejection sampling in the cube).
    Vec3 OnUnitSphere() {
        for (;;) {
            const Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
            const float sq = glm::dot(p, p);
            if (sq > 1e-6f && sq <= 1.0f) return p / std::sqrt(sq);
        }
    }

private:
    RandomState state_;
};

}  // namespace Tessaron::Engine
