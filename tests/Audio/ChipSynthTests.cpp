// The chip synthesiser and the tuning formulas: renders are deterministic and sit on the
// quantiser's grid, peaks and lengths are the ones the game's clips are made with, and the
// formulas hold their ends.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Audio/AudioTuning.h"
#include "Audio/ChipMusic.h"
#include "Audio/ChipSynth.h"

using Tessaron::Core::AudioTuning;
using Tessaron::Core::ChipSynth;
using Tessaron::Dynamics::SoundCue;

namespace {

constexpr int Rate = ChipSynth::SampleRate;

bool OnGrid(const std::vector<float>& samples) {
    for (float s : samples) {
        const double steps = static_cast<double>(s) * 24.0;
        if (std::fabs(steps - std::nearbyint(steps)) > 1e-4) return false;
    }
    return true;
}

TEST(ChipSynth, EveryRenderIsDeterministicAndOnTheQuantisersGridBeforeScaling) {
    for (int depth = 1; depth <= 8; ++depth) {
        SCOPED_TRACE(depth);
        const auto raw = ChipSynth::RenderWeaponUnscaled(depth, Rate);
        EXPECT_TRUE(OnGrid(raw));
        EXPECT_EQ(raw, ChipSynth::RenderWeaponUnscaled(depth, Rate));
        EXPECT_EQ(ChipSynth::RenderWeapon(depth, Rate), ChipSynth::RenderWeapon(depth, Rate));
    }
    EXPECT_TRUE(OnGrid(ChipSynth::RenderThrusterLoopUnscaled(Rate)));
    EXPECT_EQ(ChipSynth::RenderThrusterLoop(Rate), ChipSynth::RenderThrusterLoop(Rate));
    for (float brightness : {-1.0f, 0.2f, 1.0f, 2.2f}) EXPECT_TRUE(OnGrid(ChipSynth::RenderPickup(brightness, Rate)));
    for (int cue = 26; cue <= 34; ++cue) {
        auto samples = ChipSynth::RenderCue(static_cast<SoundCue>(cue), Rate);
        ASSERT_TRUE(samples.has_value()) << cue;
        EXPECT_TRUE(OnGrid(*samples)) << cue;
        EXPECT_EQ(*samples, *ChipSynth::RenderCue(static_cast<SoundCue>(cue), Rate)) << cue;
    }
    EXPECT_EQ(ChipSynth::Quantise(0.5 / 24.0), 0.0f) << "half a step rounds to even";
    EXPECT_EQ(ChipSynth::Quantise(1.5 / 24.0), static_cast<float>(2.0 / 24.0));
}

TEST(ChipSynth, WeaponAndLoopPeaksAndTheLengthsOfTheGamesClips) {
    for (int depth = 1; depth <= 8; ++depth) {
        const auto shot = ChipSynth::RenderWeapon(depth, Rate);
        EXPECT_EQ(ChipSynth::Peak(shot), 0.9f) << depth;
        const auto expected = static_cast<size_t>(std::nearbyint(AudioTuning::WeaponDuration(depth) * Rate));
        EXPECT_EQ(shot.size(), expected) << depth;
    }
    EXPECT_EQ(ChipSynth::RenderWeapon(1, Rate).size(), 2205u);
    EXPECT_EQ(ChipSynth::RenderWeapon(8, Rate).size(), 15325u);
    EXPECT_EQ(ChipSynth::RenderWeapon(0, Rate), ChipSynth::RenderWeapon(1, Rate)) << "depth clamped below";
    EXPECT_EQ(ChipSynth::RenderWeapon(20, Rate), ChipSynth::RenderWeapon(8, Rate)) << "depth clamped above";

    const auto loop = ChipSynth::RenderThrusterLoop(Rate);
    EXPECT_EQ(loop.size(), 22050u);
    EXPECT_EQ(ChipSynth::Peak(loop), 0.8f);
    // Seamless: the step from the last sample into the first is no larger than the loop's
    // ordinary steps.
    float largestStep = 0.0f;
    for (size_t i = 1; i < loop.size(); ++i) largestStep = std::max(largestStep, std::fabs(loop[i] - loop[i - 1]));
    EXPECT_LE(std::fabs(loop.front() - loop.back()), largestStep);

    const auto pickup = ChipSynth::RenderPickup(1.0f, Rate);
    EXPECT_EQ(pickup.size(), 3528u);
    EXPECT_EQ(pickup.front(), 0.0f) << "the attack starts at zero";
    // A deep stack is bassier than a shallow one.
    EXPECT_GT(ChipSynth::LowEndShare(ChipSynth::RenderWeapon(8, Rate), Rate),
              ChipSynth::LowEndShare(ChipSynth::RenderWeapon(1, Rate), Rate));
    EXPECT_EQ(ChipSynth::LowEndShare(std::vector<float>(100, 0.0f), Rate), 0.0f);
}

// Counts rising zero crossings of the first `seconds` of a render: the square's frequency.
int RisingEdges(const std::vector<float>& s, float seconds) {
    int edges = 0;
    const auto n = std::min(s.size(), static_cast<size_t>(seconds * Rate));
    for (size_t i = 1; i < n; ++i)
        if (s[i - 1] <= 0.0f && s[i] > 0.0f) ++edges;
    return edges;
}

TEST(ChipSynth, PickupBrightnessIsClampedAtBothEnds) {
    // The root lasts 0.35 of 0.16 s: 440 Hz gives about 24 cycles, 880 Hz about 49.
    EXPECT_EQ(ChipSynth::RenderPickup(-1.0f, Rate), ChipSynth::RenderPickup(0.0f, Rate));
    EXPECT_EQ(ChipSynth::RenderPickup(5.0f, Rate), ChipSynth::RenderPickup(1.0f, Rate));
    EXPECT_NEAR(RisingEdges(ChipSynth::RenderPickup(-1.0f, Rate), 0.056f), 24, 1);
    EXPECT_NEAR(RisingEdges(ChipSynth::RenderPickup(5.0f, Rate), 0.056f), 49, 1);
}

TEST(ChipSynth, OnlyTheNineSweepCuesHaveARecipeAndASweepHasALeastLength) {
    for (int cue = 0; cue < Tessaron::Dynamics::SoundCueCount; ++cue)
        EXPECT_EQ(ChipSynth::RenderCue(static_cast<SoundCue>(cue), Rate).has_value(), cue >= 26 && cue <= 34) << cue;
    EXPECT_FALSE(ChipSynth::RenderCue(SoundCue::Impact, Rate).has_value());
    EXPECT_EQ(ChipSynth::RenderSweep(400.0f, 800.0f, 0.0001f, 0.0f, 0.0f, false, Rate).size(), 8u);
    EXPECT_EQ(ChipSynth::RenderCue(SoundCue::SpecialBlink, Rate)->size(), 3528u);
    EXPECT_EQ(ChipSynth::RenderCue(SoundCue::DroneLaser, Rate)->size(), 1544u);  // 1543.5 to even
}

// The values below were worked from the synthesiser's formulas with 32-bit floats outside the
// game (noise generator, phase accumulators, envelopes and the quantiser step by step); they are
// given in steps of 1/24.
int Steps24(float sample) { return static_cast<int>(std::lround(static_cast<double>(sample) * 24.0)); }

TEST(ChipSynth, TheSweepsNoiseStepsEverySixSamplesFromItsGenerator) {
    // All noise and a steady tone: past the 2 ms attack each sample is 0.8 x the held noise value.
    const auto s = ChipSynth::RenderSweep(400.0f, 400.0f, 0.05f, 1.0f, 0.0f, false, Rate);
    ASSERT_EQ(s.size(), 1102u);
    const int held[] = {2, 12, 3, -5, 13};  // the generator's 10th to 14th values
    for (int group = 0; group < 5; ++group)
        for (int i = 54 + 6 * group; i < 60 + 6 * group; ++i)
            EXPECT_EQ(Steps24(s[static_cast<size_t>(i)]), held[group]) << "sample " << i;
}

TEST(ChipSynth, ThePickupClimbsRootFifthOctave) {
    // Brightness 0: 440, 660 and 880 Hz, the steps changing at 0.35 and 0.65 of its 3528 samples.
    const auto p = ChipSynth::RenderPickup(0.0f, Rate);
    ASSERT_EQ(p.size(), 3528u);
    struct Step {
        size_t first, last;
        std::vector<size_t> risingEdges;  // the first two and the last
        int count;
    };
    const Step steps[] = {{1, 1234, {2, 50, 1202}, 25}, {1235, 2293, {1246, 1280, 2282}, 32}, {2294, 3527, {2310, 2335, 3488}, 48}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.first);
        std::vector<size_t> edges;
        for (size_t i = step.first; i <= step.last; ++i)
            if (p[i - 1] <= 0.0f && p[i] > 0.0f) edges.push_back(i);
        ASSERT_EQ(static_cast<int>(edges.size()), step.count);
        EXPECT_EQ((std::vector<size_t>{edges[0], edges[1], edges.back()}), step.risingEdges);
    }
    // The fifth sounds at full level: a square of 0.8, which is 19 steps.
    for (size_t i = 1235; i <= 2293; ++i) EXPECT_EQ(std::abs(Steps24(p[i])), 19) << i;
}

TEST(ChipSynth, ADeepShotsTailIsItsSquareOverTheSubTone) {
    // Depth 5 (punch 1, duty 0.5), past a third of the shot where the noise has died: each
    // sample is the envelope times 0.55 x the square plus 1.3 x the 45 to 110 Hz sub tone.
    const auto w = ChipSynth::RenderWeaponUnscaled(5, Rate);
    ASSERT_EQ(w.size(), 9702u);
    const int expected[] = {1, -4, -6, -8, 1, 11, -3, -4, 2, 3, -3, -2, 6, 2, -1, 5, -1, 2, 2, -3, 1, -3, 3, -1, 1, -1};
    for (size_t k = 0; k < std::size(expected); ++k) {
        const size_t i = 3250 + 250 * k;
        EXPECT_EQ(Steps24(w[i]), expected[k]) << "sample " << i;
    }
}

TEST(AudioTuning, DepthRowsAndThrusterRows) {
    struct Row {
        int depth;
        float startHz, endHz, seconds, punch, volume;
    };
    const Row rows[] = {{1, 1500.0f, 330.0f, 0.1f, 0.0f, 0.45f},     {2, 1020.0f, 224.4f, 0.185f, 0.25f, 0.56f},
                        {3, 693.6f, 152.6f, 0.27f, 0.5f, 0.67f},     {4, 471.6f, 103.8f, 0.355f, 0.75f, 0.78f},
                        {5, 320.7f, 70.6f, 0.44f, 1.0f, 0.89f},      {6, 218.1f, 48.0f, 0.525f, 1.0f, 1.0f},
                        {7, 148.3f, 32.6f, 0.61f, 1.0f, 1.0f},       {8, 100.8f, 22.2f, 0.695f, 1.0f, 1.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.depth);
        EXPECT_NEAR(AudioTuning::WeaponStartHz(r.depth), r.startHz, 0.06f);
        EXPECT_NEAR(AudioTuning::WeaponEndHz(r.depth), r.endHz, 0.06f);
        EXPECT_NEAR(AudioTuning::WeaponDuration(r.depth), r.seconds, 1e-5f);
        EXPECT_NEAR(AudioTuning::WeaponPunch(r.depth), r.punch, 1e-6f);
        EXPECT_NEAR(AudioTuning::WeaponVolume(r.depth), r.volume, 1e-5f);
    }
    EXPECT_EQ(AudioTuning::ClampDepth(0), 1);
    EXPECT_EQ(AudioTuning::ClampDepth(12), 8);

    // One thruster and eight at full thrust; no thrusters at all; thrust clamped.
    EXPECT_NEAR(AudioTuning::ThrusterVolume(1, 1.0f), 0.11f, 0.005f);
    EXPECT_NEAR(AudioTuning::ThrusterPitch(1, 1.0f), 1.52f, 0.005f);
    EXPECT_NEAR(AudioTuning::ThrusterVolume(8, 1.0f), 0.43f, 0.005f);
    EXPECT_NEAR(AudioTuning::ThrusterPitch(8, 1.0f), 1.02f, 0.005f);
    EXPECT_EQ(AudioTuning::ThrusterVolume(0, 1.0f), 0.0f);
    EXPECT_EQ(AudioTuning::ThrusterVolume(3, -2.0f), AudioTuning::ThrusterVolume(3, 0.0f));
    EXPECT_NEAR(AudioTuning::ThrusterVolume(3, 0.0f), 0.15f * AudioTuning::ThrusterVolume(3, 1.0f), 1e-6f);
    EXPECT_NEAR(AudioTuning::ThrusterStrength(0), 0.0f, 0.0f);
    EXPECT_GT(AudioTuning::ThrusterStrength(3), 0.5f) << "past half strength above 2.8 thrusters";
    EXPECT_LT(AudioTuning::ThrusterStrength(2), 0.5f);
}

}  // namespace

namespace {

TEST(ChipMusic, EachLoopIsWholeBarsLoudThroughoutAndEndsWhereItStarts) {
    using Tessaron::Core::ChipMusic;
    using Tessaron::Core::MusicTrack;
    struct Case {
        MusicTrack track;
        float beatsPerMinute;
    };
    const Case cases[] = {{MusicTrack::Menu, 112.0f}, {MusicTrack::Battle, 150.0f}, {MusicTrack::Intro, 84.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ChipMusic::FileName(c.track));
        const auto loop = ChipMusic::Render(c.track, Rate);
        EXPECT_EQ(loop, ChipMusic::Render(c.track, Rate));
        EXPECT_EQ(loop.size(), static_cast<size_t>(std::llround(8.0 * 4.0 * 60.0 / c.beatsPerMinute * Rate)));
        EXPECT_FLOAT_EQ(ChipSynth::Peak(loop), 0.7f);
        EXPECT_EQ(loop.front(), 0.0f);
        EXPECT_LT(std::fabs(loop.back()), 0.01f) << "the last note has died away when the loop starts again";
        for (size_t at = 0; at + Rate / 2 <= loop.size(); at += Rate / 2) {
            const std::vector<float> part(loop.begin() + static_cast<std::ptrdiff_t>(at),
                                          loop.begin() + static_cast<std::ptrdiff_t>(at + Rate / 2));
            EXPECT_GT(ChipSynth::Peak(part), 0.1f) << "no silent half-second at " << at;
        }
    }
    EXPECT_TRUE(ChipMusic::Render(MusicTrack::None, Rate).empty());
    EXPECT_STREQ(ChipMusic::FileName(MusicTrack::Battle), "Music_Battle");
}

}  // namespace
