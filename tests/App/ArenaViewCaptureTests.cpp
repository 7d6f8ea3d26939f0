// The executable's scene as the arena camera frames it: the ships close together, far apart
// across the seam, and a ship straddling the edge of a whole-width view drawn on both sides,
// with the stars behind. Each capture is kept in the test's working folder to look at.
#include <gtest/gtest.h>

#include <cmath>

#include "AppTestSupport.h"
#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Engine/Core/Assets.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Match/ArenaCamera.h"
#include "Match/WrapGhostRenderer.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

constexpr int W = 960, H = 540;

float Diff(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

class ArenaViewCapture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AppTesting::OpenHiddenDisplay(W, H)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        scene = AppTesting::LoadArena();
        ships = AppTesting::SeatShips(*scene);
        ASSERT_TRUE(ships[0] && ships[1]);
        cam = scene->FindObjectOfType<Camera>();
        arena = cam->GetComponent<Core::ArenaCamera>();
        ASSERT_NE(arena, nullptr);
    }
    void TearDown() override {
        scene.reset();
        Assets::Clear();
    }
    // Both ships placed, still, off their start orbits; the view placed at once, then a few
    // frames so everything drawn has caught up.
    void Place(Vec2 first, float firstHeading, Vec2 second, float secondHeading) {
        const Vec2 at[2] = {first, second};
        const float heading[2] = {firstHeading, secondHeading};
        for (int seat = 0; seat < 2; ++seat) {
            ships[seat]->GetComponent<Dynamics::StartOrbitHold>()->Release();
            Dynamics::RigidbodyTeleport::Teleport(ships[seat]->Body(), Vec3(at[seat], 0.0f), QuatFromZ(heading[seat]));
            ships[seat]->Body()->SetLinearVelocity(Vec3(0.0f));
            ships[seat]->Body()->SetAngularVelocity(Vec3(0.0f));
        }
        arena->Snap();
        for (int i = 0; i < 3; ++i) AppTesting::AppFrame(*scene, 1.0f / 60.0f);
    }
    // Pixels other than the background in a box round a world point.
    int Drawn(const Image& img, Vec2 world, int radius) const {
        const Vec3 p = cam->WorldToScreenPoint(Vec3(world, 0.0f));
        int hits = 0;
        for (int dy = -radius; dy <= radius; dy += 2)
            for (int dx = -radius; dx <= radius; dx += 2) {
                const int x = static_cast<int>(p.x) + dx, y = static_cast<int>(p.y) + dy;
                if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
                if (Diff(img.AtBottomUp(x, y), cam->BackgroundColor()) > 0.3f) ++hits;
            }
        return hits;
    }
    // Faint points in a strip along the top of the view, clear of planet and ships.
    int Stars(const Image& img) const {
        const Rect view = cam->PixelRect();
        int stars = 0;
        for (int y = static_cast<int>(view.YMax()) - 60; y < static_cast<int>(view.YMax()); ++y)
            for (int x = static_cast<int>(view.x); x < static_cast<int>(view.XMax()); ++x)
                if (Diff(img.AtBottomUp(x, y), cam->BackgroundColor()) > 0.15f) ++stars;
        return stars;
    }

    std::unique_ptr<Scene> scene;
    std::array<VoxelSystem::ShipVoxelBody*, 2> ships{};
    Camera* cam = nullptr;
    Core::ArenaCamera* arena = nullptr;
};

TEST_F(ArenaViewCapture, ShipsCloseTogetherAreFramedAtTheClosestLevel) {
    Place({18.0f, 28.0f}, 0.0f, {30.0f, 22.0f}, 180.0f);
    Image img = ScreenCapture::ReadScreen();
    img.WritePng("view_close.png");
    EXPECT_EQ(arena->Framing().Level(), 0);
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 20.0f);
    // Between them, led a little by their fall towards the planet.
    EXPECT_NEAR(cam->transform().Position().x, 24.0f, 0.5f);
    EXPECT_NEAR(cam->transform().Position().y, 25.0f, 0.5f);
    for (int seat = 0; seat < 2; ++seat) EXPECT_GT(Drawn(img, Vec2(ships[seat]->transform().Position()), 24), 30) << seat;
    EXPECT_GT(Stars(img), 3);
}

TEST_F(ArenaViewCapture, ShipsFarApartAcrossTheSeamAreFramedTheShortWayRound) {
    // 155 apart directly, 25 across the left and right edges: the view sits on the seam.
    Place({-80.0f, 12.0f}, 90.0f, {75.0f, -6.0f}, -90.0f);
    Image img = ScreenCapture::ReadScreen();
    img.WritePng("view_seam.png");
    EXPECT_FALSE(arena->Framing().WholeWidth());
    EXPECT_GT(std::fabs(cam->transform().Position().x), 80.0f) << "centred near the seam, not over the planet";
    EXPECT_LE(arena->Framing().Level(), 1);
    // One ship is seen as itself, the other as its image one arena over.
    const bool leftOfSeam = cam->transform().Position().x < 0.0f;
    const Vec2 first = leftOfSeam ? Vec2(-80.0f, 12.0f) : Vec2(100.0f, 12.0f);
    const Vec2 second = leftOfSeam ? Vec2(-105.0f, -6.0f) : Vec2(75.0f, -6.0f);
    EXPECT_GT(Drawn(img, first, 20), 30);
    EXPECT_GT(Drawn(img, second, 20), 30);
    EXPECT_GT(cam->GetComponent<Core::WrapGhostRenderer>()->LastDrawCount(), 0);
    EXPECT_GT(Stars(img), 3);
}

TEST_F(ArenaViewCapture, AShipStraddlingTheEdgeOfTheWholeWidthIsDrawnOnBothSides) {
    // 85 apart: the whole width is shown, from -90 to 90. The first ship, lying across x, pokes
    // out past the right edge; what pokes out shows at the left edge.
    Place({89.0f, 12.0f}, 90.0f, {4.0f, -24.0f}, 0.0f);
    Image img = ScreenCapture::ReadScreen();
    img.WritePng("view_straddle.png");
    ASSERT_TRUE(arena->Framing().WholeWidth());
    EXPECT_FLOAT_EQ(cam->transform().Position().x, 0.0f);
    const Rect view = cam->PixelRect();
    const Vec3 ship = cam->WorldToScreenPoint({89.0f, 12.0f, 0.0f});
    auto column = [&](int x) {
        int hits = 0;
        for (int y = static_cast<int>(ship.y) - 20; y <= static_cast<int>(ship.y) + 20; ++y)
            if (Diff(img.AtBottomUp(x, y), cam->BackgroundColor()) > 0.3f) ++hits;
        return hits;
    };
    EXPECT_GT(column(static_cast<int>(view.XMax()) - 2), 3) << "the ship at the right edge";
    EXPECT_GT(column(static_cast<int>(view.x) + 2), 3) << "its part past the edge, at the left";
    EXPECT_GT(Stars(img), 3);
}

}  // namespace
