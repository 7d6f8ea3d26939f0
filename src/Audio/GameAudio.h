#pragma once
// The scene's sound-effect player: every cue of the game goes through it. It takes a cue's
// clip from the sound library when one is there and otherwise from the chip synthesiser,
// limits how often each cue may sound (on unscaled time, so a paused game does not pile up
// repeats), and spreads sounds over two round-robin pools of voices so a new sound cuts off
// the oldest rather than asking for a voice. It listens to the fight's events itself.
#include <array>
#include <cstdint>
#include <vector>

#include "Audio/SoundLibrary.h"
#include "Dynamics/Services/GameSounds.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"
#include "VoxelSystem/Armaments.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Engine {
class AudioClip;
class AudioSource;
}  // namespace Tessaron::Engine

namespace Tessaron::Dynamics {
class ProjectilePool;
class DebrisPool;
}  // namespace Tessaron::Dynamics

namespace Tessaron::Core {

using Dynamics::SoundCue;
class MatchManager;

class GameAudio : public Engine::Behaviour {
public:
    static constexpr int CueCount = Dynamics::SoundCueCount;
    static constexpr float PopInterval = 0.045f;
    static constexpr float ImpactInterval = 0.05f;
    static constexpr float BlastInterval = 0.09f;
    static constexpr float UfoLaserInterval = 0.12f;
    static constexpr float ShieldHitInterval = 0.08f;
    static constexpr float UiPlaceInterval = 0.04f;
    static constexpr float PitchPerExtraDepth = 0.06f;
    static constexpr float SynthCueVolume = 0.5f;
    static constexpr float SliceDelay = 0.18f;
    static constexpr float LaunchGuard = 1.0f;  // the launch sound stands in for the round start

    // Scene settings; the voice counts count when the player wakes.
    Engine::Handle<SoundLibrary> library;
    float sfxVolume = 0.7f;
    int voices = 12;
    int popVoices = 8;

    // The player that woke last; null once it is destroyed, and before any scene.
    static GameAudio* Instance();
    static void ResetStatics();

    SoundLibrary* Library() const { return library.Get(); }
    float SfxVolume() const { return sfxVolume; }
    void SetLibrary(SoundLibrary* lib) { library = lib; }

    // False, playing nothing, while the cue's minimum interval since its last play has not
    // passed (or a round start comes within a second of a launch); true otherwise, also when
    // there is no clip for it.
    bool Play(SoundCue cue);
    void PlayWeapon(int depth);
    void PlayPickup(VoxelSystem::VoxelType type);

    Engine::AudioClip* ThrusterLoop();
    Engine::AudioClip* WeaponClip(int depth);
    Engine::AudioClip* SynthCue(SoundCue cue);
    Engine::AudioClip* PickCue(SoundCue cue, float& volume) const;
    bool HasCue(SoundCue cue) const;
    int CuePlays(SoundCue cue) const;
    int PlayCount(SoundCue cue) const { return CuePlays(cue); }
    // Unscaled time of the cue's last play; -1 before its first.
    float LastPlayed(SoundCue cue) const;

    static float MinInterval(SoundCue cue);
    static float MinimumInterval(SoundCue cue) { return MinInterval(cue); }
    static SoundCue CueForDestroyed(VoxelSystem::VoxelType type);
    static SoundCue CueForPickup(VoxelSystem::VoxelType type);
    static SoundCue CueForSpecial(VoxelSystem::SpecialAbility ability);
    static float DeepStackPitch(int depth, int recordedDepths);
    // Library cues that take the pop voices.
    static bool UsesPopVoice(SoundCue cue);

    int WeaponShotsPlayed() const { return weaponShotsPlayed_; }
    int PickupsPlayed() const { return pickupsPlayed_; }
    int LastWeaponDepth() const { return lastWeaponDepth_; }
    Engine::AudioClip* LastWeaponClip() const { return lastWeaponClip_.Get(); }
    float LastWeaponPitch() const { return lastWeaponPitch_; }
    Engine::AudioClip* LastCueClip() const { return lastCueClip_.Get(); }
    float SliceSoundAt() const { return sliceSoundAt_; }
    const std::vector<Engine::AudioSource*>& MainVoices() const { return sources_; }
    const std::vector<Engine::AudioSource*>& PopVoices() const { return popSources_; }
    Dynamics::ProjectilePool* HookedShotPool() const { return projectiles_.Get(); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static int Slot(SoundCue cue);
    void PlayOn(std::vector<Engine::AudioSource*>& pool, int& next, Engine::AudioClip* clip, float volume, float pitch);
    Engine::AudioClip* Keep(Engine::AudioClip* clip);
    Engine::AudioClip* Pickup(float brightness, const char* name, Engine::Handle<Engine::AudioClip>& slot);
    void HookShotPool(Dynamics::ProjectilePool* pool);
    void OnShieldActivated(bool surge);
    void OnShieldAbsorbed(bool pulse);
    void OnSliced();

    std::array<int, CueCount> cuePlays_{};
    std::array<float, CueCount> cueLastPlayed_{};
    std::array<Engine::Handle<Engine::AudioClip>, CueCount> synthCues_{};
    std::array<bool, CueCount> synthCueTried_{};
    std::array<Engine::Handle<Engine::AudioClip>, 9> weaponClips_{};
    Engine::Handle<Engine::AudioClip> synthThrusterLoop_, energyPickup_, weaponPickup_, synthShieldOn_, synthShieldHit_;
    std::vector<Engine::Handle<Engine::AudioClip>> owned_;
    std::vector<Engine::AudioSource*> sources_, popSources_;
    int nextVoice_ = 0, nextPopVoice_ = 0;

    Engine::Handle<MatchManager> match_;
    Engine::Handle<Dynamics::ProjectilePool> projectiles_;
    Engine::Handle<Dynamics::DebrisPool> debris_;
    Engine::EventToken hitToken_ = 0, missileToken_ = 0, debrisToken_ = 0;
    Engine::EventToken eliminatedToken_ = 0, roundToken_ = 0;
    std::vector<Engine::EventToken> staticTokens_;
    bool started_ = false;

    int weaponShotsPlayed_ = 0, pickupsPlayed_ = 0, lastWeaponDepth_ = 0;
    Engine::Handle<Engine::AudioClip> lastWeaponClip_, lastCueClip_;
    float lastWeaponPitch_ = 1.0f;
    float sliceSoundAt_ = -1.0f;
};

}  // namespace Tessaron::Core
