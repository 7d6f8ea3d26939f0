// A warm duel with its effects allocates nothing per spark, flash or frame: the full-fire duel
// of the step benchmark, with the combat effects (muzzle, impact and trail sparks, flashes) and
// the planet's ring and dust round the middle of it, run frame by frame as the game runs.
// "Warm" as in the duel's step test: after a warm-up, with the hulls healed between volleys so
// that no block is lost (a lost block rebuilds meshes and is not a warm step).
#include <gtest/gtest.h>

#include <vector>

#include "Dynamics/Planet/PlanetDust.h"
#include "Dynamics/Planet/PlanetRing.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/CombatVfx.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/GameObject.h"
#include "Support/AllocationProbe.h"
#include "Support/FullFireDuel.h"

namespace {

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;
using Testing::AllocationProbe;


TEST(DuelEffectsAllocation, WarmDuelWithEffectsAllocatesNothingPerSpark) {
    Testing::FullFireDuel duel = Testing::FullFireDuel::SetUp(Testing::FullFireDuel::ToughenSystems);
    CombatVfx* vfx = duel.scene->CreateObject("CombatVfx")->AddComponent<CombatVfx>();
    GameObject* planet = duel.scene->CreateObject("Planet");
    planet->transform().SetPosition({0.0f, 30.0f, 0.0f});
    PlanetRing* ring = planet->AddComponent<PlanetRing>();
    PlanetDust* dust = planet->GetComponent<PlanetDust>();
    const std::vector<ShipVoxelBody*>& ships = duel.ships;

    auto heal = [&ships] {
        for (ShipVoxelBody* ship : ships) {
            VoxelSystem::VoxelGrid& grid = *ship->Grid();
            for (VoxelType type : ShipVoxelBody::SolidTypes) {
                const float full = grid.GetTypeDef(type).maxHealth;
                for (const Vec3i& cell : grid.CellsOfType(type)) grid.At(cell).health = full;
            }
        }
    };
    auto frame = [&] {
        heal();
        duel.FireEverything();
        duel.scene->RunFrame(0.02f);
    };
    // The warm-up sees what the counted frames see, deaths included; the blast field's pool of
    // flash quads grows to its peak and then reuses its quads, so it is grown first to more than
    // the duel's flashes ever need at once (a muzzle flash per volley, impacts, pops, deaths).
    BlastField* blasts = BlastField::Instance();
    for (int i = 0; i < 96; ++i) blasts->ShowFlash(Vec3(0.0f), Color::White(), 1.0f, 1.0f, 0.01f, 0, 0, Vec3(0.0f), 0);
    for (int i = 0; i < 300; ++i) {
        frame();
        if (i % 25 == 0) vfx->HandleShipDestroyed(nullptr, {0.0f, 5.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 3.0f);
    }
    const int blocks0 = ships[0]->Grid()->Count();
    const int blocks1 = ships[1]->Grid()->Count();
    const int sparks0 = vfx->SparksEmitted();
    const int impacts0 = vfx->ImpactBursts();
    const int muzzles0 = vfx->MuzzleBursts();
    const int disturbances0 = ring->Disturbances();

    long allocations = 0;
    {
        AllocationProbe probe;
        for (int i = 0; i < 100; ++i) {
            frame();
            // A death's flashes and sparks too, now and then, from the queue of 32.
            if (i % 25 == 0) vfx->HandleShipDestroyed(nullptr, {0.0f, 5.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 3.0f);
        }
        allocations = probe.Count();
    }
    EXPECT_EQ(allocations, 0) << "heap allocations in 100 warm frames of a duel with effects";
    // The frames counted were the real thing: sparks flew from muzzles, hits and trails, the
    // spark system was busy, the ring was disturbed, the dust lived, and no block was lost.
    EXPECT_GT(vfx->SparksEmitted() - sparks0, 1000);
    EXPECT_GT(vfx->ImpactBursts(), impacts0);
    EXPECT_GT(vfx->MuzzleBursts(), muzzles0);
    EXPECT_GT(vfx->LiveSparks(), 300);
    EXPECT_GT(ring->Disturbances(), disturbances0);
    EXPECT_GT(dust->LiveCount(), 1000);
    EXPECT_EQ(ships[0]->Grid()->Count(), blocks0);
    EXPECT_EQ(ships[1]->Grid()->Count(), blocks1);
}

}  // namespace
