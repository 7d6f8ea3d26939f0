// Drawn checks of wreckage: a ship loses blocks, a piece breaks away as a chunk, and the ship
// breaks apart when its crew is gone. Each stage is written to a PNG to look at.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Dynamics/Ship/VoxelChunk.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/Assets.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

constexpr int W = 640, H = 480;

class WreckageCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { open = AppTesting::OpenHiddenDisplay(W, H); }
    static void TearDownTestSuite() { Assets::Clear(); }
    void TearDown() override {
        scene.reset();
        Assets::Clear();
    }
    // Pixels that differ from the background, sampled every other pixel.
    int DrawnPixels(const Image& img) const {
        int n = 0;
        for (int y = 0; y < img.height; y += 2)
            for (int x = 0; x < img.width; x += 2) {
                Color c = img.AtBottomUp(x, y);
                if (std::fabs(c.r - background.r) + std::fabs(c.g - background.g) + std::fabs(c.b - background.b) > 0.1f) ++n;
            }
        return n;
    }
    Image Capture(const char* file, int frames) {
        for (int i = 0; i < frames; ++i) scene->RunFrame(1.0f / 50.0f);
        Image img = ScreenCapture::ReadScreen();
        img.WritePng(file);
        return img;
    }
    static inline bool open = false;
    const Color background{0.03f, 0.03f, 0.05f};
    std::unique_ptr<Scene> scene;
};

TEST_F(WreckageCaptureTest, CubesDriftAChunkBreaksAwayAndTheShipBreaksApart) {
    if (!open) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    scene = Scene::Load({});
    GameObject* camObj = scene->CreateObject("Main Camera");
    camObj->transform().SetPosition({1.0f, 0, -20});
    Camera* cam = camObj->AddComponent<Camera>();
    cam->SetOrthographicSize(5.0f);
    cam->SetBackgroundColor(background);
    scene->CreateObject("DebrisPool")->AddComponent<Dynamics::DebrisPool>();
    // An arm on the right hangs on one hull block at (5, 2); the crew sit at (1, 2) and (3, 2).
    auto* ship = Testing::MakeShip(*scene, {
        "...W......",
        "SSSSS.....",
        "SCRCSSSSSS",
        "SSSSS...SS",
        "T...T...SS",
    });
    ship->SetTrim(VoxelSystem::VoxelPalette::TrimForPlayer(0));
    const int blocks = ship->Grid()->Count();
    Image intact = Capture("wreck_0_intact.png", 2);
    const int intactPixels = DrawnPixels(intact);
    ASSERT_GT(intactPixels, 500);

    // Shots take two hull blocks off the top corners: each leaves a drifting cube.
    ship->DestroyVoxel({0, 3, 0}, ship->CellToWorld({0, 3, 0}));
    ship->DestroyVoxel({4, 3, 0}, ship->CellToWorld({4, 3, 0}));
    EXPECT_EQ(Dynamics::DebrisPool::Instance()->ActiveCount(), 2);
    Capture("wreck_1_cubes.png", 25);
    EXPECT_EQ(ship->Grid()->Count(), blocks - 2);

    // Cutting the arm's one joint sets the arm adrift as a chunk.
    ship->DestroyVoxel({5, 2, 0}, ship->CellToWorld({5, 2, 0}));
    ASSERT_EQ(VoxelSystem::VoxelChunk::All().size(), 1u);
    EXPECT_EQ(ship->Grid()->Count(), blocks - 3 - 8);
    const Vec3 chunkFrom = VoxelSystem::VoxelChunk::All()[0]->transform().Position();
    Capture("wreck_2_chunk.png", 40);
    const Vec3 chunkTo = VoxelSystem::VoxelChunk::All()[0]->transform().Position();
    EXPECT_GT(glm::length(chunkTo - chunkFrom), 0.2f) << "the chunk drifts away";

    // The crew's neighbours go: the breaches kill both crew blocks and the ship breaks apart.
    ship->DestroyVoxel({2, 2, 0}, ship->CellToWorld({2, 2, 0}));
    EXPECT_TRUE(ship->IsDestroyed());
    EXPECT_FALSE(ship->gameObject().ActiveInHierarchy());
    Image wreck = Capture("wreck_3_broken.png", 25);
    EXPECT_GT(Dynamics::DebrisPool::Instance()->ActiveCount(), blocks - 8 - 3);
    EXPECT_GT(DrawnPixels(wreck), intactPixels / 4) << "the cubes are drawn where the ship was";
}

}  // namespace
