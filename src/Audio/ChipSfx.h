#pragma once
// The game's own recorded sets: the cues the player has no synthesised sound for (impacts,
// pops, block losses, the interface, the round start, the saucer, the slice, the graze) are
// played on the synthesiser's voices here, a few square, triangle and noise voices per sound,
// every sample on the same 1/24 grid as the effects. A build step writes them as wave files
// into the packaged folder's Audio/Sfx/<cue folder>/, where the sound library reads them; the
// game itself never renders them, so a missing folder still means silence.
#include <vector>

#include "Dynamics/Services/GameSounds.h"

namespace Tessaron::Core {

struct ChipSfx {
    ChipSfx() = delete;

    // The loudest any of these clips is written: the synthesised cues' own clips peak there
    // too. A set plays at full volume where a synthesised cue plays at half, so the recorded
    // sounds that ring on (the explosions) come near it and the dense ones (the interface)
    // stay well below, which keeps them all at about the loudness of the synthesised cues.
    static constexpr float LoudestPeak = 0.8f;

    // True for the cues that sound only from a recorded set.
    static bool IsRecorded(Dynamics::SoundCue cue);
    // The clips of a recorded cue's set, in file order; empty for every other cue.
    static std::vector<std::vector<float>> Render(Dynamics::SoundCue cue, int sampleRate);
};

}  // namespace Tessaron::Core
