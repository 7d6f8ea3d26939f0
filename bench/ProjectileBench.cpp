// One fixed step of a full shot pool: 128 live wrapping bolts, each sweeping (with the sweep
// that finds nothing), wrapping and turning its bolt, then the physics layer moving their
// collider-less bodies. What a crowded duel costs the shots alone, before any hit testing.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Dynamics/Projectile.h"
#include "Dynamics/ProjectilePool.h"
#include "Engine/Math.h"
#include "Engine/Scene.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;

namespace {

void ProjectilePoolStep(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);
    ProjectilePool* pool = ProjectilePool::GetOrCreate();
    ProjectileSpec spec;
    spec.damage = 1.0f;
    spec.lifetime = Mathf::Infinity;  // nothing ends them, so every step flies all 128
    spec.radius = 0.12f;
    spec.stackDepth = 4;
    spec.wrapsArena = true;
    for (int i = 0; i < pool->MaxActive(); ++i) {
        float a = static_cast<float>(i) * 0.37f;
        Vec3 at(static_cast<float>(i % 16) * 10.0f - 80.0f, static_cast<float>(i / 16) * 12.0f - 48.0f, 0.0f);
        pool->Fire(nullptr, at, Vec3(std::cos(a), std::sin(a), 0.0f) * 60.0f, spec);
    }
    for (auto _ : state) scene->RunFixedStep();
    state.counters["live"] = static_cast<double>(pool->ActiveCount());
    if (pool->ActiveCount() != pool->MaxActive()) state.SkipWithError("shots ended during the run");
}
BENCHMARK(ProjectilePoolStep);

}  // namespace
