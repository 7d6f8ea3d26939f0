// The phone screen's safe area, touch points in interface coordinates with the mouse as a
// finger, the on-screen text entry on a desktop, the full-screen switch and quitting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "Engine/Core/Time.h"
#include "Engine/Input/ScreenKeyboard.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Platform/TempFolder.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Graphics.h"
#include "Interface/GameDisplay.h"
#include "Interface/GameQuit.h"
#include "Interface/InterfaceTestSupport.h"
#include "Interface/MobileScreen.h"
#include "Interface/MobileTouchHUD.h"
#include "Interface/TouchInput.h"

using namespace Tessaron;
using namespace Tessaron::Core;
using namespace Tessaron::InterfaceTesting;
using Engine::Rect;

namespace {

// Compares field by field, so a failure names the side that is off, and allows for the float
// rounding that scaling brings.
void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
}

// The arguments are the drawable's size, whether it is a phone, its safe area, the device's own
// resolution and the simulation switch. The simulated insets take 106 from each side (1920 - 212 =
// 1708) and 59 from the bottom. In the scaled case the device is twice as large as the drawable,
// so everything halves; its area ends at 40 + 1000 = 1040 from the bottom, which leaves 40 of 1080
// above it, or 20 after scaling.
TEST(MobileScreenTest, SafeAreasOfPhonesAndTheSimulatedInsets) {
    // Desktop 1920 x 1080 with the simulation on.
    ExpectRect(MobileScreen::ComputeSafe(1920, 1080, false, {}, 0, 0, true), {106, 0, 1708, 1021});
    // With neither a phone nor the simulation, the whole screen is safe.
    ExpectRect(MobileScreen::ComputeSafe(1920, 1080, false, {}, 0, 0, false), {0, 0, 1920, 1080});
    // A phone: a safe area 100 pixels in from the left of 2400 x 1080.
    ExpectRect(MobileScreen::ComputeSafe(2400, 1080, true, {100, 0, 2300, 1080}, 2400, 1080, false),
               {100, 0, 2300, 1080});
    // Less than half the width, or a degenerate safe area: the whole screen.
    ExpectRect(MobileScreen::ComputeSafe(2400, 1080, true, {0, 0, 1100, 1080}, 2400, 1080, false), {0, 0, 2400, 1080});
    ExpectRect(MobileScreen::ComputeSafe(2400, 1080, true, {0, 0, 1, 1080}, 2400, 1080, false), {0, 0, 2400, 1080});
    // A device reporting a different resolution from the drawable: scaled, top from the bottom-left origin.
    ExpectRect(MobileScreen::ComputeSafe(1200, 540, true, {100, 40, 2200, 1000}, 2400, 1080, false),
               {50, 20, 1100, 500});
    // Values of 0 and 1 both give 1, so an unknown or tiny density does not shrink the interface.
    EXPECT_FLOAT_EQ(MobileScreen::PixelsPerPointFor(326), 2.0f);
    EXPECT_FLOAT_EQ(MobileScreen::PixelsPerPointFor(0), 1.0f);
    EXPECT_FLOAT_EQ(MobileScreen::PixelsPerPointFor(1), 1.0f);
}

TEST(MobileScreenTest, TheStoredSwitchIsReadOnlyOutsideBatchMode) {
    Testing::OpenHiddenDisplay(1920, 1080);  // batch mode where no GL context can be had
    Engine::TestSupport::TempFolder folder;
    // Settings go to a temporary folder so that the test neither reads nor overwrites the player's
    // own switch.
    Engine::Settings::ResetForTests(folder.Path());
    KitScene s(1920, 1080);
    Engine::Settings::SetInt(MobileScreen::SimulatePref, 1);
    // The switch is remembered once read, so after storing a new value the statics are reset and a
    // frame is run before the result is looked at.
    MobileScreen::ResetStatics();
    s.Frame();
    // Both outcomes are valid, depending on whether the machine could open a display. In batch
    // mode the stored 1 must be ignored.
    if (Engine::Graphics::IsBatchMode()) {
        EXPECT_FALSE(MobileScreen::SimulateInsets());
        ExpectRect(MobileScreen::SafeGui(), {0, 0, 1920, 1080});
    } else {
        EXPECT_TRUE(MobileScreen::SimulateInsets());
        ExpectRect(MobileScreen::SafeGui(), {106, 0, 1708, 1021});
        EXPECT_TRUE(MobileScreen::HasInsets());
    }
    Engine::Settings::SetInt(MobileScreen::SimulatePref, 2);
    MobileScreen::ResetStatics();
    s.Frame();
    EXPECT_FALSE(MobileScreen::SimulateInsets()) << "only 1 switches it on";
    ExpectRect(MobileScreen::SafeGui(), {0, 0, 1920, 1080});
    // Settings let go of the folder while it still exists; it is destroyed when the test returns.
    Engine::Settings::ResetForTests({});
}

// Both events arrive before a single frame. A tap that short must not be lost, so it is reported
// once with began set and down already false, and is gone on the next frame.
TEST(TouchInputTest, AFingerDownAndUpInOneFrameIsGatheredOnce) {
    KitScene s(1000, 500);
    Finger(SDL_FINGERDOWN, 7, 400, 100);
    Finger(SDL_FINGERUP, 7, 400, 100);
    s.Frame();
    // Stops here if there is no point, since the lines below read the first one.
    ASSERT_EQ(TouchInput::Count(), 1);
    const TouchPoint& p = TouchInput::Get(0);
    EXPECT_EQ(p.id, 7);
    EXPECT_TRUE(p.began);
    EXPECT_FALSE(p.down);
    EXPECT_FALSE(p.mouse);
    EXPECT_NEAR(p.position.x, 400, 0.01f);
    EXPECT_NEAR(p.position.y, 100, 0.01f) << "interface coordinates, from the top";
    EXPECT_TRUE(TouchInput::SeenTouch());
    s.Frame();
    EXPECT_EQ(TouchInput::Count(), 0);
    EXPECT_TRUE(TouchInput::SeenTouch()) << "stays true until the next start-up";
}

TEST(TouchInputTest, TheMouseIsAFingerOnlyWithTheTouchControlsOn) {
    // Without a display, switching the mode to On would have no effect and the second half could
    // not pass.
    if (!Testing::OpenHiddenDisplay(1000, 500)) GTEST_SKIP() << "the mode reads Auto without a display";
    Engine::TestSupport::TempFolder folder;
    Engine::Settings::ResetForTests(folder.Path());
    KitScene s(1000, 500);
    auto mousePoints = [] {
        int n = 0;
        for (int i = 0; i < TouchInput::Count(); ++i) n += TouchInput::Get(i).mouse ? 1 : 0;
        return n;
    };
    // In Auto the held mouse button stays a mouse and yields no touch point.
    MobileTouchHUD::SetMode(TouchHudMode::Auto);
    MouseMove(200, 100);
    MouseButton(true, 200, 100);
    s.Frame();
    EXPECT_EQ(mousePoints(), 0);
    // Released and run for a frame, so that the press after the switch to On is a new one and can
    // report began.
    MouseButton(false, 200, 100);
    s.Frame();

    MobileTouchHUD::SetMode(TouchHudMode::On);
    MouseButton(true, 200, 100);
    s.Frame();
    ASSERT_EQ(TouchInput::Count(), 1);
    EXPECT_EQ(TouchInput::Get(0).id, TouchInput::MouseId);
    EXPECT_TRUE(TouchInput::Get(0).began);
    // Moving with the button held keeps the same point: began is true only in the frame of the
    // press, the position follows to 300, and the start stays at 200, 100.
    MouseMove(300, 150);
    s.Frame();
    ASSERT_EQ(TouchInput::Count(), 1);
    EXPECT_FALSE(TouchInput::Get(0).began);
    EXPECT_NEAR(TouchInput::Get(0).position.x, 300, 0.01f);
    EXPECT_NEAR(TouchInput::Get(0).start.x, 200, 0.01f) << "the start stays where the button went down";
    EXPECT_NEAR(TouchInput::Get(0).start.y, 100, 0.01f);

    // Ten fingers fill the array: the mouse is left out.
    for (int f = 0; f < 10; ++f) Finger(SDL_FINGERDOWN, 100 + f, 50.0f + 40.0f * static_cast<float>(f), 300);
    // The mouse button is still held from above, so it really competes for a place. The count of
    // 10 is the array's limit, and fingers come before the mouse.
    s.Frame();
    EXPECT_EQ(TouchInput::Count(), 10);
    EXPECT_EQ(mousePoints(), 0);
    MobileTouchHUD::SetMode(TouchHudMode::Off);
    EXPECT_EQ(MobileTouchHUD::Mode(), TouchHudMode::Off);
    Engine::Settings::ResetForTests({});
}

TEST(TouchTextEntryTest, NoScreenKeyboardOnTheDesktopAndHowStatusesRead) {
    TouchTextEntry entry;
    EXPECT_FALSE(TouchTextEntry::Supported());
    // Opening has no effect where no screen keyboard is supported. The entry reads as closed with
    // no text, and closing it anyway must do no harm.
    entry.Open("PILOT", 14, "CALLSIGN");
    EXPECT_FALSE(entry.IsOpen());
    EXPECT_EQ(entry.Poll(), TouchTextState::Closed);
    EXPECT_EQ(entry.Text(), "");
    entry.Close();
    using S = Engine::ScreenKeyboardStatus;
    EXPECT_EQ(TouchTextEntry::StateOf(S::Visible), TouchTextState::Typing);
    EXPECT_EQ(TouchTextEntry::StateOf(S::Done), TouchTextState::Done);
    EXPECT_EQ(TouchTextEntry::StateOf(S::Canceled), TouchTextState::Canceled);
    // Losing focus reads the same as confirming, so leaving the keyboard keeps what was typed.
    // Only an explicit cancel is told apart.
    EXPECT_EQ(TouchTextEntry::StateOf(S::LostFocus), TouchTextState::Done);
}

TEST(GameDisplayTest, LeavingFullScreenOpensThreeQuartersOfTheDisplayWithinLimits) {
    // Screen size, then the window expected. 1920 x 1080 gives a plain three quarters. 3840 x 2160
    // would give 2880 x 1620 and is held at 2560 x 1440, while 1024 x 600 would give 768 x 450 and
    // is raised to 960 x 540.
    struct Case {
        int w, h, ww, wh;
    } cases[] = {{1920, 1080, 1440, 810}, {3840, 2160, 2560, 1440}, {1024, 600, 960, 540}, {1366, 768, 1024, 576}};
    for (const Case& c : cases) {
        Engine::Vec2i got = GameDisplay::WindowedSize(c.w, c.h);
        EXPECT_EQ(got.x, c.ww) << c.w;
        EXPECT_EQ(got.y, c.wh) << c.h;
    }
    // 0.75 x 1366 = 1024.5: halves go to the even neighbour.
    EXPECT_EQ(GameDisplay::WindowedSize(1366, 768).x, 1024);
    EXPECT_STREQ(GameQuit::Label, "QUIT GAME");
}

TEST(GameDisplayTest, F11AndAltEnterToggleAndEnterAloneDoesNot) {
    if (!Testing::OpenHiddenDisplay(800, 450)) GTEST_SKIP() << "no window to switch";
    KitScene s(800, 450);
    GameDisplay::Create(*s.scene);
    // Created twice on purpose: a second one would answer each key press as well and toggle
    // straight back.
    GameDisplay::Create(*s.scene);
    EXPECT_EQ(s.scene->FindObjectsOfType<GameDisplay>().size(), 1u) << "one per run";
    ASSERT_NE(s.scene->Find("GameDisplay"), nullptr);
    const bool start = Engine::Display::IsFullScreen();
    // A frame with the key down and one with it up, so that the next tap of the same key counts as
    // a new press.
    auto tap = [&](SDL_Scancode k) {
        Key(k, true);
        s.Frame();
        Key(k, false);
        s.Frame();
    };
    tap(SDL_SCANCODE_F11);
    EXPECT_NE(Engine::Display::IsFullScreen(), start);
    // The label names the mode a press would lead to, not the current one: having started full
    // screen it is now windowed, and reads FULL SCREEN.
    EXPECT_STREQ(GameDisplay::Label(), start ? "FULL SCREEN" : "WINDOWED");
    tap(SDL_SCANCODE_F11);
    EXPECT_EQ(Engine::Display::IsFullScreen(), start);
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Engine::Display::IsFullScreen(), start) << "Enter alone";
    // Alt is held across the whole tap, since Enter only toggles while Alt is down.
    Key(SDL_SCANCODE_LALT, true);
    tap(SDL_SCANCODE_RETURN);
    Key(SDL_SCANCODE_LALT, false);
    EXPECT_NE(Engine::Display::IsFullScreen(), start) << "Alt+Enter";
    // The window is shared by the whole test process, so its mode and size are put back for the
    // tests that follow.
    Engine::Display::SetFullScreen(start);
    Testing::OpenHiddenDisplay(800, 450);
}

// The watchdog runs in a child process: it must end a stalled quit with status 0, and must not
// hold a process open that ends by itself.
TEST(GameQuitDeathTest, TheWatchdogEndsAStalledQuitWithStatusZero) {
    // Runs each child by starting the test program afresh instead of only forking it, which is the
    // reliable way once threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A request also sets a paused game's time scale back to 1. If that or the quit flag is
    // missing, the child leaves with 9, which cannot be mistaken for the watchdog's 0. The endless
    // sleep leaves the watchdog as the only way out.
    EXPECT_EXIT(
        {
            Engine::Time::SetTimeScale(0);
            GameQuit::Request();
            const bool ok = Engine::Time::TimeScale() == 1.0f && Engine::Display::QuitRequested();
            if (!ok) std::_Exit(9);
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));  // the orderly quit stalls
        },
        ::testing::ExitedWithCode(0), "");
    // Status 3 shows that the process ended through its own exit, as the watchdog would have
    // reported 0.
    EXPECT_EXIT(
        {
            GameQuit::Request();
            std::exit(3);  // the quit finished first
        },
        ::testing::ExitedWithCode(3), "");
    // A test run that times out quits with status 2, and so does its watchdog; a second request
    // keeps the first one's status.
    EXPECT_EXIT(
        {
            GameQuit::Request(2);
            GameQuit::Request(0);
            if (Engine::Display::ExitCode() != 2) std::_Exit(9);
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        },
        ::testing::ExitedWithCode(2), "");
}

}  // namespace
