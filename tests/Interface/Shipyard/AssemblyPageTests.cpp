// The build grid page driven as a player would: presses and drags of the mouse, keys and text
// events, with the Shipyard controller and a real save folder behind it. The captures (grid,
// LOAD list, DELETE armed) are kept as assembly_*.png beside the test run.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <filesystem>

#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Platform/Text.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Interface/InterfaceTestSupport.h"
#include "Interface/ShipyardHarness.h"
#include "Match/ShipLibrary.h"
#include "Support/ScratchDataFolders.h"
#include "VoxelSystem/ShipAssembly.h"

using namespace Tessaron;
using namespace Tessaron::InterfaceTesting;
using Core::AssemblyPage;
using Core::ChooserScreen;
using Engine::Rect;
using Engine::Vec2;
using Engine::Vec2i;
using VoxelSystem::VoxelType;
namespace fs = std::filesystem;

namespace {

// Hands a text event straight to the input code, to be seen by the next frame. The event is zeroed
// first and at most one byte less than the buffer is copied, so the text always ends in a zero;
// anything longer is cut.
void TypeText(const char* text) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    Engine::Input::HandleEvent(&e);
}

Vec2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// Every test starts with the build page open for the first pilot and drawn once. Input is fed in
// and takes effect when the next frame runs, so nearly every helper ends with a frame.
class AssemblyPageTest : public ::testing::Test {
protected:
    void SetUp() override { Build(1920, 1080); }
    void Build(int w, int h) {
        // Comes before the scene is built, so that whatever its components read comes from the
        // scratch folder.
        Engine::Settings::ResetForTests(folders.User());
        kit = std::make_unique<KitScene>(w, h);
        Engine::GameObject* go = kit->scene->CreateObject("Shipyard");
        chooser = go->AddComponent<Core::ShipChooser>();
        chooser->SaveFolder = folders.User() / "Ships";
        harness = go->AddComponent<Testing::ShipyardHarness>();
        // One frame runs before the page is opened and one after it, so that the new components
        // have had a turn and the page has been laid out before a test asks for its rectangles.
        kit->Frame();
        chooser->OpenAssembly(0);
        kit->Frame();
    }
    // Destroying the scene also ends the chooser and the harness, which are held here only as
    // plain pointers.
    void TearDown() override {
        kit.reset();
        Engine::Settings::ResetForTests({});
    }
    AssemblyPage& Page() { return harness->page; }
    // Valid only while a design is being built, as the pointer is followed without a check.
    VoxelSystem::ShipAssembly& Session() { return *chooser->Assembly(); }
    // A left press at a point in the next pass, as the screen's test runs press.
    void PressAt(Vec2 p) {
        harness->ui.SimulatePress(p, false);
        kit->Frame();
    }
    // Rebuilds the place of a button in the readout column from the page's layout, in interface
    // units. A row splits into two halves with a gap of 0.8 units: in a column 40.8 units wide
    // each half is 20, and the right one starts at 20.8. A full-width row ignores the choice of
    // half. If the page's rows move, these numbers must follow, or the presses miss their buttons.
    Rect ReadoutRow(float offset, float height, bool rightHalf = false, bool fullWidth = false) {
        const Rect r = Page().ReadoutRect();
        const float u = harness->ui.Unit, half = (r.width - 0.8f * u) / 2;
        if (fullWidth) return {r.x, r.y + offset * u, r.width, height * u};
        return {rightHalf ? r.x + half + 0.8f * u : r.x, r.y + offset * u, half, height * u};
    }
    Rect SaveButton() { return ReadoutRow(53, 5); }
    Rect LoadButton() { return ReadoutRow(53, 5, true); }
    Rect DeleteButton() { return ReadoutRow(59, 5, false, true); }
    // Renames through the session, not the keyboard, and clears the selection so that typing later
    // would add to the name. The frame lets the page notice the change, which is what disarms
    // DELETE.
    void Name(const std::string& name) {
        Session().Rename(name);
        Page().nameSelected = false;
        kit->Frame();
    }

    // Declared before the scene so that it is destroyed after it: the save folder outlasts
    // everything that may use it.
    Testing::ScratchDataFolders folders;
    std::unique_ptr<KitScene> kit;
    Core::ShipChooser* chooser = nullptr;
    Testing::ShipyardHarness* harness = nullptr;
};

// The grid is 21 cells across, about 41.14 pixels each, with columns from -10 to 10 and rows
// counting down from 10 at the top. The left and top edges belong to it, the right and bottom ones
// do not. In the last case 11.5 cells across is column 11 - 10 = 1, and 2.5 cells down is row 10 -
// 2 = 8.
TEST_F(AssemblyPageTest, ThePointerFindsTheCellUnderItUpToTheGridsEdges) {
    const Rect g = Page().GridRect();
    EXPECT_FLOAT_EQ(g.x, 528);
    EXPECT_FLOAT_EQ(g.y, 108);
    EXPECT_FLOAT_EQ(g.width, 864);
    struct Case {
        Vec2 point;
        bool inside;
        Vec2i cell;
    } cases[] = {
        {{528, 108}, true, {-10, 10}},          // the top-left corner: the front row, leftmost column
        {{1391.9f, 108}, true, {10, 10}},       // just inside the right edge
        {{1392, 500}, false, {0, 0}},           // on the right edge: outside
        {{600, 972}, false, {0, 0}},            // on the bottom edge: outside
        {{528, 971.9f}, true, {-10, -10}},      // just inside the bottom-left corner
        {{527.9f, 500}, false, {0, 0}},         // left of the grid
        {{960, 540}, true, {0, 0}},             // the centre cell
        {{528 + 864.0f / 21 * 11.5f, 108 + 864.0f / 21 * 2.5f}, true, {1, 8}},
    };
    for (const Case& c : cases) {
        // Starts outside the grid to show that the call always writes it. A miss writes 0, 0,
        // which is also the centre cell, so callers must go by the return value.
        Vec2i cell{99, 99};
        EXPECT_EQ(Page().GuiToCell(c.point, cell), c.inside) << c.point.x << "," << c.point.y;
        EXPECT_EQ(cell, c.cell) << c.point.x << "," << c.point.y;
        if (c.inside) {
            // The way back must agree: the rectangle of the cell found holds the point. The small
            // allowance is for a point that rounding puts on the cell's right edge.
            const Rect cr = Page().CellRect(cell);
            EXPECT_TRUE(cr.Contains(c.point.x, c.point.y) || cr.XMax() - c.point.x < 0.01f);
        }
    }
}

TEST_F(AssemblyPageTest, ADragKeepsTheModeItStartedWith) {
    Session().Clear();
    // With the mirror on, half a drag would fill the other half too, and a drag that stopped
    // midway would still pass.
    Session().Mirror = false;
    Session().Brush = VoxelType::Shell;
    Session().Place({0, 5});  // a block in the path of the drags
    kit->Frame();
    auto at = [&](int x, int y) { return Centre(Page().CellRect({x, y})); };
    // Presses, moves in eight steps with a frame for each, and releases. From column -4 to 4 that
    // is exactly one cell a step, so every cell has the pointer in it for a frame. The midway
    // action runs after the fourth step, at column 0, with half the row still to go.
    auto drag = [&](Vec2 from, Vec2 to, uint8_t button, const std::function<void()>& midway = {}) {
        MouseMove(from.x, from.y);
        MouseButton(true, from.x, from.y, button);
        kit->Frame();
        for (int i = 1; i <= 8; ++i) {  // a cell a frame
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / 8);
            MouseMove(p.x, p.y);
            kit->Frame();
            if (i == 4 && midway) midway();
        }
        MouseButton(false, to.x, to.y, button);
        kit->Frame();
    };
    // The expected type also decides how the row is prepared, so that each drag has something to
    // change.
    struct Case {
        const char* what;
        uint8_t button;
        bool eraser;
        bool flipEraserMidway;
        VoxelType expectAlongRow;
    } cases[] = {
        {"left drag with the eraser off places, over the filled cell too", SDL_BUTTON_LEFT, false, false, VoxelType::Shell},
        {"right drag erases", SDL_BUTTON_RIGHT, false, false, VoxelType::Empty},
        {"left drag with the eraser on erases", SDL_BUTTON_LEFT, true, false, VoxelType::Empty},
        {"turning the eraser on in mid-drag keeps placing", SDL_BUTTON_LEFT, false, true, VoxelType::Shell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Start from a full row when the drag erases, an empty one (but the one block) otherwise.
        for (int x = -4; x <= 4; ++x) {
            // Filled with the brush chosen above, so an erasing drag has blocks to remove in all
            // nine cells.
            if (c.expectAlongRow == VoxelType::Empty)
                Session().Place({x, 5});
            else if (x != 0)
                Session().Erase({x, 5});
        }
        // Set a frame before the press, because the mode is taken when the drag begins.
        Page().eraseMode = c.eraser;
        kit->Frame();
        drag(at(-4, 5), at(4, 5), c.button, c.flipEraserMidway ? std::function<void()>([&] { Page().eraseMode = true; }) : nullptr);
        // In the last case the columns from 1 to 4 are reached after the eraser came on, and must
        // still be filled.
        for (int x = -4; x <= 4; ++x) EXPECT_EQ(Session().Blueprint().TypeAt({x, 5}), c.expectAlongRow) << x;
        EXPECT_EQ(Page().paintMode, 0) << "releasing ends the drag";
        Page().eraseMode = false;
    }
    // Hovering with no button held paints nothing.
    MouseMove(at(3, -3).x, at(3, -3).y);
    // The pointer rests on the cell for two frames after the last release, which would show a drag
    // that had not ended.
    kit->Frame();
    kit->Frame();
    EXPECT_EQ(Session().Blueprint().TypeAt({3, -3}), VoxelType::Empty);
}

// A weapon placed at column 3 also appears at -3. The Core is placed with the mirror still on and
// stays single.
TEST_F(AssemblyPageTest, MirrorAndCoreAndAnOpenDropdown) {
    Session().Clear();
    Session().Mirror = true;
    Session().Brush = VoxelType::Weapon;
    PressAt(Centre(Page().CellRect({3, 2})));
    EXPECT_EQ(Session().Blueprint().TypeAt({3, 2}), VoxelType::Weapon);
    EXPECT_EQ(Session().Blueprint().TypeAt({-3, 2}), VoxelType::Weapon) << "mirrored";
    Session().Brush = VoxelType::Core;
    PressAt(Centre(Page().CellRect({2, 0})));
    EXPECT_EQ(Session().Blueprint().TypeAt({2, 0}), VoxelType::Core);
    EXPECT_EQ(Session().Blueprint().TypeAt({-2, 0}), VoxelType::Empty) << "a Core never mirrors";

    // The class dropdown of the tools column opened: the grid takes no press.
    const Rect l = Page().ToolsRect();
    // The place of the class dropdown, worked out from the tools column: 4.5 units of heading, six
    // rows of 4.8 and 8 more put it 41.3 units down, in the right half.
    const float u = harness->ui.Unit, half = (l.width - 0.8f * u) / 2;
    const float y2 = l.y + 4.5f * u + 6 * 4.8f * u + 8 * u;
    PressAt(Centre({l.x + half + 0.8f * u, y2, half, 5 * u}));
    // Stops here if the press missed the dropdown, as the checks below would then prove nothing
    // about it.
    ASSERT_TRUE(harness->ui.DropdownOpen());
    Session().Brush = VoxelType::Shell;
    const int before = Session().Blueprint().Count();
    // Nothing has been placed in this cell, so a press that got through to the grid would raise
    // the count.
    PressAt(Centre(Page().CellRect({0, -6})));
    EXPECT_EQ(Session().Blueprint().Count(), before);
    EXPECT_EQ(Page().paintMode, 0);
}

TEST_F(AssemblyPageTest, TypingTheName) {
    // The tests rely on this: the first letter typed replaces the default name and the following
    // ones are added.
    ASSERT_TRUE(Page().nameSelected) << "entering the page selects the whole name";
    // Each letter comes as a key press and a text event in one frame, as a desktop keyboard sends it.
    auto typeLetter = [&](const char* letter, SDL_Scancode code) {
        Key(code, true);
        TypeText(letter);
        kit->Frame();
        Key(code, false);
        kit->Frame();
    };
    typeLetter("R", SDL_SCANCODE_R);
    EXPECT_EQ(Session().Blueprint().Name, "R") << "the first letter replaces the whole name, once";
    typeLetter("e", SDL_SCANCODE_E);
    typeLetter("d", SDL_SCANCODE_D);
    typeLetter(".", SDL_SCANCODE_PERIOD);
    // Characters a name may not hold are dropped without ending the typing, so the name stays at
    // four letters.
    typeLetter("!", SDL_SCANCODE_1);  // not a name character
    EXPECT_EQ(Session().Blueprint().Name, "Red.");

    // All thirty come in one frame, so the limit has to hold for each letter and not once a frame:
    // four are there already and twenty more fit.
    for (int i = 0; i < 30; ++i) TypeText("x");
    kit->Frame();
    EXPECT_EQ(Engine::Text::Utf16Length(Session().Blueprint().Name), 24u) << "the name stops at 24";

    // Control+A selects all; the next letter replaces it.
    Key(SDL_SCANCODE_LCTRL, true);
    // No text event goes with this key. The A must select the name and not be typed.
    Key(SDL_SCANCODE_A, true);
    kit->Frame();
    Key(SDL_SCANCODE_A, false);
    Key(SDL_SCANCODE_LCTRL, false);
    kit->Frame();
    EXPECT_TRUE(Page().nameSelected);
    TypeText("Q");
    kit->Frame();
    EXPECT_EQ(Session().Blueprint().Name, "Q");

    // Pressed for one frame and released for another, so that the second call is a new press and
    // not a held key.
    auto backspace = [&] {
        Key(SDL_SCANCODE_BACKSPACE, true);
        kit->Frame();
        Key(SDL_SCANCODE_BACKSPACE, false);
        kit->Frame();
    };
    backspace();
    EXPECT_EQ(Session().Blueprint().Name, "");
    backspace();
    EXPECT_EQ(Session().Blueprint().Name, "") << "Backspace on an empty name does nothing";

    // While the chat types, nothing reaches the name.
    auto* chat = chooser->gameObject().AddComponent<Core::ChatView>();
    // The chat gets a frame before its line is opened. From then on the text event belongs to it,
    // and the name below stays empty.
    kit->Frame();
    chat->OpenLine();
    TypeText("z");
    kit->Frame();
    EXPECT_EQ(Session().Blueprint().Name, "");
    chat->Close();
}

// When the platform sends no text events, the page falls back to the keys themselves and works out
// the letter from the key and Shift.
TEST_F(AssemblyPageTest, WithoutTextEventsTheKeysTypeAndShiftedDigitsTypeNothing) {
    const bool textOn = Engine::Input::TextInputActive();
    // This switch is global to SDL, so its state is noted first and put back at the end for the
    // other tests.
    if (textOn) SDL_StopTextInput();
    Page().nameSelected = true;
    // Holds the modifiers down before the key and lets them go after it, so the frame sees them
    // together.
    auto press = [&](std::initializer_list<SDL_Scancode> held, SDL_Scancode key) {
        for (SDL_Scancode h : held) Key(h, true);
        Key(key, true);
        kit->Frame();
        Key(key, false);
        for (SDL_Scancode h : held) Key(h, false);
        kit->Frame();
    };
    press({}, SDL_SCANCODE_K);
    press({SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_V);
    press({}, SDL_SCANCODE_2);
    press({SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_3);  // nothing with Shift
    press({}, SDL_SCANCODE_SPACE);
    press({SDL_SCANCODE_LSHIFT}, SDL_SCANCODE_MINUS);
    press({}, SDL_SCANCODE_MINUS);
    press({SDL_SCANCODE_LALT}, SDL_SCANCODE_B);  // nothing with Alt
    // K gives k and Shift+V gives V, then come 2 and the space; Shift+minus is an underscore and
    // minus itself a dash. Shift+3 and Alt+B leave no trace.
    EXPECT_EQ(Session().Blueprint().Name, "kV2 _-");
    // A text event in the frame stands for that frame's keys: no doubled letter.
    Key(SDL_SCANCODE_J, true);
    // The key alone would type j as well. Since the frame carries a text event, its keys are left
    // out and only one j arrives.
    TypeText("j");
    kit->Frame();
    Key(SDL_SCANCODE_J, false);
    kit->Frame();
    EXPECT_EQ(Session().Blueprint().Name, "kV2 _-j");
    if (textOn) SDL_StartTextInput();
}

TEST_F(AssemblyPageTest, DeleteNeedsASecondPressWithinThreeSeconds) {
    Name("Kestrel");
    // The design has to be saved first, because DELETE is disabled for a name that has no file.
    PressAt(Centre(SaveButton()));
    const fs::path file = folders.User() / "Ships" / "Kestrel.json";
    ASSERT_TRUE(fs::exists(file)) << chooser->StatusMessage();

    PressAt(Centre(DeleteButton()));
    EXPECT_TRUE(Page().DeleteArmed()) << "the first press arms";
    // The two frames add up to 3.1 seconds: still armed at 2.9, no longer at the end.
    kit->Frame(2.9);
    EXPECT_TRUE(Page().DeleteArmed());
    kit->Frame(0.2);
    EXPECT_FALSE(Page().DeleteArmed()) << "after 3 s it reads DELETE SHIP again";
    PressAt(Centre(DeleteButton()));
    EXPECT_TRUE(fs::exists(file)) << "a press after the time ran out only arms again";
    EXPECT_TRUE(Page().DeleteArmed());

    // A rename disarms, even back to the armed name.
    Name("Kestrel2");
    // The button is armed at this point, so there is something to undo. Each rename runs a frame,
    // and the page sees the name change and change back.
    Name("Kestrel");
    EXPECT_FALSE(Page().DeleteArmed());
    PressAt(Centre(DeleteButton()));
    // One second is well within the three, so the next press deletes the file.
    kit->Frame(1.0);
    PressAt(Centre(DeleteButton()));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(chooser->StatusMessage(), "Deleted Kestrel");
    // No file: the button is disabled and a press does nothing.
    PressAt(Centre(DeleteButton()));
    // With the file gone, a press does not even arm the button.
    EXPECT_FALSE(Page().DeleteArmed());
}

TEST_F(AssemblyPageTest, TheLoadListShowsFiveSavedDesignsAndLoadsOne) {
    PressAt(Centre(LoadButton()));
    ASSERT_TRUE(Page().designListOpen);
    EXPECT_TRUE(Page().designPaths.empty()) << "No saved designs yet";
    // A second press on LOAD closes the list again.
    PressAt(Centre(LoadButton()));

    // Remembered before the design is cleared below, to show that loading brings the blocks back
    // as well as the name.
    const int blocks = Session().Blueprint().Count();
    // Saved out of alphabetical order, so the order of the list must come from sorting. Six are
    // saved and five are shown: Zulu, the last by name, is left out.
    for (const char* name : {"Red Baron", "Alpha", "Bravo", "Charlie", "Delta", "Zulu"}) {
        Name(name);
        PressAt(Centre(SaveButton()));
    }
    PressAt(Centre(LoadButton()));
    ASSERT_EQ(Page().designNames.size(), 5u);
    EXPECT_EQ(Page().designNames[0], "Alpha");
    EXPECT_EQ(Page().designNames[4], "Red Baron") << "Red_Baron.json shows as Red Baron";

    // Empties the grid so that a load that did nothing could not pass.
    Session().Clear();
    kit->Frame();
    const Rect r = Page().ReadoutRect();
    const float u = harness->ui.Unit;
    // The list's rows start 72 units down and repeat every 4.4, each 4 high. The fifth, index 4,
    // is at 72 + 17.6 = 89.6 units and holds Red Baron.
    PressAt(Centre({r.x, r.y + 72 * u + 4.4f * u * 4, r.width, 4 * u}));
    EXPECT_FALSE(Page().designListOpen);
    EXPECT_EQ(Session().Blueprint().Name, "Red Baron");
    EXPECT_EQ(Session().Blueprint().Count(), blocks);
    EXPECT_EQ(chooser->StatusMessage(), "Loaded Red Baron");
}

// Leaving the page by Escape is no cancel: the design, with its new name, becomes the pick of the
// pilot it was opened for.
TEST_F(AssemblyPageTest, EscapeAndDoneCloseTheGridIntoThePilotsPick) {
    Name("Gull");
    Key(SDL_SCANCODE_ESCAPE, true);
    kit->Frame();
    Key(SDL_SCANCODE_ESCAPE, false);
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Chooser);
    EXPECT_EQ(chooser->GetSelection(0)->Name, "Gull");

    // Opened again for the second pilot, which selects the whole name anew.
    chooser->OpenAssembly(1);
    kit->Frame();
    EXPECT_TRUE(Page().nameSelected);
    const Rect r = Page().ReadoutRect();
    // The DONE button, a full-width row 65 units down and 5.5 high.
    PressAt(Centre({r.x, r.y + 65 * harness->ui.Unit, r.width, 5.5f * harness->ui.Unit}));
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Chooser);
}

// ---- Captures --------------------------------------------------------------------------------

class AssemblyPageCapture : public AssemblyPageTest {
protected:
    // The hidden display has to be open before the scene is built. When it cannot be had, the test
    // is skipped but the tear-down still runs, which is fine with no scene to destroy.
    void SetUp() override {
        if (!Testing::OpenHiddenDisplay(1920, 1080)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        Build(1920, 1080);
        for (int i = 0; i < 60; ++i) kit->Frame();  // panels revealed
    }
    // Draws a frame first, so that the picture shows the latest changes. The check on the image
    // does not stop the test, since a GoogleTest ASSERT cannot be used in a function that returns
    // a value.
    Engine::Image Capture(const char* file) {
        kit->Frame();
        Engine::Image img = Engine::ScreenCapture::ReadScreen();
        EXPECT_FALSE(img.Empty());
        img.WritePng(file);
        return img;
    }
};

TEST_F(AssemblyPageCapture, AHalfDrawnDesignWithItsIssueMarks) {
    Session().Clear();
    Session().Mirror = true;
    Session().Brush = VoxelType::Shell;
    // With the mirror on, columns 0 to 2 give a body five wide, from -2 to 2.
    for (int y = -3; y <= 4; ++y)
        for (int x = 0; x <= 2; ++x) Session().Place({x, y});
    Session().Brush = VoxelType::Crew;
    Session().Place({2, 1});  // open to space on its right
    Session().Brush = VoxelType::Core;
    Session().Place({0, 0});
    Session().Brush = VoxelType::Thruster;
    // Just below the body's lowest row, -3, so it is attached.
    Session().Place({1, -4});
    Session().Brush = VoxelType::Weapon;
    // The body ends at row 4, so rows 5 and 6 are empty between it and this block.
    Session().Place({0, 7});  // cut off from the body
    Session().Brush = VoxelType::Energy;
    Name("Half Hawk");
    // The pointer rests on an empty cell beside the body, so the capture includes the hover.
    MouseMove(Centre(Page().CellRect({4, 2})).x, Centre(Page().CellRect({4, 2})).y);
    const Engine::Image img = Capture("assembly_grid.png");
    ASSERT_FALSE(Page().issueLines.empty());
    const Rect cut = Page().CellRect({0, 7});
    // One pixel in from the cell's left edge and halfway down: on the outline, not on the block's
    // own picture.
    const Engine::Color mark = img.At(static_cast<int>(cut.x + 1), static_cast<int>(cut.y + cut.height / 2));
    EXPECT_GT(mark.r, 0.8f) << "the cut-off block is outlined in the warning colour";
    EXPECT_GT(mark.g, 0.5f);
    EXPECT_LT(mark.b, 0.4f);
}

TEST_F(AssemblyPageCapture, TheLoadListAndDeleteArmed) {
    for (const char* name : {"Red Baron", "Kestrel", "Gull"}) {
        Name(name);
        PressAt(Centre(SaveButton()));
    }
    PressAt(Centre(LoadButton()));
    Capture("assembly_load_list.png");
    ASSERT_EQ(Page().designNames.size(), 3u);
    // Closes the list, so that the second capture shows the armed button without it.
    PressAt(Centre(LoadButton()));
    // Gull was named last and has been saved, so the button is enabled and this press arms it.
    PressAt(Centre(DeleteButton()));
    ASSERT_TRUE(Page().DeleteArmed());
    MouseMove(Centre(DeleteButton()).x, Centre(DeleteButton()).y);
    for (int i = 0; i < 30; ++i) kit->Frame();  // the tooltip's delay
    Capture("assembly_delete_armed.png");
}

}  // namespace
