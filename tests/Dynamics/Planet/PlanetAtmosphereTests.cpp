#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Dynamics/Planet/PlanetAtmosphere.h"
#include "Dynamics/Planet/PlanetFlares.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Net/NetAuthority.h"
#include "Support/ShipFactory.h"
#include "Support/StagedMatch.h"
#include "VoxelSystem/VoxelGrid.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Core::MatchState;
using Tessaron::Net::NetAuthority;
using Tessaron::Net::NetRole;
using Tessaron::VoxelSystem::ShipVoxelBody;
using Tessaron::VoxelSystem::VoxelType;
using A = PlanetArchetype;

namespace {

TEST(PlanetAtmosphereSize, ThicknessAndDensityPerPlanet) {
    struct Case {
        PlanetType type;
        float thickness;
        bool dense;
    };
    const Case cases[] = {
        {PlanetCatalog::Standard(), 1.65f, false},
        {PlanetType(A::Terrestrial, 4, 5), 1.5f, false},
        {PlanetType(A::GasGiant, 10, 5), 4.9f, true},
        {PlanetType(A::NeutronStar, 3, 5), 1.2f, false},
        {PlanetType(A::NeutronStar, 10, 5), 1.2f, false},
    };
    auto scene = Scene::Load(nullptr);
    auto* air = PlanetAtmosphere::AttachTo(*scene->CreateObject("Planet"));
    for (const Case& c : cases) {
        air->Configure(c.type);
        EXPECT_NEAR(air->Thickness(), c.thickness, 1e-4f);
        EXPECT_NEAR(air->OuterRadius(), c.type.Radius() + c.thickness, 1e-4f);
        EXPECT_EQ(air->Dense(), c.dense);
    }
    air->Configure(PlanetCatalog::Standard());
    EXPECT_NEAR(air->OuterRadius(), 9.15f, 1e-4f);
}

// A planet at the origin with its air and flares, a running match and a row of hull around
// a core, held with its nearest blocks at a chosen distance above the planet.
class AtmosphereTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        GameObject* planet = scene->CreateObject("Planet");
        air = PlanetAtmosphere::AttachTo(*planet);
        air->Configure(PlanetCatalog::Standard());
        flares = planet->AddComponent<PlanetFlares>();
        match.reset();  // the old staging hands the view back first
        match = std::make_unique<Tessaron::Testing::StagedMatch>();
        match->SetState(MatchState::Running);
        PlanetAtmosphere::OnBounced.Subscribe([this](ShipVoxelBody* s) { bounced.push_back(s); });
    }
    void TearDown() override {
        scene.reset();
        NetAuthority::ResetStatics();
    }
    // The core sits `distance` from the centre on the +y axis, the hull row level with it and
    // the crew walled in above it (so no strip cuts a block off or lets the air in).
    ShipVoxelBody* AddShip(float distance, int seat = 0, std::initializer_list<std::string> rows = {"HHHHH", "HHCHH", "HHRHH"}) {
        ShipVoxelBody* s = Tessaron::Testing::MakeShip(*scene, rows, {"Ship", Vec3(0.0f, 100.0f, 0.0f), {}});
        PlaceAt(s, distance);
        match->SetShip(seat, s);
        return s;
    }
    void PlaceAt(ShipVoxelBody* s, float distance) {
        const Vec3 core = s->CellToWorld(*s->Grid()->CellsOfType(VoxelType::Core).begin());
        const Vec3 at = s->Body()->Position();
        s->Body()->SetPosition(at - core + Vec3(0.0f, distance, 0.0f));
        s->Body()->SetLinearVelocity(Vec3(0.0f));
    }
    int Solid(ShipVoxelBody* s) const { return s->Grid()->Count(); }

    std::unique_ptr<Scene> scene;
    PlanetAtmosphere* air = nullptr;
    PlanetFlares* flares = nullptr;
    std::unique_ptr<Tessaron::Testing::StagedMatch> match;
    std::vector<ShipVoxelBody*> bounced;
};


// Grazing and straight passes, in thin air and in a gas giant's, each one step after the
// first 0.15 s of the pass.
TEST_F(AtmosphereTest, BouncesShallowPassesAndDenseAirCatchesEverything) {
    struct Case {
        const char* what;
        PlanetType planet;
        float distance;  // of the nearest blocks' centres from the planet's centre
        Vec3 velocity, expected;
        int bounces;
    };
    const PlanetType gas(A::GasGiant, 10, 5);
    const float gasOuter = gas.Radius() + PlanetAtmosphere::ThicknessFor(gas);
    const Case cases[] = {
        {"straight fall goes through", PlanetCatalog::Standard(), 9.0f, Vec3(0, -20, 0), Vec3(0, -20, 0), 0},
        {"grazing at 20 in leaves at 10", PlanetCatalog::Standard(), 9.0f, Vec3(40, -20, 0), Vec3(40, 10, 0), 1},
        {"grazing at 4 in leaves at 3", PlanetCatalog::Standard(), 9.0f, Vec3(10, -4, 0), Vec3(10, 3, 0), 1},
        {"just too steep to graze", PlanetCatalog::Standard(), 9.0f, Vec3(10, -5.9f, 0), Vec3(10, -5.9f, 0), 0},
        {"inward 0.04 is no bounce", PlanetCatalog::Standard(), 9.0f, Vec3(10, -0.04f, 0), Vec3(10, -0.04f, 0), 0},
        {"outside the air", PlanetCatalog::Standard(), 9.5f, Vec3(40, -20, 0), Vec3(40, -20, 0), 0},
        {"dense: straight fall past a third", gas, gasOuter - 2.0f, Vec3(0, -10, 0), Vec3(0, 7.5f, 0), 1},
        {"dense: slow fall leaves at 6", gas, gasOuter - 2.0f, Vec3(0, -2, 0), Vec3(0, 6, 0), 1},
        {"dense: not yet a third in", gas, gasOuter - 1.0f, Vec3(0, -10, 0), Vec3(0, -10, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene = Scene::Load(nullptr);
        GameObject* planet = scene->CreateObject("Planet");
        air = PlanetAtmosphere::AttachTo(*planet);
        air->Configure(c.planet);
        flares = planet->AddComponent<PlanetFlares>();
        match.reset();  // the old staging hands the view back first
        match = std::make_unique<Tessaron::Testing::StagedMatch>();
        match->SetState(MatchState::Running);
        bounced.clear();
        PlanetAtmosphere::OnBounced.Subscribe([this](ShipVoxelBody* s) { bounced.push_back(s); });
        // A column: its one hull block, below the core, is the nearest, right on the +y axis.
        ShipVoxelBody* ship = AddShip(c.distance + 0.5f, 0, {"C", "R", "H"});
        for (int i = 0; i < 8; ++i) scene->RunFixedStep();  // past the first 0.15 s, at rest
        ASSERT_EQ(air->Bounces(), 0);
        PlaceAt(ship, c.distance + 0.5f);
        ship->Body()->SetLinearVelocity(c.velocity);
        scene->RunFixedStep();
        const Vec3 v = ship->Body()->LinearVelocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-3f);
        EXPECT_EQ(air->Bounces(), c.bounces);
        EXPECT_EQ(static_cast<int>(bounced.size()), c.bounces);
        if (c.bounces) {
            EXPECT_EQ(bounced.front(), ship);
            EXPECT_EQ(flares->Raised(), 1);
        }
    }
}

TEST_F(AtmosphereTest, BouncesAShipAtMostOncePer015Seconds) {
    ShipVoxelBody* ship = AddShip(9.5f, 0, {"C", "R", "H"});  // hull block at 9, shallow
    for (int i = 0; i < 8; ++i) scene->RunFixedStep();
    std::vector<int> steps;
    for (int i = 0; i < 25; ++i) {
        PlaceAt(ship, 9.5f);
        ship->Body()->SetLinearVelocity(Vec3(10.0f, -4.0f, 0.0f));
        const int before = air->Bounces();
        scene->RunFixedStep();
        if (air->Bounces() > before) steps.push_back(i);
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 8, 16, 24}));
    EXPECT_EQ(bounced.size(), 4u);
}

// Held in the deeper half: the first block after 0.5 s, the second 0.8 s later, then none
// until the pass ends; the nearest block goes first, the earlier cell of a tie.
TEST_F(AtmosphereTest, StripsTheNearestBlocksOfALingeringShipTwicePerPass) {
    ShipVoxelBody* ship = AddShip(8.4f);  // depth about 1, in the deeper half
    // Step number (from 1) and cell of each block the air took.
    std::vector<std::pair<int, Vec3i>> stripped;
    int step = 0;
    ship->OnVoxelDestroyed.Subscribe([&](Vec3i cell, auto) { stripped.push_back({step, cell}); });
    for (step = 1; step <= 150; ++step) {
        PlaceAt(ship, 8.4f);
        scene->RunFixedStep();
    }
    ASSERT_EQ(stripped.size(), 2u);
    // Each deep step counts itself: 25 steps of 0.02 s are the 0.5 s (one more for rounding).
    EXPECT_GE(stripped[0].first, 25);
    EXPECT_LE(stripped[0].first, 26);
    EXPECT_GE(stripped[1].first - stripped[0].first, 40);
    EXPECT_LE(stripped[1].first - stripped[0].first, 41);
    // The two inner blocks are equally near: the one earlier in x goes first.
    EXPECT_EQ(stripped[0].second, Vec3i(1, 0, 0));
    EXPECT_EQ(stripped[1].second, Vec3i(3, 0, 0));
    EXPECT_EQ(air->Strips(), 2);
    EXPECT_EQ(air->Bounces(), 0);

    // Out past the coarse test and back: a new pass.
    PlaceAt(ship, 30.0f);
    scene->RunFixedStep();
    EXPECT_EQ(air->SkimAt(0).strips, 0);
    for (int i = 0; i < 40; ++i) {
        PlaceAt(ship, 8.4f);
        scene->RunFixedStep();
    }
    EXPECT_EQ(stripped.size(), 3u);
    EXPECT_EQ(Solid(ship), 12);
}

TEST_F(AtmosphereTest, ShallowHalfDrainsDeepTime) {
    ShipVoxelBody* ship = AddShip(8.4f);
    for (int i = 0; i < 20; ++i) {  // 0.4 s deep
        PlaceAt(ship, 8.4f);
        scene->RunFixedStep();
    }
    EXPECT_NEAR(air->SkimAt(0).deepTime, 0.4f, 1e-4f);
    for (int i = 0; i < 10; ++i) {  // 0.2 s shallow
        PlaceAt(ship, 9.0f);
        scene->RunFixedStep();
    }
    EXPECT_NEAR(air->SkimAt(0).deepTime, 0.2f, 1e-4f);
    for (int i = 0; i < 14; ++i) {  // 0.28 s deep again: 0.48 in all
        PlaceAt(ship, 8.4f);
        scene->RunFixedStep();
    }
    EXPECT_EQ(air->Strips(), 0);
    PlaceAt(ship, 8.4f);
    scene->RunFixedStep();
    EXPECT_EQ(air->Strips(), 1);
}

TEST_F(AtmosphereTest, RaisedShieldHoldsOffStripsUntilItFalls) {
    ShipVoxelBody* ship = AddShip(8.4f);
    auto* shield = ship->gameObject().AddComponent<EnergyShield>();
    ASSERT_TRUE(shield->ActivatePulse(100.0f, 100.0f));
    for (int i = 0; i < 40; ++i) {
        PlaceAt(ship, 8.4f);
        scene->RunFixedStep();
    }
    EXPECT_EQ(air->Strips(), 0);
    EXPECT_EQ(Solid(ship), 15);
    EXPECT_NEAR(air->SkimAt(0).deepTime, 0.8f, 1e-4f);
    shield->Deactivate();
    PlaceAt(ship, 8.4f);
    scene->RunFixedStep();
    EXPECT_EQ(air->Strips(), 1);
    EXPECT_EQ(Solid(ship), 14);
}

TEST_F(AtmosphereTest, CoreOnlyShipIsIgnored) {
    ShipVoxelBody* ship = AddShip(8.4f, 0, {"R"});
    for (int i = 0; i < 60; ++i) {
        PlaceAt(ship, 8.4f);
        scene->RunFixedStep();
    }
    EXPECT_EQ(air->Strips(), 0);
    EXPECT_FLOAT_EQ(air->SkimAt(0).deepTime, 0.0f);
    EXPECT_FALSE(ship->IsDestroyed());
}

// The air acts only in a running match, on its first four ships; on a replica a strip is
// counted and flared but the block stays for the host's record to remove.
TEST_F(AtmosphereTest, MatchStateSeatAndReplicaGates) {
    struct Case {
        const char* what;
        MatchState state;
        bool replica;
        int seat;
        int strips, solidLeft;
    };
    const Case cases[] = {
        {"running host", MatchState::Running, false, 0, 1, 14},
        {"setup", MatchState::Setup, false, 0, 0, 15},
        {"round over", MatchState::RoundOver, false, 0, 0, 15},
        {"fourth seat", MatchState::Running, false, 3, 1, 14},
        {"fifth seat", MatchState::Running, false, 4, 0, 15},
        {"replica", MatchState::Running, true, 0, 1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        NetAuthority::SetRole(c.replica ? NetRole::Client : NetRole::Offline);
        match->SetState(c.state);
        ShipVoxelBody* ship = AddShip(8.4f, c.seat);
        const int flaresBefore = flares->Raised();
        for (int i = 0; i < 30; ++i) {
            PlaceAt(ship, 8.4f);
            scene->RunFixedStep();
        }
        EXPECT_EQ(air->Strips(), c.strips);
        EXPECT_EQ(flares->Raised() - flaresBefore, c.strips);
        EXPECT_EQ(Solid(ship), c.solidLeft);
    }
}

TEST_F(AtmosphereTest, NoMatchNoAir) {
    match.reset();
    ShipVoxelBody* ship = Tessaron::Testing::MakeShip(*scene, {"HHHHH", "HHCHH", "HHRHH"});
    PlaceAt(ship, 8.4f);
    for (int i = 0; i < 30; ++i) scene->RunFixedStep();
    EXPECT_EQ(air->Strips(), 0);
}

TEST_F(AtmosphereTest, BounceListenersAreClearedBeforeTheNextScene) {
    scene = Scene::Load(nullptr);
    int heard = 0;
    PlanetAtmosphere::OnBounced.Raise(nullptr);
    EXPECT_TRUE(bounced.empty());
    PlanetAtmosphere::OnBounced.Subscribe([&](ShipVoxelBody*) { ++heard; });
    PlanetAtmosphere::OnBounced.Raise(nullptr);
    EXPECT_EQ(heard, 1);
}

}  // namespace
