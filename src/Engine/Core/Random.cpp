/*
 * Draws numbers from one process-wide xorshift state and separately computes gradient noise that
 * never touches that state. Each draw advances g_state through Step, so the number and order of
 * calls decide what later callers receive. Ranges with nothing to choose from take no step, while
 * the circle draws repeat until a point fits, so two runs stay level only by making the same calls
 * with the same arguments. A start-up hook restores the default seed before a scene is built.
 */
#include "Engine/Core/Random.h"

#include <array>
#include <cmath>

#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Engine {

namespace {

constexpr int32_t DefaultSeed = 0;

// Constant-initialised, so draws made during static initialisation already see the
// default sequence.
RandomState g_state = Random::StateForSeed(DefaultSeed);

// t needs the old x, so it is taken before the words shift down; w still holds its old value when
// it is mixed last.
uint32_t Step(RandomState& s) {
    uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

void ResetRandom() { Random::InitState(DefaultSeed); }
TESSARON_BEFORE_SCENE(ResetRandom);

constexpr float TwoPowMinus23 = 1.0f / 8388608.0f;
constexpr float TwoPowMinus24 = 1.0f / 16777216.0f;

}  // namespace

void Random::InitState(int32_t seed) { g_state = StateForSeed(seed); }

RandomState Random::State() { return g_state; }

void Random::SetState(const RandomState& state) {
    g_state = (state == RandomState{}) ? StateForSeed(DefaultSeed) : state;
}

uint32_t Random::NextUInt() { return Step(g_state); }

// Keeping 24 bits lets the integer fit a float exactly, so the largest result is 16777215/16777216
// and rounding can never lift it to 1.
float Random::Value() { return static_cast<float>(Step(g_state) >> 8) * TwoPowMinus24; }

float Random::Range(float min, float max) {
    if (!(max > min)) return min;
    float t = static_cast<float>(Step(g_state) >> 8) / 16777215.0f;
    // In double so that a span wider than the float range (e.g. -FLT_MAX..FLT_MAX) stays
    // finite; every operation is a single exactly rounded IEEE step.
    double r = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * static_cast<double>(t);
    return Mathf::Clamp(static_cast<float>(r), min, max);
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Subtracted in 64 bits because the span can exceed INT_MAX: the full int range gives
    // 4294967295, which still fits uint32_t.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - static_cast<int64_t>(min));
    // The high word of a 32x32 product: uses the generator's strong high bits, unlike %.
    uint64_t offset = (static_cast<uint64_t>(Step(g_state)) * span) >> 32;
    // For Range(0, 6), a word of 0x80000000 gives offset 3; the offset stays below span, which
    // keeps maxExclusive out.
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        float x = static_cast<float>(Step(g_state) >> 8) * TwoPowMinus23 - 1.0f;
        float y = static_cast<float>(Step(g_state) >> 8) * TwoPowMinus23 - 1.0f;
        // Points in the square's corners are rejected, since scaling them inwards would crowd the
        // disc unevenly; about 79% of tries pass.
        if (x * x + y * y < 1.0f) return {x, y};
    }
}

Vec2 Random::OnUnitCircle() {
    for (;;) {
        Vec2 p = InsideUnitCircle();
        float sq = p.x * p.x + p.y * p.y;
        // Points this close to the centre would give a direction dominated by the 2^-23 grid.
        if (sq >= 1.0f / 1048576.0f) {
            // len is at least 1/1024 here, so the division never meets zero.
            float len = std::sqrt(sq);
            return {p.x / len, p.y / len};
        }
    }
}

namespace {

constexpr std::array<uint8_t, 256> Permutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

constexpr bool IsPermutation(const std::array<uint8_t, 256>& p) {
    std::array<bool, 256> seen{};
    for (uint8_t v : p) {
        if (seen[v]) return false;
        seen[v] = true;
    }
    return true;
}
static_assert(IsPermutation(Permutation), "the noise table must hold every byte exactly once");

// The masks wrap the lattice, so xi + 1 = 256 reads entry 0 and the last cell joins the first.
int Hash(int xi, int yi) { return Permutation[(Permutation[xi & 255] + yi) & 255]; }

float Gradient(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return -x + y;
        case 2: return x - y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

// Slope and curvature are zero at 0 and 1, so neighbouring cells meet without a crease.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// The lattice cell (mod 256) and the offset inside it, without converting a huge float
// to int (undefined behaviour); fmod is exact.
void Split(float v, int& cell, float& frac) {
    float f = std::floor(v);
    frac = v - f;
    int c = static_cast<int>(std::fmod(f, 256.0f));
    // fmod keeps the sign of f: v = -0.25 gives f = -1, frac 0.75 and c = -1, stored as cell 255.
    cell = c < 0 ? c + 256 : c;
}

}  // namespace

float PerlinNoise(float x, float y) {
    // Infinity would reach the int cast in Split as NaN, which is undefined behaviour.
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    int xi, yi;
    float xf, yf;
    Split(x, xi, xf);
    Split(y, yi, yf);
    float u = Fade(xf), v = Fade(yf);
    // Each corner's gradient is applied to the offset from that corner, hence the - 1.0f on the
    // far sides.
    float n00 = Gradient(Hash(xi, yi), xf, yf);
    float n10 = Gradient(Hash(xi + 1, yi), xf - 1.0f, yf);
    float n01 = Gradient(Hash(xi, yi + 1), xf, yf - 1.0f);
    float n11 = Gradient(Hash(xi + 1, yi + 1), xf - 1.0f, yf - 1.0f);
    float nx0 = n00 + (n10 - n00) * u;
    float nx1 = n01 + (n11 - n01) * u;
    float n = nx0 + (nx1 - nx0) * v;
    return Mathf::Clamp01((n + 1.0f) * 0.5f);
}

}  // namespace Tessaron::Engine
