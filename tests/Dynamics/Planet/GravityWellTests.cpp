/*
 * Checks a planet's pull in two ways: by asking a well directly for its acceleration and orbit
 * speed, and by running one physics step and reading the velocity that registered bodies gain.
 * Unless a test calls Configure, the expected numbers rest on the defaults, a parameter of 900 and
 * a surface radius of 2, so the pull is 900 / r². The registered bodies and the current instance
 * are reached through static calls, so the last test checks that neither carries over into a new
 * scene.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Dynamics/Planet/GravityWell.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;

namespace {

// Length of one fixed step. A body starting at rest should end the step with acceleration times
// this as its velocity.
constexpr float Dt = 0.02f;

class GravityTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        planet = scene->CreateObject("Planet");
        planet->transform().SetPosition(Vec3(10, -4, 0));
        well = planet->AddComponent<GravityWell>();
    }

    // A registered body at an offset from the planet's centre, with or without a collider.
    RigidBody* MakeBody(Vec3 offset, float mass, bool collider = true) {
        GameObject* go = scene->CreateObject("Body");
        go->transform().SetPosition(Vec3(10, -4, 0) + offset);
        auto* rb = go->AddComponent<RigidBody>();
        rb->SetMass(mass);
        if (collider) go->AddComponent<BoxCollider>(Vec3(0), Vec3(0.5f));
        // Registration is explicit: a body outside the set gets no pull, as BodiesThatGetNoForce
        // shows.
        GravityWell::Register(rb);
        return rb;
    }

    // Owns the objects below; the raw pointers dangle once it is reset.
    std::unique_ptr<Scene> scene;
    GameObject* planet = nullptr;
    GravityWell* well = nullptr;
};

TEST_F(GravityTest, PullAndOrbitSpeedTable) {
    struct Case {
        float surface, parameter;  // applied with Configure; 0 keeps the defaults
        float radius, acceleration, orbitSpeed;
    };
    // The defaults give 900 / 15² = 4 and an orbit speed of sqrt(900 / 15) = sqrt(60). Configured
    // with 450, the pull at the surface is 450 / 7.5² = 8. In the last row the negative parameter
    // counts as zero.
    const Case cases[] = {
        {0, 0, 2, 225, std::sqrt(450.0f)},
        {0, 0, 1, 225, std::sqrt(450.0f)},  // inside the surface: clamped
        {0, 0, 30, 1, std::sqrt(30.0f)},
        {0, 0, 15, 4, std::sqrt(60.0f)},
        {7.5f, 450, 7.5f, 8, std::sqrt(60.0f)},
        {7.5f, 450, 30, 0.5f, std::sqrt(15.0f)},
        {7.5f, 450, 0, 0, std::sqrt(60.0f)},  // at the centre: no pull; orbit uses the surface
        {0.05f, -3, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "surface " << c.surface << " r " << c.radius);
        GravityWell* w = scene->CreateObject("W")->AddComponent<GravityWell>();
        if (c.surface > 0) w->Configure(c.surface, c.parameter);
        Vec3 a = w->AccelerationAt(Vec3(-c.radius, 0, 3));  // z of the point is ignored
        // The tolerance grows with the pull, 0.0225 at 225, and stays at 1e-4 for pulls up to 1.
        EXPECT_NEAR(a.x, c.acceleration, 1e-4f * std::max(1.0f, c.acceleration));
        EXPECT_NEAR(a.y, 0.0f, 1e-5f);
        EXPECT_EQ(a.z, 0.0f);
        EXPECT_NEAR(w->OrbitSpeedAt(c.radius), c.orbitSpeed, 1e-4f);
    }
}

TEST_F(GravityTest, ConfigureMeetsTheRequestedPullAndKeepsG) {
    well->Configure(7.5f, 450);
    // Configure solves for mass and leaves the constant alone: 450 / 10 = 45.
    EXPECT_FLOAT_EQ(well->gravitationalConstant, 10.0f);
    EXPECT_FLOAT_EQ(well->mass, 45.0f);
    EXPECT_FLOAT_EQ(well->GravitationalParameter(), 450.0f);
    well->Configure(0.05f, -3);
    EXPECT_FLOAT_EQ(well->mass, 0.0f);
    EXPECT_FLOAT_EQ(well->SurfaceRadius(), 0.1f);
    well->centerOffset = Vec3(1, 2, 0);
    EXPECT_EQ(well->Center(), Vec3(11, -2, 0));
}

TEST_F(GravityTest, RealBodiesFallWithTheirMassTimesThePull) {
    // Mass cancels: a light shot and a heavy ship fall alike, with or without colliders.
    RigidBody* ship = MakeBody(Vec3(30, 0, 0), 45.0f);
    RigidBody* shot = MakeBody(Vec3(0, -15, 0), 0.05f, false);
    RigidBody* grazer = MakeBody(Vec3(1, 0, 0), 1.0f);  // inside the surface radius
    scene->RunFixedStep();
    EXPECT_NEAR(ship->LinearVelocity().x, -1.0f * Dt, 1e-5f);
    EXPECT_NEAR(ship->LinearVelocity().y, 0.0f, 1e-6f);
    EXPECT_NEAR(shot->LinearVelocity().y, 4.0f * Dt, 1e-5f);
    EXPECT_NEAR(grazer->LinearVelocity().x, -225.0f * Dt, 1e-3f);
    EXPECT_NEAR(ship->AngularVelocity().z, 0.0f, 1e-6f);  // pulled at the centre, never spun
}

TEST_F(GravityTest, BodiesThatGetNoForce) {
    RigidBody* centre = MakeBody(Vec3(0), 1.0f, false);
    RigidBody* above = MakeBody(Vec3(0, 0, 5), 1.0f, false);
    RigidBody* still = MakeBody(Vec3(5, 0, 0), 1.0f);
    still->SetKinematic(true);
    RigidBody* gone = MakeBody(Vec3(3, 0, 0), 1.0f);
    // The destroyed body was registered and not unregistered, so the step below must cope with its
    // entry. The pointer is not read again.
    Object::DestroyImmediate(&gone->gameObject());
    RigidBody* dropped = MakeBody(Vec3(4, 0, 0), 1.0f);
    // Still registered, it would gain 900 / 4² x 0.02 = 1.125 in the step.
    GravityWell::Unregister(dropped);
    EXPECT_FALSE(GravityWell::IsRegistered(dropped));
    scene->RunFixedStep();
    EXPECT_EQ(centre->LinearVelocity(), Vec3(0));
    EXPECT_EQ(above->LinearVelocity(), Vec3(0));
    EXPECT_EQ(still->LinearVelocity(), Vec3(0));
    EXPECT_EQ(dropped->LinearVelocity(), Vec3(0));
}

TEST_F(GravityTest, RegisteringTwiceKeepsOneEntry) {
    RigidBody* rb = MakeBody(Vec3(30, 0, 0), 1.0f);
    // MakeBody has already registered it. A second entry would double the speed to 0.04.
    GravityWell::Register(rb);
    GravityWell::Register(nullptr);
    scene->RunFixedStep();
    EXPECT_NEAR(rb->LinearVelocity().x, -1.0f * Dt, 1e-5f);  // pulled once, not twice
}

TEST_F(GravityTest, InstanceFollowsEnableAndStartUpClearsTheSet) {
    EXPECT_EQ(GravityWell::Instance(), well);
    GravityWell* second = scene->CreateObject("Second")->AddComponent<GravityWell>();
    EXPECT_EQ(GravityWell::Instance(), second);
    well->SetEnabled(false);
    EXPECT_EQ(GravityWell::Instance(), second);  // only its own registration is cleared
    second->SetEnabled(false);
    // Both wells are disabled by now, so there is none left to be the instance.
    EXPECT_EQ(GravityWell::Instance(), nullptr);

    RigidBody* rb = MakeBody(Vec3(30, 0, 0), 1.0f);
    EXPECT_TRUE(GravityWell::IsRegistered(rb));
    // Destroys the old scene before the next one loads; rb, well and planet must not be used after
    // this.
    scene.reset();
    scene = Scene::Load(nullptr);
    EXPECT_EQ(GravityWell::Instance(), nullptr);
    GameObject* go = scene->CreateObject("Body");
    auto* fresh = go->AddComponent<RigidBody>();
    EXPECT_FALSE(GravityWell::IsRegistered(fresh));
}

}  // namespace
