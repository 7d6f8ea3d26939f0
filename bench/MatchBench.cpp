// A whole frame of the game's own match with nobody watching: the executable's scene with both
// seats flown by the computer pilot, every effect on (ring, plumes, sparks, wreckage; the dust
// belt, which nothing can see, stands still), one fixed step and one frame update per 20 ms
// frame and no drawing, as the test modes run it. The same 3,000 frames (a minute of play from the same seed, rounds ending
// and starting) every run, so that runs compare; "x_realtime" is game time over CPU time.
#include <benchmark/benchmark.h>

#include "App/ArenaScene.h"
#include "App/ServiceWiring.h"
#include "Dynamics/Planet/PlanetDust.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Display.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

constexpr float Frame = 0.02f;
constexpr int WarmFrames = 100;  // the first round launched and the ships out of their start
constexpr int TimedFrames = 3000;

void PlayFrames(benchmark::State& state, bool dustWhileUnseen) {
    if (Display::IsOpen()) {
        state.SkipWithError("a display is open: the frame would draw");
        return;
    }
    App::WireServices();
    App::ArenaSceneOptions options;
    options.computerSeats = {true, true};
    options.difficulty = Dynamics::AiDifficulty::Hard;
    // Straight to the match, as the test modes run it: no title over it.
    options.frontScreens = false;
    auto scene = Scene::Load(App::ArenaScene::With(options));
    auto* chooser = scene->FindObjectOfType<Core::ShipChooser>();
    auto* match = scene->FindObjectOfType<Core::MatchManager>();
    if (!chooser || !match) {
        state.SkipWithError("the scene has no Shipyard or match");
        return;
    }
    if (dustWhileUnseen) Dynamics::PlanetDust::SetPausedWhileNothingDraws(false);
    Random::InitState(20261229);
    // The Shipyard waits on its ship-picking page for a press of launch, and goes back there
    // when a set ends: the bench presses it as a player would, so every frame is play.
    auto frame = [&] {
        if (chooser->Screen() == Core::ChooserScreen::Chooser) chooser->Launch();
        scene->RunFrame(Frame);
    };
    for (int i = 0; i < WarmFrames; ++i) frame();
    int running = 0;
    for (auto _ : state) {
        frame();
        running += match->State() == Core::MatchState::Running ? 1 : 0;
    }
    // Frames with the round in play: a check that the bench measures a match, not a menu.
    state.counters["running_share"] = static_cast<double>(running) / static_cast<double>(state.iterations());
    state.counters["x_realtime"] = benchmark::Counter(Frame, benchmark::Counter::kIsIterationInvariantRate);
    scene.reset();
    Assets::Clear();
}
void MatchFrame(benchmark::State& state) { PlayFrames(state, false); }
BENCHMARK(MatchFrame)->Iterations(TimedFrames)->Unit(benchmark::kMicrosecond);

// The same frames with the planet's dust kept moving as if drawn (the scene holds a belt that
// nothing can see still): what the dust costs a frame that shows it.
void MatchFrameDustMoving(benchmark::State& state) { PlayFrames(state, true); }
BENCHMARK(MatchFrameDustMoving)->Iterations(TimedFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
