/*
 * Plays a whole scripted fight between two voxel ships and checks that it repeats exactly. RunDuel
 * builds a fresh scene, sets a three-gun ship and a ship with one deep gun nose to nose, feeds
 * both a script that depends on the step number alone, and runs fixed steps until a ship is
 * destroyed or the limit passes. It returns plain numbers, so its result does not refer to the
 * scene once that is gone. The test runs the duel twice and compares the results field by field.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Ship/ShipReactor.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/VoxelGrid.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using namespace Tessaron::VoxelSystem;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

// Three guns across the nose, two Energy blocks, a Core and two thrusters.
const std::initializer_list<std::string> Gunship = {
    "W.W.W",  // y 4
    "HHHHH",
    "HECEH",
    "HHRHH",
    ".T.T.",
};
// One gun three deep, the same body behind it.
const std::initializer_list<std::string> Lancer = {
    "..W..",  // y 6
    "..W..",
    "..W..",
    "HHHHH",
    "HECEH",
    "HHRHH",
    ".T.T.",
};

struct Seat {
    ShipVoxelBody* ship = nullptr;
    ShipController* controller = nullptr;
};

struct Outcome {
    // Stays 0 when the limit passes with both ships flying; otherwise the number of steps run, so
    // a death in the first step gives 1.
    int steps = 0;
    int deadSeat = -1;  // -1: both flying, 2: both dead
    int survivorBlocks = 0;
    int shotsA = 0, shotsB = 0;
};

Seat Spawn(Scene& scene, std::initializer_list<std::string> rows, const std::string& name, Vec3 at, float facing,
           PrimaryWeapon primary) {
    ShipOptions options;
    options.name = name;
    options.position = at;
    Seat seat;
    seat.ship = MakeShip(scene, rows, options);
    // The rows put the nose along +y. A facing of -90 degrees about z turns that to +x and +90
    // degrees to -x, so the ships at x = -7 and x = 7 aim at each other.
    seat.ship->Body()->SetRotation(glm::angleAxis(facing, Vec3(0.0f, 0.0f, 1.0f)));
    seat.controller = seat.ship->gameObject().AddComponent<ShipController>();
    seat.ship->gameObject().AddComponent<ShipWeapons>()->SetPrimary(primary);
    seat.ship->gameObject().AddComponent<ShipReactor>();
    return seat;
}

// A fixed script for each seat, written into the ships' control records every step, as the
// pilots' input would be: both hold fire; the gunship nudges its nose back and forth.
Outcome RunDuel() {
    auto scene = Scene::Load(nullptr);
    BlastField::GetOrCreate();
    Seat a = Spawn(*scene, Gunship, "Ship P1", Vec3(-7.0f, 0.0f, 0.0f), -Mathf::PI * 0.5f, PrimaryWeapon::Blaster);
    Seat b = Spawn(*scene, Lancer, "Ship P2", Vec3(7.0f, 0.0f, 0.0f), Mathf::PI * 0.5f, PrimaryWeapon::PlasmaLance);
    Outcome out;
    constexpr int Limit = 3000;
    for (int step = 0; step < Limit; ++step) {
        // The turn repeats every 100 steps: none for steps 0 to 24, 0.2 for 25 to 49, none for 50
        // to 74, then -0.2 for 75 to 99.
        const int phase = (step / 25) % 4;
        const float turnA = phase == 1 ? 0.2f : (phase == 3 ? -0.2f : 0.0f);
        a.controller->SetInput(ShipInput{0.0f, turnA, true, false, false});
        b.controller->SetInput(ShipInput{step % 200 < 10 ? 0.3f : 0.0f, 0.0f, true, false, false});
        scene->RunFixedStep();
        // Both are read after the same step, so a mutual kill comes out as 2 and not as a win for
        // either seat.
        const bool deadA = a.ship->IsDestroyed(), deadB = b.ship->IsDestroyed();
        if (deadA || deadB) {
            out.steps = step + 1;
            out.deadSeat = deadA && deadB ? 2 : (deadA ? 0 : 1);
            const ShipVoxelBody* survivor = deadA ? b.ship : a.ship;
            out.survivorBlocks = out.deadSeat == 2 ? 0 : survivor->Grid()->Count();
            break;
        }
    }
    out.shotsA = a.ship->GetComponent<ShipWeapons>()->ShotsSpent();
    out.shotsB = b.ship->GetComponent<ShipWeapons>()->ShotsSpent();
    return out;
}

TEST(ShipWeaponsDuel, ScriptedDuelEndsWithOneShipDeadTheSameWayTwice) {
    const Outcome first = RunDuel();
    ASSERT_TRUE(first.deadSeat == 0 || first.deadSeat == 1) << "dead seat " << first.deadSeat << " after "
                                                            << first.steps << " steps";
    EXPECT_GT(first.survivorBlocks, 0);
    EXPECT_GT(first.shotsA, 1);
    EXPECT_GT(first.shotsB, 1);

    // State carried over from the first duel, or a result that depends on more than the script,
    // can show up here as a difference.
    const Outcome second = RunDuel();
    EXPECT_EQ(second.deadSeat, first.deadSeat);
    EXPECT_EQ(second.steps, first.steps);
    EXPECT_EQ(second.survivorBlocks, first.survivorBlocks);
    EXPECT_EQ(second.shotsA, first.shotsA);
    EXPECT_EQ(second.shotsB, first.shotsB);
}

}  // namespace
