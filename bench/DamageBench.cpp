// One blast that destroys 10 blocks of a 150-block ship: the damage calls, the cubes from the
// wreckage pool, the one severing pass, mass update and mesh rebuild of the blast's batch.
// Building the ship again and taking the cubes back happen outside the timing.
#include <benchmark/benchmark.h>

#include <memory>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::VoxelSystem;

namespace {

// 15 x 10 blocks: hull, with two crew and the core deep inside, away from the corner the
// blast takes.
std::unique_ptr<VoxelGrid> ShipGrid() {
    auto grid = std::make_unique<VoxelGrid>(Vec3i(15, 10, 1));
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 10; ++y) grid->Set({x, y, 0}, VoxelType::Shell);
    grid->Set({10, 5, 0}, VoxelType::Crew);
    grid->Set({11, 5, 0}, VoxelType::Crew);
    grid->Set({12, 5, 0}, VoxelType::Core);
    return grid;
}

void BM_BlastDestroysTenBlocks(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);
    scene->CreateObject("DebrisPool")->AddComponent<Dynamics::DebrisPool>();
    GameObject* go = scene->CreateObject("Ship P1");
    go->SetLayer(Layers::Ship);
    go->AddComponent<RigidBody>();
    auto* ship = go->AddComponent<ShipVoxelBody>();
    go->AddComponent<Dynamics::ToroidalWrap>();
    int destroyed = 0;
    ship->OnVoxelDestroyed.Subscribe([&](Vec3i, Voxel) { ++destroyed; });

    for (auto _ : state) {
        state.PauseTiming();
        ship->Build(ShipGrid());
        // A step, as in play: the physics takes in the rebuilt ship's colliders first.
        scene->RunFixedStep();
        // Reach 1.5 from just right of the corner block's centre: the 3 x 3 corner and the
        // block three to its right.
        const Vec3 centre = ship->CellToWorld({0, 0, 0}) + Vec3(0.01f, 0.0f, 0.0f);
        destroyed = 0;
        state.ResumeTiming();

        ship->ApplyDamageInSphere(centre, 1.25f, 1000.0f, false, 0.0f, false, false);

        state.PauseTiming();
        if (destroyed != 10) {
            state.SkipWithError("the blast did not destroy 10 blocks");
            break;
        }
        Dynamics::DebrisPool::Instance()->ReleaseAll();
        scene->FlushDestroys();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BlastDestroysTenBlocks)->Unit(benchmark::kMicrosecond);

}  // namespace
