// A whole offline session of the executable's scene: a set fought by computer pilots ends, the
// Shipyard opens, a design is edited, saved, listed, loaded and launched, and the next set is
// fought with it.
#include <gtest/gtest.h>

#include <filesystem>

#include "App/AppTestSupport.h"
#include "App/ArenaScene.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Scene.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Render/Display.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Support/ScratchDataFolders.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
namespace fs = std::filesystem;

namespace {

TEST(ShipyardSession, ASetEndsADesignIsSavedAndLoadedAndTheNextSetFliesIt) {
    if (Display::IsOpen()) GTEST_SKIP() << "this process has a display open";
    // No packaged designs: the roster holds the classes and what this session saves.
    Testing::ScratchDataFolders folders;

    App::ArenaSceneOptions options;
    options.frontScreens = false;
    options.computerSeats = {true, true};
    auto scene = Scene::Load(App::ArenaScene::With(options));
    Core::MatchManager* match = Core::MatchManager::Instance();
    Core::ShipChooser* chooser = scene->FindObjectOfType<Core::ShipChooser>();
    ASSERT_TRUE(match && chooser);

    int editedBlocks = 0;
    bool edited = false;
    chooser->OnSetCompleted.Subscribe([&] {
        // Between the sets, on the ship-picking page, before anything launches.
        ASSERT_EQ(chooser->Screen(), Core::ChooserScreen::Chooser);
        chooser->OpenAssembly(0);
        VoxelSystem::ShipAssembly* assembly = chooser->Assembly();
        ASSERT_NE(assembly, nullptr);
        // Take the tips of the design off: its outermost hull blocks, mirrored.
        Vec2i low, high;
        ASSERT_TRUE(assembly->Blueprint().TryGetBounds(low, high));
        for (int x = low.x; x <= high.x; ++x)
            if (assembly->Blueprint().TypeAt({x, high.y}) == VoxelSystem::VoxelType::Shell) assembly->Erase({x, high.y});
        assembly->Rename("Test Hawk");
        ASSERT_TRUE(assembly->Report().IsLegal());
        editedBlocks = assembly->Blueprint().Count();
        const auto saved = chooser->SaveDesign();
        ASSERT_TRUE(saved.has_value()) << chooser->StatusMessage();
        EXPECT_EQ(chooser->StatusMessage(), "Saved Test_Hawk.json");
        const auto listed = chooser->ListDesigns();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].filename(), "Test_Hawk.json");
        assembly->Clear();
        ASSERT_TRUE(chooser->LoadDesign(listed[0]));
        EXPECT_EQ(chooser->StatusMessage(), "Loaded Test Hawk");
        EXPECT_EQ(assembly->Blueprint().Count(), editedBlocks);
        chooser->CloseAssembly();
        edited = true;
    });

    for (int i = 0; i < 50000 && !edited; ++i) {
        if (match->State() == Core::MatchState::Setup && !match->Progression().SetsCompleted())
            AppTesting::LaunchWhenPicking(*scene);  // the first set's LAUNCH DUEL
        scene->RunFrame(0.02f);
    }
    ASSERT_TRUE(edited) << "the first set ended";
    AppTesting::LaunchWhenPicking(*scene);
    scene->RunFrame(0.02f);
    ASSERT_EQ(match->State(), Core::MatchState::Running) << "LAUNCH DUEL started the next set";
    ASSERT_NE(match->GetLoadout(0), nullptr);
    EXPECT_EQ(match->GetLoadout(0)->Name, "Test Hawk");
    ASSERT_NE(match->Ships()[0].Get(), nullptr);
    EXPECT_EQ(match->Ships()[0].Get()->Grid()->Count(), editedBlocks);
    EXPECT_EQ(match->Ships()[0].Get()->StartingVoxelCount(), editedBlocks) << "built fresh for the new set";
    EXPECT_EQ(chooser->RosterName(5), "Test Hawk") << "the saved design joins the roster";

    scene.reset();
    Assets::Clear();
}

}  // namespace
