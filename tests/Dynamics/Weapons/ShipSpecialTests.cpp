// The second trigger on real ships in a stepped scene: readiness, cost, the held input, the
// charge, the target it resolves, both missiles, the blink, the Aegis pulse and the drones.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/MiniDrone.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipSpecial.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/SeededRandom.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Support/ShipFactory.h"
#include "Support/StagedMatch.h"
#include "VoxelSystem/Armaments.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using VoxelSystem::Armaments;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::SpecialAbility;
using VoxelSystem::VoxelType;

namespace {

// Six Energy blocks (a pool of 60) round a crewed core; 5 x 5, so the hull radius is
// sqrt(50) x 0.5 x 0.5.
const std::initializer_list<std::string> Cell = {"HHHHH", "HEEEH", "HCRCH", "HEEEH", "HHHHH"};
// About 1.768. Spawn points, flash sizes and the pulse's reach are all checked against this value,
// so it has to change together with the size of Cell.
const float CellHullRadius = std::sqrt(50.0f) * 0.25f;

// None is left out because it can't be used. An ability missing from this list is not covered by
// the payment test.
constexpr SpecialAbility Usable[] = {SpecialAbility::RearMissile, SpecialAbility::TrackerMissile,
                                     SpecialAbility::MicroBlink, SpecialAbility::AegisPulse,
                                     SpecialAbility::MiniDrones};

// Unsigned angle between two directions in the xy plane, from 0 to 180; z is dropped. Rounding can
// push the dot product of two unit vectors just past 1, where acos gives NaN, hence the clamp.
// Neither vector may have zero length in the plane.
float Degrees(Vec3 a, Vec3 b) {
    const float c = glm::dot(glm::normalize(Vec2(a)), glm::normalize(Vec2(b)));
    return std::acos(std::clamp(c, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

// Builds armed ships in a scene that moves on only when Steps is called, so whatever a test checks
// right after TryUse is seen before any time has passed. Tests that loop over cases load a new
// scene for each pass and build their ships again.
class SpecialTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }
    void TearDown() override { scene.reset(); }

    // Plain pointers to the parts of one ship in the current scene; they own nothing and must not
    // be carried over to a newly loaded scene.
    struct Armed {
        ShipVoxelBody* ship = nullptr;
        ShipController* controller = nullptr;
        ShipSpecial* special = nullptr;
        ShipPower* power = nullptr;
    };

    // A ship held still (kinematic) unless `moving`, nose along +y turned by `facing` degrees.
    Armed Ship(const std::string& name, Vec3 at, SpecialAbility ability = SpecialAbility::None,
               std::initializer_list<std::string> rows = Cell, float facing = 0.0f, bool moving = false) {
        Testing::ShipOptions options;
        options.name = name;
        options.position = at;
        Armed a;
        a.ship = Testing::MakeShip(*scene, rows, options);
        a.ship->Body()->SetRotation(QuatFromZ(facing));
        // A kinematic body isn't moved by forces, so positions worked out from the spawn point
        // stay exact.
        if (!moving) a.ship->Body()->SetKinematic(true);
        GameObject& go = a.ship->gameObject();
        a.controller = go.AddComponent<ShipController>();
        a.special = go.AddComponent<ShipSpecial>();
        // The power component is fetched, not added, so it has to exist by the time the controller
        // is on the ship.
        a.power = go.GetComponent<ShipPower>();
        // Equipping comes last and leaves the ability ready with no cooldown running.
        a.special->SetAbility(ability);
        return a;
    }
    // A ship with no ability and no input, for use as a target, a shooter or a match seat.
    ShipVoxelBody* Dummy(const std::string& name, Vec3 at) { return Ship(name, at).ship; }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene->RunFixedStep();
    }
    // The special is the fourth field of ShipInput, next to the shield key in the fifth. The value
    // stays set until the next call.
    void Hold(ShipController* controller, bool special) {
        controller->SetInput(ShipInput{0.0f, 0.0f, false, special, false});
    }

    std::unique_ptr<Scene> scene;
};

// ---- readiness, cost, events ---------------------------------------------------------

TEST_F(SpecialTest, EachUsePaysStartsItsCooldownLoadsTheRatioAndReports) {
    for (SpecialAbility ability : Usable) {
        SCOPED_TRACE(static_cast<int>(ability));
        scene = Scene::Load(nullptr);
        Armed a = Ship("Ship P1", Vec3(0.0f), ability);
        // No target is set and no match is staged, so this ship is not resolved as a target. Every
        // ability in the list has to work, pay and report without one.
        Dummy("Ship P2", Vec3(20.0f, 0.0f, 0.0f));
        const auto& stats = Armaments::Special(ability);
        ASSERT_TRUE(a.special->IsReady());
        EXPECT_EQ(a.special->Charge(), 1.0f);
        EXPECT_FLOAT_EQ(a.special->HullRadius(), CellHullRadius);

        std::vector<Vec3> used, anyUsed;
        a.special->OnUsed.Subscribe([&](SpecialAbility s, Vec3 at) {
            EXPECT_EQ(s, ability);
            used.push_back(at);
        });
        ShipSpecial::OnAnyUsed.Subscribe([&](ShipSpecial* who, SpecialAbility s, Vec3 at) {
            EXPECT_EQ(who, a.special);
            EXPECT_EQ(s, ability);
            anyUsed.push_back(at);
        });
        // Taken before the use because the blink moves the ship: the reported place is the one it
        // left, not the one it reached.
        const Vec3 centre = a.ship->Body()->WorldCenterOfMass();
        const float pool = a.power->Pool();
        ASSERT_TRUE(a.special->TryUse());
        EXPECT_EQ(a.special->Uses(), 1);
        // One unit of cost is 6 energy, so an ability of cost 1 takes 6 of the 60. No step runs in
        // between, so no regained energy disturbs the difference.
        EXPECT_FLOAT_EQ(a.power->Pool(), pool - 6.0f * static_cast<float>(stats.energyCost));
        EXPECT_EQ(a.power->DrainUnits(), stats.energyCost);
        EXPECT_FLOAT_EQ(a.special->ReadyAt(), Time::FixedTime() + stats.cooldown);
        EXPECT_FALSE(a.special->IsReady());
        EXPECT_FALSE(a.special->TryUse()) << "cooling down";
        // The refused second try must leave the count alone as well as the pool.
        EXPECT_EQ(a.special->Uses(), 1);
        ASSERT_EQ(used.size(), 1u);
        EXPECT_EQ(used[0], centre);
        EXPECT_EQ(anyUsed, used);

        // Equipping again makes it ready at once, whatever is left of the cooldown.
        a.special->SetAbility(ability);
        EXPECT_TRUE(a.special->IsReady());
        EXPECT_EQ(a.special->Charge(), 1.0f);
        // This event is static and outlives the scene, while its listener refers to locals of this
        // pass. Left subscribed, it would be called in the next pass with those locals gone.
        ShipSpecial::OnAnyUsed.Clear();
    }
}

TEST_F(SpecialTest, NotReadyWithoutAnAbilityACoreOrALivingShip) {
    Armed none = Ship("None", Vec3(-20.0f, 0.0f, 0.0f));
    EXPECT_FALSE(none.special->IsReady());
    // Without an ability the charge reads 0, not 1, so an empty slot doesn't look like a full one.
    EXPECT_EQ(none.special->Charge(), 0.0f);
    EXPECT_FALSE(none.special->TryUse());
    EXPECT_EQ(none.special->Stats().name, "No Special");

    // Has energy and a C cell but no R cell, so neither an empty pool nor a missing ability
    // explains the refusal.
    Armed coreless = Ship("Coreless", Vec3(0.0f), SpecialAbility::TrackerMissile, {"HHH", "ECE", "HHH"});
    EXPECT_FALSE(coreless.special->IsReady());

    Armed dead = Ship("Dead", Vec3(20.0f, 0.0f, 0.0f), SpecialAbility::AegisPulse);
    // Checked before the kill, so the later refusal can be put down to the ship's death.
    ASSERT_TRUE(dead.special->IsReady());
    dead.ship->Kill();
    EXPECT_FALSE(dead.special->IsReady());
    EXPECT_FALSE(dead.special->TryUse());
    // The pool is created on demand by the first shot, so a null instance shows that no shot was
    // even attempted.
    EXPECT_EQ(ProjectilePool::Instance(), nullptr) << "no use fired anything";
}

TEST_F(SpecialTest, APoolShortOfTheCostByLessThanTheToleranceStillPays) {
    struct Case {
        float shortBy;
        bool used;
    };
    // One shortfall on either side of the tolerance: 5.99995 still buys a missile that costs 6,
    // while 5.99 does not.
    for (const Case c : {Case{0.00005f, true}, Case{0.01f, false}}) {
        SCOPED_TRACE(c.shortBy);
        scene = Scene::Load(nullptr);
        Armed a = Ship("Ship P1", Vec3(0.0f), SpecialAbility::RearMissile);
        const float cost = a.special->EnergyCost();
        ASSERT_EQ(cost, 6.0f);
        // Spends 60 - 6 + shortBy, which leaves the cost minus shortBy in the pool.
        ASSERT_TRUE(a.power->TrySpend(a.power->Pool() - cost + c.shortBy));
        const float before = a.power->Pool();
        EXPECT_EQ(a.special->TryUse(), c.used);
        if (c.used) {
            // Exactly zero: the forgiven shortfall must not leave the pool negative.
            EXPECT_EQ(a.power->Pool(), 0.0f);
            EXPECT_EQ(ProjectilePool::Instance()->ActiveCount(), 1);
        } else {
            EXPECT_EQ(a.power->Pool(), before) << "a refused use costs nothing";
            EXPECT_EQ(a.special->Uses(), 0);
            // Being ready covers the cooldown, not the energy, so a ship that can't pay still
            // reads as ready and may try again at once.
            EXPECT_TRUE(a.special->IsReady()) << "no cooldown started";
            EXPECT_EQ(a.power->DrainUnits(), 0);
        }
    }
}

TEST_F(SpecialTest, AHeldInputFiresAgainEachTimeTheCooldownEnds) {
    Armed a = Ship("Ship P1", Vec3(0.0f), SpecialAbility::RearMissile);
    std::vector<float> times;
    a.special->OnUsed.Subscribe([&](SpecialAbility, Vec3) { times.push_back(Time::FixedTime()); });
    Hold(a.controller, true);
    // The cooldown is 2.5 s, or 125 steps, so shots fall near steps 1, 126 and 251, and a fourth
    // would need step 376. Three missiles cost 18 of the 60 energy, so the pool doesn't hold them
    // up.
    Steps(300);  // 6 s
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], 2.5f, 1e-3f);
    EXPECT_NEAR(times[2] - times[1], 2.5f, 1e-3f);

    // With a pool of 10 the third missile waits for the pool to refill, then goes at once.
    scene = Scene::Load(nullptr);
    // A single E cell. The first missile leaves 4 of the 10, and the 2 still needed for the second
    // are regained within the cooldown. The second leaves too little for the third to go on time.
    Armed poor = Ship("Poor", Vec3(0.0f), SpecialAbility::RearMissile, {"HHH", "HCH", "ERH", "HHH"});
    ASSERT_EQ(poor.power->Pool(), 10.0f);
    std::vector<float> poorTimes;
    poor.special->OnUsed.Subscribe([&](SpecialAbility, Vec3) { poorTimes.push_back(Time::FixedTime()); });
    Hold(poor.controller, true);
    // 10 s, long enough for the third shot to come even with its wait for energy.
    Steps(500);
    ASSERT_GE(poorTimes.size(), 3u);
    EXPECT_NEAR(poorTimes[1] - poorTimes[0], 2.5f, 1e-3f);
    EXPECT_GT(poorTimes[2] - poorTimes[1], 2.5f + 0.1f) << "waited for energy";

    // Letting go stops it.
    const size_t count = poorTimes.size();
    Hold(poor.controller, false);
    Steps(300);
    EXPECT_EQ(poorTimes.size(), count);
}

TEST_F(SpecialTest, ChargeRisesOverTheCooldown) {
    Armed a = Ship("Ship P1", Vec3(0.0f), SpecialAbility::TrackerMissile);  // 4 s
    Steps(1);
    ASSERT_TRUE(a.special->TryUse());
    struct Mark {
        int steps;
        float charge;
    };
    int done = 0;
    // Steps are totals since the use, and the loop runs just the difference. With a cooldown of 4
    // s, 50 steps are 1 s, which is a charge of 0.25.
    for (const Mark m : {Mark{0, 0.0f}, Mark{50, 0.25f}, Mark{100, 0.5f}, Mark{150, 0.75f}, Mark{200, 1.0f}}) {
        Steps(m.steps - done);
        done = m.steps;
        EXPECT_NEAR(a.special->Charge(), m.charge, 1e-4f) << "after " << m.steps << " steps";
    }
    EXPECT_TRUE(a.special->IsReady());
}

// ---- the target ------------------------------------------------------------------------

TEST_F(SpecialTest, TargetIsTheSetShipElseTheNearestLivingShipOfTheMatch) {
    // The arena is 180 wide, so from x -85 the ship at x 80 is 165 away directly but 15 across the
    // edge. That equals the distance to Tie at x -70, which makes the order of the seats decide.
    Armed self = Ship("Self", Vec3(-85.0f, 0.0f, 0.0f), SpecialAbility::TrackerMissile);
    ShipVoxelBody* acrossSeam = Dummy("AcrossSeam", Vec3(80.0f, 0.0f, 0.0f));  // 15 the short way
    ShipVoxelBody* plain = Dummy("Plain", Vec3(-60.0f, 0.0f, 0.0f));           // 25
    ShipVoxelBody* tie = Dummy("Tie", Vec3(-70.0f, 0.0f, 0.0f));               // 15
    // About 4 away and so the nearest of all: if destroyed ships were not skipped, it would win.
    ShipVoxelBody* wreck = Dummy("Wreck", Vec3(-84.0f, 4.0f, 0.0f));
    wreck->Kill();

    // Ships that merely share the scene are not candidates. The nearest-ship search goes through
    // the seats of a match.
    EXPECT_EQ(self.special->ResolveTarget(), nullptr) << "no target set and no match";

    // From here on there is a match to search. It is a local, so it is gone before TearDown drops
    // the scene.
    auto match = std::make_unique<Testing::StagedMatch>();
    struct Case {
        const char* name;
        std::vector<ShipVoxelBody*> seats;
        ShipVoxelBody* expected;
    };
    // The position in the list is the seat number. Two cases hold the same tied pair in opposite
    // order, so the winner has to follow the seats and not the order in which the ships were
    // built.
    const std::vector<Case> cases = {
        {"wrapped distance", {self.ship, plain, acrossSeam}, acrossSeam},
        {"tie keeps the earlier", {self.ship, plain, tie, acrossSeam}, tie},
        {"tie the other way", {acrossSeam, tie, self.ship}, acrossSeam},
        {"destroyed ships and gaps skipped", {wreck, nullptr, self.ship, plain}, plain},
        {"only itself", {self.ship}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case fills only as many seats as it lists, so ships left from the previous one have to
        // be removed first.
        for (int seat = 0; seat < 5; ++seat) match->SetShip(seat, nullptr);
        for (size_t i = 0; i < c.seats.size(); ++i) match->SetShip(static_cast<int>(i), c.seats[i]);
        EXPECT_EQ(self.special->ResolveTarget(), c.expected);
    }

    // A set target that flies wins over nearer ships; one that is gone or switched off does not.
    for (int seat = 0; seat < 5; ++seat) match->SetShip(seat, nullptr);
    match->SetShip(0, self.ship);
    match->SetShip(1, acrossSeam);
    match->SetShip(2, plain);
    // Plain is 25 away and the ship across the edge 15, so distance alone would choose the other
    // one.
    self.special->SetTarget(plain);
    EXPECT_EQ(self.special->ResolveTarget(), plain);
    plain->gameObject().SetActive(false);
    EXPECT_EQ(self.special->ResolveTarget(), acrossSeam);
    EXPECT_EQ(self.special->Target(), plain) << "the set target itself stays";
    // The wreck holds no seat here, so it could be chosen only as the set target, and being
    // destroyed rules that out.
    self.special->SetTarget(wreck);
    EXPECT_EQ(self.special->ResolveTarget(), acrossSeam);
}

// ---- missiles --------------------------------------------------------------------------

TEST_F(SpecialTest, MissilesLeaveTheHullAndTurnTowardTheTargetAtTheirRate) {
    struct Case {
        SpecialAbility ability;
        float side;  // -1 out of the back, +1 out of the nose
        float speed;
        float damage;
        float hitPoints;
        float selfGrace;
        int stackDepth;
    };
    const Case cases[] = {{SpecialAbility::RearMissile, -1.0f, 24.0f, 14.0f, 4.0f, 0.4f, 1},
                          {SpecialAbility::TrackerMissile, 1.0f, 17.0f, 20.0f, 8.0f, 0.5f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.ability));
        scene = Scene::Load(nullptr);
        // Turned by 30 degrees so that a launch along a world axis instead of the ship's own nose
        // would show.
        Armed a = Ship("Ship P1", Vec3(0.0f), c.ability, Cell, 30.0f);
        // Square off the nose: both missiles start a quarter turn away from the target.
        ShipVoxelBody* foe = Dummy("Ship P2", a.ship->transform().Right() * 25.0f);
        a.special->SetTarget(foe);
        ASSERT_TRUE(a.special->TryUse());

        ProjectilePool* pool = ProjectilePool::Instance();
        ASSERT_EQ(pool->ActiveCount(), 1);
        Projectile* shot = pool->Active()[0];
        // The nose points along the ship's local y axis, which is why forward is Up and not Right.
        const Vec3 forward = a.ship->transform().Up();
        const Vec3 centre = a.ship->Body()->WorldCenterOfMass();
        EXPECT_EQ(shot->Owner(), a.ship);
        EXPECT_EQ(shot->Target(), foe->Body());
        const Vec3 at = shot->Position();
        // 0.3 beyond the hull radius, about 2.07 from the centre, with the sign choosing tail or
        // nose. The missile starts outside the hull it is fired from.
        const Vec3 expectedAt = centre + forward * (c.side * (CellHullRadius + 0.3f));
        EXPECT_NEAR(at.x, expectedAt.x, 1e-5f);
        EXPECT_NEAR(at.y, expectedAt.y, 1e-5f);
        const Vec3 v = shot->Velocity();
        // The ship stands still, so this is the missile's own speed with nothing added by the
        // launcher.
        EXPECT_NEAR(glm::length(v), c.speed, 1e-4f);
        EXPECT_NEAR(Degrees(v, forward * c.side), 0.0f, 1e-3f);

        const ProjectileSpec spec = shot->Spec();
        EXPECT_EQ(spec.damage, c.damage);
        EXPECT_EQ(spec.hitPoints, c.hitPoints);
        EXPECT_EQ(spec.selfHitGrace, c.selfGrace);
        EXPECT_EQ(spec.stackDepth, c.stackDepth);
        EXPECT_EQ(spec.splashFraction, 0.75f);
        EXPECT_EQ(spec.homing, ShipSpecial::TrackerTurnRate);
        // The missile has no time limit of its own; a hit or being shot down has to end it.
        EXPECT_TRUE(std::isinf(spec.lifetime));
        EXPECT_TRUE(spec.wrapsArena);
        EXPECT_FALSE(spec.fromUfo);

        // Far from the target's bearing, every step turns the heading by 150 x 0.02 = 3 degrees.
        Vec3 last = v;
        // Ten steps turn 30 of the 90 degrees, so the missile is still turning at its full rate in
        // the last one. It covers under 5 units in that time, well short of the target 25 away.
        for (int i = 0; i < 10; ++i) {
            Steps(1);
            // A finished shot goes back to the pool, so its velocity would say nothing about the
            // flight.
            ASSERT_TRUE(shot->IsLive());
            const Vec3 now = shot->Velocity();
            EXPECT_NEAR(Degrees(last, now), 3.0f, 0.01f) << "step " << i;
            EXPECT_NEAR(glm::length(now), c.speed, 1e-3f);
            last = now;
        }
    }
}

// ---- the blink -------------------------------------------------------------------------

TEST(SpecialBlink, RandomDestinationsKeepEveryRuleOrFallBackStraightAhead) {
    // Each seed makes one scene. The rules are worked out again here, independently of the search,
    // and decide which of the two outcomes must have happened.
    const Vec2 half = ToroidalWrap::DefaultHalfExtents;
    int accepted = 0, fellBack = 0;
    for (int32_t seed = 1; seed <= 400; ++seed) {
        SeededRandom inputs(seed);
        auto u = [&](float lo, float hi) { return lo + static_cast<float>(inputs.NextDouble()) * (hi - lo); };
        // The start gets a random z so that the check below can tell a kept depth from one reset
        // to zero.
        const Vec3 from(u(-half.x, half.x), u(-half.y, half.y), u(-1.0f, 1.0f));
        const float angle = u(0.0f, 2.0f * Mathf::PI);
        const Vec3 forward(std::cos(angle), std::sin(angle), 0.0f);
        const Vec3 planet(u(-40.0f, 40.0f), u(-30.0f, 30.0f), 0.0f);
        // Now and then a keep-out round the whole arena, so that the random search gives up.
        const float keepOut = seed % 5 == 0 ? 250.0f : u(0.0f, 12.0f);
        std::optional<Vec3> enemy;
        // One seed in three has no enemy, which has to switch off the enemy rule and not measure
        // from some default place.
        if (seed % 3 != 0) enemy = Vec3(u(-half.x, half.x), u(-half.y, half.y), 0.0f);

        // A second generator feeds the search, so the scene for a seed stays the same however many
        // draws the search makes.
        SeededRandom draws(seed * 7919);
        int calls = 0;
        const Vec3 to = ShipSpecial::RandomBlinkDestination(from, forward, 30.0f, planet, keepOut, half, enemy,
                                                             12.0f, [&] {
                                                                 ++calls;
                                                                 return static_cast<float>(draws.NextDouble());
                                                             });
        SCOPED_TRACE(seed);
        // The range is half open: the lower edge belongs to the arena and the upper one doesn't,
        // so a place on the seam has a single position.
        EXPECT_GE(to.x, -half.x);
        EXPECT_LT(to.x, half.x);
        EXPECT_GE(to.y, -half.y);
        EXPECT_LT(to.y, half.y);
        EXPECT_EQ(to.z, from.z);
        const Vec3 jump = ToroidalWrap::ShortestDelta(from, to, half);
        const bool farEnough = glm::length(Vec2(jump)) >= 30.0f;
        // The planet is measured directly, while the start and the enemy are measured the short
        // way across the edges. A keep-out of zero or less means there is no planet to avoid.
        const bool clearOfPlanet = keepOut <= 0.0f || glm::length(Vec2(to - planet)) >= keepOut;
        const bool clearOfEnemy = !enemy || glm::length(Vec2(ToroidalWrap::ShortestDelta(to, *enemy, half))) >= 12.0f;
        if (farEnough && clearOfPlanet && clearOfEnemy) {
            ++accepted;
            // A try draws one number for x and one for y, hence the factor 2. A fallback that
            // happens to meet all three rules also ends up in this branch, after using up every
            // draw.
            EXPECT_LE(calls, 2 * ShipSpecial::BlinkTries);
        } else {
            ++fellBack;
            EXPECT_EQ(calls, 2 * ShipSpecial::BlinkTries) << "every try was spent first";
            // The fallback draws no random numbers, so the same inputs must give exactly the same
            // place.
            EXPECT_EQ(to, ShipSpecial::BlinkDestination(from, forward, 30.0f, planet, keepOut, half));
        }
    }
    // The 80 seeds divisible by 5 get the huge keep-out, which leaves 320 that can be accepted.
    // Both floors sit well below these counts, and they make sure that neither branch goes
    // untested.
    EXPECT_GT(accepted, 250);
    EXPECT_GT(fellBack, 20);
}

TEST(SpecialBlink, FallbackGoesStraightAheadPushedOutOfThePlanetAndWrapped) {
    const Vec2 half = ToroidalWrap::DefaultHalfExtents;
    struct Case {
        const char* name;
        Vec3 from;
        Vec3 planet;
        float keepOut;
        Vec3 expected;
    };
    // The jump first lands 30 ahead, then moves on 1 at a time while inside the keep-out. For the
    // planet at x 40 with 12 to keep, 30 + 22 = 52 is just clear. With 30 to keep, the push stops
    // after 23 steps at 53, still inside. From x 80 the jump reaches 110, which wraps to 110 - 180
    // = -70.
    const Case cases[] = {
        {"no planet", Vec3(0, 0, 0.5f), Vec3(0), 0.0f, Vec3(30, 0, 0.5f)},
        {"pushed out in 22 steps", Vec3(0), Vec3(40, 0, 0), 12.0f, Vec3(52, 0, 0)},
        {"23 steps are not enough", Vec3(0), Vec3(40, 0, 0), 30.0f, Vec3(53, 0, 0)},
        {"wrapped past the edge", Vec3(80, 0, 0), Vec3(0), 0.0f, Vec3(-70, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every random candidate lands on the start itself, so all 48 are refused.
        const float a = (c.from.x / half.x + 1.0f) * 0.5f, b = (c.from.y / half.y + 1.0f) * 0.5f;
        bool second = false;
        const Vec3 to = ShipSpecial::RandomBlinkDestination(c.from, Vec3(1, 0, 0), 30.0f, c.planet, c.keepOut, half,
                                                             std::nullopt, 12.0f, [&] {
                                                                 // Alternates between the two values, as the search
                                                                 // asks for x first and y second. The jump is then 0
                                                                 // long and fails the minimum of 30 in each try.
                                                                 second = !second;
                                                                 return second ? a : b;
                                                             });
        EXPECT_NEAR(to.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(to.y, c.expected.y, 1e-4f);
        EXPECT_EQ(to.z, c.expected.z);
    }
}

TEST_F(SpecialTest, BlinkJumpsFarKeepingSpeedAndHeadingAndFlashesAtBothEnds) {
    GameObject* planet = scene->CreateObject("Planet");
    planet->transform().SetPosition(Vec3(5.0f, 0.0f, 0.0f));
    GravityWell* well = planet->AddComponent<GravityWell>();
    well->surfaceRadius = 6.0f;
    // This ship must not be kinematic, since the test follows its velocity through the jump and
    // its flight afterwards.
    Armed a = Ship("Ship P1", Vec3(-20.0f, 10.0f, 0.0f), SpecialAbility::MicroBlink, Cell, 35.0f, true);
    ShipVoxelBody* foe = Dummy("Ship P2", Vec3(40.0f, -20.0f, 0.0f));
    a.special->SetTarget(foe);
    a.ship->Body()->SetLinearVelocity(Vec3(5.0f, 2.0f, 0.0f));
    const Quat rotation = a.ship->Body()->Rotation();
    const Vec3 from = a.ship->Body()->Position();

    ASSERT_TRUE(a.special->TryUse());
    const Vec3 to = a.ship->Body()->Position();
    const Vec2 half = ToroidalWrap::ArenaHalfExtents();
    EXPECT_GE(glm::length(Vec2(ToroidalWrap::ShortestDelta(from, to, half))), 30.0f);
    // The keep-out is the planet's surface plus the hull radius plus a gap of 1.5, here about
    // 9.27, so the whole hull clears the ground and not just its centre.
    EXPECT_GE(glm::length(Vec2(to) - Vec2(5.0f, 0.0f)), 6.0f + CellHullRadius + 1.5f);
    EXPECT_GE(glm::length(Vec2(ToroidalWrap::ShortestDelta(to, foe->Body()->Position(), half))), 12.0f);
    // The transform has to move together with the body, without waiting for the next step, or the
    // ship would be seen at its old place.
    EXPECT_EQ(a.ship->transform().Position(), to);
    EXPECT_EQ(a.ship->Body()->LinearVelocity(), Vec3(5.0f, 2.0f, 0.0f));
    EXPECT_EQ(a.ship->Body()->Rotation(), rotation);
    // A blink also stops energy from coming back for 3 s, on top of its price.
    EXPECT_NEAR(a.power->RegenPausedRemaining(), 3.0f, 1e-5f);

    const BlastField* field = BlastField::Instance();
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->ActiveFlashCount(), 2);
    // The flashes come in the order they were made, departure first. They swirl in opposite
    // directions, and the landing one drifts along with the ship.
    const BlastField::Flash& leave = *field->ActiveFlashes()[0];
    const BlastField::Flash& land = *field->ActiveFlashes()[1];
    EXPECT_EQ(leave.color, ShipSpecial::BlinkColor);
    EXPECT_FLOAT_EQ(leave.size, CellHullRadius * 5.2f);
    EXPECT_EQ(leave.swirl, -1.0f);
    EXPECT_EQ(land.color, ShipSpecial::BlinkColor);
    EXPECT_FLOAT_EQ(land.size, CellHullRadius * 5.8f);
    EXPECT_EQ(land.velocity, Vec3(5.0f, 2.0f, 0.0f));
    EXPECT_EQ(land.swirl, 1.0f);

    // The body really is there: a step later it has flown on from the destination.
    Steps(1);
    // At a speed of about 5.4 one step covers roughly 0.11, so 0.5 leaves room for the planet's
    // pull. A body still at its old place would be 30 or more away.
    EXPECT_LT(glm::length(Vec2(ToroidalWrap::ShortestDelta(to, a.ship->Body()->Position(), half))), 0.5f);
}

// ---- the Aegis pulse -------------------------------------------------------------------

TEST_F(SpecialTest, AegisClearsEnemyShotsPlainCubesAndEnemyDronesThenHoldsItsShield) {
    // The second pass has nothing to clear, which shows that the shield doesn't depend on a catch.
    for (const bool crowded : {true, false}) {
        SCOPED_TRACE(crowded);
        scene = Scene::Load(nullptr);
        scene->CreateObject("DebrisPool")->AddComponent<DebrisPool>();
        ProjectilePool* pool = ProjectilePool::GetOrCreate();
        Armed a = Ship("Ship P1", Vec3(0.0f), SpecialAbility::AegisPulse);
        // Added after ShipSpecial, so the shield is not yet there when the ability is equipped.
        EnergyShield* shield = a.ship->gameObject().AddComponent<EnergyShield>();
        ShipVoxelBody* foe = Dummy("Ship P2", Vec3(40.0f, 0.0f, 0.0f));
        // About 7.77, measured from the ship's centre: the hull radius counts on top of the
        // pulse's own 6.
        const float reach = 6.0f + CellHullRadius;

        int hits = 0;
        // All the bolts fly along +y, so a cleared shot must report its own flight direction and
        // not the direction away from the ship.
        pool->OnProjectileHit.Subscribe([&](Vec3, Vec3 direction) {
            EXPECT_EQ(direction, Vec3(0, 1, 0));
            ++hits;
        });
        ProjectileSpec bolt;
        bolt.damage = 1.0f;
        bolt.lifetime = 5.0f;
        bolt.radius = 0.1f;
        std::vector<Projectile*> spared;
        std::vector<DebrisPiece*> sparedCubes;
        DebrisPiece* plainCube = nullptr;
        std::vector<MiniDrone*> sparedDrones;
        if (crowded) {
            spared.push_back(pool->Fire(a.ship, Vec3(2, 0, 0), Vec3(0, 1, 0), bolt));  // its own
            pool->Fire(foe, Vec3(3, 1, 0), Vec3(0, 1, 0), bolt);
            pool->Fire(nullptr, Vec3(-2, -2, 0), Vec3(0, 1, 0), bolt);  // the saucer's
            // Half a unit past the reach, so an enemy shot survives by distance alone.
            spared.push_back(pool->Fire(foe, Vec3(reach + 0.5f, 0, 0), Vec3(0, 1, 0), bolt));

            DebrisPool* debris = DebrisPool::Instance();
            auto cube = [&](Vec3 at, VoxelType type) {
                return debris->Spawn(at, Quat(1, 0, 0, 0), 0.5f, nullptr, Vec3(0), Vec3(0), Vec3(1, 0, 0), 0.0f, type,
                                     nullptr);
            };
            plainCube = cube(Vec3(1, 3, 0), VoxelType::Shell);
            sparedCubes.push_back(cube(Vec3(-1, 2, 0), VoxelType::Energy));  // scoopable
            sparedCubes.push_back(cube(Vec3(0, -3, 0), VoxelType::Crew));    // scoopable
            sparedCubes.push_back(cube(Vec3(20, 0, 0), VoxelType::Shell));   // out of reach

            // Launched between and around the drone to be cleared, so the check on the list below
            // also covers its order once one has dropped out.
            sparedDrones.push_back(MiniDrone::Launch(a.ship, foe, Vec3(0, 4, 0), 0.4f, 9, 8, 1));
            MiniDrone::Launch(foe, a.ship, Vec3(4, 0, 0), 0.4f, 9, 8, 1);
            sparedDrones.push_back(MiniDrone::Launch(foe, a.ship, Vec3(30, 5, 0), 0.4f, 9, 8, 1));
        }

        ASSERT_TRUE(a.special->TryUse());
        // Four are cleared: the foe's near bolt, the bolt without an owner, the plain cube and the
        // foe's near drone. Just the two bolts raise the hit event.
        EXPECT_EQ(a.special->LastCleared(), crowded ? 4 : 0);
        EXPECT_EQ(hits, crowded ? 2 : 0);
        EXPECT_EQ(pool->ActiveCount(), static_cast<int>(spared.size()));
        for (Projectile* shot : spared) EXPECT_TRUE(shot->IsLive());
        if (crowded) {
            // The cube is marked to pop and not removed on the spot, so its pointer can still be
            // read here.
            EXPECT_GT(plainCube->popTime, 0.0f) << "lit to pop";
            for (DebrisPiece* piece : sparedCubes) EXPECT_EQ(piece->popTime, 0.0f);
            ASSERT_EQ(MiniDrone::Active().size(), 2u);
            EXPECT_EQ(MiniDrone::Active()[0], sparedDrones[0]);
            EXPECT_EQ(MiniDrone::Active()[1], sparedDrones[1]);
        }

        EXPECT_TRUE(shield->IsActive()) << "raised even when nothing was cleared";
        EXPECT_FALSE(shield->IsSurge());
        // No step has run since the use, so the shield still has its full 40 capacity and 2.5 s.
        EXPECT_EQ(shield->CapacityLeft(), 40.0f);
        EXPECT_EQ(shield->Remaining(), 2.5f);
        const BlastField* field = BlastField::Instance();
        ASSERT_EQ(field->ActiveFlashCount(), 1);
        EXPECT_EQ(field->ActiveFlashes()[0]->color, ShipSpecial::AegisColor);
        // The flash size is a diameter, so the light covers just what the pulse reaches, about
        // 15.5 across.
        EXPECT_FLOAT_EQ(field->ActiveFlashes()[0]->size, reach * 2.0f);
    }
}

// ---- drones ----------------------------------------------------------------------------

TEST_F(SpecialTest, DronesLaunchAsAPairOnEitherSideCirclingOppositeWays) {
    // Turned by 90 degrees the nose points along -x and the ship's right along +y, so the pair
    // must appear above and below it and not along world x.
    Armed a = Ship("Ship P1", Vec3(3.0f, -2.0f, 0.0f), SpecialAbility::MiniDrones, Cell, 90.0f);
    ShipVoxelBody* foe = Dummy("Ship P2", Vec3(30.0f, 0.0f, 0.0f));
    a.special->SetTarget(foe);
    ASSERT_TRUE(a.special->TryUse());
    ASSERT_EQ(MiniDrone::Active().size(), 2u);
    const Vec3 centre = a.ship->Body()->WorldCenterOfMass();
    const Vec3 right = a.ship->transform().Right();
    // About 2.27 from the centre, which puts both drones outside the hull.
    const float offset = CellHullRadius + 0.5f;
    // The right-hand drone is launched first. The same sign gives both its side and its orbit
    // direction, so the two circle the target opposite ways.
    const float sides[] = {1.0f, -1.0f};
    for (size_t i = 0; i < 2; ++i) {
        const MiniDrone* d = MiniDrone::Active()[i];
        const Vec3 expected = centre + right * (sides[i] * offset);
        EXPECT_NEAR(d->transform().Position().x, expected.x, 1e-5f);
        EXPECT_NEAR(d->transform().Position().y, expected.y, 1e-5f);
        EXPECT_EQ(d->OrbitSign(), sides[i]);
        EXPECT_EQ(d->Owner(), a.ship);
        EXPECT_EQ(d->Target(), foe);
        EXPECT_FLOAT_EQ(d->BoltDamage(), 0.4f);
        EXPECT_FLOAT_EQ(d->FireRange(), 9.0f);
        EXPECT_FLOAT_EQ(d->Remaining(), ShipSpecial::DroneLifetime);
    }
}

}  // namespace
