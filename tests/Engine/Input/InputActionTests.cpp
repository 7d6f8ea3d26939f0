#include <gtest/gtest.h>

#include <memory>

#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Input/Gamepad.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputActionMap.h"
#include "Engine/Input/InputTestSupport.h"
#include "Engine/Input/Keyboard.h"
#include "Engine/Input/Mouse.h"

using namespace Tessaron::Engine;
using namespace InputTesting;

namespace {

// A seat's flight map as the game builds it: seat 0 on W A D / Space / Left Shift, E, right
// mouse / S, seat 1 on the arrows and the right-hand modifiers, the same pad bindings on both.
struct SeatMap {
    std::unique_ptr<InputActionMap> map;
    InputAction *thrust, *turn, *fire, *special, *shield;

    explicit SeatMap(int seat) : map(std::make_unique<InputActionMap>("Ship" + std::to_string(seat))) {
        thrust = &map->AddAction("Thrust", InputActionType::Value);
        turn = &map->AddAction("Turn", InputActionType::Value);
        fire = &map->AddAction("Fire", InputActionType::Button);
        special = &map->AddAction("Special", InputActionType::Button);
        shield = &map->AddAction("Shield", InputActionType::Button);
        if (seat == 0) {
            thrust->AddBinding(Key::W);
            turn->AddBinding(InputBinding::KeyAxis(Key::A, Key::D));
            fire->AddBinding(Key::Space);
            special->AddBinding(Key::LeftShift).AddBinding(Key::E).AddBinding(MouseButton::Right);
            shield->AddBinding(Key::S);
        } else {
            thrust->AddBinding(Key::Up);
            turn->AddBinding(InputBinding::KeyAxis(Key::Left, Key::Right));
            fire->AddBinding(Key::RightCtrl);
            special->AddBinding(Key::RightShift);
            shield->AddBinding(Key::Down);
        }
        thrust->AddBinding(GamepadAxis::RightTrigger).AddBinding(GamepadButton::South);
        turn->AddBinding(GamepadAxis::LeftStickX);
        fire->AddBinding(GamepadButton::West);
        special->AddBinding(GamepadButton::East).AddBinding(GamepadButton::RightShoulder);
        shield->AddBinding(GamepadButton::North).AddBinding(GamepadButton::LeftShoulder);
        AssignDevices(seat);
        map->Enable();
    }
    // Keyboard, the mouse for seat 0, and the pad whose place among the connected ones is
    // the seat number.
    void AssignDevices(int seat) {
        std::vector<const InputDevice*> devices{Keyboard::Current()};
        if (seat == 0) devices.push_back(Mouse::Current());
        if (static_cast<int>(Gamepad::All().size()) > seat) devices.push_back(Gamepad::All()[static_cast<size_t>(seat)]);
        map->SetDevices(devices);
    }
};

using InputActionTest = InputFixture;

TEST_F(InputActionTest, ButtonActionEdgesFollowTheFrames) {
    SeatMap seat(0);
    struct Step {
        bool down;
        bool pressed, wasPressed, wasReleased;
    };
    const Step steps[] = {
        {false, false, false, false}, {true, true, true, false}, {true, true, false, false},
        {false, false, false, true},  {false, false, false, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SendKey(SDL_SCANCODE_SPACE, steps[i].down);
        Frame();
        EXPECT_EQ(seat.fire->IsPressed(), steps[i].pressed) << "frame " << i;
        EXPECT_EQ(seat.fire->WasPressedThisFrame(), steps[i].wasPressed) << "frame " << i;
        EXPECT_EQ(seat.fire->WasReleasedThisFrame(), steps[i].wasReleased) << "frame " << i;
    }
    // A tap between two frames still fires once.
    SendKey(SDL_SCANCODE_SPACE, true);
    SendKey(SDL_SCANCODE_SPACE, false);
    Frame();
    EXPECT_FALSE(seat.fire->IsPressed());
    EXPECT_TRUE(seat.fire->WasPressedThisFrame());
    EXPECT_TRUE(seat.fire->WasReleasedThisFrame());
    Frame();
    EXPECT_FALSE(seat.fire->WasPressedThisFrame() || seat.fire->WasReleasedThisFrame());

    // Two bindings held one after the other: the action stays pressed throughout.
    SendKey(SDL_SCANCODE_LSHIFT, true);
    Frame();
    SendKey(SDL_SCANCODE_E, true);
    SendKey(SDL_SCANCODE_LSHIFT, false);
    Frame();
    EXPECT_TRUE(seat.special->IsPressed());
    EXPECT_FALSE(seat.special->WasPressedThisFrame() || seat.special->WasReleasedThisFrame());
}

TEST_F(InputActionTest, TwoKeyAxisAndFourKeyComposite) {
    SeatMap seat(0);
    InputActionMap map("Aim");
    InputAction& aim = map.AddAction("Aim", InputActionType::Value, InputValueType::Vector2);
    aim.AddBinding(InputBinding::KeyComposite2D(Key::Up, Key::Down, Key::Left, Key::Right));
    map.Enable();
    struct Case {
        bool a, d;
        float turn;
    };
    for (Case c : {Case{false, false, 0}, Case{true, false, -1}, Case{false, true, 1}, Case{true, true, 0}}) {
        SendKey(SDL_SCANCODE_A, c.a);
        SendKey(SDL_SCANCODE_D, c.d);
        Frame();
        EXPECT_EQ(seat.turn->ReadValue<float>(), c.turn) << c.a << c.d;
    }
    struct Case2 {
        bool up, down, left, right;
        Vec2 want;
    };
    const float h = 1.0f / std::sqrt(2.0f);
    const Case2 cases[] = {
        {true, false, false, false, {0, 1}},  {false, true, true, false, {-h, -h}},
        {true, true, false, true, {1, 0}},    {true, false, true, true, {0, 1}},
        {false, false, false, false, {0, 0}},
    };
    for (const Case2& c : cases) {
        SendKey(SDL_SCANCODE_UP, c.up);
        SendKey(SDL_SCANCODE_DOWN, c.down);
        SendKey(SDL_SCANCODE_LEFT, c.left);
        SendKey(SDL_SCANCODE_RIGHT, c.right);
        Frame();
        Vec2 v = aim.ReadValue<Vec2>();
        EXPECT_NEAR(v.x, c.want.x, 1e-6f);
        EXPECT_NEAR(v.y, c.want.y, 1e-6f);
        EXPECT_NEAR(aim.ReadValue<float>(), std::sqrt(c.want.x * c.want.x + c.want.y * c.want.y), 1e-6f);
    }
}

TEST_F(InputActionTest, LargestMagnitudeOfTheBindingsWins) {
    VirtualPad& v = Plug("Pad");
    Frame();
    SeatMap seat(0);

    v.SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.4f);
    Frame();
    EXPECT_NEAR(seat.thrust->ReadValue<float>(), 0.4f, 1e-3f);
    EXPECT_FALSE(seat.thrust->IsPressed());  // below the press point
    SendKey(SDL_SCANCODE_W, true);
    Frame();
    EXPECT_FLOAT_EQ(seat.thrust->ReadValue<float>(), 1.0f);  // the key beats the trigger, not added
    SendKey(SDL_SCANCODE_W, false);
    v.SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.7f);
    Frame();
    EXPECT_NEAR(seat.thrust->ReadValue<float>(), 0.7f, 1e-3f);
    EXPECT_TRUE(seat.thrust->IsPressed());

    // Signs survive: a full left key beats a half right stick, and the reverse.
    const float half = Gamepad::StickDeadZoneMin + 0.5f * (Gamepad::StickDeadZoneMax - Gamepad::StickDeadZoneMin);
    v.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<int16_t>(half * 32767.0f));
    SendKey(SDL_SCANCODE_A, true);
    Frame();
    EXPECT_FLOAT_EQ(seat.turn->ReadValue<float>(), -1.0f);
    SendKey(SDL_SCANCODE_A, false);
    Frame();
    EXPECT_NEAR(seat.turn->ReadValue<float>(), 0.5f, 1e-3f);  // the stick, after its dead zone
    v.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    SendKey(SDL_SCANCODE_D, true);
    Frame();
    EXPECT_FLOAT_EQ(seat.turn->ReadValue<float>(), 1.0f);  // a tie: the binding added first
    EXPECT_TRUE(seat.turn->IsPressed());
    SendKey(SDL_SCANCODE_D, false);
    Frame();
    EXPECT_FLOAT_EQ(seat.turn->ReadValue<float>(), -1.0f);
}

TEST_F(InputActionTest, SeatsHearOnlyTheirOwnPad) {
    VirtualPad& first = Plug("First");
    Frame();
    SeatMap seat0(0), seat1(1);

    // One pad: it belongs to seat 0; seat 1 hears only its keys.
    first.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    first.SetButton(SDL_CONTROLLER_BUTTON_X, true);
    Frame();
    EXPECT_FLOAT_EQ(seat0.thrust->ReadValue<float>(), 1.0f);
    EXPECT_TRUE(seat0.fire->IsPressed());
    EXPECT_FLOAT_EQ(seat1.thrust->ReadValue<float>(), 0.0f);
    EXPECT_FALSE(seat1.fire->IsPressed());
    SendKey(SDL_SCANCODE_RCTRL, true);
    Frame();
    EXPECT_TRUE(seat1.fire->IsPressed());
    SendKey(SDL_SCANCODE_RCTRL, false);
    first.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    first.SetButton(SDL_CONTROLLER_BUTTON_X, false);
    Frame();

    // A second pad joins seat 1 once devices are assigned again.
    VirtualPad& second = Plug("Second");
    Frame();
    seat1.AssignDevices(1);
    second.SetButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    second.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    Frame();
    EXPECT_TRUE(seat1.special->IsPressed());
    EXPECT_FLOAT_EQ(seat1.turn->ReadValue<float>(), -1.0f);
    EXPECT_FALSE(seat0.special->IsPressed());
    EXPECT_FLOAT_EQ(seat0.turn->ReadValue<float>(), 0.0f);
    first.SetButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    Frame();
    EXPECT_TRUE(seat0.shield->IsPressed());
    EXPECT_FALSE(seat1.shield->IsPressed());

    // The mouse is seat 0's alone; the shared keyboard serves both with their own keys.
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    Input::HandleEvent(&e);
    SendKey(SDL_SCANCODE_W, true);
    Frame();
    EXPECT_TRUE(seat0.special->IsPressed());
    EXPECT_FLOAT_EQ(seat0.thrust->ReadValue<float>(), 1.0f);
    EXPECT_FLOAT_EQ(seat1.thrust->ReadValue<float>(), 0.0f);
    InputActionMap noMouse("NoMouse");
    InputAction& click = noMouse.AddAction("Click", InputActionType::Button);
    click.AddBinding(MouseButton::Right);
    noMouse.SetDevices({Keyboard::Current()});
    noMouse.Enable();
    EXPECT_FALSE(click.IsPressed());
    noMouse.ClearDevices();  // no list: every device
    EXPECT_TRUE(click.IsPressed());

    // Seat 0's pad unplugged: seat 0 stops hearing pads, seat 1 keeps its own.
    first.Unplug();
    Frame();
    EXPECT_FALSE(seat0.shield->IsPressed());
    EXPECT_TRUE(seat0.shield->WasReleasedThisFrame());
    EXPECT_TRUE(seat1.special->IsPressed());
}

TEST_F(InputActionTest, DisabledMapsReadNothingAndEnablingReadsAtOnce) {
    SeatMap seat(0);
    SendKey(SDL_SCANCODE_S, true);
    Frame();
    ASSERT_TRUE(seat.shield->IsPressed());
    seat.map->Disable();
    EXPECT_FALSE(seat.shield->IsPressed() || seat.shield->WasPressedThisFrame());
    Frame();
    EXPECT_FALSE(seat.shield->IsPressed());
    // Enabled mid-frame with the key still held: pressed now, and counted as a fresh press.
    seat.map->Enable();
    EXPECT_TRUE(seat.shield->IsPressed());
    EXPECT_TRUE(seat.shield->WasPressedThisFrame());
    Frame();
    EXPECT_FALSE(seat.shield->WasPressedThisFrame());
    EXPECT_EQ(seat.map->FindAction("Shield"), seat.shield);
    EXPECT_EQ(seat.map->FindAction("Boost"), nullptr);
}

// The frame's edges are readable in every fixed step and in the update of that frame.
class EdgeReader : public Behaviour {
public:
    InputAction* action = nullptr;
    std::vector<std::string> seen;

protected:
    void FixedUpdate() override { seen.push_back(std::string("F") + (action->WasPressedThisFrame() ? "1" : "0")); }
    void Update() override { seen.push_back(std::string("U") + (action->WasPressedThisFrame() ? "1" : "0")); }
};

TEST_F(InputActionTest, PressIsSeenInFixedUpdateAndUpdateOfItsFrame) {
    Time::SetFixedDeltaTime(0.02f);
    Time::SetTimeScale(1.0f);
    Scene scene;
    SeatMap seat(0);
    auto* reader = scene.CreateObject("Reader")->AddComponent<EdgeReader>();
    reader->action = seat.fire;
    scene.RunFrame(0.0f);  // Start
    reader->seen.clear();

    SendKey(SDL_SCANCODE_SPACE, true);
    Frame();
    scene.RunFrame(0.04f);  // two fixed steps
    Frame();
    scene.RunFrame(0.02f);
    SendKey(SDL_SCANCODE_SPACE, false);
    Frame();
    scene.RunFrame(0.02f);
    SendKey(SDL_SCANCODE_SPACE, true);
    Frame();
    scene.RunFrame(0.0f);  // no fixed step this frame: Update still sees it
    EXPECT_EQ(reader->seen, (std::vector<std::string>{"F1", "F1", "U1", "F0", "U0", "F0", "U0", "U1"}));
}

}  // namespace
