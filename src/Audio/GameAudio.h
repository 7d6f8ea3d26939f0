#pragma once
// The scene's sound-effect player. For now it keeps the contract that flight and combat play
// through: one live player, and each cue refused while it played less than its minimum
// interval ago (on unscaled time, so a paused game does not pile up repeats). The voices, the
// sound set and the synthesised fallback clips come with the sound player itself.
#include <array>
#include <cstdint>

#include "Dynamics/Services/GameSounds.h"
#include "Engine/Core/Component.h"

namespace Tessaron::Core {

using Dynamics::SoundCue;

class GameAudio : public Engine::Behaviour {
public:
    // Cue numbers run 0..37; the player keeps one slot per number.
    static constexpr int CueCount = 38;

    // The player that woke last; null once it is destroyed, and before any scene.
    static GameAudio* Instance();
    static void ResetStatics();

    // Seconds within which a cue is not played again; 0 for cues that may repeat freely.
    static float MinimumInterval(SoundCue cue);

    // Plays the cue once on a non-positional voice and answers true; false, playing
    // nothing, while the cue's minimum interval since its last play has not passed.
    bool Play(SoundCue cue);

    // How often each cue has sounded, and when last (unscaled time; -1 before its first).
    int PlayCount(SoundCue cue) const;
    float LastPlayed(SoundCue cue) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static int Slot(SoundCue cue);

    std::array<double, CueCount> lastPlayed_{};
    std::array<bool, CueCount> played_{};
    std::array<int, CueCount> playCount_{};
};

}  // namespace Tessaron::Core
