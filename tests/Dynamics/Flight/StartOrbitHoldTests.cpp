#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

// Nine cells wide, five tall: the hold adds half of nine voxels to the start radius.
const std::initializer_list<std::string> Wide = {
    "....W....",
    "..HHHHH..",
    "HHHECEHHH",
    "..HHRHH..",
    "..T...T..",
};
constexpr float Rate = 0.5f;  // rad/s
constexpr float Held = 10.0f + 0.5f * 9.0f * 0.5f;

class StartOrbitHoldTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }

    // The planet at `planet`, with or without its pull; the ship 10 units to its +x side.
    void Make(Vec2 planetAt, bool withWell) {
        planet = planetAt;
        if (withWell) {
            GameObject* p = scene->CreateObject("Planet");
            p->transform().SetPosition(Vec3(planet, 0.0f));
            well = p->AddComponent<GravityWell>();
        }
        ShipOptions options;
        options.position = Vec3(planet.x + 10.0f, planet.y, 0.0f);
        ship = MakeShip(*scene, Wide, options);
        body = ship->Body();
        controller = ship->gameObject().AddComponent<ShipController>();
        hold = ship->gameObject().AddComponent<StartOrbitHold>();
    }

    Vec2 Offset() const { return Vec2(body->Position().x, body->Position().y) - planet; }
    float Distance() const { return glm::length(Offset()); }
    float Angle() const { return std::atan2(Offset().y, Offset().x); }
    Vec3 Nose() const { return body->Rotation() * Vec3(0.0f, 1.0f, 0.0f); }

    std::unique_ptr<Scene> scene;
    Vec2 planet{0.0f};
    GravityWell* well = nullptr;
    VoxelSystem::ShipVoxelBody* ship = nullptr;
    RigidBody* body = nullptr;
    ShipController* controller = nullptr;
    StartOrbitHold* hold = nullptr;
};

TEST_F(StartOrbitHoldTest, PlacesTheShipClearOfTheStartCircleMovingClockwise) {
    Make(Vec2(3.0f, -2.0f), false);
    hold->Begin(planet, 10.0f, Rate);
    EXPECT_TRUE(hold->Holding());
    EXPECT_FLOAT_EQ(hold->AngularRate(), Rate);
    scene->RunFixedStep();

    EXPECT_FLOAT_EQ(hold->Radius(), Held);
    // One step of flight after the placement: still on the +x ray, moving down (clockwise),
    // bent toward the centre by the circle's own pull alone.
    EXPECT_NEAR(Distance(), Held, 0.01f);
    EXPECT_NEAR(body->Position().y - planet.y, -Rate * Held * 0.02f, 0.005f);
    EXPECT_NEAR(body->LinearVelocity().x, -Rate * Rate * Held * 0.02f, 0.005f);
    EXPECT_NEAR(body->LinearVelocity().y, -Rate * Held, 0.01f);
    EXPECT_NEAR(Nose().x, 0.0f, 1e-3f);
    EXPECT_NEAR(Nose().y, -1.0f, 1e-3f);
}

TEST_F(StartOrbitHoldTest, HoldsTheCircleWithOrWithoutThePlanetsPull) {
    for (bool withWell : {true, false}) {
        SCOPED_TRACE(withWell ? "with the planet's pull" : "no gravity well");
        scene.reset();
        scene = Scene::Load(nullptr);
        well = nullptr;
        Make(Vec2(0.0f), withWell);
        hold->Begin(planet, 10.0f, Rate);
        const int steps = 150;  // 3 s: well over a radian of arc
        float worst = 0.0f;
        for (int i = 0; i < steps; ++i) {
            scene->RunFixedStep();
            worst = std::max(worst, std::fabs(Distance() - Held));
        }
        EXPECT_TRUE(hold->Holding());
        EXPECT_LT(worst, 0.05f);
        EXPECT_NEAR(glm::length(body->LinearVelocity()), Rate * Held, 0.05f);
        // Clockwise at the given rate.
        EXPECT_NEAR(Angle(), -Rate * 0.02f * static_cast<float>(steps), 0.02f);
        // The nose keeps to the motion.
        const Vec3 heading = glm::normalize(body->LinearVelocity());
        EXPECT_GT(glm::dot(Nose(), heading), 0.999f);
    }
}

TEST_F(StartOrbitHoldTest, OnlyThrustOrTurnBeyondTheDeadZoneReleases) {
    Make(Vec2(0.0f), true);
    struct Case {
        const char* name;
        ShipInput input;
        bool holds;
    };
    const Case cases[] = {
        {"turn 0.04", {0, 0.04f, false, false, false}, true},
        {"turn -0.04", {0, -0.04f, false, false, false}, true},
        {"thrust 0.04", {0.04f, 0, false, false, false}, true},
        {"fire, special and shield", {0, 0, true, true, true}, true},
        {"turn 0.06", {0, 0.06f, false, false, false}, false},
        {"turn -0.06", {0, -0.06f, false, false, false}, false},
        {"thrust 0.06", {0.06f, 0, false, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->SetInput(ShipInput{});
        hold->Begin(planet, 10.0f, Rate);
        scene->RunFixedStep();
        controller->SetInput(c.input);
        for (int i = 0; i < 3; ++i) scene->RunFixedStep();
        EXPECT_EQ(hold->Holding(), c.holds);
        // A release is for good: letting go of the controls does not take the hold back.
        controller->SetInput(ShipInput{});
        scene->RunFixedStep();
        EXPECT_EQ(hold->Holding(), c.holds);
    }
}

TEST_F(StartOrbitHoldTest, ANewBeginPlacesAgainAndAReleaseStopsSteering) {
    Make(Vec2(0.0f), false);
    hold->Begin(planet, 10.0f, Rate);
    for (int i = 0; i < 50; ++i) scene->RunFixedStep();
    hold->Release();
    EXPECT_FALSE(hold->Holding());
    // Released with no pull and no thrust, the ship coasts in a straight line.
    const Vec3 v = body->LinearVelocity();
    for (int i = 0; i < 10; ++i) scene->RunFixedStep();
    EXPECT_NEAR(glm::length(body->LinearVelocity() - v), 0.0f, 1e-4f);

    // Armed again from wherever it drifted to: put back on the ray through it, at a new radius.
    const float angle = Angle();
    hold->Begin(planet, 4.0f, 1.0f);
    scene->RunFixedStep();
    EXPECT_FLOAT_EQ(hold->Radius(), 4.0f + 2.25f);
    EXPECT_NEAR(Distance(), 6.25f, 0.03f);
    EXPECT_NEAR(Angle(), angle - 0.02f, 0.01f);
}

TEST_F(StartOrbitHoldTest, NoRateOrNoRadiusLeavesTheShipAlone) {
    struct Case {
        float radius, rate;
    };
    for (const Case c : {Case{10.0f, 0.0f}, Case{0.0f, Rate}, Case{10.0f, -1.0f}}) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " rate " << c.rate);
        scene.reset();
        scene = Scene::Load(nullptr);
        Make(Vec2(0.0f), false);
        hold->Begin(planet, c.radius, c.rate);
        EXPECT_FALSE(hold->Holding());
        for (int i = 0; i < 5; ++i) scene->RunFixedStep();
        EXPECT_EQ(body->Position(), Vec3(10.0f, 0.0f, 0.0f));
        EXPECT_EQ(body->LinearVelocity(), Vec3(0.0f));
    }
}

}  // namespace
