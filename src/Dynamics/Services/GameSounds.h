#pragma once
// The few sounds that flight and combat play themselves rather than leaving to the sound
// player's own listening: the saucer's arrival, laser and death, and a planet flare that asks
// to be heard. The audio layer provides it and registers at start-up; with none registered,
// or with no sound player in the scene, nothing sounds.
#include <cstdint>

#include "Engine/Core/Service.h"

namespace Tessaron::Dynamics {

// The cues played from here, with the numbers the sound player knows them by.
enum class SoundCue : int32_t {
    Impact = 0,
    ExplosionEnergy = 4,
    UfoLaser = 22,
    UfoArrive = 23,
};

class GameSounds {
public:
    virtual ~GameSounds() = default;

    // Plays the cue once; false when nothing sounded (no player, or the cue played too
    // recently to be heard again).
    virtual bool PlayCue(SoundCue cue) = 0;

    static bool Play(SoundCue cue) {
        GameSounds* sounds = Engine::Service<GameSounds>::Get();
        return sounds && sounds->PlayCue(cue);
    }
};

}  // namespace Tessaron::Dynamics
