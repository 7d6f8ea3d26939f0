/*
 * Checks the maths behind the computer pilot's steering with plain vectors, without a scene or
 * physics. Most tests run a table of named rows through one AiSteering function, and SCOPED_TRACE
 * adds the row to a failure message. Intercept and ClosestApproach return one result and write a
 * time through their last argument. Heading is built on Rotate, so the turn tests hold only as
 * long as the hand-worked rows for Rotate do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Pilot/AiSteering.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;

namespace {

// Expected flight time of a shot with no speed. Infinity minus infinity is NaN, so such a row is
// checked by class and sign instead of by difference.
constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float Tol = 1e-4f;

void ExpectVecNear(Vec2 actual, Vec2 expected, float tol = Tol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

// The offset and the aim point are both relative to the shooter. When no meeting exists, the
// expected aim is the offset itself and the time is distance divided by shot speed, as in 10 / 5 =
// 2 for the receding target of equal speed.
struct InterceptCase {
    const char* name;
    Vec2 toTarget, targetVelocity;
    float shotSpeed;
    Vec2 aim;
    float time;
};

TEST(AiSteeringTest, InterceptLeadsOrFallsBackToAimingStraight) {
    // The shot has flown 20 t when the target is at (100, 10 t), which gives t of about 5.77 s and
    // an aim point near (100, 57.7).
    const float crossing = 100.0f / std::sqrt(300.0f);  // 10000 + 100 t^2 = 400 t^2
    // Two rows need care in the quadratic. The target closing at 30 meets a shot of speed 10 at
    // both 2.5 s and 5 s, and the earlier one counts. At equal speeds the squared term vanishes,
    // leaving a linear equation: 10 - 5 t = 5 t gives t = 1.
    const InterceptCase cases[] = {
        {"stationary", {30, 40}, {0, 0}, 10, {30, 40}, 5},
        {"crossing", {100, 0}, {0, 10}, 20, {100, 10 * crossing}, crossing},
        {"faster target closing takes the earlier meeting", {100, 0}, {-30, 0}, 10, {25, 0}, 2.5f},
        {"faster target crossing is unreachable", {100, 0}, {0, 30}, 10, {100, 0}, 10},
        {"faster target receding", {10, 0}, {20, 0}, 10, {10, 0}, 1},
        {"equal speed closing", {10, 0}, {-5, 0}, 5, {5, 0}, 1},
        {"equal speed receding", {10, 0}, {5, 0}, 5, {10, 0}, 2},
        {"equal speed crossing", {10, 0}, {0, 5}, 5, {10, 0}, 2},
        {"shot that does not move", {3, 4}, {0, 0}, 0, {3, 4}, Inf},
        {"target on top of the shooter", {0, 0}, {1, 0}, 10, {0, 0}, 0},
    };
    for (const InterceptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects a negative time, so a path through Intercept that forgot to write the
        // result would fail here.
        float time = -5.0f;
        const Vec2 aim = AiSteering::Intercept(c.toTarget, c.targetVelocity, c.shotSpeed, time);
        ExpectVecNear(aim, c.aim);
        if (std::isinf(c.time)) {
            EXPECT_TRUE(std::isinf(time) && time > 0.0f) << time;
        } else {
            EXPECT_NEAR(time, c.time, Tol);
        }
    }
}

// Tests the result by its definition: the aim lies on the target's path at the returned time, and
// the shot covers exactly that distance by then. The straight-aim fallback would fail the first
// check, because the target moves.
TEST(AiSteeringTest, InterceptPointIsWhereShotAndTargetMeet) {
    const Vec2 d(-40, 25), v(6, -9);
    const float speed = 18.0f;
    float time = 0.0f;
    const Vec2 aim = AiSteering::Intercept(d, v, speed, time);
    ASSERT_GT(time, 0.0f);
    ExpectVecNear(aim, d + v * time);
    EXPECT_NEAR(std::sqrt(aim.x * aim.x + aim.y * aim.y), speed * time, 1e-3f);
}

TEST(AiSteeringTest, InterceptAcrossTheSeamUsesTheWrappedOffset) {
    // A shooter near the right edge and a target just over it: the short way is 4 units to the
    // right, not 176 to the left. The target runs further right at 5 while the shot flies at 10.
    const Vec2 half = ToroidalWrap::DefaultHalfExtents;
    const Vec3 shooter(88, 0, 0), target(-88, 0, 0);
    const Vec3 offset = ToroidalWrap::ShortestDelta(shooter, target, half);
    float time = 0.0f;
    const Vec2 aim = AiSteering::Intercept(Vec2(offset.x, offset.y), Vec2(5, 0), 10.0f, time);
    // The wrapped gap is 4, so 4 + 5 t = 10 t gives 0.8 s and an aim 8 to the right.
    EXPECT_NEAR(time, 0.8f, Tol);
    ExpectVecNear(aim, {8, 0});
    // The shot ends at 88 + 8 = 96, which wraps to -84, and the target at -88 + 4 = -84. Without
    // wrapping both, the same place would compare as 180 apart.
    const Vec3 meet = ToroidalWrap::WrapPosition(shooter + Vec3(aim, 0), half);
    const Vec3 targetLater = ToroidalWrap::WrapPosition(target + Vec3(5 * time, 0, 0), half);
    EXPECT_NEAR(meet.x, targetLater.x, Tol);
}

struct TurnCase {
    const char* name;
    Vec2 forward, desired;
    float fullTurnAngle, turn;
};

// Positive degrees here lie to the left of up, while a positive turn input goes right, so
// Heading(8) expects a negative turn.
Vec2 Heading(float degreesCcwOfUp) { return AiSteering::Rotate({0, 1}, degreesCcwOfUp); }

TEST(AiSteeringTest, TurnInputIsProportionalThenFullAndClockwisePositive) {
    // Inside the full angle the input is the angle off divided by it, so 8 / 16 gives a half. The
    // rows near straight behind use 360 so that the result does not clamp and the short way shows
    // in its size as well as its sign. A full angle of zero or less must neither divide by zero
    // nor flip the sign.
    const TurnCase cases[] = {
        {"on the nose", {0, 1}, {0, 1}, 16, 0},
        {"counter-clockwise inside the full angle", {0, 1}, Heading(8), 16, -0.5f},
        {"clockwise inside the full angle", {0, 1}, Heading(-8), 16, 0.5f},
        {"at the full angle", {0, 1}, Heading(16), 16, -1},
        {"beyond the full angle", {0, 1}, Heading(-100), 16, 1},
        {"lengths do not matter", {0, 5}, {-3, 3}, 90, -0.5f},
        {"just short of behind, counter-clockwise", {0, 1}, Heading(179), 360, -179.0f / 360.0f},
        {"just past behind turns the short way", {0, 1}, Heading(181), 360, 179.0f / 360.0f},
        {"exactly behind counts as counter-clockwise", {0, 1}, {0, -1}, 16, -1},
        {"no desired heading", {0, 1}, {0, 0}, 16, 0},
        {"no forward", {0, 0}, {1, 0}, 16, 0},
        {"full angle floored", {0, 1}, Heading(-1), 0, 1},
        {"negative full angle floored", {0, 1}, Heading(2), -5, -1},
        {"on the nose with no full angle", {0, 1}, {0, 3}, 0, 0},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(AiSteering::TurnInput(c.forward, c.desired, c.fullTurnAngle), c.turn, 2e-3f);
    }
}

TEST(AiSteeringTest, TurnInputFromAnyNoseAcrossTheBackwardSeam) {
    // Nose pointing down-left; a heading 1 degree either side of straight behind.
    const Vec2 forward = Heading(135);
    // Heading(314) is the same direction as -46 degrees. A plain difference from 135 would be -181
    // and turn the wrong way; brought into range it is 179 to the left.
    EXPECT_FLOAT_EQ(AiSteering::TurnInput(forward, Heading(135 + 179), 16), -1.0f);
    EXPECT_FLOAT_EQ(AiSteering::TurnInput(forward, Heading(135 - 179), 16), 1.0f);
}

struct PeriapsisCase {
    const char* name;
    Vec2 offset, velocity;
    float mu, periapsis;
};

TEST(AiSteeringTest, PeriapsisOfTwoBodyOrbits) {
    // Speed at the far end from v^2 = mu (2/r - 1/a), with r = 20 and a = (20 + 10) / 2 = 15,
    // about 5.77.
    const float apoSpeed = std::sqrt(1000.0f * (2.0f / 20.0f - 1.0f / 15.0f));  // 20 by 10 ellipse
    // The result belongs to the whole orbit, not to the path still ahead: a ship moving straight
    // out still gets 0. Callers that care about direction must test it themselves. The circular
    // rows satisfy v^2 = mu / r, here 100 = 1000 / 10.
    const PeriapsisCase cases[] = {
        {"circular", {10, 0}, {0, 10}, 1000, 10},
        {"circular clockwise", {10, 0}, {0, -10}, 1000, 10},
        {"ellipse from its far end", {20, 0}, {0, apoSpeed}, 1000, 10},
        {"hyperbolic flyby at its closest", {0, -10}, {20, 0}, 1000, 10},
        {"purely radial falls to the centre", {10, 0}, {-3, 0}, 1000, 0},
        {"purely radial outward too", {0, 7}, {0, 40}, 1000, 0},
        {"no pull keeps the distance", {3, 4}, {0, 10}, 0, 5},
        {"negative pull keeps the distance", {3, 4}, {0, 10}, -50, 5},
        {"at the centre", {0, 0}, {5, 5}, 1000, 0},
    };
    for (const PeriapsisCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(AiSteering::Periapsis(c.offset, c.velocity, c.mu), c.periapsis, 1e-3f);
    }
}

struct EscapeCase {
    const char* name;
    Vec2 offset, velocity, heading;
};

TEST(AiSteeringTest, EscapeHeadsOutAndOnAlongTheOrbit) {
    // The heading is 0.6 of the outward direction plus 0.8 of the tangent in the direction of
    // travel, which has length 1. Below the centre moving right, out is (0, -1) and the tangent
    // (1, 0), giving (0.8, -0.6).
    const EscapeCase cases[] = {
        {"counter-clockwise orbit", {10, 0}, {0, 5}, {0.6f, 0.8f}},
        {"clockwise orbit", {10, 0}, {0, -5}, {0.6f, -0.8f}},
        {"below the centre moving right", {0, -4}, {3, 0}, {0.8f, -0.6f}},
        {"no motion goes counter-clockwise", {0, 2}, {0, 0}, {-0.8f, 0.6f}},
        {"at the centre", {0, 0}, {1, 1}, {0, 1}},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectVecNear(AiSteering::EscapeDirection(c.offset, c.velocity), c.heading);
    }
}

struct SegmentCase {
    const char* name;
    Vec2 start, end, centre;
    float radius;
    bool hits;
};

TEST(AiSteeringTest, SegmentAgainstCircle) {
    // Touching the rim is a miss, so the comparison is strict. The nearest point is held to the
    // segment's ends, hence the misses for a circle behind the start or past the end. Equal start
    // and end must work as a point, without dividing by a zero length.
    const SegmentCase cases[] = {
        {"through the centre", {-10, 0}, {10, 0}, {0, 0}, 1, true},
        {"passes clear", {-10, 2}, {10, 2}, {0, 0}, 1, false},
        {"grazes the rim", {-10, 1}, {10, 1}, {0, 0}, 1, false},
        {"just inside the rim", {-10, 0.999f}, {10, 0.999f}, {0, 0}, 1, true},
        {"stops short", {-10, 0}, {-5, 0}, {0, 0}, 1, false},
        {"circle behind the start", {0, 0}, {10, 0}, {-3, 0}, 2, false},
        {"starts inside", {0.5f, 0}, {10, 0}, {0, 0}, 1, true},
        {"off-centre circle", {0, 0}, {10, 10}, {5, 6}, 1, true},
        {"point inside", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, 1, true},
        {"point outside", {2, 0}, {2, 0}, {0, 0}, 1, false},
        {"point on the rim", {1, 0}, {1, 0}, {0, 0}, 1, false},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AiSteering::SegmentHitsCircle(c.start, c.end, c.centre, c.radius), c.hits);
    }
}

struct RotateCase {
    Vec2 direction;
    float degrees;
    Vec2 rotated;
};

TEST(AiSteeringTest, RotateTurnsCounterClockwise) {
    const RotateCase cases[] = {
        {{1, 0}, 90, {0, 1}},     {{1, 0}, -90, {0, -1}},  {{0, 1}, 90, {-1, 0}},
        {{1, 0}, 180, {-1, 0}},   {{1, 0}, -180, {-1, 0}}, {{1, 0}, 360, {1, 0}},
        {{1, 0}, 450, {0, 1}},    {{2, 0}, 30, {std::sqrt(3.0f), 1}},
        {{0, 0}, 57, {0, 0}},     {{3, -4}, 0, {3, -4}},
    };
    for (const RotateCase& c : cases) {
        SCOPED_TRACE(c.degrees);
        ExpectVecNear(AiSteering::Rotate(c.direction, c.degrees), c.rotated);
    }
}

struct ApproachCase {
    const char* name;
    Vec2 offset, relativeVelocity;
    float distance, time;
};

// Time is minus the dot product of offset and velocity over the speed squared, held at zero or
// more: 20 / 4 = 5 s for the head-on row. The slow row would otherwise report a meeting 6000 s
// away.
TEST(AiSteeringTest, ClosestApproachLooksOnlyAhead) {
    const ApproachCase cases[] = {
        {"head on", {10, 0}, {-2, 0}, 0, 5},
        {"passing by", {10, 3}, {-2, 0}, 3, 5},
        {"moving apart", {10, 0}, {2, 0}, 10, 0},
        {"crossing at right angles now", {0, 5}, {1, 0}, 5, 0},
        {"no relative motion", {3, 4}, {0, 0}, 5, 0},
        {"relative motion too slow to count", {3, 4}, {-0.0005f, 0}, 5, 0},
    };
    for (const ApproachCase& c : cases) {
        SCOPED_TRACE(c.name);
        float time = -1.0f;
        EXPECT_NEAR(AiSteering::ClosestApproach(c.offset, c.relativeVelocity, time), c.distance, Tol);
        EXPECT_NEAR(time, c.time, Tol);
    }
}

}  // namespace
