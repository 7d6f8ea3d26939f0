// The arena view's share of a frame in a busy duel: two warships, close together across the
// arena's corner (the closest view) or 85 apart (the whole width), the shot pool full (128 bolts crossing the arena) and the wreckage pool at
// its cap (400 cubes), every one of them marked to wrap. A frame without a fixed step, with and
// without the view's late-frame pieces (the framing, the starfield, the wrapped images); the
// difference is what the view costs. No window: nothing reaches GL, so this is the CPU side.
#include <benchmark/benchmark.h>

#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/Random.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Match/ArenaCamera.h"
#include "Match/MatchServices.h"
#include "Match/StarfieldBackground.h"
#include "Match/WrapGhost.h"
#include "Match/WrapGhostRenderer.h"
#include "Support/FullFireDuel.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

struct BusyArena {
    Testing::FullFireDuel duel;
    Core::ArenaCamera* arena = nullptr;
    Core::StarfieldBackground* stars = nullptr;
    Core::WrapGhostRenderer* images = nullptr;

    explicit BusyArena(bool wide) {
        // The ships, shots and cubes mark themselves through the match's wrapped-image service.
        Core::MatchServices::Register();
        duel = Testing::FullFireDuel::SetUp();
        Scene& scene = *duel.scene;
        auto* pool = scene.CreateObject("DebrisPool")->AddComponent<Dynamics::DebrisPool>();
        Random::InitState(11);
        for (int i = 0; i < 400; ++i) {
            const Vec2 at(Random::Range(-90.0f, 90.0f), Random::Range(-54.0f, 54.0f));
            pool->Spawn(Vec3(at, 0.0f), Quat(1, 0, 0, 0), 0.5f, nullptr, Vec3(0.0f), Vec3(0, 0, 1), Vec3(at, 0.0f), 1.0f,
                        VoxelSystem::VoxelType::Shell, nullptr);
        }
        Dynamics::RigidbodyTeleport::Teleport(duel.ships[0]->Body(), {80.0f, 40.0f, 0.0f});
        Dynamics::RigidbodyTeleport::Teleport(duel.ships[1]->Body(), wide ? Vec3(-5.0f, 0.0f, 0.0f) : Vec3(-84.0f, -50.0f, 0.0f));

        GameObject* go = scene.CreateObject("Main Camera");
        go->transform().SetPosition({0, 0, -50});
        go->AddComponent<Camera>();
        arena = go->AddComponent<Core::ArenaCamera>();
        arena->targets = {&duel.ships[0]->gameObject(), &duel.ships[1]->gameObject()};
        images = go->AddComponent<Core::WrapGhostRenderer>();
        GameObject* quad = scene.CreateObject("Starfield");
        quad->AddComponent<MeshFilter>()->SetSharedMesh(Core::StarfieldBackground::MakeQuadMesh());
        quad->AddComponent<MeshRenderer>()->SetSharedMaterial(Core::StarfieldBackground::MakeMaterial());
        stars = quad->AddComponent<Core::StarfieldBackground>();
        scene.RunFrame(0.0f);
    }
    void SetView(bool on) {
        arena->SetEnabled(on);
        stars->SetEnabled(on);
        images->SetEnabled(on);
    }
};

// Argument 0: close across the corner; 1: the whole width.
void Frame(benchmark::State& state, bool withView) {
    BusyArena arena(state.range(0) != 0);
    arena.SetView(withView);
    for (auto _ : state) arena.duel.scene->RunFrame(0.0f);
    state.counters["ghosts"] = static_cast<double>(Core::WrapGhost::All().size());
    state.counters["images"] = withView ? static_cast<double>(arena.images->LastDrawCount()) : 0.0;
    state.counters["draws"] = static_cast<double>(Graphics::DrawMeshCount());
    state.counters["size"] = static_cast<double>(arena.arena->Framing().Size());
}

void ArenaViewFrame(benchmark::State& state) { Frame(state, true); }
BENCHMARK(ArenaViewFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void ArenaViewFrameWithoutView(benchmark::State& state) { Frame(state, false); }
BENCHMARK(ArenaViewFrameWithoutView)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
