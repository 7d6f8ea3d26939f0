#pragma once
// The computer pilot's difficulty levels and the tuning row each one flies with. Plain data:
// the pilot copies a row into its trigger and reads the aim and turn values from it.
#include <cstdint>

namespace Tessaron::Dynamics {

// The match keeps one level for every computer seat; Normal unless the player picks another.
enum class AiDifficulty : int32_t {
    Easy = 0,
    Normal = 1,
    Hard = 2,
};

struct AiProfile {
    float aimError = 0.0f;       // degrees: amplitude of the slow aim wander, scale of the burst bias
    float fireCone = 0.0f;       // degrees: the nose counts as lined up within this of the aim
    float reactionDelay = 0.0f;  // s the aim must stay lined up before the first burst
    float burstSeconds = 0.0f;   // s of held fire per burst
    float restSeconds = 0.0f;    // s after a burst before the next may start
    float fullTurnAngle = 0.0f;  // degrees of heading error at and beyond which the turn is full

    // The row of a level. Anything that is not Easy or Hard, stray numbers included, flies as
    // Normal, so a bad saved setting still gives a sensible opponent.
    static AiProfile For(AiDifficulty difficulty);

    // Share of the burst-and-rest cycle spent firing.
    float DutyCycle() const;

    bool operator==(const AiProfile&) const = default;
};

}  // namespace Tessaron::Dynamics
