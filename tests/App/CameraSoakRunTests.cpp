/*
 * Plays a camera soak in the arena scene with no display open, and checks the two files it writes
 * against the samples it still holds in memory. RunSoak does one whole run and hands back plain
 * copies, so the test can compare them once the scene and its folders are gone. A second run must
 * then repeat the first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "App/ArenaScene.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Render/Display.h"
#include "Match/ArenaCamera.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Support/ScratchDataFolders.h"
#include "TestModes/CameraSoak.h"
#include "TestModes/ShipVanishWatch.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Core::CameraSoak;

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    // Binary keeps the bytes as written, with no newline translation. A file that can't be opened
    // gives empty text, which fails the header check below.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SoakRun {
    std::string csv, txt;
    int samples = 0, stress = 0;
    std::string rebuiltSummary;
};

// A soak of the throw scenario, twelve seconds long, in the game's own scene: from the Shipyard
// it launches a set that never ends, throws the ships apart at 4 s and 11 s, and writes its two
// files beside the (scratch) data folder.
SoakRun RunSoak() {
    // Declared ahead of the scene, so the folders outlast it and the reading of both files.
    Testing::ScratchDataFolders folders;
    SoakRun run;
    {
        auto scene = Scene::Load(App::ArenaScene::With({}));
        auto* chooser = scene->FindObjectOfType<Core::ShipChooser>();
        EXPECT_NE(chooser, nullptr);
        if (!chooser) return run;
        auto* soak = chooser->gameObject().AddComponent<CameraSoak>();
        soak->measureSeconds = 12.0f;
        soak->quitWhenDone = false;
        // At most 2000 / 30, about 67 s of game time for 12 s measured: a soak that never finishes
        // fails the next check instead of hanging.
        for (int i = 0; i < 2000 && !soak->Finished(); ++i) scene->RunFrame(1.0f / 30.0f);
        EXPECT_TRUE(soak->Finished());
        EXPECT_EQ(Core::MatchManager::Instance()->State(), Core::MatchState::Running) << "the set never ended";
        EXPECT_EQ(Core::MatchManager::Instance()->Progression().Rules().roundsPerSet, 0);
        run.samples = static_cast<int>(soak->Samples().size());
        run.stress = soak->StressCount();

        CameraSoak::ReportInputs in;
        in.stressCount = soak->StressCount();
        auto* arena = scene->FindObjectOfType<Core::ArenaCamera>();
        auto* cam = arena->GetComponent<Camera>();
        in.pixelHeight = cam->PixelHeight();
        auto* watch = cam->GetComponent<Core::ShipVanishWatch>();
        // -1 tells a camera without a watch from a watch with 0 reports.
        in.vanishReports = watch ? watch->Reports() : -1;
        run.rebuiltSummary = CameraSoak::BuildReport(soak->Samples(), in).summary;
        run.csv = ReadFile(Paths::PackagedParentFolder() / "autotest_camsoak.csv");
        run.txt = ReadFile(Paths::PackagedParentFolder() / "autotest_camsoak.txt");
    }
    // Only after the block above has destroyed the scene that uses the assets.
    Assets::Clear();
    return run;
}

TEST(CameraSoakRun, ThrowsTheShipsApartAndWritesEverySampleAndItsSummary) {
    if (Display::IsOpen()) GTEST_SKIP() << "this process has a display open";
    const SoakRun first = RunSoak();
    EXPECT_EQ(first.stress, 2) << "thrown at 4 s and 11 s";
    // 12 s at 30 frames a second is 360 frames.
    ASSERT_GT(first.samples, 300);
    EXPECT_EQ(static_cast<int>(std::count(first.csv.begin(), first.csv.end(), '\n')), first.samples + 1);
    // Searching back from position 0 can match only at the very start.
    EXPECT_EQ(first.csv.rfind("t,x,y,size,worst,level,sinceEvent,wholeWidth,wholeHeight\n", 0), 0u);
    EXPECT_EQ(first.txt, first.rebuiltSummary + "\n") << "the summary is worked out from the samples it kept";
    EXPECT_NE(first.txt.find(" stress 2 "), std::string::npos);
    EXPECT_EQ(first.txt.find("vanish reports -1"), std::string::npos) << "the arena camera carries the watch";

    // Seeded alike, a second run throws the ships to the same places and frames them the same.
    const SoakRun second = RunSoak();
    EXPECT_EQ(second.csv, first.csv);
}

}  // namespace
