#pragma once
// Game and unscaled time as the scene loop keeps it. Inside a fixed step, GameTime and
// DeltaTime read the fixed-step clock and step; in a frame, FixedTime reads the clock of
// the last fixed step. A time scale of 0 stops game time and fixed steps; unscaled time
// runs on.
#include <cstdint>

namespace Tessaron::Engine {

class Time {
public:
    static float GameTime();          // scaled seconds since the scene started
    static float DeltaTime();         // this frame's scaled delta (the fixed step inside one)
    static float FixedTime();         // the fixed-step clock: start of the current/last step
    static float FixedDeltaTime();    // step length, 0.02 s by default
    // Game time since the last fixed step (GameTime - FixedTime, taken before either is
    // rounded to a float): how far a frame has run on past the physics poses. 0 inside a step.
    static float SinceFixedStep();
    static void SetFixedDeltaTime(float seconds);
    static float MaximumDeltaTime();  // cap on one frame's scaled time fed to fixed steps (0.3333 s)
    static void SetMaximumDeltaTime(float seconds);
    static float UnscaledTime();
    static float UnscaledDeltaTime();
    static double RealtimeSinceStartup();
    static float TimeScale();
    static void SetTimeScale(float scale);  // negative values are taken as 0
    static uint64_t FrameCount();           // frames begun so far
    static bool InFixedStep();

    // Back to zero clocks and default settings (a scene's start-up does this).
    static void Reset();
};

}  // namespace Tessaron::Engine
