#include <gtest/gtest.h>

#include "ArenaMatch.h"
#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/RenderMatrix.h"
#include "Engine/Render/Texture.h"
#include "Match/ArenaCamera.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Core;

namespace {

constexpr float ArenaAspect = 90.0f / 54.0f;

void ExpectRect(Rect r, Rect expected) {
    EXPECT_NEAR(r.x, expected.x, 1e-6f);
    EXPECT_NEAR(r.y, expected.y, 1e-6f);
    EXPECT_NEAR(r.width, expected.width, 1e-6f);
    EXPECT_NEAR(r.height, expected.height, 1e-6f);
}

TEST(ArenaCamera, FitRectLetterboxesToWholePixels) {
    struct Case {
        const char* what;
        Rect area;
        int w, h;
        float aspect;
        Rect expected;  // in pixels
    };
    const Case cases[] = {
        {"a desktop screen: bars left and right", {0, 0, 1, 1}, 1920, 1080, ArenaAspect, {60, 0, 1800, 1080}},
        {"a portrait screen: bars above and below", {0, 0, 1, 1}, 1080, 1920, ArenaAspect, {0, 636, 1080, 648}},
        {"left of a side panel", {0, 0, 0.82f, 1}, 1920, 1080, ArenaAspect, {0, 68, 1574, 944}},
        {"an area of the arena's own shape", {0.25f, 0.25f, 0.5f, 0.5f}, 1800, 1080, ArenaAspect, {450, 270, 900, 540}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect r = ArenaCamera::FitRect(c.area, c.w, c.h, c.aspect);
        const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
        ExpectRect(r, {c.expected.x / w, c.expected.y / h, c.expected.width / w, c.expected.height / h});
    }
    // Degenerate: too small in pixels, or no aspect to keep, gives the area back unchanged.
    const Rect sliver{0.5f, 0.0f, 0.0015f, 1.0f};
    EXPECT_EQ(ArenaCamera::FitRect(sliver, 1000, 1000, ArenaAspect), sliver);
    EXPECT_EQ(ArenaCamera::FitRect({0, 0, 1, 1}, 1, 1080, ArenaAspect), Rect(0, 0, 1, 1));
    EXPECT_EQ(ArenaCamera::FitRect({0, 0, 1, 1}, 1920, 1080, 0.0f), Rect(0, 0, 1, 1));

    EXPECT_FLOAT_EQ(ArenaCamera::ViewFraction({0, 20}, 20, 2), 1.0f);
    EXPECT_FLOAT_EQ(ArenaCamera::ViewFraction({-60, 10}, 20, 2), 1.5f);
    EXPECT_FLOAT_EQ(ArenaCamera::ViewFraction({5, 0}, 0, 0), 500.0f) << "a zero view is guarded";
}

// The camera draws into a 1920 x 1080 texture, so its viewport has pixels to fit without a window.
struct CameraRig {
    Testing::ArenaMatch m;
    Camera* cam = nullptr;
    ArenaCamera* arena = nullptr;
    explicit CameraRig(bool started = true) : m(started) {
        GameObject* go = m.scene->CreateObject("Main Camera");
        go->transform().SetPosition({0, 0, -50});
        cam = go->AddComponent<Camera>();
        cam->SetTargetTexture(RenderTexture::Create(1920, 1080));
        arena = go->AddComponent<ArenaCamera>();
    }
};

TEST(ArenaCamera, TheViewportIsLetterboxedOnDesktopAndSetOnlyWhenItChanges) {
    CameraRig rig;
    rig.arena->SetAvailable({0, 0, 1, 1});
    ExpectRect(rig.cam->ViewportRect(), {60.0f / 1920.0f, 0, 1800.0f / 1920.0f, 1});

    // A rectangle within the tolerance of the wanted one is left as it is.
    Rect nudged = rig.cam->ViewportRect();
    nudged.x += 0.000005f;
    rig.cam->SetViewportRect(nudged);
    rig.arena->SetAvailable({0, 0, 1, 1});
    rig.m.scene->RunFrame(0.02f);
    EXPECT_EQ(rig.cam->ViewportRect(), nudged);

    // The touch set uses the free area whole and frames inside it.
    rig.arena->UseTouchZoom(true);
    EXPECT_EQ(rig.cam->ViewportRect(), Rect(0, 0, 1, 1));
    EXPECT_EQ(rig.arena->MinSize(), ArenaCamera::MobileMinSize);
    EXPECT_EQ(rig.arena->Padding(), ArenaCamera::MobilePadding);
    EXPECT_TRUE(rig.arena->Framing().fitArena);
    rig.arena->UseTouchZoom(false);
    ExpectRect(rig.cam->ViewportRect(), {60.0f / 1920.0f, 0, 1800.0f / 1920.0f, 1});
    EXPECT_EQ(rig.arena->MinSize(), 20.0f);
    EXPECT_FALSE(rig.arena->Framing().fitArena);

    ArenaCamera::LockAspect = false;
    rig.arena->SetAvailable({0, 0, 0.82f, 1});
    EXPECT_EQ(rig.cam->ViewportRect(), Rect(0, 0, 0.82f, 1));
    ArenaCamera::LockAspect = true;
    rig.arena->SetAvailable({0, 0, 0.82f, 1});
    ExpectRect(rig.cam->ViewportRect(), {0, 68.0f / 1080.0f, 1574.0f / 1920.0f, 944.0f / 1080.0f});
}

TEST(ArenaCamera, FramesShipsWhereTheyAreDrawn) {
    CameraRig rig;
    Testing::ArenaMatch& m = rig.m;
    // Ship 1 off its orbit, so the pair is not centred on the planet.
    m.Ship(1)->GetComponent<Dynamics::StartOrbitHold>()->Release();
    Dynamics::RigidbodyTeleport::Teleport(m.Ship(1)->Body(), {10.0f, 30.0f, 0.0f}, QuatFromZ(0.0f));
    m.Ship(1)->Body()->SetLinearVelocity({12.0f, -4.0f, 0.0f});
    for (int i = 0; i < 5; ++i) m.scene->RunFrame(0.02f);

    // A snapped view is centred on the midpoint of the framed positions, a quarter second
    // ahead along the pair's velocity, so the centre shows which positions were framed.
    auto framedCentre = [&](Vec2 a, Vec2 b) {
        const Vec2 lead = (Vec2(m.Ship(0)->Body()->LinearVelocity()) + Vec2(m.Ship(1)->Body()->LinearVelocity())) * 0.5f;
        return (a + b) * 0.5f + lead * 0.25f;
    };
    auto drawn = [&](int seat) { return Vec2(RenderMatrixOf(m.Ship(seat)->gameObject())[3]); };
    // Half a step past the last physics step: interpolated bodies are drawn between their last
    // two poses, behind the physics pose.
    rig.arena->Snap();
    m.scene->RunFrame(0.03f);
    ASSERT_NEAR(Time::SinceFixedStep(), 0.01f, 1e-5f);
    ASSERT_GT(glm::length(drawn(1) - m.Position(1)), 0.1f);
    Vec2 expected = framedCentre(drawn(0), drawn(1));
    EXPECT_NEAR(rig.cam->transform().Position().x, expected.x, 1e-3f);
    EXPECT_NEAR(rig.cam->transform().Position().y, expected.y, 1e-3f);
    EXPECT_EQ(rig.cam->transform().Position().z, -50.0f);
    EXPECT_FLOAT_EQ(rig.cam->OrthographicSize(), rig.arena->Framing().Size());

    // A body that does not interpolate is drawn at its physics pose; it is framed that far
    // ahead along its velocity.
    m.Ship(1)->Body()->SetInterpolation(Interpolation::None);
    rig.arena->Snap();
    m.scene->RunFrame(0.02f);
    const float lead = Time::SinceFixedStep();
    ASSERT_GT(lead, 0.005f);
    const Vec2 ahead = Vec2(m.Ship(1)->transform().Position()) + m.Velocity(1) * lead;
    expected = framedCentre(drawn(0), ahead);
    EXPECT_NEAR(rig.cam->transform().Position().x, expected.x, 1e-3f);
    EXPECT_NEAR(rig.cam->transform().Position().y, expected.y, 1e-3f);
}

TEST(ArenaCamera, HoldsStillWithNoLiveShipAndFollowsTargetsWithoutAMatch) {
    CameraRig rig;
    for (int i = 0; i < 10; ++i) rig.m.scene->RunFrame(0.02f);
    rig.m.Ship(0)->Kill();
    rig.m.Ship(1)->Kill();
    const Vec3 place = rig.cam->transform().Position();
    const float size = rig.cam->OrthographicSize();
    for (int i = 0; i < 10; ++i) rig.m.scene->RunFrame(0.02f);
    EXPECT_EQ(rig.cam->transform().Position(), place);
    EXPECT_EQ(rig.cam->OrthographicSize(), size);

    // No match manager: the first two active targets are framed.
    auto scene = Scene::Load(nullptr);
    GameObject* go = scene->CreateObject("Main Camera");
    go->transform().SetPosition({0, 0, -50});
    go->AddComponent<Camera>();
    auto* arena = go->AddComponent<ArenaCamera>();
    GameObject* off = scene->CreateObject("Off");
    off->SetActive(false);
    GameObject* a = scene->CreateObject("A");
    a->transform().SetPosition({20, 10, 0});
    GameObject* b = scene->CreateObject("B");
    b->transform().SetPosition({40, -10, 0});
    GameObject* c = scene->CreateObject("C");
    c->transform().SetPosition({-80, 40, 0});
    arena->targets = {nullptr, off, a, b, c};
    scene->RunFrame(0.02f);
    EXPECT_FLOAT_EQ(go->transform().Position().x, 30.0f);
    EXPECT_FLOAT_EQ(go->transform().Position().y, 0.0f);
    EXPECT_EQ(arena->Framing().Level(), 0);
    EXPECT_FLOAT_EQ(arena->MaxSize(), 54.0f) << "no window: a 16:9 view";
}

}  // namespace
