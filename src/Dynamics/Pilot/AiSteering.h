#pragma once
// The 2D steering arithmetic the computer pilot and the saucer share: where to shoot at a
// moving target, how hard to turn, whether an orbit dips into the planet, which way to climb
// out, whether a line of fire crosses the planet, and how close an incoming shot will pass.
// Pure functions on plain values in the arena's x-y plane; angles in degrees, times in seconds.
// Offsets across the arena are the caller's to wrap (ToroidalWrap::ShortestDelta) beforehand.
#include "Engine/Core/Math.h"

namespace Tessaron::Dynamics {

class AiSteering {
public:
    AiSteering() = delete;

    // The offset to aim along so a shot fired now at `shotSpeed` meets a target at `toTarget`
    // moving with `targetVelocity`; `time` is when they meet. With no solution in the future
    // it aims straight at the target, and `time` is how long a shot takes to cover the
    // distance (infinity for a shot that does not move).
    static Engine::Vec2 Intercept(Engine::Vec2 toTarget, Engine::Vec2 targetVelocity, float shotSpeed,
                                  float& time);

    // Turn input in -1..1 that swings `forward` onto `desired`, full at and beyond
    // `fullTurnAngle` of error. Positive turns clockwise, as in the ship's control record, so a
    // heading counter-clockwise of the nose gives a negative turn. Dead ahead of nothing
    // (a zero desired heading) gives 0.
    static float TurnInput(Engine::Vec2 forward, Engine::Vec2 desired, float fullTurnAngle);

    // The closest distance to the centre on the two-body orbit through `offset` (from the
    // centre) with `velocity`. A well with no pull, or a point at the centre, gives the
    // present distance.
    static float Periapsis(Engine::Vec2 offset, Engine::Vec2 velocity, float gravitationalParameter);

    // A unit heading away from the centre and forward along the current sense of orbit.
    static Engine::Vec2 EscapeDirection(Engine::Vec2 offset, Engine::Vec2 velocity);

    // Whether the segment passes strictly inside the circle; grazing the rim is not a hit.
    static bool SegmentHitsCircle(Engine::Vec2 start, Engine::Vec2 end, Engine::Vec2 centre, float radius);

    // `direction` turned counter-clockwise by `degrees`.
    static Engine::Vec2 Rotate(Engine::Vec2 direction, float degrees);

    // The smallest distance, now or later, between two points `offset` apart closing with
    // `relativeVelocity`; `time` is when it happens (0 when they are already parting).
    static float ClosestApproach(Engine::Vec2 offset, Engine::Vec2 relativeVelocity, float& time);
};

}  // namespace Tessaron::Dynamics
