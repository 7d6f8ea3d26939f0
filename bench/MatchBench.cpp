// A whole frame of the game's own match with nobody watching: the executable's scene with both
// seats flown by the computer pilot, every effect on (dust, ring, plumes, sparks, wreckage),
// one fixed step and one frame update per 20 ms frame and no drawing, as the test modes and the
// camera soak run it. The same 3,000 frames (a minute of play from the same seed, rounds ending
// and starting) every run, so that runs compare; "x_realtime" is game time over CPU time.
#include <benchmark/benchmark.h>

#include "App/ArenaScene.h"
#include "App/ServiceWiring.h"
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

void MatchFrame(benchmark::State& state) {
    if (Display::IsOpen()) {
        state.SkipWithError("a display is open: the frame would draw");
        return;
    }
    App::WireServices();
    App::ArenaSceneOptions options;
    options.computerSeats = {true, true};
    options.difficulty = Dynamics::AiDifficulty::Hard;
    auto scene = Scene::Load(App::ArenaScene::With(options));
    Random::InitState(20261229);
    for (int i = 0; i < WarmFrames; ++i) scene->RunFrame(Frame);
    for (auto _ : state) scene->RunFrame(Frame);
    state.counters["x_realtime"] = benchmark::Counter(Frame, benchmark::Counter::kIsIterationInvariantRate);
    scene.reset();
    Assets::Clear();
}
BENCHMARK(MatchFrame)->Iterations(TimedFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
