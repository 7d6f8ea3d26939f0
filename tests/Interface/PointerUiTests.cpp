// The interface kit: layout units, the one pointer (tap snapping, mouse and scripted presses,
// suppression, blocking and occlusion), the dropdown, the tooltip and panel reveals on real
// time, and the widgets' sizing rules.
#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Platform/TempFolder.h"
#include "Engine/Render/Font.h"
#include "Engine/Render/Gui.h"
#include "Interface/InterfaceTestSupport.h"
#include "Interface/PointerUi.h"

using namespace Tessaron;
using namespace Tessaron::Core;
using namespace Tessaron::InterfaceTesting;
using Engine::Rect;
using Engine::Vec2;

namespace {

// The four rows fit one rule: the unit is the smaller of height / 100 and width / 150, but at
// least 2. At 1000 x 1000 that is min(10, 6.67) = 6.67, and the area is 666.67 high, centred with
// 166.67 above it. At 3440 x 1440 the area is 2.35 x 1440 = 3384 wide, which leaves 28 on each
// side.
TEST(PointerUiLayout, UnitAndDesignAreaForScreenSizes) {
    struct Case {
        float w, h, unit;
        Rect area;
    } cases[] = {
        {1920, 1080, 10.8f, {0, 0, 1920, 1080}},
        {3440, 1440, 14.4f, {28, 0, 3384, 1440}},
        {200, 150, 2.0f, {0, 0, 200, 150}},  // the floor: 1.5 and 1.33 would be smaller
        {1000, 1000, 6.6666665f, {0, 166.66667f, 1000, 666.6667f}},
    };
    for (const Case& c : cases) {
        float unit = 0;
        Rect area;
        PointerUi::LayoutFor(c.w, c.h, unit, area);
        EXPECT_FLOAT_EQ(unit, c.unit) << c.w << "x" << c.h;
        EXPECT_NEAR(area.x, c.area.x, 0.01f);
        EXPECT_NEAR(area.y, c.area.y, 0.01f);
        EXPECT_NEAR(area.width, c.area.width, 0.01f);
        EXPECT_NEAR(area.height, c.area.height, 0.01f);
    }
    // The same size as the first row but away from the origin: the area must carry the rectangle's
    // own offset.
    float unit = 0;
    Rect area;
    PointerUi::LayoutIn({100, 50, 1920, 1080}, unit, area);
    EXPECT_FLOAT_EQ(area.x, 100);
    EXPECT_FLOAT_EQ(area.y, 50);
}

TEST(PointerUiLayout, StyleSizesRoundHalvesToEven) {
    KitScene s(375, 250);  // u = 2.5: Title 12.5 and Big 8.5 sit exactly on halves
    auto* kit = s.AddKit(nullptr);
    s.Frame();
    EXPECT_FLOAT_EQ(kit->ui.Unit, 2.5f);
    // Rounding halves away from zero would give 13 and 9 here, so 12 and 8 tell the two rules
    // apart.
    EXPECT_EQ(kit->ui.Title.fontSize, 12);
    EXPECT_EQ(kit->ui.Big.fontSize, 8);
    EXPECT_EQ(kit->ui.Label.fontSize, 5);
    EXPECT_EQ(kit->ui.Bold.fontSize, 6);
    EXPECT_TRUE(kit->ui.Small.wordWrap);
    EXPECT_TRUE(kit->ui.Title.bold);
    EXPECT_NE(kit->ui.Label.font.Get(), nullptr);
}

TEST(PointerUiLayout, TheKitFontIsThePackagedOneOrElseTheDefault) {
    // Holds no font, so the lookup further down has nothing to find once this folder replaces the
    // packaged one.
    Engine::TestSupport::TempFolder empty;
    auto scene = Engine::Scene::Load({});
    Engine::Font* packaged = PointerUi::RetroFont();
    ASSERT_NE(packaged, nullptr);
    EXPECT_EQ(PointerUi::RetroFont(), packaged) << "loaded once";
    // Where the packaged font is not installed, RetroFont already returns the default, and the
    // name and bold face have nothing to be checked against.
    if (packaged != Engine::Font::Default()) {
        EXPECT_EQ(packaged->Name(), "Interface-Regular");
        EXPECT_NE(packaged->BoldFace(), packaged) << "bold from its own face";
    }
    Engine::Paths::OverridePackagedDataFolder(empty.Path());
    // RetroFont keeps its first result, as the second call above shows, so the new folder has no
    // effect until that result is dropped.
    PointerUi::ResetStatics();
    {
        Engine::LogCapture log;
        EXPECT_EQ(PointerUi::RetroFont(), Engine::Font::Default());
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "no packaged font"));
    }
    // Both the folder and the kept font are process-wide. Without this pair, later tests would go
    // on using the fallback font.
    Engine::Paths::OverridePackagedDataFolder({});
    PointerUi::ResetStatics();
    scene.reset();
    Engine::Assets::Clear();
}

// A kit with one button drawn every pass, recording whether it was pressed.
struct OneButton {
    // Covers x 100 to 300 and y 100 to 150; the pointer positions in the tests below are measured
    // from these edges.
    Rect rect{100, 100, 200, 50};
    // A width of 0 leaves the second button undrawn until a test gives it a real rectangle.
    Rect other{-1, -1, 0, 0};
    bool pressed = false, otherPressed = false;
    // Both results are overwritten on each call, so a test has to read them before it runs the
    // next frame.
    void operator()(PointerUi& ui) {
        pressed = ui.Button(rect, "GO");
        otherPressed = other.width > 0 && ui.Button(other, "OTHER");
    }
};

TEST(PointerUiPointer, TapsBesideAControlSnapOntoItWithinTheSlop) {
    KitScene s;  // 1200 x 800: u = 8, so the slop is 14 pixels
    OneButton b;
    auto* kit = s.AddKit([&b](PointerUi& ui) { b(ui); });
    s.Frame();
    s.Frame();
    ASSERT_FLOAT_EQ(kit->ui.TouchSlop(), 14.0f);

    // 10 pixels right of the button: moved a pixel inside its edge and pressed.
    Finger(SDL_FINGERDOWN, 1, 310, 125);
    s.Frame();
    EXPECT_TRUE(b.pressed);
    // The right edge is at 100 + 200 = 300, so the snapped x is 299. The y of 125 was already
    // between 100 and 150 and stays as it was.
    EXPECT_FLOAT_EQ(kit->ui.Position.x, 299);
    EXPECT_FLOAT_EQ(kit->ui.Position.y, 125);
    Finger(SDL_FINGERUP, 1, 310, 125);
    s.Frame();
    EXPECT_FALSE(b.pressed);
    EXPECT_EQ(kit->ui.Position, PointerUi::OffScreen) << "a lifted finger hovers nothing";

    // 20 pixels away: too far.
    Finger(SDL_FINGERDOWN, 2, 320, 125);
    s.Frame();
    EXPECT_FALSE(b.pressed);
    EXPECT_FLOAT_EQ(kit->ui.Position.x, 320);
    Finger(SDL_FINGERUP, 2, 320, 125);
    s.Frame();

    // Inside the button, 7 pixels from a neighbour: never moved.
    b.other = {305, 100, 100, 50};
    // The neighbour is drawn for a frame before the finger lands, so it is a real rival for the
    // press: its edge at 305 is within the slop of 14.
    s.Frame();
    Finger(SDL_FINGERDOWN, 3, 298, 125);
    s.Frame();
    EXPECT_TRUE(b.pressed);
    EXPECT_FALSE(b.otherPressed);
    EXPECT_FLOAT_EQ(kit->ui.Position.x, 298);
    Finger(SDL_FINGERUP, 3, 298, 125);
    s.Frame();
}

// The points used here, 310 and 305, are 10 and 5 pixels from the button's edge. A finger there
// would snap, so a miss shows that the kind of press decides, not the distance.
TEST(PointerUiPointer, MouseClicksAndScriptedPressesNeverSnap) {
    KitScene s;
    OneButton b;
    auto* kit = s.AddKit([&b](PointerUi& ui) { b(ui); });
    s.Frame();
    MouseMove(310, 125);
    MouseButton(true, 310, 125);
    s.Frame();
    EXPECT_FALSE(b.pressed);
    EXPECT_FLOAT_EQ(kit->ui.Position.x, 310);
    MouseButton(false, 310, 125);
    s.Frame();

    kit->ui.SimulatePress({305, 125}, false);
    s.Frame();
    EXPECT_FALSE(b.pressed);
    EXPECT_FLOAT_EQ(kit->ui.Position.x, 305);
    kit->ui.SimulatePress({150, 125}, false);
    s.Frame();
    EXPECT_TRUE(b.pressed) << "a scripted press on the button presses it";

    // The mouse resting after a click keeps hovering where it is.
    MouseMove(200, 120);
    s.Frame();
    s.Frame();
    // Unlike a lifted finger, which sends Position to OffScreen, a released mouse still has a
    // place. It also takes the pointer back from the scripted press before it.
    EXPECT_FLOAT_EQ(kit->ui.Position.x, 200);
    EXPECT_FLOAT_EQ(kit->ui.Position.y, 120);
}

TEST(PointerUiPointer, ASuppressedPressIsIgnoredThisFrameAndTheNext) {
    KitScene s;
    OneButton b;
    bool suppress = false;
    auto* kit = s.AddKit([&](PointerUi& ui) {
        // The button is drawn before the suppression is asked for, as when a control's own press
        // changes the screen. The flag is cleared in the same pass so that one request is tested
        // and not a running one.
        b(ui);
        if (suppress) ui.SuppressPress();
        suppress = false;
    });
    MouseMove(150, 125);
    s.Frame();
    suppress = true;  // the screen changes in this pass
    s.Frame();
    // Each turn takes two frames, one for the press and one for the release. Turn 0 therefore
    // presses one frame after the suppressing pass and turn 1 three frames after it. The results
    // are read before the release frame overwrites them.
    for (int frame = 0; frame < 3; ++frame) {
        MouseButton(true, 150, 125);
        s.Frame();
        MouseButton(false, 150, 125);
        if (frame == 0) {
            EXPECT_FALSE(b.pressed) << "the frame after the change";
        }
        if (frame == 1) {
            EXPECT_TRUE(b.pressed) << "two frames later it counts again";
        }
        s.Frame();
    }
    (void)kit;
}

// Both kits draw the same button in the same place, so one press tests both and exemptFromBlock is
// the only setting that differs.
TEST(PointerUiPointer, BlockedAndOccludedPressesReachOnlyExemptKits) {
    KitScene s;
    OneButton plain, exempt;
    auto* a = s.AddKit([&](PointerUi& ui) { plain(ui); });
    auto* b = s.AddKit([&](PointerUi& ui) { exempt(ui); });
    b->ui.exemptFromBlock = true;
    (void)a;
    MouseMove(150, 125);
    s.Frame();
    PointerUi::SetInputBlocked(true);
    MouseButton(true, 150, 125);
    s.Frame();
    EXPECT_FALSE(plain.pressed);
    EXPECT_TRUE(exempt.pressed);
    MouseButton(false, 150, 125);
    s.Frame();
    PointerUi::SetInputBlocked(false);

    // Spans x 140 to 180 and y 110 to 140, so the press at (150, 125) falls inside it. The block
    // was lifted just before, so the occluder alone accounts for the refusal.
    PointerUi::SetOccluder({140, 110, 40, 30});
    MouseButton(true, 150, 125);
    s.Frame();
    EXPECT_FALSE(plain.pressed) << "under the drawer";
    EXPECT_TRUE(exempt.pressed);
    MouseButton(false, 150, 125);
    s.Frame();
    // The occluder is static like the block and would otherwise outlive this scene and swallow
    // presses in later tests.
    PointerUi::SetOccluder({});
}

TEST(PointerUiDropdown, ReturnsTheOldIndexThenTheChoiceAndAPressOutsideOnlyCloses) {
    KitScene s;
    const Rect button{100, 100, 200, 40};
    const Rect beneath{100, 180, 200, 40};  // where the list's second option will lie
    const std::vector<std::string> options = {"EASY", "NORMAL", "HARD"};
    int value = 0, shown = -1;
    bool beneathPressed = false;
    auto* kit = s.AddKit([&](PointerUi& ui) {
        // Called before Dropdown in the same pass, so an open list has to keep the press from this
        // button before its own code has run.
        beneathPressed = ui.Button(beneath, "UNDER");
        shown = ui.Dropdown(4, button, options, value);
        value = shown;
    });
    // Runs the frame of the press and leaves the release queued for the next one, so the values
    // read after a click are those of the press itself.
    auto click = [&](float x, float y) {
        MouseMove(x, y);
        MouseButton(true, x, y);
        s.Frame();
        MouseButton(false, x, y);
    };
    s.Frame();
    click(150, 120);
    EXPECT_EQ(shown, 0) << "the pass that opens the list shows the old value";
    EXPECT_TRUE(kit->ui.DropdownOpen());
    s.Frame();
    // The third option: row 3 under the button.
    click(150, 100 + 40 * 3 + 20);
    EXPECT_FALSE(kit->ui.DropdownOpen());
    EXPECT_EQ(shown, 2);
    s.Frame();
    EXPECT_EQ(shown, 2) << "the caller keeps it";

    // Open again and press outside the list, on another control: it only closes.
    click(150, 120);
    ASSERT_TRUE(kit->ui.DropdownOpen());
    s.Frame();
    click(600, 600);
    EXPECT_FALSE(kit->ui.DropdownOpen());
    EXPECT_EQ(shown, 2);
    click(150, 120);
    s.Frame();
    // The rows are as tall as the button: the second spans y 180 to 220, exactly the rectangle of
    // the button beneath. The press at 200 must pick index 1 and go no further.
    click(150, 200);  // on the option that covers the other button
    EXPECT_FALSE(beneathPressed);
    EXPECT_EQ(shown, 1);
}

TEST(PointerUiTiming, TooltipShowsAfterTheDelayFadesInAndOpensAwayFromTheEdges) {
    KitScene s;
    Rect right{1100, 100, 90, 40}, left{100, 100, 200, 40};
    auto* kit = s.AddKit([&](PointerUi& ui) {
        ui.Button(left, "LEFT", true, false, "Left hint.");
        ui.Button(right, "RIGHT", true, false, "Right hint.");
    });
    MouseMove(150, 120);
    s.Frame();  // the hint is offered from this pass on
    const double shown = s.now;
    // Sets the clock one step of 0.02 short of t, since the frame itself moves it on by that step.
    auto at = [&](double t) {
        s.now = shown + t - 0.02;
        s.Frame();
    };
    at(0.44);
    EXPECT_EQ(kit->ui.CalloutAlpha(), 0.0f) << "not before 0.45 s";
    at(0.54);
    // The fade runs for 0.18 s after the delay: (0.54 - 0.45) / 0.18 = 0.5.
    EXPECT_NEAR(kit->ui.CalloutAlpha(), 0.5f, 0.01f);
    at(0.64);
    EXPECT_FLOAT_EQ(kit->ui.CalloutAlpha(), 1.0f) << "full 0.18 s later";
    const float u = kit->ui.Unit;
    EXPECT_FLOAT_EQ(kit->ui.CalloutRect().x, 150 + 1.8f * u);
    EXPECT_FLOAT_EQ(kit->ui.CalloutRect().y, 120 + 2.4f * u);

    // A new text restarts the delay; near the right edge it opens to the left.
    MouseMove(1150, 120);
    s.Frame();
    EXPECT_EQ(kit->ui.CalloutAlpha(), 0.0f);
    // 40 frames of 0.02 s make 0.8 s, more than the 0.63 s that delay and fade take together.
    for (int i = 0; i < 40; ++i) s.Frame();
    // With u = 8 the box is 320 wide. Opening to the right it would end at 1150 + 14.4 + 320 =
    // 1484.4, past the screen's 1200, so it ends 9.6 left of the pointer and starts at 820.4.
    EXPECT_FLOAT_EQ(kit->ui.CalloutRect().x, 1150 - 40 * u - 1.2f * u);
}

TEST(PointerUiTiming, TheThirdPanelRevealsOnRealTimeAndItsContentWaitsForItsFade) {
    KitScene s;
    bool open = false, interactive = false;
    int quadsBefore = 0, quadsAfter = 0;
    auto* kit = s.AddKit([&](PointerUi& ui) {
        ui.BeginPanel({10, 10, 100, 100}, "");
        ui.EndPanel();
        ui.BeginPanel({120, 10, 100, 100}, "");
        ui.EndPanel();
        // The count just before and just after BeginPanel shows whether the panel drew anything,
        // even while it still returns false.
        quadsBefore = Engine::Gui::QuadCount();
        open = ui.BeginPanel({230, 10, 300, 200}, "THIRD");
        quadsAfter = Engine::Gui::QuadCount();
        interactive = PointerUi::Interactive();
        if (open) ui.EndPanel();
    });
    s.Frame();
    // Starts the reveal afresh, so that the times below count from a known moment and not from the
    // first frame.
    kit->ui.RestartReveal();
    const double start = s.now;
    auto at = [&](double t) {
        s.now = start + t - 0.02;
        s.Frame();
    };
    at(0.27);
    EXPECT_FALSE(open);
    EXPECT_EQ(quadsAfter, quadsBefore) << "nothing drawn before 0.28 s";
    at(0.40);
    EXPECT_FALSE(open);
    EXPECT_GT(quadsAfter, quadsBefore) << "growing";
    // The two checks at 0.50 and 0.53 s into this panel's own reveal bracket the end of its
    // growth. BeginPanel turns true there, while Interactive waits for the content's fade.
    at(0.28 + 0.50);
    EXPECT_FALSE(open) << "height still growing";
    at(0.28 + 0.53);
    EXPECT_TRUE(open);
    EXPECT_FALSE(interactive) << "content still fading in";
    at(0.28 + 0.55 + 0.3);
    EXPECT_TRUE(open);
    EXPECT_TRUE(interactive);
}

TEST(PointerUiWidgets, CardScaleFittedTextAndDisabledButtons) {
    // u = 10.8: radius 1.1u on a card 10 pixels tall.
    EXPECT_NEAR(PointerUi::CardScale({0, 0, 200, 10}, 1.1f * 10.8f), 0.15625f, 1e-6f);
    // The radius is capped at half the card's height. The card above gives 5 / 32 = 0.15625, and
    // this one 0.25 / 32 = 0.0078, small enough that Card draws nothing, as checked below.
    EXPECT_LE(PointerUi::CardScale({0, 0, 200, 0.5f}, 11.88f), 0.01f);

    KitScene s(1920, 1080);
    // The starting values of drawn and disabledPressed would fail their checks, so a drawing
    // callback that did not run cannot pass unnoticed.
    int drawn = -1, fittedWide = 0, fittedNarrow = 0, fittedFits = 0;
    bool disabledPressed = true;
    auto* kit = s.AddKit([&](PointerUi& ui) {
        int before = Engine::Gui::QuadCount();
        ui.Card({0, 0, 200, 0.5f}, ui.cardColor, ui.frameColor, 1.1f * ui.Unit, 0.5f);
        drawn = Engine::Gui::QuadCount() - before;
        const std::string longLabel = "A LABEL FAR TOO LONG FOR ITS BUTTON";
        fittedWide = ui.FittedSize({0, 0, 60, 30}, longLabel, ui.Centered);
        fittedNarrow = ui.FittedSize({0, 0, 1.2f * ui.Unit + 3, 30}, longLabel, ui.Centered);
        fittedFits = ui.FittedSize({0, 0, 150, 30}, "OK", ui.Centered);
        disabledPressed = ui.Button({400, 400, 200, 50}, "NO", false, false, "never shown");
    });
    MouseMove(500, 425);
    s.Frame();
    MouseButton(true, 500, 425);
    s.Frame();
    EXPECT_EQ(drawn, 0) << "a card half a pixel tall draws nothing";
    EXPECT_EQ(fittedWide, 8) << "shrunk, but never below 8";
    EXPECT_EQ(fittedNarrow, kit->ui.Centered.fontSize) << "no room to fit into: its own size";
    EXPECT_EQ(fittedFits, kit->ui.Centered.fontSize);
    EXPECT_FALSE(disabledPressed);
    // The pointer rests on the disabled button, which was given a hint, so an empty text shows
    // that disabling holds back the hint as well as the press.
    EXPECT_EQ(kit->ui.Hint(), "");
}

// Each field is cut to a whole number before hashing, so 10.2 and 10.7 both count as 10, and a
// control that moves by less than a pixel can keep its key.
TEST(PointerUiWidgets, HoverKeysShareTruncatedRectangles) {
    EXPECT_EQ(PointerUi::KeyOf({10.2f, 20.9f, 30, 40}), PointerUi::KeyOf({10.7f, 20.1f, 30.5f, 40.99f}));
    EXPECT_NE(PointerUi::KeyOf({10, 20, 30, 40}), PointerUi::KeyOf({11, 20, 30, 40}));
    // 32-bit wrap-around of each product, XORed.
    const uint32_t expect = (10u * 73856093u) ^ (20u * 19349663u) ^ (30u * 83492791u) ^ (40u * 2654435u);
    // The unsigned factors matter: 30 x 83492791 = 2504783730 is past the signed limit of
    // 2147483647, where signed arithmetic would be undefined.
    EXPECT_EQ(PointerUi::KeyOf({10, 20, 30, 40}), expect);
    // The zero fields add nothing to the XOR, so what is left is the first product wrapped round:
    // 2^32 - 73856093 = 4221111203.
    EXPECT_EQ(PointerUi::KeyOf({-1, 0, 0, 0}), static_cast<uint32_t>(-73856093));
}

}  // namespace
