/*
 * Checks how the debris pool bounces Energy cubes off a planet, by two routes. The first test runs
 * a fixed step and lets the pool find cubes near the surface or the air around it; the last calls
 * BounceOffPlanet directly with a given centre. Both expect the speed along the outward direction
 * to be reversed and raised to at least 2, with sideways speed kept. They differ for a cube
 * already moving outward: the step leaves it alone, while the direct call accepts and counts it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetAtmosphere.h"
#include "Dynamics/Wreckage/DebrisFixture.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::VoxelSystem::VoxelType;

namespace {

class DebrisBounceTest : public Tessaron::Testing::DebrisFixture {
protected:
    void SetUp() override {
        DebrisFixture::SetUp();
        pool = MakePool();
        planet = scene->CreateObject("Planet");
        planet->transform().SetPosition(Vec3(0, 0, 0));
        well = planet->AddComponent<GravityWell>();
        well->Configure(5.0f, 0.0f);  // no pull, so a step leaves the velocity as bounced
    }

    GameObject* planet = nullptr;
    GravityWell* well = nullptr;
};

// Energy cubes (edge 0.5 unless said) near a planet of radius 5, one fixed step.
TEST_F(DebrisBounceTest, EnergyCubesBounceOffThePlanetAndItsAir) {
    enum class Air { None, Active, Disabled, Thin };
    struct Case {
        const char* what;
        Air air;
        VoxelType type;
        bool emissive;
        Vec3 position, velocity;
        Vec3 expected;
        int bounces;
        float size = 0.5f;
    };
    const VoxelType E = VoxelType::Energy;
    // A cube is caught when its centre is within the planet or air radius plus half its edge: 5.1
    // is inside 5 + 0.25, 5.3 is not, and an edge of 1 reaches 5.5, so 5.4 counts. Active air ends
    // at 5 + 2 = 7, which catches 7.1. In the grazing case y is the outward axis: -0.5 turns to
    // 0.5, is raised to 2, and the sideways 3 stays.
    const Case cases[] = {
        {"head-on at 5 leaves at 5", Air::None, E, true, Vec3(5.1f, 0, 0), Vec3(-5, 0, 0), Vec3(5, 0, 0), 1},
        {"grazing inward 0.5 leaves at 2", Air::None, E, true, Vec3(0, 5.2f, 0), Vec3(3, -0.5f, 0), Vec3(3, 2, 0), 1},
        {"slow but outward: left alone", Air::None, E, true, Vec3(5.1f, 0, 0), Vec3(0.5f, 0, 0), Vec3(0.5f, 0, 0), 0},
        {"beyond half an edge: untouched", Air::None, E, true, Vec3(5.3f, 0, 0), Vec3(-5, 0, 0), Vec3(-5, 0, 0), 0},
        {"at the centre: out along +y", Air::None, E, true, Vec3(0, 0, 0), Vec3(0, -3, 0), Vec3(0, 3, 0), 1},
        {"hull cube: not the pool's to bounce", Air::None, VoxelType::Shell, true, Vec3(5.1f, 0, 0), Vec3(-5, 0, 0),
         Vec3(-5, 0, 0), 0},
        {"unlit energy cube still reaches by its size", Air::None, E, false, Vec3(5.4f, 0, 0), Vec3(-5, 0, 0),
         Vec3(5, 0, 0), 1, 1.0f},
        {"air of radius 7 catches it", Air::Active, E, true, Vec3(7.1f, 0, 0), Vec3(-1, 0, 0), Vec3(2, 0, 0), 1},
        {"disabled air does not", Air::Disabled, E, true, Vec3(7.1f, 0, 0), Vec3(-1, 0, 0), Vec3(-1, 0, 0), 0},
        {"air inside the surface: the surface counts", Air::Thin, E, true, Vec3(0, -5.1f, 0), Vec3(0, 4, 0),
         Vec3(0, -4, 0), 1},
    };
    Material* lit = LitMaterial("Voxel_Energy", Color(1, 0.8f, 0.1f, 1));
    Material* bare = PlainMaterial();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Air left by the previous case would widen the planet for this one, so it goes before the
        // new case decides whether to attach its own.
        if (auto* old = planet->GetComponent<PlanetAtmosphere>()) Object::DestroyImmediate(old);
        if (c.air != Air::None) {
            auto* air = PlanetAtmosphere::AttachTo(*planet);
            air->surfaceRadius = c.air == Air::Thin ? 3.0f : 5.0f;
            air->thickness = 2.0f;
            air->SetEnabled(c.air != Air::Disabled);
        }
        // The pool caches the planet's air with the well; a fresh well makes it look again.
        Object::DestroyImmediate(well);
        well = planet->AddComponent<GravityWell>();
        well->Configure(5.0f, 0.0f);

        // The counter runs on across cases, so the difference is compared and not the total.
        int before = pool->EnergyBounces();
        DebrisPiece* p = SpawnStill(c.type, c.position, c.velocity, c.emissive ? lit : bare, c.size);
        scene->RunFixedStep();
        Vec3 v = p->body->LinearVelocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
        EXPECT_EQ(pool->EnergyBounces() - before, c.bounces);
        // Clears the cube so that it cannot bounce again in the next case's step. The velocity has
        // been read by then, as the piece goes back to the pool here.
        pool->ReleaseAll();
    }
}

TEST_F(DebrisBounceTest, NoWellNoBounce) {
    // Takes the well away together with its object. The cube starts 0.1 from where the centre was,
    // so a bounce here would mean that the pool still used the old planet.
    Object::DestroyImmediate(planet);
    DebrisPiece* p = SpawnStill(VoxelType::Energy, Vec3(0.1f, 0, 0), Vec3(-5, 0, 0));
    scene->RunFixedStep();
    EXPECT_FLOAT_EQ(p->body->LinearVelocity().x, -5.0f);
    EXPECT_EQ(pool->EnergyBounces(), 0);
}

// The contact handler's call: a mirror bounce off the planet for live Energy cubes only.
TEST_F(DebrisBounceTest, BounceOffPlanetOnContact) {
    struct Case {
        const char* what;
        VoxelType type;
        bool release;
        Vec3 position, velocity;
        std::optional<Vec3> expected;  // none: declined
    };
    const Vec3 centre(2, 1, 0);
    // Outward runs from the centre (2, 1, 0) to the cube, and distance does not matter: these
    // cubes are 7 units away. At (9, 1, 0) outward is +x, so -0.5 becomes 2 with y kept at 3. An
    // outward speed of 4 stays, and 1 is raised to 2. On the centre itself there is no direction,
    // and +y is used.
    const Case cases[] = {
        {"head-on", VoxelType::Energy, false, Vec3(2, 8, 0), Vec3(0, -5, 0), Vec3(0, 5, 0)},
        {"grazing", VoxelType::Energy, false, Vec3(9, 1, 0), Vec3(-0.5f, 3, 0), Vec3(2, 3, 0)},
        {"already leaving fast", VoxelType::Energy, false, Vec3(9, 1, 0), Vec3(4, 1, 0), Vec3(4, 1, 0)},
        {"already leaving slowly", VoxelType::Energy, false, Vec3(9, 1, 0), Vec3(1, 1, 0), Vec3(2, 1, 0)},
        {"on the centre", VoxelType::Energy, false, centre, Vec3(0, 0, 0), Vec3(0, 2, 0)},
        {"crew cube declined", VoxelType::Crew, false, Vec3(9, 1, 0), Vec3(-5, 0, 0), std::nullopt},
        {"released cube declined", VoxelType::Energy, true, Vec3(9, 1, 0), Vec3(-5, 0, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebrisPiece* p = SpawnStill(c.type, c.position, c.velocity);
        // The piece pointer still leads to its body after this, so the pool has to decline by the
        // cube's state and not by whether it knows the body.
        if (c.release) pool->Collect(p);
        int before = pool->EnergyBounces();
        bool bounced = pool->BounceOffPlanet(p->body.Get(), centre);
        EXPECT_EQ(bounced, c.expected.has_value());
        if (c.expected) {
            Vec3 v = p->body->LinearVelocity();
            EXPECT_NEAR(v.x, c.expected->x, 1e-5f);
            EXPECT_NEAR(v.y, c.expected->y, 1e-5f);
            EXPECT_EQ(v.z, 0.0f);
            EXPECT_EQ(pool->EnergyBounces(), before + 1);
        } else {
            EXPECT_EQ(pool->EnergyBounces(), before);
        }
        pool->ReleaseAll();
    }
    // A null body and a body that the pool did not spawn are both declined.
    EXPECT_FALSE(pool->BounceOffPlanet(nullptr, centre));
    EXPECT_FALSE(pool->BounceOffPlanet(scene->CreateObject("Rock")->AddComponent<RigidBody>(), centre));
}

}  // namespace
