#include "Audio/ChipSfx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Audio/ChipSynth.h"
#include "Engine/Core/Math.h"

namespace Tessaron::Core {

using Dynamics::SoundCue;
using Engine::Mathf::Clamp01;

namespace {

constexpr float TwoPi = 6.2832f;

int Samples(float seconds, int rate) {
    return Engine::Mathf::RoundToIntHalfEven(seconds * static_cast<float>(rate));
}

enum class Wave { Square, Triangle, Noise };

// One voice of a sound. For noise the frequency is the rate at which a new random level is
// drawn: a low clock gives a rumble, a high one a hiss, as on the old noise channels.
struct Voice {
    Wave wave = Wave::Square;
    float startHz = 440.0f, endHz = 440.0f;
    float at = 0.0f;       // seconds into the clip
    float length = 0.1f;   // seconds
    float level = 1.0f;
    float decay = 0.0f;    // exponential fall per second
    float attack = 0.002f;
    float release = 0.01f; // linear fade over the voice's last seconds, so it ends silent
    float duty = 0.5f;
    float curve = 1.0f;    // below 1 the pitch moves most at the start (a thud's drop)
    float steps = 0.0f;    // a staircase of so many steps instead of a glide
    float vibratoHz = 0.0f, vibratoDepth = 0.0f;
    float tremoloHz = 0.0f, tremoloDepth = 0.0f;
};

struct Recipe {
    float peak = 0.0f;
    std::vector<float> variants;  // one clip per pitch factor
    std::vector<Voice> voices;
};

void Mix(std::vector<float>& out, const Voice& v, float pitch, uint32_t seed, int rate) {
    const int first = Samples(v.at, rate);
    const int n = std::max(2, Samples(v.length, rate));
    const float fr = static_cast<float>(rate);
    uint32_t state = seed;
    float noise = 0.0f;
    float phase = 0.0f;
    for (int i = 0; i < n; ++i) {
        const auto index = static_cast<size_t>(first + i);
        if (index >= out.size()) break;
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float tau = static_cast<float>(i) / fr;
        const float g = Clamp01(v.steps > 0.0f ? std::floor(t * v.steps) / v.steps : std::pow(t, v.curve));
        float hz = pitch * v.startHz * std::pow(v.endHz / v.startHz, g);
        if (v.vibratoDepth > 0.0f) hz *= 1.0f + v.vibratoDepth * std::sin(TwoPi * v.vibratoHz * tau);
        phase += hz / fr;
        const bool wrapped = phase >= 1.0f;
        phase -= std::floor(phase);
        float value = 0.0f;
        switch (v.wave) {
            case Wave::Square: value = phase < v.duty ? 1.0f : -1.0f; break;
            case Wave::Triangle: value = 1.0f - 4.0f * std::fabs(phase - 0.5f); break;
            case Wave::Noise:
                if (wrapped || i == 0) {
                    state = state * 1664525u + 1013904223u;
                    noise = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
                }
                value = noise;
                break;
        }
        const float attack = v.attack > 0.0f ? Clamp01(tau / v.attack) : 1.0f;
        const float release = Clamp01(static_cast<float>(n - 1 - i) / std::max(1.0f, v.release * fr));
        const float tremolo = 1.0f - v.tremoloDepth * (0.5f + 0.5f * std::sin(TwoPi * v.tremoloHz * tau));
        out[index] += v.level * attack * std::exp(-v.decay * tau) * release * tremolo * value;
    }
}

Voice Square(float startHz, float endHz, float at, float length, float level, float decay) {
    Voice v;
    v.startHz = startHz;
    v.endHz = endHz;
    v.at = at;
    v.length = length;
    v.level = level;
    v.decay = decay;
    return v;
}

Voice Triangle(float startHz, float endHz, float at, float length, float level, float decay) {
    Voice v = Square(startHz, endHz, at, length, level, decay);
    v.wave = Wave::Triangle;
    return v;
}

Voice Noise(float startHz, float endHz, float at, float length, float level, float decay) {
    Voice v = Square(startHz, endHz, at, length, level, decay);
    v.wave = Wave::Noise;
    return v;
}

Voice Thud(Voice v, float curve) {
    v.curve = curve;
    return v;
}

Voice Duty(Voice v, float duty) {
    v.duty = duty;
    return v;
}

Voice Stepped(Voice v, float steps) {
    v.steps = steps;
    return v;
}

Voice Vibrato(Voice v, float hz, float depth) {
    v.vibratoHz = hz;
    v.vibratoDepth = depth;
    return v;
}

// A note that rings: a soft start and a long fall, for chimes.
Voice Bell(Wave wave, float hz, float at, float length, float level) {
    Voice v = Square(hz, hz, at, length, level, 7.0f);
    v.wave = wave;
    v.release = 0.05f;
    return v;
}

// Levels sit by what the cue marks: the frequent small hits and interface ticks quietest,
// the block losses at the synthesised specials' level, the ship's end loudest.
Recipe RecipeFor(SoundCue cue) {
    switch (cue) {
        case SoundCue::Impact:
            // A short dull thud: a dropping square under a burst of low noise.
            return {0.4f, {1.0f, 0.89f, 1.12f},
                    {Thud(Square(190.0f, 55.0f, 0.0f, 0.12f, 0.7f, 26.0f), 0.4f),
                     Noise(2600.0f, 700.0f, 0.0f, 0.09f, 0.8f, 35.0f)}};
        case SoundCue::VoxelPop:
            // A soft round pop: a falling triangle with a tick of noise at its front.
            return {0.35f, {1.0f, 0.9f, 1.1f},
                    {Thud(Triangle(950.0f, 260.0f, 0.0f, 0.08f, 1.0f, 30.0f), 0.5f),
                     Noise(9000.0f, 9000.0f, 0.0f, 0.012f, 0.35f, 0.0f)}};
        case SoundCue::DebrisPop:
            // Smaller and higher than a block's pop: the wreckage cubes are small.
            return {0.3f, {1.0f, 0.91f, 1.09f},
                    {Thud(Triangle(1500.0f, 520.0f, 0.0f, 0.06f, 1.0f, 40.0f), 0.5f),
                     Duty(Square(3000.0f, 1800.0f, 0.0f, 0.02f, 0.2f, 60.0f), 0.25f)}};
        case SoundCue::CrewBreach:
            // Air rushing out of a cabin and a falling cry of a tone.
            return {0.5f, {1.0f},
                    {Noise(7000.0f, 1800.0f, 0.0f, 0.36f, 0.7f, 7.0f),
                     Vibrato(Duty(Square(640.0f, 190.0f, 0.0f, 0.3f, 0.5f, 6.0f), 0.25f), 18.0f, 0.04f)}};
        case SoundCue::ExplosionEnergy:
            // An electric crackle: a bright noise burst over a fast falling zap.
            return {0.55f, {1.0f},
                    {Noise(10000.0f, 1500.0f, 0.0f, 0.34f, 0.8f, 9.0f),
                     Thud(Square(1300.0f, 140.0f, 0.0f, 0.22f, 0.6f, 10.0f), 0.5f)}};
        case SoundCue::ExplosionWeapon:
            // A metallic bang: a narrow square dropping under mid noise.
            return {0.55f, {1.0f},
                    {Thud(Duty(Square(330.0f, 75.0f, 0.0f, 0.38f, 0.8f, 8.0f), 0.25f), 0.45f),
                     Noise(4200.0f, 600.0f, 0.0f, 0.32f, 0.8f, 9.0f)}};
        case SoundCue::ExplosionThruster:
            // A fizzing sputter: long falling hiss with a coughing low square.
            return {0.55f, {1.0f},
                    {Noise(8000.0f, 900.0f, 0.0f, 0.44f, 0.8f, 5.0f),
                     Vibrato(Thud(Square(210.0f, 60.0f, 0.0f, 0.36f, 0.6f, 7.0f), 0.5f), 28.0f, 0.3f)}};
        case SoundCue::ExplosionCore:
            // The reactor going: a deep boom that takes its time.
            return {0.7f, {1.0f},
                    {Noise(2600.0f, 180.0f, 0.0f, 0.8f, 0.9f, 4.0f),
                     Thud(Square(95.0f, 32.0f, 0.0f, 0.75f, 0.6f, 4.0f), 0.5f),
                     Thud(Triangle(62.0f, 28.0f, 0.0f, 0.8f, 0.7f, 3.5f), 0.6f)}};
        case SoundCue::ShipDestroyed:
            // The loudest sound of the game: a boom, then a second one as the hull goes.
            return {0.8f, {1.0f},
                    {Noise(3200.0f, 150.0f, 0.0f, 1.1f, 0.9f, 3.2f),
                     Thud(Square(120.0f, 30.0f, 0.0f, 0.9f, 0.6f, 3.5f), 0.5f),
                     Noise(1800.0f, 120.0f, 0.16f, 0.9f, 0.8f, 3.5f),
                     Thud(Triangle(70.0f, 26.0f, 0.16f, 0.9f, 0.7f, 3.0f), 0.5f)}};
        case SoundCue::ChunkSevered:
            // A crack and a groan of metal as a piece tears free.
            return {0.45f, {1.0f},
                    {Noise(6000.0f, 3000.0f, 0.0f, 0.04f, 0.9f, 20.0f),
                     Stepped(Duty(Square(420.0f, 140.0f, 0.02f, 0.26f, 0.7f, 6.0f), 0.25f), 3.0f)}};
        case SoundCue::SignalLost:
            // A link cut off: a thin tone stepping down into static.
            return {0.28f, {1.0f},
                    {Stepped(Duty(Square(880.0f, 220.0f, 0.0f, 0.6f, 0.6f, 1.5f), 0.125f), 4.0f),
                     Noise(6500.0f, 5000.0f, 0.35f, 0.4f, 0.35f, 4.0f)}};
        case SoundCue::UiClick:
            // A dry click for a press.
            return {0.3f, {1.0f},
                    {Duty(Square(2100.0f, 1500.0f, 0.0f, 0.025f, 0.8f, 90.0f), 0.25f),
                     Noise(11000.0f, 11000.0f, 0.0f, 0.008f, 0.5f, 0.0f)}};
        case SoundCue::UiSelect:
            // A light two-step tick as the pick moves.
            return {0.25f, {1.0f},
                    {Triangle(1320.0f, 1320.0f, 0.0f, 0.025f, 1.0f, 30.0f),
                     Triangle(1760.0f, 1760.0f, 0.025f, 0.03f, 1.0f, 40.0f)}};
        case SoundCue::UiPlace:
            // A soft wooden "tok" as a block goes on the grid.
            return {0.25f, {1.0f, 1.06f},
                    {Thud(Duty(Square(700.0f, 420.0f, 0.0f, 0.06f, 0.8f, 45.0f), 0.25f), 0.5f),
                     Triangle(350.0f, 300.0f, 0.0f, 0.05f, 0.6f, 50.0f)}};
        case SoundCue::UiRefuse:
            // A low double buzz: no.
            return {0.22f, {1.0f},
                    {Square(150.0f, 140.0f, 0.0f, 0.08f, 0.8f, 4.0f), Square(150.0f, 140.0f, 0.12f, 0.1f, 0.8f, 4.0f)}};
        case SoundCue::UiBack:
            // Two falling notes, a step back.
            return {0.25f, {1.0f},
                    {Duty(Square(880.0f, 880.0f, 0.0f, 0.07f, 0.6f, 12.0f), 0.25f),
                     Duty(Square(660.0f, 660.0f, 0.07f, 0.1f, 0.6f, 12.0f), 0.25f)}};
        case SoundCue::UiLaunch:
            // A rising sweep with a widening whoosh: off they go.
            return {0.4f, {1.0f},
                    {Square(220.0f, 880.0f, 0.0f, 0.45f, 0.55f, 1.5f), Square(330.0f, 1320.0f, 0.0f, 0.45f, 0.3f, 1.5f),
                     Noise(1500.0f, 7000.0f, 0.0f, 0.5f, 0.45f, 2.5f)}};
        case SoundCue::RoundStart:
            // A rising chime: a major arpeggio up to the octave, each note left ringing.
            return {0.45f, {1.0f},
                    {Bell(Wave::Square, 523.25f, 0.0f, 0.3f, 0.35f), Bell(Wave::Triangle, 523.25f, 0.0f, 0.3f, 0.6f),
                     Bell(Wave::Square, 659.26f, 0.09f, 0.3f, 0.35f), Bell(Wave::Triangle, 659.26f, 0.09f, 0.3f, 0.6f),
                     Bell(Wave::Square, 783.99f, 0.18f, 0.3f, 0.35f), Bell(Wave::Triangle, 783.99f, 0.18f, 0.3f, 0.6f),
                     Bell(Wave::Square, 1046.5f, 0.27f, 0.55f, 0.35f), Bell(Wave::Triangle, 1046.5f, 0.27f, 0.55f, 0.6f)}};
        case SoundCue::UfoLaser:
            // A wobbling zap, wider than the drones' plain one.
            return {0.28f, {1.0f},
                    {Vibrato(Duty(Square(1900.0f, 650.0f, 0.0f, 0.12f, 1.0f, 8.0f), 0.25f), 45.0f, 0.08f)}};
        case SoundCue::UfoArrive:
            // The saucer's warble swelling in.
            return {0.4f, {1.0f},
                    {[] {
                         Voice v = Vibrato(Triangle(420.0f, 760.0f, 0.0f, 1.0f, 1.0f, 0.0f), 6.0f, 0.18f);
                         v.attack = 0.3f;
                         v.release = 0.3f;
                         return v;
                     }(),
                     [] {
                         Voice v = Vibrato(Duty(Square(840.0f, 1520.0f, 0.0f, 1.0f, 0.3f, 0.0f), 0.125f), 6.0f, 0.18f);
                         v.attack = 0.3f;
                         v.release = 0.3f;
                         return v;
                     }()}};
        case SoundCue::ShieldSlice:
            // A bright slash: a high hiss and a fast falling edge with its fifth.
            return {0.4f, {1.0f},
                    {Noise(10000.0f, 3000.0f, 0.0f, 0.2f, 0.7f, 10.0f),
                     Thud(Square(1700.0f, 380.0f, 0.0f, 0.18f, 0.6f, 9.0f), 0.5f),
                     Thud(Square(2550.0f, 570.0f, 0.0f, 0.18f, 0.35f, 9.0f), 0.5f)}};
        case SoundCue::HullBreak:
            // A plate cracking: a crunch of noise on a narrow dropping square.
            return {0.4f, {1.0f, 0.9f, 1.1f},
                    {Noise(2200.0f, 450.0f, 0.0f, 0.15f, 0.9f, 18.0f),
                     Thud(Duty(Square(260.0f, 85.0f, 0.0f, 0.13f, 0.6f, 20.0f), 0.25f), 0.45f)}};
        case SoundCue::PlanetGraze:
            // The atmosphere hissing past: two seconds (what a graze lasts) of swelling air.
            return {0.45f, {1.0f},
                    {[] {
                        Voice v = Noise(5200.0f, 3600.0f, 0.0f, 2.0f, 0.8f, 0.0f);
                        v.attack = 0.25f;
                        v.release = 0.45f;
                        v.tremoloHz = 3.0f;
                        v.tremoloDepth = 0.3f;
                        return v;
                    }(),
                     [] {
                         Voice v = Noise(1100.0f, 800.0f, 0.0f, 2.0f, 0.4f, 0.0f);
                         v.attack = 0.4f;
                         v.release = 0.5f;
                         return v;
                     }()}};
        default: return {};
    }
}

std::vector<float> RenderClip(const Recipe& recipe, int cue, int variant, int rate) {
    float seconds = 0.0f;
    for (const Voice& v : recipe.voices) seconds = std::max(seconds, v.at + v.length);
    std::vector<float> out(static_cast<size_t>(std::max(2, Samples(seconds, rate))), 0.0f);
    const float pitch = recipe.variants[static_cast<size_t>(variant)];
    uint32_t seed = 0x5eed5fu + 7919u * static_cast<uint32_t>(cue) + 104729u * static_cast<uint32_t>(variant);
    for (const Voice& v : recipe.voices) {
        Mix(out, v, pitch, seed, rate);
        seed = seed * 1664525u + 1013904223u;
    }
    // Onto the grid at full scale, then down to the cue's level: every clip keeps the same
    // coarse steps whatever its loudness.
    ChipSynth::Normalize(out, ChipSynth::Peak(out), 1.0f);
    for (float& s : out) s = ChipSynth::Quantise(static_cast<double>(s));
    ChipSynth::Normalize(out, ChipSynth::Peak(out), recipe.peak);
    return out;
}

}  // namespace

bool ChipSfx::IsRecorded(SoundCue cue) { return !RecipeFor(cue).voices.empty(); }

std::vector<std::vector<float>> ChipSfx::Render(SoundCue cue, int sampleRate) {
    const Recipe recipe = RecipeFor(cue);
    std::vector<std::vector<float>> clips;
    if (recipe.voices.empty() || sampleRate < 1) return clips;
    for (size_t i = 0; i < recipe.variants.size(); ++i)
        clips.push_back(RenderClip(recipe, static_cast<int>(cue), static_cast<int>(i), sampleRate));
    return clips;
}

}  // namespace Tessaron::Core
