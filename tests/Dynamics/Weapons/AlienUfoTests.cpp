// The rogue saucer with real ships in a stepped scene: arrival timing and place, the hunt,
// engine-loss arrivals, the ram grace, the laser's refusals, death and its single cube, the
// respawn, the silent end of a round and its look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Audio/GameAudio.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Weapons/AlienUfo.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Match/WrapGhost.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/ShipValue.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Core::GameAudio;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::ShipValue;
using VoxelSystem::VoxelType;

namespace {

// Rows run from top to bottom, so the last one is y = 0. Box has no thruster at all; Engined has
// three in that bottom row, at cells (0,0,0) to (2,0,0), where the engine-loss test removes them.
const std::initializer_list<std::string> Box = {"HHH", "HCH", "HRH", "HHH"};
const std::initializer_list<std::string> Engined = {"HHH", "HCH", "HRH", "TTT"};

// Each test starts in a scene of its own with a saucer that is not yet armed. Tests that go
// through several cases call Fresh again for each, because arrival counts, sounds played and the
// saucer's speed would otherwise carry over.
class UfoTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // Members are destroyed in reverse order of declaration, which would take the ship list before
    // the scene. Resetting here ends the scene while the list that the saucer was pointed at still
    // exists.
    void TearDown() override { scene.reset(); }

    // The old scene goes first: plain assignment would load the new one while the old one was
    // still alive. No BlastField is made here, and EndRoundTakesItOutSilently depends on that.
    // Pointers taken from the earlier scene are dead after this call.
    void Fresh() {
        scene.reset();
        ships.clear();
        scene = Scene::Load(nullptr);
        audio = scene->CreateObject("GameAudio")->AddComponent<GameAudio>();
        scene->CreateObject("DebrisPool")->AddComponent<DebrisPool>();
        ufo = scene->CreateObject("AlienUfo")->AddComponent<AlienUfo>();
        ufo->SetShips(&ships);
    }
    // Kinematic: nothing moves a ship but the test.
    ShipVoxelBody* Ship(Vec3 at, std::initializer_list<std::string> rows = Box, bool listed = true) {
        Testing::ShipOptions options;
        options.name = "Ship " + std::to_string(ships.size());
        options.position = at;
        ShipVoxelBody* ship = Testing::MakeShip(*scene, rows, options);
        ship->Body()->SetKinematic(true);
        // The saucer was given the address of this list, so a ship added here can be hunted
        // without another SetShips, even in the middle of a round.
        if (listed) ships.emplace_back(ship);
        return ship;
    }
    GravityWell* Planet(Vec3 at, float radius) {
        GameObject* go = scene->CreateObject("Planet");
        go->transform().SetPosition(at);
        auto* well = go->AddComponent<GravityWell>();
        well->surfaceRadius = radius;
        return well;
    }
    // Runs fixed steps only, 0.02 s each, so 50 of them make a second. The look test uses RunFrame
    // instead, as it checks scale and spin as drawn.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene->RunFixedStep();
    }
    // Arrives now, placed where the test wants it, standing still unless `speed` is kept.
    void ArriveAt(Vec2 at, bool still = true) {
        // The speed stays zero on this saucer until Fresh makes another. BeginRound has to come
        // before Appear, which refuses an unarmed saucer, and Teleport after it, because an
        // arrival picks its own place at the edge. A failed ASSERT leaves only this helper, not
        // the test that called it.
        if (still) ufo->speed = 0.0f;
        ufo->BeginRound();
        ASSERT_TRUE(ufo->Appear());
        ufo->Teleport(at);
    }

    std::unique_ptr<Scene> scene;
    ShipList ships;
    // Both belong to the scene and are replaced whenever Fresh runs.
    GameAudio* audio = nullptr;
    AlienUfo* ufo = nullptr;
};

// ---- arriving --------------------------------------------------------------------------

TEST_F(UfoTest, ArrivesWhenTheDrawnGraceRunsOutWithAShipInPlay) {
    // The grace is drawn at random, so several seeds try different waits within the 10 to 15 s.
    for (int32_t seed : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(seed);
        Fresh();
        Random::InitState(seed);
        ShipVoxelBody* ship = Ship(Vec3(20.0f, 0.0f, 0.0f));
        EXPECT_FALSE(ufo->Appear()) << "not armed";
        EXPECT_FALSE(ufo->Renderer()->Enabled());

        ufo->BeginRound();
        EXPECT_TRUE(ufo->IsRunning());
        EXPECT_FALSE(ufo->IsAlive());
        const float grace = ufo->TimeUntilAppearance();
        EXPECT_GE(grace, 10.0f);
        EXPECT_LE(grace, 15.0f);
        // Subscribed before any step, so that the arrival itself and the first choice of target
        // are both caught.
        std::vector<Vec3> appeared;
        ufo->OnAppeared.Subscribe([&](Vec3 at) { appeared.push_back(at); });
        std::vector<ShipVoxelBody*> targets;
        ufo->OnTargetChanged.Subscribe([&](ShipVoxelBody* t) { targets.push_back(t); });

        // Brackets the arrival with a step to spare on either side for rounding. A grace of 12.345
        // s gives 617 steps: after 616 of them 12.32 s have passed and it must still be out, after
        // 618 it is 12.36 s and it must be in.
        const int graceSteps = static_cast<int>(std::floor(grace / Time::FixedDeltaTime()));
        Steps(graceSteps - 1);
        EXPECT_FALSE(ufo->IsAlive());
        Steps(2);
        ASSERT_TRUE(ufo->IsAlive());
        EXPECT_EQ(ufo->Appearances(), 1);
        EXPECT_EQ(ufo->TimeUntilAppearance(), 0.0f);
        EXPECT_EQ(ufo->Target(), ship);
        EXPECT_EQ(targets, std::vector<ShipVoxelBody*>{ship});
        ASSERT_EQ(appeared.size(), 1u);
        EXPECT_EQ(AlienUfo::Active(), std::vector<AlienUfo*>{ufo});
        EXPECT_TRUE(ufo->Renderer()->Enabled());
        EXPECT_EQ(audio->PlayCount(SoundCue::UfoArrive), 1);
        EXPECT_FALSE(ufo->Appear()) << "already in play";
    }

    // With no ship in play it keeps waiting past its time.
    Fresh();
    ShipVoxelBody* gone = Ship(Vec3(20.0f, 0.0f, 0.0f));
    gone->gameObject().SetActive(false);
    ufo->BeginRound();
    // 800 steps are 16 s, past the longest grace of 15 s, so the wait is certainly over and only
    // the missing ship holds the saucer back. That is why a single step is enough once the ship is
    // active.
    Steps(800);
    EXPECT_FALSE(ufo->IsAlive());
    gone->gameObject().SetActive(true);
    Steps(1);
    EXPECT_TRUE(ufo->IsAlive());
}

TEST_F(UfoTest, EntersAtTheEdgeAwayFromItsTargetOrAboveAPlanetInTheWay) {
    struct Case {
        const char* name;
        float targetX;
        bool planet;  // a large planet filling the left edge
        float x;
        float y;  // checked only with the planet
    };
    // With the planet centred on the left entry point the height is fixed: 50 + 2.5 + 4 = 56.5.
    // That lies outside the -52 to 52 allowed for a free entry, so no drawn height could be
    // mistaken for it.
    const Case cases[] = {
        {"target right, enters left", 20.0f, false, -88.0f, 0.0f},
        {"target left, enters right", -20.0f, false, 88.0f, 0.0f},
        {"the planet sits where it would enter", 20.0f, true, -88.0f, 50.0f + 2.5f + 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The height of a free entry is drawn, hence the range check over several seeds; the edge,
        // x = -88 or 88, follows from the target's side alone and is compared exactly.
        for (int32_t seed : {11, 12, 13}) {
            Fresh();
            Random::InitState(seed);
            // The planet has to stand before Appear, which works out the entry place at that
            // moment.
            if (c.planet) Planet(Vec3(-88.0f, 0.0f, 0.0f), 50.0f);
            Ship(Vec3(c.targetX, 5.0f, 0.0f));
            ufo->BeginRound();
            ASSERT_TRUE(ufo->Appear());
            EXPECT_EQ(ufo->Position().x, c.x);
            if (c.planet) {
                EXPECT_EQ(ufo->Position().y, c.y);
            } else {
                EXPECT_GE(ufo->Position().y, -52.0f);
                EXPECT_LE(ufo->Position().y, 52.0f);
            }
            EXPECT_EQ(ufo->transform().Position(), Vec3(ufo->Position(), AlienUfo::Depth));
        }
    }
}

TEST_F(UfoTest, ALostLastThrusterBringsItInAtOnceOnlyForAShipThatHadOne) {
    for (const bool hadThrusters : {true, false}) {
        SCOPED_TRACE(hadThrusters);
        Fresh();
        ShipVoxelBody* ship = Ship(Vec3(10.0f, 0.0f, 0.0f), hadThrusters ? Engined : Box);
        ufo->BeginRound();
        // Lets the saucer see the ship with its thrusters first, since it is the change from some
        // to none that counts. These 0.1 s are also far below the shortest grace of 10 s, so an
        // arrival in this test can't come from the timer.
        Steps(5);
        ASSERT_FALSE(ufo->IsAlive());
        // Strip the ship down to no working thruster (a ship without any has none to lose).
        ship->DestroyVoxel(Vec3i(0, 0, 0), ship->CellToWorld(Vec3i(0, 0, 0)));
        ship->DestroyVoxel(Vec3i(1, 0, 0), ship->CellToWorld(Vec3i(1, 0, 0)));
        ship->DestroyVoxel(Vec3i(2, 0, 0), ship->CellToWorld(Vec3i(2, 0, 0)));
        ASSERT_EQ(ship->WorkingThrusterCount(), 0);
        // The ship has to survive the loss, as a destroyed one could not be hunted. The Box loses
        // three Hull blocks at the same cells, so the two cases differ only in what was lost.
        ASSERT_FALSE(ship->IsDestroyed());
        Steps(1);
        EXPECT_EQ(ufo->IsAlive(), hadThrusters);
        // An engine-loss arrival is also counted as an ordinary appearance, so both counters go up
        // by one.
        EXPECT_EQ(ufo->EngineLossArrivals(), hadThrusters ? 1 : 0);
        EXPECT_EQ(ufo->Appearances(), hadThrusters ? 1 : 0);
    }
}

// ---- hunting ---------------------------------------------------------------------------

TEST_F(UfoTest, SwitchesTargetOnlyForAShipWorthMoreThanATenthAbove) {
    // 1000 by the default prices: a Core, two Crew, fourteen Energy and eight Hull blocks.
    const std::initializer_list<std::string> thousand = {"HHHHHHHH", "EEEEEEE", "EEEEEEE", "CRC"};
    struct Case {
        int extraHull;  // on top of the thousand, 5 each
        bool switches;
    };
    // The bar is a tenth above the held ship's 1000, that is 1100. Eighteen extra blocks give 1090
    // and twenty give exactly 1100, which is not more, so the saucer stays; twenty-one give 1105
    // and it switches.
    for (const Case c : {Case{18, false}, Case{20, false}, Case{21, true}}) {
        SCOPED_TRACE(c.extraHull);
        Fresh();
        ShipVoxelBody* held = Ship(Vec3(-20.0f, 0.0f, 0.0f), thousand);
        std::vector<std::string> rows(thousand);
        rows.push_back(std::string(static_cast<size_t>(c.extraHull), 'H'));
        Testing::ShipOptions options;
        options.name = "Rival";
        options.position = Vec3(20.0f, 0.0f, 0.0f);
        // The rows are put together at run time and the Ship helper takes only an
        // initializer_list, so this ship is built from a grid, then made kinematic and listed by
        // hand.
        auto grid = VoxelSystem::ShipBlueprint::FromRows("Rival", rows)->ToGrid();
        ShipVoxelBody* rival = Testing::MakeShip(*scene, std::move(grid), options);
        rival->Body()->SetKinematic(true);
        ships.emplace_back(rival);
        // The cases mean something only at these prices. If the default prices change, this stops
        // the test here instead of letting it fail on a puzzling target.
        ASSERT_EQ(ShipValue::Of(held->Grid()), 1000);
        ASSERT_EQ(ShipValue::Of(rival->Grid()), 1000 + 5 * c.extraHull);

        // The rival joins the hunt only after the saucer has settled on the other ship.
        rival->gameObject().SetActive(false);
        ufo->BeginRound();
        ASSERT_TRUE(ufo->Appear());
        ASSERT_EQ(ufo->Target(), held);
        std::vector<ShipVoxelBody*> changes;
        ufo->OnTargetChanged.Subscribe([&](ShipVoxelBody* t) { changes.push_back(t); });
        rival->gameObject().SetActive(true);
        Steps(25);  // two retargets
        EXPECT_EQ(ufo->Target(), c.switches ? rival : held);
        // The index is the place in the ship list: the held ship was added first and is 0, the
        // rival is 1.
        EXPECT_EQ(ufo->TargetIndex(), c.switches ? 1 : 0);
        EXPECT_EQ(changes.size(), c.switches ? 1u : 0u);

        // A target that leaves play gives way to whatever is left.
        (c.switches ? rival : held)->gameObject().SetActive(false);
        // The tenth no longer matters once the target is out of play: after a switch the saucer
        // goes back to the ship worth 1000, though it had left it for one worth 1105.
        Steps(25);
        EXPECT_EQ(ufo->Target(), c.switches ? held : rival);
    }
}

TEST_F(UfoTest, CirclesItsTargetAtOrbitRangeFlippingItsSenseEveryInterval) {
    ShipVoxelBody* ship = Ship(Vec3(0.0f));
    ufo->BeginRound();
    ASSERT_TRUE(ufo->Appear());
    ufo->Teleport(Vec2(20.0f, 0.0f));
    Steps(250);  // 5 s to settle
    std::vector<float> flips;
    // Read only after settling, and the first flip seen just starts the measurement: the intervals
    // compared below run from flip to flip, so it doesn't matter how far into an interval the loop
    // began.
    float sign = ufo->CirclingSign();
    float nearest = 1e9f, farthest = 0.0f;
    for (int i = 0; i < 300; ++i) {
        Steps(1);
        const float d = glm::length(ufo->Position() - Vec2(ship->Body()->WorldCenterOfMass()));
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
        // The speed holds at every step, so the saucer corrects its distance by turning and not by
        // slowing down.
        EXPECT_NEAR(glm::length(ufo->Velocity()), ufo->Speed(), 1e-3f);
        if (ufo->CirclingSign() != sign) {
            sign = ufo->CirclingSign();
            flips.push_back(Time::FixedTime());
        }
        // Stops measuring a saucer that is gone; the ASSERT after the loop then reports it.
        if (!ufo->IsAlive()) break;
    }
    ASSERT_TRUE(ufo->IsAlive()) << "it keeps its distance rather than ramming";
    EXPECT_GT(nearest, 7.5f);
    EXPECT_LT(farthest, 10.5f);
    ASSERT_GE(flips.size(), 3u);
    // 1.3 s is 65 steps. A flip can only fall on a step, so the tolerance is one step of 0.02 s
    // plus a little for rounding.
    for (size_t i = 1; i < flips.size(); ++i) EXPECT_NEAR(flips[i] - flips[i - 1], 1.3f, 0.021f);
}

TEST_F(UfoTest, WithoutATargetItCirclesThePlanetOrHovers) {
    ufo->BeginRound();
    Ship(Vec3(0.0f, 40.0f, 0.0f))->gameObject().SetActive(false);  // in the list, out of play
    // Called directly, Appear needs only an armed saucer; it is the timed arrival that waits for a
    // ship in play. Here the one listed ship is inactive, and further down there is none at all.
    ASSERT_TRUE(ufo->Appear());
    ufo->Teleport(Vec2(30.0f, -20.0f));
    Steps(100);
    EXPECT_EQ(ufo->Position(), Vec2(30.0f, -20.0f)) << "no planet, no target: it hovers";

    Fresh();
    Planet(Vec3(0.0f), 6.0f);
    ufo->BeginRound();
    ASSERT_TRUE(ufo->Appear());
    ufo->Teleport(Vec2(11.0f, 0.0f));
    Steps(1);
    // To the right of the planet, counter-clockwise means straight up, so x is 0 and y is 11 * 0.6
    // = 6.6.
    const Vec2 v = ufo->Velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-4f);
    EXPECT_NEAR(v.y, 11.0f * 0.6f, 1e-4f) << "counter-clockwise at 0.6 of its speed";
    float nearest = 1e9f;
    // 500 steps are 10 s; at 6.6 a second that is about 66 units, close to one full lap of the 69
    // round a circle of radius 11.
    for (int i = 0; i < 500; ++i) {
        Steps(1);
        nearest = std::min(nearest, glm::length(ufo->Position()));
    }
    EXPECT_GT(nearest, 10.0f);
    EXPECT_LT(nearest, 11.5f);
}

TEST_F(UfoTest, SlidesRoundAPlanetBetweenItAndItsTarget) {
    Planet(Vec3(0.0f), 8.0f);
    Ship(Vec3(-25.0f, 0.0f, 0.0f));
    ufo->BeginRound();
    ASSERT_TRUE(ufo->Appear());
    // The straight line from here to the ship passes about 0.25 from the planet's centre, so a
    // saucer that didn't steer round would go right through it and fail the bound of 10 below.
    ufo->Teleport(Vec2(25.0f, 0.5f));
    float nearest = 1e9f;
    for (int i = 0; i < 300; ++i) {
        Steps(1);
        nearest = std::min(nearest, glm::length(ufo->Position()));
    }
    EXPECT_GT(nearest, 8.0f + 2.5f - 0.5f) << "kept about its clearance above the surface";
}

// ---- ramming ---------------------------------------------------------------------------

TEST_F(UfoTest, RamsOnlyAfterItsGrowInAndLeavesTheShipWhole) {
    ShipVoxelBody* ship = Ship(Vec3(0.0f));
    const int blocks = ship->Grid()->Count();
    std::vector<BlastSpec> blasts;
    // Fresh makes no blast field, so it is created here to have the subscription in place before
    // the saucer blows up.
    BlastField::GetOrCreate()->OnDetonated.Subscribe([&](Vec3, BlastSpec spec) { blasts.push_back(spec); });
    ArriveAt(Vec2(0.0f));
    std::vector<ShipVoxelBody*> rammed;
    ufo->OnRammed.Subscribe([&](ShipVoxelBody* s) { rammed.push_back(s); });
    int destroyed = 0;
    ufo->OnDestroyed.Subscribe([&](Vec3) { ++destroyed; });
    const int cubes = DebrisPool::Instance()->ActiveCount();

    Steps(19);  // 0.38 s of the 0.4 s grow-in, sitting on the hull
    EXPECT_TRUE(ufo->IsAlive());
    EXPECT_EQ(ufo->Rams(), 0);
    // The grow-in ends at step 20, where rounding could fall either way; step 21 is surely past
    // it.
    Steps(2);
    EXPECT_FALSE(ufo->IsAlive());
    EXPECT_EQ(ufo->Rams(), 1);
    // Kills counts the saucer's own deaths, whether by ramming or by being shot down, and not the
    // ships it destroys.
    EXPECT_EQ(ufo->Kills(), 1);
    EXPECT_EQ(rammed, std::vector<ShipVoxelBody*>{ship});
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(ship->Grid()->Count(), blocks) << "a ram costs the ship nothing";
    // The ship kept all its blocks, so the one new cube comes from the saucer: a ram leaves a drop
    // too.
    EXPECT_EQ(DebrisPool::Instance()->ActiveCount(), cubes + 1);
    ASSERT_EQ(blasts.size(), 1u);
    EXPECT_EQ(blasts[0].impulse, 0.0f) << "rammed, not shot down: no shove";
    EXPECT_TRUE(AlienUfo::Active().empty());

    // Beside the hull it rams only within its reach (0.7 + 0.3) of a block's centre; the
    // nearest centres lie at x = 0.5.
    for (const float x : {1.45f, 1.55f}) {
        SCOPED_TRACE(x);
        Fresh();
        Ship(Vec3(0.0f));
        // At y = 0.25 the saucer is level with a row of block centres, so its distance is purely
        // sideways: 1.45 - 0.5 = 0.95 is within the reach of 1.0, and 1.55 - 0.5 = 1.05 is not.
        // The saucer stands still, and the 40 steps last twice as long as the grow-in.
        ArriveAt(Vec2(x, 0.25f));
        Steps(40);
        EXPECT_EQ(ufo->Rams(), x < 1.5f ? 1 : 0);
    }
}

// ---- the laser -------------------------------------------------------------------------

TEST_F(UfoTest, FiresOnlyWhenItCanLeadTheTargetInTimeAndRetriesEveryStep) {
    struct Case {
        const char* name;
        Vec3 target;
        Vec3 velocity;
        bool planet;
        bool fires;
    };
    // Moving straight away at 24 - 11 / 0.6, the intercept from 11 away takes 0.6 s.
    const float fleeing = 24.0f - 11.0f / 0.6f;
    // A shot flies at 24 for 0.5 s and so covers 12 units. A still ship 11 away is met after 11 /
    // 24 = 0.46 s. The fleeing one moves at about 5.67, leaving a closing speed of 18.33 and an
    // intercept after 0.6 s, longer than the shot lives. At 12.5 the ship is beyond the 12, and
    // the planet covers 3.5 to 7.5 of the line of fire.
    const Case cases[] = {
        {"still, 11 away", Vec3(11, 0, 0), Vec3(0), false, true},
        {"fleeing, intercept 0.6 s", Vec3(11, 0, 0), Vec3(fleeing, 0, 0), false, false},
        {"out of range", Vec3(12.5f, 0, 0), Vec3(0), false, false},
        {"behind the planet", Vec3(11, 0, 0), Vec3(0), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.planet) Planet(Vec3(5.5f, 0.0f, 0.0f), 2.0f);
        ShipVoxelBody* ship = Ship(c.target);
        ship->Body()->SetLinearVelocity(c.velocity);
        ArriveAt(Vec2(0.0f));
        // The first shot may come once the cooldown from the arrival has run (0.45 s).
        for (int i = 0; i < 40; ++i) {
            ship->Body()->SetPosition(c.target);  // the target keeps its place and its velocity
            const int before = ufo->LasersFired();
            Steps(1);
            if (ufo->LasersFired() == before) continue;
            // The newest shot is last in the active list. It has no owning ship, so the fromUfo
            // flag is what tells where it came from.
            const Projectile* laser = ProjectilePool::Instance()->Active().back();
            const ProjectileSpec spec = laser->Spec();
            EXPECT_TRUE(spec.fromUfo);
            EXPECT_EQ(laser->Owner(), nullptr);
            EXPECT_FLOAT_EQ(spec.damage, 0.4f);
            EXPECT_FLOAT_EQ(spec.lifetime, 0.5f);
            EXPECT_NEAR(glm::length(laser->Velocity()), 24.0f, 1e-3f);
        }
        EXPECT_EQ(ufo->LasersFired() > 0, c.fires);
        EXPECT_EQ(audio->PlayCount(SoundCue::UfoLaser) > 0, c.fires);
    }

    // Refused while the target flees, then fired the first step it can be led, then the
    // cooldown starts over.
    Fresh();
    ShipVoxelBody* ship = Ship(Vec3(11, 0, 0));
    ship->Body()->SetLinearVelocity(Vec3(fleeing, 0, 0));
    ArriveAt(Vec2(0.0f));
    std::vector<float> shots;
    for (int i = 0; i < 120; ++i) {
        // The velocity changes just before the 61st step, and that step must fire, since the
        // cooldown ran out long before and the shot is tried again at each step. The time is
        // checked against the absolute clock, so no step may be run between Fresh and this loop.
        if (i == 60) ship->Body()->SetLinearVelocity(Vec3(0.0f));
        ship->Body()->SetPosition(Vec3(11, 0, 0));
        const int before = ufo->LasersFired();
        Steps(1);
        if (ufo->LasersFired() > before) shots.push_back(Time::FixedTime());
    }
    ASSERT_GE(shots.size(), 2u);
    EXPECT_NEAR(shots[0], 61 * Time::FixedDeltaTime(), 1e-4f) << "the step the target stopped";
    // The cooldown of 0.45 s falls between steps: 22 steps make 0.44 s, too short, so the next
    // shot comes after 23, at 0.46 s.
    EXPECT_NEAR(shots[1] - shots[0], 0.46f, 0.021f);
}

// ---- damage, death, the drop and the respawn ---------------------------------------------

TEST_F(UfoTest, ShotDownItDropsOneAllowedCubeAndReturnsAfterTheRespawnDelay) {
    std::vector<VoxelType> dropped;
    for (int32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Fresh();
        Random::InitState(seed);
        Ship(Vec3(30.0f, 0.0f, 0.0f));
        // The saucer keeps its speed here, but no step runs before the last hit, so it dies
        // exactly where it was placed and the position can be compared exactly.
        ArriveAt(Vec2(0.0f, 10.0f), false);
        std::vector<Vec3> destroyed;
        ufo->OnDestroyed.Subscribe([&](Vec3 at) { destroyed.push_back(at); });
        DebrisPool* debris = DebrisPool::Instance();
        const int cubes = debris->ActiveCount();

        // The saucer starts with 6 health: 2.5 leaves 3.5, and the next hit of 3.5 brings it to
        // exactly zero, which is enough to destroy it.
        ufo->TakeHit(2.5f, Vec3(0.0f, 10.0f, 0.0f));
        EXPECT_TRUE(ufo->IsAlive());
        EXPECT_FLOAT_EQ(ufo->Health(), 3.5f);
        EXPECT_EQ(BlastField::Instance()->ActiveFlashCount(), 1) << "the hit flash";
        ufo->TakeHit(3.5f, Vec3(0.0f, 10.0f, 0.0f));
        ASSERT_FALSE(ufo->IsAlive());
        EXPECT_EQ(ufo->Kills(), 1);
        EXPECT_EQ(destroyed, std::vector<Vec3>{Vec3(0.0f, 10.0f, 0.0f)});
        EXPECT_EQ(audio->PlayCount(SoundCue::ExplosionEnergy), 1);
        ASSERT_EQ(debris->ActiveCount(), cubes + 1) << "exactly one cube";
        const VoxelType type = debris->Active().back()->type;
        EXPECT_EQ(type, ufo->LastDrop());
        EXPECT_TRUE(type == VoxelType::Energy || type == VoxelType::Weapon || type == VoxelType::Thruster);
        dropped.push_back(type);

        const BlastField* field = BlastField::Instance();
        // Looked at before another step runs, while the blast is still waiting to go off.
        ASSERT_EQ(field->PendingCount(), 1);
        const BlastSpec& blast = field->PendingBlasts()[0].spec;
        EXPECT_FLOAT_EQ(blast.radius, 1.4f);
        EXPECT_FLOAT_EQ(blast.impulse, 1.2f) << "shot down: a shove";
        EXPECT_EQ(blast.damage, 0.0f) << "the blast hurts nobody";

        const float respawn = ufo->TimeUntilAppearance();
        EXPECT_GE(respawn, 15.0f);
        EXPECT_LE(respawn, 20.0f);
        ufo->TakeHit(10.0f, Vec3(0.0f));
        EXPECT_EQ(ufo->Kills(), 1) << "a dead saucer takes no hits";
        // The same bracket as for the grace: still out one step before the drawn delay ends, back
        // one step after it. The listed ship stays in play throughout, so only the timer decides.
        const int steps = static_cast<int>(std::floor(respawn / Time::FixedDeltaTime()));
        Steps(steps - 1);
        EXPECT_FALSE(ufo->IsAlive());
        Steps(2);
        EXPECT_TRUE(ufo->IsAlive());
        EXPECT_EQ(ufo->Appearances(), 2);
        EXPECT_EQ(ufo->Health(), ufo->MaxHealth());
    }
    // Over the seeds more than one kind came out.
    std::sort(dropped.begin(), dropped.end());
    // std::unique drops only neighbouring repeats, hence the sort before it; what it leaves is the
    // number of different kinds among the twelve drops.
    EXPECT_GT(std::unique(dropped.begin(), dropped.end()) - dropped.begin(), 1);

    // The drops can be narrowed; an empty list changes nothing.
    Fresh();
    Ship(Vec3(30.0f, 0.0f, 0.0f));
    const VoxelType energyOnly[] = {VoxelType::Energy};
    ufo->SetDrops(energyOnly);
    // The empty list must leave the Energy-only choice standing, which the forced drop below
    // shows.
    ufo->SetDrops({});
    ArriveAt(Vec2(0.0f));
    ufo->TakeHit(6.0f, Vec3(0.0f));
    EXPECT_EQ(ufo->LastDrop(), VoxelType::Energy);
}

TEST_F(UfoTest, EndRoundTakesItOutSilently) {
    Ship(Vec3(30.0f, 0.0f, 0.0f));
    ArriveAt(Vec2(0.0f), false);
    int destroyed = 0;
    ufo->OnDestroyed.Subscribe([&](Vec3) { ++destroyed; });
    const int cubes = DebrisPool::Instance()->ActiveCount();
    ufo->EndRound();
    EXPECT_FALSE(ufo->IsAlive());
    EXPECT_FALSE(ufo->IsRunning());
    EXPECT_EQ(ufo->TargetIndex(), -1);
    EXPECT_TRUE(AlienUfo::Active().empty());
    EXPECT_FALSE(ufo->Renderer()->Enabled());
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(ufo->Kills(), 0);
    EXPECT_EQ(DebrisPool::Instance()->ActiveCount(), cubes);
    // A hit or a death would have brought a blast field into being, and Fresh makes none, so its
    // absence shows that neither happened.
    EXPECT_EQ(BlastField::Instance(), nullptr) << "no blast, no flash";
    EXPECT_EQ(audio->PlayCount(SoundCue::ExplosionEnergy), 0);
    EXPECT_FALSE(ufo->Appear()) << "disarmed";
    // 1500 steps are 30 s, longer than the longest grace of 15 s and the longest respawn of 20 s,
    // so neither timer can still be running unnoticed.
    Steps(1500);
    EXPECT_EQ(ufo->Appearances(), 1);

    // The next round starts it over.
    ufo->BeginRound();
    // BeginRound clears the count of the earlier round and draws a new grace, so the wait is again
    // at least 10 s.
    EXPECT_EQ(ufo->Appearances(), 0);
    EXPECT_GE(ufo->TimeUntilAppearance(), 10.0f);
}

TEST_F(UfoTest, TimingsAreClampedAndReadTheMatchShipsWhenNoneAreSet) {
    // Negative times become 0, and a maximum below its minimum is raised to it: a respawn of 4 to
    // 2 s becomes 4 to 4.
    ufo->SetTimings(-3.0f, -5.0f, 4.0f, 2.0f);
    EXPECT_EQ(ufo->GraceMin(), 0.0f);
    EXPECT_EQ(ufo->GraceMax(), 0.0f);
    EXPECT_EQ(ufo->RespawnMin(), 4.0f);
    EXPECT_EQ(ufo->RespawnMax(), 4.0f);

    // No list handed over and no match: nothing to hunt, so it never arrives.
    ufo->SetShips(nullptr);
    Ship(Vec3(10.0f, 0.0f, 0.0f));
    // With the grace clamped to 0 the saucer would come on the first step if it knew of a ship, so
    // five steps without it show that the missing list is what stops it.
    ufo->BeginRound();
    Steps(5);
    EXPECT_FALSE(ufo->IsAlive());
    ufo->SetShips(&ships);
    // The round has been running all along; the list alone was lacking, and one step after it is
    // handed over the saucer arrives.
    Steps(1);
    EXPECT_TRUE(ufo->IsAlive());
}

// ---- the look --------------------------------------------------------------------------

TEST_F(UfoTest, ThreeDiscMeshThatGrowsInAndSpins) {
    const Mesh* mesh = ufo->SaucerMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->Name(), "AlienUfoMesh");
    EXPECT_EQ(mesh->SubMeshCount(), 3);
    EXPECT_EQ(mesh->VertexCount(), 3 * 21 + 3);
    const std::vector<Material*> materials = ufo->Renderer()->SharedMaterials();
    ASSERT_EQ(materials.size(), 3u);
    for (const Material* m : materials) EXPECT_EQ(m->Name(), "AlienUfo_Runtime");
    EXPECT_EQ(materials[0]->GetColor(AlienUfo::BaseColorId()), Color(0.28f, 1.33f, 0.91f, 1.4f));
    EXPECT_NE(ufo->gameObject().GetComponent<Core::WrapGhost>(), nullptr);
    EXPECT_FALSE(ufo->Renderer()->Enabled()) << "hidden until it arrives";

    Ship(Vec3(30.0f, 0.0f, 0.0f));
    ArriveAt(Vec2(0.0f));
    // A frame of zero length updates the look without time passing, so the scale is still the 0.2
    // it starts from.
    scene->RunFrame(0.0f);
    EXPECT_NEAR(ufo->transform().LocalScale().x, 0.2f, 1e-5f);
    // Ten frames are 0.2 s, half of the 0.4 s grow-in, so the scale must lie strictly between its
    // ends. The fifteen frames after that bring it to 0.5 s, and full size.
    for (int i = 0; i < 10; ++i) scene->RunFrame(Time::FixedDeltaTime());
    const float half = ufo->transform().LocalScale().x;
    EXPECT_GT(half, 0.2f);
    EXPECT_LT(half, 1.0f);
    for (int i = 0; i < 15; ++i) scene->RunFrame(Time::FixedDeltaTime());
    EXPECT_NEAR(ufo->transform().LocalScale().x, 1.0f, 1e-5f);
    const Vec3 x = ufo->transform().LocalRotation() * Vec3(1, 0, 0);
    const float angle = std::atan2(x.y, x.x) * Mathf::Rad2Deg;
    // The spin follows the game clock at 140 degrees a second, not the time since arrival. atan2
    // gives only -180 to 180, so the remainder removes whole turns before comparing: 359.995
    // against 0 counts as 0.005 off.
    EXPECT_NEAR(std::remainder(angle - Time::GameTime() * 140.0f, 360.0f), 0.0f, 1e-2f);

    // Destroyed with its object, it takes its mesh and materials along.
    Handle<Mesh> meshHandle(const_cast<Mesh*>(mesh));
    // The handles are taken while mesh and material are still alive. They test false once their
    // object is gone, which the plain pointers above could not tell.
    Handle<Material> materialHandle(materials[1]);
    // Immediate, so the checks below see the result without another frame. The fixture's own
    // saucer pointer is dead from here on; TearDown only resets the scene and doesn't use it.
    Object::DestroyImmediate(&ufo->gameObject());
    EXPECT_FALSE(meshHandle);
    EXPECT_FALSE(materialHandle);
    EXPECT_TRUE(AlienUfo::Active().empty());
}

}  // namespace
