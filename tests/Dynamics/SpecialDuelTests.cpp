// Two computer pilots fight with their specials while the rogue saucer hunts them: the same
// seed gives the same fight, down to the last block, shot and saucer pass.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Pilot/ShipAiPilot.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Services/MatchView.h"
#include "Dynamics/Weapons/AlienUfo.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/MiniDrone.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipShield.h"
#include "Dynamics/Weapons/ShipSpecial.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::SpecialAbility;

namespace {

// Guns across the nose, four Energy blocks, crew round the core, two thrusters.
const std::initializer_list<std::string> Fighter = {
    "W.W.W", "HHHHH", "HEEEH", "HCRCH", "HECHH", "HHHHH", ".T.T.",
};

// The defaulted comparison is exact, element by element and with no tolerance, so a single float
// rounded differently anywhere in the fight makes two outcomes unequal. A NaN would do the same,
// since it never equals itself.
struct Outcome {
    std::vector<float> numbers;  // positions, velocities and health sums, bit for bit
    std::vector<int> counts;     // blocks, uses, shots, saucer passes
    bool operator==(const Outcome&) const = default;
};

// Plain pointers to a ship and two of its components; they own nothing and are good only while the
// scene of the duel lives, which is why an Outcome holds copied values instead.
struct Seat {
    ShipVoxelBody* ship = nullptr;
    ShipSpecial* special = nullptr;
    ShipWeapons* weapons = nullptr;
};

// Builds a ship with everything it needs to fight except a target: the first ship is spawned
// before its foe exists, so RunDuel aims both once they are there.
Seat Spawn(Scene& scene, const char* name, Vec3 at, float facing, SpecialAbility ability, AiDifficulty level) {
    Testing::ShipOptions options;
    options.name = name;
    options.position = at;
    Seat seat;
    seat.ship = Testing::MakeShip(scene, Fighter, options);
    seat.ship->Body()->SetRotation(QuatFromZ(facing));
    GameObject& go = seat.ship->gameObject();
    go.AddComponent<ShipController>();
    seat.weapons = go.AddComponent<ShipWeapons>();
    go.AddComponent<EnergyShield>();
    go.AddComponent<ShipShield>();
    seat.special = go.AddComponent<ShipSpecial>();
    seat.special->SetAbility(ability);
    go.AddComponent<ShipAiPilot>()->SetDifficulty(level);
    return seat;
}

Outcome RunDuel(int32_t seed, SpecialAbility first, SpecialAbility second) {
    auto scene = Scene::Load(nullptr);
    // Seeded before anything is created in the new scene, so draws made while the ships and the
    // saucer are being set up follow the seed as well as those made in the fight.
    Random::InitState(seed);
    BlastField::GetOrCreate();
    scene->CreateObject("DebrisPool")->AddComponent<DebrisPool>();
    GameObject* planet = scene->CreateObject("Planet");
    planet->transform().SetPosition(Vec3(0.0f, -30.0f, 0.0f));
    planet->AddComponent<GravityWell>();

    // The top row of the layout is the nose. A turn of -90 degrees about Z swings it from up to
    // +X, and +90 swings it to -X, so the ships at x = -14 and x = 14 start nose to nose.
    Seat a = Spawn(*scene, "Ship P1", Vec3(-14, 4, 0), -90.0f, first, AiDifficulty::Hard);
    Seat b = Spawn(*scene, "Ship P2", Vec3(14, -4, 0), 90.0f, second, AiDifficulty::Normal);
    for (auto [self, foe] : {std::pair{a, b}, std::pair{b, a}}) {
        self.ship->GetComponent<ShipAiPilot>()->SetTarget(foe.ship);
        self.special->SetTarget(foe.ship);
    }
    ShipList ships{a.ship, b.ship};
    auto* ufo = scene->CreateObject("AlienUfo")->AddComponent<AlienUfo>();
    ufo->SetShips(&ships);
    // A grace of 1 to 2 s and a respawn wait of 3 to 4 s let the saucer come early, and more than
    // once, within the 1200 frames of 0.02 s, which make 24 s. Set before BeginRound, which starts
    // the wait.
    ufo->SetTimings(1.0f, 2.0f, 3.0f, 4.0f);
    ufo->BeginRound();

    for (int i = 0; i < 1200; ++i) {
        scene->RunFrame(Time::FixedDeltaTime());
        if (a.ship->IsDestroyed() || b.ship->IsDestroyed()) break;
    }

    Outcome o;
    for (const Seat& s : {a, b}) {
        const Vec3 p = s.ship->Body()->Position();
        const Vec3 v = s.ship->Body()->LinearVelocity();
        o.numbers.insert(o.numbers.end(), {p.x, p.y, v.x, v.y});
        // Four counts for each seat, in this order: the test reads them back by index, so a's uses
        // sit at 2, b's at 6, and the saucer's counts begin at 8. Adding a count here shifts those
        // indices.
        o.counts.insert(o.counts.end(), {s.ship->Grid()->Count(), s.ship->IsDestroyed() ? 1 : 0, s.special->Uses(),
                                         s.weapons->ShotsSpent()});
    }
    o.numbers.insert(o.numbers.end(), {ufo->Position().x, ufo->Position().y, ufo->Health()});
    // The last entry draws once more from the generator. Runs that took a different number of
    // random draws are told apart by it even if ships and saucer ended alike; the mask clears the
    // top bit so that the value fits a non-negative int.
    o.counts.insert(o.counts.end(), {ufo->Appearances(), ufo->Kills(), ufo->LasersFired(), ufo->Rams(),
                                     ufo->IsAlive() ? 1 : 0, static_cast<int>(MiniDrone::Active().size()),
                                     ProjectilePool::Instance()->ActiveCount(), DebrisPool::Instance()->ActiveCount(),
                                     static_cast<int>(Random::NextUInt() & 0x7fffffff)});
    return o;
}

TEST(SpecialDuel, TheSameSeedFightsTheSameFight) {
    struct Pairing {
        SpecialAbility first, second;
    };
    const Pairing pairings[] = {{SpecialAbility::TrackerMissile, SpecialAbility::MicroBlink},
                                {SpecialAbility::RearMissile, SpecialAbility::AegisPulse},
                                {SpecialAbility::MiniDrones, SpecialAbility::TrackerMissile}};
    for (const Pairing& p : pairings) {
        SCOPED_TRACE(static_cast<int>(p.first) * 10 + static_cast<int>(p.second));
        const Outcome once = RunDuel(21, p.first, p.second);
        // These guards keep the equality below from passing on a fight in which nothing happened:
        // at least one special has to be used and the saucer has to appear.
        const int usesA = once.counts[2], usesB = once.counts[6];
        EXPECT_GT(usesA + usesB, 0) << "the pilots used their specials";
        EXPECT_GE(once.counts[8], 1) << "the saucer came";
        EXPECT_EQ(RunDuel(21, p.first, p.second), once);
        EXPECT_NE(RunDuel(22, p.first, p.second), once) << "the seed matters";
    }
}

}  // namespace
