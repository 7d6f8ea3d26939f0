#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using namespace Tessaron::VoxelSystem;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

constexpr float Dt = 0.02f;

// Two single thrusters (8 each) either side of the middle column, two Energy blocks for the
// three systems of thrust and fire: full power whatever is held, and no torque from thrust.
const std::initializer_list<std::string> Flyer = {
    "..W..",  // y 4
    ".HHH.",
    "HECEH",  // y 2: Energy at (1, 2) and (3, 2)
    "HHRHH",
    ".T.T.",  // y 0: thrusters at (1, 0) and (3, 0)
};
constexpr float FlyerThrust = 16.0f;

ShipInput Thrust(float thrust) { return ShipInput{thrust, 0.0f, false, false, false}; }
ShipInput Turn(float turn) { return ShipInput{0.0f, turn, false, false, false}; }

class ShipControllerTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }
    void Reload() {
        scene.reset();
        scene = Scene::Load(nullptr);
    }

    // Flight joins the ship after it is built: it counts the grid when it is enabled.
    ShipController* Make(std::initializer_list<std::string> rows,
                         std::function<void(ShipVoxelBody&)> beforeBuild = {}) {
        ShipOptions options;
        options.beforeBuild = std::move(beforeBuild);
        ship = MakeShip(*scene, rows, options);
        body = ship->Body();
        return ship->gameObject().AddComponent<ShipController>();
    }

    // The change of linear velocity over one fixed step.
    Vec3 StepDeltaV() {
        const Vec3 before = body->LinearVelocity();
        scene->RunFixedStep();
        return body->LinearVelocity() - before;
    }
    float Spin() const { return body->AngularVelocity().z; }

    std::unique_ptr<Scene> scene;
    ShipVoxelBody* ship = nullptr;
    RigidBody* body = nullptr;
};

TEST_F(ShipControllerTest, WakingAddsPowerAndMakesRoomForTheFastestSpin) {
    ShipController* controller = Make(Flyer);
    ASSERT_NE(controller->Power(), nullptr);
    EXPECT_EQ(controller->Power(), ship->gameObject().GetComponent<ShipPower>());
    EXPECT_FLOAT_EQ(body->MaxAngularVelocity(), 11.0f);

    // A body already allowed more keeps it.
    Reload();
    ShipOptions options;
    ship = MakeShip(*scene, Flyer, options);
    ship->Body()->SetMaxAngularVelocity(20.0f);
    ship->gameObject().AddComponent<ShipController>();
    EXPECT_FLOAT_EQ(ship->Body()->MaxAngularVelocity(), 20.0f);
}

TEST_F(ShipControllerTest, ThrustPointsSitAtTheExhaustOfEveryExposedStack) {
    ShipController* controller = Make(Flyer);
    EXPECT_EQ(controller->LocalThrust(), Vec3(0.0f, FlyerThrust, 0.0f));
    ASSERT_EQ(controller->ThrustPoints().size(), 2u);
    EXPECT_EQ(controller->ThrustPoints()[0].localPosition, ship->CellToLocal({1, 0, 0}));
    EXPECT_EQ(controller->ThrustPoints()[1].localPosition, ship->CellToLocal({3, 0, 0}));

    // Losing a thruster recounts: the remaining one pushes off-centre, so full thrust also
    // spins the ship, and the next step takes that spin as knock.
    ship->Grid()->Remove({1, 0, 0});
    EXPECT_EQ(controller->LocalThrust(), Vec3(0.0f, 8.0f, 0.0f));
    ASSERT_EQ(controller->ThrustPoints().size(), 1u);
    controller->SetInput(Thrust(1.0f));
    scene->RunFixedStep();
    const float spun = Spin();
    EXPECT_GT(spun, 0.0f);  // pushed on the right: the nose swings left
    scene->RunFixedStep();
    EXPECT_NEAR(controller->KnockSpin(), spun * std::exp(-Dt / 0.35f), 1e-4f);
}

TEST_F(ShipControllerTest, CoveredThrustersNeitherPushNorAskForPower) {
    // Both exhausts sit on hull blocks.
    ShipController* controller = Make({"..W..", ".HHH.", "HECEH", "HHRHH", ".T.T.", ".H.H."});
    EXPECT_TRUE(controller->ThrustPoints().empty());
    EXPECT_EQ(controller->LocalThrust(), Vec3(0.0f));
    controller->SetInput(Thrust(1.0f));
    body->SetLinearVelocity({0.0f, 20.0f, 0.0f});
    EXPECT_FLOAT_EQ(controller->ThrustLevel(), 0.0f);
    EXPECT_EQ(StepDeltaV(), Vec3(0.0f));
    EXPECT_EQ(controller->Power()->ActiveSystems(), 0);
}

TEST_F(ShipControllerTest, TheSpeedCapRemovesOnlyForwardThrust) {
    struct Case {
        const char* name;
        Vec3 velocity;
        Vec3 netForce;  // what is left of the thrust (0, 16) over the step
    };
    const float s = 20.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {"at rest", {0, 0, 0}, {0, FlyerThrust, 0}},
        {"below the cap", {0, 10, 0}, {0, FlyerThrust, 0}},
        {"forward at 20", {0, 20, 0}, {0, 0, 0}},
        {"backward at 20", {0, -20, 0}, {0, FlyerThrust, 0}},  // brakes at full thrust
        {"sideways at 20", {20, 0, 0}, {0, FlyerThrust, 0}},
        // Only the half along the motion goes; the sideways half still acts.
        {"diagonal at 20", {s, s, 0}, {-FlyerThrust / 2, FlyerThrust / 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        ShipController* controller = Make(Flyer);
        controller->SetInput(Thrust(1.0f));
        body->SetLinearVelocity(c.velocity);
        const Vec3 dv = StepDeltaV();
        const Vec3 expected = c.netForce / body->Mass() * Dt;
        EXPECT_NEAR(dv.x, expected.x, 1e-4f);
        EXPECT_NEAR(dv.y, expected.y, 1e-4f);
    }
}

TEST_F(ShipControllerTest, ThrustInputIsClampedToForwardOnly) {
    struct Case {
        float thrust;
        float level;
    };
    const Case cases[] = {{2.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thrust);
        Reload();
        ShipController* controller = Make(Flyer);
        controller->SetInput(Thrust(c.thrust));
        EXPECT_EQ(controller->CurrentInput(), Thrust(c.thrust));  // the record is kept as written
        EXPECT_FLOAT_EQ(controller->ThrustLevel(), c.level);
        const Vec3 dv = StepDeltaV();
        EXPECT_NEAR(dv.y, c.level * FlyerThrust / body->Mass() * Dt, 1e-5f);
        EXPECT_FLOAT_EQ(dv.x, 0.0f);
        // Only real forward demand loads the energy blocks.
        EXPECT_EQ(controller->Power()->ActiveSystems(), c.thrust > 0.0f ? 2 : 0);
    }
}

TEST_F(ShipControllerTest, AHeldTurnRampsInAndRestartsOnEveryNewDirection) {
    ShipController* controller = Make(Flyer);
    auto ramp = [](float held) { return ShipController::TurnRampScale(held, 0.15f, 0.15f); };

    controller->SetInput(Turn(1.0f));
    std::vector<float> spins;
    for (int i = 0; i < 10; ++i) {
        scene->RunFixedStep();
        spins.push_back(Spin());
    }
    EXPECT_NEAR(spins[0], -0.6f, 1e-5f);  // a positive turn spins clockwise
    EXPECT_NEAR(spins[1], -4.0f * ramp(Dt), 1e-5f);
    EXPECT_NEAR(spins[7], -4.0f * ramp(7 * Dt), 1e-4f);
    EXPECT_NEAR(spins[8], -4.0f, 1e-5f);  // held over 0.15 s: full rate
    EXPECT_NEAR(spins[9], -4.0f, 1e-5f);
    for (size_t i = 1; i < spins.size(); ++i) EXPECT_LE(spins[i], spins[i - 1]);
    // The nose has swung toward the ship's right (+x at the start).
    EXPECT_GT(ship->transform().Up().x, 0.0f);

    struct Case {
        float turn;
        float spin;
        const char* why;
    };
    const Case cases[] = {
        {0.5f, -2.0f, "same direction, softer: the ramp holds"},
        {-1.0f, 0.6f, "reversal: the ramp starts again"},
        {-3.0f, 4.0f * 0.15f + 4.0f * 0.85f * (Dt / 0.15f), "clamped to -1, ramp going on"},
        {7.0f, -0.6f, "clamped to 1, and a reversal again"},
        {0.0005f, -0.002f, "below the dead band: no direction, full ramp, still a trace of spin"},
        {1.0f, -0.6f, "the dead band cleared the held time of the same direction"},
        {1.0f, -4.0f * ramp(Dt), "held on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        controller->SetInput(Turn(c.turn));
        scene->RunFixedStep();
        EXPECT_NEAR(Spin(), c.spin, 1e-5f);
    }
}

TEST_F(ShipControllerTest, KnockSpinIsBoundedDecaysAndLiesUnderTheTurn) {
    struct Case {
        float knock;
        float afterFirstStep;
    };
    const float decay = std::exp(-Dt / 0.35f);
    const Case cases[] = {{10.0f, 6.0f}, {-10.0f, -6.0f}, {1.0f, decay}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knock);
        Reload();
        ShipController* controller = Make(Flyer);
        scene->RunFixedStep();
        body->SetAngularVelocity({0.0f, 0.0f, Spin() + c.knock});  // a collision
        scene->RunFixedStep();
        EXPECT_NEAR(controller->KnockSpin(), c.afterFirstStep, 1e-5f);
        EXPECT_NEAR(Spin(), c.afterFirstStep, 1e-5f);
        for (int i = 1; i <= 3; ++i) {
            scene->RunFixedStep();
            EXPECT_NEAR(controller->KnockSpin(), c.afterFirstStep * std::pow(decay, static_cast<float>(i)), 1e-4f);
        }
    }

    // A turn at full rate is laid over the knock rather than replacing it.
    Reload();
    ShipController* controller = Make(Flyer);
    controller->SetInput(Turn(1.0f));
    for (int i = 0; i < 10; ++i) scene->RunFixedStep();
    ASSERT_NEAR(Spin(), -4.0f, 1e-5f);
    body->SetAngularVelocity({0.0f, 0.0f, Spin() + 10.0f});
    scene->RunFixedStep();
    EXPECT_NEAR(controller->KnockSpin(), 6.0f, 1e-5f);
    EXPECT_NEAR(Spin(), 2.0f, 1e-5f);
}

TEST_F(ShipControllerTest, BreachesPushTheHullOnTheNextStepInArrivalOrder) {
    ShipController* controller = Make(Flyer);
    body->SetRotation(QuatFromZ(90.0f));
    scene->RunFixedStep();
    const Quat rotation = ship->transform().Rotation();

    // An Energy block's top face and a Crew block's right face blow out.
    const BreachInfo energy{{1, 2, 0}, {0, 1, 0}, ship->CellToWorld({1, 2, 0}) + rotation * Vec3(0, 0.25f, 0),
                            VoxelType::Energy};
    const BreachInfo crew{{2, 2, 0}, {1, 0, 0}, ship->CellToWorld({2, 2, 0}) + rotation * Vec3(0.25f, 0, 0),
                          VoxelType::Crew};
    ship->OnDecompression.Raise(energy);
    ship->OnDecompression.Raise(crew);
    EXPECT_EQ(controller->PendingBreachCount(), 2);
    EXPECT_EQ(body->LinearVelocity(), Vec3(0.0f));

    // Pushes away from each hole (the normals turned into world axes), spun about the centre.
    const Vec3 pushE = -6.0f * (rotation * energy.localNormal);
    const Vec3 pushC = -4.0f * (rotation * crew.localNormal);
    const Vec3 com = body->WorldCenterOfMass();
    auto torque = [&](Vec3 at, Vec3 f) { return (at.x - com.x) * f.y - (at.y - com.y) * f.x; };
    const float expectedSpin =
        (torque(energy.worldPosition, pushE) + torque(crew.worldPosition, pushC)) / body->SolverInertia();
    ASSERT_GT(std::fabs(expectedSpin), 0.1f);

    const Vec3 dv = StepDeltaV();
    EXPECT_EQ(controller->PendingBreachCount(), 0);
    const Vec3 expected = (pushE + pushC) / body->Mass();
    EXPECT_NEAR(dv.x, expected.x, 1e-4f);
    EXPECT_NEAR(dv.y, expected.y, 1e-4f);
    // The breach spin outlives the turn command and becomes knock on the step after.
    EXPECT_NEAR(Spin(), expectedSpin, 1e-4f);
    const Vec3 dv2 = StepDeltaV();
    EXPECT_NEAR(glm::length(dv2), 0.0f, 1e-6f);
    EXPECT_NEAR(controller->KnockSpin(), expectedSpin * std::exp(-Dt / 0.35f), 1e-4f);

    // A controller that is switched off does not hear breaches.
    controller->SetEnabled(false);
    ship->OnDecompression.Raise(energy);
    controller->SetEnabled(true);
    EXPECT_EQ(controller->PendingBreachCount(), 0);
}

TEST_F(ShipControllerTest, AShotOffEnergyBlockVentsThroughTheFaceItWasHitOn) {
    // The whole path of a loss: the ship body works out the breach, flight pushes on it. The
    // Energy block on the left edge has no crew beside it, so nothing else dies with it.
    ShipController* controller = Make({
        "..W..",
        ".HCH.",
        "EHRHH",  // y 1: Energy at (0, 1)
        ".T.T.",
    });
    scene->RunFixedStep();
    const Vec3 leftFace = ship->CellToWorld({0, 1, 0}) - Vec3(0.25f, 0.0f, 0.0f);
    ship->DestroyVoxel({0, 1, 0}, leftFace);
    ASSERT_FALSE(ship->IsDestroyed());
    EXPECT_EQ(controller->PendingBreachCount(), 1);

    // Air rushes out to the left, so the hull is pushed to the right with the Energy impulse.
    const Vec3 dv = StepDeltaV();
    EXPECT_NEAR(dv.x, 6.0f / body->Mass(), 1e-4f);
    EXPECT_NEAR(dv.y, 0.0f, 1e-5f);
    EXPECT_EQ(controller->PendingBreachCount(), 0);
}

TEST_F(ShipControllerTest, HeavierBlocksTurnSlowerWithinTheLimits) {
    struct Case {
        float blockMass;  // 0: the defaults
        float scale;
    };
    const Case cases[] = {{0.0f, 1.0f}, {0.4f, 0.75f}, {0.6f, 0.6f}, {0.15f, 1.25f}, {0.25f, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockMass);
        Reload();
        ShipController* controller = Make(Flyer, [&](ShipVoxelBody& s) {
            if (c.blockMass <= 0.0f) return;
            for (VoxelType t : ShipVoxelBody::SolidTypes) {
                VoxelTypeDef def;
                def.type = t;
                def.mass = c.blockMass;
                s.typeDefs.push_back(def);
            }
        });
        if (c.blockMass <= 0.0f)
            EXPECT_EQ(controller->TurnScale(), 1.0f);  // exactly, despite the float average
        else
            EXPECT_NEAR(controller->TurnScale(), c.scale, 1e-5f);
        EXPECT_NEAR(controller->TurnRate(), 4.0f * c.scale, 1e-5f);
        controller->SetInput(Turn(1.0f));
        for (int i = 0; i < 10; ++i) scene->RunFixedStep();
        EXPECT_NEAR(Spin(), -4.0f * c.scale, 1e-4f);
    }
}

TEST(ShipControllerRules, TurnScaleAndRampFormulas) {
    const Vec2 limits{0.6f, 1.25f};
    EXPECT_EQ(ShipController::TurnScaleFor(0.0f, 0.3f, limits), 1.0f);
    EXPECT_EQ(ShipController::TurnScaleFor(0.3f, 0.0f, limits), 1.0f);
    EXPECT_EQ(ShipController::TurnScaleFor(0.3002f, 0.3f, limits), 1.0f);  // within 0.001 of 1
    EXPECT_NEAR(ShipController::TurnScaleFor(0.31f, 0.3f, limits), 0.3f / 0.31f, 1e-6f);

    EXPECT_EQ(ShipController::TurnRampScale(0.0f, 0.15f, 0.0f), 1.0f);  // no ramp time: full at once
    EXPECT_FLOAT_EQ(ShipController::TurnRampScale(0.075f, 0.15f, 0.15f), 0.575f);
    EXPECT_FLOAT_EQ(ShipController::TurnRampScale(5.0f, 0.15f, 0.15f), 1.0f);
    EXPECT_FLOAT_EQ(ShipController::TurnRampScale(0.0f, 2.0f, 0.15f), 1.0f);   // start clamped to 1
    EXPECT_FLOAT_EQ(ShipController::TurnRampScale(0.0f, -1.0f, 0.15f), 0.0f);  // and to 0
}

}  // namespace
