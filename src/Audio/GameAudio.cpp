#include "Audio/GameAudio.h"

#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"

namespace Tessaron::Core {

namespace {
GameAudio* g_instance = nullptr;

void ResetGameAudio() { GameAudio::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetGameAudio);
}  // namespace

GameAudio* GameAudio::Instance() { return g_instance; }
void GameAudio::ResetStatics() { g_instance = nullptr; }

void GameAudio::Awake() { g_instance = this; }

void GameAudio::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
}

float GameAudio::MinimumInterval(SoundCue cue) {
    switch (cue) {
        case SoundCue::Impact: return 0.05f;
        case SoundCue::ExplosionEnergy: return 0.09f;
        case SoundCue::UfoLaser: return 0.12f;
        case SoundCue::UfoArrive:
        default: return 0.0f;
    }
}

int GameAudio::Slot(SoundCue cue) {
    const int n = static_cast<int>(cue);
    return n >= 0 && n < CueCount ? n : -1;
}

bool GameAudio::Play(SoundCue cue) {
    const int slot = Slot(cue);
    if (slot < 0) return false;
    const auto i = static_cast<size_t>(slot);
    const double now = Engine::Time::UnscaledTime();
    if (played_[i] && now - lastPlayed_[i] < static_cast<double>(MinimumInterval(cue))) return false;
    played_[i] = true;
    lastPlayed_[i] = now;
    ++playCount_[i];
    return true;
}

int GameAudio::PlayCount(SoundCue cue) const {
    const int slot = Slot(cue);
    return slot < 0 ? 0 : playCount_[static_cast<size_t>(slot)];
}

float GameAudio::LastPlayed(SoundCue cue) const {
    const int slot = Slot(cue);
    if (slot < 0 || !played_[static_cast<size_t>(slot)]) return -1.0f;
    return static_cast<float>(lastPlayed_[static_cast<size_t>(slot)]);
}

}  // namespace Tessaron::Core
