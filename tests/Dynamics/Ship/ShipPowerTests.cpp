/*
 * Checks how a ship's power supply reacts to its voxel grid, to demand, to scooped Energy cubes
 * and to time. Each test builds a ship through the fixture, with the power component attached
 * before the build so that the first count comes from the finished grid. Grid edits, demand and
 * cubes take effect at once and are asserted straight after the call, while refilling, drains,
 * pauses and overcharge run on the fixed-step clock and need steps in between. The expected
 * numbers mostly derive from one shared layout, so a change to it shifts the figures throughout.
 */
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
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using namespace Tessaron::VoxelSystem;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

// Must equal the scene's fixed step, because the tests multiply rates by it to predict the change
// over one RunFixedStep.
constexpr float Dt = 0.02f;

// Three Energy blocks; two thruster columns of depth 2 (4 systems) and two gun columns of
// depth 2 (4 systems). Thrusting and firing together ask for 8 systems of the 6 the Energy
// blocks run.
const std::initializer_list<std::string> Balanced = {
    "W.W",  // y 7
    "W.W",
    "EEE",  // y 5
    "HCH",
    "HCH",
    "HRH",  // y 2: the Core at (1, 2)
    "T.T",
    "T.T",
};
// Rows are written top first, so the last string is y 0 and these coordinates count up from it.
// They repeat positions from the layout above and must move with it.
const Vec3i BalancedCore{1, 2, 0};
const Vec3i BalancedEnergy[] = {{0, 5, 0}, {1, 5, 0}, {2, 5, 0}};

// Owns one scene at a time and keeps a plain pointer to the last ship built in it. Make must run
// before a test touches the ship.
class ShipPowerTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }

    // The energy component sits on the ship before it is built, as on the ship template, so
    // it hears the build's grid rebuild.
    ShipPower* Make(std::initializer_list<std::string> rows, std::function<void(ShipPower&)> before = {}) {
        // Filled in by the callback while MakeShip runs, so the locals captured by reference are
        // still alive. The caller's own hook runs after the component exists but before the grid
        // is built, which lets a test set starting values or subscribe in time for the first
        // count.
        ShipPower* power = nullptr;
        ShipOptions options;
        options.beforeBuild = [&](ShipVoxelBody& s) {
            power = s.gameObject().AddComponent<ShipPower>();
            if (before) before(*power);
        };
        ship = MakeShip(*scene, rows, options);
        return power;
    }

    // Gives table-driven tests a fresh world per case. The old scene is destroyed before the new
    // one loads, so pointers from the previous case are stale until Make is called again.
    void Reload() {
        scene.reset();
        scene = Scene::Load(nullptr);
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene->RunFixedStep();
    }
    // Steps until the fixed-step clock has reached `time`.
    void StepUntil(float time) {
        while (Time::FixedTime() < time) scene->RunFixedStep();
    }

    std::unique_ptr<Scene> scene;
    ShipVoxelBody* ship = nullptr;
};

TEST_F(ShipPowerTest, FirstCountFillsThePoolFromTheGrid) {
    ShipPower* power = Make(Balanced);
    // Each Energy block runs 2 systems and holds 10 units, so 3 blocks give a capacity of 6 and a
    // pool of 30. Each thruster or gun block counts as one system, two columns of depth 2 making
    // 4.
    EXPECT_EQ(power->EnergyCount(), 3);
    EXPECT_EQ(power->StartingEnergy(), 3);
    EXPECT_EQ(power->ThrusterSystems(), 4);
    EXPECT_EQ(power->WeaponSystems(), 4);
    EXPECT_EQ(power->Capacity(), 6);
    EXPECT_FLOAT_EQ(power->PoolCapacity(), 30.0f);
    EXPECT_FLOAT_EQ(power->Pool(), 30.0f);
    EXPECT_FLOAT_EQ(power->PoolFraction(), 1.0f);
    EXPECT_TRUE(power->HasCore());
    EXPECT_FLOAT_EQ(power->PowerRatio(), 1.0f);
}

TEST_F(ShipPowerTest, RatioAndRegenerationFollowTheDemand) {
    struct Case {
        bool thrusting, firing, overcharged;
        float ratio;
        float regen;  // units per second
    };
    // Overcharging takes one bonus cube, so that ship runs on 4 effective blocks (8 systems).
    const Case cases[] = {
        {false, false, false, 1.0f, 3.0f},   {true, false, false, 1.0f, 3.0f},
        {false, true, false, 1.0f, 3.0f},    {true, true, false, 0.75f, 2.25f},
        {false, false, true, 1.3f, 5.2f},    {true, true, true, 1.3f, 5.2f},
    };
    // The ratio is capacity over demanded systems, held at 1 when there is enough: 6 / 8 = 0.75
    // with both in use. Regeneration is one unit per second per effective block times the ratio,
    // so 3 x 0.75 = 2.25. Overcharged, the ratio is 1.3 whatever the demand here, and 4 x 1.3 =
    // 5.2.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "thrust " << c.thrusting << " fire " << c.firing << " over "
                                        << c.overcharged);
        Reload();
        ShipPower* power = Make(Balanced);
        if (c.overcharged) {
            // No block has been lost, so the cube counts as a bonus and the call returns false.
            ASSERT_FALSE(power->AbsorbEnergyCube());
        }
        power->SetDemand(c.thrusting, c.firing);
        EXPECT_NEAR(power->PowerRatio(), c.ratio, 1e-6f);
        EXPECT_EQ(power->IsBrownedOut(), c.ratio < 1.0f);
        EXPECT_NEAR(power->RegenPerSecond(), c.regen, 1e-5f);

        // The pool refills at that rate.
        ASSERT_TRUE(power->TrySpend(10.0f));
        // The spending above leaves room in the pool; a full one would show no gain whatever the
        // rate.
        const float before = power->Pool();
        scene->RunFixedStep();
        EXPECT_NEAR(power->Pool() - before, c.regen * Dt, 1e-5f);
    }
}

TEST_F(ShipPowerTest, BrownoutIsReportedOnceWhereFlightFirstOverloadsTheBlocks) {
    ShipPower* power = Make(Balanced);
    auto* controller = ship->gameObject().AddComponent<ShipController>();
    std::vector<std::pair<bool, float>> heard;  // browned out, ratio at the time
    power->OnBrownoutChanged.Subscribe([&](bool out) { heard.emplace_back(out, power->PowerRatio()); });

    // Thrust alone asks for 4 of the 6 systems, so these steps must raise no event.
    controller->SetInput(ShipInput{1.0f, 0.0f, false, false, false});
    Steps(3);
    EXPECT_TRUE(heard.empty());
    const float mass = ship->Body()->Mass();

    // The flag switched on here adds the 4 gun systems, taking the demand to 8.
    controller->SetInput(ShipInput{1.0f, 0.0f, true, false, false});
    const Vec3 v0 = ship->Body()->LinearVelocity();
    scene->RunFixedStep();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].first);
    // The ratio is read inside the handler, which proves it is already updated when the event
    // fires.
    EXPECT_FLOAT_EQ(heard[0].second, 0.75f);
    // Thrust in the very step of the overload is already scaled by it: 0.75 x 48 units of force.
    EXPECT_NEAR(ship->Body()->LinearVelocity().y - v0.y, 0.75f * 48.0f / mass * Dt, 1e-4f);
    EXPECT_FLOAT_EQ(controller->ThrustLevel(), 0.75f);

    // The overload persists through these steps; an event per step instead of per change would
    // push the count past 1.
    Steps(5);
    EXPECT_EQ(heard.size(), 1u);

    controller->SetInput(ShipInput{1.0f, 0.0f, false, false, false});
    scene->RunFixedStep();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FALSE(heard[1].first);
    EXPECT_FLOAT_EQ(heard[1].second, 1.0f);
}

TEST_F(ShipPowerTest, LosingTheCoreCutsPowerBeforeItIsReported) {
    ShipPower* power = Make(Balanced);
    ASSERT_TRUE(power->TrySpend(10.0f));
    int lost = 0;
    float ratioHeard = -1.0f;
    power->OnCoreLost.Subscribe([&] {
        ++lost;
        ratioHeard = power->PowerRatio();
    });

    // No step runs between the removal and the checks, so the grid change must reach the power
    // component synchronously.
    ship->Grid()->Remove(BalancedCore);
    EXPECT_EQ(lost, 1);
    EXPECT_FLOAT_EQ(ratioHeard, 0.0f);
    EXPECT_FALSE(power->HasCore());
    EXPECT_FLOAT_EQ(power->RegenPerSecond(), 0.0f);
    Steps(10);
    // 30 - 10 = 20: losing the Core stops the refill but does not drain what is stored.
    EXPECT_FLOAT_EQ(power->Pool(), 20.0f);

    // Further losses find no Core to lose again.
    ship->Grid()->Remove(Vec3i(0, 2, 0));
    EXPECT_EQ(lost, 1);
}

TEST_F(ShipPowerTest, AShipBuiltWithoutACoreIsPowerlessButNeverLosesOne) {
    int lost = 0;
    // The layout has no R, the letter for the Core. The handler is attached before the build,
    // since one added after Make would miss an event raised by the first count.
    ShipPower* power =
        Make({"HEH", "HCH", "HHH", "T.T"}, [&](ShipPower& p) { p.OnCoreLost.Subscribe([&] { ++lost; }); });
    EXPECT_EQ(lost, 0);
    EXPECT_FALSE(power->HasCore());
    EXPECT_FLOAT_EQ(power->PowerRatio(), 0.0f);
    EXPECT_TRUE(power->IsBrownedOut());
    EXPECT_FLOAT_EQ(power->RegenPerSecond(), 0.0f);
}

TEST_F(ShipPowerTest, EnergyBlocksSetTheCapacityAndOnlyLossesTouchThePool) {
    ShipPower* power = Make(Balanced);
    ship->Grid()->Remove(BalancedEnergy[0]);
    // Two blocks hold 20, so the full pool of 30 is cut to the new ceiling. Setting the block
    // again lifts the ceiling to 30 but leaves the pool at 20.
    EXPECT_FLOAT_EQ(power->PoolCapacity(), 20.0f);
    EXPECT_FLOAT_EQ(power->Pool(), 20.0f);

    ship->Grid()->Set(BalancedEnergy[0], VoxelType::Energy);
    EXPECT_FLOAT_EQ(power->PoolCapacity(), 30.0f);
    EXPECT_FLOAT_EQ(power->Pool(), 20.0f);
    EXPECT_NEAR(power->PoolFraction(), 2.0f / 3.0f, 1e-6f);

    // A refill never overshoots the capacity.
    StepUntil(Time::FixedTime() + 4.0f);
    // Four seconds at 3 units per second would add 12, more than the 10 that are missing.
    EXPECT_FLOAT_EQ(power->Pool(), 30.0f);
}

TEST_F(ShipPowerTest, ScoopedCubesRestoreLostBlocksBeforeGivingBonus) {
    ShipPower* power = Make(Balanced);
    std::vector<bool> heard;
    power->OnEnergyAbsorbed.Subscribe([&](bool restored) { heard.push_back(restored); });
    ship->Grid()->Remove(BalancedEnergy[0]);
    ship->Grid()->Remove(BalancedEnergy[1]);
    // One block is left, so the pool has been cut to 10. No step runs in this test, so it must
    // still be 10 at the end.
    const float pool = power->Pool();

    EXPECT_TRUE(power->AbsorbEnergyCube());
    EXPECT_TRUE(power->AbsorbEnergyCube());
    EXPECT_EQ(power->RestoredEnergy(), 2);
    EXPECT_EQ(power->BonusEnergy(), 0);
    EXPECT_FALSE(power->IsOvercharged());
    // One block in the grid plus two restored makes the original 3. The next cube exceeds the
    // starting count and becomes a bonus, giving 4 effective blocks and a ceiling of 40.
    EXPECT_EQ(power->EffectiveEnergy(), 3);

    EXPECT_FALSE(power->AbsorbEnergyCube());
    EXPECT_EQ(power->RestoredEnergy(), 2);
    EXPECT_EQ(power->BonusEnergy(), 1);
    EXPECT_TRUE(power->IsOvercharged());
    EXPECT_NEAR(power->OverchargeRemaining(), 6.0f, 1e-5f);
    EXPECT_FLOAT_EQ(power->PowerRatio(), 1.3f);
    EXPECT_EQ(heard, (std::vector<bool>{true, true, false}));

    // Cubes raise the ceiling; the pool itself fills at the regeneration rate.
    EXPECT_FLOAT_EQ(power->PoolCapacity(), 40.0f);
    EXPECT_FLOAT_EQ(power->Pool(), pool);

    // An own block put back in its socket is only announced; the grid rebuild counts it.
    power->NotifyEnergyReattached();
    EXPECT_EQ(heard.back(), true);
    // Unchanged from before the call: counting the block here as well as in the rebuild would
    // count it twice.
    EXPECT_EQ(power->EffectiveEnergy(), 4);
}

TEST_F(ShipPowerTest, CarriedStartingEnergyDecidesWhatCountsAsRestored) {
    // Set before the build, the carried 5 survives the first count, which would otherwise take 3
    // from the grid. With 3 blocks present, two cubes restore and the third is a bonus.
    ShipPower* power = Make(Balanced, [](ShipPower& p) {
        p.SetStartingEnergy(5);
        p.SetStartingEnergy(-1);  // ignored
    });
    EXPECT_EQ(power->StartingEnergy(), 5);
    EXPECT_TRUE(power->AbsorbEnergyCube());
    EXPECT_TRUE(power->AbsorbEnergyCube());
    EXPECT_FALSE(power->AbsorbEnergyCube());
    EXPECT_EQ(power->RestoredEnergy(), 2);
    EXPECT_EQ(power->BonusEnergy(), 1);
}

TEST_F(ShipPowerTest, OverchargeStacksUpToItsLimitsAndRunsOut) {
    ShipPower* power = Make(Balanced);
    Steps(1);
    // Seven cubes at 6 s each would stack to 42 s, so both the time limit and the bonus cap are
    // reached.
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(power->AbsorbEnergyCube());
        EXPECT_LE(power->OverchargeRemaining(), 12.0f + 1e-5f);
    }
    EXPECT_EQ(power->BonusEnergy(), ShipPower::MaxBonusEnergy);
    EXPECT_NEAR(power->OverchargeRemaining(), 12.0f, 1e-5f);
    const float firstEnd = Time::FixedTime() + 12.0f;

    // A cube at the bonus cap still feeds the overcharge, as far as 12 s ahead.
    StepUntil(Time::FixedTime() + 3.0f);
    EXPECT_NEAR(power->OverchargeRemaining(), firstEnd - Time::FixedTime(), 1e-4f);
    // About 9 s remain, and 9 + 6 = 15 is cut back to 12, counted from now.
    EXPECT_FALSE(power->AbsorbEnergyCube());
    EXPECT_EQ(power->BonusEnergy(), ShipPower::MaxBonusEnergy);
    EXPECT_NEAR(power->OverchargeRemaining(), 12.0f, 1e-5f);

    bool brownoutHeard = false;
    power->OnBrownoutChanged.Subscribe([&](bool) { brownoutHeard = true; });
    const float end = Time::FixedTime() + 12.0f;
    StepUntil(end - 0.1f);
    EXPECT_TRUE(power->IsOvercharged());
    // The small margin keeps rounding in the clock from stopping the loop just short of the end.
    StepUntil(end + 0.001f);
    EXPECT_FALSE(power->IsOvercharged());
    EXPECT_FLOAT_EQ(power->OverchargeRemaining(), 0.0f);
    EXPECT_FLOAT_EQ(power->PowerRatio(), 1.0f);
    EXPECT_FALSE(brownoutHeard);  // 1.3 to 1 never crosses below 1
}

TEST_F(ShipPowerTest, WithoutOverchargeTimeABonusCubeOnlyAddsABlock) {
    // A negative duration is clamped to 0, unlike a negative starting count, which is ignored.
    ShipPower* power = Make(Balanced, [](ShipPower& p) { p.SetOverchargeSeconds(-2.0f); });
    EXPECT_FLOAT_EQ(power->OverchargeSeconds(), 0.0f);
    EXPECT_FALSE(power->AbsorbEnergyCube());
    EXPECT_EQ(power->BonusEnergy(), 1);
    EXPECT_FALSE(power->IsOvercharged());
    EXPECT_FLOAT_EQ(power->PowerRatio(), 1.0f);
}

TEST_F(ShipPowerTest, DrainsLoadTheRatioUntilTheyEnd) {
    ShipPower* power = Make(Balanced);
    Steps(1);
    const float t0 = Time::FixedTime();
    power->AddDrain(0, 5.0f);  // ignored
    power->AddDrain(3, 0.0f);  // ignored
    EXPECT_EQ(power->DrainUnits(), 0);

    power->AddDrain(1, 0.5f);
    power->AddDrain(2, 0.2f);
    power->AddDrain(3, 0.2f);
    power->AddDrain(4, 0.9f);
    // 1 + 2 + 3 + 4 = 10 units against a capacity of 6 gives 0.6, with no thrust or fire demanded.
    EXPECT_EQ(power->DrainUnits(), 10);
    EXPECT_NEAR(power->PowerRatio(), 0.6f, 1e-6f);

    // All four slots busy: the fifth takes the slot that ends first, the lower one on a tie.
    power->AddDrain(5, 1.0f);
    // The drains of 2 and 3 units both end 0.2 s on. The 2 sits in the lower slot, so the 5
    // replaces it.
    EXPECT_EQ(power->DrainUnits(), 1 + 5 + 3 + 4);
    EXPECT_NEAR(power->PowerRatio(), 6.0f / 13.0f, 1e-6f);

    StepUntil(t0 + 0.2f);
    EXPECT_EQ(power->DrainUnits(), 1 + 5 + 4);
    StepUntil(t0 + 0.5f);
    EXPECT_EQ(power->DrainUnits(), 5 + 4);
    StepUntil(t0 + 0.9f);
    EXPECT_EQ(power->DrainUnits(), 5);
    // The remaining 5 units fit within the capacity of 6. Adding the 4 thruster systems next makes
    // 9 and overloads it.
    EXPECT_FALSE(power->IsBrownedOut());

    // Drains add to the systems in use.
    power->SetDemand(true, false);
    EXPECT_NEAR(power->PowerRatio(), 6.0f / 9.0f, 1e-6f);
    StepUntil(t0 + 1.0f);
    EXPECT_EQ(power->DrainUnits(), 0);
    EXPECT_FLOAT_EQ(power->PowerRatio(), 1.0f);
}

TEST_F(ShipPowerTest, PausedRegenerationResumesAtTheLatestEnd) {
    ShipPower* power = Make(Balanced);
    ASSERT_TRUE(power->TrySpend(10.0f));
    Steps(1);
    power->PauseRegen(0.1f);
    power->PauseRegen(0.05f);  // never shortens a pause
    power->PauseRegen(-1.0f);  // ignored
    EXPECT_NEAR(power->RegenPausedRemaining(), 0.1f, 1e-5f);

    // The next four steps lie inside the pause; the fifth, 0.1 s on, refills.
    const float pool = power->Pool();
    for (int i = 0; i < 4; ++i) {
        scene->RunFixedStep();
        EXPECT_FLOAT_EQ(power->Pool(), pool);
    }
    // Two steps rather than one, so the check does not hang on how rounding places the step that
    // falls exactly on the pause's end.
    Steps(2);
    EXPECT_GT(power->Pool(), pool);
    EXPECT_FLOAT_EQ(power->RegenPausedRemaining(), 0.0f);
}

TEST_F(ShipPowerTest, SpendingForgivesOnlyARoundingCrumb) {
    struct Case {
        float spendFirst;  // from the full pool of 30
        float cost;
        bool paid;
        float poolAfter;
    };
    const Case cases[] = {
        {25.00005f, 5.0f, true, 0.0f},  // short by less than 0.0001: paid, pool 0
        {25.001f, 5.0f, false, 4.999f},  // short by 0.001: refused, nothing changes
        {20.0f, 5.0f, true, 5.0f},
        {30.0f, 0.0f, true, 0.0f},   // free costs always pass, silently
        {30.0f, -3.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "spent " << c.spendFirst << " cost " << c.cost);
        // Each case needs a full pool of 30 to spend from.
        Reload();
        ShipPower* power = Make(Balanced);
        ASSERT_TRUE(power->TrySpend(c.spendFirst));
        std::vector<float> spent;
        // Subscribed after the first spending, so that just the cost under test is recorded.
        power->OnEnergySpent.Subscribe([&](float cost) { spent.push_back(cost); });
        EXPECT_EQ(power->CanAfford(c.cost), c.paid);
        EXPECT_EQ(power->TrySpend(c.cost), c.paid);
        // The case with cost -3 expects 0, so a negative cost must not refund energy.
        EXPECT_NEAR(power->Pool(), c.poolAfter, 1e-4f);
        const bool eventExpected = c.paid && c.cost > 0.0f;
        EXPECT_EQ(spent, eventExpected ? std::vector<float>{c.cost} : std::vector<float>{});
    }
}

TEST_F(ShipPowerTest, AShipWithoutEnergyShowsAnEmptyPool) {
    ShipPower* power = Make({"HHH", "HCH", "HRH", "T.T"});
    EXPECT_FLOAT_EQ(power->PoolCapacity(), 0.0f);
    // The fraction must come out as 0 here, not as the undefined result of dividing 0 by 0.
    EXPECT_FLOAT_EQ(power->PoolFraction(), 0.0f);
    power->SetDemand(true, false);
    // Two thruster systems are demanded and no block can run them, so the ratio is 0 / 2 even
    // though the Core is present.
    EXPECT_FLOAT_EQ(power->PowerRatio(), 0.0f);
    EXPECT_FALSE(power->CanAfford(1.0f));
}

}  // namespace
