#pragma once
// Where a view over the wrapping arena is centred and how large it is, given up to two ships.
// It follows the pair along the way round that joins them (directly or across an edge), holds
// that way while the two ways are nearly equal, zooms among four fixed levels (out at once, in
// only after a wait), covers a whole axis when the ships are about half an arena apart on it or
// the view would show the planet twice, and smooths centre and size with critically damped
// springs. Everything it reads comes in through its arguments, so the arena camera (per frame,
// with the screen's aspect) and the shot view (per physics step, with the arena's) each own one.
//
// Sizes are half-heights: a view of size s and aspect r reaches s x r left and right of its
// centre and s above and below it. The planet sits at the origin.
#include "Engine/Core/Math.h"

namespace Tessaron::Core {

class ArenaFraming {
public:
    // Tuning, read on every step.
    float minSize = 20.0f;        // level 0, the closest
    float midSize = 34.0f;        // level 1
    float padding = 10.0f;        // room added round half the ships' separation
    float shipMargin = 3.0f;      // room kept between a ship and the view's edge
    float tieGuardX = 10.0f;      // how far below half the arena width a separation counts as a tie
    float tieGuardY = 7.5f;       // the same across y
    float tieRelease = 4.0f;      // how much further a tie's separation must shrink to end it
    float zoomInMargin = 1.5f;    // spare room a smaller level must offer before zooming in
    float zoomInDelay = 0.45f;    // seconds a zoom-in must stay wanted
    float followTime = 0.25f;     // the centre's smoothing time, and its lead along the pair's velocity
    float zoomOutTime = 0.14f;    // the size's smoothing time while it grows
    float zoomInTime = 0.25f;     // while it shrinks
    float largestSize = 80.0f;    // cap on the size that spans the arena's width (fitArena off)
    float routeMargin = 6.0f;     // how much longer the other way round may be and still be a near tie
    float planetReach = 9.0f;     // how far the drawn planet reaches; owners set it before each step
    float planetRelease = 1.5f;   // extra reach while an axis is already held whole for the planet
    bool fitArena = false;        // the whole view stays inside the arena (the touch zoom set)

    // The next step places the view at once instead of smoothing.
    void Snap() { snapNext_ = true; }

    // The shortest wrapped form of a one-axis offset, in [-halfExtent, halfExtent]. A half
    // extent of 0 or less (no arena) leaves the offset as it is instead of dividing by zero.
    static float WrapDelta(float delta, float halfExtent);
    static Engine::Vec2 WrapDelta(Engine::Vec2 delta, Engine::Vec2 half);

    // The largest view: the size that spans the arena's width, within the rules of fitArena.
    float FullSize(Engine::Vec2 half, float aspect) const;
    // Levels 0..3; any other level is the largest.
    float LevelSize(int level, Engine::Vec2 half, float aspect) const;
    // The closest level that shows `needed`; 3 when none of 0..2 does.
    int LevelFor(float needed, Engine::Vec2 half, float aspect) const;

    // Whether a separation counts as tied across an axis (`was`: it counted last step).
    static bool NearTie(bool was, float separation, float halfExtent, float guard, float release);
    // The way round to follow on one axis: the shortest, unless the other way is within
    // `margin` of it and nearer to the way held last step.
    static float HoldRoute(float shortest, float held, bool hasHeld, float arenaSize, float margin);
    // Whether a view this wide at this centre shows the planet and its image one arena away.
    static bool ShowsPlanetTwice(float centre, float viewHalf, float halfExtent, float reach);
    // The size that keeps the ships (`count` of them) inside a view at `centre`, with the ship
    // margin, capped at the largest view.
    float SizeToSee(int count, Engine::Vec2 a, Engine::Vec2 b, Engine::Vec2 centre, Engine::Vec2 half,
                    float aspect) const;

    // One step with `count` ships (0, 1 or 2; b is ignored for one) moving at `pairVelocity`
    // on average. With no ship nothing changes.
    void Step(int count, Engine::Vec2 a, Engine::Vec2 b, Engine::Vec2 pairVelocity, Engine::Vec2 half, float aspect,
              float deltaTime);

    // The critically damped springs of centre and size; a result that passes the target stops
    // on it with no speed left.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
    static Engine::Vec2 SmoothDamp(Engine::Vec2 current, Engine::Vec2 target, Engine::Vec2& velocity, float smoothTime,
                                   float deltaTime);

    // The view's centre, moved back by an arena width whenever it strays more than 2 units past an edge.
    Engine::Vec2 Position() const { return position_; }
    float Size() const { return size_; }
    int Level() const { return level_; }
    // Covering the arena's whole width / height, the centre pinned to 0 on that axis.
    bool WholeWidth() const { return wholeWidth_; }
    bool WholeHeight() const { return wholeHeight_; }
    // Level changes since construction; the level a snap sets is not counted.
    int LevelChanges() const { return levelChanges_; }
    // What the centre is smoothed toward: unwrapped, so it never jumps by an arena width.
    Engine::Vec2 Target() const { return target_; }

private:
    bool planetLockX_ = false, planetLockY_ = false;
    Engine::Vec2 target_{0.0f};
    Engine::Vec2 velocity_{0.0f};
    float sizeVelocity_ = 0.0f;
    float zoomInWait_ = 0.0f;
    Engine::Vec2 heldDelta_{0.0f};
    bool hasHeld_ = false;
    bool started_ = false;
    bool snapNext_ = true;
    Engine::Vec2 position_{0.0f};
    float size_ = 0.0f;
    int level_ = 0;
    bool wholeWidth_ = false, wholeHeight_ = false;
    int levelChanges_ = 0;
};

}  // namespace Tessaron::Core
