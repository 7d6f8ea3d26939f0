#pragma once
// The game's own three music loops, played on the synthesiser's voices: a square bass, a
// thin square lead running through the chord and a noise hat, every sample on the same 1/24
// grid as the effects. Each loop is a whole number of bars and every note falls silent by its
// end, so the last sample runs into the first without a click. A build step renders them into
// the packaged folder (Audio/Music_*.wav), where the music finds them.
#include <vector>

#include "Audio/MusicManager.h"

namespace Tessaron::Core {

struct ChipMusic {
    ChipMusic() = delete;
    // Empty for `None`.
    static std::vector<float> Render(MusicTrack track, int sampleRate);
    static const char* FileName(MusicTrack track);  // "Music_Menu" ..., null for None
};

}  // namespace Tessaron::Core
