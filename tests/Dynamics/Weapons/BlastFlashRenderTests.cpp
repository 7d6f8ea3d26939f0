// The flash shader compiled and drawn off screen (SDL's offscreen driver and Mesa here).
// Skipped where no GL 3.3 context can be had.
#include <gtest/gtest.h>

#include <memory>

#include "Dynamics/Weapons/BlastField.h"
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

TEST(BlastFlashRender, AFreshFlashGlowsHotAtItsCentreAndFadesToItsEdge) {
    if (!Tessaron::Testing::OpenHiddenDisplay(W, H)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    LogCapture log;
    {
        auto scene = Scene::Load(nullptr);
        Camera* cam = Tessaron::Testing::AddTestCamera(*scene, -10, 5, {0.1f, 0.1f, 0.1f, 1});

        // An orange flash 8 units wide with a ring; long-lived so the frame catches it young.
        BlastField::GetOrCreate()->ShowFlash(Vec3(0.0f), Color(1.0f, 0.5f, 0.1f, 1.0f), 8, 8, 100, 1, 1, Vec3(0.0f), 0);
        scene->RunFrame(0.0f);
        Image img = ScreenCapture::ReadScreen();
        ASSERT_FALSE(img.Empty());
        auto at = [&](Vec3 world) {
            Vec3 s = cam->WorldToScreenPoint(world);
            return img.AtBottomUp(static_cast<int>(s.x), static_cast<int>(s.y));
        };
        const Color centre = at({0, 0, 0}), middle = at({2.2f, 0, 0}), corner = at({3.9f, 3.9f, 0});
        const Color background = at({4.5f, 4.5f, 0});
        EXPECT_NEAR(background.g, 0.1f, 0.02f);
        EXPECT_GT(centre.r, 0.95f);  // added onto the background and saturated: white-hot
        EXPECT_GT(centre.g, 0.9f);
        EXPECT_LT(middle.g, centre.g);
        EXPECT_GT(middle.r, background.r + 0.05f);
        EXPECT_GT(middle.r, middle.b);  // tinted like the flash
        EXPECT_NEAR(corner.r, background.r, 0.02f);  // the glow is round inside its quad
    }
    Assets::Clear();
    EXPECT_FALSE(log.Contains(LogLevel::Error, "does not compile"));
}

}  // namespace
