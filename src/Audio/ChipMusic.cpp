/*
 * Renders a music loop in one pass over its samples: `Render` picks a `Tune`, and `Play` turns its
 * eight bars of four beats into a bass, a lead and an optional hat. Each sample finds its bar and
 * notes from its own time, so only the two oscillator phases and the noise generator carry over
 * from one sample to the next. The mix then goes through `ChipSynth`, first onto the grid and then
 * up or down to a peak of 0.7.
 */
#include "Audio/ChipMusic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Audio/ChipSynth.h"
#include "Engine/Core/Math.h"

namespace Tessaron::Core {

namespace {

struct Tune {
    float beatsPerMinute;
    int roots[8];        // one chord a bar, as note numbers (69 is A at 440 Hz)
    bool minor[8];
    // Divides the beat, so it must be at least 1.
    int leadStepsPerBeat;  // arpeggio speed
    // Weights in the mix before the grid and the final scaling; a `hatLevel` of 0 skips the hat
    // altogether.
    float leadLevel, bassLevel, hatLevel;
    bool bassOnEighths;
};

// Menu: unhurried A minor. Battle: driving E minor with hats. Intro: slow, wide D minor.
constexpr Tune Menu = {112.0f, {57, 53, 48, 55, 57, 53, 50, 52}, {true, false, false, false, true, false, true, false},
                       2, 0.22f, 0.5f, 0.0f, false};
constexpr Tune Battle = {150.0f, {52, 48, 50, 47, 52, 48, 45, 47}, {true, false, false, false, true, false, true, false},
                         4, 0.2f, 0.5f, 0.12f, true};
constexpr Tune Intro = {84.0f, {50, 46, 53, 48, 50, 46, 53, 45}, {true, false, false, false, true, false, false, false},
                        1, 0.3f, 0.45f, 0.0f, false};

// Twelve notes double the frequency: 57 lies twelve below 69 and gives 220 Hz.
float Hz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// 1 rising over 2 ms, then falling to 0 at the note's end: every note ends silent.
float NoteEnvelope(float into, float length) {
    if (length <= 0.0f) return 0.0f;
    const float attack = Engine::Mathf::Clamp01(into / 0.002f);
    // Clamped, so a time past the note's length gives silence; squared, so halfway through only a
    // quarter of the level is left.
    const float left = Engine::Mathf::Clamp01(1.0f - into / length);
    return attack * left * left;
}

std::vector<float> Play(const Tune& tune, int rate) {
    const double beat = 60.0 / static_cast<double>(tune.beatsPerMinute);
    const double bar = 4.0 * beat;
    // Menu's 32 beats at 112 a minute come to 756000 samples at 44100 Hz.
    const auto n = static_cast<size_t>(std::llround(8.0 * bar * rate));
    std::vector<float> out(n);
    double bassPhase = 0.0, leadPhase = 0.0;
    uint32_t noise = 22695477u;
    float hatValue = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The cap keeps the index inside the eight-entry arrays whatever rounding does to the
        // division.
        const int b = std::min(7, static_cast<int>(t / bar));
        const double inBar = t - b * bar;
        const int root = tune.roots[b];
        const int third = tune.minor[b] ? 3 : 4;

        // Bass: the root an octave down, on every beat (or eighth).
        const double bassLen = tune.bassOnEighths ? beat * 0.5 : beat;
        const double inBass = std::fmod(inBar, bassLen);
        const int bassStep = static_cast<int>(inBar / bassLen);
        // Every fourth step plays the fifth, 7 semitones up: the last beat of a bar, or the fourth
        // and eighth eighths.
        const int bassNote = root - 12 + ((bassStep % 4 == 3) ? 7 : 0);
        // The phase is summed rather than taken from `t`, so a change of note bends the wave
        // without a jump.
        bassPhase += Hz(bassNote) / rate;
        bassPhase -= std::floor(bassPhase);
        const float bass = (bassPhase < 0.5 ? 1.0f : -1.0f) * NoteEnvelope(static_cast<float>(inBass), static_cast<float>(bassLen));

        // Lead: up and down the chord, an octave up.
        const double leadLen = beat / tune.leadStepsPerBeat;
        const int leadStep = static_cast<int>(inBar / leadLen);
        const double inLead = inBar - leadStep * leadLen;
        // At 2 steps a beat the shape fills one bar, at 4 it runs twice, and at 1 only its rising
        // first half is heard.
        constexpr int Shape[8] = {0, 1, 2, 3, 2, 1, 0, 2};
        const int tones[4] = {0, third, 7, 12};
        const int leadNote = root + 12 + tones[Shape[leadStep % 8]];
        leadPhase += Hz(leadNote) / rate;
        leadPhase -= std::floor(leadPhase);
        const float lead = (leadPhase < 0.25 ? 1.0f : -1.0f) * NoteEnvelope(static_cast<float>(inLead), static_cast<float>(leadLen));

        // Hat: a burst of noise on each off-beat eighth.
        float hat = 0.0f;
        if (tune.hatLevel > 0.0f) {
            // A new level every third sample; the top 24 bits of the state map to -1 up to just
            // under 1.
            if (i % 3 == 0) {
                noise = noise * 1664525u + 1013904223u;
                hatValue = static_cast<float>(noise >> 8) / 8388608.0f - 1.0f;
            }
            const double eighth = beat * 0.5;
            const int e = static_cast<int>(inBar / eighth);
            if (e % 2 == 1) hat = hatValue * NoteEnvelope(static_cast<float>(inBar - e * eighth), static_cast<float>(eighth * 0.4));
        }
        out[i] = ChipSynth::Quantise(static_cast<double>(tune.bassLevel * bass + tune.leadLevel * lead + tune.hatLevel * hat));
    }
    // Scaling after the grid keeps the steps even but changes their size.
    ChipSynth::Normalize(out, ChipSynth::Peak(out), 0.7f);
    return out;
}

}  // namespace

std::vector<float> ChipMusic::Render(MusicTrack track, int sampleRate) {
    switch (track) {
        case MusicTrack::Menu: return Play(Menu, sampleRate);
        case MusicTrack::Battle: return Play(Battle, sampleRate);
        case MusicTrack::Intro: return Play(Intro, sampleRate);
        default: return {};
    }
}

const char* ChipMusic::FileName(MusicTrack track) {
    switch (track) {
        case MusicTrack::Menu: return MusicManager::MenuClipName;
        case MusicTrack::Battle: return MusicManager::BattleClipName;
        case MusicTrack::Intro: return MusicManager::IntroClipName;
        default: return nullptr;
    }
}

}  // namespace Tessaron::Core
