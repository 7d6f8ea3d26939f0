// The heaviest use of a special: an Aegis pulse fired into a full shot pool (128 enemy shots,
// a quarter of them in reach) beside a wreckage pool at its cap of 400 cubes spread over the
// arena. Each use walks both pools; the timing leaves out refilling the shots between uses.
// After the first use the cubes in reach are already lit, so later uses only walk them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipSpecial.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using VoxelSystem::SpecialAbility;
using VoxelSystem::VoxelType;

namespace {

void AegisPulseOverFullPools(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);
    Random::InitState(3);
    DebrisPool* debris = scene->CreateObject("DebrisPool")->AddComponent<DebrisPool>();
    for (int i = 0; i < debris->MaxActive(); ++i) {
        const Vec2 at = Random::InsideUnitCircle() * 50.0f + Vec2(i % 2 == 0 ? 30.0f : -30.0f, 0.0f);
        const VoxelType kind = i % 3 == 0 ? VoxelType::Energy : VoxelType::Shell;
        debris->Spawn(Vec3(at, 0.0f), Quat(1, 0, 0, 0), 0.5f, nullptr, Vec3(0.0f), Vec3(0.0f), Vec3(1, 0, 0), 0.0f,
                      kind, nullptr);
    }
    Testing::ShipOptions options;
    options.name = "Ship P1";
    VoxelSystem::ShipVoxelBody* ship =
        Testing::MakeShip(*scene, {"HHHHH", "HEEEH", "HCRCH", "HEEEH", "HHHHH"}, options);
    ship->gameObject().AddComponent<ShipController>();
    auto* special = ship->gameObject().AddComponent<ShipSpecial>();
    auto* power = ship->gameObject().GetComponent<ShipPower>();
    ProjectilePool* pool = ProjectilePool::GetOrCreate();
    ProjectileSpec bolt;
    bolt.damage = 1.0f;
    bolt.lifetime = 10.0f;
    bolt.radius = 0.12f;

    int cleared = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pool->ReleaseAll();
        for (int i = 0; i < pool->MaxActive(); ++i) {
            const float r = i % 4 == 0 ? 4.0f : 30.0f;
            const float a = static_cast<float>(i) * 0.7f;
            pool->Fire(nullptr, Vec3(std::cos(a) * r, std::sin(a) * r, 0.0f), Vec3(0, 1, 0), bolt);
        }
        special->SetAbility(SpecialAbility::AegisPulse);
        power->FillPool();
        state.ResumeTiming();
        special->TryUse();
        cleared += special->LastCleared();
    }
    state.counters["uses"] = static_cast<double>(special->Uses());
    state.counters["cleared_per_pulse"] = benchmark::Counter(static_cast<double>(cleared), benchmark::Counter::kAvgIterations);
}
BENCHMARK(AegisPulseOverFullPools)->Unit(benchmark::kMicrosecond);

}  // namespace
