/*
 * Keeps one looping voice per track and moves each voice's level towards 1 or 0, depending on
 * which track is the target. Match and screen events only set the target through Refresh; the
 * sound itself changes in Tick, which Update runs every frame. Awake makes the voices silent, and
 * they start in Apply once their level rises above zero and their clip has loaded.
 */
#include "Audio/MusicManager.h"

#include <cmath>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Match/MatchManager.h"

namespace Tessaron::Core {

namespace {
MusicManager* g_instance = nullptr;
void ResetMusic() { MusicManager::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetMusic);
}  // namespace

MusicManager* MusicManager::Instance() { return g_instance; }
void MusicManager::ResetStatics() { g_instance = nullptr; }

MusicTrack MusicManager::TrackFor(MatchState state) {
    return state == MatchState::Setup ? MusicTrack::Menu : MusicTrack::Battle;
}

MusicTrack MusicManager::TrackFor(MatchState state, ChooserScreen screen) {
    if (state != MatchState::Setup) return MusicTrack::Battle;
    return screen == ChooserScreen::Title ? MusicTrack::Intro : MusicTrack::Menu;
}

// Moves a level linearly towards 1 or 0, landing exactly on the end instead of passing it. With a
// fade of 1.5 s and a frame of 0.3 s the step is 0.2, so 0.5 becomes 0.7 and 0.9 becomes 1. A fade
// of zero or less switches at once.
float MusicManager::FadeStep(float level, bool wanted, float deltaTime, float fade) {
    const float end = wanted ? 1.0f : 0.0f;
    if (!(fade > 0.0f)) return end;
    const float step = deltaTime / fade;
    if (std::abs(end - level) <= step) return end;
    return level + (wanted ? step : -step);
}

void MusicManager::Awake() {
    g_instance = this;
    auto make = [this](Engine::AudioClip* clip) {
        auto* voice = gameObject().AddComponent<Engine::AudioSource>();
        voice->SetLoop(true);
        voice->SetVolume(0.0f);
        voice->SetClip(clip);
        return voice;
    };
    menuSource_ = make(menuClip.Get());
    battleSource_ = make(battleClip.Get());
    introSource_ = make(introClip.Get());
}

void MusicManager::Start() {
    if (!match.Get()) match = MatchManager::Instance();
    MatchManager* m = match.Get();
    // Without a match the target stays as it was, None unless SetTarget is called, and no track
    // plays.
    if (!m) return;
    chooser_ = gameObject().GetScene().FindObjectOfType<ShipChooser>(true);
    if (ShipChooser* c = chooser_.Get()) screenToken_ = c->OnScreenChanged.Subscribe([this] { Refresh(); });
    stateToken_ = m->OnStateChanged.Subscribe([this](MatchState) { Refresh(); });
    // The events tell only of changes, so the state already in force is read here.
    Refresh();
}

void MusicManager::Refresh() {
    const MatchManager* m = match.Get();
    if (!m) return;
    const ShipChooser* c = chooser_.Get();
    // With no chooser in the scene, setup gets the menu track and never the intro.
    target_ = TrackFor(m->State(), c ? c->Screen() : ChooserScreen::Chooser);
}

void MusicManager::Update() { Tick(Engine::Time::UnscaledDeltaTime()); }

void MusicManager::Tick(float deltaTime) {
    menuLevel_ = FadeStep(menuLevel_, target_ == MusicTrack::Menu, deltaTime, fadeSeconds);
    battleLevel_ = FadeStep(battleLevel_, target_ == MusicTrack::Battle, deltaTime, fadeSeconds);
    introLevel_ = FadeStep(introLevel_, target_ == MusicTrack::Intro, deltaTime, fadeSeconds);
    Apply(menuSource_, menuClip.Get(), menuLevel_);
    Apply(battleSource_, battleClip.Get(), battleLevel_);
    Apply(introSource_, introClip.Get(), introLevel_);
}

// Runs each frame for each voice, so it also puts right a clip that was assigned straight to the
// public handle.
void MusicManager::Apply(Engine::AudioSource* voice, Engine::AudioClip* clip, float level) {
    if (!voice) return;
    voice->SetVolume(volume * level);
    if (!clip) return;
    if (voice->Clip() != clip) voice->SetClip(clip);
    // Level, not volume, decides the stop: a track with volume set to 0 plays on silently and
    // keeps its place.
    if (level <= 0.0f) {
        // A stopped voice starts from the beginning: a track that faded out starts over.
        if (voice->IsPlaying()) voice->Stop();
        return;
    }
    if (voice->IsPlaying()) return;
    switch (clip->LoadState()) {
        case Engine::AudioDataLoadState::Loaded: voice->Play(); break;
        // Asked now, started on the first frame its data is there.
        case Engine::AudioDataLoadState::Unloaded: clip->LoadAudioData(); break;
        default: break;
    }
}

// Voices do not exist before Awake; clips set earlier wait in the handles, where Awake finds them.
void MusicManager::SetClips(Engine::AudioClip* menu, Engine::AudioClip* battle) {
    menuClip = menu;
    battleClip = battle;
    if (menuSource_) menuSource_->SetClip(menu);
    if (battleSource_) battleSource_->SetClip(battle);
}

void MusicManager::SetIntroClip(Engine::AudioClip* intro) {
    introClip = intro;
    if (introSource_) introSource_->SetClip(intro);
}

bool MusicManager::IsMenuPlaying() const { return menuSource_ && menuSource_->IsPlaying(); }
bool MusicManager::IsBattlePlaying() const { return battleSource_ && battleSource_->IsPlaying(); }
bool MusicManager::IsIntroPlaying() const { return introSource_ && introSource_->IsPlaying(); }

void MusicManager::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
    if (MatchManager* m = match.Get()) m->OnStateChanged.Unsubscribe(&stateToken_);
    if (ShipChooser* c = chooser_.Get()) c->OnScreenChanged.Unsubscribe(&screenToken_);
}

}  // namespace Tessaron::Core
