/*
 * Tests a ship's guns from the stat formulas up to shots in flight. The fixture builds a ship from
 * text rows, adds a controller and weapons, and records launches and hits from the projectile
 * pool's events; Hold then plays the pilot for a number of fixed steps. Make has to come before
 * Hold, since it fills the pointers that Hold and the checks use. The two rules tests build no
 * ship. The others cover muzzles, recharge, power, the fallback to the Blaster, range, and orbs
 * that stay held until fire is let go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using namespace Tessaron::VoxelSystem;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

// One gun stack three deep at x = 2, running back from the nose.
const std::initializer_list<std::string> DeepGun = {
    "..W..",  // y 5
    "..W..",
    ".HWH.",
    "HECEH",
    "HHRHH",
    ".T.T.",
};

// Two single guns side by side: two working gun blocks, enough for the heavy weapons.
const std::initializer_list<std::string> TwinGuns = {
    ".W.W.",  // y 4: guns at (1, 4) and (3, 4)
    ".HHH.",
    "HECEH",
    "HHRHH",
    ".T.T.",
};

// One single gun.
const std::initializer_list<std::string> OneGun = {
    "..W..",  // y 4
    ".HHH.",
    "HECEH",
    "HHRHH",
    ".T.T.",
};

// The core sits behind solid hull, so losing it opens no crew to space.
const std::initializer_list<std::string> BuriedCore = {
    "..W..",  // y 5
    ".HHH.",
    "HECEH",
    "HHHHH",
    "HHRHH",  // y 1: core at (2, 1)
    ".T.T.",
};

ShipInput Fire(bool held = true) { return ShipInput{0.0f, 0.0f, held, false, false}; }

class ShipWeaponsTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }
    // The pool's callbacks write to fired and hits through this. Members are destroyed in reverse
    // order, which would end fired before scene, so the scene is dropped here while both still
    // exist.
    void TearDown() override { scene.reset(); }

    ShipWeapons* Make(std::initializer_list<std::string> rows, PrimaryWeapon primary = PrimaryWeapon::Blaster) {
        ShipOptions options;
        ship = MakeShip(*scene, rows, options);
        controller = ship->gameObject().AddComponent<ShipController>();
        weapons = ship->gameObject().AddComponent<ShipWeapons>();
        weapons->SetPrimary(primary);
        pool = ProjectilePool::GetOrCreate();
        // Shrapnel launches raise this event too, so fired can grow without the ship spending a
        // shot. Each call of Make subscribes again, so a test calls it once.
        pool->OnProjectileFired.Subscribe([this](Vec3 p, Vec3 v) { fired.push_back({p, v}); });
        pool->OnProjectileHit.Subscribe([this](Vec3, Vec3) { ++hits; });
        return weapons;
    }
    void Hold(bool fire, int steps = 1) {
        for (int i = 0; i < steps; ++i) {
            controller->SetInput(Fire(fire));
            scene->RunFixedStep();
        }
    }

    struct Launch {
        Vec3 position;
        Vec3 velocity;
    };
    std::unique_ptr<Scene> scene;
    ShipVoxelBody* ship = nullptr;
    ShipController* controller = nullptr;
    ShipWeapons* weapons = nullptr;
    ProjectilePool* pool = nullptr;
    std::vector<Launch> fired;
    int hits = 0;
};

TEST(ShipWeaponsRules, StatsGrowWithStackDepth) {
    // Each added block brings 0.8 of the damage gain of the one before: 1 + 0.9 + 0.72 + 0.576 =
    // 3.196 at depth 4, and the energy cost, from 1.5, uses the same factors. The other stats grow
    // in a straight line: per extra block the cooldown gains 30 percent of its base, speed 25 and
    // radius 35, while recoil is 0.3 times the depth. At depth 3 the cooldown is 0.35 x 1.6 =
    // 0.56.
    struct Row {
        int depth;
        float damage, cooldown, speed, radius, cost, recoil;
    };
    // Blaster stats: 4, 0.35 s, 28, 0.12 at depth 1; damage 1.9, 2.62, 3.196 times deeper.
    const Row rows[] = {
        {1, 4.0f, 0.35f, 28.0f, 0.12f, 1.5f, 0.3f},
        {2, 7.6f, 0.455f, 35.0f, 0.162f, 2.85f, 0.6f},
        {3, 10.48f, 0.56f, 42.0f, 0.204f, 3.93f, 0.9f},
        {4, 12.784f, 0.665f, 49.0f, 0.246f, 4.794f, 1.2f},
    };
    auto scene = Scene::Load(nullptr);
    // A bare object with no ship body is enough for the stat queries, and the orb chosen further
    // down applies here without a fallback to the Blaster.
    auto* weapons = scene->CreateObject("Guns")->AddComponent<ShipWeapons>();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.depth);
        EXPECT_NEAR(weapons->DamageFor(r.depth), r.damage, 1e-4f);
        EXPECT_NEAR(weapons->CooldownFor(r.depth), r.cooldown, 1e-5f);
        EXPECT_NEAR(weapons->MuzzleSpeedFor(r.depth), r.speed, 1e-4f);
        EXPECT_NEAR(weapons->RadiusFor(r.depth), r.radius, 1e-5f);
        EXPECT_NEAR(weapons->EnergyCostFor(r.depth), r.cost, 1e-4f);
        EXPECT_NEAR(weapons->RecoilFor(r.depth), r.recoil, 1e-5f);
    }
    // Depth 0 counts as a single block; the weapon kind multiplies the bolt.
    EXPECT_FLOAT_EQ(weapons->DamageFor(0), 4.0f);
    EXPECT_FLOAT_EQ(weapons->RecoilFor(0), 0.3f);
    weapons->SetPrimary(PrimaryWeapon::FusionOrb);
    EXPECT_NEAR(weapons->DamageFor(1), 7.2f, 1e-5f);
    const ProjectileSpec orb = weapons->SpecFor(3);
    EXPECT_NEAR(orb.damage, 4.0f * 2.62f * 1.8f, 1e-4f);
    EXPECT_FLOAT_EQ(orb.lifetime, 14.0f);  // 1.5 x 2.2 is raised to the safety floor
    EXPECT_EQ(orb.shrapnel, 8);
    EXPECT_FLOAT_EQ(orb.shrapnelDamage, 4.0f);  // the base damage, not the stack's
    EXPECT_FLOAT_EQ(orb.burstDamage, 64.0f);
    EXPECT_FLOAT_EQ(orb.burstRadius, 5.0f);
    EXPECT_NEAR(orb.impactImpulse, 0.9f, 1e-6f);
    EXPECT_NEAR(orb.brightness, 1.6f * 2.2f, 1e-5f);
    EXPECT_NEAR(orb.visualScale, 2.2f * 2.2f, 1e-5f);
    EXPECT_EQ(orb.stackDepth, 3);
    EXPECT_TRUE(orb.wrapsArena);
    EXPECT_FLOAT_EQ(orb.hitPoints, 0.0f);
}

TEST(ShipWeaponsRules, RangeNeverLapsTheArena) {
    auto scene = Scene::Load(nullptr);
    struct Case {
        Vec2 arena;
        float rangeScale, range;
    };
    // The 40 by 30 arena has a diagonal of 50 (1600 + 900 = 2500), and scales 1 and 1.6 both stop
    // there. The 90 by 54 arena has a diagonal of about 105, so 98 at scale 1.6 passes uncut.
    // Scales 0 and 1 both giving 90 shows a lower bound on the range as well.
    const Case cases[] = {
        {{90.0f, 54.0f}, 1.0f, 90.0f}, {{90.0f, 54.0f}, 0.0f, 90.0f}, {{90.0f, 54.0f}, 1.6f, 98.0f},
        {{40.0f, 30.0f}, 1.0f, 50.0f}, {{40.0f, 30.0f}, 1.6f, 50.0f}, {{40.0f, 30.0f}, 0.5f, 45.0f},
    };
    for (const Case& c : cases) {
        ToroidalWrap::SetArena(c.arena);
        EXPECT_FLOAT_EQ(ShipWeapons::RangeFor(c.rangeScale), c.range) << c.arena.x << " " << c.rangeScale;
    }
}

TEST_F(ShipWeaponsTest, DeepStackFiresOneMuzzleJustClearOfTheNose) {
    Make(DeepGun);
    ASSERT_EQ(weapons->MuzzleCount(), 1);
    EXPECT_EQ(weapons->GetMuzzleDepth(0), 3);
    // An index past the last muzzle reads as depth 0.
    EXPECT_EQ(weapons->GetMuzzleDepth(1), 0);
    EXPECT_NEAR(weapons->VolleyCost(), 3.93f, 1e-4f);
    EXPECT_NEAR(weapons->EffectiveCooldown(), 0.56f, 1e-5f);
    const Vec3 front = ship->CellToLocal(Vec3i{2, 5, 0});
    const Vec3 muzzle = weapons->GetMuzzleLocalPosition(0);
    EXPECT_NEAR(muzzle.x, front.x, 1e-5f);
    // 0.204 is the bolt radius at depth 3 from the stats table, so a deeper stack with its wider
    // bolt starts further out.
    EXPECT_NEAR(muzzle.y, front.y + 0.25f + 0.204f + 0.02f, 1e-5f);

    // Turned a quarter to the left, the volley leaves along world -x and kicks the ship back.
    ship->Body()->SetRotation(glm::angleAxis(Mathf::PI * 0.5f, Vec3(0.0f, 0.0f, 1.0f)));
    const float mass = ship->Body()->Mass();
    Hold(true);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(weapons->ShotsSpent(), 1);
    // A quarter turn about z sends local (x, y) to world (-y, x). Local forward speed 42 becomes
    // -42 on x, the muzzle's local y becomes its negated world x, and the recoil of 0.9 pushes the
    // ship towards +x, divided by its mass.
    EXPECT_NEAR(fired[0].velocity.x, -42.0f, 1e-3f);
    EXPECT_NEAR(fired[0].velocity.y, 0.0f, 1e-3f);
    EXPECT_NEAR(fired[0].position.x, -muzzle.y, 1e-4f);
    EXPECT_NEAR(ship->Body()->LinearVelocity().x, 0.9f / mass, 1e-4f);
    EXPECT_FLOAT_EQ(weapons->FireCharge(), 0.0f);
}

TEST_F(ShipWeaponsTest, VolleysWaitForTheCooldownAndStopWhenFireIsLetGo) {
    Make(OneGun);
    Hold(true);
    EXPECT_EQ(weapons->ShotsSpent(), 1);
    // 0.35 s at full power is 17.5 steps: the 18th recharge completes it.
    Hold(true, 17);
    EXPECT_EQ(weapons->ShotsSpent(), 1);
    Hold(true);
    EXPECT_EQ(weapons->ShotsSpent(), 2);
    // Recharging goes on with fire let go. 40 steps of 0.02 s are 0.8 s, more than two cooldowns
    // of 0.35 s, yet the charge stops at 1, so waiting does not store up extra volleys.
    Hold(false, 40);
    EXPECT_EQ(weapons->ShotsSpent(), 2);
    EXPECT_FLOAT_EQ(weapons->FireCharge(), 1.0f);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(ShipWeaponsTest, TwinBoltsStraddleTheMuzzle) {
    Make(TwinGuns, PrimaryWeapon::TwinCannons);
    ASSERT_FALSE(weapons->IsFallback());
    ASSERT_EQ(weapons->MuzzleCount(), 2);
    Hold(true);
    ASSERT_EQ(fired.size(), 4u);
    for (int m = 0; m < 2; ++m) {
        const Vec3 muzzle = weapons->GetMuzzleLocalPosition(m);
        // Bolts are launched muzzle by muzzle, the one at smaller x first, so muzzle m owns
        // entries 2m and 2m + 1. The ship is not turned, which lets world and local offsets be
        // compared directly.
        EXPECT_NEAR(fired[2 * m].position.x, muzzle.x - 0.17f, 1e-5f);
        EXPECT_NEAR(fired[2 * m + 1].position.x, muzzle.x + 0.17f, 1e-5f);
        EXPECT_NEAR(fired[2 * m].position.y, muzzle.y, 1e-5f);
    }
    // Two bolts a muzzle cost twice as much.
    EXPECT_NEAR(weapons->VolleyCost(), 2.0f * 2.0f * 1.5f * 0.6f, 1e-5f);
}

TEST_F(ShipWeaponsTest, HeavyWeaponOnTooFewGunsFallsBackToTheBlaster) {
    Make(OneGun, PrimaryWeapon::PlasmaLance);
    EXPECT_TRUE(weapons->IsFallback());
    // The chosen weapon is kept and only the active one changes. DamageFor follows the active one,
    // hence the Blaster's plain 4.
    EXPECT_EQ(weapons->Primary(), PrimaryWeapon::PlasmaLance);
    EXPECT_EQ(weapons->ActivePrimary(), PrimaryWeapon::Blaster);
    EXPECT_FLOAT_EQ(weapons->DamageFor(1), 4.0f);
}

TEST_F(ShipWeaponsTest, StarvedShipKeepsItsChargeUntilThePoolPaysTheWholeVolley) {
    Make(DeepGun);
    ShipPower* power = controller->Power();
    // This leaves 2.0 in the pool, less than the 3.93 a volley costs. Regeneration is paused for
    // 10 s, far longer than the five steps below, so the pool cannot climb and a change in it
    // would mean a partial payment.
    ASSERT_TRUE(power->TrySpend(power->Pool() - 2.0f));
    power->PauseRegen(10.0f);
    for (int i = 0; i < 5; ++i) {
        Hold(true);
        EXPECT_TRUE(weapons->IsStarved());
    }
    EXPECT_EQ(weapons->ShotsSpent(), 0);
    EXPECT_TRUE(fired.empty());
    EXPECT_FLOAT_EQ(weapons->FireCharge(), 1.0f);
    EXPECT_NEAR(power->Pool(), 2.0f, 1e-4f);

    power->FillPool();
    // The charge was still full, so one step after the refill is enough to fire, with no new
    // cooldown to wait out.
    Hold(true);
    EXPECT_FALSE(weapons->IsStarved());
    EXPECT_EQ(weapons->ShotsSpent(), 1);
    EXPECT_NEAR(power->Pool(), power->PoolCapacity() - 3.93f, 1e-3f);
}

TEST_F(ShipWeaponsTest, NoPowerRatioStopsRechargeAndFire) {
    Make(BuriedCore);
    Hold(true);
    ASSERT_EQ(weapons->ShotsSpent(), 1);
    // The ship outlives its core here so that only the lost power stops the guns.
    ship->SetCoreLossIsFatal(false);
    ship->DestroyVoxel(Vec3i{2, 1, 0}, ship->CellToWorld(Vec3i{2, 1, 0}));
    ASSERT_FALSE(ship->IsDestroyed());
    ASSERT_FLOAT_EQ(controller->Power()->PowerRatio(), 0.0f);
    // The first volley emptied the charge. 60 steps are 1.2 s, over three cooldowns at full power,
    // so a charge still at 0 shows that recharging has stopped and is not merely slow.
    Hold(true, 60);
    EXPECT_EQ(weapons->ShotsSpent(), 1);
    EXPECT_FLOAT_EQ(weapons->FireCharge(), 0.0f);
}

TEST_F(ShipWeaponsTest, BoltOnASmallArenaEndsAtItsCappedRange) {
    ToroidalWrap::SetArena(Vec2(40.0f, 30.0f));
    Make(OneGun);
    Hold(true);
    // Letting go gives the bolt one step of flight with no second shot, which keeps the active
    // count at 1.
    Hold(false);
    ASSERT_EQ(pool->ActiveCount(), 1);
    EXPECT_FLOAT_EQ(pool->Active()[0]->Spec().range, 50.0f);
    // 50 units at 28 units a second: the 90th step of flight is the one past the range.
    int steps = 1;
    // The count starts at 1 for the step already flown above. 50 / 28 / 0.02 is about 89.3, and
    // the tolerance of 1.5 accepts 88 to 90. The bound of 200 ends the loop if the bolt never
    // expires.
    while (pool->ActiveCount() > 0 && steps < 200) {
        Hold(false);
        ++steps;
    }
    EXPECT_EQ(Projectile::EndedByRange(), 1);
    EXPECT_NEAR(static_cast<float>(steps), 50.0f / 28.0f / 0.02f, 1.5f);
}

TEST_F(ShipWeaponsTest, HeldOrbsBurstWhenFireIsLetGo) {
    Make(TwinGuns, PrimaryWeapon::FusionOrb);
    Hold(true);
    ASSERT_EQ(weapons->HeldShots(), 2);  // one orb per gun
    ASSERT_EQ(fired.size(), 2u);
    const Vec3 ahead = fired[0].position + Vec3(0.0f, 4.0f, 0.0f);
    // The point lies exactly 4 units ahead of the first orb's launch position, so a distance below
    // 4 shows that the held orb's current position is measured, not where it was launched.
    EXPECT_LT(weapons->NearestHeldShotDistance(Vec2(ahead)), 4.0f);
    EXPECT_GT(weapons->NearestHeldShotDistance(Vec2(ahead)), 3.0f);
    Hold(true, 10);
    EXPECT_EQ(hits, 0);

    Hold(false);
    EXPECT_EQ(weapons->HeldShots(), 0);
    EXPECT_EQ(hits, 2);
    // Each orb left a ring of eight shrapnel shots.
    EXPECT_EQ(fired.size(), 2u + 16u);
    // With no orb held the distance is the largest float, so a test for "closer than" fails by
    // itself.
    EXPECT_EQ(weapons->NearestHeldShotDistance(Vec2(0.0f)), std::numeric_limits<float>::max());
}

TEST_F(ShipWeaponsTest, OrbWhoseObjectFliesAgainAsAnotherShotIsLeftAlone) {
    Make(TwinGuns, PrimaryWeapon::FusionOrb);
    Hold(true);
    ASSERT_EQ(weapons->HeldShots(), 2);
    Projectile* first = pool->Active()[0];
    Projectile* second = pool->Active()[1];
    // The first orb ends (as if it had hit something) and its object is launched anew.
    pool->Release(first);
    Projectile* reused = pool->Fire(nullptr, Vec3(20.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f), second->Spec());
    // The case rests on the pool handing back the very same object; with a different one, the
    // checks below would not show how a stale pointer is treated.
    ASSERT_EQ(reused, first);
    // Only the second orb counts and bursts. A held orb has to be matched to its own launch,
    // because the pointer to the first is live again but belongs to another shot.
    EXPECT_EQ(weapons->DetonateHeld(), 1);
    EXPECT_TRUE(reused->IsLive());
    EXPECT_FALSE(second->IsLive());
    EXPECT_EQ(weapons->HeldShots(), 0);
}

TEST_F(ShipWeaponsTest, LosingTheGunsBurstsHeldOrbsAndSilencesTheShip) {
    Make(TwinGuns, PrimaryWeapon::FusionOrb);
    Hold(true);
    ASSERT_EQ(weapons->HeldShots(), 2);
    // No step runs between the loss of the gun and the checks that follow, so the switch of weapon
    // and the bursts cannot wait for the next fixed step.
    ship->DestroyVoxel(Vec3i{1, 4, 0}, ship->CellToWorld(Vec3i{1, 4, 0}));
    // One gun left: below the orb's two, so the Blaster takes over and the orbs go first.
    EXPECT_EQ(weapons->ActivePrimary(), PrimaryWeapon::Blaster);
    EXPECT_EQ(weapons->HeldShots(), 0);
    EXPECT_EQ(hits, 2);
    ship->DestroyVoxel(Vec3i{3, 4, 0}, ship->CellToWorld(Vec3i{3, 4, 0}));
    EXPECT_EQ(weapons->MuzzleCount(), 0);
    // Taken after the bursts, so that their shrapnel launches are not mistaken for shots fired by
    // a ship without guns.
    const size_t before = fired.size();
    Hold(true, 60);
    EXPECT_EQ(fired.size(), before);
    // The single volley from the start: two orbs from two guns count as one shot spent.
    EXPECT_EQ(weapons->ShotsSpent(), 1);
}

}  // namespace
