// One fixed step of a full shot pool: 128 live wrapping bolts, each sweeping, wrapping and
// turning its bolt, then the pool moving them as the physics step would. With the sweep that
// finds nothing it is what the shots alone cost; with the real hit test over empty space it
// adds the physics queries every sweep makes. The baseline is the floor both are held to: the
// same 128 shots as plain data, each moved, swept with a raw Box2D broad-phase query and shape
// casts (over the same empty world) and wrapped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "Dynamics/Weapons/Projectile.h"
#include "RawCasts.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Scene.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;

namespace {

void FillPool(ProjectilePool& pool) {
    ProjectileSpec spec;
    spec.damage = 1.0f;
    spec.lifetime = Mathf::Infinity;  // nothing ends them, so every step flies all 128
    spec.radius = 0.12f;
    spec.stackDepth = 4;
    spec.wrapsArena = true;
    for (int i = 0; i < pool.MaxActive(); ++i) {
        float a = static_cast<float>(i) * 0.37f;
        Vec3 at(static_cast<float>(i % 16) * 10.0f - 80.0f, static_cast<float>(i / 16) * 12.0f - 48.0f, 0.0f);
        pool.Fire(nullptr, at, Vec3(std::cos(a), std::sin(a), 0.0f) * 60.0f, spec);
    }
}

std::vector<Tessaron::Bench::RawShot> RawShots() {
    std::vector<Tessaron::Bench::RawShot> shots;
    for (int i = 0; i < 128; ++i) {
        float a = static_cast<float>(i) * 0.37f;
        b2Vec2 at(static_cast<float>(i % 16) * 10.0f - 80.0f, static_cast<float>(i / 16) * 12.0f - 48.0f);
        shots.push_back({at, b2Vec2(std::cos(a) * 60.0f, std::sin(a) * 60.0f), at});
    }
    return shots;
}

// The pool's step over the floor (the same 128 shots as plain data over an empty raw world).
// The two are timed in alternating batches and the median batch pair gives the ratio, so both
// are measured under the same load on a shared machine, not minutes apart.
double RatioToRawFloor(Scene& scene) {
    using Clock = std::chrono::steady_clock;
    constexpr int Rounds = 15;
    constexpr int Batch = 200;
    b2World world(b2Vec2(0.0f, 0.0f));
    std::vector<Tessaron::Bench::RawShot> shots = RawShots();
    std::vector<double> ratios;
    for (int r = 0; r < Rounds; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < Batch; ++i) scene.RunFixedStep();
        const auto between = Clock::now();
        for (int i = 0; i < Batch; ++i) Tessaron::Bench::RawFly(world, shots, 0.02f, 0.12f);
        const auto end = Clock::now();
        ratios.push_back(std::chrono::duration<double>(between - start).count() /
                         std::chrono::duration<double>(end - between).count());
    }
    std::nth_element(ratios.begin(), ratios.begin() + Rounds / 2, ratios.end());
    return ratios[Rounds / 2];
}

// "ns_per_shot" and "x_raw_floor" (see RatioToRawFloor).
void RunSteps(benchmark::State& state, Scene& scene, ProjectilePool& pool) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) scene.RunFixedStep();
    const double step = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    state.counters["live"] = static_cast<double>(pool.ActiveCount());
    state.counters["ns_per_shot"] = step * 1e9 / static_cast<double>(pool.MaxActive());
    state.counters["x_raw_floor"] = RatioToRawFloor(scene);
    if (pool.ActiveCount() != pool.MaxActive()) state.SkipWithError("shots ended during the run");
}

void ProjectilePoolStep(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);  // the start-up reset puts the real sweep back afterwards
    Projectile::SetSweepFunction(&Projectile::NoHitSweep);
    ProjectilePool* pool = ProjectilePool::GetOrCreate();
    FillPool(*pool);
    RunSteps(state, *scene, *pool);
}
BENCHMARK(ProjectilePoolStep);

void ProjectilePoolStepWithHitSweep(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);
    ProjectilePool* pool = ProjectilePool::GetOrCreate();
    FillPool(*pool);
    RunSteps(state, *scene, *pool);
}
BENCHMARK(ProjectilePoolStepWithHitSweep);

void ProjectilePoolRawBaseline(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, 0.0f));
    std::vector<Tessaron::Bench::RawShot> shots = RawShots();
    int hits = 0;
    for (auto _ : state) hits += Tessaron::Bench::RawFly(world, shots, 0.02f, 0.12f);
    state.counters["live"] = static_cast<double>(shots.size());
    if (hits != 0) state.SkipWithError("a raw shot hit something in an empty world");
}
BENCHMARK(ProjectilePoolRawBaseline);

}  // namespace
