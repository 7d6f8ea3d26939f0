/*
 * Pins the edge behaviour of the scalar helpers, the quaternion heading conversion and number
 * formatting, mostly as tables of inputs and expected values run through one loop. The angle tests
 * share one convention: results lie above -180 and go up to 180 inclusive. The formatting tests
 * run the same expectations under a foreign C++ locale and then a foreign C locale, with a guard
 * that puts both global locales back for the tests that follow.
 */
#include <clocale>
#include <cmath>
#include <locale>
#include <string>

#include <gtest/gtest.h>

#include "Engine/Core/Math.h"

using namespace Tessaron::Engine;

TEST(Mathf, RoundHalfEvenSendsHalvesToTheEvenNeighbour) {
    struct Case {
        float in, out;
    };
    // Exact ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, while the floats one
    // step off a tie, 0.49999997 and 2.5000002, round normally. At 8388609 (2^23 + 1) no fraction
    // bits are left: adding 0.5 and flooring would give 8388610.
    const Case cases[] = {{0.5f, 0.0f},  {1.5f, 2.0f},   {2.5f, 2.0f},  {3.5f, 4.0f},        {-0.5f, -0.0f},
                          {-1.5f, -2.0f}, {-2.5f, -2.0f}, {0.49999997f, 0.0f}, {2.5000002f, 3.0f}, {-7.25f, -7.0f},
                          {8388609.0f, 8388609.0f}};
    for (Case c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Mathf::RoundHalfEven(c.in), c.out);
        // -0 and +0 compare equal, so the sign bit needs its own check: -0.5 must give -0.
        EXPECT_EQ(std::signbit(Mathf::RoundHalfEven(c.in)), std::signbit(c.out));
        EXPECT_EQ(Mathf::RoundHalfEven(static_cast<double>(c.in)), static_cast<double>(c.out));
        EXPECT_EQ(Mathf::RoundToIntHalfEven(c.in), static_cast<int>(c.out));
    }
}

TEST(Mathf, RepeatWrapsIntoHalfOpenRange) {
    struct Case {
        float t, length, out;
    };
    // Negative input wraps from the top: -1 in 3 gives 2, and -3 gives 0, not 3. A zero length
    // yields 0.
    const Case cases[] = {{5, 3, 2}, {-1, 3, 2}, {3, 3, 0}, {-3, 3, 0}, {0, 3, 0}, {725, 360, 5}, {7, 0, 0}};
    for (Case c : cases) EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.out) << c.t << " in " << c.length;

    // A tiny negative value lands on length itself in float; it must wrap to 0 instead.
    for (float t : {-1e-6f, -1e-20f, -360.00001f}) {
        float r = Mathf::Repeat(t, 360.0f);
        EXPECT_GE(r, 0.0f) << t;
        EXPECT_LT(r, 360.0f) << t;
    }
}

TEST(Mathf, DeltaAngleIsShortestSignedDifference) {
    struct Case {
        float from, to, out;
    };
    // The raw difference is reduced by whole turns: 350 to 10 is -340, which becomes 20. Half a
    // turn has two signed answers, and +180 is the one expected whichever way it is asked.
    const Case cases[] = {{0, 90, 90},    {0, 270, -90},  {0, 180, 180},  {0, -180, 180}, {180, 0, 180},
                          {350, 10, 20},  {10, 350, -20}, {10, 370, 0},   {0, 540, 180},  {-720, 45, 45},
                          {90, -90, 180}, {0, 179, 179},  {0, 181, -179}, {0, -1e-6f, 0}};
    for (Case c : cases) {
        float d = Mathf::DeltaAngle(c.from, c.to);
        EXPECT_NEAR(d, c.out, 1e-4f) << c.from << " -> " << c.to;
        EXPECT_GT(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(Mathf, MoveTowardsAndInverseLerp) {
    struct Move {
        float current, target, maxDelta, out;
    };
    for (Move m : {Move{0, 10, 3, 3}, Move{0, -10, 3, -3}, Move{9, 10, 3, 10}, Move{10, 10, 0, 10}, Move{-2, -1, 1, -1}})
        EXPECT_EQ(Mathf::MoveTowards(m.current, m.target, m.maxDelta), m.out) << m.current << " -> " << m.target;

    struct Inv {
        float a, b, v, out;
    };
    // The range may run backwards: from 10 to 0, the value 2 lies 0.8 of the way. Values outside
    // clamp to 0 or 1, and a range of zero width gives 0.
    for (Inv c : {Inv{0, 10, 5, 0.5f}, Inv{10, 0, 2, 0.8f}, Inv{0, 10, -5, 0}, Inv{0, 10, 15, 1}, Inv{3, 3, 3, 0},
                  Inv{3, 3, 9, 0}})
        EXPECT_FLOAT_EQ(Mathf::InverseLerp(c.a, c.b, c.v), c.out) << c.a << ".." << c.b << " at " << c.v;
}

TEST(Math, ZAngleRoundTripsThroughQuaternionWithinHalfOpenRange) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {{0, 0},     {45, 45},   {90, 90},     {179, 179},   {180, 180}, {-180, 180},
                          {-179, -179}, {-90, -90}, {270, -90}, {360, 0},   {540, 180}, {-540, 180}};
    for (Case c : cases) {
        float a = ZAngleOf(QuatFromZ(c.in));
        // -179.99998 and 180 are the same heading; -180 itself is out of range.
        EXPECT_NEAR(Mathf::DeltaAngle(a, c.out), 0.0f, 1e-3f) << c.in << " gave " << a;
        // The comparison above would accept -180 as equal to 180, so the open lower end is
        // asserted separately.
        EXPECT_GT(a, -180.0f) << c.in;
        EXPECT_LE(a, 180.0f) << c.in;
    }
    // Counter-clockwise positive: +90 turns +x onto +y.
    Vec3 v = QuatFromZ(90.0f) * Vec3(1, 0, 0);
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
}

namespace {
// A locale that writes numbers the way much of Europe does: comma decimals, dot groups.
struct EuropeanNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // One byte of value 3 groups digits in threes, so a formatter that used this locale would
    // write 1.234.567,25.
    std::string do_grouping() const override { return "\3"; }
};

// Restores the global C++ and C locales when the test ends, pass or fail.
class LocaleGuard {
public:
    // A null name only queries the C locale. The text is copied because a later setlocale call may
    // overwrite it.
    LocaleGuard() : cpp_(std::locale()), c_(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleGuard() {
        // Setting a named C++ locale also sets the C locale, so the C locale has to be restored
        // last.
        std::locale::global(cpp_);
        std::setlocale(LC_ALL, c_.c_str());
    }

private:
    std::locale cpp_;
    std::string c_;
};

void ExpectInvariantFormatting() {
    EXPECT_EQ(FormatInvariant(1234567.25, 2), "1234567.25");
    EXPECT_EQ(FormatInvariant(-1.5, 1), "-1.5");
    EXPECT_EQ(FormatInvariant(3.14159, 3), "3.142");
    EXPECT_EQ(FormatInvariant(2.0, 0), "2");
    EXPECT_EQ(FormatInvariant(2.0, -3), "2");
}
}  // namespace

TEST(Math, FormatInvariantIgnoresTheGlobalCppLocale) {
    LocaleGuard guard;
    // The new locale owns the facet and frees it by reference count.
    std::locale::global(std::locale(std::locale::classic(), new EuropeanNumbers));
    ExpectInvariantFormatting();
}

TEST(Math, FormatInvariantIgnoresAnInstalledCLocale) {
    LocaleGuard guard;
    const char* found = nullptr;
    // Names for one locale differ between systems; the first one accepted stays installed for the
    // test.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    }
    if (!found) GTEST_SKIP() << "no comma-decimal locale installed";
    try {
        std::locale::global(std::locale(found));
    } catch (const std::runtime_error&) {
        // The C locale alone still exercises printf-style formatting.
    }
    ExpectInvariantFormatting();
}
