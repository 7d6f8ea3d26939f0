// One frame of the interface kit's gallery (every widget in its states, the pointer resting on
// a button with its tooltip showing) at 1920 x 1080: first headless, the CPU time of building
// and ordering the interface pass alone; then through GL, building, submitting and drawing it
// (Mesa's software renderer draws on the calling thread, so its fill time counts here). And
// the text cache's hit rate over the first 100 frames of a fresh gallery. Last, a whole frame
// of the game's scene while a player sits on the title with the rules crawling, headless, with
// and without the interface's geometry built (the display-less frame builds none).
#include <benchmark/benchmark.h>

#include <optional>

#include "App/ArenaScene.h"
#include "App/ServiceWiring.h"
#include "BenchDisplay.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Gui.h"
#include "Interface/Front/TitleSplashView.h"
#include "Interface/KitGallery.h"
#include "Match/ShipChooser.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

struct GalleryScene {
    explicit GalleryScene(bool withDisplay, bool warm = true) {
        if (withDisplay) display.emplace();
        scene = Scene::Load({});
        scene->SetRealtimeClock([this] { return now; });
        if (!withDisplay) Display::SetBatchSize(1920, 1080);
        gallery = scene->CreateObject("Gallery")->AddComponent<Testing::KitGallery>();
        if (!warm) return;
        for (int i = 0; i < 90; ++i) Frame();  // every panel revealed
        const Rect hb = gallery->hoverButton;
        gallery->pointer = {hb.x + hb.width * 0.7f, hb.y + hb.height * 0.5f};
        for (int i = 0; i < 40; ++i) Frame();  // hovered, tooltip up
    }
    ~GalleryScene() {
        scene.reset();
        Assets::Clear();
    }
    void Frame() {
        now += 0.02;
        scene->RunFrame(0.02f);
    }
    std::optional<Tessaron::Bench::HiddenDisplay> display;  // closed after the scene's GL objects went
    double now = 0;
    std::unique_ptr<Scene> scene;
    Testing::KitGallery* gallery = nullptr;
};

void BM_KitGalleryBuild(benchmark::State& state) {
    GalleryScene g(false);
    Gui::SetGeometryWithoutDisplay(true);  // the cost of building what a display would draw
    for (auto _ : state) g.Frame();
    state.counters["quads"] = static_cast<double>(Gui::LastPassQuadCount());
    state.counters["draws"] = static_cast<double>(Gui::LastPassBatchCount());
    state.counters["batch_mode"] = Graphics::IsBatchMode() ? 1 : 0;
}
BENCHMARK(BM_KitGalleryBuild)->Unit(benchmark::kMicrosecond);

void BM_TextCacheHitRateOver100Frames(benchmark::State& state) {
    double rate = 0;
    for (auto _ : state) {
        GalleryScene g(false, false);
        Gui::SetGeometryWithoutDisplay(true);  // labels are laid out only when drawn
        Gui::ResetTextCacheStats();
        for (int i = 0; i < 100; ++i) g.Frame();
        auto s = Gui::TextCache();
        rate = static_cast<double>(s.hits) / static_cast<double>(std::max<uint64_t>(s.hits + s.misses, 1));
        state.counters["misses"] = static_cast<double>(s.misses);
    }
    state.counters["hit_rate"] = rate;
}
BENCHMARK(BM_TextCacheHitRateOver100Frames)->Unit(benchmark::kMillisecond)->Iterations(3);

void TitleCrawlFrame(benchmark::State& state) {
    if (Display::IsOpen()) {
        state.SkipWithError("a display is open: the frame would draw");
        return;
    }
    App::WireServices();
    double now = 0;
    auto scene = Scene::Load(App::ArenaScene::With({}));
    scene->SetRealtimeClock([&] { return now; });
    Display::SetBatchSize(1920, 1080);
    Gui::SetGeometryWithoutDisplay(state.range(0) != 0);
    auto* chooser = scene->FindObjectOfType<Core::ShipChooser>();
    auto* title = scene->FindObjectOfType<Core::TitleSplashView>();
    if (!chooser || !title) {
        state.SkipWithError("the scene has no title");
        return;
    }
    auto frame = [&] {
        now += 0.02;
        scene->RunFrame(0.02f);
    };
    // Past the idle title and its fade: the crawl loops until someone presses on.
    for (int i = 0; i < 400; ++i) frame();
    int crawling = 0;
    for (auto _ : state) {
        frame();
        crawling += title->sequence.Phase() == Core::TitlePhase::Crawl ? 1 : 0;
    }
    state.counters["crawl_share"] = static_cast<double>(crawling) / static_cast<double>(state.iterations());
    state.counters["quads"] = static_cast<double>(Gui::LastPassQuadCount());
    scene.reset();
    Assets::Clear();
}
BENCHMARK(TitleCrawlFrame)->ArgName("geometry")->Arg(1)->Arg(0)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// Opens the display, so it runs after the headless ones.
void BM_KitGalleryFrame(benchmark::State& state) {
    GalleryScene g(true);
    for (auto _ : state) {
        g.Frame();
        Graphics::WaitForGpu();
    }
    state.counters["quads"] = static_cast<double>(Gui::LastPassQuadCount());
    state.counters["draws"] = static_cast<double>(Gui::LastPassBatchCount());
    state.counters["batch_mode"] = Graphics::IsBatchMode() ? 1 : 0;
}
BENCHMARK(BM_KitGalleryFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();



}  // namespace
