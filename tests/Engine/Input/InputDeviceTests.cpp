/*
 * Feeds SDL events and virtual pads to the input layer and checks what the keyboard, mouse and
 * gamepads report. The fixture opens the layer before a test and shuts it down afterwards; in
 * between, a test sends input, calls Frame to drain SDL's queue and begin a frame, then reads the
 * devices. Hand-made key and mouse events go straight to Input::HandleEvent, while pad changes
 * arrive through SDL's queue. The dead-zone test is plain arithmetic and needs no fixture.
 */
#include <gtest/gtest.h>

#include "Engine/Input/Gamepad.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputTestSupport.h"
#include "Engine/Input/Keyboard.h"
#include "Engine/Input/Mouse.h"
#include "Engine/Render/Display.h"

using namespace Tessaron::Engine;
using namespace InputTesting;

namespace {

using InputDeviceTest = InputFixture;

// The three flags are independent: a tap between frames gives pressed and released without held,
// and a quick re-press sets all three.
struct KeyFrame {
    bool held, pressed, released;
};

KeyFrame Read(Key k) {
    const Keyboard* kb = Keyboard::Current();
    return {kb->IsHeld(k), kb->WasPressedThisFrame(k), kb->WasReleasedThisFrame(k)};
}

// EXPECT rather than ASSERT, so one run reports all the flags that differ; the text names the
// step, since failures are reported at lines in this helper.
void ExpectFrame(Key k, KeyFrame want, const char* when) {
    KeyFrame got = Read(k);
    EXPECT_EQ(got.held, want.held) << when;
    EXPECT_EQ(got.pressed, want.pressed) << when;
    EXPECT_EQ(got.released, want.released) << when;
}

TEST_F(InputDeviceTest, KeyStatesChangeOnlyAtFrameStartAndLastOneFrame) {
    SendKey(SDL_SCANCODE_W, true);
    ExpectFrame(Key::W, {false, false, false}, "event in, frame not begun");
    Frame();
    ExpectFrame(Key::W, {true, true, false}, "frame of the press");
    SendKey(SDL_SCANCODE_W, true, true);  // auto-repeat
    Frame();
    ExpectFrame(Key::W, {true, false, false}, "held, with a repeat");
    SendKey(SDL_SCANCODE_W, false);
    Frame();
    ExpectFrame(Key::W, {false, false, true}, "frame of the release");
    Frame();
    ExpectFrame(Key::W, {false, false, false}, "after");

    // Down and up between two frames: a press and a release, never held.
    SendKey(SDL_SCANCODE_SPACE, true);
    SendKey(SDL_SCANCODE_SPACE, false);
    Frame();
    ExpectFrame(Key::Space, {false, true, true}, "tap");
    // Up and down again while held: still held, both edges seen.
    SendKey(SDL_SCANCODE_SPACE, true);
    // Settles the key as held before the next pair of events. Without this frame, down, up and
    // down would fall together and the case would start from a released key.
    Frame();
    SendKey(SDL_SCANCODE_SPACE, false);
    SendKey(SDL_SCANCODE_SPACE, true);
    Frame();
    ExpectFrame(Key::Space, {true, true, true}, "re-press");
}

TEST_F(InputDeviceTest, ScancodesMapToTheNamedKeys) {
    const std::pair<SDL_Scancode, Tessaron::Engine::Key> table[] = {
        {SDL_SCANCODE_A, Key::A},          {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_0, Key::Digit0},     {SDL_SCANCODE_1, Key::Digit1},
        {SDL_SCANCODE_9, Key::Digit9},     {SDL_SCANCODE_UP, Key::Up},
        {SDL_SCANCODE_DOWN, Key::Down},    {SDL_SCANCODE_LEFT, Key::Left},
        {SDL_SCANCODE_RIGHT, Key::Right},  {SDL_SCANCODE_LSHIFT, Key::LeftShift},
        {SDL_SCANCODE_RSHIFT, Key::RightShift}, {SDL_SCANCODE_LCTRL, Key::LeftCtrl},
        {SDL_SCANCODE_RCTRL, Key::RightCtrl},   {SDL_SCANCODE_RALT, Key::RightAlt},
        {SDL_SCANCODE_RETURN, Key::Enter}, {SDL_SCANCODE_ESCAPE, Key::Escape},
        {SDL_SCANCODE_F1, Key::F1},        {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_KP_0, Key::Numpad0}, {SDL_SCANCODE_KP_9, Key::Numpad9},
        {SDL_SCANCODE_KP_ENTER, Key::NumpadEnter}, {SDL_SCANCODE_APOSTROPHE, Key::Quote},
        {SDL_SCANCODE_SLASH, Key::Slash},
    };
    for (auto [code, key] : table) {
        SendKey(code, true);
        Frame();
        // Counting every held key catches a scancode that also sets a second key. The release and
        // frame at the end of each pass keep one row from counting in the next.
        int held = 0;
        for (int k = 1; k < KeyCount; ++k) held += Keyboard::Current()->IsHeld(static_cast<Tessaron::Engine::Key>(k));
        EXPECT_TRUE(Keyboard::Current()->IsHeld(key)) << SDL_GetScancodeName(code);
        EXPECT_EQ(held, 1) << SDL_GetScancodeName(code);
        SendKey(code, false);
        Frame();
    }
    SendKey(SDL_SCANCODE_MUTE, true);  // a key the game has no name for
    Frame();
    EXPECT_FALSE(Keyboard::Current()->IsHeld(Key::None));
}

TEST_F(InputDeviceTest, MouseReadsInPixelsFromTheBottomLeft) {
    Display::SetBatchSize(800, 600);  // no window: points and pixels are the same
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 50;
    e.motion.xrel = 4;
    e.motion.yrel = 3;
    Input::HandleEvent(&e);
    // A second motion in the same frame: the position must take the later event, while the
    // relative steps add up.
    e.motion.x = 110;
    e.motion.y = 40;
    e.motion.xrel = 10;
    e.motion.yrel = -10;
    Input::HandleEvent(&e);
    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = 1.0f;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Input::HandleEvent(&e);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // natural scrolling: the same notch upwards
    e.wheel.preciseY = -1.0f;
    // A flipped wheel reports the opposite sign, so -1 counts as +1 and the two wheel events
    // together give the 2 expected below.
    Input::HandleEvent(&e);
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    // Same point as the last motion, so the press does not change the expected position.
    e.button.x = 110;
    e.button.y = 40;
    Input::HandleEvent(&e);
    Frame();

    const Mouse* m = Mouse::Current();
    // SDL counts y down from the top: with a height of 600, y 40 becomes 600 - 40 = 560. The steps
    // sum to x 4 + 10 = 14 and y 3 - 10 = -7, which turns into 7.
    EXPECT_EQ(m->Position(), Vec2(110, 560));
    EXPECT_EQ(m->Delta(), Vec2(14, 7));  // summed over the frame, y up
    EXPECT_EQ(m->Scroll(), Vec2(0, 2));
    EXPECT_TRUE(m->IsHeld(MouseButton::Right));
    EXPECT_TRUE(m->WasPressedThisFrame(MouseButton::Right));
    EXPECT_FALSE(m->IsHeld(MouseButton::Left));

    // Only the type changes; the event still carries the right button and the position from the
    // press.
    e.type = SDL_MOUSEBUTTONUP;
    Input::HandleEvent(&e);
    Frame();
    EXPECT_EQ(m->Position(), Vec2(110, 560));  // a still mouse stays where it was
    EXPECT_EQ(m->Delta(), Vec2(0, 0));
    EXPECT_EQ(m->Scroll(), Vec2(0, 0));
    EXPECT_TRUE(m->WasReleasedThisFrame(MouseButton::Right));
    EXPECT_FALSE(m->IsHeld(MouseButton::Right));
    // The batch size is not tied to this test's fixture, so it is set here instead of staying at
    // 800 by 600 for later tests.
    Display::SetBatchSize(1920, 1080);
}

TEST_F(InputDeviceTest, PadsAreListedInConnectionOrderAcrossHotPlugs) {
    // Plug returns a reference to a pad held by unique_ptr, so it stays valid while later calls
    // grow the vector.
    VirtualPad& a = Plug("Pad A");
    VirtualPad& b = Plug("Pad B");
    Plug("Pad C");
    Frame();
    ASSERT_EQ(PadNames(), (std::vector<std::string>{"Pad A", "Pad B", "Pad C"}));
    Gamepad* padB = Gamepad::All()[1];
    EXPECT_EQ(padB->Id().instance, b.Instance());

    // Held on purpose when the pad is unplugged, so the later false reading shows the state was
    // dropped rather than never set.
    b.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    Frame();
    EXPECT_TRUE(padB->IsHeld(GamepadButton::South));

    b.Unplug();
    Frame();
    EXPECT_EQ(PadNames(), (std::vector<std::string>{"Pad A", "Pad C"}));
    // The old pointer still answers, as an unplugged pad that reads nothing.
    EXPECT_FALSE(padB->IsConnected());
    EXPECT_FALSE(padB->IsHeld(GamepadButton::South));

    // A new pad joins at the end; it does not take the place that Pad B left.
    Plug("Pad D");
    Frame();
    EXPECT_EQ(PadNames(), (std::vector<std::string>{"Pad A", "Pad C", "Pad D"}));
    a.Unplug();
    Frame();
    EXPECT_EQ(PadNames(), (std::vector<std::string>{"Pad C", "Pad D"}));
}

TEST_F(InputDeviceTest, PadsPluggedInBeforeStartUpArrive) {
    // SetUp has already opened the layer, so it is closed here and opened again with the pads
    // already attached.
    Input::Shutdown();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);  // to attach pads while the layer is closed
    Plug("Early 1");
    Plug("Early 2");
    pads[0]->SetButton(SDL_CONTROLLER_BUTTON_Y, true);  // already held when the game starts
    // Moves the button from the virtual device into the joystick's state before the layer opens,
    // so it is already down by then instead of changing afterwards.
    SDL_JoystickUpdate();
    ASSERT_TRUE(Input::Init());
    Frame();
    // SDL counts subsystem starts, so this gives back only the one taken above. It comes after
    // Input::Init so that the joystick subsystem stays up throughout and the pads remain attached.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    ASSERT_EQ(PadNames(), (std::vector<std::string>{"Early 1", "Early 2"}));
    EXPECT_TRUE(Gamepad::All()[0]->IsHeld(GamepadButton::North));
    EXPECT_FLOAT_EQ(Gamepad::All()[0]->Axis(GamepadAxis::RightTrigger), 0.0f);
}

TEST_F(InputDeviceTest, PadButtonsTriggersAndSticksReadThroughSdl) {
    VirtualPad& v = Plug("Pad");
    Frame();
    ASSERT_EQ(Gamepad::All().size(), 1u);
    const Gamepad* pad = Gamepad::All()[0];

    const std::pair<SDL_GameControllerButton, GamepadButton> buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, GamepadButton::South},
        {SDL_CONTROLLER_BUTTON_B, GamepadButton::East},
        {SDL_CONTROLLER_BUTTON_X, GamepadButton::West},
        {SDL_CONTROLLER_BUTTON_Y, GamepadButton::North},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, GamepadButton::LeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, GamepadButton::RightShoulder},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, GamepadButton::LeftStick},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, GamepadButton::RightStick},
        {SDL_CONTROLLER_BUTTON_START, GamepadButton::Start},
        {SDL_CONTROLLER_BUTTON_BACK, GamepadButton::Select},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, GamepadButton::DpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, GamepadButton::DpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, GamepadButton::DpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, GamepadButton::DpadRight},
    };
    // One button at a time, with a frame after each change, so both edges are seen and a button
    // mapped to two names fails the count.
    for (auto [sdl, ours] : buttons) {
        v.SetButton(sdl, true);
        Frame();
        EXPECT_TRUE(pad->IsHeld(ours) && pad->WasPressedThisFrame(ours)) << SDL_GameControllerGetStringForButton(sdl);
        int held = 0;
        for (int b = 0; b < GamepadButtonCount; ++b) held += pad->IsHeld(static_cast<GamepadButton>(b));
        EXPECT_EQ(held, 1) << SDL_GameControllerGetStringForButton(sdl);
        v.SetButton(sdl, false);
        Frame();
        EXPECT_TRUE(!pad->IsHeld(ours) && pad->WasReleasedThisFrame(ours));
    }

    // Half way gives raw -32768 + 32767 = -1, just under the middle of the range, hence the
    // tolerance on the value read back.
    v.SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.5f);
    // SDL's stick y grows downwards, so a negative raw value must read as up. 32767 is the
    // full-scale divisor, so -32767 gives exactly 1.
    v.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed away from the player
    v.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    Frame();
    EXPECT_NEAR(pad->Axis(GamepadAxis::RightTrigger), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(pad->Axis(GamepadAxis::LeftTrigger), 0.0f);
    EXPECT_EQ(pad->RawStick(GamepadStick::Left), Vec2(0, 1));  // y up
    EXPECT_EQ(pad->Stick(GamepadStick::Left), Vec2(0, 1));
    EXPECT_FLOAT_EQ(pad->Axis(GamepadAxis::LeftStickY), 1.0f);
    EXPECT_FLOAT_EQ(pad->Axis(GamepadAxis::RightStickX), 1.0f);
    EXPECT_FLOAT_EQ(pad->Axis(GamepadAxis::RightStickY), 0.0f);

    v.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 3000);  // resting drift, about 0.09
    Frame();
    // The raw stick keeps the drift, with y flipped; only the filtered stick drops it to exactly
    // zero.
    EXPECT_NEAR(pad->RawStick(GamepadStick::Left).y, -3000.0f / 32767.0f, 1e-6f);
    EXPECT_EQ(pad->Stick(GamepadStick::Left), Vec2(0, 0));
}

TEST(InputDeadZone, IsRadialAndRescaled) {
    struct Case {
        Vec2 raw, want;
    };
    // Expected lengths are (length - min) / span. For (0.1, 0.1) the length is sqrt(0.02), about
    // 0.141; dividing the rescaled length by it again gives a factor that keeps the direction.
    const float span = Gamepad::StickDeadZoneMax - Gamepad::StickDeadZoneMin;
    // Some rows are literals tied to the constants: -0.525 giving -0.5 holds only while 0.525 lies
    // midway between the two dead-zone limits. The corner (1, 1) has length 1.414 and must be cut
    // to length 1, about 0.707 on each axis.
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{0.12f, 0}, {0, 0}},
        // Each axis alone inside the dead zone, together outside it: radial, not per axis.
        {{0.1f, 0.1f}, Vec2(0.1f, 0.1f) * ((std::sqrt(0.02f) - Gamepad::StickDeadZoneMin) / span / std::sqrt(0.02f))},
        {{-0.525f, 0}, {-0.5f, 0}},
        {{0, 0.925f}, {0, 1}},
        {{0.6f, -0.8f}, {0.6f, -0.8f}},  // full length keeps its direction
        {{1, 1}, Vec2(1, 1) / std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        Vec2 got = Gamepad::ApplyStickDeadZone(c.raw);
        EXPECT_NEAR(got.x, c.want.x, 1e-6f) << c.raw.x << "," << c.raw.y;
        EXPECT_NEAR(got.y, c.want.y, 1e-6f) << c.raw.x << "," << c.raw.y;
    }
}

}  // namespace
