#pragma once
// Turns a lined-up aim into bursts of fire the way a person would: wait a reaction delay
// after the aim first lines up, hold fire for a burst, rest, and go again while the aim
// stays on. Each burst draws its own small aim bias so bursts do not all land on one line.
// One trigger belongs to one pilot; it never touches the engine.
#include "Dynamics/Pilot/AiProfile.h"

namespace Tessaron::Dynamics {

class AiTrigger {
public:
    explicit AiTrigger(AiProfile profile) : profile(profile) {}

    AiProfile Profile() const { return profile; }
    bool Firing() const { return burstEndsAt >= 0.0f; }
    float AimBias() const { return bias; }
    int BurstsStarted() const { return burstsStarted; }

    // A new row; a burst or rest already running carries on by its old end times.
    void SetProfile(AiProfile newProfile) { profile = newProfile; }
    // Back to a fresh trigger, except that the burst count keeps counting.
    void Reset();

    // Whether to hold fire this frame. `now` is game time, `dt` the frame time and `random`
    // a value the caller draws uniformly from -1..1 (used only when a burst starts).
    bool Update(bool linedUp, float now, float dt, float random);

private:
    AiProfile profile;
    float linedUpFor = 0.0f;
    float burstEndsAt = -1.0f;  // -1 while no burst is on
    float restEndsAt = 0.0f;
    float bias = 0.0f;
    int burstsStarted = 0;
};

}  // namespace Tessaron::Dynamics
