// The benchmark duel played for 600 fixed steps from a seeded generator leaves exactly the state
// it left when these figures were taken: every ship's pose, speeds and block healths, every
// live shot's place and speed, and the outcome (hits, blocks lost, kills and the steps they
// fell on). The step is rewritten for speed from time to time; this is what says it still does
// the same thing, to the bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Random.h"
#include "Support/FullFireDuel.h"

namespace {

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using VoxelSystem::ShipVoxelBody;

struct StateHash {
    uint64_t value = 1469598103934665603ull;  // FNV-1a over 32-bit words
    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) {
            value ^= (w >> (8 * i)) & 0xFFu;
            value *= 1099511628211ull;
        }
    }
    void Float(float f) { Word(std::bit_cast<uint32_t>(f)); }
    void Vector(Vec3 v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
};

struct DuelOutcome {
    uint64_t hash = 0;
    int hits = 0;
    int blocksLost = 0;
    int kills = 0;
    int firstLossStep = -1;
    int firstKillStep = -1;
};

DuelOutcome PlayDuel(int32_t seed, int steps) {
    Testing::FullFireDuel duel = Testing::FullFireDuel::SetUp();
    Random::InitState(seed);
    ProjectilePool* pool = ProjectilePool::Instance();
    DuelOutcome out;
    int step = 0;
    pool->OnProjectileHit.Subscribe([&out](Vec3, Vec3) { ++out.hits; });
    for (ShipVoxelBody* ship : duel.ships) {
        ship->OnVoxelDestroyed.Subscribe([&out, &step](Vec3i, VoxelSystem::Voxel) {
            ++out.blocksLost;
            if (out.firstLossStep < 0) out.firstLossStep = step;
        });
        ship->OnShipDestroyed.Subscribe([&out, &step] {
            ++out.kills;
            if (out.firstKillStep < 0) out.firstKillStep = step;
        });
    }
    // A ship that dies breaks apart and its object goes: read it through handles.
    std::vector<Handle<ShipVoxelBody>> ships(duel.ships.begin(), duel.ships.end());
    StateHash h;
    for (step = 0; step < steps; ++step) {
        if (ships[0] && ships[1]) duel.FireEverything();
        duel.scene->RunFixedStep();
        if (step % 50 != 49) continue;
        for (const Handle<ShipVoxelBody>& handle : ships) {
            ShipVoxelBody* ship = handle.Get();
            if (!ship || !ship->Body() || !ship->Grid()) continue;
            h.Vector(ship->Body()->Position());
            h.Vector(ship->Body()->LinearVelocity());
            h.Vector(ship->Body()->AngularVelocity());
            const Quat r = ship->Body()->Rotation();
            h.Float(r.z);
            h.Float(r.w);
            h.Word(static_cast<uint32_t>(ship->Grid()->Count()));
            for (VoxelSystem::VoxelType type : ShipVoxelBody::SolidTypes)
                for (const Vec3i& cell : ship->Grid()->CellsOfType(type)) {
                    h.Word(static_cast<uint32_t>(cell.x) * 64u + static_cast<uint32_t>(cell.y));
                    h.Float(ship->Grid()->At(cell).health);
                }
        }
        h.Word(static_cast<uint32_t>(pool->ActiveCount()));
        h.Word(static_cast<uint32_t>(pool->Evicted()));
        for (const Projectile* shot : pool->Active()) {
            h.Vector(shot->Position());
            h.Vector(shot->Velocity());
            h.Word(static_cast<uint32_t>(shot->LaunchId()));
        }
    }
    out.hash = h.value;
    return out;
}

TEST(DuelStateHash, SixHundredSeededStepsLeaveTheRecordedState) {
    struct Case {
        int32_t seed;
        uint64_t hash;
        int hits, blocksLost, kills, firstLossStep, firstKillStep;
    };
    // The duel draws nothing from the shared generator that changes its course (every seed
    // gives the same record); the seeds are there so that a step that starts drawing shows.
    const Case cases[] = {
        {1, 0xb1e6ad7bbfbd954cull, 124, 89, 1, 2, 286},
        {7, 0xb1e6ad7bbfbd954cull, 124, 89, 1, 2, 286},
    };
    for (const Case& c : cases) {
        const DuelOutcome got = PlayDuel(c.seed, 600);
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << ": hash 0x" << std::hex << got.hash << std::dec
                                        << ", hits " << got.hits << ", blocks lost " << got.blocksLost << ", kills "
                                        << got.kills << ", first loss at " << got.firstLossStep
                                        << ", first kill at " << got.firstKillStep);
        EXPECT_EQ(got.hits, c.hits);
        EXPECT_EQ(got.blocksLost, c.blocksLost);
        EXPECT_EQ(got.kills, c.kills);
        EXPECT_EQ(got.firstLossStep, c.firstLossStep);
        EXPECT_EQ(got.firstKillStep, c.firstKillStep);
        EXPECT_EQ(got.hash, c.hash);
    }
}

}  // namespace
