// The bolt shader compiled and drawn off screen (SDL's offscreen driver and Mesa here).
// Skipped where no GL 3.3 context can be had.
#include <gtest/gtest.h>

#include <memory>

#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Support/RenderTesting.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;

namespace {

constexpr int W = 320, H = 240;

TEST(BoltRender, ABoltGlowsHottestAtItsNoseOverTheBackground) {
    if (!Tessaron::Testing::OpenHiddenDisplay(W, H)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    LogCapture log;
    {
        auto scene = Scene::Load(nullptr);
        Camera* cam = Tessaron::Testing::AddTestCamera(*scene, -10, 5, {0.1f, 0.1f, 0.1f, 1});

        ProjectileSpec spec;
        spec.lifetime = Mathf::Infinity;
        spec.radius = 0.48f;  // four times the reference: a bolt 7.2 long and 3.6 wide
        spec.wrapsArena = true;
        // Straight up with its nose at y = 3; frozen in place so the frame shows it there.
        Projectile* shot = ProjectilePool::GetOrCreate()->Fire(nullptr, Vec3(0, 3, 0), Vec3(0, 1, 0), spec);
        shot->Body()->SetKinematic(true);
        shot->Body()->SetLinearVelocity(Vec3(0));
        scene->RunFrame(0.0f);
        Image img = ScreenCapture::ReadScreen();
        ASSERT_FALSE(img.Empty());
        auto at = [&](Vec3 world) {
            Vec3 s = cam->WorldToScreenPoint(world);
            return img.AtBottomUp(static_cast<int>(s.x), static_cast<int>(s.y));
        };
        Color nose = at({0, 2.6f, 0}), tail = at({0, -3.8f, 0}), side = at({1.6f, 2.6f, 0});
        Color background = at({4, 0, 0});
        EXPECT_NEAR(background.b, 0.1f, 0.02f);
        EXPECT_GT(nose.b, 0.95f);  // five times the tint saturates: a white-hot core
        EXPECT_GT(tail.b, background.b + 0.05f);
        EXPECT_LT(tail.r, nose.r);
        EXPECT_LT(side.b, nose.b);  // fading toward the bolt's sides
        EXPECT_GT(side.b, background.b);
    }
    Assets::Clear();
    EXPECT_FALSE(log.Contains(LogLevel::Error, "does not compile"));
}

}  // namespace
