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

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Ship/ShipReactor.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Support/AllocationProbe.h"
#include "VoxelSystem/ShipBlueprint.h"

namespace {

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;
using Testing::AllocationProbe;

constexpr float Gap = 14.0f;
constexpr float Tough = 1000.0f;

const std::initializer_list<std::string> Warship = {
    "WHWHWHWHWHWHWHW", "HHHHHHHHHHHHHHH", "HEEEEEEEEEEEEEH", "HEEEEECCCEEEEEH", "HEEEEECRCEEEEEH",
    "HHHHHHHHHHHHHHH", "HHHHHHHHHHHHHHH", "HHHHHHHHHHHHHHH", "HHHHHHHHHHHHHHH", "TTTTTTTTTTTTTTT",
};

TEST(DuelStepAllocation, WarmFullFireDuelStepAllocatesNothing) {
    std::unique_ptr<Scene> scene = Scene::Load(nullptr);
    BlastField::GetOrCreate();
    ProjectilePool* pool = ProjectilePool::GetOrCreate();
    std::vector<ShipVoxelBody*> ships;
    std::vector<ShipController*> pilots;
    for (int seat = 0; seat < 2; ++seat) {
        GameObject* go = scene->CreateObject(seat == 0 ? "Ship P1" : "Ship P2");
        go->SetLayer(Layers::Ship);
        go->transform().SetPosition(Vec3(seat == 0 ? -Gap * 0.5f : Gap * 0.5f, 0.0f, 0.0f));
        go->AddComponent<RigidBody>();
        auto* ship = go->AddComponent<ShipVoxelBody>();
        for (VoxelType type : {VoxelType::Weapon, VoxelType::Crew, VoxelType::Thruster, VoxelType::Core}) {
            VoxelSystem::VoxelTypeDef def;
            def.type = type;
            def.maxHealth = Tough;
            ship->typeDefs.push_back(def);
        }
        go->AddComponent<ToroidalWrap>();
        ship->Build(VoxelSystem::ShipBlueprint::FromRows(go->Name(), Warship)->ToGrid());
        ship->Body()->SetRotation(glm::angleAxis(seat == 0 ? -Mathf::PI * 0.5f : Mathf::PI * 0.5f, Vec3(0, 0, 1)));
        pilots.push_back(go->AddComponent<ShipController>());
        go->AddComponent<ShipWeapons>();
        go->AddComponent<ShipReactor>();
        ships.push_back(ship);
    }
    // The rest of the pool: bolts crossing the arena, as from volleys that missed.
    ProjectileSpec stray;
    stray.damage = 4.0f;
    stray.lifetime = Mathf::Infinity;
    stray.radius = 0.12f;
    stray.wrapsArena = true;
    for (int i = pool->ActiveCount(); i < pool->MaxActive(); ++i) {
        const float a = static_cast<float>(i) * 0.37f;
        const Vec3 at(static_cast<float>(i % 16) * 10.0f - 80.0f, static_cast<float>(i / 16) * 12.0f - 48.0f, 0.0f);
        pool->Fire(nullptr, at, Vec3(std::cos(a), std::sin(a), 0.0f) * 40.0f, stray);
    }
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
        for (ShipController* pilot : pilots) pilot->SetInput(ShipInput{0.0f, 0.0f, true, false, false});
        scene->RunFixedStep();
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
