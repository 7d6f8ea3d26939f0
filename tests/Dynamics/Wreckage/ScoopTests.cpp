#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Wreckage/DebrisFixture.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "Net/NetAuthority.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/VoxelGrid.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Net::NetAuthority;
using Tessaron::Net::NetRole;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;
using Tessaron::VoxelSystem::ShipVoxelBody;
using Tessaron::VoxelSystem::VoxelType;

namespace {

constexpr float Dt = 0.02f;

// Three Energy blocks, thrusters and guns: a healthy ship that needs nothing. Cells x 0..2,
// y 0..7 (first row y 7); a cell's centre sits at ((x - 1) / 2, (y - 3.5) / 2) from the ship.
const std::initializer_list<std::string> Healthy = {
    "W.W", "W.W", "EEE", "HCH", "HCH", "HRH", "T.T", "T.T",
};
// No thrusters: crippled from the start (its guns are all there, so it has not lost any).
const std::initializer_list<std::string> Crippled = {
    "W.W", "W.W", "EEE", "HCH", "HCH", "HRH",
};
// Crippled and without a Core.
const std::initializer_list<std::string> Coreless = {
    "W.W", "W.W", "EEE", "HCH", "HCH", "HHH",
};
// One Energy block: low on energy at the default threshold.
const std::initializer_list<std::string> LowEnergy = {
    "W.W", "W.W", "HEH", "HCH", "HCH", "HRH", "T.T", "T.T",
};

struct Rig {
    ShipVoxelBody* ship = nullptr;
    ShipPower* power = nullptr;
    DebrisScoop* scoop = nullptr;

    Vec3 Centre() const { return ship->Body()->WorldCenterOfMass(); }
    // The world point of a cell of the grid as built (the grid does not grow in these tests
    // before it is used).
    Vec3 Cell(int x, int y) const { return ship->CellToWorld(Vec3i(x, y, 0)); }
};

class ScoopTest : public Tessaron::Testing::DebrisFixture {
protected:
    void SetUp() override {
        DebrisFixture::SetUp();
        pool = MakePool();
    }
    void TearDown() override { NetAuthority::ResetStatics(); }

    // The energy component and the scoop sit on the ship before it is built, as on the ship
    // template, so both hear the build.
    Rig Make(std::initializer_list<std::string> rows, Vec3 position = Vec3(0.0f), const std::string& name = "Ship P1") {
        Rig rig;
        ShipOptions options;
        options.name = name;
        options.position = position;
        options.beforeBuild = [&](ShipVoxelBody& s) {
            rig.power = s.gameObject().AddComponent<ShipPower>();
            rig.scoop = s.gameObject().AddComponent<DebrisScoop>();
        };
        rig.ship = MakeShip(*scene, rows, options);
        return rig;
    }

    void Reload() {
        NetAuthority::ResetStatics();
        scene.reset();
        scene = Tessaron::Engine::Scene::Load(nullptr);
        pool = MakePool();
    }

    DebrisPiece* SpawnFrom(VoxelType type, Vec3 position, RigidBody* source) {
        return pool->Spawn(position, Quat(1, 0, 0, 0), 0.5f, nullptr, Vec3(0.0f), Vec3(0.0f), Vec3(1, 0, 0), 0.0f,
                           type, source);
    }

    // A cube a ship's own block leaves, placed by hand: shed by the ship's body and, for
    // Energy, tagged with its owner and socket, as the ship's loss of a block does.
    DebrisPiece* Shed(const Rig& owner, VoxelType type, Vec3 position, Vec3i socket) {
        DebrisPiece* cube = SpawnFrom(type, position, owner.ship->Body());
        if (type == VoxelType::Energy) DebrisPool::TagOrigin(cube, owner.ship, socket);
        return cube;
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene->RunFixedStep();
    }
    void StepUntil(float time) {
        while (Time::FixedTime() < time) scene->RunFixedStep();
    }
    // Ages every cube spawned so far past the arm delay without any step scooping them: the
    // steps run before the cubes exist.
    void ArmClock() { StepUntil(0.7f); }
};

// ----- tables -----

TEST(ScoopTables, KindsAndGraftTypes) {
    struct Case {
        VoxelType type;
        bool scoopable;
        VoxelType graft;
    };
    const Case cases[] = {
        {VoxelType::Empty, false, VoxelType::Empty},       {VoxelType::Shell, false, VoxelType::Empty},
        {VoxelType::Crew, true, VoxelType::SlaveCrew},     {VoxelType::Energy, true, VoxelType::Empty},
        {VoxelType::Weapon, true, VoxelType::Weapon},      {VoxelType::Thruster, true, VoxelType::Thruster},
        {VoxelType::Core, true, VoxelType::Core},          {VoxelType::SlaveCrew, true, VoxelType::SlaveCrew},
        {static_cast<VoxelType>(42), false, VoxelType::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(DebrisScoop::IsScoopable(c.type), c.scoopable);
        EXPECT_EQ(DebrisScoop::GraftTypeFor(c.type), c.graft);
    }
}

TEST(ScoopTables, PullAtFallsLinearlyToTheRange) {
    struct Case {
        float distance, range, acceleration, expected;
    };
    const Case cases[] = {
        {0.0f, 10.0f, 20.0f, 20.0f}, {-3.0f, 10.0f, 20.0f, 20.0f}, {2.5f, 10.0f, 20.0f, 15.0f},
        {9.0f, 10.0f, 20.0f, 2.0f},  {10.0f, 10.0f, 20.0f, 0.0f},  {11.0f, 10.0f, 20.0f, 0.0f},
        {1.0f, 0.0f, 20.0f, 0.0f},   {1.0f, -5.0f, 20.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " in " << c.range);
        EXPECT_NEAR(DebrisScoop::PullAt(c.distance, c.range, c.acceleration), c.expected, 1e-5f);
    }
}

TEST_F(ScoopTest, DefaultsSetPullAndShapeFollowTheGrid) {
    Rig rig = Make(Healthy);
    DebrisScoop& s = *rig.scoop;
    EXPECT_FLOAT_EQ(s.ArmDelay(), 0.6f);
    EXPECT_FLOAT_EQ(s.OwnDebrisDelay(), 3.0f);
    EXPECT_FLOAT_EQ(s.PullRange(), 9.0f);
    EXPECT_FLOAT_EQ(s.WeakestDriftRange(), 90.0f);
    s.SetPull(-1.0f, 12.0f);
    EXPECT_FLOAT_EQ(s.PullRange(), 0.0f);
    EXPECT_FLOAT_EQ(s.PullAcceleration(), 12.0f);

    // Half the 3 x 8 diagonal plus three cells of reach, at half a unit a cell.
    EXPECT_NEAR(s.BoundingRadius(), 0.5f * std::sqrt(73.0f) / 2.0f + 1.5f, 1e-5f);
    EXPECT_FALSE(s.HasLostGuns());
    ASSERT_EQ(DebrisScoop::Active().size(), 1u);

    // Losing a gun tells the scoop at the rebuild; disabling leaves the active list.
    rig.ship->DestroyVoxel(Vec3i(0, 7, 0), rig.Cell(0, 7));
    EXPECT_TRUE(s.HasLostGuns());
    s.SetEnabled(false);
    EXPECT_TRUE(DebrisScoop::Active().empty());
    s.SetEnabled(true);
    EXPECT_EQ(DebrisScoop::Active().size(), 1u);
}

// ----- takes -----

TEST_F(ScoopTest, TakesWhatTheShipCanUse) {
    struct Case {
        const char* name;
        std::initializer_list<std::string> rows;
        VoxelType cube;
        bool taken;
        int energy, grafted, slaveCrew;
        VoxelType placed;  // the block that lands beside the hull
    };
    const Case cases[] = {
        {"energy with a Core", Healthy, VoxelType::Energy, true, 1, 0, 0, VoxelType::Empty},
        {"energy without a Core", Coreless, VoxelType::Energy, false, 0, 0, 0, VoxelType::Empty},
        {"crew comes aboard as slave crew", Healthy, VoxelType::Crew, true, 0, 1, 1, VoxelType::SlaveCrew},
        {"slave crew", Healthy, VoxelType::SlaveCrew, true, 0, 1, 1, VoxelType::SlaveCrew},
        {"weapon", Healthy, VoxelType::Weapon, true, 0, 1, 0, VoxelType::Weapon},
        {"thruster", Healthy, VoxelType::Thruster, true, 0, 1, 0, VoxelType::Thruster},
        {"core refused by a ship with one", Healthy, VoxelType::Core, false, 0, 0, 0, VoxelType::Empty},
        {"core taken by a ship without", Coreless, VoxelType::Core, true, 0, 1, 0, VoxelType::Core},
        {"shell is no pickup", Healthy, VoxelType::Shell, false, 0, 0, 0, VoxelType::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        Rig rig = Make(c.rows);
        // The empty cell just right of the hull's middle row.
        const Vec3 beside = rig.Cell(3, 3);
        DebrisPiece* cube = SpawnStill(c.cube, beside);
        const int blocksBefore = rig.ship->Grid()->Count();

        // Not before the cube is armed...
        StepUntil(0.5f);
        EXPECT_TRUE(cube->live);
        EXPECT_EQ(rig.ship->Grid()->Count(), blocksBefore);
        // ...and then at once.
        StepUntil(0.7f);
        EXPECT_EQ(!cube->live, c.taken);
        EXPECT_EQ(rig.scoop->EnergyScooped(), c.energy);
        EXPECT_EQ(rig.scoop->VoxelsGrafted(), c.grafted);
        EXPECT_EQ(rig.scoop->SlaveCrewTaken(), c.slaveCrew);
        EXPECT_EQ(rig.ship->Grid()->Count(), blocksBefore + c.grafted);
        Vec3i cell;
        rig.ship->WorldToCell(beside, cell);
        EXPECT_EQ(rig.ship->Grid()->TypeAt(cell), c.placed);
        if (!c.taken) {
            EXPECT_EQ(cube->body->Position(), beside);  // left where it is, not pulled either
        }
    }
}

TEST_F(ScoopTest, EnergyRestoresALostBlockThenGivesBonus) {
    Rig rig = Make(Healthy);
    // A lost Energy block, its cube swept away, so the next energy makes it good.
    rig.ship->DestroyVoxel(Vec3i(1, 5, 0), rig.Cell(1, 5));
    pool->ReleaseAll();
    ASSERT_EQ(rig.power->EnergyCount(), 2);
    std::vector<bool> absorbed;
    rig.power->OnEnergyAbsorbed.Subscribe([&](bool restored) { absorbed.push_back(restored); });

    SpawnStill(VoxelType::Energy, rig.Cell(3, 3));
    StepUntil(0.7f);
    EXPECT_EQ(rig.power->RestoredEnergy(), 1);
    SpawnStill(VoxelType::Energy, rig.Cell(3, 3));
    StepUntil(1.4f);
    EXPECT_EQ(rig.power->BonusEnergy(), 1);
    EXPECT_EQ(absorbed, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.scoop->EnergyScooped(), 2);
    EXPECT_EQ(rig.scoop->EnergyReclaimed(), 0);  // loose energy never goes into a socket
}

TEST_F(ScoopTest, OwnEnergyReturnsToItsSocketOnlyForItsOwnerAndOnlyLate) {
    Rig a = Make(Healthy, Vec3(0.0f), "Ship P1");
    // B's left column stands two cells right of A's right column.
    Rig b = Make(Healthy, Vec3(2.0f, 0.0f, 0.0f), "Ship P2");
    const Vec3i socket(2, 5, 0);
    a.ship->DestroyVoxel(socket, a.Cell(2, 5));
    pool->ReleaseAll();

    // Shed by the owner's body and tagged with its socket; it lies in the gap between the
    // two hulls, within the reach of both.
    DebrisPiece* cube = Shed(a, VoxelType::Energy, a.Cell(3, 5), socket);

    StepUntil(1.4f);
    EXPECT_TRUE(cube->live);  // armed for others, but the owner's own energy waits 1.5 s
    StepUntil(1.6f);
    EXPECT_FALSE(cube->live);
    EXPECT_EQ(a.scoop->EnergyScooped(), 1);
    EXPECT_EQ(a.scoop->EnergyReclaimed(), 1);
    EXPECT_EQ(a.ship->Grid()->TypeAt(socket), VoxelType::Energy);
    EXPECT_EQ(a.power->BonusEnergy(), 0);
    EXPECT_EQ(b.scoop->EnergyScooped(), 0);
}

TEST_F(ScoopTest, AShipsLostEnergyBlockFliesOffAndIsRecalledAfterTheOwnEnergyDelay) {
    // The whole path of a fight: the block is shot away, its cube thrown off by the loss, and
    // nothing placed by hand. The other ship sits close enough to reach for it.
    Rig a = Make(Healthy, Vec3(0.0f), "Ship P1");
    Rig b = Make(Healthy, Vec3(6.0f, 0.0f, 0.0f), "Ship P2");
    // A corner cell of the Energy row: no crew beside it dies with it.
    const Vec3i socket(0, 5, 0);
    a.ship->DestroyVoxel(socket, a.Cell(0, 5));
    ASSERT_EQ(pool->ActiveCount(), 1);
    DebrisPiece* cube = pool->Active().front();
    ASSERT_EQ(cube->type, VoxelType::Energy);
    ASSERT_EQ(cube->source.Get(), a.ship->Body());  // the game's cube: shed by the ship's own body
    ASSERT_EQ(cube->LiveOwner(), a.ship);

    float takenAt = -1.0f;
    a.scoop->OnScooped.Subscribe([&](VoxelType, Vec3) { takenAt = Time::FixedTime(); });
    StepUntil(5.0f);
    ASSERT_FALSE(cube->live);
    // Own energy keeps its own 1.5 s wait, not the 3 s that the ship's other wreckage waits.
    EXPECT_GE(takenAt, a.scoop->OwnEnergyDelay());
    EXPECT_LT(takenAt, a.scoop->OwnDebrisDelay());
    EXPECT_EQ(a.scoop->EnergyReclaimed(), 1);
    EXPECT_EQ(a.ship->Grid()->TypeAt(socket), VoxelType::Energy);
    EXPECT_EQ(b.scoop->EnergyScooped(), 0);
}

TEST_F(ScoopTest, AnotherShipsEnergyIsLeftAloneUntilItsOwnerDies) {
    // Beyond the owner's recall of its own energy.
    Rig a = Make(Healthy, Vec3(-40.0f, 0.0f, 0.0f), "Ship P1");
    Rig b = Make(Healthy, Vec3(0.0f), "Ship P2");
    DebrisPiece* cube = Shed(a, VoxelType::Energy, b.Cell(3, 3), Vec3i(1, 5, 0));

    StepUntil(4.0f);
    EXPECT_TRUE(cube->live);
    EXPECT_EQ(b.scoop->EnergyScooped(), 0);

    a.ship->Kill();
    ASSERT_TRUE(a.ship->IsDestroyed());
    scene->RunFixedStep();
    EXPECT_FALSE(cube->live);
    EXPECT_EQ(b.scoop->EnergyScooped(), 1);
    EXPECT_EQ(b.power->BonusEnergy(), 1);  // another ship's energy is bonus, never a socket
    EXPECT_EQ(b.scoop->EnergyReclaimed(), 0);
}

TEST_F(ScoopTest, OwnDebrisWaitsLongerThanAnyoneElsesDebris) {
    struct Case {
        const char* name;
        bool shedByTaker;
        float notBy, takenBy;
    };
    const Case cases[] = {
        {"another ship's debris arms after 0.6 s", false, 0.5f, 0.7f},
        {"its own debris after 3 s", true, 2.9f, 3.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        Rig taker = Make(Healthy, Vec3(0.0f), "Ship P1");
        Rig other = Make(Healthy, Vec3(-30.0f, 0.0f, 0.0f), "Ship P2");
        RigidBody* source = c.shedByTaker ? taker.ship->Body() : other.ship->Body();
        DebrisPiece* cube = SpawnFrom(VoxelType::Thruster, taker.Cell(3, 3), source);
        StepUntil(c.notBy);
        EXPECT_TRUE(cube->live);
        StepUntil(c.takenBy);
        EXPECT_FALSE(cube->live);
        EXPECT_EQ(taker.scoop->VoxelsGrafted(), 1);
    }
}

TEST_F(ScoopTest, ATakeRunsInOrderPoolShipShipEventThenStaticEvent) {
    struct Case {
        VoxelType cube;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {VoxelType::Crew, {"grafted", "ship", "any"}},
        {VoxelType::Energy, {"energy", "ship", "any"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cube));
        Reload();
        Rig rig = Make(Healthy);
        const Vec3 beside = rig.Cell(3, 3);
        DebrisPiece* cube = SpawnStill(c.cube, beside);
        std::vector<std::string> log;
        auto note = [&](const char* what) {
            EXPECT_FALSE(cube->live) << what << " before the cube left the pool";
            log.emplace_back(what);
        };
        rig.ship->OnVoxelGrafted.Subscribe([&](Vec3i, VoxelType) { note("grafted"); });
        rig.power->OnEnergyAbsorbed.Subscribe([&](bool) { note("energy"); });
        rig.scoop->OnScooped.Subscribe([&](VoxelType type, Vec3 at) {
            EXPECT_EQ(type, c.cube);
            EXPECT_EQ(at, beside);
            note("ship");
        });
        DebrisScoop::OnAnyScooped.Subscribe([&](ShipVoxelBody* ship, VoxelType type, Vec3 at) {
            EXPECT_EQ(ship, rig.ship);
            EXPECT_EQ(type, c.cube);
            EXPECT_EQ(at, beside);
            note("any");
        });
        StepUntil(0.7f);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(ScoopTest, StaticStateIsClearedBeforeTheNextScene) {
    Make(Healthy);
    int heard = 0;
    DebrisScoop::OnAnyScooped.Subscribe([&](ShipVoxelBody*, VoxelType, Vec3) { ++heard; });
    Reload();
    EXPECT_TRUE(DebrisScoop::Active().empty());
    EXPECT_FALSE(DebrisScoop::OnAnyScooped.HasSubscribers());
}

// ----- pulls -----

// How hard one step pulled a still cube toward a still ship, from its velocity.
float PulledToward(const DebrisPiece& cube, Vec3 centre, Vec3 from) {
    const Vec2 v(cube.body->LinearVelocity());
    const Vec2 toShip = glm::normalize(Vec2(centre) - Vec2(from));
    return glm::dot(v, toShip) / Dt;
}

TEST_F(ScoopTest, ACrippledShipPullsByKindRangeAndStrength) {
    // Crippled (no thrusters), with a Core, not low on energy, alone: it pulls what it can
    // use with the base pull, weapon cubes with the weapon pull, never a Core.
    const float hull = 0.5f * std::sqrt(9.0f + 36.0f) / 2.0f;  // half the 3 x 6 diagonal
    struct Case {
        VoxelType cube;
        float beyond;  // distance past the hull circle
        float range, acceleration;  // before the boost; 0: no pull
    };
    const Case cases[] = {
        {VoxelType::Thruster, 1.5f, 9.0f, 18.0f},  {VoxelType::Thruster, 5.0f, 9.0f, 18.0f},
        {VoxelType::Thruster, 9.6f, 9.0f, 18.0f},  {VoxelType::Thruster, 10.5f, 0.0f, 0.0f},
        {VoxelType::Crew, 4.0f, 9.0f, 18.0f},      {VoxelType::Energy, 4.0f, 9.0f, 18.0f},
        {VoxelType::Weapon, 4.0f, 22.0f, 40.0f},   {VoxelType::Weapon, 20.0f, 22.0f, 40.0f},
        {VoxelType::Core, 4.0f, 0.0f, 0.0f},       {VoxelType::Shell, 4.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.cube) << " at " << c.beyond);
        Reload();
        Rig rig = Make(Crippled);
        ArmClock();
        ASSERT_TRUE(rig.ship->IsCrippled());
        const Vec3 centre = rig.Centre();
        const Vec3 at = centre + Vec3(hull + c.beyond, 0.0f, 0.0f);
        DebrisPiece* cube = SpawnStill(c.cube, at);
        cube->spawnTime = -10.0f;  // long armed
        scene->RunFixedStep();
        const float expected = c.range > 0.0f
                                   ? DebrisScoop::AttractionBoost * c.acceleration *
                                         (1.0f - c.beyond / (DebrisScoop::AttractionBoost * c.range))
                                   : 0.0f;
        EXPECT_NEAR(PulledToward(*cube, centre, at), expected, 0.02f * expected + 1e-3f);
        EXPECT_EQ(rig.scoop->PullingCount(), c.range > 0.0f ? 1 : 0);
        EXPECT_TRUE(cube->live);
    }
}

TEST_F(ScoopTest, WhoPullsWhatByNeed) {
    struct Case {
        const char* name;
        std::initializer_list<std::string> rows;
        bool loseAGun;
        VoxelType cube;
        float range, acceleration;  // 0: no pull
    };
    const Case cases[] = {
        {"a healthy ship pulls no block", Healthy, false, VoxelType::Thruster, 0.0f, 0.0f},
        {"nor energy", Healthy, false, VoxelType::Energy, 0.0f, 0.0f},
        {"low on energy pulls energy harder", LowEnergy, false, VoxelType::Energy, 18.0f, 34.0f},
        {"but no blocks", LowEnergy, false, VoxelType::Crew, 0.0f, 0.0f},
        {"a ship that lost guns pulls weapons", Healthy, true, VoxelType::Weapon, 22.0f, 40.0f},
        {"and nothing else", Healthy, true, VoxelType::Thruster, 0.0f, 0.0f},
        {"crippled without a Core: no energy", Coreless, false, VoxelType::Energy, 0.0f, 0.0f},
        {"but a Core", Coreless, false, VoxelType::Core, 9.0f, 18.0f},
    };
    const float beyond = 6.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        Rig rig = Make(c.rows);
        if (c.loseAGun) {
            rig.ship->DestroyVoxel(Vec3i(0, 7, 0), rig.Cell(0, 7));
            pool->ReleaseAll();
        }
        const float hull = rig.scoop->BoundingRadius() - 1.5f;
        const Vec3 centre = rig.Centre();
        const Vec3 at = centre + Vec3(0.0f, -(hull + beyond), 0.0f);  // behind the ship
        DebrisPiece* cube = SpawnStill(c.cube, at);
        cube->spawnTime = -10.0f;
        scene->RunFixedStep();
        const float expected = c.range > 0.0f
                                   ? DebrisScoop::AttractionBoost * c.acceleration *
                                         (1.0f - beyond / (DebrisScoop::AttractionBoost * c.range))
                                   : 0.0f;
        EXPECT_EQ(rig.scoop->PullsCube(c.cube, DebrisScoop::GraftTypeFor(c.cube)), c.range > 0.0f);
        EXPECT_NEAR(PulledToward(*cube, centre, at), expected, 0.02f * expected + 1e-3f);
    }
}

TEST_F(ScoopTest, AGunlessPairSharesAnEquidistantWeaponCubeButOtherwiseOnlyTheNearerPulls) {
    Rig a = Make(Healthy, Vec3(-10.0f, 0.0f, 0.0f), "Ship P1");
    Rig b = Make(Healthy, Vec3(10.0f, 0.0f, 0.0f), "Ship P2");
    for (Rig* r : {&a, &b}) {
        r->ship->DestroyVoxel(Vec3i(0, 7, 0), r->Cell(0, 7));
        r->ship->DestroyVoxel(Vec3i(2, 7, 0), r->Cell(2, 7));
    }
    pool->ReleaseAll();
    ASSERT_TRUE(a.scoop->HasLostGuns());
    ASSERT_TRUE(b.scoop->HasLostGuns());
    ASSERT_EQ(DebrisScoop::WeakestShip(), nullptr);

    const float y = a.Centre().y;
    DebrisPiece* middle = SpawnStill(VoxelType::Weapon, Vec3(0.0f, y, 0.0f));
    middle->spawnTime = -10.0f;
    scene->RunFixedStep();
    EXPECT_EQ(a.scoop->PullingCount(), 1);
    EXPECT_EQ(b.scoop->PullingCount(), 1);
    EXPECT_NEAR(middle->body->LinearVelocity().x, 0.0f, 1e-4f);

    pool->ReleaseAll();
    DebrisPiece* nearA = SpawnStill(VoxelType::Weapon, Vec3(-1.0f, y, 0.0f));
    nearA->spawnTime = -10.0f;
    scene->RunFixedStep();
    EXPECT_EQ(a.scoop->PullingCount(), 1);
    EXPECT_EQ(b.scoop->PullingCount(), 0);
    EXPECT_LT(nearA->body->LinearVelocity().x, 0.0f);
}

TEST_F(ScoopTest, TheClearlyWeakestShipAloneDrawsLooseEnergyFromAfar) {
    // Enough plain hull that one Shell block is worth little of the whole.
    const std::initializer_list<std::string> wide = {
        "HHW.WHH", "HHW.WHH", "HHEEEHH", "HHHCHHH", "HHHCHHH", "HHHRHHH", "HHT.THH", "HHT.THH",
    };
    Rig a = Make(wide, Vec3(-20.0f, 0.0f, 0.0f), "Ship P1");
    Rig b = Make(wide, Vec3(20.0f, 0.0f, 0.0f), "Ship P2");
    scene->RunFixedStep();
    EXPECT_EQ(DebrisScoop::WeakestShip(), nullptr);  // equal ships

    // A small loss stays within the margin...
    a.ship->DestroyVoxel(Vec3i(0, 2, 0), a.Cell(0, 2));
    pool->ReleaseAll();
    ASSERT_LT(b.ship->ConditionLeft() - a.ship->ConditionLeft(), DebrisScoop::WeakerMargin);
    scene->RunFixedStep();
    EXPECT_EQ(DebrisScoop::WeakestShip(), nullptr);

    // ...losing its guns does not.
    for (Vec3i gun : {Vec3i(2, 7, 0), Vec3i(4, 7, 0), Vec3i(2, 6, 0), Vec3i(4, 6, 0)})
        a.ship->DestroyVoxel(gun, a.ship->CellToWorld(gun));
    pool->ReleaseAll();
    ASSERT_GE(b.ship->ConditionLeft() - a.ship->ConditionLeft(), DebrisScoop::WeakerMargin);
    scene->RunFixedStep();
    EXPECT_EQ(DebrisScoop::WeakestShip(), a.scoop);
    EXPECT_TRUE(a.scoop->IsWeakest());
    EXPECT_TRUE(a.scoop->TakesLooseEnergy());
    EXPECT_FALSE(b.scoop->PullsCube(VoxelType::Energy, VoxelType::Empty));

    // Loose energy 30 units past A's hull circle, 50 from B, and energy another living ship
    // owns, which nobody pulls.
    const float hull = a.scoop->BoundingRadius() - 1.5f;
    const Vec3 centre = a.Centre();
    const Vec3 at = centre + Vec3(0.0f, hull + 30.0f, 0.0f);
    ASSERT_LT(at.y, 54.0f);
    DebrisPiece* loose = SpawnStill(VoxelType::Energy, at);
    DebrisPiece* owned = Shed(b, VoxelType::Energy, centre + Vec3(0.0f, -(hull + 30.0f), 0.0f), Vec3i(1, 5, 0));
    loose->spawnTime = owned->spawnTime = -10.0f;
    scene->RunFixedStep();
    const float expected = 1.1f * 55.0f * (1.0f - 30.0f / (1.1f * 50.0f));
    EXPECT_NEAR(PulledToward(*loose, centre, at), expected, 0.02f * expected);
    EXPECT_EQ(glm::length(owned->body->LinearVelocity()), 0.0f);
    EXPECT_EQ(b.scoop->PullingCount(), 0);

    // With one ship left there is no weakest.
    Object::DestroyImmediate(&b.ship->gameObject());
    scene->RunFixedStep();
    EXPECT_EQ(DebrisScoop::WeakestShip(), nullptr);
}

TEST_F(ScoopTest, FarPullsReachAcrossTheArenaEdge) {
    Rig a = Make(Healthy, Vec3(-85.0f, 0.0f, 0.0f), "Ship P1");
    a.ship->DestroyVoxel(Vec3i(0, 7, 0), a.Cell(0, 7));
    pool->ReleaseAll();
    // 10 units the short way round (x -85 to 85 across the edge at 90).
    DebrisPiece* cube = SpawnStill(VoxelType::Weapon, Vec3(85.0f, a.Centre().y, 0.0f));
    cube->spawnTime = -10.0f;
    scene->RunFixedStep();
    EXPECT_EQ(a.scoop->PullingCount(), 1);
    EXPECT_GT(cube->body->LinearVelocity().x, 0.0f);  // toward the edge, not back across the arena
}

TEST_F(ScoopTest, LitCubesAreNeitherPulledNorTaken) {
    Rig rig = Make(Crippled);
    DebrisPiece* touching = SpawnStill(VoxelType::Thruster, rig.Cell(3, 3));
    DebrisPiece* far = SpawnStill(VoxelType::Thruster, rig.Centre() + Vec3(6.0f, 0.0f, 0.0f));
    ASSERT_TRUE(pool->TryIgnite(touching->body.Get(), 100.0f));
    ASSERT_TRUE(pool->TryIgnite(far->body.Get(), 100.0f));
    StepUntil(1.0f);
    EXPECT_TRUE(touching->live);
    EXPECT_TRUE(far->live);
    EXPECT_EQ(glm::length(far->body->LinearVelocity()), 0.0f);
    EXPECT_EQ(rig.scoop->VoxelsGrafted(), 0);
    EXPECT_EQ(rig.scoop->PullingCount(), 0);
}

// ----- the online client -----

TEST_F(ScoopTest, TheClientTakesNothingButStillPulls) {
    NetAuthority::SetRole(NetRole::Client);
    Rig rig = Make(Crippled);
    const Vec3 beside = rig.Cell(3, 3);
    DebrisPiece* touching = SpawnStill(VoxelType::Thruster, beside);
    DebrisPiece* far = SpawnStill(VoxelType::Thruster, rig.Centre() + Vec3(6.0f, 0.0f, 0.0f));
    int heard = 0;
    DebrisScoop::OnAnyScooped.Subscribe([&](ShipVoxelBody*, VoxelType, Vec3) { ++heard; });
    StepUntil(0.8f);
    EXPECT_TRUE(touching->live);
    EXPECT_EQ(touching->body->Position(), beside);
    EXPECT_LT(far->body->LinearVelocity().x, 0.0f);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(rig.scoop->VoxelsGrafted(), 0);

    // The host's word takes it.
    rig.scoop->Replay(VoxelType::Thruster, beside);
    EXPECT_FALSE(touching->live);
    EXPECT_EQ(rig.scoop->VoxelsGrafted(), 1);
    EXPECT_EQ(heard, 1);
}

TEST_F(ScoopTest, ReplayGivesTheTakeEvenWhenTheCubeIsGone) {
    NetAuthority::SetRole(NetRole::Client);
    Rig rig = Make(Healthy);
    std::vector<VoxelType> ship, any;
    rig.scoop->OnScooped.Subscribe([&](VoxelType t, Vec3) { ship.push_back(t); });
    DebrisScoop::OnAnyScooped.Subscribe([&](ShipVoxelBody* s, VoxelType t, Vec3) {
        EXPECT_EQ(s, rig.ship);
        any.push_back(t);
    });
    rig.scoop->Replay(VoxelType::Crew, rig.Cell(3, 3));
    rig.scoop->Replay(VoxelType::Energy, rig.Cell(-1, 3));
    EXPECT_EQ(rig.scoop->VoxelsGrafted(), 1);
    EXPECT_EQ(rig.scoop->SlaveCrewTaken(), 1);
    EXPECT_EQ(rig.scoop->EnergyScooped(), 1);
    EXPECT_EQ(rig.power->BonusEnergy(), 1);
    EXPECT_EQ(ship, (std::vector<VoxelType>{VoxelType::Crew, VoxelType::Energy}));
    EXPECT_EQ(any, ship);
}

TEST_F(ScoopTest, ReplayOfOwnEnergyPutsItBackInItsSocket) {
    NetAuthority::SetRole(NetRole::Client);
    Rig rig = Make(Healthy);
    const Vec3i socket(2, 5, 0);
    {
        NetAuthority::RemoteApplyScope replaying;
        rig.ship->DestroyVoxel(socket, rig.Cell(2, 5));
    }
    pool->ReleaseAll();
    DebrisPiece* cube = Shed(rig, VoxelType::Energy, rig.Cell(4, 5), socket);
    rig.scoop->Replay(VoxelType::Energy, rig.Cell(4, 5) + Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(cube->live);
    EXPECT_EQ(rig.scoop->EnergyReclaimed(), 1);
    EXPECT_EQ(rig.ship->Grid()->TypeAt(socket), VoxelType::Energy);
}

}  // namespace
