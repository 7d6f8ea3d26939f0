#include <gtest/gtest.h>

#include <vector>

#include "ArenaMatch.h"
#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Camera.h"
#include "Match/ArenaCamera.h"
#include "Match/ArenaFraming.h"
#include "Match/ShotView.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Core;

namespace {

constexpr float ArenaAspect = 90.0f / 54.0f;

// What the shot view should have framed: the same framing stepped by hand on the ships'
// physics positions as they stood when the view stepped.
struct Reference {
    ArenaFraming framing;
    void Step(Vec2 a, Vec2 b, Vec2 velocity, float dt) {
        framing.planetReach = Dynamics::PlanetBody::VisualReach();
        framing.Step(2, a, b, velocity, Dynamics::ToroidalWrap::ArenaHalfExtents(), ArenaAspect, dt);
    }
};

TEST(ShotView, StepsOncePerPhysicsStepOnTheShipsWithTheArenasAspect) {
    Testing::ArenaMatch m;
    // Off its start orbit and drifting, so the pair's midpoint moves and the view follows it.
    m.Ship(1)->GetComponent<Dynamics::StartOrbitHold>()->Release();
    Dynamics::RigidbodyTeleport::Teleport(m.Ship(1)->Body(), {10.0f, 30.0f, 0.0f}, QuatFromZ(0.0f));
    m.Ship(1)->Body()->SetLinearVelocity({12.0f, -4.0f, 0.0f});
    ShotView* view = ShotView::GetOrCreate(*m.scene->CreateObject("Pool"));
    Reference ref;
    Vec2 centre, half;
    // The view measures its delta on the physics clock as it reads it.
    float lastStep = -1.0f;
    auto step = [&] {
        const Vec2 a = m.Position(0), b = m.Position(1), v = (m.Velocity(0) + m.Velocity(1)) * 0.5f;
        m.scene->RunFixedStep();  // the view frames first in the step, before anything moves
        // Every further ask in the same step gets that frame without stepping again.
        for (int ask = 0; ask < 3; ++ask) ASSERT_TRUE(ShotView::TryGet(centre, half));
        const float now = Time::FixedTime();
        ref.Step(a, b, v, lastStep < 0.0f ? 0.0f : now - lastStep);  // the first step has no delta
        lastStep = now;
    };
    step();
    for (int i = 0; i < 40; ++i) {
        step();
        ASSERT_EQ(centre, ref.framing.Position()) << "step " << i;
        ASSERT_EQ(half, Vec2(ArenaAspect * ref.framing.Size(), ref.framing.Size()));
    }
    EXPECT_EQ(view->Centre(), centre);

    // Ten steps with nobody asking, then one: a long gap counts as 0.1 s at most.
    view->SetEnabled(false);
    for (int i = 0; i < 10; ++i) m.scene->RunFixedStep();
    view->SetEnabled(true);
    Reference unclamped = ref;
    const Vec2 a = m.Position(0), b = m.Position(1), v = (m.Velocity(0) + m.Velocity(1)) * 0.5f;
    m.scene->RunFixedStep();
    ref.Step(a, b, v, 0.1f);
    unclamped.Step(a, b, v, Time::FixedTime() - lastStep);
    ASSERT_NE(ref.framing.Position(), unclamped.framing.Position()) << "the gap's length shows";
    EXPECT_EQ(view->Centre(), ref.framing.Position());
}

TEST(ShotView, FramesBeforeTheOrdinaryComponentsOfAStep) {
    Testing::ArenaMatch m;
    m.Ship(1)->GetComponent<Dynamics::StartOrbitHold>()->Release();
    m.Ship(1)->Body()->SetLinearVelocity({12.0f, -4.0f, 0.0f});
    // An ordinary component made before the view, reading its frame without asking for one.
    struct Reader : Behaviour {
        std::vector<Vec2> seen;
        void FixedUpdate() override {
            if (ShotView* view = ShotView::Instance()) seen.push_back(view->Centre());
        }
    };
    auto* reader = m.scene->CreateObject("Reader")->AddComponent<Reader>();
    ShotView* view = ShotView::GetOrCreate(*m.scene->CreateObject("Pool"));
    std::vector<Vec2> framed;
    for (int i = 0; i < 10; ++i) {
        m.scene->RunFixedStep();
        framed.push_back(view->Centre());
    }
    EXPECT_EQ(reader->seen, framed) << "each step's frame is made before the reader runs";
    EXPECT_NE(framed.front(), framed.back());
}

TEST(ShotView, NoFrameWithoutLiveShipsAnOverridePinsItAndTheSwitchTurnsItOff) {
    Testing::ArenaMatch m(false);
    ShotView* view = ShotView::GetOrCreate(*m.scene->CreateObject("Pool"));
    Vec2 centre{5}, half{5};
    m.scene->RunFixedStep();
    EXPECT_FALSE(ShotView::TryGet(centre, half)) << "no ships yet: shots are not tracked";
    EXPECT_EQ(half, Vec2(0.0f));
    EXPECT_FALSE(view->Valid());

    m.Start();
    m.scene->RunFixedStep();
    ASSERT_TRUE(ShotView::TryGet(centre, half));
    EXPECT_GT(half.y, 0.0f);

    // Pinned: the same frame whatever the ships do, at once and step after step.
    view->SetOverride({7, -3}, {30, 18});
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(ShotView::TryGet(centre, half));
        EXPECT_EQ(centre, Vec2(7, -3));
        EXPECT_EQ(half, Vec2(30, 18));
        m.scene->RunFixedStep();
    }
    view->ClearOverride();
    m.scene->RunFixedStep();
    ASSERT_TRUE(ShotView::TryGet(centre, half));
    EXPECT_NE(half, Vec2(30, 18));
    EXPECT_FLOAT_EQ(half.x, ArenaAspect * half.y);

    ShotView::Enabled = false;
    EXPECT_FALSE(ShotView::TryGet(centre, half));
    EXPECT_EQ(centre, Vec2(0.0f));
    ShotView::Enabled = true;

    // Once both ships are out the view keeps its last frame but no longer answers.
    const Vec2 last = view->Centre();
    m.Ship(0)->Kill();
    m.Ship(1)->Kill();
    m.scene->RunFixedStep();
    EXPECT_FALSE(ShotView::TryGet(centre, half));
    EXPECT_EQ(view->Centre(), last);
}

TEST(ShotView, FramesWithTheCamerasDesktopValuesOnEveryDevice) {
    Testing::ArenaMatch m;
    GameObject* camera = m.scene->CreateObject("Main Camera");
    camera->AddComponent<Camera>();
    auto* arena = camera->AddComponent<ArenaCamera>();
    arena->UseTouchZoom(true);  // the camera closes in on a phone; the shot frame does not
    ASSERT_EQ(arena->MinSize(), ArenaCamera::MobileMinSize);
    arena->Framing().minSize = 26.0f;
    arena->Framing().padding = 12.0f;

    ShotView* view = ShotView::GetOrCreate(*m.scene->CreateObject("Pool"));
    m.scene->RunFixedStep();
    EXPECT_EQ(view->Framing().minSize, 20.0f) << "the desktop value captured when the camera woke";
    EXPECT_EQ(view->Framing().midSize, 34.0f);
    EXPECT_EQ(view->Framing().padding, 10.0f);
    EXPECT_FALSE(view->Framing().fitArena);
    EXPECT_EQ(view->Framing().LevelSize(2, Dynamics::ToroidalWrap::ArenaHalfExtents(), ArenaAspect), 54.0f);
}

}  // namespace
