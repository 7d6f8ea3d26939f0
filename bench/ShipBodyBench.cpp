// The live ship body at the size of a big ship (150 blocks): one block lost through the change
// handler (collider out, mass re-applied, block mesh rebuilt), and one fixed step of two such
// ships closing on each other with 64 loose cubes falling onto them. Build from a grid is
// measured at 100, 400 and 1,600 blocks, so its growth with the ship's size shows, and the
// block mesh rebuild and the ship's whole redraw after a hit at 400.
//
// No built-in design is that large, so the biggest one (Bastion Custom) is armoured out: rings
// of Shell are laid round its outline, in cell order, until it holds the wanted count.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Mesh.h"
#include "VoxelSystem/HullOverlay.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/ShipPresets.h"
#include "VoxelSystem/VoxelMesher.h"

using namespace Tessaron::Engine;
using namespace Tessaron::VoxelSystem;

namespace {

constexpr int ShipBlocks = 150;
constexpr int LooseCubes = 64;
constexpr int ResetEvery = 200;  // steps before the scene is put back, so it keeps colliding
constexpr float Cell = 0.5f;

std::unique_ptr<ShipBlueprint> BigShip(int blocks = ShipBlocks) {
    auto design = ShipPresets::BastionCustom();
    while (design->Count() < blocks) {
        std::vector<Vec2i> ring;
        for (const auto& [cell, type] : design->Cells()) {
            for (Vec2i d : {Vec2i(1, 0), Vec2i(-1, 0), Vec2i(0, 1), Vec2i(0, -1)}) {
                const Vec2i n = cell + d;
                if (design->TypeAt(n) == VoxelType::Empty) ring.push_back(n);
            }
        }
        std::sort(ring.begin(), ring.end(), [](Vec2i a, Vec2i b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
        for (Vec2i n : ring) {
            if (design->Count() >= blocks) break;
            design->Set(n, VoxelType::Shell);
        }
    }
    return design;
}

ShipVoxelBody* MakeShip(Scene& scene, const ShipBlueprint& design, Vec3 position) {
    GameObject* go = scene.CreateObject("Ship");
    go->SetLayer(Layers::Ship);
    go->transform().SetPosition(position);
    go->AddComponent<RigidBody>();
    auto* ship = go->AddComponent<ShipVoxelBody>();
    ship->Build(design.ToGrid());
    return ship;
}

// As at spawn: a fresh ship object built from its design's grid. Between builds the last ship
// is destroyed and a step and a frame run, untimed. A small ship's whole build then stays in
// the core's own cache from one build to the next, which a respawn never finds: frames of
// other work lie between a ship's loss and the next one. The cold form fills that cache with
// other data before each build, so every size meets its memory as a respawn does.
struct ShipBuilds {
    std::unique_ptr<Scene> scene = Scene::Load(nullptr);
    std::vector<unsigned char> otherWork;
    int blocks = 0;

    explicit ShipBuilds(bool cold) : otherWork(cold ? 2u << 20 : 0u) {  // four times the core's cache
        // glibc gives the freed top of its heap back to the system once it passes a threshold,
        // which starts at 128 KiB and rises each time a bigger block than before is freed. The
        // game frees blocks of megabytes as it starts and draws, so its ships lie well under
        // it; this process may not have yet. Left at the start, a ship of 400 blocks or more
        // would be handed back after every build and faulted in again by the next, page by
        // page, and one of 100 would not.
        void* big = std::malloc(8u << 20);
        benchmark::DoNotOptimize(big);
        std::free(big);
    }

    // Seconds of the build alone.
    double Once(const ShipBlueprint& design) {
        GameObject* go = scene->CreateObject("Ship");
        go->SetLayer(Layers::Ship);
        go->AddComponent<RigidBody>();
        auto* ship = go->AddComponent<ShipVoxelBody>();
        auto grid = design.ToGrid();
        for (size_t i = 0; i < otherWork.size(); i += 64) ++otherWork[i];
        benchmark::ClobberMemory();
        const auto start = std::chrono::steady_clock::now();
        ship->Build(std::move(grid));
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        blocks = ship->Grid()->Count();
        Object::Destroy(go);
        scene->RunFixedStep();
        scene->RunFrame(0.0f);  // carries out the destroy
        return took;
    }
};

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void ShipBuild(benchmark::State& state, bool cold) {
    ShipBuilds builds(cold);
    const auto design = BigShip(static_cast<int>(state.range(0)));
    const long faultsBefore = MinorFaults();
    for (auto _ : state) state.SetIterationTime(builds.Once(*design));
    state.counters["blocks"] = static_cast<double>(builds.blocks);
    // Pages the system had to hand over during the run, per build: the loop's own cost, not
    // the ship's, and about 0 once the heap holds its size.
    state.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - faultsBefore),
                                                  benchmark::Counter::kAvgIterations);
}

void BM_ShipBuild(benchmark::State& state) { ShipBuild(state, false); }
void BM_ShipBuildColdCache(benchmark::State& state) { ShipBuild(state, true); }

// How the build grows with the ship, as each fourfold step's ratio of time. The three sizes
// are built in turn, cold, in rounds of 1,600 blocks each (sixteen ships of 100, four of 400,
// one of 1,600), and the median round gives each ratio: all three sizes meet the same load
// on a shared machine, where runs of one size after another lie a minute apart. Each size's
// builds are made twice in a row and the second set is timed, so that, as in a run of one
// size, every timed build finds the memory that the last build of its own size left in the
// shared cache; the sizes built once a round would otherwise meet memory of different ages.
void BM_ShipBuildGrowth(benchmark::State& state) {
    ShipBuilds builds(true);
    const auto small = BigShip(100), middle = BigShip(400), large = BigShip(1600);
    auto timed = [&builds](const ShipBlueprint& design, int ships) {
        for (int i = 0; i < ships; ++i) builds.Once(design);
        double took = 0.0;
        for (int i = 0; i < ships; ++i) took += builds.Once(design);
        return took;
    };
    std::vector<double> middleOverSmall, largeOverMiddle;
    for (auto _ : state) {
        const double t100 = timed(*small, 16), t400 = timed(*middle, 4), t1600 = timed(*large, 1);
        state.SetIterationTime(t100 + t400 + t1600);
        // A round's three sizes hold the same count of blocks: equal times are linear growth.
        middleOverSmall.push_back(4.0 * t400 / t100);
        largeOverMiddle.push_back(4.0 * t1600 / t400);
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["x_400_over_100"] = median(middleOverSmall);
    state.counters["x_1600_over_400"] = median(largeOverMiddle);
}

// What a grid change costs in drawing: the faded hull collected and the block mesh rebuilt
// from the ship's grid, as the ship does it, with the mesher's and the mesh's lists warm.
void BM_ShipMeshRebuild(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);
    const auto design = BigShip(static_cast<int>(state.range(0)));
    ShipVoxelBody* ship = MakeShip(*scene, *design, Vec3(0.0f));
    const VoxelGrid& grid = *ship->Grid();
    VoxelMesher mesher;
    Mesh mesh;
    std::vector<Vec3i> faded;
    for (auto _ : state) {
        HullOverlay::CollectFadedHull(grid, faded);
        mesher.Rebuild(grid, ship->VoxelSize(), mesh, ship->VoxelVisualScale(), faded);
    }
    state.counters["blocks"] = static_cast<double>(grid.Count());
    benchmark::DoNotOptimize(mesh.VertexCount());
}

// The whole redraw after a hit fades a hull block, as the frame after the hit does it: the
// block mesh without the block, the hull overlay with its square and the trim (marked by a
// seat colour change), all warm.
void BM_ShipHullFadeRedraw(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);
    const auto design = BigShip(static_cast<int>(state.range(0)));
    ShipVoxelBody* ship = MakeShip(*scene, *design, Vec3(0.0f));
    ship->SetTrim(Color(0.9f, 0.6f, 0.1f, 1.0f));
    scene->RunFrame(0.0f);
    VoxelGrid& grid = *ship->Grid();
    const Vec3i cell = *grid.CellsOfType(VoxelType::Shell).begin();
    const float full = grid.GetTypeDef(VoxelType::Shell).maxHealth;
    for (auto _ : state) {
        grid.At(cell).health = full;  // repaired in place, so that the hit fades it afresh
        ship->ApplyDamage(cell, VoxelTypeDefaults::StandardShotDamage, ship->CellToWorld(cell));
        ship->SetTrim(Color(0.9f, 0.6f, 0.1f, 1.0f));
        scene->RunFrame(0.0f);
    }
    state.counters["blocks"] = static_cast<double>(grid.Count());
    benchmark::DoNotOptimize(ship->ScorchedCount());
}

void BM_ShipBlockRemoval(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);
    const auto design = BigShip();
    ShipVoxelBody* ship = MakeShip(*scene, *design, Vec3(0.0f));
    // A hull block of the armour: losing it severs nothing and leaves the stacks alone.
    const Vec3i cell = *ship->Grid()->CellsOfType(VoxelType::Shell).begin();
    for (auto _ : state) {
        ship->Grid()->Remove(cell);
        state.PauseTiming();
        ship->Grid()->Set(cell, VoxelType::Shell);
        scene->RunFrame(0.0f);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(ship->ColliderCount());
}

void BM_TwoShipsAndCubesStep(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);
    const auto design = BigShip();
    Vec2i lo, hi;
    design->TryGetBounds(lo, hi);
    const float halfWidth = static_cast<float>(hi.x - lo.x + 1) * Cell * 0.5f;

    struct Start {
        Vec3 position;
        Vec3 velocity;
    };
    std::vector<Start> starts;
    std::vector<RigidBody*> bodies;
    starts.push_back({Vec3(-halfWidth - 0.7f, 0.0f, 0.0f), Vec3(3.0f, 0.0f, 0.0f)});
    starts.push_back({Vec3(halfWidth + 0.7f, 0.3f, 0.0f), Vec3(-3.0f, 0.0f, 0.0f)});
    for (int i = 0; i < 2; ++i) bodies.push_back(MakeShip(*scene, *design, starts[static_cast<size_t>(i)].position)->Body());
    for (int i = 0; i < LooseCubes; ++i) {
        const float x = -halfWidth + static_cast<float>(i % 8) * (2.0f * halfWidth / 7.0f);
        const float y = 6.0f + static_cast<float>(i / 8) * 1.1f;
        starts.push_back({Vec3(x, y, 0.0f), Vec3(0.3f * static_cast<float>((i % 5) - 2), -2.5f, 0.0f)});
        GameObject* go = scene->CreateObject("Debris");
        go->SetLayer(Layers::Debris);
        go->transform().SetPosition(starts.back().position);
        auto* rb = go->AddComponent<RigidBody>();
        go->AddComponent<BoxCollider>(Vec3(0.0f), Vec3(Cell));
        rb->SetMass(0.1f);
        bodies.push_back(rb);
    }
    auto reset = [&] {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->SetPosition(starts[i].position);
            bodies[i]->SetRotation(QuatFromZ(0));
            bodies[i]->SetLinearVelocity(starts[i].velocity);
            bodies[i]->SetAngularVelocity(Vec3(0.0f));
        }
    };
    reset();
    int steps = 0;
    for (auto _ : state) {
        scene->RunFixedStep();
        if (++steps % ResetEvery == 0) {
            state.PauseTiming();
            reset();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(bodies[0]->Position());
}

}  // namespace

BENCHMARK(BM_ShipBuild)->Arg(100)->Arg(400)->Arg(1600)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShipBuildColdCache)->Arg(100)->Arg(400)->Arg(1600)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShipBuildGrowth)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShipMeshRebuild)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShipHullFadeRedraw)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShipBlockRemoval)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoShipsAndCubesStep)->Unit(benchmark::kMicrosecond);
