#include "Dynamics/Pilot/AiSteering.h"

#include <algorithm>
#include <cmath>

namespace Tessaron::Dynamics {

using Engine::Vec2;
namespace Mathf = Engine::Mathf;

namespace {

float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float Length(Vec2 v) { return std::sqrt(Dot(v, v)); }

Vec2 Normalised(Vec2 v) {
    const float len = Length(v);
    return len > 0.0f ? Vec2(v.x / len, v.y / len) : Vec2(0.0f, 0.0f);
}

}  // namespace

Vec2 AiSteering::Intercept(Vec2 toTarget, Vec2 targetVelocity, float shotSpeed, float& time) {
    const Vec2 d = toTarget;
    const Vec2 v = targetVelocity;
    const float s = shotSpeed;
    time = -1.0f;

    // Aim straight at the target when no meeting lies ahead.
    auto fallback = [&]() {
        time = s > 0.0f ? Length(d) / s : Mathf::Infinity;
        return d;
    };

    // |d + v t| = s t, squared: a t^2 + c t + b = 0.
    const float a = Dot(v, v) - s * s;
    const float b = Dot(d, d);
    const float c = 2.0f * Dot(d, v);

    float t;
    if (std::fabs(a) < 0.0001f) {
        // Target about as fast as the shot: the equation is linear and only a closing target
        // can be caught.
        if (!(c < -0.000001f)) return fallback();
        t = -b / c;
    } else {
        const float disc = c * c - 4.0f * a * b;
        if (!(disc >= 0.0f)) return fallback();  // negative or not a number
        const float root = std::sqrt(disc);
        const float t1 = (-c - root) / (2.0f * a);
        const float t2 = (root - c) / (2.0f * a);
        t = (t1 > 0.0f && t2 > 0.0f) ? std::min(t1, t2) : std::max(t1, t2);
    }

    time = t;
    if (t <= 0.0f) return fallback();
    return d + v * t;
}

float AiSteering::TurnInput(Vec2 forward, Vec2 desired, float fullTurnAngle) {
    const float dd = Dot(desired, desired);
    if (dd < 0.00000001f) return 0.0f;

    const float ff = Dot(forward, forward);
    const float product = ff * dd;
    float angle = 0.0f;
    if (!(product < 1e-30f)) {
        const float cosine = Mathf::Clamp(Dot(forward, desired) / std::sqrt(product), -1.0f, 1.0f);
        angle = std::acos(cosine) * 57.29578f;
    }
    // Exactly behind the nose the cross product is 0 and counts as counter-clockwise.
    if (!(Cross(forward, desired) >= 0.0f)) angle = -angle;

    return -Mathf::Clamp(angle / std::max(fullTurnAngle, 0.01f), -1.0f, 1.0f);
}

float AiSteering::Periapsis(Vec2 offset, Vec2 velocity, float gravitationalParameter) {
    const float mu = gravitationalParameter;
    const float r = Length(offset);
    if (mu <= 0.0f || r < 0.0001f) return r;

    const float h = Cross(offset, velocity);  // specific angular momentum
    const float energy = Dot(velocity, velocity) / 2.0f - mu / r;
    const float h2 = h * h;
    const float e = std::sqrt(std::max(1.0f + 2.0f * energy * h2 / (mu * mu), 0.0f));
    return h2 / (mu * (1.0f + e));
}

Vec2 AiSteering::EscapeDirection(Vec2 offset, Vec2 velocity) {
    if (Dot(offset, offset) < 0.00000001f) return Vec2(0.0f, 1.0f);

    const Vec2 n = Normalised(offset);
    // Climb out along the way the ship already goes round, rather than braking against it.
    const Vec2 t = Cross(offset, velocity) < 0.0f ? Vec2(n.y, -n.x) : Vec2(-n.y, n.x);
    return Normalised(n * 0.6f + t * 0.8f);
}

bool AiSteering::SegmentHitsCircle(Vec2 start, Vec2 end, Vec2 centre, float radius) {
    const Vec2 d = end - start;
    const float dd = Dot(d, d);
    float u = 0.0f;
    if (dd > 0.00000001f) u = Mathf::Clamp(Dot(d, centre - start) / dd, 0.0f, 1.0f);
    const Vec2 nearest = start + d * u;
    const Vec2 gap = nearest - centre;
    return Dot(gap, gap) < radius * radius;
}

Vec2 AiSteering::Rotate(Vec2 direction, float degrees) {
    const float a = degrees * Mathf::PI / 180.0f;
    const float cosA = std::cos(a);
    const float sinA = std::sin(a);
    return Vec2(direction.x * cosA - direction.y * sinA, direction.x * sinA + direction.y * cosA);
}

float AiSteering::ClosestApproach(Vec2 offset, Vec2 relativeVelocity, float& time) {
    const float w = Dot(relativeVelocity, relativeVelocity);
    float t = 0.0f;
    if (w > 0.000001f) t = std::max(0.0f, -Dot(offset, relativeVelocity) / w);
    time = t;
    return Length(offset + relativeVelocity * t);
}

}  // namespace Tessaron::Dynamics
