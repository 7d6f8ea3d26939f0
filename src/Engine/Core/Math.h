#pragma once
// Vectors, cells, colours and the scalar helpers game code calls. Floats are 32-bit on
// purpose: the generator and the online duel must compute the same values everywhere.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Tessaron::Engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Vec2i = glm::ivec2;
using Vec3i = glm::ivec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA in floats; components above 1 read as glow.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Vec4 ToVec4() const { return {r, g, b, a}; }
    static Color Lerp(const Color& a, const Color& b, float t);  // t clamped to 0..1
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Magenta() { return {1, 0, 1, 1}; }
};

// Strict ordering of cells (x, then y, then z) for the places that must walk cells in a
// fixed order.
struct CellLess {
    bool operator()(const Vec3i& a, const Vec3i& b) const {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.z < b.z;
    }
    bool operator()(const Vec2i& a, const Vec2i& b) const {
        if (a.x != b.x) return a.x < b.x;
        return a.y < b.y;
    }
};

// Hash for cells in unordered containers: only for lookups, never for iteration order.
struct CellHash {
    size_t operator()(const Vec3i& c) const {
        uint32_t h = static_cast<uint32_t>(c.x) * 73856093u;
        h ^= static_cast<uint32_t>(c.y) * 19349663u;
        h ^= static_cast<uint32_t>(c.z) * 83492791u;
        return h;
    }
    size_t operator()(const Vec2i& c) const {
        return (static_cast<uint32_t>(c.x) * 73856093u) ^ (static_cast<uint32_t>(c.y) * 19349663u);
    }
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float Epsilon = 1.401298e-45f;  // the smallest positive float

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// 0 when a == b, else (v - a) / (b - a) clamped to 0..1.
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
// Critically damped spring towards target; velocity is carried by the caller.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
// t wrapped into [0, length).
float Repeat(float t, float length);
float PingPong(float t, float length);
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
// Equal within a relative tolerance, or within a few float epsilons near zero.
bool Approximately(float a, float b);
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

// Round to the nearest integer with halves to the even neighbour. Every rule that
// rounds goes through here (never std::round, which sends halves away from zero).
float RoundHalfEven(float v);
double RoundHalfEven(double v);
int RoundToIntHalfEven(float v);
int FloorToInt(float v);
int CeilToInt(float v);
}  // namespace Mathf

// Vector helpers in the sense game code uses them.
float SignedAngle2D(Vec2 from, Vec2 to);  // degrees, counter-clockwise positive
Vec2 Rotate2D(Vec2 v, float degrees);
Vec2 ClampMagnitude(Vec2 v, float maxLength);
Vec3 ClampMagnitude(Vec3 v, float maxLength);
Vec2 SafeNormalize(Vec2 v);  // zero vector for a (near) zero input
Vec3 SafeNormalize(Vec3 v);
// Rotation about +z by an angle in degrees, the only rotation a planar body has.
Quat QuatFromZ(float degrees);
float ZAngleOf(const Quat& q);  // degrees in (-180, 180]
Quat QuatEuler(float xDeg, float yDeg, float zDeg);  // z, then x, then y, like the editor's

// Text of numbers in the invariant "C" locale, whatever the process locale is.
std::string FormatInvariant(double value, int decimals);
std::string ToString(const Vec3i& c);  // "(x, y, z)"
std::string ToString(const Vec2i& c);  // "(x, y)"

}  // namespace Tessaron::Engine
