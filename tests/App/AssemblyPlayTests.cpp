// The build grid in the executable's scene, driven only by presses and keys as a player makes
// them: a legal design is drawn, named and saved, the grid is left, the design is loaded into
// the other seat from the LOAD list, and the duel launched with it flies.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <filesystem>

#include "App/AppTestSupport.h"
#include "App/ArenaScene.h"
#include "Audio/AiBanter.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Input/Input.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Render/Display.h"
#include "Interface/InterfaceTestSupport.h"
#include "Interface/Shipyard/ShipChooserView.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Match/ShipLibrary.h"
#include "Support/ScratchDataFolders.h"
#include "VoxelSystem/ShipAssembly.h"

using namespace Tessaron;
using Engine::Rect;
using InterfaceTesting::Centre;
using Engine::Vec2;
using VoxelSystem::VoxelType;
namespace fs = std::filesystem;

namespace {

TEST(AssemblyPlay, DrawNameSaveLoadIntoTheOtherSeatAndFly) {
    if (Engine::Display::IsOpen()) GTEST_SKIP() << "this process has a display open";
    Testing::ScratchDataFolders folders;
    Engine::Settings::ResetForTests(folders.User());
    Engine::Input::Shutdown();
    auto scene = Engine::Scene::Load(App::ArenaScene::With(AppTesting::ShipyardFirst()));
    Core::ShipChooser* chooser = scene->FindObjectOfType<Core::ShipChooser>();
    Core::MatchManager* match = Core::MatchManager::Instance();
    ASSERT_TRUE(chooser && match);
    EXPECT_NE(match->gameObject().GetComponent<Core::AiBanter>(), nullptr) << "the match manager wakes with its banter";
    auto* screen = chooser->gameObject().GetComponent<Core::ShipChooserView>();
    ASSERT_NE(screen, nullptr);
    auto frame = [&](int n = 1) {
        for (int i = 0; i < n; ++i) {
            Engine::Input::BeginFrame();
            scene->RunFrame(0.02f);
        }
    };
    frame(2);
    ASSERT_EQ(chooser->Screen(), Core::ChooserScreen::Chooser);
    Core::AssemblyPage& page = screen->Assembly();
    Core::PointerUi& ui = screen->Pointer();
    auto press = [&](Vec2 p) {
        ui.SimulatePress(p, false);
        frame();
    };
    const float u = ui.Unit;
    auto paletteButton = [&](int i) {
        const Rect l = page.ToolsRect();
        return Centre({l.x, l.y + 4.5f * u + 4.8f * u * static_cast<float>(i), l.width, 4.3f * u});
    };
    auto readout = [&](float offset, float height, int column) {  // column 0 left half, 1 right half, 2 full
        const Rect r = page.ReadoutRect();
        const float half = (r.width - 0.8f * u) / 2;
        if (column == 2) return Centre({r.x, r.y + offset * u, r.width, height * u});
        return Centre({column == 0 ? r.x : r.x + half + 0.8f * u, r.y + offset * u, half, height * u});
    };
    auto cell = [&](int x, int y) { return Centre(page.CellRect({x, y})); };

    // Pilot 1 opens the build grid and clears it.
    chooser->OpenAssembly(0);
    frame(3);
    const Rect l = page.ToolsRect();
    const float y3 = l.y + 4.5f * u + 6 * 4.8f * u + 8 * u + 6.5f * u;
    press(Centre({l.x, y3, (l.width - 0.8f * u) / 2, 5 * u}));  // Clear
    ASSERT_EQ(chooser->Assembly()->Blueprint().Count(), 0);

    // A small legal ship, mirror on: a gun in front, crew and cells sealed in hull, the core
    // buried, two thrusters at the back. Palette: 0 Hull, 1 Crew, 2 Core, 3 Energy, 4 Weapon, 5 Thruster.
    struct Stroke {
        int brush;
        std::initializer_list<std::pair<int, int>> cells;
    } strokes[] = {
        {0, {{0, 3}, {-1, 2}, {-1, 1}, {-1, 0}, {-1, -1}, {-2, 1}, {-2, 0}, {-2, -1}, {-1, -2}}},
        {4, {{0, 2}}},
        {1, {{0, 1}}},
        {3, {{0, 0}}},
        {2, {{0, -1}}},
        {0, {{0, -2}}},
        {5, {{-1, -3}}},
    };
    for (const Stroke& s : strokes) {
        press(paletteButton(s.brush));
        for (auto [x, y] : s.cells) press(cell(x, y));
    }
    const VoxelSystem::ShipAssembly& session = *chooser->Assembly();
    ASSERT_TRUE(session.Report().IsLegal()) << (page.issueLines.empty() ? "" : page.issueLines.front());
    const int blocks = session.Blueprint().Count();
    EXPECT_EQ(blocks, 24);

    // The name, typed: the whole name is selected on entering, so the first letter replaces it.
    for (const char* letter : {"H", "a", "w", "k"}) {
        InterfaceTesting::Key(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (std::tolower(letter[0]) - 'a')), true);
        InterfaceTesting::TypeText(letter);
        frame();
        InterfaceTesting::Key(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (std::tolower(letter[0]) - 'a')), false);
        frame();
    }
    ASSERT_EQ(session.Blueprint().Name, "Hawk");

    press(readout(53, 5, 0));  // SAVE SHIP
    const fs::path file = folders.User() / "Ships" / "Hawk.json";
    ASSERT_TRUE(fs::exists(file)) << chooser->StatusMessage();
    EXPECT_EQ(chooser->StatusMessage(), "Saved Hawk.json");
    std::unique_ptr<VoxelSystem::ShipBlueprint> read;
    ASSERT_TRUE(Core::ShipLibrary::TryLoad(file, read));
    EXPECT_TRUE(read->ContentEquals(session.Blueprint())) << "the file holds the very blocks drawn";
    EXPECT_EQ(read->Name, "Hawk");

    press(readout(65, 5.5f, 2));  // Done
    ASSERT_EQ(chooser->Screen(), Core::ChooserScreen::Chooser);
    EXPECT_EQ(chooser->GetSelection(0)->Name, "Hawk");

    // Pilot 2 loads it from the LOAD list.
    chooser->OpenAssembly(1);
    frame(3);
    press(readout(53, 5, 1));  // LOAD
    ASSERT_EQ(page.designNames.size(), 1u);
    EXPECT_EQ(page.designNames[0], "Hawk");
    press(Centre({page.ReadoutRect().x, page.ReadoutRect().y + 72 * u, page.ReadoutRect().width, 4 * u}));
    EXPECT_EQ(chooser->StatusMessage(), "Loaded Hawk");
    InterfaceTesting::Key(SDL_SCANCODE_ESCAPE, true);  // Esc closes the grid, as Done does
    frame();
    InterfaceTesting::Key(SDL_SCANCODE_ESCAPE, false);
    frame();
    ASSERT_EQ(chooser->Screen(), Core::ChooserScreen::Chooser);
    ASSERT_TRUE(chooser->GetSelection(1)->ContentEquals(*read));

    ASSERT_TRUE(chooser->Launch());
    frame(2);
    ASSERT_EQ(match->State(), Core::MatchState::Running);
    for (int seat = 0; seat < 2; ++seat) {
        ASSERT_NE(match->Ships()[static_cast<size_t>(seat)].Get(), nullptr);
        EXPECT_EQ(match->Ships()[static_cast<size_t>(seat)]->Grid()->Count(), blocks);
    }
    const Engine::Vec3 start = match->Ships()[0]->Body()->Position();
    frame(100);
    ASSERT_NE(match->Ships()[0].Get(), nullptr);
    EXPECT_GT(glm::length(match->Ships()[0]->Body()->Position() - start), 0.5f) << "it flies on its start orbit";

    scene.reset();
    Engine::Assets::Clear();
    Engine::Settings::ResetForTests({});
}

}  // namespace
