// A warm fixed step of a duel in full fire allocates nothing on the heap.
//
// The duel is the one the duel benchmark steps: two 150-block ships nose to nose, every gun
// firing as fast as it recharges, the shot pool full, shots sweeping, hitting, splashing and
// pushing the hulls. "Warm" means: after a warm-up, with the hulls intact between volleys.
// Losing a block is not a warm step (it rebuilds the block mesh and the mass, and a severed
// piece becomes a new object), so the gun, crew, thruster and core blocks are given health no
// volley can take in one step, and every block is healed before each step. Shots still strike
// and damage blocks every step; the test checks that they do and that no block is lost.
#include <gtest/gtest.h>

#include <vector>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Support/AllocationProbe.h"
#include "Support/FullFireDuel.h"

namespace {

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;
using Testing::AllocationProbe;


TEST(DuelStepAllocation, WarmFullFireDuelStepAllocatesNothing) {
    Testing::FullFireDuel duel = Testing::FullFireDuel::SetUp(Testing::FullFireDuel::ToughenSystems);
    ProjectilePool* pool = ProjectilePool::Instance();
    const std::vector<ShipVoxelBody*>& ships = duel.ships;
    int fired = 0;
    int hits = 0;
    pool->OnProjectileFired.Subscribe([&fired](Vec3, Vec3) { ++fired; });
    pool->OnProjectileHit.Subscribe([&hits](Vec3, Vec3) { ++hits; });

    auto heal = [&ships] {
        for (ShipVoxelBody* ship : ships) {
            VoxelSystem::VoxelGrid& grid = *ship->Grid();
            for (VoxelType type : ShipVoxelBody::SolidTypes) {
                const float full = grid.GetTypeDef(type).maxHealth;
                for (const Vec3i& cell : grid.CellsOfType(type)) grid.At(cell).health = full;
            }
        }
    };
    auto step = [&] {
        heal();
        duel.FireEverything();
        duel.scene->RunFixedStep();
    };
    for (int i = 0; i < 200; ++i) step();
    const int blocks0 = ships[0]->Grid()->Count();
    const int blocks1 = ships[1]->Grid()->Count();
    fired = 0;
    hits = 0;
    const int evicted = pool->Evicted();

    long allocations = 0;
    {
        AllocationProbe probe;
        for (int i = 0; i < 100; ++i) step();
        allocations = probe.Count();
    }
    EXPECT_EQ(allocations, 0) << "heap allocations in 100 warm fixed steps";
    // The steps counted were the real thing: volleys left, shots struck, the pool stayed full
    // and no block was lost.
    EXPECT_GT(fired, 0);
    EXPECT_GT(hits, 0);
    EXPECT_EQ(pool->PeakActive(), pool->MaxActive());
    EXPECT_GT(pool->Evicted(), evicted);  // volleys left into a full pool
    EXPECT_EQ(ships[0]->Grid()->Count(), blocks0);
    EXPECT_EQ(ships[1]->Grid()->Count(), blocks1);
    EXPECT_EQ(blocks0, 150);
    EXPECT_EQ(blocks1, 150);
}

}  // namespace
