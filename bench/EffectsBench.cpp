// What the effects cost: a frame (one fixed step and the frame's updates) and a fixed step of
// the full-fire duel with 3,000 live sparks, the dust belt and the ring round a planet between
// the ships, against the same duel without effects. "ratio" is the time with effects over the
// time without. Frames run headless: the particles are simulated and every batch is built,
// but no GL draw is issued (what the renderer adds is the GPU's, not measured here).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "Dynamics/Planet/PlanetDust.h"
#include "Dynamics/Planet/PlanetRing.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/CombatVfx.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Support/FullFireDuel.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;

namespace {

using Clock = std::chrono::steady_clock;
constexpr float Dt = 0.02f;

// The duel with hulls no volley can break (healed before every step), so it runs as long as
// the benchmark likes; with effects, a planet carrying the ring and dust sits over the ships
// and the spark system is kept full with 3,000 long-lived sparks.
struct EffectsDuel {
    Testing::FullFireDuel duel;
    CombatVfx* vfx = nullptr;

    explicit EffectsDuel(bool effects) {
        duel = Testing::FullFireDuel::SetUp(Testing::FullFireDuel::ToughenSystems);
        if (!effects) return;
        vfx = duel.scene->CreateObject("CombatVfx")->AddComponent<CombatVfx>();
        GameObject* planet = duel.scene->CreateObject("Planet");
        planet->transform().SetPosition({0.0f, 12.0f, 0.0f});
        planet->AddComponent<PlanetRing>();
        TopUp();
    }
    void TopUp() {
        if (!vfx) return;
        const int missing = vfx->maxSparks - vfx->LiveSparks();
        if (missing > 0)
            vfx->Burst({0.0f, 8.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 180.0f, missing, 0.1f, 2.0f, {1.0f, 0.6f, 0.2f, 1.0f},
                       1000.0f, 0.12f, 0.3f);
    }
    void Prepare() {
        for (ShipVoxelBody* ship : duel.ships) {
            VoxelSystem::VoxelGrid& grid = *ship->Grid();
            for (VoxelType type : ShipVoxelBody::SolidTypes) {
                const float full = grid.GetTypeDef(type).maxHealth;
                for (const Vec3i& cell : grid.CellsOfType(type)) grid.At(cell).health = full;
            }
        }
        TopUp();
        duel.FireEverything();
    }
};

// Seconds per call of `run` over `count` calls, preparing (untimed) before each.
template <typename Run>
double Time(EffectsDuel& d, int count, Run run) {
    double seconds = 0.0;
    for (int i = 0; i < count; ++i) {
        d.Prepare();
        const auto start = Clock::now();
        run(d);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    return seconds / count;
}

void Frame(EffectsDuel& d) { d.duel.scene->RunFrame(Dt); }
void Step(EffectsDuel& d) { d.duel.scene->RunFixedStep(); }

template <void (*Run)(EffectsDuel&)>
void Measure(benchmark::State& state) {
    double without = 0.0;
    {
        EffectsDuel plain(false);
        Time(plain, 100, Run);  // warm-up
        without = Time(plain, 400, Run);
    }
    EffectsDuel with(true);
    Time(with, 100, Run);
    double seconds = 0.0;
    int64_t runs = 0;
    double live = 0.0;
    for (auto _ : state) {
        with.Prepare();
        const auto start = Clock::now();
        Run(with);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        live += with.vfx->LiveSparks();
        ++runs;
    }
    const double per = seconds / static_cast<double>(runs);
    state.counters["with_us"] = per * 1e6;
    state.counters["without_us"] = without * 1e6;
    state.counters["ratio"] = per / without;
    state.counters["live_sparks"] = live / static_cast<double>(runs);
    state.counters["dust"] = with.duel.scene->FindObjectOfType<PlanetDust>()->LiveCount();
}

void EffectsFrame(benchmark::State& state) { Measure<Frame>(state); }
void EffectsFixedStep(benchmark::State& state) { Measure<Step>(state); }
BENCHMARK(EffectsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(EffectsFixedStep)->Unit(benchmark::kMicrosecond);

}  // namespace
