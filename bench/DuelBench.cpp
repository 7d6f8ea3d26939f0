// One fixed step of a duel in full fire: two 150-block ships nose to nose, every gun firing
// as fast as it recharges, and the shot pool full at 128 live shots, each sweeping its path
// against the hulls (the ships' own bolts striking, splashing and pushing the enemy hull).
// Beside it the same two ships stepped with raw Box2D calls; "box2d_share" is the raw step's
// time over the whole duel step, so what the game adds on top shows directly. And the floor
// the duel step is held to: the raw Box2D step of the two hulls plus 128 raw swept-circle casts
// (a broad-phase query over the swept box, then Box2D's shape cast against every box it
// returns), for 16 bolts flying between the ships and 112 crossing the arena; "x_raw_floor" is
// the duel step over that floor, both timed in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/Math.h"
#include "RawCasts.h"
#include "Support/FullFireDuel.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ResetEvery = 100;  // steps before the duel is set up afresh, so hulls stay whole
constexpr float Gap = Testing::FullFireDuel::Gap;
constexpr float Dt = 0.02f;

// The two hulls alone, as raw Box2D bodies of 150 boxes each.
std::unique_ptr<b2World> RawHulls() {
    auto world = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
    world->SetAllowSleeping(false);
    for (int seat = 0; seat < 2; ++seat) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(seat == 0 ? -Gap * 0.5f : Gap * 0.5f, 0.0f);
        def.angle = seat == 0 ? -Mathf::PI * 0.5f : Mathf::PI * 0.5f;
        def.allowSleep = false;
        b2Body* body = world->CreateBody(&def);
        b2PolygonShape box;
        b2FixtureDef fd;
        fd.shape = &box;
        fd.friction = 0.6f;
        fd.density = 0.0f;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 15; ++x) {
                box.SetAsBox(0.25f, 0.25f, b2Vec2((static_cast<float>(x) - 7.0f) * 0.5f, (static_cast<float>(y) - 4.5f) * 0.5f), 0.0f);
                body->CreateFixture(&fd);
            }
        b2MassData md;
        md.mass = 45.0f;
        md.center.SetZero();
        md.I = 30.0f;
        body->SetMassData(&md);
    }
    return world;
}

// Stepped as the physics layer steps its world.
double RawBox2DSecondsPerStep(int steps) {
    std::unique_ptr<b2World> world = RawHulls();
    const auto start = Clock::now();
    for (int i = 0; i < steps; ++i) world->Step(Dt, 8, 3);
    return std::chrono::duration<double>(Clock::now() - start).count() / steps;
}

// 16 bolts flying between the noses (back to their muzzle when they strike) and 112 crossing
// the arena, as the duel's pool holds them.
std::vector<Bench::RawShot> RawDuelShots() {
    std::vector<Bench::RawShot> shots;
    for (int seat = 0; seat < 2; ++seat)
        for (int gun = 0; gun < 8; ++gun) {
            const float side = seat == 0 ? -1.0f : 1.0f;
            const b2Vec2 at(side * (Gap * 0.5f - 2.8f), (static_cast<float>(gun) - 3.5f) * 1.0f);
            shots.push_back({at, b2Vec2(-side * 30.0f, 0.0f), at});
        }
    for (int i = static_cast<int>(shots.size()); i < 128; ++i) {
        const float a = static_cast<float>(i) * 0.37f;
        const b2Vec2 at(static_cast<float>(i % 16) * 10.0f - 80.0f, static_cast<float>(i / 16) * 12.0f - 48.0f);
        shots.push_back({at, b2Vec2(std::cos(a) * 40.0f, std::sin(a) * 40.0f), at});
    }
    return shots;
}

// The raw step plus the raw casts, as DuelRawStepAndCasts makes them.
double RawFloorSecondsPerStep(int steps) {
    std::unique_ptr<b2World> world = RawHulls();
    std::vector<Bench::RawShot> shots = RawDuelShots();
    const auto start = Clock::now();
    for (int i = 0; i < steps; ++i) {
        world->Step(Dt, 8, 3);
        Bench::RawFly(*world, shots, Dt, 0.12f);
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / steps;
}

void DuelStep(benchmark::State& state) {
    Testing::FullFireDuel duel = Testing::FullFireDuel::SetUp();
    double seconds = 0.0;
    double liveSum = 0.0;
    int64_t steps = 0;
    for (auto _ : state) {
        duel.FireEverything();
        const auto start = Clock::now();
        duel.scene->RunFixedStep();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        liveSum += ProjectilePool::Instance()->ActiveCount();
        if (++steps % ResetEvery == 0) {
            state.PauseTiming();
            duel = Testing::FullFireDuel::SetUp();
            state.ResumeTiming();
        }
    }
    const double raw = RawBox2DSecondsPerStep(2000);
    const double floor = RawFloorSecondsPerStep(2000);
    const double step = seconds / static_cast<double>(steps);
    state.counters["live_shots"] = liveSum / static_cast<double>(steps);
    state.counters["box2d_us"] = raw * 1e6;
    state.counters["box2d_share"] = raw / step;
    // The step over the raw step plus the raw casts, timed in the same run.
    state.counters["x_raw_floor"] = step / floor;
}
BENCHMARK(DuelStep)->Unit(benchmark::kMicrosecond);

void DuelRawBox2DStep(benchmark::State& state) {
    std::unique_ptr<b2World> world = RawHulls();
    for (auto _ : state) world->Step(Dt, 8, 3);
    benchmark::DoNotOptimize(world->GetBodyList()->GetPosition());
}
BENCHMARK(DuelRawBox2DStep)->Unit(benchmark::kMicrosecond);

void DuelRawStepAndCasts(benchmark::State& state) {
    std::unique_ptr<b2World> world = RawHulls();
    std::vector<Bench::RawShot> shots = RawDuelShots();
    int hits = 0;
    for (auto _ : state) {
        world->Step(Dt, 8, 3);
        hits += Bench::RawFly(*world, shots, Dt, 0.12f);
    }
    state.counters["hits_per_step"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(DuelRawStepAndCasts)->Unit(benchmark::kMicrosecond);

}  // namespace
