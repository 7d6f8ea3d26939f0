#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Gui.h"
#include "Match/ArenaCamera.h"
#include "Match/ArenaMatch.h"
#include "Support/ScratchDataFolders.h"
#include "TestModes/ShipVanishWatch.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Tessaron::Core::ShipVanishWatch;
using Tessaron::Testing::ScratchDataFolders;

namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A running round framed by a still camera at the origin showing 32 by 20 units either side,
// with real time under the test's hand.
class VanishWatchTest : public ::testing::Test {
protected:
    explicit VanishWatchTest(bool started = true) : arena(started) {
        arena.scene->SetRealtimeClock([this] { return now; });
        Gui::SetGeometryWithoutDisplay(true);  // the marker is seen by its quads
        GameObject* go = arena.scene->CreateObject("Camera");
        cam = go->AddComponent<Camera>();
        cam->SetOrthographicSize(20.0f);
        cam->SetAspect(1.6f);
        watch = go->AddComponent<ShipVanishWatch>();
        Park(0, {-5.0f, 0.0f});
        Park(1, {5.0f, 0.0f});
    }

    // Puts a ship at rest at a place, so the frames that follow keep it there.
    void Park(int seat, Vec2 at) {
        const auto& ships = arena.match->Ships();
        VoxelSystem::ShipVoxelBody* ship = static_cast<size_t>(seat) < ships.size() ? ships[static_cast<size_t>(seat)].Get() : nullptr;
        if (!ship) return;
        ship->Body()->SetPosition({at.x, at.y, 0.0f});
        ship->Body()->SetLinearVelocity({0.0f, 0.0f, 0.0f});
        ship->transform().SetPosition({at.x, at.y, 0.0f});
    }

    // Frames of a twentieth of a second of real time (unless told) and almost no game time.
    void RunFor(double seconds, double frame = 0.05) {
        for (double end = now + seconds - 1e-9; now < end;) {
            now += frame;
            arena.scene->RunFrame(0.0001f);
        }
    }

    ScratchDataFolders folders;  // before the scene, which may write into them
    double now = 10.0;
    Testing::ArenaMatch arena;
    Camera* cam = nullptr;
    ShipVanishWatch* watch = nullptr;
};

TEST_F(VanishWatchTest, AShipOutOfViewIsReportedOnceOnlyAfterAQuarterSecond) {
    LogCapture log;
    RunFor(0.5);
    EXPECT_EQ(watch->Reports(), 0);

    Park(1, {20.0f * 1.6f * 1.37f, 0.0f});
    RunFor(0.2);
    Park(1, {5.0f, 0.0f});
    RunFor(0.5);
    EXPECT_EQ(watch->Reports(), 0) << "a fifth of a second out of view is no loss";

    Park(1, {20.0f * 1.6f * 1.37f, 0.0f});
    const int quadsBefore = Gui::LastPassQuadCount();
    // Checks come a tenth of a second apart, so a problem is first seen up to one check late.
    RunFor(0.25 + ShipVanishWatch::CheckInterval + 0.05);
    ASSERT_EQ(watch->Reports(), 1);
    const std::string& line = watch->LastReport();
    EXPECT_EQ(line.rfind("[VANISH] t=", 0), 0u) << line;
    EXPECT_NE(line.find(" P2: ship is outside the view (1.37 of the half view) | ship 43.8,0.0 camera 0.0,0.0 "
                        "size 20.0 aspect 1.600 rect (x:"),
              std::string::npos)
        << line;
    EXPECT_NE(line.find(" voxels "), std::string::npos);
    EXPECT_NE(line.find(" energy "), std::string::npos);
    EXPECT_NE(line.find(" ghosts "), std::string::npos);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, line));
    EXPECT_GT(Gui::LastPassQuadCount(), quadsBefore) << "the marker is drawn";

    RunFor(1.0);
    EXPECT_EQ(watch->Reports(), 1) << "one report for one stay out of view";
    const auto lines = ReadLines(ShipVanishWatch::LogPath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], line);
    EXPECT_EQ(ShipVanishWatch::LogPath().parent_path(), folders.Root()) << "beside the data folder, not in it";

    RunFor(ShipVanishWatch::MarkSeconds);
    EXPECT_EQ(Gui::LastPassQuadCount(), quadsBefore) << "the marker goes after four seconds";
}

TEST_F(VanishWatchTest, TwoSlowFramesAreNoLossHoweverLongTheyTake) {
    // A ship's first frames on a slow machine: bad for half a second, but over two frames only.
    Park(1, {20.0f * 1.6f * 1.37f, 0.0f});
    RunFor(0.5, 0.25);
    Park(1, {5.0f, 0.0f});
    RunFor(0.5);
    EXPECT_EQ(watch->Reports(), 0);
    Park(1, {20.0f * 1.6f * 1.37f, 0.0f});
    RunFor(1.0, 0.25);
    EXPECT_EQ(watch->Reports(), 1) << "the third slow frame confirms it";
}

TEST_F(VanishWatchTest, TheEdgeBandAndAShipSeenAcrossTheWrapAreNeverReported) {
    Park(0, {20.0f * 1.6f * 1.0f, 0.0f});  // on the view's edge
    Park(1, {0.0f, 20.0f * 1.04f});        // just past it, inside the band
    RunFor(2.0);
    EXPECT_EQ(watch->Reports(), 0);

    // The camera near the right edge of the arena sees a ship just over the left edge through
    // its wrapped image.
    cam->transform().SetPosition({85.0f, 0.0f, cam->transform().Position().z});
    Park(0, {-85.0f, 0.0f});
    Park(1, {80.0f, 0.0f});
    RunFor(2.0);
    EXPECT_EQ(watch->Reports(), 0);
}

TEST_F(VanishWatchTest, TwoProblemsInARowMakeOneReportAndAFineShipClearsIt) {
    VoxelSystem::ShipVoxelBody* ship = arena.match->Ships()[0].Get();
    Park(0, {0.0f, 40.0f});
    RunFor(0.4);
    ship->gameObject().SetActive(false);  // out of view, then switched off: still one problem
    RunFor(0.4);
    EXPECT_EQ(watch->Reports(), 1);
    ship->gameObject().SetActive(true);
    Park(0, {-5.0f, 0.0f});
    RunFor(0.3);
    Park(0, {0.0f, 40.0f});
    RunFor(0.4);
    EXPECT_EQ(watch->Reports(), 2) << "once fine again, a new problem is a new report";
}

class VanishWatchInSetupTest : public VanishWatchTest {
protected:
    VanishWatchInSetupTest() : VanishWatchTest(false) {}
};

TEST_F(VanishWatchInSetupTest, NothingIsCheckedInTheShipyard) {
    RunFor(1.0);
    EXPECT_EQ(watch->Reports(), 0);
}

TEST(VanishLog, ItIsAppendedAcrossRunsAndStartsAfreshPastItsCap) {
    ScratchDataFolders folders;
    const auto path = ShipVanishWatch::LogPath();
    ASSERT_TRUE(ShipVanishWatch::AppendToLog(path, "one"));
    ASSERT_TRUE(ShipVanishWatch::AppendToLog(path, "two"));
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"one", "two"}));

    {
        std::ofstream fill(path, std::ios::app);
        fill << std::string(ShipVanishWatch::LogCapBytes, 'x') << '\n';
    }
    ASSERT_TRUE(ShipVanishWatch::AppendToLog(path, "three"));
    EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"three"}));
    auto old = path;
    old += ".1";
    const auto kept = ReadLines(old);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0], "one");

    EXPECT_FALSE(ShipVanishWatch::AppendToLog(folders.Root() / "no such folder" / "vanish.log", "lost"));
}

TEST(VanishWatchWiring, TheArenaCameraCarriesTheWatchWhenItWakes) {
    auto scene = Scene::Load(nullptr);
    GameObject* go = scene->CreateObject("Camera");
    go->AddComponent<Camera>();
    go->AddComponent<Core::ArenaCamera>();
    EXPECT_NE(go->GetComponent<ShipVanishWatch>(), nullptr);
}

}  // namespace
