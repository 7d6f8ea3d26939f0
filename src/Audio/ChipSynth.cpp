/*
 * Computes the weapon shot, the thruster loop, the pickup and the sweep cues sample by sample,
 * each rounded to the grid by `Quantise`. The weapon and thruster renders come in two stages, an
 * unscaled one and one that brings its peak to a fixed target, while pickups and sweeps are held
 * to 0.8 by their own mix and need no scaling. Noise starts from fixed seeds and no state outlives
 * a call, so the same arguments give the same samples. `Quantise`, `Peak` and `Normalize` also
 * serve the music and the recorded effects.
 */
#include "Audio/ChipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Audio/AudioTuning.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/SeededRandom.h"

namespace Tessaron::Core {

using Dynamics::SoundCue;
using Engine::Mathf::Clamp01;

namespace {

constexpr float TwoPi = 6.2832f;

// Rounds down rather than towards zero, so negative input wraps upwards too: -0.25 gives 0.75.
float Frac(float x) { return x - std::floor(x); }

// Can come out as 0 for a very short time or a low rate, which is why the renderers set their own
// minimum.
int Samples(float seconds, int rate) {
    return Engine::Mathf::RoundToIntHalfEven(seconds * static_cast<float>(rate));
}

// A 2 ms linear rise, about 88 samples at 44100 Hz. Sample 0 is silent, so a clip starts without a
// click.
float Attack(int i, int rate) { return Clamp01(static_cast<float>(i) / (0.002f * static_cast<float>(rate))); }

// Adds one sample's worth of frequency and keeps the fraction.
struct Phase {
    float value = 0.0f;
    // Adding up the frequency, instead of multiplying it by time, lets `hz` change on every sample
    // without breaking the wave.
    float Step(float hz, int rate) {
        value = Frac(value + hz / static_cast<float>(rate));
        return value;
    }
};

// Arguments for `RenderSweep`: `noise` is the share of noise from 0 to 1, and `steps` of 0 means a
// smooth glide.
struct SweepRecipe {
    SoundCue cue;
    float startHz, endHz, seconds, noise, steps;
    bool fifth;
};

constexpr SweepRecipe Recipes[] = {
    {SoundCue::SpecialMissile, 1100.0f, 260.0f, 0.22f, 0.15f, 0.0f, false},
    {SoundCue::SpecialTracker, 420.0f, 1260.0f, 0.34f, 0.0f, 9.0f, false},
    {SoundCue::SpecialBlink, 300.0f, 2700.0f, 0.16f, 0.0f, 0.0f, true},
    {SoundCue::SpecialAegis, 1700.0f, 110.0f, 0.5f, 0.45f, 0.0f, false},
    {SoundCue::SpecialDrones, 660.0f, 1320.0f, 0.3f, 0.0f, 4.0f, true},
    {SoundCue::DroneLaser, 2200.0f, 900.0f, 0.07f, 0.0f, 0.0f, false},
    {SoundCue::ShieldPulse, 520.0f, 1560.0f, 0.28f, 0.0f, 6.0f, true},
    {SoundCue::ShieldDeflect, 1900.0f, 1250.0f, 0.09f, 0.2f, 0.0f, true},
    {SoundCue::MissileImpact, 420.0f, 55.0f, 0.5f, 0.6f, 0.0f, false},
};

}  // namespace

// Does not clamp: input beyond 1 stays beyond 1, so loud mixes rely on `Normalize` afterwards.
float ChipSynth::Quantise(double x) {
    return static_cast<float>(Engine::Mathf::RoundHalfEven(static_cast<double>(BitLevels) * x) /
                              static_cast<double>(BitLevels));
}

float ChipSynth::Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

void ChipSynth::Normalize(std::vector<float>& samples, float peak, float target) {
    // Written as a negated test so that a NaN peak is turned away along with near silence, which
    // would otherwise be blown up into noise.
    if (!(peak > 1e-5f) || samples.empty()) return;
    // In double, so the loudest sample lands on the target itself.
    const double scale = static_cast<double>(target) / static_cast<double>(peak);
    for (float& s : samples) s = static_cast<float>(static_cast<double>(s) * scale);
}

std::vector<float> ChipSynth::RenderWeaponUnscaled(int depth, int sampleRate) {
    const int d = AudioTuning::ClampDepth(depth);
    const float start = AudioTuning::WeaponStartHz(d);
    const float end = AudioTuning::WeaponEndHz(d);
    const int n = std::max(1, Samples(AudioTuning::WeaponDuration(d), sampleRate));
    const float punch = AudioTuning::WeaponPunch(d);
    // More punch widens the pulse from a thin quarter towards an even half.
    const float duty = 0.25f + 0.25f * punch;
    // Seeded by the clamped depth, so each depth has its own noise and repeats it on every render.
    Engine::SeededRandom random(7919 * d);
    std::vector<float> out(static_cast<size_t>(n));
    Phase main;
    float sub = 0.0f;
    float noise = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float u = 1.0f - t;
        const auto r = static_cast<float>(random.Sample());
        // The power makes most of the drop happen early: halfway through, only about 22% of the
        // distance to `end` is left.
        const float phase = main.Step(end + (start - end) * Clamp01(std::pow(u, 2.2f)), sampleRate);
        const float square = phase < duty ? 1.0f : -1.0f;
        // Takes out the pulse's average, which is not zero unless the duty is a half. At 0.25 the
        // levels become 1.5 and -0.5, which balance over a cycle.
        const float centred = square - (2.0f * duty - 1.0f);
        // A sine under the shot, sliding from 110 Hz down to 45 Hz.
        sub += (45.0f + 65.0f * Clamp01(std::pow(u, 1.5f))) / static_cast<float>(sampleRate);
        const float subTone = std::sin(TwoPi * sub);
        // Moves a quarter of the way to each new random level, which dulls the hiss.
        noise += ((2.0f * r - 1.0f) - noise) * 0.25f;
        // Without punch only the pulse sounds; punch trades some of it for sub tone and noise, and
        // the noise is gone after the first third.
        const float mix = (1.0f - 0.45f * punch) * centred + 1.3f * punch * subTone +
                          0.9f * punch * noise * Clamp01(1.0f - 3.0f * t);
        // The decay runs over the clip's own length and is slower with more punch; the last factor
        // fades the final twelfth to near zero.
        const float envelope = Attack(i, sampleRate) * std::exp(-(5.0f - 2.0f * punch) * t) * Clamp01(12.0f * u);
        out[static_cast<size_t>(i)] = Quantise(static_cast<double>(envelope * mix));
    }
    return out;
}

// Every depth ends at the same peak, so the difference in `WeaponVolume` is not in the clip.
std::vector<float> ChipSynth::RenderWeapon(int depth, int sampleRate) {
    std::vector<float> out = RenderWeaponUnscaled(depth, sampleRate);
    Normalize(out, Peak(out), 0.9f);
    return out;
}

std::vector<float> ChipSynth::RenderThrusterLoopUnscaled(int sampleRate) {
    // One second long, so the 55, 110 and 7 Hz tones all complete whole cycles and meet at the
    // loop point.
    const int n = std::max(1, sampleRate);
    // Length of the noise crossfade. Below 8 samples it is 0 and the blend, with its division, is
    // skipped.
    const int x = n / 8;
    Engine::SeededRandom random(4242);
    std::vector<float> table(static_cast<size_t>(n + x));
    float noise = 0.0f;
    // Filtered in one unbroken run, so entry `n` follows on smoothly from entry `n - 1`, as the
    // crossfade needs.
    for (float& v : table) {
        noise += ((2.0f * static_cast<float>(random.Sample()) - 1.0f) - noise) * 0.08f;
        v = noise;
    }
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
        const float square = Frac(55.0f * t) < 0.5f ? 0.35f : -0.35f;
        const float saw = 2.0f * Frac(110.0f * t) - 1.0f;
        const float flutter = std::sin(TwoPi * 7.0f * t);
        float hiss = table[static_cast<size_t>(i)];
        if (i < x) {
            // Fade in from the samples that follow the second, so the end runs into the start.
            const float c = static_cast<float>(i) / static_cast<float>(x);
            hiss = c * table[static_cast<size_t>(i)] + (1.0f - c) * table[static_cast<size_t>(n + i)];
        }
        // The flutter moves the tone between 0.6 and 1.0 of its level seven times a second; the
        // hiss stays steady.
        out[static_cast<size_t>(i)] =
            Quantise(static_cast<double>((0.8f + 0.2f * flutter) * (square + 0.2f * saw) + 2.2f * hiss));
    }
    return out;
}

std::vector<float> ChipSynth::RenderThrusterLoop(int sampleRate) {
    std::vector<float> out = RenderThrusterLoopUnscaled(sampleRate);
    Normalize(out, Peak(out), 0.8f);
    return out;
}

std::vector<float> ChipSynth::RenderPickup(float brightness, int sampleRate) {
    const int n = std::max(1, Samples(0.16f, sampleRate));
    // Brightness from 0 to 1 raises the root from 440 to 880 Hz; values outside are clamped.
    const float base = 440.0f + 440.0f * Clamp01(brightness);
    std::vector<float> out(static_cast<size_t>(n));
    Phase phase;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float step = t < 0.35f ? 1.0f : (t < 0.65f ? 1.5f : 2.0f);  // root, fifth, octave
        const float square = phase.Step(base * step, sampleRate) < 0.5f ? 1.0f : -1.0f;
        const float envelope = Attack(i, sampleRate) * Clamp01(4.0f * (1.0f - t));
        out[static_cast<size_t>(i)] = Quantise(static_cast<double>(0.8f * envelope * square));
    }
    return out;
}

std::vector<float> ChipSynth::RenderSweep(float startHz, float endHz, float seconds, float noise, float steps,
                                          bool fifth, int sampleRate) {
    const int n = std::max(8, Samples(seconds, sampleRate));
    const float w = Clamp01(noise);
    uint32_t state = 22695477u;
    float noiseValue = 0.0f;
    Phase main, upper;
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (i % 6 == 0) {
            state = state * 1664525u + 1013904223u;
            noiseValue = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        }
        const float t = static_cast<float>(i) / static_cast<float>(n);
        // A staircase stops one step short of the end: 660 to 1320 Hz in 4 steps plays 660, 825,
        // 990 and 1155.
        const float g = Clamp01(steps > 0.0f ? std::floor(t * steps) / steps : t);
        const float f = startHz + (endHz - startHz) * g;
        const float p = main.Step(f, sampleRate);
        const float q = upper.Step(1.5f * f, sampleRate);
        float tone = p < 0.5f ? 1.0f : -1.0f;
        // The weights add up to 1, so the fifth does not raise the peak.
        if (fifth) tone = 0.6f * tone + (q < 0.5f ? 0.4f : -0.4f);
        const float envelope = Attack(i, sampleRate) * Clamp01(3.0f * (1.0f - t));
        out[static_cast<size_t>(i)] = Quantise(static_cast<double>(0.8f * envelope * (tone + (noiseValue - tone) * w)));
    }
    return out;
}

// A cue outside the table gives `nullopt`, not an empty clip.
std::optional<std::vector<float>> ChipSynth::RenderCue(SoundCue cue, int sampleRate) {
    for (const SweepRecipe& r : Recipes)
        if (r.cue == cue) return RenderSweep(r.startHz, r.endHz, r.seconds, r.noise, r.steps, r.fifth, sampleRate);
    return std::nullopt;
}

Engine::AudioClip* ChipSynth::ToClip(std::string name, std::vector<float> samples, int sampleRate) {
    return Engine::AudioClip::Create(std::move(name), std::move(samples), sampleRate);
}

float ChipSynth::LowEndShare(const std::vector<float>& samples, int sampleRate) {
    if (sampleRate < 1) return 0.0f;
    // One-pole low-pass with its corner at 200 Hz, as 1256.64 is 2 pi times 200.
    const double a = std::exp(-1256.64 / static_cast<double>(sampleRate));
    double y = 0.0, low = 0.0, all = 0.0;
    for (float s : samples) {
        const auto x = static_cast<double>(s);
        y += (1.0 - a) * (x - y);
        low += y * y;
        all += x * x;
    }
    // Energy left after the filter over the total, from 0 to 1; an empty or silent clip gives 0
    // instead of dividing by zero.
    return all > 0.0 ? static_cast<float>(low / all) : 0.0f;
}

}  // namespace Tessaron::Core
