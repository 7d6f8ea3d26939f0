#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Weapons/ProjectileTestSupport.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/MeshRenderer.h"
#include "Match/ShotView.h"
#include "Support/ShipFactory.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Core::ShotView;
using Tessaron::Testing::EndlessBolt;
using Tessaron::Testing::ProjectileSceneTest;

namespace {

constexpr float Dt = 0.02f;

struct SweepCall {
    Vec3 origin, direction;
    float distance, now;
};

// What the installed sweep saw, and what it answers.
std::vector<SweepCall> g_sweeps;
bool g_sweepEnds = false;

bool RecordingSweep(Projectile&, Vec3 origin, Vec3 direction, float distance, float now) {
    g_sweeps.push_back({origin, direction, distance, now});
    return g_sweepEnds;
}

// Runs a test's code in the scene's fixed steps, at its own place in their order.
class StepProbe : public Behaviour {
public:
    std::function<void()> onStep;

protected:
    void FixedUpdate() override {
        if (onStep) onStep();
    }
};

struct Counters {
    int offView, lifetime, range, edge;
    float share;
    static Counters Now() {
        return {Projectile::EndedOffView(), Projectile::EndedByLifetime(), Projectile::EndedByRange(),
                Projectile::EndedAtEdge(), Projectile::EdgeRangeShareSum()};
    }
};

class FlightTest : public ProjectileSceneTest {
protected:
    void SetUp() override {
        ProjectileSceneTest::SetUp();
        g_sweeps.clear();
        g_sweepEnds = false;
        Projectile::SetSweepFunction(&RecordingSweep);
        start = Counters::Now();
    }

    Projectile* Fire(Vec3 position, Vec3 velocity, const ProjectileSpec& spec = EndlessBolt()) {
        return pool->Fire(nullptr, position, velocity, spec);
    }
    // Steps until the shot ends (or the limit passes); the number of steps it took.
    int StepsUntilEnd(Projectile* shot, int limit) {
        const int launch = shot->LaunchId();
        for (int i = 1; i <= limit; ++i) {
            scene->RunFixedStep();
            if (!shot->IsLive() || shot->LaunchId() != launch) return i;
        }
        return -1;
    }
    // An active object with a body, for missiles to chase.
    RigidBody* MakeTarget(Vec3 at) {
        GameObject* go = scene->CreateObject("Target");
        go->transform().SetPosition(at);
        auto* rb = go->AddComponent<RigidBody>();
        rb->SetKinematic(true);
        return rb;
    }
    static float HeadingDegrees(const Projectile* shot) {
        Vec3 v = shot->Velocity();
        return std::atan2(v.y, v.x) * Mathf::Rad2Deg;
    }

    Counters start{};
};

TEST_F(FlightTest, VisualScaleFollowsTheRadiusUnlessSet) {
    struct Case {
        float visualScale, radius, expected;
    };
    const Case cases[] = {
        {0, 0.24f, 2}, {0, 0, 1}, {0, -1, 1}, {1.5f, 0.24f, 1.5f}, {-1, 0.06f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "visualScale " << c.visualScale << " radius " << c.radius);
        ProjectileSpec spec = EndlessBolt();
        spec.visualScale = c.visualScale;
        spec.radius = c.radius;
        Projectile* shot = Fire(Vec3(0), Vec3(0, 10, 0), spec);
        EXPECT_FLOAT_EQ(shot->VisualScale(), c.expected);
        EXPECT_FLOAT_EQ(shot->VisualLength(), 1.8f * c.expected);
        EXPECT_FLOAT_EQ(shot->VisualWidth(), 0.9f * c.expected);
        pool->Release(shot);
    }
}

TEST_F(FlightTest, GlowLayersFollowTheStackDepth) {
    struct Case {
        int stackDepth, layers;
    };
    // Each launch reuses the shot the previous one released, so layers also switch back off.
    const Case cases[] = {{4, 3}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {9, 3}, {-3, 1}, {5, 3}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stack depth " << c.stackDepth);
        EXPECT_EQ(Projectile::GlowLayersFor(c.stackDepth), c.layers);
        ProjectileSpec spec = EndlessBolt();
        spec.stackDepth = c.stackDepth;
        spec.brightness = 2.0f;
        Projectile* shot = Fire(Vec3(0), Vec3(0, 10, 0), spec);
        EXPECT_EQ(shot->GlowLayers(), c.layers);
        EXPECT_FLOAT_EQ(shot->GlowRadius(), 0.45f * Projectile::LayerScale(c.layers - 1));

        // The bolt at the material's 5 times the brightness, each layer half the one inside it.
        EXPECT_FLOAT_EQ(shot->LayerIntensity(0), 10.0f);
        for (int d = 0; d < c.layers; ++d) {
            EXPECT_FLOAT_EQ(Projectile::LayerScale(d), 1.0f + 0.6f * static_cast<float>(d));
            EXPECT_FLOAT_EQ(shot->LayerIntensity(d), 10.0f / static_cast<float>(1 << d));
            const float phase = shot->LayerPhase(d);
            EXPECT_GE(phase, 0.0f);
            EXPECT_LT(phase, 6.2832f);
        }
        pool->Release(shot);
    }
}

TEST_F(FlightTest, ShotsFlyAtTheirLaunchSpeedWithTheBoltAlongTheVelocity) {
    // 130 units/s is 2.6 units a step, past the 2 units a step Box2D would allow a body.
    const Vec3 velocities[] = {{130, 0, 0}, {0, -130, 0}, {91.923882f, 91.923882f, 0}};
    for (Vec3 v : velocities) {
        SCOPED_TRACE(testing::Message() << "velocity " << v.x << "," << v.y);
        Projectile* shot = Fire(Vec3(-40, -20, 0), v);
        Steps(10);
        Vec3 p = shot->Position();
        EXPECT_NEAR(p.x, -40 + v.x * 10 * Dt, 1e-3f);
        EXPECT_NEAR(p.y, -20 + v.y * 10 * Dt, 1e-3f);
        EXPECT_NEAR(glm::length(shot->Velocity()), 130.0f, 1e-3f);
        Vec3 nose = shot->Rotation() * Vec3(0, 1, 0);
        EXPECT_NEAR(nose.x, v.x / 130.0f, 1e-5f);
        EXPECT_NEAR(nose.y, v.y / 130.0f, 1e-5f);
        pool->Release(shot);
    }
}

TEST_F(FlightTest, EachStepSweepsThePathFlownSinceTheLastStep) {
    Projectile* shot = Fire(Vec3(10, 5, 0), Vec3(30, -40, 0));
    scene->RunFixedStep();  // the launch step has not moved yet: nothing to sweep
    EXPECT_TRUE(g_sweeps.empty());
    Steps(3);
    ASSERT_EQ(g_sweeps.size(), 3u);
    for (size_t i = 0; i < g_sweeps.size(); ++i) {
        const SweepCall& c = g_sweeps[i];
        EXPECT_NEAR(c.origin.x, 10 + 30 * Dt * static_cast<float>(i), 1e-4f);
        EXPECT_NEAR(c.origin.y, 5 - 40 * Dt * static_cast<float>(i), 1e-4f);
        EXPECT_NEAR(c.direction.x, 0.6f, 1e-5f);
        EXPECT_NEAR(c.direction.y, -0.8f, 1e-5f);
        EXPECT_NEAR(c.distance, 50 * Dt, 1e-4f);
    }
    EXPECT_EQ(g_sweeps.back().now, Time::FixedTime());
    EXPECT_TRUE(shot->IsLive());
}

TEST_F(FlightTest, LifetimeEndsTheShotBeforeItsSweep) {
    ProjectileSpec spec = EndlessBolt();
    spec.lifetime = 0.09f;
    const float launchedAt = Time::FixedTime();
    Projectile* shot = Fire(Vec3(0), Vec3(20, 0, 0), spec);
    size_t sweepsBefore = 0;
    int steps = 0;
    while (shot->IsLive() && steps < 50) {
        sweepsBefore = g_sweeps.size();
        scene->RunFixedStep();
        ++steps;
    }
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(g_sweeps.size(), sweepsBefore);  // the last step made no hit test
    ASSERT_FALSE(g_sweeps.empty());
    EXPECT_LT(g_sweeps.back().now, launchedAt + 0.09f);
    EXPECT_EQ(Projectile::EndedByLifetime(), start.lifetime + 1);
    EXPECT_EQ(pool->ActiveCount(), 0);
}

TEST_F(FlightTest, ARangedBoltEndsInMidArenaAfterItsLastSweep) {
    ProjectileSpec spec = EndlessBolt();
    spec.range = 9.5f;  // 1 unit a step: the tenth moving step reaches it
    Projectile* shot = Fire(Vec3(-5, 0, 0), Vec3(50, 0, 0), spec);
    EXPECT_EQ(StepsUntilEnd(shot, 100), 11);
    EXPECT_EQ(g_sweeps.size(), 10u);  // the range is checked after the step's sweep
    EXPECT_NEAR(shot->Position().x, 5.0f, 1e-3f);
    Counters now = Counters::Now();
    EXPECT_EQ(now.range, start.range + 1);
    EXPECT_EQ(now.edge, start.edge);
    EXPECT_EQ(now.offView, start.offView);
}

TEST_F(FlightTest, AStepThatEndedInTheSweepSkipsTheRestOfTheFlight) {
    // A sweep that reports an end without releasing (as a reflection does): neither the range
    // nor the edge rule may act on that step.
    g_sweepEnds = true;
    ProjectileSpec spec = EndlessBolt();
    spec.range = 2.5f;
    spec.wrapsArena = false;
    Projectile* shot = Fire(Vec3(88, 0, 0), Vec3(50, 0, 0), spec);
    Steps(20);
    EXPECT_TRUE(shot->IsLive());
    EXPECT_GT(shot->Position().x, 100.0f);  // past the edge and never wrapped
    EXPECT_EQ(Counters::Now().range, start.range);
    EXPECT_EQ(Counters::Now().edge, start.edge);
}

TEST_F(FlightTest, NonWrappingShotsCrossAnEdgeOnlyEarlyAndOnce) {
    struct Case {
        const char* what;
        Vec3 from, velocity;
        float range;
        int minSteps, maxSteps;  // steps until the end
        float share;
    };
    const Case cases[] = {
        // 5 units from the right edge: wraps, crosses the arena, ends at the right edge again.
        {"near the edge", {85, 0, 0}, {50, 0, 0}, 0, 185, 188, 0},
        // From the middle: 91 units flown when it reaches the edge, so that edge ends it.
        {"mid-arena", {0, 0, 0}, {50, 0, 0}, 0, 91, 93, 0},
        {"mid-arena with a range", {0, 0, 0}, {50, 0, 0}, 400, 91, 93, 91.0f / 400},
        {"downward near the edge", {0, -50, 0}, {0, -50, 0}, 0, 113, 115, 0},
        // Through the right edge near the top, then the top edge 7 units on: one wrap only.
        {"past a corner", {88, 50, 0}, {50, 50, 0}, 0, 6, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Counters before = Counters::Now();
        ProjectileSpec spec = EndlessBolt();
        spec.wrapsArena = false;
        spec.range = c.range;
        Projectile* shot = Fire(c.from, c.velocity, spec);
        int steps = StepsUntilEnd(shot, 400);
        EXPECT_GE(steps, c.minSteps);
        EXPECT_LE(steps, c.maxSteps);
        Counters after = Counters::Now();
        EXPECT_EQ(after.edge, before.edge + 1);
        EXPECT_EQ(after.range, before.range);
        EXPECT_NEAR(after.share - before.share, c.share, 0.01f);
    }
}

TEST(ProjectileRules, LeavingArenaNeedsToBePastAnEdgeAndMovingOut) {
    struct Case {
        Vec3 p, v;
        bool leaving;
    };
    const Vec2 half{90, 54};
    const Case cases[] = {
        {{91, 0, 0}, {1, 0, 0}, true},   {{91, 0, 0}, {-1, 0, 0}, false}, {{91, 0, 0}, {0, 5, 0}, false},
        {{90, 0, 0}, {1, 0, 0}, false},  {{-91, 0, 0}, {-1, 0, 0}, true}, {{0, 55, 0}, {0, 1, 0}, true},
        {{0, -55, 0}, {0, -1, 0}, true}, {{0, -55, 0}, {0, 1, 0}, false}, {{89, 53, 0}, {9, 9, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.p.x << "," << c.p.y);
        EXPECT_EQ(Projectile::LeavingArena(c.p, c.v, half), c.leaving);
    }
}

TEST_F(FlightTest, WrappingShotsEndWhenTheyLeaveTheShotView) {
    ShotView* view = ShotView::Instance();
    ASSERT_NE(view, nullptr);

    // A still view 20 units wide each way: the shot ends a unit past its edge.
    view->SetOverride(Vec2(0, 0), Vec2(20, 10));
    Projectile* shot = Fire(Vec3(0), Vec3(50, 0, 0));
    int steps = StepsUntilEnd(shot, 100);
    EXPECT_EQ(steps, 23);
    EXPECT_EQ(Counters::Now().offView, start.offView + 1);

    // A view that keeps pace with the shot across the seam: the view's jump from one side of
    // the arena to the other is a one-unit move, so the shot stays in view.
    Vec2 centre(80, 0);
    view->SetOverride(centre, Vec2(20, 10));
    shot = Fire(Vec3(80, 0, 0), Vec3(50, 0, 0));
    scene->RunFixedStep();
    for (int i = 0; i < 40; ++i) {
        centre.x += 1.0f;
        if (centre.x >= 90.0f) centre.x -= 180.0f;
        view->SetOverride(centre, Vec2(20, 10));
        scene->RunFixedStep();
    }
    EXPECT_TRUE(shot->IsLive());
    EXPECT_NEAR(shot->Position().x, -59.0f, 1e-2f);  // wrapped once, 41 units on
    EXPECT_EQ(Counters::Now().offView, start.offView + 1);
    pool->Release(shot);

    // Launched while the view is off: never held to the view, even once it is back.
    ShotView::Enabled = false;
    shot = Fire(Vec3(0), Vec3(50, 0, 0));
    ShotView::Enabled = true;
    view->SetOverride(Vec2(0, 0), Vec2(20, 10));
    Steps(200);
    EXPECT_TRUE(shot->IsLive());
    EXPECT_NEAR(shot->Position().x, 20.0f, 1e-2f);  // 200 units: once round the arena
    EXPECT_EQ(Counters::Now().offView, start.offView + 1);
}

TEST_F(FlightTest, MissilesTurnTheShortWayAtTheirHomingRateAndKeepTheirSpeed) {
    struct Case {
        const char* what;
        Vec3 from, velocity, target;
        float turnPerStep;  // degrees, signed
    };
    const Case cases[] = {
        {"target to the left", {0, 0, 0}, {20, 0, 0}, {0, 30, 0}, 3},
        {"target to the right", {0, 0, 0}, {20, 0, 0}, {0, -30, 0}, -3},
        // Heading up at the right edge; the target lies just past it, 10 units to the right.
        {"across the seam", {85, 0, 0}, {0, 20, 0}, {-85, 0, 0}, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectileSpec spec = EndlessBolt();
        spec.homing = 150;  // 3 degrees a 0.02 s step
        Projectile* missile = Fire(c.from, c.velocity, spec);
        RigidBody* target = MakeTarget(c.target);
        missile->SetTarget(target);
        float heading = HeadingDegrees(missile);
        for (int i = 0; i < 5; ++i) {
            scene->RunFixedStep();
            float now = HeadingDegrees(missile);
            EXPECT_NEAR(Mathf::DeltaAngle(heading, now), c.turnPerStep, 1e-3f);
            EXPECT_NEAR(glm::length(missile->Velocity()), 20.0f, 1e-3f);
            heading = now;
        }
        pool->Release(missile);
        Object::DestroyImmediate(&target->gameObject());
    }
}

TEST_F(FlightTest, AMissileThatLosesItsTargetLivesTwoSecondsMore) {
    ProjectileSpec spec = EndlessBolt();
    spec.homing = 150;
    Projectile* missile = Fire(Vec3(0), Vec3(20, 0, 0), spec);
    RigidBody* target = MakeTarget(Vec3(0, 30, 0));
    missile->SetTarget(target);
    Steps(10);
    ASSERT_TRUE(missile->IsLive());

    target->gameObject().SetActive(false);
    scene->RunFixedStep();  // this step notices: 2 s from now
    // A new target later does not buy it more time.
    RigidBody* another = MakeTarget(Vec3(0, -30, 0));
    Steps(50);
    missile->SetTarget(another);
    // 100 steps after the one that noticed, give or take the float clock's last step.
    EXPECT_NEAR(StepsUntilEnd(missile, 200), 50, 1);
    EXPECT_EQ(Counters::Now().lifetime, start.lifetime + 1);

    // A missile with a lifetime of its own keeps it when orphaned.
    spec.lifetime = 0.5f;
    missile = Fire(Vec3(0), Vec3(20, 0, 0), spec);
    EXPECT_NEAR(StepsUntilEnd(missile, 200), 25, 1);
}

TEST_F(FlightTest, ANearlyStillShotKeepsTheRotationItHad) {
    Projectile* shot = Fire(Vec3(0), Vec3(10, 0, 0));
    EXPECT_NEAR(ZAngleOf(shot->Rotation()), -90.0f, 1e-3f);
    pool->Release(shot);
    Projectile* still = Fire(Vec3(0), Vec3(0.0005f, 0.0005f, 0));
    ASSERT_EQ(still, shot);
    EXPECT_NEAR(ZAngleOf(still->Rotation()), -90.0f, 1e-3f);
    Steps(3);
    EXPECT_NEAR(ZAngleOf(still->Rotation()), -90.0f, 1e-3f);
}

TEST_F(FlightTest, AShotKnowsItsOwnerAndFallsUnderGravityUntilRetired) {
    auto* ship = Tessaron::Testing::MakeShip(*scene, {"C"});
    GameObject* planet = scene->CreateObject("Planet");
    planet->transform().SetPosition(Vec3(0, -30, 0));
    planet->AddComponent<GravityWell>();

    Projectile* shot = pool->Fire(ship, Vec3(0), Vec3(20, 0, 0), EndlessBolt());
    EXPECT_EQ(shot->Owner(), ship);
    Steps(5);
    // Pulled toward the planet below by exactly the well's pull at each step's place.
    EXPECT_LT(shot->Velocity().y, 0.0f);
    Vec3 v = shot->Velocity();
    const Vec3 at = shot->Position();
    const GravityWell* well = planet->GetComponent<GravityWell>();
    Steps(1);
    const Vec3 expected = v + well->AccelerationAt(at) * Dt;
    EXPECT_NEAR(shot->Velocity().x, expected.x, 1e-5f);
    EXPECT_NEAR(shot->Velocity().y, expected.y, 1e-5f);

    const int id = shot->LaunchId();
    pool->Release(shot);
    EXPECT_EQ(shot->Owner(), nullptr);
    EXPECT_EQ(shot->Velocity(), Vec3(0));
    Steps(2);
    EXPECT_EQ(shot->Velocity(), Vec3(0));  // a spare slot is neither pulled nor moved
    EXPECT_EQ(shot->LaunchId(), id);
}

// The scene steps each shot where its own object used to step: a slot made before a behaviour
// steps before it, one made after it steps after it, and a slot is first stepped in a step
// that began with it in flight.
TEST_F(FlightTest, ShotsStepInTheOrderTheirSlotsWereMade) {
    ProjectileSpec brief = EndlessBolt();
    brief.lifetime = 2.5f * Dt;  // ends in the third step after its launch
    // Every prewarmed slot but one in use, so that the second shot below needs a new slot.
    std::vector<Projectile*> fillers;
    const int fillerCount = pool->SpareCount() - 1;
    for (int i = 0; i < fillerCount; ++i) fillers.push_back(Fire(Vec3(0), Vec3(0, 1, 0)));
    Projectile* early = Fire(Vec3(0), Vec3(1, 0, 0), brief);  // the last prewarmed slot
    auto* probe = scene->CreateObject("Probe")->AddComponent<StepProbe>();
    Projectile* late = Fire(Vec3(0), Vec3(1, 0, 0), brief);  // a slot made after the probe
    ASSERT_EQ(late->Slot(), pool->SlotCount() - 1);
    std::vector<std::pair<bool, bool>> seen;  // live at the probe's turn: early, late
    probe->onStep = [&] { seen.emplace_back(early->IsLive(), late->IsLive()); };
    Steps(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], std::make_pair(false, true));  // the early one had ended at the probe's turn
    EXPECT_FALSE(late->IsLive());

    // Launched in a step by the probe, which steps before the late slot: a slot whose last
    // flight was stepped steps its new one at once, a slot never stepped waits a step.
    ProjectileSpec instant = EndlessBolt();
    instant.lifetime = 0.0f;
    Projectile* reused = nullptr;
    probe->onStep = [&] {
        if (!reused) reused = Fire(Vec3(0), Vec3(1, 0, 0), instant);  // the late slot, released last
    };
    const int endedBefore = Projectile::EndedByLifetime();
    Steps(1);
    ASSERT_EQ(reused, late);
    EXPECT_FALSE(reused->IsLive());
    EXPECT_EQ(Projectile::EndedByLifetime(), endedBefore + 1);

    pool->ReleaseAll();
    Projectile* unstepped = nullptr;
    probe->onStep = [&] {
        if (unstepped) return;
        const int slots = pool->SlotCount();
        for (int i = 0; i < slots; ++i) Fire(Vec3(0), Vec3(0, 1, 0));
        unstepped = Fire(Vec3(0), Vec3(1, 0, 0), instant);  // a new slot, made in the step
    };
    Steps(1);
    ASSERT_NE(unstepped, nullptr);
    EXPECT_TRUE(unstepped->IsLive()) << "not stepped in the step it was made in";
    Steps(1);
    EXPECT_FALSE(unstepped->IsLive());
}

}  // namespace
