/*
 * Checks how positions and bodies behave at the edges of an arena whose opposite sides join. The
 * maths tests call the wrap functions on plain vectors; the WrapTest cases step real bodies
 * through a scene and read them between and after steps. Control runs in a fixed order: in a fixed
 * step the wrap teleports the body first and physics then moves it, so expected positions are the
 * wrapped place plus one step of travel. An interpolated body also has its interpolation switched
 * off for the step of the teleport and given back on the next.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;

namespace {

// Half extents: the box runs from -90 to 90 and from -54 to 54, so one lap is 180 by 108. The
// scene tests never pass this value; they rely on the default arena being the same size.
const Vec2 Arena{90, 54};

TEST(ToroidalWrapMaths, WrapPosition) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{90, 0, 5}, {-90, 0, 5}},   // the right edge belongs to the left side
        {{-90, 0, 0}, {-90, 0, 0}},  // the left edge stays
        {{271, -55, 0}, {-89, 53, 0}},
        {{12.5f, -3, 0}, {12.5f, -3, 0}},
        {{0, 54, 0}, {0, -54, 0}},
    };
    for (const Case& c : cases) {
        Vec3 w = ToroidalWrap::WrapPosition(c.in, Arena);
        EXPECT_NEAR(w.x, c.out.x, 1e-4f) << c.in.x << "," << c.in.y;
        EXPECT_NEAR(w.y, c.out.y, 1e-4f) << c.in.x << "," << c.in.y;
        // Exact, unlike x and y: depth takes no part in the wrap.
        EXPECT_EQ(w.z, c.out.z);
    }
}

TEST(ToroidalWrapMaths, ShortestDeltaGoesTheShortWayRound) {
    Vec3 d = ToroidalWrap::ShortestDelta(Vec3(80, 0, 0), Vec3(-80, 0, 0), Arena);
    // The plain difference is -160; going over the edge it is -160 + 180 = 20. In y below, -100 +
    // 108 = 8, while z stays the plain 4 - 1.
    EXPECT_NEAR(d.x, 20.0f, 1e-4f);
    EXPECT_NEAR(d.y, 0.0f, 1e-4f);
    d = ToroidalWrap::ShortestDelta(Vec3(0, 50, 1), Vec3(0, -50, 4), Arena);
    EXPECT_NEAR(d.y, 8.0f, 1e-4f);
    EXPECT_EQ(d.z, 3.0f);
    // A separation of exactly half the arena comes out negative either way.
    EXPECT_NEAR(ToroidalWrap::ShortestDelta(Vec3(0), Vec3(90, 0, 0), Arena).x, -90.0f, 1e-4f);
    EXPECT_NEAR(ToroidalWrap::ShortestDelta(Vec3(0), Vec3(-90, 0, 0), Arena).x, -90.0f, 1e-4f);
}

TEST(ToroidalWrapMaths, SetArenaRaisesTinyExtentsAndStartUpResetsIt) {
    auto scene = Scene::Load(nullptr);
    EXPECT_EQ(ToroidalWrap::ArenaHalfExtents(), ToroidalWrap::DefaultHalfExtents);
    ToroidalWrap::SetArena(Vec2(0, -5));
    EXPECT_EQ(ToroidalWrap::ArenaHalfExtents(), Vec2(0.01f, 0.01f));
    ToroidalWrap::SetArena(Vec2(40, 30));
    // The arena size is shared beyond a single scene, and loading a scene puts the default back.
    // The fixture depends on this: a leftover 40 by 30 arena would wrap bodies that its tests
    // place at x = 80.
    scene = Scene::Load(nullptr);
    EXPECT_EQ(ToroidalWrap::ArenaHalfExtents(), Vec2(90, 54));
}

class WrapTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }

    // The scene owns the body. Passing false for wraps leaves out the wrap component, so that a
    // test's own teleports are the only jumps.
    RigidBody* MakeBody(Vec3 pos, Interpolation mode, bool wraps = true) {
        GameObject* go = scene->CreateObject("Ship");
        go->transform().SetPosition(pos);
        auto* rb = go->AddComponent<RigidBody>();
        go->AddComponent<BoxCollider>(Vec3(0), Vec3(0.5f));
        rb->SetInterpolation(mode);
        if (wraps) go->AddComponent<ToroidalWrap>();
        return rb;
    }

    std::unique_ptr<Scene> scene;
};

TEST_F(WrapTest, BodyInsideTheBoxIsLeftAlone) {
    RigidBody* rb = MakeBody(Vec3(80, 10, 0), Interpolation::Interpolate);
    rb->SetLinearVelocity(Vec3(5, 0, 0));
    for (int i = 0; i < 10; ++i) {
        scene->RunFixedStep();
        EXPECT_EQ(rb->GetInterpolation(), Interpolation::Interpolate);
        EXPECT_FALSE(rb->TeleportedThisStep());
    }
    // Ten steps of 0.02 s at speed 5 cover exactly 1 unit.
    EXPECT_NEAR(rb->Position().x, 81.0f, 1e-4f);
    EXPECT_EQ(rb->gameObject().GetComponent<InterpolationResume>(), nullptr);
}

TEST_F(WrapTest, BodyPastAnEdgeIsTeleportedWithInterpolationHeldForOneStep) {
    RigidBody* rb = MakeBody(Vec3(89.95f, -20, 0), Interpolation::Interpolate);
    rb->SetLinearVelocity(Vec3(5, 2, 0));
    scene->RunFixedStep();  // the step carries it to 90.05: past the edge, wrapped next step
    ASSERT_GE(rb->Position().x, 90.0f);

    // The wrap runs in FixedUpdate, before the physics step; check the state in between.
    struct Probe : Behaviour {
        RigidBody* body = nullptr;
        Interpolation seen = Interpolation::Interpolate;
        float x = 0;
        int ExecutionOrder() const override { return 1000; }  // after the wrap
        void FixedUpdate() override {
            seen = body->GetInterpolation();
            x = body->Position().x;
        }
    };
    auto* probe = scene->CreateObject("Probe")->AddComponent<Probe>();
    probe->body = rb;
    scene->RunFixedStep();
    EXPECT_EQ(probe->seen, Interpolation::None);
    EXPECT_NEAR(probe->x, -89.95f, 1e-3f);
    EXPECT_EQ(rb->GetInterpolation(), Interpolation::None);  // for the rest of that step
    EXPECT_NEAR(rb->LinearVelocity().x, 5.0f, 1e-5f);
    EXPECT_NEAR(rb->LinearVelocity().y, 2.0f, 1e-5f);
    // At blend 0 an interpolated body would be drawn at its pose from before the step; with
    // interpolation off it is drawn at its present one, -89.95 + 5 * 0.02 = -89.85.
    EXPECT_NEAR(rb->RenderPose(0.0f).position.x, -89.95f + 0.1f, 1e-3f);  // drawn at the new side
    auto* resume = rb->gameObject().GetComponent<InterpolationResume>();
    ASSERT_NE(resume, nullptr);
    EXPECT_TRUE(resume->Pending());

    scene->RunFixedStep();
    // The mode is already back when the probe runs, so the resume acts within FixedUpdate, ahead
    // of order 1000.
    EXPECT_EQ(probe->seen, Interpolation::Interpolate);
    EXPECT_FALSE(resume->Pending());
    EXPECT_EQ(rb->gameObject().GetComponent<InterpolationResume>(), resume);  // kept for later
}

TEST_F(WrapTest, TwoTeleportsInOneStepRestoreTheModeBeforeTheFirst) {
    RigidBody* rb = MakeBody(Vec3(0), Interpolation::Interpolate, false);
    struct Jumper : Behaviour {
        RigidBody* body = nullptr;
        int jumps = 0;
        void FixedUpdate() override {
            // Both jumps, to x = 10 and then 20, happen in one FixedUpdate; the member counter
            // keeps later steps from jumping again. The second jump finds the mode already at
            // None, and must not take that as the mode to restore.
            for (; jumps < 2; ++jumps) RigidbodyTeleport::Teleport(body, Vec3(10.0f * (jumps + 1), 0, 0), QuatFromZ(30));
        }
    };
    auto* jumper = rb->gameObject().AddComponent<Jumper>();
    jumper->body = rb;
    scene->RunFixedStep();
    EXPECT_EQ(rb->GetInterpolation(), Interpolation::None);
    EXPECT_NEAR(rb->Position().x, 20.0f, 1e-5f);
    EXPECT_NEAR(rb->transform().Position().x, 20.0f, 1e-5f);
    EXPECT_NEAR(ZAngleOf(rb->Rotation()), 30.0f, 1e-3f);
    scene->RunFixedStep();
    EXPECT_EQ(rb->GetInterpolation(), Interpolation::Interpolate);
}

TEST_F(WrapTest, UninterpolatedBodyIsMovedWithoutAHold) {
    // Only y is outside: -54.5 would be past the y limit but is well within the x limit of 90, so
    // mixed-up axes would show. The body starts outside, so the first step wraps it: 54.2 - 108 =
    // -53.8, then 3 * 0.02 = 0.06 of travel.
    RigidBody* rb = MakeBody(Vec3(-54.5f, 54.2f, 0), Interpolation::None);
    rb->SetLinearVelocity(Vec3(-1, 3, 0));
    scene->RunFixedStep();
    EXPECT_NEAR(rb->Position().x, -54.5f - 0.02f, 1e-3f);
    EXPECT_NEAR(rb->Position().y, -54.0f + 0.2f + 0.06f, 1e-3f);
    EXPECT_EQ(rb->gameObject().GetComponent<InterpolationResume>(), nullptr);
    EXPECT_EQ(rb->GetInterpolation(), Interpolation::None);
}

TEST_F(WrapTest, TeleportIgnoresANullBody) {
    RigidbodyTeleport::Teleport(nullptr, Vec3(1, 2, 0));
    RigidbodyTeleport::Teleport(nullptr, Vec3(1, 2, 0), QuatFromZ(10));
    InterpolationResume* resume = scene->CreateObject("X")->AddComponent<InterpolationResume>();
    // A hold on no body must leave nothing pending, and the steps that follow must get through
    // without one.
    resume->Hold(nullptr);
    scene->RunFixedStep();
    scene->RunFixedStep();
    EXPECT_FALSE(resume->Pending());
}

}  // namespace
