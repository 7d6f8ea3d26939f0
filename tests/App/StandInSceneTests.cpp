#include <gtest/gtest.h>

#include "App/StandInScene.h"
#include "Engine/Assets.h"
#include "Engine/Camera.h"
#include "Engine/Display.h"
#include "Engine/Image.h"
#include "Engine/ScreenCapture.h"
#include "VoxelSystem/ShipVoxelBody.h"
#include "VoxelSystem/VoxelTypes.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

constexpr int W = 960, H = 540;

// Declared before the drawing suite, which opens the display for the rest of the process.
TEST(StandInSceneBatch, RunsHundredsOfFramesWithoutDrawing) {
    if (Display::IsOpen()) GTEST_SKIP() << "this process has a display open";
    auto scene = Scene::Load(App::StandInScene::Build);
    // Five seconds of game time, after which both ships must still have more than 10 blocks.
    for (int i = 0; i < 300; ++i) scene->RunFrame(1.0f / 60.0f);
    auto ships = scene->FindObjectsOfType<VoxelSystem::ShipVoxelBody>();
    ASSERT_EQ(ships.size(), 2u);
    for (auto* s : ships) EXPECT_GT(s->Grid()->Count(), 10);
    scene.reset();
    Assets::Clear();
}

// The display is shared by the suite, the scene belongs to one test. Each test looks at `open`
// first and skips when no display could be opened.
class StandInSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        DisplaySettings s;
        s.width = W;
        s.height = H;
        s.hidden = true;
        // Frames need not wait for the monitor's refresh.
        s.vsync = false;
        open = Display::Open(s);
    }
    static void TearDownTestSuite() { Assets::Clear(); }
    void TearDown() override {
        scene.reset();
        Assets::Clear();
    }
    static inline bool open = false;
    std::unique_ptr<Scene> scene;
};

// Distance between two colours in 0..1 channels, ignoring alpha.
float Diff(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

TEST_F(StandInSceneTest, FirstPictureShowsPlanetAndBothShips) {
    if (!open) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    scene = Scene::Load(App::StandInScene::Build);
    scene->RunFrame(1.0f / 60.0f);
    Image img = ScreenCapture::ReadScreen();
    // Points from WorldToScreenPoint are used as pixel positions below, which holds only if the
    // picture has the window's size.
    ASSERT_EQ(img.width, W);
    img.WritePng("stand_in_scene.png");  // kept in the test's working folder to look at

    Camera* cam = scene->FindObjectOfType<Camera>();
    ASSERT_NE(cam, nullptr);
    const Color background = cam->BackgroundColor();
    Vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_GT(Diff(img.AtBottomUp(static_cast<int>(centre.x), static_cast<int>(centre.y)), background), 0.3f)
        << "the planet covers the arena's centre";
    // Each ship draws something other than the background around its origin.
    for (auto* ship : scene->FindObjectsOfType<VoxelSystem::ShipVoxelBody>()) {
        Vec3 p = cam->WorldToScreenPoint(ship->transform().Position());
        // A grid of 9 by 9 samples, 3 pixels apart, so more than 10 of 81 must differ from the
        // background.
        int hits = 0;
        for (int dy = -12; dy <= 12; dy += 3)
            for (int dx = -12; dx <= 12; dx += 3)
                if (Diff(img.AtBottomUp(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy), background) > 0.1f) ++hits;
        EXPECT_GT(hits, 10) << ship->gameObject().Name();
    }
    // Far from everything the arena is empty.
    EXPECT_LT(Diff(img.AtBottomUp(10, 10), background), 0.02f);
}

// Close up, each ship shows its hull and its seat's trim colour.
TEST_F(StandInSceneTest, CloseUpShowsHullAndSeatTrim) {
    if (!open) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    scene = Scene::Load(App::StandInScene::Build);
    Camera* cam = scene->FindObjectOfType<Camera>();
    // The view is now 14 units high, about 39 pixels per unit at 540 pixels.
    cam->SetOrthographicSize(7.0f);
    for (auto* ship : scene->FindObjectsOfType<VoxelSystem::ShipVoxelBody>()) {
        Vec3 p = ship->transform().Position();
        cam->transform().SetPosition({p.x, p.y, -50});
        // Run after the camera has moved, so the picture is centred on this ship. The ship may
        // drift a little in that frame, which does no harm as the whole picture is counted.
        scene->RunFrame(1.0f / 60.0f);
        Image img = ScreenCapture::ReadScreen();
        img.WritePng(ship->gameObject().Name() == "Ship P1" ? "stand_in_ship1.png" : "stand_in_ship2.png");
        const Color trim = ship->TrimColor();
        int trimPixels = 0, hullPixels = 0;
        for (int y = 0; y < img.height; y += 2)
            for (int x = 0; x < img.width; x += 2) {
                // Only every second pixel each way is looked at, so 50 hits stand for about 200
                // pixels and 200 for about 800.
                Color c = img.AtBottomUp(x, y);
                if (Diff(c, trim) < 0.25f) ++trimPixels;
                if (Diff(c, VoxelSystem::VoxelPalette::Shell) < 0.12f) ++hullPixels;
            }
        EXPECT_GT(trimPixels, 50) << ship->gameObject().Name();
        EXPECT_GT(hullPixels, 200) << ship->gameObject().Name();
    }
}

}  // namespace
