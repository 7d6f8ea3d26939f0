// The in-match display's interface pass (side panel with both pilots' sections and portraits,
// the planet callout, the off-screen arrows) in a 1920 x 1080 frame of a duel in which both
// ships fire everything they have at each other, and the same frame's interface pass without
// the display. Headless: the CPU time of the pass, with the geometry a display would draw
// built and ordered (geometry 1) or, as a display-less run does, not built. The whole frame's
// time is given beside it. The count of frames is fixed: the pass alone is far too short for
// its time to decide how many frames to play.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Gui.h"
#include "Interface/InMatch/OffscreenIndicators.h"
#include "Interface/InMatch/PlanetCallout.h"
#include "Interface/InMatch/SidePanelHud.h"
#include "Interface/Portraits/PilotPortraitController.h"
#include "Match/ArenaCamera.h"
#include "Match/ArenaMatch.h"
#include "Match/WakeCompanions.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Clock = std::chrono::steady_clock;

namespace {

// Times the interface pass of every frame: from before the first OnGUI to after the pass
// was ordered.
class PassTimer final : public SceneSystem {
public:
    explicit PassTimer(Scene&) {}
    void BeforeInterfacePass(Scene&) override { start_ = Clock::now(); }
    void AfterInterfacePass(Scene&) override { last = std::chrono::duration<double>(Clock::now() - start_).count(); }
    double last = 0;

private:
    Clock::time_point start_;
};

struct Registered {
    Core::WakeCompanions::Scope scope;
    explicit Registered(bool display) {
        if (!display) return;
        Core::WakeCompanions::Register(Core::CompanionHost::MatchManager, &Core::PlanetCallout::AddTo);
        Core::WakeCompanions::Register(Core::CompanionHost::ArenaCamera, &Core::OffscreenIndicators::AddTo);
    }
};

struct FiringDuel {
    Registered registered;
    Testing::ArenaMatch arena{false};
    PassTimer* timer = nullptr;

    FiringDuel(bool display, bool geometry) : registered(display) {
        Display::SetBatchSize(1920, 1080);
        Gui::SetGeometryWithoutDisplay(geometry);
        GameObject* camera = arena.scene->CreateObject("Main Camera");
        camera->transform().SetPosition({0, 0, -50});
        camera->AddComponent<Camera>();
        camera->AddComponent<Core::ArenaCamera>();
        if (display) {
            GameObject* panel = arena.scene->CreateObject("SidePanel");
            panel->AddComponent<Core::SidePanelHud>();
            for (int seat = 0; seat < 2; ++seat) {
                GameObject* child = arena.scene->CreateObject("Portrait");
                child->transform().SetParent(&panel->transform(), false);
                child->AddComponent<Core::PilotPortraitController>()->player = seat;
            }
        }
        timer = &arena.scene->System<PassTimer>();
        arena.Start();
        // Nose to nose above the planet, out of their orbits, the keys no longer theirs.
        for (int seat = 0; seat < 2; ++seat) {
            VoxelSystem::ShipVoxelBody* ship = arena.Ship(seat);
            ship->GetComponent<Dynamics::ShipInputReader>()->SetEnabled(false);
            ship->GetComponent<Dynamics::StartOrbitHold>()->Release();
            Dynamics::RigidbodyTeleport::Teleport(ship->Body(), {seat == 0 ? -7.0f : 7.0f, 26.0f, 0.0f},
                                                  QuatFromZ(seat == 0 ? -90.0f : 90.0f));
            ship->Body()->SetLinearVelocity(Vec3(0.0f));
            // Systems no volley breaks, so the duel runs on while the hulls are shot away.
            VoxelSystem::VoxelGrid* grid = ship->Grid();
            for (VoxelSystem::VoxelType type : {VoxelSystem::VoxelType::Crew, VoxelSystem::VoxelType::Core,
                                                VoxelSystem::VoxelType::Weapon, VoxelSystem::VoxelType::Thruster})
                for (const Vec3i& cell : std::vector<Vec3i>(grid->CellsOfType(type).begin(), grid->CellsOfType(type).end()))
                    grid->At(cell).health = 1e6f;
        }
        for (int i = 0; i < 50; ++i) Frame();  // bolts in flight, blocks lost, portraits flinching
    }
    ~FiringDuel() { Assets::Clear(); }
    bool BothAlive() const { return arena.match->IsAlive(0) && arena.match->IsAlive(1); }
    void Frame() {
        for (int seat = 0; seat < 2; ++seat)
            if (VoxelSystem::ShipVoxelBody* ship = arena.Ship(seat))
                ship->GetComponent<Dynamics::ShipController>()->SetInput(Dynamics::ShipInput{0.0f, 0.0f, true, false, false});
        arena.scene->RunFrame(0.02f);
    }
};

void InMatchDisplayPass(benchmark::State& state) {
    const bool display = state.range(0) != 0, geometry = state.range(1) != 0;
    auto duel = std::make_unique<FiringDuel>(display, geometry);
    double frameSeconds = 0, shots = 0;
    int64_t frames = 0, rounds = 1;
    for (auto _ : state) {
        const auto start = Clock::now();
        duel->Frame();
        frameSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++frames;
        state.SetIterationTime(duel->timer->last);
        if (const auto* pool = Dynamics::ProjectilePool::Instance()) shots += pool->ActiveCount();
        if (!duel->BothAlive()) {
            ++rounds;
            duel.reset();
            duel = std::make_unique<FiringDuel>(display, geometry);
        }
    }
    state.counters["frame_us"] = frameSeconds / static_cast<double>(frames) * 1e6;
    state.counters["live_shots"] = shots / static_cast<double>(frames);
    state.counters["duels"] = static_cast<double>(rounds);
    if (geometry) state.counters["quads"] = static_cast<double>(Gui::LastPassQuadCount());
}
BENCHMARK(InMatchDisplayPass)
    ->ArgNames({"display", "geometry"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->UseManualTime()->Iterations(1500)->Unit(benchmark::kMicrosecond);

}  // namespace
