/*
 * Drives a ship's key-raised shield through a scene stepped by hand, and checks what a raise
 * costs, how long it lasts and when the next one is possible. A test builds a ship from block
 * rows, then raises the pulse through held input and fixed steps or by calling TryRaise directly.
 * Results are read from three places that must agree: the ability's timing, the barrier's state
 * and the ship's energy pool. The fixture's pointers belong to the ship built last, so Make has to
 * run again after the scene is replaced.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/ShipShield.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/Armaments.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using namespace Tessaron::VoxelSystem;
using Tessaron::Testing::MakeShip;

namespace {

// Two Energy blocks: a pool of 20.
const std::initializer_list<std::string> OneGun = {
    "..W..",  // y 4
    ".HHH.",
    "HECEH",
    "HHRHH",
    ".T.T.",
};

const std::initializer_list<std::string> TwinGuns = {
    ".W.W.",  // y 4: guns at (1, 4) and (3, 4)
    ".HHH.",
    "HECEH",
    "HHRHH",
    ".T.T.",
};

// The row under the guns is full width here, so the outer guns at x 0 and x 4 have hull below
// them. Shooting both off leaves the middle gun working.
const std::initializer_list<std::string> ThreeGuns = {
    "W.W.W",  // y 4: guns at (0, 4), (2, 4) and (4, 4)
    "HHHHH",
    "HECEH",
    "HHRHH",
    ".T.T.",
};

// Differs from OneGun by one cell: the R in the fourth row is an H. A refusal therefore comes from
// the missing R and not from a lack of guns or energy.
const std::initializer_list<std::string> NoCore = {
    "..W..",
    ".HHH.",
    "HECEH",
    "HHHHH",
    ".T.T.",
};

class ShieldAbilityTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }
    void TearDown() override { scene.reset(); }

    // The components in the order the match adds them at spawn.
    ShipShield* Make(std::initializer_list<std::string> rows) {
        ship = MakeShip(*scene, rows);
        controller = ship->gameObject().AddComponent<ShipController>();
        barrier = ship->gameObject().AddComponent<EnergyShield>();
        ability = ship->gameObject().AddComponent<ShipShield>();
        power = controller->Power();
        return ability;
    }
    // The key is the fifth field of ShipInput. The setting persists between steps, so a key stays
    // held until Hold(false).
    void Hold(bool held) { controller->SetInput(ShipInput{0.0f, 0.0f, false, false, held}); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene->RunFixedStep();
    }
    // Leaves exactly `amount` in the pool (from a full one).
    void LeaveInPool(float amount) {
        // Filling first makes the result independent of earlier spending: with a pool of 20, an
        // amount of 5.9 spends 14.1.
        power->FillPool();
        ASSERT_TRUE(power->TrySpend(power->Pool() - amount));
        ASSERT_FLOAT_EQ(power->Pool(), amount);
    }

    std::unique_ptr<Scene> scene;
    ShipVoxelBody* ship = nullptr;
    ShipController* controller = nullptr;
    EnergyShield* barrier = nullptr;
    ShipShield* ability = nullptr;
    ShipPower* power = nullptr;
};

TEST_F(ShieldAbilityTest, ShieldKeyRaisesAPaidPulseWithTheArmamentsStats) {
    Make(TwinGuns);
    const ShieldStats expected = Armaments::ShieldFor(2.0f);
    ASSERT_EQ(ability->Stats(), expected);
    EXPECT_FLOAT_EQ(ability->WeaponLoad(), 2.0f);
    EXPECT_FLOAT_EQ(ability->EnergyCost(), 12.0f);
    EXPECT_EQ(ability->Barrier(), barrier);

    std::vector<ShipShield*> raised;
    ShipShield::OnAnyRaised.Subscribe([&](ShipShield* s) { raised.push_back(s); });
    Steps(1);
    EXPECT_FALSE(barrier->IsActive()) << "no key, no shield";
    ASSERT_TRUE(ability->IsReady());

    // Without the pause, energy regained during the step would blur the exact 12 checked below.
    power->PauseRegen(10.0f);
    const float before = power->Pool();
    Hold(true);
    Steps(1);
    EXPECT_TRUE(ability->IsUp());
    EXPECT_FALSE(barrier->IsSurge());
    EXPECT_FLOAT_EQ(barrier->CapacityLeft(), expected.capacity);
    EXPECT_FLOAT_EQ(barrier->Remaining(), expected.duration);
    EXPECT_FLOAT_EQ(power->Pool(), before - 12.0f);
    EXPECT_EQ(power->DrainUnits(), expected.energyCost);
    EXPECT_EQ(ability->Activations(), 1);
    EXPECT_EQ(raised, std::vector<ShipShield*>{ability});
    EXPECT_FALSE(ability->IsReady());
    EXPECT_NEAR(ability->SecondsUntilReady(), expected.duration + expected.cooldown, 1e-4f);

    // The drain lasts as long as the pulse.
    Hold(false);
    // The cast truncates, so two extra steps make sure the pulse has run out before the check.
    Steps(static_cast<int>(expected.duration / 0.02f) + 2);
    EXPECT_FALSE(barrier->IsActive());
    EXPECT_EQ(power->DrainUnits(), 0);
}

TEST_F(ShieldAbilityTest, HoldingTheKeyRaisesAgainExactlyWhenReady) {
    Make(OneGun);
    const ShieldStats s = ability->Stats();
    Hold(true);
    std::vector<float> raisedAt;
    ShipShield::OnAnyRaised.Subscribe([&](ShipShield*) { raisedAt.push_back(Time::FixedTime()); });
    // One cycle is 1.6 + 2.5 = 4.1 s, or 205 steps, so three raises need a little over 410 steps
    // and 500 is only a stop for a failing run. Refilling in each pass keeps energy from delaying
    // a raise.
    for (int i = 0; i < 500 && raisedAt.size() < 3; ++i) {
        power->FillPool();
        scene->RunFixedStep();
    }
    ASSERT_EQ(raisedAt.size(), 3u);
    const float cycle = s.duration + s.cooldown;
    for (size_t i = 1; i < raisedAt.size(); ++i) EXPECT_NEAR(raisedAt[i] - raisedAt[i - 1], cycle, 0.02f + 1e-4f);
    EXPECT_EQ(ability->Activations(), 3);
}

TEST_F(ShieldAbilityTest, ChargeRisesEvenlyOverDurationPlusCooldown) {
    Make(OneGun);
    ASSERT_FLOAT_EQ(ability->Stats().duration, 1.6f);
    ASSERT_FLOAT_EQ(ability->Stats().cooldown, 2.5f);
    EXPECT_FLOAT_EQ(ability->Charge(), 1.0f);
    ASSERT_TRUE(ability->TryRaise());
    EXPECT_FLOAT_EQ(ability->Charge(), 0.0f);
    struct Row {
        int steps;  // after the raise
        float charge;
    };
    // Steps count from the raise, not from the previous row: 41 steps are 0.82 s, and 0.82 / 4.1 =
    // 0.2. The pulse ends at 1.6 s, just before the row of 82, and the charge must pass that point
    // without a jump.
    const Row rows[] = {{41, 0.2f}, {82, 0.4f}, {164, 0.8f}, {205, 1.0f}};
    int done = 0;
    for (const Row& r : rows) {
        Steps(r.steps - done);
        done = r.steps;
        SCOPED_TRACE(r.steps);
        EXPECT_NEAR(ability->Charge(), r.charge, 1e-3f);
    }
    EXPECT_FLOAT_EQ(ability->SecondsUntilReady(), 0.0f);
    EXPECT_TRUE(ability->IsReady());
}

enum class Block { NoCore, Destroyed, Surge, PoolShort };

TEST_F(ShieldAbilityTest, RefusedRaisesPayNothingAndStartNoCooldown) {
    struct Row {
        const char* name;
        Block block;
    };
    const Row rows[] = {{"no core", Block::NoCore},
                        {"destroyed", Block::Destroyed},
                        {"surge up", Block::Surge},
                        {"pool short", Block::PoolShort}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row needs an untouched ship and scene, because a killed ship or a raised surge
        // would carry over into the next one.
        TearDown();
        SetUp();
        Make(r.block == Block::NoCore ? NoCore : OneGun);
        power->FillPool();
        if (r.block == Block::Destroyed) ship->Kill();
        if (r.block == Block::Surge) barrier->Activate();
        // The shield costs 6 with one gun, so 5.9 is short by far more than the payment tolerance.
        if (r.block == Block::PoolShort) LeaveInPool(5.9f);
        const float pool = power->Pool();
        int raised = 0;
        ShipShield::OnAnyRaised.Subscribe([&](ShipShield*) { ++raised; });

        EXPECT_FALSE(ability->TryRaise());
        EXPECT_FLOAT_EQ(power->Pool(), pool);
        EXPECT_EQ(power->DrainUnits(), 0);
        EXPECT_EQ(ability->Activations(), 0);
        EXPECT_EQ(raised, 0);
        EXPECT_FLOAT_EQ(ability->SecondsUntilReady(), 0.0f);
        EXPECT_FALSE(ability->IsUp());
        EXPECT_EQ(barrier->IsSurge(), r.block == Block::Surge);
        // Readiness leaves energy out: a ship that is merely short of it still reports ready,
        // though TryRaise refuses.
        EXPECT_EQ(ability->IsReady(), r.block == Block::PoolShort);
    }
}

TEST_F(ShieldAbilityTest, PoolShortByLessThanTheToleranceStillPays) {
    Make(OneGun);
    ASSERT_FLOAT_EQ(ability->EnergyCost(), 6.0f);
    LeaveInPool(6.0f - 0.00005f);
    EXPECT_TRUE(ability->TryRaise());
    // The missing 0.00005 is forgiven and the pool ends at zero, not slightly below it.
    EXPECT_FLOAT_EQ(power->Pool(), 0.0f);
    EXPECT_TRUE(ability->IsUp());
}

TEST_F(ShieldAbilityTest, StatsFollowTheWorkingGunsButARaisedPulseKeepsItsOwn) {
    Make(ThreeGuns);
    const ShieldStats heavy = Armaments::ShieldFor(3.0f);
    ASSERT_EQ(ability->Stats(), heavy);
    ASSERT_TRUE(ability->TryRaise());

    ship->DestroyVoxel({0, 4, 0}, ship->CellToWorld({0, 4, 0}));
    ship->DestroyVoxel({4, 4, 0}, ship->CellToWorld({4, 4, 0}));
    EXPECT_EQ(ship->WorkingWeaponCount(), 1);
    EXPECT_EQ(ability->Stats(), Armaments::ShieldFor(1.0f)) << "lighter guns, stronger shield";
    EXPECT_FLOAT_EQ(barrier->CapacityLeft(), heavy.capacity) << "the raised pulse keeps its stats";
    // No step has run since the raise, so the whole wait remains, and it is still counted with the
    // three-gun values.
    EXPECT_NEAR(ability->SecondsUntilReady(), heavy.duration + heavy.cooldown, 1e-4f);
}

TEST_F(ShieldAbilityTest, AWeaponWithTooFewGunsPricesTheShieldAsTheBlaster) {
    Make(OneGun);
    PrimaryWeapon needy = PrimaryWeapon::Blaster;
    // Picks a weapon from the table by its need for more than one gun, so no weapon name is fixed
    // here. If several qualify, the last one is used.
    for (PrimaryWeapon w : Armaments::Primaries)
        if (Armaments::MinWeaponBlocks(w) > 1) needy = w;
    ASSERT_NE(needy, PrimaryWeapon::Blaster);
    ability->SetPrimary(needy);
    EXPECT_EQ(ability->Primary(), needy);
    EXPECT_FLOAT_EQ(ability->WeaponLoad(), Armaments::WeaponLoad(ship->Grid(), PrimaryWeapon::Blaster));

    // With enough guns the weapon's own load counts.
    TearDown();
    SetUp();
    Make(TwinGuns);
    ability->SetPrimary(needy);
    EXPECT_FLOAT_EQ(ability->WeaponLoad(), Armaments::WeaponLoad(ship->Grid(), needy));
    EXPECT_EQ(ability->Stats(), Armaments::ShieldFor(ability->WeaponLoad()));
}

TEST_F(ShieldAbilityTest, ShipWithoutGunsGetsTheLightestShield) {
    // The same hull without its gun row. A load of zero is valid input and still yields usable
    // stats.
    Make({".HHH.", "HECEH", "HHRHH", ".T.T."});
    EXPECT_FLOAT_EQ(ability->WeaponLoad(), 0.0f);
    EXPECT_EQ(ability->Stats(), Armaments::ShieldFor(0.0f));
}

}  // namespace
