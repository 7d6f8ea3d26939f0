/*
 * Turns game events and direct calls such as PlayWeapon into clips playing on pooled voices. Start
 * subscribes handlers that map events to cues; Play checks the cue's interval, books the play,
 * finds a library clip or a cached synthesised one and passes it to PlayOn, which takes the pool's
 * next voice. Awake has to run first because it makes the voices, and PlayOn stays silent while a
 * pool is empty. Synthesised clips are listed in owned_ and live until OnDestroy, which also drops
 * the subscriptions that capture this player.
 */
#include "Audio/GameAudio.h"

#include <algorithm>
#include <string>

#include "Audio/AudioTuning.h"
#include "Audio/ChipSynth.h"
#include "Audio/SoundLibrary.h"
#include "Dynamics/Ship/ShipImpacts.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/MiniDrone.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipSpecial.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Match/MatchManager.h"

namespace Tessaron::Core {

using Engine::AudioClip;
using Engine::AudioSource;
using VoxelSystem::SpecialAbility;
using VoxelSystem::VoxelType;

namespace {
GameAudio* g_instance = nullptr;

void ResetGameAudio() { GameAudio::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetGameAudio);

// The one clock behind cueLastPlayed_ and sliceSoundAt_; times from another clock must not be
// compared with them.
float Now() { return Engine::Time::UnscaledTime(); }

// Random pitch factor around 1: an amount of 0.05 gives 0.95 to 1.05. Zero, negative or NaN gives
// exactly 1 and draws no random number.
float Jitter(float amount) {
    if (!(amount > 0.0f)) return 1.0f;
    return AudioRandom().Range(1.0f - amount, 1.0f + amount);
}
}  // namespace

GameAudio* GameAudio::Instance() { return g_instance; }
void GameAudio::ResetStatics() { g_instance = nullptr; }

// Index into the per-cue arrays, or -1 for a value outside the enum's range; callers test for -1
// before indexing.
int GameAudio::Slot(SoundCue cue) {
    const int n = static_cast<int>(cue);
    return n >= 0 && n < CueCount ? n : -1;
}

// Seconds between two plays of the same cue; 0 means no limit. Cues that share a value are still
// timed apart, so a VoxelPop does not hold back a DebrisPop.
float GameAudio::MinInterval(SoundCue cue) {
    switch (cue) {
        case SoundCue::Impact: return ImpactInterval;
        case SoundCue::VoxelPop:
        case SoundCue::DebrisPop: return PopInterval;
        case SoundCue::CrewBreach:
        case SoundCue::ExplosionEnergy:
        case SoundCue::ExplosionWeapon:
        case SoundCue::ExplosionCore:
        case SoundCue::ExplosionThruster:
        case SoundCue::HullBreak: return BlastInterval;
        case SoundCue::UfoLaser:
        case SoundCue::DroneLaser: return UfoLaserInterval;
        case SoundCue::ShieldHit:
        case SoundCue::ShieldDeflect: return ShieldHitInterval;
        case SoundCue::UiPlace: return UiPlaceInterval;
        default: return 0.0f;
    }
}

// These cues come in bursts; in their own pool they cut off one another and leave the longer
// sounds on the main voices alone. Only Play's library branch asks this, the synthesised branch
// makes its own choice.
bool GameAudio::UsesPopVoice(SoundCue cue) {
    switch (cue) {
        case SoundCue::Impact:
        case SoundCue::VoxelPop:
        case SoundCue::DebrisPop:
        case SoundCue::UfoLaser:
        case SoundCue::ShieldHit:
        case SoundCue::ShieldDeflect:
        case SoundCue::HullBreak: return true;
        default: return false;
    }
}

SoundCue GameAudio::CueForPickup(VoxelType type) {
    switch (type) {
        case VoxelType::Crew:
        case VoxelType::SlaveCrew: return SoundCue::PickupCrew;
        case VoxelType::Energy: return SoundCue::PickupEnergy;
        case VoxelType::Core: return SoundCue::PickupCore;
        default: return SoundCue::PickupGraft;
    }
}

SoundCue GameAudio::CueForDestroyed(VoxelType type) {
    switch (type) {
        case VoxelType::Shell: return SoundCue::HullBreak;
        case VoxelType::Crew:
        case VoxelType::SlaveCrew: return SoundCue::CrewBreach;
        case VoxelType::Energy: return SoundCue::ExplosionEnergy;
        case VoxelType::Weapon: return SoundCue::ExplosionWeapon;
        case VoxelType::Thruster: return SoundCue::ExplosionThruster;
        case VoxelType::Core: return SoundCue::ExplosionCore;
        default: return SoundCue::VoxelPop;
    }
}

SoundCue GameAudio::CueForSpecial(SpecialAbility ability) {
    switch (ability) {
        case SpecialAbility::TrackerMissile: return SoundCue::SpecialTracker;
        case SpecialAbility::MicroBlink: return SoundCue::SpecialBlink;
        case SpecialAbility::AegisPulse: return SoundCue::SpecialAegis;
        case SpecialAbility::MiniDrones: return SoundCue::SpecialDrones;
        default: return SoundCue::SpecialMissile;
    }
}

// Lowers the pitch for stacks deeper than the library has recordings for. Depth 7 with 4 recorded
// depths is 3 extra, so 1 - 0.06 * 3 = 0.82; from 7 extra on, the floor of 0.6 holds. A recorded
// count below 1 is taken as 1.
float GameAudio::DeepStackPitch(int depth, int recordedDepths) {
    const int extra = std::max(0, depth - std::max(recordedDepths, 1));
    return std::max(0.6f, 1.0f - PitchPerExtraDepth * static_cast<float>(extra));
}

void GameAudio::Awake() {
    g_instance = this;
    cueLastPlayed_.fill(0.0f);
    // Each pool gets at least one voice even when the scene sets its count to zero or less.
    for (int i = 0; i < std::max(1, voices); ++i) sources_.push_back(gameObject().AddComponent<AudioSource>());
    for (int i = 0; i < std::max(1, popVoices); ++i) popSources_.push_back(gameObject().AddComponent<AudioSource>());
    // The first shots of a match find their clips made.
    for (int depth = 1; depth <= AudioTuning::MaxWeaponDepth; ++depth) WeaponClip(depth);
}

void GameAudio::Start() {
    // Lets Update follow the shot pool only from here on.
    started_ = true;
    // Owner tag for the static events. They outlive this player and the handlers capture it, so
    // OnDestroy removes them all by this tag.
    const void* me = this;
    staticTokens_.push_back(VoxelSystem::ShipVoxelBody::OnVoxelPopped.Subscribe(
        [this](Engine::Vec3, VoxelType type, Engine::Color) { Play(CueForDestroyed(type)); }, me));
    staticTokens_.push_back(Dynamics::ShipImpacts::OnAnySliced.Subscribe([this](Engine::Vec3) { OnSliced(); }, me));
    // A null shield counts as no surge and gets the pulse sound.
    staticTokens_.push_back(Dynamics::EnergyShield::OnAnyActivated.Subscribe(
        [this](Dynamics::EnergyShield* shield) { OnShieldActivated(shield && shield->IsSurge()); }, me));
    staticTokens_.push_back(Dynamics::EnergyShield::OnAnyAbsorbed.Subscribe(
        [this](Dynamics::EnergyShield* shield, Engine::Vec3) {
            // Only an active shield that is not a surge deflects; a surge, an inactive or a null
            // shield takes the hit sound.
            OnShieldAbsorbed(shield && shield->IsActive() && !shield->IsSurge());
        },
        me));
    staticTokens_.push_back(Dynamics::ShipSpecial::OnAnyUsed.Subscribe(
        [this](Dynamics::ShipSpecial*, SpecialAbility ability, Engine::Vec3) { Play(CueForSpecial(ability)); }, me));
    staticTokens_.push_back(Dynamics::MiniDrone::OnAnyFired.Subscribe(
        [this](Dynamics::MiniDrone*, Engine::Vec3) { Play(SoundCue::DroneLaser); }, me));

    // These events belong to objects that may go before this player does, so a handle is kept
    // beside each token and OnDestroy unsubscribes only where the object is still there.
    if (MatchManager* m = MatchManager::Instance()) {
        match_ = m;
        eliminatedToken_ = m->OnShipEliminated.Subscribe([this](VoxelSystem::ShipVoxelBody*) {
            // The two cues take successive main voices, so they overlap unless the pool has a
            // single voice.
            Play(SoundCue::ShipDestroyed);
            Play(SoundCue::SignalLost);
        });
        roundToken_ = m->OnRoundStarted.Subscribe([this] { Play(SoundCue::RoundStart); });
    }
    if (Dynamics::DebrisPool* d = Dynamics::DebrisPool::Instance()) {
        debris_ = d;
        debrisToken_ = d->OnDebrisPopped.Subscribe([this](Engine::Vec3, Engine::Color) { Play(SoundCue::DebrisPop); });
    }
    HookShotPool(Dynamics::ProjectilePool::Instance());
}

// The shot pool makes itself on the first shot, usually after the player has started: it is
// looked for every frame so impacts sound whenever it appears.
void GameAudio::HookShotPool(Dynamics::ProjectilePool* pool) {
    // The old pool is let go before the new one is taken, so a hit is never heard through two
    // subscriptions. A null pool just unhooks, which is how OnDestroy uses it.
    if (Dynamics::ProjectilePool* old = projectiles_.Get()) {
        old->OnProjectileHit.Unsubscribe(&hitToken_);
        old->OnMissileHit.Unsubscribe(&missileToken_);
    }
    projectiles_ = pool;
    hitToken_ = missileToken_ = 0;
    if (!pool) return;
    hitToken_ = pool->OnProjectileHit.Subscribe([this](Engine::Vec3, Engine::Vec3) { Play(SoundCue::Impact); });
    missileToken_ = pool->OnMissileHit.Subscribe([this](Engine::Vec3, Engine::Vec3) { Play(SoundCue::MissileImpact); });
}

void GameAudio::Update() {
    if (started_ && Dynamics::ProjectilePool::Instance() != projectiles_.Get())
        HookShotPool(Dynamics::ProjectilePool::Instance());
    // A negative time means no slice is waiting. It is reset before playing, so one wait gives one
    // sound.
    if (sliceSoundAt_ >= 0.0f && Now() >= sliceSoundAt_) {
        sliceSoundAt_ = -1.0f;
        Play(SoundCue::ShieldSlice);
    }
}

void GameAudio::OnDestroy() {
    // A player that woke later may already hold the pointer; it must not be cleared from under it.
    if (g_instance == this) g_instance = nullptr;
    const void* me = this;
    VoxelSystem::ShipVoxelBody::OnVoxelPopped.UnsubscribeOwner(me);
    Dynamics::ShipImpacts::OnAnySliced.UnsubscribeOwner(me);
    Dynamics::EnergyShield::OnAnyActivated.UnsubscribeOwner(me);
    Dynamics::EnergyShield::OnAnyAbsorbed.UnsubscribeOwner(me);
    Dynamics::ShipSpecial::OnAnyUsed.UnsubscribeOwner(me);
    Dynamics::MiniDrone::OnAnyFired.UnsubscribeOwner(me);
    staticTokens_.clear();
    if (MatchManager* m = match_.Get()) {
        m->OnShipEliminated.Unsubscribe(&eliminatedToken_);
        m->OnRoundStarted.Unsubscribe(&roundToken_);
    }
    if (Dynamics::DebrisPool* d = debris_.Get()) d->OnDebrisPopped.Unsubscribe(&debrisToken_);
    HookShotPool(nullptr);
    // Only clips made here are in owned_; library clips are not destroyed with the player.
    for (auto& clip : owned_)
        if (AudioClip* c = clip.Get()) Engine::Object::DestroyImmediate(c);
    owned_.clear();
}

// Takes ownership of a new clip and hands it back, so creation and caching fit in one expression.
// Null passes through unrecorded.
AudioClip* GameAudio::Keep(AudioClip* clip) {
    if (clip) owned_.emplace_back(clip);
    return clip;
}

// Plays on the voice at next and moves next on, wrapping at the end: with 12 voices, 11 is
// followed by 0. Each pool must keep to its own counter. A null clip uses up no voice.
void GameAudio::PlayOn(std::vector<AudioSource*>& pool, int& next, AudioClip* clip, float volume, float pitch) {
    if (pool.empty() || !clip) return;
    AudioSource* voice = pool[static_cast<size_t>(next)];
    next = (next + 1) % static_cast<int>(pool.size());
    voice->Stop();
    voice->SetClip(clip);
    voice->SetPitch(pitch);
    // The clamp comes before the scaling, so sfxVolume is the ceiling: a volume of 1.3 at 0.7
    // plays at 0.7, not 0.91.
    voice->SetVolume(sfxVolume * std::clamp(volume, 0.0f, 1.0f));
    voice->Play();
}

bool GameAudio::Play(SoundCue cue) {
    const int slot = Slot(cue);
    if (slot < 0) return false;
    const auto i = static_cast<size_t>(slot);
    const float now = Now();
    const float interval = MinInterval(cue);
    // The play count is tested because a last time of 0 also stands for never played. A refused
    // call leaves the last time alone, so a steady stream still sounds: impacts at 2.00, 2.03 and
    // 2.06 play, are refused and play.
    if (interval > 0.0f && cuePlays_[i] > 0 && now - cueLastPlayed_[i] < interval) return false;
    // A launch at 10.0 silences a round start at 10.4, but not one at 11.5.
    if (cue == SoundCue::RoundStart) {
        const auto launch = static_cast<size_t>(SoundCue::UiLaunch);
        if (cuePlays_[launch] > 0 && now - cueLastPlayed_[launch] < LaunchGuard) return false;
    }
    // Booked before a clip is looked for, so a cue without one is still counted and held to its
    // interval.
    ++cuePlays_[i];
    cueLastPlayed_[i] = now;

    const SoundLibrary* lib = library.Get();
    if (const SoundSet* set = lib ? lib->Cue(cue) : nullptr; set && set->HasClips()) {
        AudioClip* clip = set->Pick();
        lastCueClip_ = clip;
        const float pitch = Jitter(set->pitchJitter);
        if (UsesPopVoice(cue))
            PlayOn(popSources_, nextPopVoice_, clip, set->volume, pitch);
        else
            PlayOn(sources_, nextVoice_, clip, set->volume, pitch);
        return true;
    }
    AudioClip* clip = SynthCue(cue);
    lastCueClip_ = clip;
    // Still true: OnShieldAbsorbed reads the answer as leave to play its own fallback.
    if (!clip) return true;
    if (cue == SoundCue::ShieldDeflect || cue == SoundCue::DroneLaser)
        PlayOn(popSources_, nextPopVoice_, clip, 0.35f, Jitter(0.05f));
    else
        PlayOn(sources_, nextVoice_, clip, SynthCueVolume, Jitter(0.02f));
    return true;
}

// Renders a cue's clip on first use and keeps it. The tried flag is set before rendering, so a cue
// that has no sweep is not asked for again on each play.
AudioClip* GameAudio::SynthCue(SoundCue cue) {
    const int slot = Slot(cue);
    if (slot < 0) return nullptr;
    const auto i = static_cast<size_t>(slot);
    if (!synthCues_[i].Get() && !synthCueTried_[i]) {
        synthCueTried_[i] = true;
        if (auto samples = ChipSynth::RenderCue(cue, ChipSynth::SampleRate))
            synthCues_[i] = Keep(ChipSynth::ToClip(std::string("Synth_") + SoundLibrary::CueName(cue),
                                                   std::move(*samples), ChipSynth::SampleRate));
    }
    return synthCues_[i].Get();
}

// The clamped depth picks the slot, so all depths beyond the maximum share one clip.
// MaxWeaponDepth must stay below the size of weaponClips_.
AudioClip* GameAudio::WeaponClip(int depth) {
    const int d = AudioTuning::ClampDepth(depth);
    auto& slot = weaponClips_[static_cast<size_t>(d)];
    if (!slot.Get())
        slot = Keep(ChipSynth::ToClip("WeaponFire_" + std::to_string(d), ChipSynth::RenderWeapon(d, ChipSynth::SampleRate),
                                      ChipSynth::SampleRate));
    return slot.Get();
}

// The clip stays the property of the library or of this player; callers only play it.
AudioClip* GameAudio::ThrusterLoop() {
    if (const SoundLibrary* lib = library.Get(); lib && lib->thrusterLoop.Get()) return lib->thrusterLoop.Get();
    if (!synthThrusterLoop_.Get())
        synthThrusterLoop_ = Keep(
            ChipSynth::ToClip("ThrusterLoop", ChipSynth::RenderThrusterLoop(ChipSynth::SampleRate), ChipSynth::SampleRate));
    return synthThrusterLoop_.Get();
}

// Brightness and name count only while the slot is empty; after that the cached clip is returned
// whatever is passed. Each brightness therefore needs a slot of its own.
AudioClip* GameAudio::Pickup(float brightness, const char* name, Engine::Handle<AudioClip>& slot) {
    if (!slot.Get())
        slot = Keep(ChipSynth::ToClip(name, ChipSynth::RenderPickup(brightness, ChipSynth::SampleRate), ChipSynth::SampleRate));
    return slot.Get();
}

// Bypasses Play: no interval, no count and no pooled voice. The caller plays the clip itself and
// must apply SfxVolume, which is not part of the volume given here.
AudioClip* GameAudio::PickCue(SoundCue cue, float& volume) const {
    volume = 1.0f;
    const SoundLibrary* lib = library.Get();
    const SoundSet* set = lib ? lib->Cue(cue) : nullptr;
    if (!set) return nullptr;
    volume = set->volume;
    return set->Pick();
}

bool GameAudio::HasCue(SoundCue cue) const {
    const SoundLibrary* lib = library.Get();
    const SoundSet* set = lib ? lib->Cue(cue) : nullptr;
    return set && set->HasClips();
}

int GameAudio::CuePlays(SoundCue cue) const {
    const int slot = Slot(cue);
    return slot < 0 ? 0 : cuePlays_[static_cast<size_t>(slot)];
}

float GameAudio::LastPlayed(SoundCue cue) const {
    const int slot = Slot(cue);
    if (slot < 0 || cuePlays_[static_cast<size_t>(slot)] == 0) return -1.0f;
    return cueLastPlayed_[static_cast<size_t>(slot)];
}

// Has no interval of its own; ShipAudio thins the shots before calling. The depth is capped for
// volume but not for the library set or the pitch, so stacks past the maximum can still sound
// deeper.
void GameAudio::PlayWeapon(int depth) {
    const int d = std::max(1, depth);
    lastWeaponDepth_ = std::min(d, AudioTuning::MaxWeaponDepth);
    ++weaponShotsPlayed_;
    const float volume = std::min(1.0f, AudioTuning::WeaponBaseVolume +
                                            AudioTuning::WeaponVolumePerVoxel * static_cast<float>(lastWeaponDepth_ - 1));
    const SoundLibrary* lib = library.Get();
    if (const SoundSet* set = lib ? lib->WeaponSet(d) : nullptr) {
        AudioClip* clip = set->Pick();
        lastWeaponClip_ = clip;
        lastWeaponPitch_ = DeepStackPitch(d, static_cast<int>(lib->weaponsByDepth.size())) * Jitter(set->pitchJitter);
        PlayOn(sources_, nextVoice_, clip, volume * set->volume, lastWeaponPitch_);
        return;
    }
    AudioClip* clip = WeaponClip(d);
    lastWeaponClip_ = clip;
    lastWeaponPitch_ = Jitter(0.03f);
    PlayOn(sources_, nextVoice_, clip, volume, lastWeaponPitch_);
}

// Play does the booking and any library sound; the arpeggio is added only when the library has no
// clips for the cue. Energy has a bright one, all other types share a duller one.
void GameAudio::PlayPickup(VoxelType type) {
    ++pickupsPlayed_;
    const SoundCue cue = CueForPickup(type);
    Play(cue);
    if (HasCue(cue)) return;
    // Pickups have no minimum interval: the arpeggio sounds whatever Play answered.
    AudioClip* clip = type == VoxelType::Energy ? Pickup(1.0f, "PickupEnergy", energyPickup_)
                                                : Pickup(0.2f, "PickupWeapon", weaponPickup_);
    PlayOn(sources_, nextVoice_, clip, 0.6f, 1.0f);
}

void GameAudio::OnShieldActivated(bool surge) {
    if (!surge) {
        Play(SoundCue::ShieldPulse);
        return;
    }
    Play(SoundCue::ShieldOn);
    if (!HasCue(SoundCue::ShieldOn)) PlayOn(sources_, nextVoice_, Pickup(2.2f, "ShieldOn", synthShieldOn_), 0.55f, 1.0f);
}

// Unlike pickups, ShieldHit has an interval, so its fallback waits for Play to say yes; otherwise
// rapid hits would fill the pop voices.
void GameAudio::OnShieldAbsorbed(bool pulse) {
    if (pulse) {
        Play(SoundCue::ShieldDeflect);
        return;
    }
    if (Play(SoundCue::ShieldHit) && !HasCue(SoundCue::ShieldHit))
        PlayOn(popSources_, nextPopVoice_, Pickup(0.5f, "ShieldHit", synthShieldHit_), 0.4f, Jitter(0.05f));
}

// Slices that arrive while one is waiting are merged into it and do not push it back: slices at
// 5.00 and 5.10 give one sound at 5.18.
void GameAudio::OnSliced() {
    if (sliceSoundAt_ < 0.0f) sliceSoundAt_ = Now() + SliceDelay;
}

}  // namespace Tessaron::Core
