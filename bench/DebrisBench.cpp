// The wreckage pool at its cap: 400 live cubes drifting round the planet. One fixed step
// (the pool's bounce and expiry passes, 400 wraps, the planet's pull and the physics step),
// and one frame's glow and breathing of the same 400 cubes.
#include <benchmark/benchmark.h>

#include <memory>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetAtmosphere.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::VoxelSystem::VoxelType;

namespace {

constexpr int Cubes = 400;

struct Field {
    std::unique_ptr<Scene> scene;
    DebrisPool* pool = nullptr;

    Field() {
        scene = Scene::Load(nullptr);
        GameObject* planet = scene->CreateObject("Planet");
        planet->AddComponent<GravityWell>()->Configure(7.5f, 450.0f);
        PlanetAtmosphere::AttachTo(*planet);
        pool = scene->CreateObject("DebrisPool")->AddComponent<DebrisPool>();
        Random::InitState(7);
        // The mix a brawl leaves: mostly hull, then the scoopable kinds, a share of energy.
        const VoxelType kinds[] = {VoxelType::Shell, VoxelType::Shell, VoxelType::Shell, VoxelType::Crew,
                                   VoxelType::Energy, VoxelType::Weapon, VoxelType::Thruster, VoxelType::Core};
        for (int i = 0; i < Cubes; ++i) {
            Vec2 at = Random::InsideUnitCircle() * 60.0f;
            pool->Spawn(Vec3(at.x + (at.x < 0 ? -10.0f : 10.0f), at.y * 0.8f, 0.0f), Quat(1, 0, 0, 0), 0.5f, nullptr,
                        Vec3(-at.y * 0.05f, at.x * 0.05f, 0.0f), Vec3(0, 0, 1), Vec3(at, 0.0f), 1.0f, kinds[i % 8],
                        nullptr);
        }
    }
};

void DebrisFixedStep(benchmark::State& state) {
    Field field;
    for (auto _ : state) field.scene->RunFixedStep();
    state.counters["active"] = static_cast<double>(field.pool->ActiveCount());
    state.counters["bounces"] = static_cast<double>(field.pool->EnergyBounces());
}
BENCHMARK(DebrisFixedStep)->Unit(benchmark::kMicrosecond);

// A zero-length frame runs no fixed step: only the frame callbacks, the glow among them.
void DebrisFrameGlow(benchmark::State& state) {
    Field field;
    for (auto _ : state) field.scene->RunFrame(0.0f);
    state.counters["scoopable"] = static_cast<double>(field.pool->ScoopableCount());
}
BENCHMARK(DebrisFrameGlow)->Unit(benchmark::kMicrosecond);

}  // namespace
