/*
 * Runs ShipAiPilot on voxel ships in small scenes and checks the input record it leaves for the
 * ship: turn, thrust, fire, shield and special. Spawn builds the ship under test and Dummy a
 * target without a pilot, while PilotTest gives its tests a fresh scene. Within a frame the fixed
 * step consumes the record of the frame before, and then the pilot writes the next one, so
 * weapons, shield and special respond one frame after they are asked. Single decisions are checked
 * after a frame or two; longer loops cover burst timing, the held orb, the planet and a duel.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Pilot/AiProfile.h"
#include "Dynamics/Pilot/AiSteering.h"
#include "Dynamics/Pilot/ShipAiPilot.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ProjectileTestSupport.h"
#include "Dynamics/Weapons/ShipShield.h"
#include "Dynamics/Weapons/ShipSpecial.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/Armaments.h"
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
    "W.W.W",
    "HHHHH",
    "HECEH",
    "HHRHH",
    ".T.T.",
};

// Tests fill this by position, as in {at, facing, weapons, shield, pilot, primary, difficulty}.
// Three neighbouring fields are bools, so a new field put between them or a changed order would
// still compile and quietly give ships the wrong equipment.
struct SpawnOptions {
    Vec3 at{0.0f};
    float facing = 0.0f;  // degrees counter-clockwise from +y
    bool weapons = true;
    bool shield = false;
    bool pilot = true;
    PrimaryWeapon primary = PrimaryWeapon::Blaster;
    AiDifficulty difficulty = AiDifficulty::Normal;
};

// Plain pointers into the scene passed to Spawn, to be used only while that scene lives. The
// weapons, shield and ai members stay null when their option is off.
struct Pilot {
    ShipVoxelBody* ship = nullptr;
    ShipController* controller = nullptr;
    ShipWeapons* weapons = nullptr;
    ShipShield* shield = nullptr;
    ShipAiPilot* ai = nullptr;
};

// Builds the gunship, turns it and adds the chosen components. The pilot goes on last, when the
// controller, weapons and shield are already on the ship.
Pilot Spawn(Scene& scene, const std::string& name, const SpawnOptions& o) {
    ShipOptions options;
    options.name = name;
    options.position = o.at;
    Pilot p;
    p.ship = MakeShip(scene, Gunship, options);
    p.ship->Body()->SetRotation(QuatFromZ(o.facing));
    GameObject& go = p.ship->gameObject();
    p.controller = go.AddComponent<ShipController>();
    if (o.weapons) {
        p.weapons = go.AddComponent<ShipWeapons>();
        p.weapons->SetPrimary(o.primary);
    }
    if (o.shield) {
        go.AddComponent<EnergyShield>();
        p.shield = go.AddComponent<ShipShield>();
    }
    if (o.pilot) {
        p.ai = go.AddComponent<ShipAiPilot>();
        p.ai->SetDifficulty(o.difficulty);
    }
    return p;
}

class PilotTest : public ::testing::Test {
protected:
    // A test may load another scene into the same member. That destroys the previous one, so
    // pointers taken from it must not be used afterwards.
    void SetUp() override { scene = Scene::Load(nullptr); }
    void TearDown() override { scene.reset(); }

    // One frame of one fixed step: the physics runs on the last record, then the pilot
    // writes the next.
    void Frames(int n) {
        // Passing exactly the fixed step as the frame time keeps one physics step per frame, which
        // the tests that count frames depend on.
        for (int i = 0; i < n; ++i) scene->RunFrame(Time::FixedDeltaTime());
    }
    GravityWell* AddPlanet(Vec3 at) {
        GameObject* planet = scene->CreateObject("Planet");
        planet->transform().SetPosition(at);
        return planet->AddComponent<GravityWell>();
    }
    // A target that never moves by itself (no controller, no pilot).
    ShipVoxelBody* Dummy(Vec3 at) {
        ShipOptions options;
        options.name = "Dummy";
        options.position = at;
        return MakeShip(*scene, Gunship, options);
    }

    std::unique_ptr<Scene> scene;
};

// ---- steering and thrust toward the target --------------------------------------------

struct ChaseCase {
    // The expected thrust is compared exactly, since the rows know only full thrust and none. The
    // turn is checked by side and rough strength.
    const char* name;
    Vec3 self;
    float facing;
    Vec3 target;
    float thrust;
    int turnSign;  // -1 left (counter-clockwise), 0 about straight, +1 right
};

class PilotChase : public PilotTest, public ::testing::WithParamInterface<ChaseCase> {};

TEST_P(PilotChase, ThrustsOnlyBeyondPreferredRangeAndTurnsTheShortWay) {
    const ChaseCase& c = GetParam();
    Pilot p = Spawn(*scene, "Ship P1", {c.self, c.facing});
    p.ai->SetTarget(Dummy(c.target));
    // Must come before the first frame, because the record checked below is written in that frame.
    p.ai->SetAimError(0.0f);  // no wander, so the turn sign is the geometry's alone
    Frames(1);

    const ShipInput& in = p.ai->LastInput();
    EXPECT_EQ(in.thrust, c.thrust);
    // With the Normal row's full turn angle of 16 degrees, a target 30 degrees or more off the
    // nose should saturate the turn at 1. The bound of 0.5 therefore checks the side without
    // depending on the exact value, and multiplying by the sign lets left and right share one
    // check.
    if (c.turnSign == 0) {
        EXPECT_NEAR(in.turn, 0.0f, 0.1f);
    } else {
        EXPECT_GT(in.turn * static_cast<float>(c.turnSign), 0.5f) << "turn " << in.turn;
    }
    EXPECT_EQ(p.controller->CurrentInput(), in) << "the record goes to the controller";
    EXPECT_FALSE(p.ai->IsAvoidingPlanet());
}

// The rows bracket two thresholds: 20 units ahead coasts and 30 thrusts, while 30 degrees off the
// nose still thrusts and 45 does not. In the top seam row the target is 78 below by plain
// coordinates but nearer over the top edge, so the pilot flies straight on. The lambda makes each
// name part of the test name, so names must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PilotChase,
    ::testing::Values(
        ChaseCase{"Ahead30Thrusts", Vec3(0, 0, 0), 0.0f, Vec3(0, 30, 0), 1.0f, 0},
        ChaseCase{"Ahead20Coasts", Vec3(0, 0, 0), 0.0f, Vec3(0, 20, 0), 0.0f, 0},
        ChaseCase{"Off30DegreesStillThrusts", Vec3(0, 0, 0), 30.0f, Vec3(0, 30, 0), 1.0f, 1},
        ChaseCase{"Off45DegreesNoThrust", Vec3(0, 0, 0), 45.0f, Vec3(0, 30, 0), 0.0f, 1},
        ChaseCase{"LeftTurnsLeft", Vec3(0, 0, 0), 0.0f, Vec3(-30, 0, 0), 0.0f, -1},
        ChaseCase{"RightTurnsRight", Vec3(0, 0, 0), 0.0f, Vec3(30, 0, 0), 0.0f, 1},
        // Across the seam at x = +-90 the target 10 to the right looks 170 to the left.
        ChaseCase{"AcrossSeamTurnsRight", Vec3(85, 0, 0), 0.0f, Vec3(-85, 0, 0), 0.0f, 1},
        ChaseCase{"AcrossSeamTurnsLeft", Vec3(-85, 0, 0), 0.0f, Vec3(85, 0, 0), 0.0f, -1},
        ChaseCase{"AcrossTopSeamAhead", Vec3(0, 50, 0), 0.0f, Vec3(0, -28, 0), 1.0f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- firing -------------------------------------------------------------------------

struct FireCase {
    const char* name;
    Vec3 target;  // the ship sits at the origin, nose toward the target
    bool planetOnLine;
    bool expectFire;
};

class PilotFire : public PilotTest, public ::testing::WithParamInterface<FireCase> {};

TEST_P(PilotFire, FiresOnlyOnAReachableUnblockedTarget) {
    const FireCase& c = GetParam();
    // Ships and planet far from any seam; the planet sits on the line of fire or well off it.
    GravityWell* well = AddPlanet(c.planetOnLine ? Vec3(0, 8, 0) : Vec3(-60, -40, 0));
    // Facing counts counter-clockwise from up, hence the minus sign. A target at (80, 50) lies
    // about 58 degrees clockwise of up, so the ship starts at -58 with its nose already on it.
    Pilot p = Spawn(*scene, "Ship P1", {Vec3(0, 0, 0), -SignedAngle2D(Vec2(c.target), Vec2(0, 1))});
    p.ai->avoidRange = 0.0f;  // the pull must not make it turn away mid-test
    p.ai->SetTarget(Dummy(c.target));
    bool fired = false;
    // Stops at the first request to fire. A row that expects none runs all 75 frames, long enough
    // for the Normal reaction delay of 0.25 s to pass several times over.
    for (int i = 0; i < 75 && !fired; ++i) {
        Frames(1);
        fired = p.ai->LastInput().fire;
    }
    EXPECT_EQ(fired, c.expectFire);
    if (fired) {
        // The record that asks for fire was written after this frame's fixed step, so the weapons
        // see it only in the next frame. Checking the shot count without that extra frame would be
        // too early.
        Frames(1);
        EXPECT_GT(p.weapons->ShotsSpent(), 0) << "the weapons act on the record";
    }
    ASSERT_NE(well, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, PilotFire,
                         ::testing::Values(FireCase{"TargetInFront", Vec3(0, 16, 0), false, true},
                                           FireCase{"PlanetInTheWay", Vec3(0, 16, 0), true, false},
                                           // 94 units of shot travel (the farthest point short of both seams): chased, not fired at.
                                           FireCase{"BeyondShotRange", Vec3(80, 50, 0), false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Same distance as the out-of-range row above, about 94 units, but without a planet. The full
// thrust shows that the pilot has the target and holds its fire because of range, not because it
// is idle.
TEST_F(PilotTest, FarTargetIsChasedButNotFiredAt) {
    Pilot p = Spawn(*scene, "Ship P1", {Vec3(0, 0, 0), -SignedAngle2D(Vec2(80, 50), Vec2(0, 1))});
    p.ai->SetTarget(Dummy(Vec3(80, 50, 0)));
    Frames(30);
    EXPECT_EQ(p.ai->LastInput().thrust, 1.0f);
    EXPECT_FALSE(p.ai->LastInput().fire);
}

// ---- burst timing by difficulty ---------------------------------------------------------

struct Timing {
    // Stays at -1 if the pilot never fires, which the caller checks before it compares any times.
    float firstFire = -1.0f;   // s of game time to the first held fire
    float firstBurst = 0.0f;   // s the first burst held
    float maxBias = 0.0f;      // largest aim bias seen on the main trigger
};

// Runs one pilot against a still target in a scene of its own and measures the first burst from
// the fire flag in the record. The dummy sits 14 ahead, nearer than the 20 at which the chase rows
// coast, so the ship has no reason to thrust.
Timing MeasureBursts(AiDifficulty level, PrimaryWeapon primary) {
    auto scene = Scene::Load(nullptr);
    Pilot p = Spawn(*scene, "Ship P1", {Vec3(0, 0, 0), 0.0f, true, false, true, primary, level});
    ShipOptions options;
    options.name = "Dummy";
    options.position = Vec3(0, 14, 0);
    p.ai->SetTarget(MakeShip(*scene, Gunship, options));
    // The pilot reads the weapon but no shot leaves: recoil and hits would knock the aim off
    // and cut bursts short for reasons that are not the trigger's.
    p.weapons->SetEnabled(false);
    Timing t;
    const float step = Time::FixedDeltaTime();
    bool inBurst = false;
    for (int i = 0; i < 400; ++i) {
        scene->RunFrame(step);
        // The bias can be negative, so its size is what is kept. It is sampled in every frame up
        // to the end of the first burst, including those before fire starts.
        t.maxBias = std::max(t.maxBias, std::abs(p.ai->Trigger()->AimBias()));
        const bool fire = p.ai->LastInput().fire;
        if (fire && t.firstFire < 0.0f) {
            // Frame i ends after i + 1 steps, so fire first seen at i = 14 counts as 15 steps.
            t.firstFire = static_cast<float>(i + 1) * step;
            inBurst = true;
        }
        // The frame that starts the burst also adds its first step. The first frame without fire
        // ends the run, so the rest and later bursts never enter the sum.
        if (inBurst) {
            if (!fire) break;
            t.firstBurst += step;
        }
    }
    EXPECT_EQ(p.weapons->ActivePrimary(), primary) << "the gunship must carry the weapon itself";
    return t;
}

// The row order matters: the three blaster rows go from Easy to Hard, and each must fire sooner
// than the one before it. The beam row comes last and stays out of that comparison, since it goes
// back to Normal.
TEST(ShipAiPilotTiming, ReactionAndBurstLengthFollowTheDifficulty) {
    struct Row {
        AiDifficulty level;
        PrimaryWeapon primary;
        float burst;  // expected first-burst length
    };
    const Row rows[] = {
        {AiDifficulty::Easy, PrimaryWeapon::Blaster, AiProfile::For(AiDifficulty::Easy).burstSeconds},
        {AiDifficulty::Normal, PrimaryWeapon::Blaster, AiProfile::For(AiDifficulty::Normal).burstSeconds},
        {AiDifficulty::Hard, PrimaryWeapon::Blaster, AiProfile::For(AiDifficulty::Hard).burstSeconds},
        {AiDifficulty::Normal, PrimaryWeapon::FocusBeam,
         AiProfile::For(AiDifficulty::Normal).burstSeconds * ShipAiPilot::BeamBurstScale},
    };
    // Larger than any time the run can measure, so the first row passes its comparison.
    float previous = 100.0f;
    for (const Row& r : rows) {
        // Level in the tens and weapon in the units, so a failure message tells the two Normal
        // rows apart.
        SCOPED_TRACE(static_cast<int>(r.level) * 10 + static_cast<int>(r.primary));
        const Timing t = MeasureBursts(r.level, r.primary);
        const AiProfile profile = AiProfile::For(r.level);
        ASSERT_GT(t.firstFire, 0.0f) << "never fired";
        // The delay is a lower bound, because it counts only while the nose is lined up and the
        // aim may need time to get there. For Normal the first fire must fall between 0.25 and
        // 0.75 s.
        EXPECT_GE(t.firstFire, profile.reactionDelay);
        EXPECT_LE(t.firstFire, profile.reactionDelay + 0.5f);
        // Fire can change only from one frame to the next, so the measured length is a whole
        // number of steps. The tolerance allows for a few of them.
        EXPECT_NEAR(t.firstBurst, r.burst, 0.07f);
        if (r.primary == PrimaryWeapon::FocusBeam) {
            // The beam's burst is timed apart from the main trigger. That trigger draws a bias
            // only when one of its own bursts starts, so any value other than zero would mean it
            // had been advanced.
            EXPECT_EQ(t.maxBias, 0.0f) << "the beam never advances the main trigger";
        } else {
            EXPECT_LT(t.firstFire, previous) << "harder reacts sooner";
            previous = t.firstFire;
        }
    }
}

// ---- the fusion orb's hold ----------------------------------------------------------------

// A held orb bursts when fire lets go, so the pilot carries it past the end of its burst and
// lets go only once the orb is within reach of the target.
TEST(ShipAiPilotOrb, CarriesAHeldOrbUntilItIsCloseToTheTarget) {
    auto scene = Scene::Load(nullptr);
    // The difficulty is left at its default, Normal. The burst length read below must come from
    // the same row.
    Pilot p = Spawn(*scene, "Ship P1", {Vec3(0, 0, 0), 0.0f, true, false, true, PrimaryWeapon::FusionOrb});
    ASSERT_EQ(p.weapons->ActivePrimary(), PrimaryWeapon::FusionOrb);
    ShipOptions options;
    options.name = "Dummy";
    options.position = Vec3(0, 20, 0);
    ShipVoxelBody* target = MakeShip(*scene, Gunship, options);
    p.ai->SetTarget(target);

    const float step = Time::FixedDeltaTime();
    const float burst = AiProfile::For(AiDifficulty::Normal).burstSeconds;
    float heldFor = 0.0f;
    bool released = false;
    for (int i = 0; i < 400 && !released; ++i) {
        scene->RunFrame(step);
        // No held shot is normal before the orb is fired. Once holding time has been counted, it
        // means the orb burst or was lost while the pilot still asked for fire, and the test stops
        // there.
        if (p.weapons->HeldShots() == 0) {
            ASSERT_EQ(heldFor, 0.0f) << "the orb went before the pilot let go";
            continue;
        }
        // Read anew each frame, since the target is a free body and may move.
        const Vec3 c = target->Body()->WorldCenterOfMass();
        const float gap = p.weapons->NearestHeldShotDistance(Vec2(c.x, c.y));
        // Together the two branches pin the moment of release: each frame with fire held must have
        // the orb out of reach, and the first frame without fire must have it within reach.
        if (p.ai->LastInput().fire) {
            EXPECT_GT(gap, ShipAiPilot::OrbBurstRange) << "still holding with the orb in reach, after " << heldFor;
            heldFor += step;
        } else {
            EXPECT_LE(gap, ShipAiPilot::OrbBurstRange) << "let go with the orb still far";
            released = true;
        }
    }
    // The loop also ends after 400 frames without a release, so this must be checked before the
    // holding time means anything.
    ASSERT_TRUE(released) << "the pilot never let the orb go";
    EXPECT_GT(heldFor, burst) << "the orb is carried past the trigger's own burst";
    // Staying below the limit shows that distance ended the hold, not the longest time the pilot
    // is willing to carry an orb.
    EXPECT_LT(heldFor, ShipAiPilot::OrbHoldLimit);
}

// ---- the planet -------------------------------------------------------------------------

struct AvoidCase {
    const char* name;
    Vec3 self;
    float facing;
    Vec3 velocity;
    bool avoiding;
    float thrust;
};

class PilotPlanet : public PilotTest, public ::testing::WithParamInterface<AvoidCase> {};

// The dummy is about 14.3 units from the ship, close enough that a chasing pilot coasts. That is
// why the rows without avoidance expect zero thrust, and why full thrust in the others can come
// only from the escape.
TEST_P(PilotPlanet, EscapesOrbitsThatDipIntoThePlanet) {
    const AvoidCase& c = GetParam();
    GravityWell* well = AddPlanet(Vec3(0, 0, 0));
    Pilot p = Spawn(*scene, "Ship P1", {c.self, c.facing});
    p.ship->Body()->SetLinearVelocity(c.velocity);
    // A target close behind, so chasing it would mean neither this thrust nor this heading.
    p.ai->SetTarget(Dummy(c.self + Vec3(-3.0f, -14.0f, 0.0f)));
    Frames(1);
    EXPECT_EQ(p.ai->IsAvoidingPlanet(), c.avoiding);
    EXPECT_EQ(p.ai->LastInput().thrust, c.thrust);
    if (c.avoiding) {
        // Rebuilds the expected turn from the body's state after the frame. The pilot writes its
        // record after the physics step, so this is the state it steered by.
        const Vec2 offset = Vec2(p.ship->Body()->WorldCenterOfMass()) - Vec2(well->Center());
        const Vec2 v(p.ship->Body()->LinearVelocity());
        const Vec2 forward(p.ship->transform().Up());
        const float expected =
            AiSteering::TurnInput(forward, AiSteering::EscapeDirection(offset, v), p.ai->Profile().fullTurnAngle);
        EXPECT_NEAR(p.ai->LastInput().turn, expected, 0.02f) << "steers the escape direction";
    }
}

// Facing in, thrust would push the ship toward the planet, so it turns first and coasts. Inside
// the close band avoidance starts even at rest. The climbing row matters because
// AiSteering::Periapsis returns 0 for straight outward motion too: a low periapsis alone must not
// trigger an escape, the ship must also be heading in.
INSTANTIATE_TEST_SUITE_P(
    Cases, PilotPlanet,
    ::testing::Values(
        AvoidCase{"InsideBandFacingOutThrusts", Vec3(0, 5, 0), 0.0f, Vec3(0), true, 1.0f},
        AvoidCase{"InsideBandFacingInCoasts", Vec3(0, 5, 0), 180.0f, Vec3(0), true, 0.0f},
        AvoidCase{"FallingOntoThePlanet", Vec3(0, 14, 0), 0.0f, Vec3(0, -6, 0), true, 1.0f},
        AvoidCase{"CircularOrbitIsSafe", Vec3(0, 14, 0), 90.0f, Vec3(-8.0f, 0, 0), false, 0.0f},
        AvoidCase{"ClimbingAwayIsSafe", Vec3(0, 14, 0), 0.0f, Vec3(0, 6, 0), false, 0.0f},
        AvoidCase{"BeyondAvoidRange", Vec3(0, 40, 0), 0.0f, Vec3(0, -6, 0), false, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PilotTest, KeepsClearOfThePlanetOverTime) {
    GravityWell* well = AddPlanet(Vec3(0, 0, 0));
    well->Configure(2.0f, 150.0f);  // a pull the gunship's two thrusters can beat
    // No target is set, so the only thing that can make the pilot use its controls is the planet.
    Pilot p = Spawn(*scene, "Ship P1", {Vec3(0, 14, 0), 90.0f});
    p.ship->Body()->SetLinearVelocity(Vec3(0, -3, 0));
    float closest = 100.0f;
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        const Vec2 offset = Vec2(p.ship->Body()->WorldCenterOfMass()) - Vec2(well->Center());
        // Keeps the smallest distance of the whole run, because a ship that dipped too low and
        // climbed out again would look fine at the end.
        closest = std::min(closest, std::sqrt(glm::dot(offset, offset)));
    }
    // The distance is taken from the ship's centre of mass, so a clear margin above the surface is
    // needed for its blocks to have room.
    EXPECT_GT(closest, well->surfaceRadius + 1.0f);
    EXPECT_FALSE(p.ship->IsDestroyed());
}

// ---- incoming fire and the shield ------------------------------------------------------

struct ShotCase {
    // The offset is taken from the ship's centre of mass, so an aimed row passes exactly through
    // the centre.
    const char* name;
    bool ownShot;
    Vec3 offset;    // from the ship, before the frame's fixed step moves the shot
    Vec3 velocity;
    bool incoming;
};

class PilotShield : public PilotTest, public ::testing::WithParamInterface<ShotCase> {};

// Fires one shot by hand and compares what the pilot sees with what it asks for. The shield flag
// must match in both directions, so a shield raised without need fails as well.
TEST_P(PilotShield, RaisesTheShieldOnlyAgainstShotsAboutToHit) {
    const ShotCase& c = GetParam();
    ProjectilePool* pool = ProjectilePool::GetOrCreate();
    Pilot p = Spawn(*scene, "Ship P1", {Vec3(0, 0, 0), 0.0f, true, true});
    Frames(1);  // let the shield settle ready
    ASSERT_TRUE(p.shield->IsReady());
    const Vec3 centre = p.ship->Body()->WorldCenterOfMass();
    // A null owner makes the shot nobody's, which the pilot must treat as hostile. Passing the
    // ship itself makes it the pilot's own shot, to be ignored even on the same course.
    pool->Fire(c.ownShot ? p.ship : nullptr, centre + c.offset, c.velocity, Testing::EndlessBolt());
    Frames(1);
    EXPECT_EQ(p.ai->SeesIncomingFire(), c.incoming);
    EXPECT_EQ(p.ai->LastInput().shield, c.incoming);
    // The pilot has only asked for the shield so far. The next frame's fixed step acts on the
    // record and raises it.
    if (c.incoming) {
        Frames(1);
        EXPECT_TRUE(p.shield->IsUp());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PilotShield,
    ::testing::Values(
        // 5 units at 20/s: the centre is passed 0.23 s after the frame's step.
        ShotCase{"HeadOnSoon", false, Vec3(12, 0, 0) * (5.0f / 12.0f), Vec3(-20, 0, 0), true},
        ShotCase{"OwnShotIgnored", true, Vec3(5, 0, 0), Vec3(-20, 0, 0), false},
        // Passes 0.4 s from now: outside the 0.35 s window.
        ShotCase{"HeadOnTooLate", false, Vec3(8.4f, 0, 0), Vec3(-20, 0, 0), false},
        ShotCase{"MovingAway", false, Vec3(5, 0, 0), Vec3(20, 0, 0), false},
        ShotCase{"PassesWide", false, Vec3(5, 9, 0), Vec3(-20, 0, 0), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- specials (pure rule) -------------------------------------------------------------

TEST(ShipAiPilotSpecial, RulesPerAbility) {
    struct Row {
        SpecialAbility ability;
        Vec2 toTarget;
        bool blocked, avoiding, incoming;
        bool wanted;
    };
    const Vec2 f(0, 1);
    // Pairs of rows bracket each rule. The rear missile reaches 20 behind but not 31, the tracker
    // about 42 at 45 degrees off the nose but not 46 ahead, and the drones 39 in any direction but
    // not 41. A blocked line stops both missiles but not the drones. The blink needs incoming fire
    // and gives way to planet avoidance, while the pulse needs only incoming fire.
    const Row rows[] = {
        {SpecialAbility::None, Vec2(0, 10), false, false, true, false},
        {SpecialAbility::RearMissile, Vec2(0, -20), false, false, false, true},
        {SpecialAbility::RearMissile, Vec2(0, -20), true, false, false, false},
        {SpecialAbility::RearMissile, Vec2(0, 20), false, false, false, false},
        {SpecialAbility::RearMissile, Vec2(0, -31), false, false, false, false},
        {SpecialAbility::TrackerMissile, Vec2(30, 30), false, false, false, true},
        {SpecialAbility::TrackerMissile, Vec2(30, 30), true, false, false, false},
        {SpecialAbility::TrackerMissile, Vec2(20, -20), false, false, false, false},
        {SpecialAbility::TrackerMissile, Vec2(0, 46), false, false, false, false},
        {SpecialAbility::MicroBlink, Vec2(0, 10), true, false, true, true},
        {SpecialAbility::MicroBlink, Vec2(0, 10), false, true, true, false},
        {SpecialAbility::MicroBlink, Vec2(0, 10), false, false, false, false},
        {SpecialAbility::AegisPulse, Vec2(0, 10), true, true, true, true},
        {SpecialAbility::AegisPulse, Vec2(0, 10), false, false, false, false},
        {SpecialAbility::MiniDrones, Vec2(0, -39), true, true, false, true},
        {SpecialAbility::MiniDrones, Vec2(0, 41), false, false, true, false},
    };
    for (const Row& r : rows) {
        const float distance = std::sqrt(glm::dot(r.toTarget, r.toTarget));
        // Every row passes the same vector for two of the arguments, so the table does not tell
        // them apart. The two calls after the loop give them different values.
        EXPECT_EQ(ShipAiPilot::WantsSpecial(r.ability, f, r.toTarget, r.toTarget, distance, r.blocked, 24.0f,
                                            r.avoiding, r.incoming),
                  r.wanted)
            << "ability " << static_cast<int>(r.ability) << " to (" << r.toTarget.x << ", " << r.toTarget.y << ")";
    }
    // A zero heading counts as straight ahead: no rear shot, a tracker shot.
    EXPECT_FALSE(ShipAiPilot::WantsSpecial(SpecialAbility::RearMissile, Vec2(0), Vec2(0, -5), Vec2(0), 5.0f, false,
                                           24.0f, false, false));
    EXPECT_TRUE(ShipAiPilot::WantsSpecial(SpecialAbility::TrackerMissile, Vec2(0), Vec2(0, -5), Vec2(0), 5.0f, false,
                                          24.0f, false, false));
}

// Follows one request through the whole chain: the pilot asks in the first frame, the special
// fires in the step of the second, and the pilot then sees it is no longer ready and stops asking.
TEST_F(PilotTest, HoldsItsSpecialWhileTheRuleHoldsAndTheSpecialIsReady) {
    struct Case {
        const char* name;
        SpecialAbility ability;
        Vec3 target;  // the pilot sits at the origin, nose along +y
        bool wanted;
    };
    const Case cases[] = {
        {"tracker ahead", SpecialAbility::TrackerMissile, Vec3(0, 30, 0), true},
        {"tracker beyond reach", SpecialAbility::TrackerMissile, Vec3(0, 50, 0), false},
        {"rear missile with the target ahead", SpecialAbility::RearMissile, Vec3(0, 20, 0), false},
        {"rear missile with the target behind", SpecialAbility::RearMissile, Vec3(0, -20, 0), true},
        {"drones", SpecialAbility::MiniDrones, Vec3(25, 0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each row, so that no ship, missile or cooldown from the row before can
        // affect this one.
        scene = Scene::Load(nullptr);
        Pilot p = Spawn(*scene, "Ship P1", {Vec3(0, 0, 0), 0.0f});
        auto* special = p.ship->gameObject().AddComponent<ShipSpecial>();
        special->SetAbility(c.ability);
        ShipVoxelBody* foe = Dummy(c.target);
        // A kinematic body is not moved by forces or hits, so the target keeps the distance and
        // bearing the row is about.
        foe->Body()->SetKinematic(true);
        p.ai->SetTarget(foe);
        // The pilot and the special each hold their own target, and setting one is not relied on
        // to set the other.
        special->SetTarget(foe);
        Frames(1);
        EXPECT_EQ(p.ai->LastInput().special, c.wanted);
        Frames(1);  // the step of this frame reads the record of the last one
        // The use count is checked for the unwanted rows too, so a special that went off without
        // being asked would fail.
        EXPECT_EQ(special->Uses(), c.wanted ? 1 : 0);
        if (c.wanted) {
            EXPECT_FALSE(p.ai->LastInput().special) << "cooling down, so not asked for";
        }
    }
    // Without a special component there is nothing to ask for.
    scene = Scene::Load(nullptr);
    Pilot bare = Spawn(*scene, "Ship P1", {Vec3(0, 0, 0), 0.0f});
    bare.ai->SetTarget(Dummy(Vec3(0, 30, 0)));
    Frames(2);
    EXPECT_FALSE(bare.ai->LastInput().special);
}

// ---- lifecycle ------------------------------------------------------------------------

TEST_F(PilotTest, TakesOverFromTheReaderAndLeavesAZeroRecordWhenDisabled) {
    // Spawned without a pilot so that the reader is on the ship first. The pilot added afterwards
    // must find it and switch it off.
    Pilot p = Spawn(*scene, "Ship P1", {Vec3(0, 0, 0), 0.0f, true, false, false});
    auto* reader = p.ship->gameObject().AddComponent<ShipInputReader>();
    ASSERT_TRUE(reader->Enabled());
    p.ai = p.ship->gameObject().AddComponent<ShipAiPilot>();
    EXPECT_FALSE(reader->Enabled()) << "the reader would overwrite the pilot's record";
    p.ai->SetTarget(Dummy(Vec3(0, 40, 0)));
    Frames(20);
    // Proves there is a nonzero record to clear. If the pilot were idle, the zero checks below
    // would pass without showing anything.
    ASSERT_EQ(p.ai->LastInput().thrust, 1.0f);

    p.ai->SetEnabled(false);
    // Checked before another frame runs, so disabling must clear the record at once. Otherwise the
    // controller would go on flying by the last thrust and turn.
    EXPECT_EQ(p.controller->CurrentInput(), ShipInput{});
    EXPECT_EQ(p.ai->LastInput(), ShipInput{});
    EXPECT_FALSE(p.ai->IsAvoidingPlanet());
    Frames(10);
    EXPECT_EQ(p.controller->CurrentInput(), ShipInput{}) << "coasts";
    EXPECT_FALSE(reader->Enabled()) << "handing back is the match's call";
}

// The pilot and its trigger must agree on the row in use. A negative aim error is held at zero and
// replaces that one value only, so the fire cone must still be the Hard one.
TEST_F(PilotTest, DifficultyLoadsTheRowAndAimErrorIsNeverNegative) {
    Pilot p = Spawn(*scene, "Ship P1", {Vec3(0, 0, 0), 0.0f});
    EXPECT_EQ(p.ai->Profile(), AiProfile::For(AiDifficulty::Normal));
    p.ai->SetDifficulty(AiDifficulty::Hard);
    EXPECT_EQ(p.ai->Difficulty(), AiDifficulty::Hard);
    EXPECT_EQ(p.ai->Trigger()->Profile(), AiProfile::For(AiDifficulty::Hard));
    p.ai->SetAimError(-3.0f);
    EXPECT_EQ(p.ai->AimError(), 0.0f);
    EXPECT_EQ(p.ai->Trigger()->Profile().aimError, 0.0f);
    EXPECT_EQ(p.ai->Trigger()->Profile().fireCone, AiProfile::For(AiDifficulty::Hard).fireCone);
}

TEST_F(PilotTest, WithoutATargetItOnlyFlies) {
    Pilot p = Spawn(*scene, "Ship P1", {Vec3(0, 0, 0), 0.0f});
    ShipVoxelBody* foe = Dummy(Vec3(0, 40, 0));
    p.ai->SetTarget(foe);
    Frames(1);
    // Confirms that the pilot was chasing, so the empty record afterwards is a change and not its
    // starting state.
    ASSERT_EQ(p.ai->LastInput().thrust, 1.0f);
    foe->gameObject().SetActive(false);
    Frames(60);
    // The whole record is compared, so a leftover turn or a held fire flag fails as much as thrust
    // would.
    EXPECT_EQ(p.ai->LastInput(), ShipInput{}) << "an inactive target is not fought";
    // A null target must be accepted and have the same effect as an inactive one.
    p.ai->SetTarget(nullptr);
    Frames(10);
    EXPECT_EQ(p.ai->LastInput(), ShipInput{});
}

// ---- a duel between two computer pilots ----------------------------------------------

struct DuelResult {
    int blocksA = 0, blocksB = 0;
    int startA = 0, startB = 0;
    int shotsA = 0, shotsB = 0;
};

// Plays one duel from a seed and returns the counts. The scene is destroyed on return, so a second
// call starts from a new one and nothing but the seed is passed in.
DuelResult RunDuel(int32_t seed) {
    auto scene = Scene::Load(nullptr);
    // Seeded before the ships are spawned, so that every random draw from then on follows the
    // seed. A draw made earlier would not be covered by it.
    Random::InitState(seed);
    BlastField::GetOrCreate();
    // Facing -90 points the nose along +x and 90 along -x, so the ships start nose to nose, about
    // 25 units apart and offset by 6 in height.
    Pilot a = Spawn(*scene, "Ship P1", {Vec3(-12, 3, 0), -90.0f, true, true, true, PrimaryWeapon::Blaster,
                                        AiDifficulty::Hard});
    Pilot b = Spawn(*scene, "Ship P2", {Vec3(12, -3, 0), 90.0f, true, true, true, PrimaryWeapon::Blaster,
                                        AiDifficulty::Normal});
    a.ai->SetTarget(b.ship);
    b.ai->SetTarget(a.ship);
    DuelResult r;
    r.startA = a.ship->Grid()->Count();
    r.startB = b.ship->Grid()->Count();
    // At most 1500 steps of 0.02 s, which is 30 s of play, and less if a ship is destroyed. The
    // block counts are read after the loop in either case.
    for (int i = 0; i < 1500; ++i) {
        scene->RunFrame(Time::FixedDeltaTime());
        if (a.ship->IsDestroyed() || b.ship->IsDestroyed()) break;
    }
    r.blocksA = a.ship->Grid()->Count();
    r.blocksB = b.ship->Grid()->Count();
    r.shotsA = a.weapons->ShotsSpent();
    r.shotsB = b.weapons->ShotsSpent();
    return r;
}

TEST(ShipAiPilotDuel, TwoComputerPilotsDamageEachOtherReproducibly) {
    const DuelResult first = RunDuel(7);
    // The first run must contain shots from both sides and damage to at least one. Without this,
    // two runs in which nothing happened would count as reproducible.
    EXPECT_GT(first.shotsA, 0);
    EXPECT_GT(first.shotsB, 0);
    EXPECT_TRUE(first.blocksA < first.startA || first.blocksB < first.startB)
        << first.blocksA << "/" << first.startA << " " << first.blocksB << "/" << first.startB;

    // The same seed must give exactly equal counts, with no tolerance. Randomness from another
    // source, or state carried over from the first duel, would show up here as a difference.
    const DuelResult second = RunDuel(7);
    EXPECT_EQ(second.blocksA, first.blocksA);
    EXPECT_EQ(second.blocksB, first.blocksB);
    EXPECT_EQ(second.shotsA, first.shotsA);
    EXPECT_EQ(second.shotsB, first.shotsB);
}

}  // namespace
