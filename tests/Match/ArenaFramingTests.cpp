#include <gtest/gtest.h>

#include <cmath>

#include "Match/ArenaFraming.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Core;

namespace {

constexpr Vec2 Arena{90.0f, 54.0f};
constexpr float Wide = 16.0f / 9.0f;   // a desktop screen
constexpr float ArenaAspect = 5.0f / 3.0f;
constexpr float Square = 1.0f;         // too narrow to span the arena's width: no whole width

// Two still ships, one step.
void Pair(ArenaFraming& f, Vec2 a, Vec2 b, float aspect, float dt) { f.Step(2, a, b, Vec2(0.0f), Arena, aspect, dt); }

TEST(ArenaFraming, LevelSizesOfTheDesktopAndTouchSets) {
    ArenaFraming desktop;
    const float desktopLevels[] = {20.0f, 34.0f, 54.0f, 54.0f};
    for (int level = 0; level < 4; ++level) EXPECT_FLOAT_EQ(desktop.LevelSize(level, Arena, Wide), desktopLevels[level]) << level;
    EXPECT_FLOAT_EQ(desktop.LevelSize(7, Arena, Wide), 54.0f) << "any other level is the largest";
    EXPECT_FLOAT_EQ(desktop.FullSize(Arena, Square), 80.0f) << "the largest view may exceed the arena's height";

    ArenaFraming touch;
    touch.minSize = 14.0f;
    touch.midSize = 24.0f;
    touch.fitArena = true;
    const float touchLevels[] = {14.0f, 24.0f, 34.5f, 45.0f};
    for (int level = 0; level < 4; ++level) EXPECT_FLOAT_EQ(touch.LevelSize(level, Arena, 2.0f), touchLevels[level]) << level;
    EXPECT_FLOAT_EQ(touch.FullSize(Arena, Square), 54.0f) << "never beyond the arena's height";

    struct Case {
        float need;
        int level;
    };
    const Case cases[] = {{0, 0}, {20.0005f, 0}, {20.01f, 1}, {34, 1}, {40, 2}, {54, 2}, {54.5f, 3}, {500, 3}};
    for (const Case& c : cases) EXPECT_EQ(desktop.LevelFor(c.need, Arena, Wide), c.level) << c.need;
}

TEST(ArenaFraming, ShipsNearlyHalfAnArenaApartAreFramedAtTheWholeWidth) {
    ArenaFraming f;
    // 85 apart one way, 95 the other: the shorter way is taken, and it is close enough to half
    // the arena that the whole width is shown, centred on x = 0.
    Pair(f, {-42.5f, 20.0f}, {42.5f, 20.0f}, ArenaAspect, 0.02f);
    EXPECT_TRUE(f.WholeWidth());
    EXPECT_FALSE(f.WholeHeight());
    EXPECT_FLOAT_EQ(f.Position().x, 0.0f);
    EXPECT_FLOAT_EQ(f.Position().y, 20.0f);
    EXPECT_FLOAT_EQ(f.Size(), 54.0f);
    EXPECT_EQ(f.Level(), 2);
    EXPECT_EQ(f.LevelChanges(), 0) << "a snap sets the level without counting a change";
}

TEST(ArenaFraming, AWidthTieIsHeldUntilTheReleaseDistance) {
    ArenaFraming f;
    struct Row {
        float separation;
        bool whole;
    };
    // Starts beyond 80, holds down to 77, lets go at 76, and needs more than 80 again to return.
    const Row rows[] = {{81, true}, {79, true}, {77, true}, {76, false}, {78, false}, {80, false}, {80.5f, true}};
    for (const Row& r : rows) {
        Pair(f, {-r.separation * 0.5f, 20.0f}, {r.separation * 0.5f, 20.0f}, ArenaAspect, 0.02f);
        EXPECT_EQ(f.WholeWidth(), r.whole) << r.separation;
    }
}

TEST(ArenaFraming, TheRouteIsHeldThroughANearTieAndChangesOnlyBeyondTheMargin) {
    struct Case {
        float shortest, held;
        bool hasHeld;
        float expected;
    };
    const Case cases[] = {
        {88, 0, false, 88},    // nothing held: the shortest
        {88, 88, true, 88},    // the other way (-92) is within 6 but farther from the held way
        {88, -92, true, -92},  // ... and here nearer: held
        {-88, 92, true, 92},
        {86, -92, true, 86},   // the other way (-94) is 8 longer: the shortest wins
        {84, -96, true, 84},
        {87, -93, true, -93},  // exactly 6 longer still counts as a tie
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ArenaFraming::HoldRoute(c.shortest, c.held, c.hasHeld, 180.0f, 6.0f), c.expected)
            << c.shortest << " held " << c.held;

    // The second ship drifts through half an arena on x and back a little. On a square view
    // the width is never shown whole, so the way followed shows in the target: near x = 0 on
    // the direct way (ship 1 at -45), near the seam across the edge.
    ArenaFraming f;
    struct Step {
        float separation;  // b.x - a.x, unwrapped
        bool direct;
    };
    const Step steps[] = {{87, true}, {89, true}, {91, true}, {93, true}, {95, false}, {93, false}, {91, false}};
    for (const Step& s : steps) {
        Pair(f, {-45.0f, 20.0f}, {-45.0f + s.separation, 20.0f}, Square, 0.02f);
        const float fromMiddle = std::fabs(ArenaFraming::WrapDelta(f.Target().x, Arena.x));
        EXPECT_EQ(fromMiddle < 10.0f, s.direct) << s.separation << " target " << f.Target().x;
    }
}

TEST(ArenaFraming, ZoomsOutAtOnceAndInOnlyAfterTheHoldToTheLevelThatFitsWithRoomToSpare) {
    ArenaFraming f;
    // Ships one above the other well clear of the planet; the need is half the gap plus 10.
    auto gap = [&](float y, float dt) { Pair(f, {30.0f, -y * 0.5f}, {30.0f, y * 0.5f}, ArenaAspect, dt); };
    gap(10.0f, 0.1f);
    EXPECT_EQ(f.Level(), 0);
    gap(30.0f, 0.1f);  // needs 25: out to level 1 in this very step
    EXPECT_EQ(f.Level(), 1);
    EXPECT_EQ(f.LevelChanges(), 1);
    for (int i = 0; i < 4; ++i) {
        gap(10.0f, 0.1f);
        EXPECT_EQ(f.Level(), 1) << "still waiting after " << (i + 1) * 0.1f << " s";
    }
    gap(10.0f, 0.1f);  // 0.5 s of wanting it
    EXPECT_EQ(f.Level(), 0);
    EXPECT_EQ(f.LevelChanges(), 2);

    // Held whole on y (more than 46.5 apart), then 19 apart: the need (19.5) fits level 0, but not
    // with 1.5 to spare, so the zoom-in stops at level 1 and stays there.
    gap(50.0f, 0.1f);
    EXPECT_EQ(f.Level(), 2);
    EXPECT_TRUE(f.WholeHeight());
    for (int i = 0; i < 20; ++i) gap(19.0f, 0.1f);
    EXPECT_EQ(f.Level(), 1);
    EXPECT_EQ(f.LevelChanges(), 4);

    // A zoom-in wish that breaks off starts its wait again.
    gap(30.0f, 0.1f);
    for (int i = 0; i < 3; ++i) gap(10.0f, 0.1f);
    gap(40.0f, 0.1f);  // level 1 still needed: the wait is reset
    for (int i = 0; i < 4; ++i) gap(10.0f, 0.1f);
    EXPECT_EQ(f.Level(), 1);
}

TEST(ArenaFraming, OneShipClosesToLevelZeroLeadingItsVelocity) {
    ArenaFraming f;
    f.Step(1, {30.0f, 20.0f}, {0.0f, 0.0f}, {8.0f, -4.0f}, Arena, Wide, 0.02f);
    EXPECT_EQ(f.Level(), 0);
    EXPECT_FLOAT_EQ(f.Size(), 20.0f);
    EXPECT_FLOAT_EQ(f.Position().x, 32.0f) << "a quarter second ahead";
    EXPECT_FLOAT_EQ(f.Position().y, 19.0f);

    // No ship: nothing moves.
    f.Step(0, {80.0f, 50.0f}, {-80.0f, -50.0f}, {0.0f, 0.0f}, Arena, Wide, 0.5f);
    EXPECT_FLOAT_EQ(f.Position().x, 32.0f);
    EXPECT_FLOAT_EQ(f.Size(), 20.0f);
}

TEST(ArenaFraming, AShipAboutToLeaveTheViewRaisesTheSizeAtOnce) {
    ArenaFraming f;
    Pair(f, {30.0f, -2.0f}, {30.0f, 2.0f}, ArenaAspect, 0.02f);
    ASSERT_FLOAT_EQ(f.Size(), 20.0f);
    // One ship jumps to near the top: the level goes up at once, but the spring alone would
    // take a while; the size is floored at what shows both ships.
    Pair(f, {30.0f, -2.0f}, {30.0f, 40.0f}, ArenaAspect, 0.01f);
    const float see = f.SizeToSee(2, {30.0f, -2.0f}, {30.0f, 40.0f}, f.Position(), Arena, ArenaAspect);
    EXPECT_GT(see, 40.0f);
    EXPECT_FLOAT_EQ(f.Size(), see);

    // SizeToSee: the larger need of the two ships, with the margin, capped at the largest view.
    EXPECT_FLOAT_EQ(f.SizeToSee(0, {}, {}, {}, Arena, ArenaAspect), 0.0f);
    EXPECT_FLOAT_EQ(f.SizeToSee(1, {10, 5}, {80, 50}, {0, 0}, Arena, 2.0f), 8.0f);  // b ignored for one ship
    EXPECT_FLOAT_EQ(f.SizeToSee(2, {10, 5}, {0, -30}, {0, 0}, Arena, 2.0f), 33.0f);
    EXPECT_FLOAT_EQ(f.SizeToSee(2, {10, 5}, {0, 53}, {0, 0}, Arena, 2.0f), 54.0f);
    EXPECT_FLOAT_EQ(f.SizeToSee(1, {-88, 0}, {0, 0}, {88, 0}, Arena, 2.0f), 3.5f) << "measured across the seam";
}

TEST(ArenaFraming, APausedStepStillKeepsTheShipMarginTheSizeFloorAndTheRewrap) {
    ArenaFraming f;
    // A square view cannot show the arena's width whole, so the ship margin acts on x. One ship
    // crosses the right edge; the camera settles just past it, at 91.
    f.Step(1, {89.0f, 20.0f}, {}, {}, Arena, Square, 0.02f);
    for (int i = 0; i < 150; ++i) f.Step(1, {-89.0f, 20.0f}, {}, {}, Arena, Square, 0.02f);
    ASSERT_NEAR(f.Position().x, 91.0f, 1e-3f);
    ASSERT_FLOAT_EQ(f.Size(), 20.0f);

    // Paused (delta 0), a pair appears 60 apart further round: no smoothing, but the margin
    // pulls the centre to 94, which re-wraps to -86, and the size jumps to show both.
    Pair(f, {-69.0f, 20.0f}, {-9.0f, 20.0f}, Square, 0.0f);
    EXPECT_NEAR(f.Position().x, -86.0f, 1e-3f);
    EXPECT_NEAR(f.Target().x, -39.0f, 1e-3f) << "the target moves back with the centre";
    EXPECT_FLOAT_EQ(f.Size(), 80.0f);
}

TEST(ArenaFraming, SmoothDampStopsOnATargetItWouldPass) {
    struct Case {
        float current, target, velocity;
        bool stops;
    };
    const Case cases[] = {
        {0, 1, 100, true},     // rising past the target
        {1, 0, -100, true},    // falling to or past it
        {2, 2, 0, true},       // already there
        {0, 10, 0, false},     // on its way
        {10, 0, 0, false},
        {0, 10, -50, false},   // moving away: pulled back, not stopped
    };
    for (const Case& c : cases) {
        float v = c.velocity;
        const float r = ArenaFraming::SmoothDamp(c.current, c.target, v, 0.25f, 0.1f);
        if (c.stops) {
            EXPECT_EQ(r, c.target) << c.current << " to " << c.target;
            EXPECT_EQ(v, 0.0f);
        } else {
            EXPECT_NE(r, c.target) << c.current << " to " << c.target;
            EXPECT_NE(v, 0.0f);
        }
    }
    // The centre stops only when it passes the target along the way to it, not sideways.
    Vec2 v(100.0f, 50.0f);
    EXPECT_EQ(ArenaFraming::SmoothDamp(Vec2(0, 0), Vec2(1, 0), v, 0.25f, 0.02f), Vec2(1, 0));
    EXPECT_EQ(v, Vec2(0.0f));
    v = Vec2(0.0f, 100.0f);
    const Vec2 sideways = ArenaFraming::SmoothDamp(Vec2(0, 0), Vec2(1, 0), v, 0.25f, 0.02f);
    EXPECT_LT(sideways.x, 1.0f);
    EXPECT_GT(sideways.y, 1.0f);
    EXPECT_NE(v, Vec2(0.0f));
}

TEST(ArenaFraming, AViewThatWouldShowThePlanetTwiceTakesTheWholeAxisExceptOnTouch) {
    // Midway across the right edge, 50 apart on y: level 2 wide enough to reach the planet on
    // both sides of the seam.
    const Vec2 a{88.0f, 25.0f}, b{-88.0f, -25.0f};
    ArenaFraming desktop;
    Pair(desktop, a, b, ArenaAspect, 0.02f);
    EXPECT_TRUE(desktop.WholeWidth());
    EXPECT_FLOAT_EQ(desktop.Position().x, 0.0f);

    ArenaFraming touch;
    touch.fitArena = true;
    Pair(touch, a, b, ArenaAspect, 0.02f);
    EXPECT_FALSE(touch.WholeWidth());
    EXPECT_NEAR(std::fabs(touch.Position().x), 90.0f, 1e-3f);

    struct Case {
        float centre, viewHalf;
        bool twice;
    };
    const Case cases[] = {{90, 85, true}, {90, 80, false}, {0, 85, false}, {92, 85, true}, {45, 140, true}};
    for (const Case& c : cases)
        EXPECT_EQ(ArenaFraming::ShowsPlanetTwice(c.centre, c.viewHalf, 90.0f, 9.0f), c.twice) << c.centre << " " << c.viewHalf;
}

}  // namespace
