#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Planet/PlanetContact.h"
#include "Dynamics/Planet/PlanetFlares.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Ship/VoxelChunk.h"
#include "Dynamics/Weapons/AlienUfo.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/ShipBlueprint.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using namespace Tessaron::VoxelSystem;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

// Three by three, hull round one crew block: the hull spans 0.75 either side of the origin.
const std::initializer_list<std::string> Box = {"HHH", "HCH", "HHH"};
// Its shield: half the grid's diagonal plus the margin.
const float BoxShield = std::sqrt(18.0f) * 0.25f + 0.6f;
// Four wide, so that splash from the left middle block reaches only hull.
const std::initializer_list<std::string> WideBox = {"HHHH", "HHCH", "HHHH"};

ProjectileSpec Bolt(float damage) {
    ProjectileSpec s;
    s.damage = damage;
    s.lifetime = Mathf::Infinity;
    s.radius = 0.12f;
    s.selfHitGrace = 0.25f;
    s.wrapsArena = true;
    return s;
}

struct HitEvent {
    Vec3 point;
    Vec3 direction;
    bool missile;
};

class ProjectileHitTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        pool = ProjectilePool::GetOrCreate();
        Listen();
    }
    void TearDown() override { scene.reset(); }

    void Listen() {
        pool->OnProjectileHit.Subscribe([this](Vec3 p, Vec3 d) { events.push_back({p, d, false}); });
        // OnMissileHit follows its OnProjectileHit at once: mark that record.
        pool->OnMissileHit.Subscribe([this](Vec3, Vec3) { events.back().missile = true; });
        pool->OnProjectileFired.Subscribe([this](Vec3 p, Vec3 v) { launches.push_back({p, v}); });
    }

    ShipVoxelBody* Ship(const std::string& name, Vec3 at, std::initializer_list<std::string> rows = Box) {
        ShipOptions options;
        options.name = name;
        options.position = at;
        return MakeShip(*scene, rows, options);
    }
    float Health(ShipVoxelBody* ship, Vec3i cell) const {
        Voxel v;
        return ship->Grid()->TryGet(cell, v) ? v.health : 0.0f;
    }
    float HullLoss(ShipVoxelBody* ship) const {
        float lost = 0.0f;
        for (const Vec3i& c : ship->Grid()->CellsOfType(VoxelType::Shell)) lost += 30.0f - Health(ship, c);
        return lost + 30.0f * static_cast<float>(8 - static_cast<int>(ship->Grid()->CellsOfType(VoxelType::Shell).size()));
    }
    EnergyShield* RaiseShield(ShipVoxelBody* ship, float capacity) {
        auto* shield = ship->gameObject().AddComponent<EnergyShield>();
        shield->ActivatePulse(100.0f, capacity);
        return shield;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene->RunFixedStep();
    }
    // Steps until the shot has ended; the number of steps taken (limit + 1 when it never did).
    int StepsUntilEnded(Projectile* shot, int launchId, int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            scene->RunFixedStep();
            if (!shot->IsLive() || shot->LaunchId() != launchId) return i;
        }
        return limit + 1;
    }

    struct Launch {
        Vec3 position, velocity;
    };
    std::unique_ptr<Scene> scene;
    ProjectilePool* pool = nullptr;
    std::vector<HitEvent> events;
    std::vector<Launch> launches;
};

TEST(ProjectileSeam, ShiftTowardTheFarSideNearAnEdge) {
    EXPECT_FLOAT_EQ(Projectile::SeamShift(80.0f, 84.5f, 90.0f), -180.0f);
    EXPECT_FLOAT_EQ(Projectile::SeamShift(-84.5f, -80.0f, 90.0f), 180.0f);
    EXPECT_FLOAT_EQ(Projectile::SeamShift(-84.0f, 84.0f, 90.0f), 0.0f);
    EXPECT_FLOAT_EQ(Projectile::SeamShift(10.0f, 12.0f, 90.0f), 0.0f);
    // A span touching both margins (a tiny arena) takes the high edge's shift.
    EXPECT_FLOAT_EQ(Projectile::SeamShift(-5.5f, 5.5f, 6.0f), -12.0f);
}

TEST_F(ProjectileHitTest, BoltStrikesTheHullSplashesAndPushes) {
    ShipVoxelBody* target = Ship("Target", Vec3(5.0f, 0.0f, 0.0f), WideBox);
    ProjectileSpec spec = Bolt(6.0f);
    spec.splashFraction = 0.5f;
    spec.impactImpulse = 0.6f;
    Projectile* shot = pool->Fire(nullptr, Vec3(0.0f, 0.0f, 0.0f), Vec3(28.0f, 0.0f, 0.0f), spec);
    const int id = shot->LaunchId();
    EXPECT_LE(StepsUntilEnded(shot, id), 10);
    // The left middle block takes the hit, its three neighbours half of it.
    EXPECT_FLOAT_EQ(Health(target, {0, 1, 0}), 24.0f);
    EXPECT_FLOAT_EQ(Health(target, {0, 0, 0}), 27.0f);
    EXPECT_FLOAT_EQ(Health(target, {0, 2, 0}), 27.0f);
    EXPECT_FLOAT_EQ(Health(target, {1, 1, 0}), 27.0f);
    EXPECT_FLOAT_EQ(Health(target, {1, 0, 0}), 30.0f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].point.x, 5.0f - 1.0f, 1e-4f);
    EXPECT_FALSE(events[0].missile);
    EXPECT_GT(target->Body()->LinearVelocity().x, 0.0f);
}

TEST_F(ProjectileHitTest, LongSweepThroughManyBlocksStrikesTheNearest) {
    // 24 blocks in a row, made left to right; a bolt from the right crosses them all in one
    // step, so the cast meets more than it keeps, and the one kept first is the nearest.
    ShipVoxelBody* target = Ship("Row", Vec3(0.0f), {"HHHHHHHHHHHHHHHHHHHHHHHH"});
    Projectile* bolt = pool->Fire(nullptr, Vec3(7.0f, 0.0f, 0.0f), Vec3(-900.0f, 0.0f, 0.0f), Bolt(4.0f));
    Steps(2);
    EXPECT_FALSE(bolt->IsLive());
    EXPECT_FLOAT_EQ(Health(target, {23, 0, 0}), 26.0f);
    for (int x = 0; x < 23; ++x) EXPECT_FLOAT_EQ(Health(target, {x, 0, 0}), 30.0f) << x;
}

TEST_F(ProjectileHitTest, OwnShipIsSparedOnlyDuringTheGrace) {
    ShipVoxelBody* own = Ship("Own", Vec3(0.0f));
    // Fired from inside its own hull, heading out: the grace lets it leave.
    Projectile* shot = pool->Fire(own, Vec3(0.0f), Vec3(28.0f, 0.0f, 0.0f), Bolt(4.0f));
    Steps(3);
    EXPECT_TRUE(shot->IsLive());
    EXPECT_FLOAT_EQ(HullLoss(own), 0.0f);
    // Sent back after the grace, it strikes the ship that fired it.
    Steps(12);
    shot->SetVelocity(Vec3(-28.0f, 0.0f, 0.0f));
    EXPECT_LE(StepsUntilEnded(shot, shot->LaunchId()), 20);
    EXPECT_GT(HullLoss(own), 0.0f);
}

TEST_F(ProjectileHitTest, EnemyMissileTakesTheBoltBeforeTheShieldInFront) {
    ShipVoxelBody* shooter = Ship("Shooter", Vec3(-30.0f, 0.0f, 0.0f));
    ShipVoxelBody* enemy = Ship("Enemy", Vec3(10.0f, 0.0f, 0.0f));
    EnergyShield* shield = RaiseShield(enemy, 50.0f);
    ASSERT_NEAR(shield->Radius(), BoxShield, 1e-5f);
    // A shootable missile of the enemy's, sitting inside the rim of its shield.
    ProjectileSpec missileSpec = Bolt(10.0f);
    missileSpec.radius = 0.1f;
    missileSpec.hitPoints = 4.0f;
    Projectile* missile = pool->Fire(enemy, Vec3(8.7f, 0.0f, 0.0f), Vec3(0.0f), missileSpec);
    // The bolt's second step spans the shield's rim (8.34) and passes the missile.
    Projectile* bolt = pool->Fire(shooter, Vec3(8.0f, 0.0f, 0.0f), Vec3(28.0f, 0.0f, 0.0f), Bolt(4.0f));
    Steps(2);
    EXPECT_FALSE(bolt->IsLive());
    EXPECT_FALSE(missile->IsLive());
    EXPECT_EQ(shield->Absorbed(), 0);
    ASSERT_EQ(events.size(), 2u);
    // First the missile going down, then the crossing point on the bolt's path.
    EXPECT_TRUE(events[0].missile);
    EXPECT_NEAR(events[0].point.x, 8.7f, 1e-4f);
    EXPECT_FALSE(events[1].missile);
    EXPECT_NEAR(events[1].point.x, 8.56f, 1e-3f);
}

TEST_F(ProjectileHitTest, MissilesIgnoreMissilesAndShotsOfTheSameOwner) {
    ShipVoxelBody* a = Ship("A", Vec3(-30.0f, 0.0f, 0.0f));
    ShipVoxelBody* b = Ship("B", Vec3(30.0f, 0.0f, 0.0f));
    ProjectileSpec missileSpec = Bolt(10.0f);
    missileSpec.hitPoints = 4.0f;
    // A bolt of B's flies through B's own missile.
    Projectile* mineB = pool->Fire(b, Vec3(5.0f, 0.0f, 0.0f), Vec3(0.0f), missileSpec);
    Projectile* ownBolt = pool->Fire(b, Vec3(4.0f, 0.0f, 0.0f), Vec3(28.0f, 0.0f, 0.0f), Bolt(4.0f));
    // A missile of A's grazes another of B's, well apart from the first pair.
    Projectile* otherB = pool->Fire(b, Vec3(5.0f, 8.0f, 0.0f), Vec3(0.0f), missileSpec);
    Projectile* enemyMissile = pool->Fire(a, Vec3(4.0f, 8.3f, 0.0f), Vec3(28.0f, 0.0f, 0.0f), missileSpec);
    Steps(4);
    EXPECT_TRUE(mineB->IsLive());
    EXPECT_TRUE(otherB->IsLive());
    EXPECT_TRUE(ownBolt->IsLive());
    EXPECT_TRUE(enemyMissile->IsLive());
    EXPECT_TRUE(events.empty());
}

TEST_F(ProjectileHitTest, CollapsedShieldPassesTheRestOnToTheHull) {
    struct Case {
        float speed;
        bool sameStep;
    };
    // The rim lies 0.91 before the hull: a fast bolt covers both in one step, a slow one not.
    for (const Case c : {Case{60.0f, true}, Case{28.0f, false}}) {
        SCOPED_TRACE(c.speed);
        scene.reset();
        scene = Scene::Load(nullptr);
        pool = ProjectilePool::GetOrCreate();
        events.clear();
        Listen();
        ShipVoxelBody* enemy = Ship("Enemy", Vec3(10.0f, 0.0f, 0.0f));
        EnergyShield* shield = RaiseShield(enemy, 2.0f);
        // Starts just short of the rim (10 - 1.66 - 0.12 = 8.22).
        Projectile* bolt = pool->Fire(nullptr, Vec3(8.1f, 0.0f, 0.0f), Vec3(c.speed, 0.0f, 0.0f), Bolt(6.0f));
        Steps(2);
        EXPECT_FALSE(shield->IsActive());
        EXPECT_EQ(shield->Collapses(), 1);
        EXPECT_FLOAT_EQ(bolt->Spec().damage, 4.0f);
        EXPECT_EQ(!bolt->IsLive(), c.sameStep);
        Steps(5);
        EXPECT_FALSE(bolt->IsLive());
        EXPECT_FLOAT_EQ(Health(enemy, {0, 1, 0}), 26.0f);
        ASSERT_EQ(events.size(), 1u);
    }
}

TEST_F(ProjectileHitTest, ShotStartingInsideAShieldMeetsOnlyAnEnemyOne) {
    ShipVoxelBody* a = Ship("A", Vec3(-10.0f, 0.0f, 0.0f));
    ShipVoxelBody* b = Ship("B", Vec3(10.0f, 0.0f, 0.0f));
    EnergyShield* shieldA = RaiseShield(a, 50.0f);
    EnergyShield* shieldB = RaiseShield(b, 50.0f);
    // Inside B's bubble, heading for B's hull: absorbed at once, the hull untouched.
    Projectile* intruder = pool->Fire(a, Vec3(8.9f, 0.0f, 0.0f), Vec3(28.0f, 0.0f, 0.0f), Bolt(4.0f));
    // A's own bolt leaves A's bubble freely.
    Projectile* outgoing = pool->Fire(a, Vec3(-9.0f, 0.0f, 0.0f), Vec3(0.0f, 28.0f, 0.0f), Bolt(4.0f));
    Steps(2);
    EXPECT_FALSE(intruder->IsLive());
    EXPECT_EQ(shieldB->Absorbed(), 1);
    EXPECT_FLOAT_EQ(shieldB->CapacityLeft(), 46.0f);
    EXPECT_FLOAT_EQ(HullLoss(b), 0.0f);
    EXPECT_TRUE(outgoing->IsLive());
    EXPECT_EQ(shieldA->Absorbed(), 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].point.x, 8.9f, 1e-5f);
}

TEST_F(ProjectileHitTest, SaucerNearerThanTheHullTakesTheShotUnlessItFiredIt) {
    for (const bool fromUfo : {false, true}) {
        SCOPED_TRACE(fromUfo);
        scene.reset();
        scene = Scene::Load(nullptr);
        pool = ProjectilePool::GetOrCreate();
        events.clear();
        Listen();
        ShipVoxelBody* target = Ship("Target", Vec3(10.0f, 0.0f, 0.0f));
        auto* ufo = scene->CreateObject("AlienUfo")->AddComponent<AlienUfo>();
        ufo->BeginRound();
        ASSERT_TRUE(ufo->Appear());
        ufo->Teleport(Vec2(8.0f, 0.0f));
        ProjectileSpec spec = Bolt(4.0f);
        spec.fromUfo = fromUfo;
        // One step spans both the saucer's rim (7.18) and the hull (9.13).
        Projectile* bolt = pool->Fire(nullptr, Vec3(6.5f, 0.0f, 0.0f), Vec3(150.0f, 0.0f, 0.0f), spec);
        Steps(2);
        EXPECT_FALSE(bolt->IsLive());
        ASSERT_EQ(events.size(), 1u);
        if (!fromUfo) {
            EXPECT_FLOAT_EQ(ufo->Health(), 2.0f);
            EXPECT_FLOAT_EQ(HullLoss(target), 0.0f);
            EXPECT_NEAR(events[0].point.x, 8.0f - 0.82f, 1e-4f);
        } else {
            EXPECT_FLOAT_EQ(ufo->Health(), 6.0f);
            EXPECT_FLOAT_EQ(Health(target, {0, 1, 0}), 26.0f);
        }
    }
}

TEST_F(ProjectileHitTest, ShieldBeforeTheSaucerSoaksFirstAndTheSaucerTakesTheRest) {
    ShipVoxelBody* enemy = Ship("Enemy", Vec3(10.0f, 0.0f, 0.0f));
    EnergyShield* shield = RaiseShield(enemy, 1.0f);
    auto* ufo = scene->CreateObject("AlienUfo")->AddComponent<AlienUfo>();
    ufo->BeginRound();
    ASSERT_TRUE(ufo->Appear());
    ufo->Teleport(Vec2(9.5f, 0.0f));  // inside the bubble, in front of the hull
    Projectile* bolt = pool->Fire(nullptr, Vec3(8.0f, 0.0f, 0.0f), Vec3(60.0f, 0.0f, 0.0f), Bolt(4.0f));
    Steps(2);
    EXPECT_FALSE(bolt->IsLive());
    EXPECT_EQ(shield->Collapses(), 1);
    EXPECT_FLOAT_EQ(ufo->Health(), 3.0f);
    EXPECT_FLOAT_EQ(HullLoss(enemy), 0.0f);
}

TEST_F(ProjectileHitTest, BoltNearTheLeftEdgeHitsAHullStickingPastTheRightEdge) {
    // Centre just inside the right edge: the right column of blocks lies past x = 90.
    ShipVoxelBody* target = Ship("Target", Vec3(89.8f, 0.0f, 0.0f));
    Projectile* bolt = pool->Fire(nullptr, Vec3(-89.2f, 0.0f, 0.0f), Vec3(-28.0f, 0.0f, 0.0f), Bolt(4.0f));
    Steps(2);
    EXPECT_FALSE(bolt->IsLive());
    ASSERT_EQ(events.size(), 1u);
    // Where the hull really is: its right face at 89.8 + 0.75, beyond the seam.
    EXPECT_NEAR(events[0].point.x, 90.55f, 1e-3f);
    EXPECT_FLOAT_EQ(Health(target, {2, 1, 0}), 26.0f);
}

TEST_F(ProjectileHitTest, ChunkStruckByAShotShatters) {
    GameObject* go = scene->CreateObject("Chunk");
    go->SetLayer(Layers::Ship);
    go->transform().SetPosition(Vec3(5.0f, 0.0f, 0.0f));
    auto* chunk = go->AddComponent<VoxelChunk>();
    chunk->Initialize(ShipBlueprint::FromRows("Chunk", {"HH"})->ToGrid(), 0.5f, 0.94f, {}, nullptr,
                      ChunkSettings::Default);
    Projectile* bolt = pool->Fire(nullptr, Vec3(0.0f), Vec3(28.0f, 0.0f, 0.0f), Bolt(4.0f));
    EXPECT_LE(StepsUntilEnded(bolt, bolt->LaunchId()), 12);
    EXPECT_TRUE(chunk->IsShattered());
}

class PlanetHitTest : public ProjectileHitTest {
protected:
    void SetUp() override {
        ProjectileHitTest::SetUp();
        GameObject* go = scene->CreateObject("Planet");
        go->SetLayer(Layers::Planet);
        // Diameter 1 in the planet's own units: the applied planet's scale makes it its radius.
        go->AddComponent<SphereCollider>(Vec3(0.0f), 0.5f);
        go->AddComponent<PlanetContact>();
        planet = go->AddComponent<PlanetBody>();
        planet->Apply(PlanetType(PlanetArchetype::Reflective, 1, 5));  // radius 2.3
        flares = go->AddComponent<PlanetFlares>();
    }
    // Flies the shot into the planet again and again, sending it back after every bounce.
    int Contacts(Projectile* shot) {
        const int id = shot->LaunchId();
        int bounces = 0;
        for (int i = 0; i < 400 && shot->IsLive() && shot->LaunchId() == id; ++i) {
            scene->RunFixedStep();
            if (shot->Bounces() > bounces) {
                bounces = shot->Bounces();
                const Vec3 v = shot->Velocity();
                shot->SetVelocity(-v);
            }
        }
        return bounces;
    }
    PlanetBody* planet = nullptr;
    PlanetFlares* flares = nullptr;
};

TEST_F(PlanetHitTest, ReflectiveWorldMirrorsABoltThreeTimesThenTakesIt) {
    Projectile* bolt = pool->Fire(nullptr, Vec3(-8.0f, 0.0f, 0.0f), Vec3(28.0f, 0.0f, 0.0f), Bolt(4.0f));
    EXPECT_EQ(Contacts(bolt), 3);
    EXPECT_FALSE(bolt->IsLive());
    EXPECT_EQ(planet->Bounces(), 3);
    ASSERT_EQ(events.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        // Each bounce reports the surface normal, here straight back along -x.
        EXPECT_NEAR(events[static_cast<size_t>(i)].direction.x, -1.0f, 1e-4f);
        EXPECT_FALSE(events[static_cast<size_t>(i)].missile);
    }
    // The fourth contact is an impact, with its flare.
    EXPECT_NEAR(events[3].direction.x, 1.0f, 1e-4f);
    EXPECT_EQ(flares->Raised(), 1);
}

TEST_F(PlanetHitTest, BouncedBoltLeavesOutwardFromJustAboveTheSurface) {
    Projectile* bolt = pool->Fire(nullptr, Vec3(-6.0f, 1.0f, 0.0f), Vec3(28.0f, 0.0f, 0.0f), Bolt(4.0f));
    for (int i = 0; i < 20 && bolt->Bounces() == 0; ++i) scene->RunFixedStep();
    ASSERT_EQ(bolt->Bounces(), 1);
    const Vec3 v = bolt->Velocity();
    // Where the bounce put it, before that step's flight carried it on.
    const Vec3 at = bolt->Position() - v * 0.02f;
    EXPECT_NEAR(glm::length(Vec2(at)), 2.3f + 0.12f + 0.15f, 1e-4f);
    EXPECT_NEAR(glm::length(v), 28.0f, 1e-3f);
    EXPECT_GT(glm::dot(v, at), 0.0f);
}

TEST_F(PlanetHitTest, HomingShotAndPlainWorldNeverReflect) {
    ProjectileSpec homing = Bolt(4.0f);
    homing.homing = 90.0f;
    Projectile* missile = pool->Fire(nullptr, Vec3(-8.0f, 0.0f, 0.0f), Vec3(28.0f, 0.0f, 0.0f), homing);
    EXPECT_EQ(Contacts(missile), 0);
    EXPECT_FALSE(missile->IsLive());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].missile);

    planet->Apply(PlanetType(PlanetArchetype::Terrestrial, 1, 5));  // the same size, plain
    Projectile* bolt = pool->Fire(nullptr, Vec3(-8.0f, 0.0f, 0.0f), Vec3(28.0f, 0.0f, 0.0f), Bolt(4.0f));
    EXPECT_EQ(Contacts(bolt), 0);
    EXPECT_FALSE(bolt->IsLive());
    EXPECT_EQ(planet->Bounces(), 0);
    EXPECT_EQ(flares->Raised(), 2);
}

class BurstTest : public ProjectileHitTest {
protected:
    void SetUp() override {
        ProjectileHitTest::SetUp();
        field = BlastField::GetOrCreate();
        field->OnDetonated.Subscribe([this](Vec3 p, BlastSpec s) { blasts.push_back({p, s}); });
    }
    // A fresh scene whose pool holds at most `cap` live shots.
    void UseCappedPool(int cap) {
        scene.reset();
        scene = Scene::Load(nullptr);
        GameObject* holder = scene->CreateObject("ProjectilePool");
        holder->SetActive(false);
        auto* capped = holder->AddComponent<ProjectilePool>();
        capped->maxActive = cap;
        holder->SetActive(true);
        pool = capped;
        events.clear();
        launches.clear();
        Listen();
    }
    ProjectileSpec Orb() {
        auto* guns = scene->CreateObject("Guns")->AddComponent<ShipWeapons>();
        guns->SetPrimary(PrimaryWeapon::FusionOrb);
        return guns->SpecFor(1);
    }
    struct Blast {
        Vec3 position;
        BlastSpec spec;
    };
    BlastField* field = nullptr;
    std::vector<Blast> blasts;
};

TEST_F(BurstTest, OrbBurstsShortOfTheHullAndSparesItsOwner) {
    ShipVoxelBody* owner = Ship("Owner", Vec3(0.0f));
    ShipVoxelBody* enemy = Ship("Enemy", Vec3(3.0f, 0.0f, 0.0f));
    Projectile* orb = pool->Fire(owner, Vec3(0.9f, 0.0f, 0.0f), Vec3(12.6f, 0.0f, 0.0f), Orb());
    const size_t firedBefore = launches.size();
    EXPECT_LE(StepsUntilEnded(orb, orb->LaunchId()), 20);
    ASSERT_EQ(blasts.size(), 1u);
    // The hull's face at 2.25, then 0.3 back along the path.
    EXPECT_NEAR(blasts[0].position.x, 2.25f - 0.3f, 1e-3f);
    EXPECT_FLOAT_EQ(blasts[0].spec.damage, 64.0f);
    EXPECT_FLOAT_EQ(blasts[0].spec.radius, 5.0f);

    // Eight shrapnel shots at 45 degrees from one another, 0.25 out from the burst, at 18.
    ASSERT_EQ(launches.size() - firedBefore, 8u);
    const Vec3 centre = blasts[0].position;
    for (size_t i = 0; i < 8; ++i) {
        const Launch& l = launches[firedBefore + i];
        EXPECT_NEAR(glm::length(l.position - centre), 0.25f, 1e-4f);
        EXPECT_NEAR(glm::length(l.velocity), 18.0f, 1e-3f);
        const Launch& next = launches[firedBefore + (i + 1) % 8];
        const float cosine = glm::dot(l.velocity, next.velocity) / (18.0f * 18.0f);
        EXPECT_NEAR(cosine, std::cos(Mathf::PI / 4.0f), 1e-4f);
    }

    // The blast and the shrapnel resolve: the enemy is wrecked, the owner beside it is not.
    Steps(40);
    EXPECT_FLOAT_EQ(HullLoss(owner), 0.0f);
    EXPECT_GT(HullLoss(enemy), 30.0f);
}

TEST_F(BurstTest, BurstAtTheCapNeverEvictsTheBurstingShot) {
    UseCappedPool(3);
    // The orb heads the active list, two plain shots fill the pool to its cap.
    Projectile* orb = pool->Fire(nullptr, Vec3(0.0f), Vec3(0.0f, 5.0f, 0.0f), Orb());
    pool->Fire(nullptr, Vec3(20.0f, 0.0f, 0.0f), Vec3(0.0f, 5.0f, 0.0f), Bolt(1.0f));
    pool->Fire(nullptr, Vec3(30.0f, 0.0f, 0.0f), Vec3(0.0f, 5.0f, 0.0f), Bolt(1.0f));
    ASSERT_EQ(pool->Active()[0], orb);
    launches.clear();
    const int orbId = orb->LaunchId();
    int orbIntact = 0;
    pool->OnProjectileFired.Subscribe([&](Vec3, Vec3) {
        if (orb->IsLive() && orb->LaunchId() == orbId && orb->Spec().shrapnel == 8) ++orbIntact;
    });

    orb->Detonate();
    // The whole ring went out while the orb stayed itself; what is left flying is shrapnel,
    // the orb's own slot freed last.
    EXPECT_EQ(launches.size(), 8u);
    EXPECT_EQ(orbIntact, 8);
    EXPECT_EQ(pool->ActiveCount(), 2);
    for (Projectile* shot : pool->Active()) {
        EXPECT_TRUE(shot->IsLive());
        EXPECT_FLOAT_EQ(shot->Spec().radius, 0.096f);
        EXPECT_FLOAT_EQ(shot->Spec().damage, 4.0f);
    }
    EXPECT_FALSE(orb->IsLive());
    ASSERT_EQ(events.size(), 1u);
}

TEST_F(BurstTest, HitThatSetsOffABurstElsewhereStopsWhenItsShotWasTakenForShrapnel) {
    UseCappedPool(3);
    // An enemy holding a fusion orb on its two guns; losing one gun bursts the orb.
    ShipVoxelBody* enemy = Ship("Enemy", Vec3(10.0f, 0.0f, 0.0f),
                                {".W.W.", ".HHH.", "HECEH", "HHRHH", ".T.T."});
    auto* pilot = enemy->gameObject().AddComponent<ShipController>();
    auto* guns = enemy->gameObject().AddComponent<ShipWeapons>();
    guns->SetPrimary(PrimaryWeapon::FusionOrb);
    pilot->SetInput(ShipInput{0.0f, 0.0f, true, false, false});
    Steps(1);
    ASSERT_EQ(guns->HeldShots(), 2);  // one orb a gun
    ASSERT_EQ(pool->ActiveCount(), 2);
    // The second orb ends (as if it had struck something); the first stays held.
    pool->Release(pool->Active()[1]);
    // Pool: [orb, bolt, filler]; the orb's shrapnel makes room by taking the bolt's place.
    Projectile* bolt = pool->Fire(nullptr, Vec3(5.0f, 1.0f, 0.0f), Vec3(28.0f, 0.0f, 0.0f), Bolt(4.0f));
    pool->Fire(nullptr, Vec3(-60.0f, 40.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), Bolt(1.0f));
    ASSERT_EQ(pool->Active()[1], bolt);
    const int boltId = bolt->LaunchId();
    for (int i = 0; i < 20 && bolt->LaunchId() == boltId; ++i) Steps(1);
    ASSERT_NE(bolt->LaunchId(), boltId);
    EXPECT_EQ(guns->HeldShots(), 0);
    // The bolt's object flies on as shrapnel: the hit that ended it did not release it again.
    EXPECT_TRUE(bolt->IsLive());
    EXPECT_FLOAT_EQ(bolt->Spec().radius, 0.096f);
    // Left flying: the last two shrapnel shots, the bolt's object among them.
    EXPECT_EQ(pool->ActiveCount(), 2);
}

}  // namespace
