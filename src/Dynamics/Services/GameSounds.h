#pragma once
// The few sounds that flight and combat play themselves rather than leaving to the sound
// player's own listening: the saucer's arrival, laser and death, and a planet flare that asks
// to be heard. The audio layer provides it and registers at start-up; with none registered,
// or with no sound player in the scene, nothing sounds.
#include <cstdint>

#include "Engine/Core/Service.h"

namespace Tessaron::Dynamics {

// Every sound moment of the game, with fixed numbers: recorded sound sets are filed by them.
// Flight and combat play only Impact, ExplosionEnergy, UfoLaser and UfoArrive from here; the
// sound player hears the rest in their events.
enum class SoundCue : int32_t {
    Impact = 0,
    VoxelPop = 1,
    DebrisPop = 2,
    CrewBreach = 3,
    ExplosionEnergy = 4,
    ExplosionWeapon = 5,
    ExplosionCore = 6,
    ShipDestroyed = 7,
    ChunkSevered = 8,
    SignalLost = 9,
    PickupEnergy = 10,
    PickupGraft = 11,
    PickupCrew = 12,
    PickupCore = 13,
    UiClick = 14,
    UiSelect = 15,
    UiPlace = 16,
    UiRefuse = 17,
    UiBack = 18,
    UiLaunch = 19,
    RoundStart = 20,
    ExplosionThruster = 21,
    UfoLaser = 22,
    UfoArrive = 23,
    ShieldOn = 24,
    ShieldHit = 25,
    SpecialMissile = 26,
    SpecialTracker = 27,
    SpecialBlink = 28,
    SpecialAegis = 29,
    SpecialDrones = 30,
    DroneLaser = 31,
    ShieldPulse = 32,
    ShieldDeflect = 33,
    MissileImpact = 34,
    ShieldSlice = 35,
    HullBreak = 36,
    PlanetGraze = 37,
};
inline constexpr int SoundCueCount = 38;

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
