// What the sound costs: rendering each synthesised clip (the player renders the eight weapon
// shots when it wakes and every other clip once, on first need), waking a player (its voices
// and the eight shots, the start-up the game pays), and one frame of a scene whose player has
// all 20 voices busy and plays a shot, a pop and a hit every frame. Headless, on the null
// device unless an OpenAL device opens.
#include <benchmark/benchmark.h>

#include <memory>

#include "Audio/ChipSynth.h"
#include "Audio/GameAudio.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Tessaron::Core::ChipSynth;
using Tessaron::Core::GameAudio;
using Tessaron::Dynamics::SoundCue;

namespace {

constexpr int Rate = ChipSynth::SampleRate;

void BM_SynthWeapon(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ChipSynth::RenderWeapon(depth, Rate));
}
BENCHMARK(BM_SynthWeapon)->DenseRange(1, 8)->Unit(benchmark::kMicrosecond);

void BM_SynthThrusterLoop(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ChipSynth::RenderThrusterLoop(Rate));
}
BENCHMARK(BM_SynthThrusterLoop)->Unit(benchmark::kMicrosecond);

void BM_SynthPickup(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ChipSynth::RenderPickup(1.0f, Rate));
}
BENCHMARK(BM_SynthPickup)->Unit(benchmark::kMicrosecond);

// The nine sweep cues, 26 (SpecialMissile) to 34 (MissileImpact).
void BM_SynthCue(benchmark::State& state) {
    const auto cue = static_cast<SoundCue>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ChipSynth::RenderCue(cue, Rate));
}
BENCHMARK(BM_SynthCue)->DenseRange(26, 34)->Unit(benchmark::kMicrosecond);

// Every clip the synthesiser makes, once: what a game that sounds every cue pays in all.
void BM_SynthEverything(benchmark::State& state) {
    for (auto _ : state) {
        for (int d = 1; d <= 8; ++d) benchmark::DoNotOptimize(ChipSynth::RenderWeapon(d, Rate));
        benchmark::DoNotOptimize(ChipSynth::RenderThrusterLoop(Rate));
        for (float b : {1.0f, 0.2f, 2.2f, 0.5f}) benchmark::DoNotOptimize(ChipSynth::RenderPickup(b, Rate));
        for (int c = 26; c <= 34; ++c) benchmark::DoNotOptimize(ChipSynth::RenderCue(static_cast<SoundCue>(c), Rate));
    }
}
BENCHMARK(BM_SynthEverything)->Unit(benchmark::kMillisecond);

void BM_PlayerWakes(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);
    for (auto _ : state) {
        GameObject* go = scene->CreateObject("GameAudio");
        benchmark::DoNotOptimize(go->AddComponent<GameAudio>());
        state.PauseTiming();
        Object::DestroyImmediate(go);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlayerWakes)->Unit(benchmark::kMillisecond);

void BM_PlayerFrameTwentyVoicesBusy(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);
    auto* player = scene->CreateObject("GameAudio")->AddComponent<GameAudio>();
    scene->RunFrame(0.02f);
    for (int i = 0; i < 12; ++i) player->PlayWeapon(8);
    for (int i = 0; i < 8; ++i) player->Play(SoundCue::DroneLaser), scene->RunFrame(0.13f);
    int busy = 0;
    for (const auto* v : player->MainVoices()) busy += v->IsPlaying() ? 1 : 0;
    for (const auto* v : player->PopVoices()) busy += v->IsPlaying() ? 1 : 0;
    state.counters["busy"] = busy;
    for (auto _ : state) {
        player->PlayWeapon(3);
        player->Play(SoundCue::VoxelPop);
        player->Play(SoundCue::SpecialMissile);
        scene->RunFrame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_PlayerFrameTwentyVoicesBusy)->Unit(benchmark::kMicrosecond);

}  // namespace
