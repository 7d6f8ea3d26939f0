#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Dynamics/Planet/PlanetContact.h"
#include "Dynamics/Planet/PlanetFlares.h"
#include "Dynamics/Ship/VoxelChunk.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Wreckage/DebrisPiece.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "Net/NetAuthority.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/VoxelGrid.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Net::NetAuthority;
using Tessaron::Net::NetRole;
using Tessaron::VoxelSystem::ShipBlueprint;
using Tessaron::VoxelSystem::ShipVoxelBody;
using Tessaron::VoxelSystem::VoxelChunk;
using Tessaron::VoxelSystem::VoxelType;

namespace {

// A planet of radius 3 at the origin with its collider, contact handler and flares; every
// flare is recorded.
class PlanetContactTest : public ::testing::Test {
protected:
    struct Flare {
        float time;
        Vec3 point, direction;
        float power;
    };

    void SetUp() override {
        scene = Scene::Load(nullptr);
        planet = scene->CreateObject("Planet");
        planet->SetLayer(Layers::Planet);
        planet->AddComponent<SphereCollider>(Vec3(0.0f), Radius);
        contact = planet->AddComponent<PlanetContact>();
        flares = planet->AddComponent<PlanetFlares>();
        flares->OnFlare.Subscribe([this](Vec3 p, Vec3 d, float power) {
            flareLog.push_back({Time::FixedTime(), p, d, power});
        });
        contact->OnCrumpleStarted.Subscribe([this](ShipVoxelBody* s) { started.push_back(s); });
    }
    void TearDown() override {
        scene.reset();
        NetAuthority::ResetStatics();
    }
    // A tall column of hull under its crew and core, nose up, its lowest row just clear of the
    // planet's top and falling in at `speed`.
    ShipVoxelBody* DropShip(float speed, float x = 0.0f, const char* name = "Ship P1") {
        ShipVoxelBody* s = Tessaron::Testing::MakeShip(
            *scene, {"HRH", "HCH", "HHH", "HHH", "HHH", "HHH", "HHH", "HHH", "HHH", "HHH", "HHH", "HHH"},
            {name, Vec3(x, 0.0f, 0.0f), {}});
        float lowest = 1e9f;
        for (const auto& cell : s->Grid()->CellsOfType(VoxelType::Shell))
            lowest = std::min(lowest, s->CellToWorld(cell).y);
        const float bottom = lowest - s->VoxelSize() * 0.5f;
        s->Body()->SetPosition(s->Body()->Position() + Vec3(0.0f, Radius + 0.05f - bottom, 0.0f));
        s->Body()->SetLinearVelocity(Vec3(0.0f, -speed, 0.0f));
        return s;
    }
    // Steps until the ship touches (at most a second).
    void StepUntilTouch(const ShipVoxelBody* s) {
        for (int i = 0; i < 50 && !contact->IsCrumpling(s) && contact->Deflections() == 0; ++i) scene->RunFixedStep();
    }
    std::vector<Flare> FlaresOf(float power) const {
        std::vector<Flare> out;
        for (const Flare& f : flareLog)
            if (f.power == power) out.push_back(f);
        return out;
    }

    static constexpr float Radius = 3.0f;
    std::unique_ptr<Scene> scene;
    GameObject* planet = nullptr;
    PlanetContact* contact = nullptr;
    PlanetFlares* flares = nullptr;
    std::vector<Flare> flareLog;
    std::vector<ShipVoxelBody*> started;
};

// Bites every 0.045 s or more (every third 0.02 s step), each keeping 0.85 of the travel into
// the planet; killed at the first step 0.4 s after the first touch.
TEST_F(PlanetContactTest, UnshieldedShipCrumplesAndIsKilled) {
    ShipVoxelBody* ship = DropShip(10.0f);
    float killedAt = -1.0f;
    ship->OnShipDestroyed.Subscribe([&] {
        killedAt = Time::FixedTime();
        EXPECT_FLOAT_EQ(ship->DeathScatter(), 0.8f);
    });
    const int solid = ship->Grid()->Count();
    StepUntilTouch(ship);
    ASSERT_TRUE(contact->IsCrumpling(ship));
    ASSERT_EQ(started, std::vector<ShipVoxelBody*>{ship});
    const float start = Time::FixedTime();
    // The first bite comes in the same callback as the touch.
    ASSERT_EQ(FlaresOf(2.0f).size(), 1u);
    EXPECT_NEAR(ship->Body()->LinearVelocity().y, -8.5f, 1e-4f);
    EXPECT_LT(ship->Grid()->Count(), solid);
    EXPECT_FLOAT_EQ(ship->DeathScatter(), 0.8f);

    for (int i = 0; i < 30 && !ship->IsDestroyed(); ++i) scene->RunFixedStep();
    ASSERT_TRUE(ship->IsDestroyed());
    EXPECT_GE(killedAt - start, 0.4f - 1e-4f);
    EXPECT_LE(killedAt - start, 0.42f + 1e-4f);
    EXPECT_EQ(contact->ActiveCrumples(), 0);
    EXPECT_FALSE(contact->IsCrumpling(ship));

    const std::vector<Flare> bites = FlaresOf(2.0f);
    ASSERT_GE(bites.size(), 4u);
    float expected = 10.0f;
    for (size_t i = 0; i < bites.size(); ++i) {
        expected *= 0.85f;
        EXPECT_NEAR(bites[i].direction.y, -expected, 1e-3f) << "bite " << i;
        EXPECT_NEAR(bites[i].direction.x, 0.0f, 1e-3f);
        if (i) {
            EXPECT_GE(bites[i].time - bites[i - 1].time, 0.045f - 1e-4f);
        }
    }
}

TEST_F(PlanetContactTest, CrumpleTravelPointsIntoThePlanetWhicheverWayTheShipMoves) {
    ShipVoxelBody* ship = DropShip(10.0f);
    StepUntilTouch(ship);
    ASSERT_TRUE(contact->IsCrumpling(ship));
    // Going out again does not end the crumple, and the bites still push into the planet.
    ship->Body()->SetLinearVelocity(Vec3(0.0f, 5.0f, 0.0f));
    for (int i = 0; i < 6; ++i) scene->RunFixedStep();
    for (const Flare& f : FlaresOf(2.0f)) EXPECT_LT(f.direction.y, 0.0f);
    EXPECT_TRUE(contact->IsCrumpling(ship) || ship->IsDestroyed());
}

TEST_F(PlanetContactTest, ShieldedShipsAreDeflectedWithEffectsAtMostEvery012Seconds) {
    int ripples = 0;
    EnergyShield::OnAnyAbsorbed.Subscribe([&](EnergyShield*, Vec3) { ++ripples; });
    // Side by side over the planet's top: both touch it in the same step.
    ShipVoxelBody* a = DropShip(10.0f, -1.2f, "Ship P1");
    ShipVoxelBody* b = DropShip(10.0f, 1.2f, "Ship P2");
    auto* shieldA = a->gameObject().AddComponent<EnergyShield>();
    auto* shieldB = b->gameObject().AddComponent<EnergyShield>();
    ASSERT_TRUE(shieldA->ActivatePulse(100.0f, 100.0f));
    ASSERT_TRUE(shieldB->ActivatePulse(100.0f, 100.0f));
    const int solidA = a->Grid()->Count();
    StepUntilTouch(a);
    for (ShipVoxelBody* s : {a, b}) {
        const Vec3 com = s->Body()->WorldCenterOfMass();
        const Vec3 n = glm::normalize(Vec3(com.x, com.y, 0.0f));
        EXPECT_GE(glm::dot(s->Body()->LinearVelocity(), n), 13.0f - 1e-3f);
        EXPECT_FALSE(contact->IsCrumpling(s));
    }
    EXPECT_EQ(contact->Deflections(), 1);
    EXPECT_EQ(ripples, 1);
    EXPECT_EQ(FlaresOf(1.8f).size(), 1u);
    EXPECT_EQ(a->Grid()->Count(), solidA);
    EXPECT_FLOAT_EQ(shieldA->CapacityLeft(), 100.0f);
    EXPECT_TRUE(started.empty());

    // Pressed back in with the shield down: the next contact step begins a crumple.
    shieldA->Deactivate();
    for (int i = 0; i < 10 && !contact->IsCrumpling(a); ++i) {
        a->Body()->SetLinearVelocity(Vec3(0.0f, -10.0f, 0.0f));
        scene->RunFixedStep();
    }
    EXPECT_TRUE(contact->IsCrumpling(a));
    EXPECT_FALSE(contact->IsCrumpling(b));
}

TEST_F(PlanetContactTest, DestroyedShipIsIgnoredAndItsCrumpleReleased) {
    ShipVoxelBody* ship = DropShip(10.0f);
    StepUntilTouch(ship);
    ASSERT_EQ(contact->ActiveCrumples(), 1);
    ship->Kill();
    const size_t bites = FlaresOf(2.0f).size();
    scene->RunFixedStep();
    EXPECT_EQ(contact->ActiveCrumples(), 0);
    for (int i = 0; i < 5; ++i) scene->RunFixedStep();
    EXPECT_EQ(FlaresOf(2.0f).size(), bites);

    // A released record is reused by the next crumple.
    ShipVoxelBody* next = DropShip(10.0f, 0.0f, "Ship P2");
    StepUntilTouch(next);
    EXPECT_TRUE(contact->IsCrumpling(next));
    EXPECT_EQ(contact->ActiveCrumples(), 1);
}

// On a replica the ship body ignores the bites and the kill: the velocity, flares and the
// crumple's course still run, and the host's records change the blocks.
TEST_F(PlanetContactTest, ReplicaCrumpleMovesAndFlaresButChangesNoBlock) {
    NetAuthority::SetRole(NetRole::Client);
    ShipVoxelBody* ship = DropShip(10.0f);
    const int solid = ship->Grid()->Count();
    StepUntilTouch(ship);
    ASSERT_TRUE(contact->IsCrumpling(ship));
    EXPECT_NEAR(ship->Body()->LinearVelocity().y, -8.5f, 1e-4f);
    for (int i = 0; i < 25; ++i) scene->RunFixedStep();
    EXPECT_GE(FlaresOf(2.0f).size(), 4u);
    EXPECT_EQ(ship->Grid()->Count(), solid);
    EXPECT_FALSE(ship->IsDestroyed());
    // The time limit ended the crumple all the same; the ship, still whole and touching,
    // begins another until the host's kill arrives.
    EXPECT_EQ(started.size(), 2u);
}

class PlanetContactWreckageTest : public PlanetContactTest {
protected:
    void SetUp() override {
        PlanetContactTest::SetUp();
        pool = scene->CreateObject("DebrisPool")->AddComponent<DebrisPool>();
    }
    DebrisPool* pool = nullptr;
};

TEST_F(PlanetContactWreckageTest, ChunkShattersWithAFlare) {
    GameObject* go = scene->CreateObject("Chunk");
    go->SetLayer(Layers::Ship);
    go->transform().SetPosition(Vec3(0.0f, Radius + 0.6f, 0.0f));
    auto* chunk = go->AddComponent<VoxelChunk>();
    chunk->Initialize(ShipBlueprint::FromRows("Chunk", {"HH"})->ToGrid(), 0.5f, 0.94f, {}, nullptr,
                      Tessaron::VoxelSystem::ChunkSettings::Default);
    chunk->Body()->SetLinearVelocity(Vec3(0.0f, -4.0f, 0.0f));
    for (int i = 0; i < 20 && !chunk->IsShattered(); ++i) scene->RunFixedStep();
    EXPECT_TRUE(chunk->IsShattered());
    const std::vector<Flare> f = FlaresOf(1.4f);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_GT(f[0].direction.y, 0.0f);  // against the chunk's fall
    EXPECT_GE(pool->ActiveCount(), 2);
}

TEST_F(PlanetContactWreckageTest, EnergyCubesBounceAndOthersAreLit) {
    struct Case {
        VoxelType type;
        bool lit;
    };
    for (const Case& c : {Case{VoxelType::Energy, false}, Case{VoxelType::Shell, true}, Case{VoxelType::Crew, true}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const int bouncesBefore = pool->EnergyBounces();
        DebrisPiece* cube = pool->Spawn(Vec3(0.0f, Radius + 0.5f, 0.0f), Quat(1, 0, 0, 0), 0.5f, nullptr,
                                        Vec3(0.0f, -5.0f, 0.0f), Vec3(0.0f), Vec3(0, 1, 0), 0.0f, c.type, nullptr);
        bool touched = false;
        for (int i = 0; i < 20 && !touched; ++i) {
            scene->RunFixedStep();
            touched = cube->popTime > 0.0f || pool->EnergyBounces() > bouncesBefore;
        }
        ASSERT_TRUE(touched);
        if (c.lit) {
            EXPECT_GE(cube->popTime - Time::FixedTime(), 0.05f - 1e-4f);
            EXPECT_LE(cube->popTime - Time::FixedTime(), 0.5f + 1e-4f);
            EXPECT_EQ(pool->EnergyBounces(), bouncesBefore);
        } else {
            EXPECT_FLOAT_EQ(cube->popTime, 0.0f);
            EXPECT_GT(cube->body->LinearVelocity().y, 0.0f);
        }
        pool->ReleaseAll();
    }
}

}  // namespace
