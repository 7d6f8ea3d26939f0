#pragma once
// Renders the game's own sounds from a few numbers: every sample sits on a grid of 1/24 of
// full scale, which gives the coarse chip-like edge. Pure functions; each render returns a new
// array and the same arguments always render the same samples.
#include <optional>
#include <string>
#include <vector>

#include "Dynamics/Services/GameSounds.h"

namespace Tessaron::Engine {
class AudioClip;
}

namespace Tessaron::Core {

struct ChipSynth {
    ChipSynth() = delete;

    static constexpr int SampleRate = 22050;
    static constexpr int BitLevels = 24;

    // round(24 x) / 24, halves to even, in double precision.
    static float Quantise(double x);

    static std::vector<float> RenderWeapon(int depth, int sampleRate);
    static std::vector<float> RenderThrusterLoop(int sampleRate);
    static std::vector<float> RenderPickup(float brightness, int sampleRate);
    static std::vector<float> RenderSweep(float startHz, float endHz, float seconds, float noise, float steps,
                                          bool fifth, int sampleRate);
    // The sweep of one of the cues that have one; none for every other cue.
    static std::optional<std::vector<float>> RenderCue(Dynamics::SoundCue cue, int sampleRate);
    // Null for a rate the device layer refuses. The caller owns the clip.
    static Engine::AudioClip* ToClip(std::string name, std::vector<float> samples, int sampleRate);
    // The share of the signal's energy below about 200 Hz.
    static float LowEndShare(const std::vector<float>& samples, int sampleRate);

    // The weapon shot and the loop before they are scaled to their peaks (0.9 and 0.8).
    static std::vector<float> RenderWeaponUnscaled(int depth, int sampleRate);
    static std::vector<float> RenderThrusterLoopUnscaled(int sampleRate);
    static void Normalize(std::vector<float>& samples, float peak, float target);
    static float Peak(const std::vector<float>& samples);
};

}  // namespace Tessaron::Core
