#include "Dynamics/Pilot/AiTrigger.h"

#include "Engine/Core/Math.h"

namespace Tessaron::Dynamics {

void AiTrigger::Reset() {
    linedUpFor = 0.0f;
    burstEndsAt = -1.0f;
    restEndsAt = 0.0f;
    bias = 0.0f;
}

bool AiTrigger::Update(bool linedUp, float now, float dt, float random) {
    if (!linedUp) {
        // Losing the aim just lets go of the trigger: no rest is owed for a cut burst, but the
        // reaction delay must be waited again.
        linedUpFor = 0.0f;
        burstEndsAt = -1.0f;
        return false;
    }
    // Keeps growing through bursts and rests, so a steady aim fires again the moment a rest ends.
    linedUpFor += dt;

    if (burstEndsAt >= 0.0f) {
        if (now < burstEndsAt) return true;
        burstEndsAt = -1.0f;
        restEndsAt = now + profile.restSeconds;
        return false;
    }

    if (now < restEndsAt) return false;
    if (linedUpFor < profile.reactionDelay) return false;

    burstEndsAt = now + profile.burstSeconds;
    burstsStarted += 1;
    bias = Engine::Mathf::Clamp(random, -1.0f, 1.0f) * profile.aimError * 0.5f;
    return true;
}

}  // namespace Tessaron::Dynamics
