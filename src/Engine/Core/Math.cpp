/*
 * Scalar, angle, vector, quaternion and text helpers, free of shared state: results depend on the
 * arguments alone, and SmoothDamp's velocity is kept by the caller. Public angles are in degrees
 * and are converted to radians at each trigonometric call. The angle helpers build on Repeat,
 * whose half-open range decides which end of a turn they return.
 */
#include "Engine/Core/Math.h"

#include <cfenv>
#include <cstdio>
#include <locale>
#include <sstream>

namespace Tessaron::Engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace Mathf {

float InverseLerp(float a, float b, float v) {
    // Avoids dividing by zero. A descending range works too: a = 10, b = 0, v = 2.5 gives -7.5 /
    // -10 = 0.75.
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    // Lands exactly on the target instead of stepping past it: from 9 towards 10 with maxDelta 3
    // gives 10. A negative maxDelta never gets here and moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// A critically damped spring step; the caller passes the same velocity back each time. From 0 to
// 10 at rest, with smoothTime 1, deltaTime 0.5 and ample maxSpeed: x = 1, exp = 0.368, temp = -10,
// output = 10 - 20 * 0.368 = 2.63, and velocity becomes 7.37.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A rational approximation of e^-x, which stays between 0 and 1 for any x >= 0.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // Limiting change moves the working target closer, which is why the real one was saved in
    // originalTo.
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True when the step passed the real target from either side, or began on it and did not rise
    // above it; the result then rests on the target with zero velocity.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = deltaTime > 0.0f ? (output - originalTo) / deltaTime : 0.0f;
    }
    return output;
}

float Repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    float r = Clamp(t - std::floor(t / length) * length, 0.0f, length);
    // A small negative t gives length - tiny, which rounds to length itself; that is the
    // same place as 0, and only 0 keeps the result inside [0, length).
    if (length > 0.0f && r >= length) r = 0.0f;
    return r;
}

float PingPong(float t, float length) {
    // With length 5, t = 7 stays 7 in the period of 10 and folds back to 5 - 2 = 3.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    // The shorter way round, in (-180, 180]: from 350 to 10, -340 wraps to 20; from 10 to 350, 340
    // becomes -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude; the floor keeps it above zero, so two zeros
    // pass the strict comparison.
    float scale = std::max(std::max(std::fabs(a), std::fabs(b)), 1e-6f);
    return std::fabs(b - a) < scale * 1e-6f || std::fabs(b - a) < Epsilon * 8.0f;
}

// nearbyint rounds in the current rounding mode, which we never change from
// round-to-nearest-even.
float RoundHalfEven(float v) { return std::nearbyint(v); }
double RoundHalfEven(double v) { return std::nearbyint(v); }
int RoundToIntHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }
// The cast alone cuts towards zero, so -0.5 would give 0 where floor gives -1. The value must fit
// an int.
int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }

}  // namespace Mathf

float SignedAngle2D(Vec2 from, Vec2 to) {
    // Cross product over dot product, so neither vector needs unit length; counterclockwise is
    // positive, and (1, 0) to (0, 1) gives 90.
    return std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y) * Mathf::Rad2Deg;
}

Vec2 Rotate2D(Vec2 v, float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec2 ClampMagnitude(Vec2 v, float maxLength) {
    float sq = glm::dot(v, v);
    // Comparing squares spares the root for vectors already short enough. (3, 4) with limit 2 has
    // 25 > 4 and is scaled by 2 / 5 to (1.2, 1.6).
    if (sq > maxLength * maxLength && sq > 0.0f) return v * (maxLength / std::sqrt(sq));
    return v;
}

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
    float sq = glm::dot(v, v);
    if (sq > maxLength * maxLength && sq > 0.0f) return v * (maxLength / std::sqrt(sq));
    return v;
}

Vec2 SafeNormalize(Vec2 v) {
    float m = std::sqrt(glm::dot(v, v));
    // Shorter vectors give zero, so callers must be ready for a result that is not unit length.
    return m > 1e-5f ? v / m : Vec2(0.0f);
}

Vec3 SafeNormalize(Vec3 v) {
    float m = std::sqrt(glm::dot(v, v));
    return m > 1e-5f ? v / m : Vec3(0.0f);
}

Quat QuatFromZ(float degrees) { return glm::angleAxis(degrees * Mathf::Deg2Rad, Vec3(0, 0, 1)); }

float ZAngleOf(const Quat& q) {
    Vec3 right = q * Vec3(1, 0, 0);
    float degrees = std::atan2(right.y, right.x) * Mathf::Rad2Deg;
    // atan2 reaches -pi (a half turn whose y came out as -0 or a rounding-level negative);
    // the half turn is +180 in (-180, 180].
    return degrees <= -180.0f ? degrees + 360.0f : degrees;
}

Quat QuatEuler(float xDeg, float yDeg, float zDeg) {
    Quat qx = glm::angleAxis(xDeg * Mathf::Deg2Rad, Vec3(1, 0, 0));
    Quat qy = glm::angleAxis(yDeg * Mathf::Deg2Rad, Vec3(0, 1, 0));
    Quat qz = glm::angleAxis(zDeg * Mathf::Deg2Rad, Vec3(0, 0, 1));
    // The rightmost factor acts first: a vector turns about Z, then X, then Y. Another order gives
    // another rotation.
    return qy * qx * qz;
}

std::string FormatInvariant(double value, int decimals) {
    std::ostringstream s;
    // The classic locale fixes the decimal point and leaves out digit grouping whatever the global
    // locale: 1234.5 with 2 decimals gives 1234.50.
    s.imbue(std::locale::classic());
    s.setf(std::ios::fixed);
    s.precision(decimals < 0 ? 0 : decimals);
    s << value;
    return s.str();
}

std::string ToString(const Vec3i& c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ")";
}

std::string ToString(const Vec2i& c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

}  // namespace Tessaron::Engine
