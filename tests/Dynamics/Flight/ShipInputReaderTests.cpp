/*
 * Drives the ship input path from end to end: simulated key, mouse and pad events enter the
 * engine's input layer, a ShipInputReader turns them into a ShipInput record, and the tests read
 * that record back from the ShipController on the same object. An event shows in a record after a
 * Step, which updates the devices before it runs the scene. Pads are plugged in and a Frame is run
 * before a seat is made, because a reader takes its devices at seating. The last two tests need no
 * scene and check the touch merge and the button byte.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ShipInput.h"
#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Input/Gamepad.h"
#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputActionMap.h"
#include "Engine/Input/InputTestSupport.h"
#include "Engine/Input/Keyboard.h"
#include "Engine/Input/Mouse.h"
#include "Engine/Physics/Physics.h"
#include "Interface/ChatView.h"
#include "Match/ShipChooser.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using namespace InputTesting;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

// The rows mirror about the middle column, so straight thrust gives no spin;
// TwoPilotsFlyThroughAWholeFrame relies on that when it expects no angular velocity from seat 0.
// The list's backing array lives as long as this namespace-scope variable, so it can be read from
// within the tests.
const std::initializer_list<std::string> Flyer = {
    "..W..",
    ".HHH.",
    "HECEH",
    "HHRHH",
    ".T.T.",
};

// The two axes get a tolerance because pad values pass through integer axis readings and back; the
// three buttons have to match exactly. Where a record must be exactly zero or an untouched copy,
// the tests compare with == instead.
void ExpectRecord(const ShipInput& got, const ShipInput& want) {
    EXPECT_NEAR(got.thrust, want.thrust, 1e-3f);
    EXPECT_NEAR(got.turn, want.turn, 1e-3f);
    EXPECT_EQ(got.fire, want.fire);
    EXPECT_EQ(got.special, want.special);
    EXPECT_EQ(got.shield, want.shield);
}

// SDL_zero clears the whole event union first, so the fields not set here read as zero and not as
// stack garbage. The event goes straight to Input::HandleEvent, and the tests look for its effect
// after the next Step.
void SendMouseButton(uint8_t button, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    Input::HandleEvent(&e);
}

// Keeps the order of the arguments, and the vectors are later compared with ==, so a map's devices
// must match in order as well as in content: keyboard, then mouse, then pad. The pointers are
// dereferenced and must not be null.
std::vector<InputDeviceId> DeviceIds(std::initializer_list<const InputDevice*> devices) {
    std::vector<InputDeviceId> ids;
    for (const InputDevice* d : devices) ids.push_back(d->Id());
    return ids;
}

class ShipInputReaderTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        scene = Scene::Load(nullptr);
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the scene ends while the input fixture is
        // still up.
        scene.reset();
        InputFixture::TearDown();
    }

    // Plain pointers to one ship and its two components. The scene outlives the Seat in each test,
    // and nothing here may be used after the scene is reset.
    struct Seat {
        VoxelSystem::ShipVoxelBody* ship = nullptr;
        ShipController* controller = nullptr;
        ShipInputReader* reader = nullptr;
        // Reads the controller and not the reader, so it shows what the ship will act on, whoever
        // wrote it last. It returns a reference, so the value follows later steps.
        const ShipInput& Record() const { return controller->CurrentInput(); }
    };

    // A ship the way the template gives it to the match, then seated like a spawn does.
    Seat MakeSeat(int seat) {
        ShipOptions options;
        options.name = "Ship P" + std::to_string(seat + 1);
        // Seats count from 0 but names from 1: seat 1 becomes "Ship P2" at x = 20. The spacing
        // keeps the five-cell hulls from touching when both fly.
        options.position = Vec3(20.0f * static_cast<float>(seat), 0.0f, 0.0f);
        Seat s;
        s.ship = MakeShip(*scene, Flyer, options);
        s.controller = s.ship->gameObject().AddComponent<ShipController>();
        s.reader = s.ship->gameObject().AddComponent<ShipInputReader>();
        // Picks the seat's action map and binds the devices present at this moment. A pad plugged
        // in afterwards is not heard until SetPlayer is called again.
        s.reader->SetPlayer(seat);
        return s;
    }

    // The app loop's frame: events in, devices fixed, then the scene's frame.
    void Step() {
        // Has to come before the scene's frame: the readers run inside RunFrame and would
        // otherwise see the device state of the frame before.
        Frame();
        scene->RunFrame(1.0f / 60.0f);
    }

    std::unique_ptr<Scene> scene;
};

// Each key is checked against both seats' records, so a key that leaks into the other seat's map
// fails just like one that does nothing.
TEST_F(ShipInputReaderTest, BothSeatsShareOneKeyboardWithTheirOwnKeys) {
    Seat one = MakeSeat(0), two = MakeSeat(1);
    ASSERT_NE(one.reader->Map(), nullptr);
    EXPECT_EQ(one.reader->Map()->Name(), "Ship0");
    EXPECT_EQ(two.reader->Map()->Name(), "Ship1");
    std::vector<std::string> names;
    for (const auto& action : two.reader->Map()->Actions()) names.push_back(action->Name());
    // Vector equality pins the order of the actions too, not just their names.
    EXPECT_EQ(names, (std::vector<std::string>{"Thrust", "Turn", "Fire", "Special", "Shield"}));

    const ShipInput none;
    // The fields run thrust, turn, fire, special, shield. A left turn is -1 and a right turn is
    // +1.
    const ShipInput thrust{1, 0, false, false, false}, left{0, -1, false, false, false}, right{0, 1, false, false, false};
    const ShipInput fire{0, 0, true, false, false}, special{0, 0, false, true, false}, shield{0, 0, false, false, true};
    struct Case {
        const char* name;
        SDL_Scancode key;  // SDL_SCANCODE_UNKNOWN: the right mouse button
        ShipInput seat0, seat1;
    };
    // Seat 0 reaches special by three inputs, left Shift, E and the right mouse button, and each
    // is pressed alone. Left Ctrl and Enter expect an empty record on both seats, so they pin keys
    // that must stay unbound.
    const Case cases[] = {
        {"W", SDL_SCANCODE_W, thrust, none},
        {"A", SDL_SCANCODE_A, left, none},
        {"D", SDL_SCANCODE_D, right, none},
        {"Space", SDL_SCANCODE_SPACE, fire, none},
        {"left Shift", SDL_SCANCODE_LSHIFT, special, none},
        {"E", SDL_SCANCODE_E, special, none},
        {"right mouse button", SDL_SCANCODE_UNKNOWN, special, none},
        {"S", SDL_SCANCODE_S, shield, none},
        {"Up", SDL_SCANCODE_UP, none, thrust},
        {"Left", SDL_SCANCODE_LEFT, none, left},
        {"Right", SDL_SCANCODE_RIGHT, none, right},
        {"right Ctrl", SDL_SCANCODE_RCTRL, none, fire},
        {"right Shift", SDL_SCANCODE_RSHIFT, none, special},
        {"Down", SDL_SCANCODE_DOWN, none, shield},
        {"left Ctrl", SDL_SCANCODE_LCTRL, none, none},
        {"Enter", SDL_SCANCODE_RETURN, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto press = [&](bool down) {
            if (c.key == SDL_SCANCODE_UNKNOWN)
                SendMouseButton(SDL_BUTTON_RIGHT, down);
            else
                SendKey(c.key, down);
        };
        press(true);
        Step();
        ExpectRecord(one.Record(), c.seat0);
        ExpectRecord(two.Record(), c.seat1);
        // Letting go and stepping again checks that the record falls back to empty, and gives the
        // next row a clean start, since input state carries over between rows.
        press(false);
        Step();
        ExpectRecord(one.Record(), none);
        ExpectRecord(two.Record(), none);
    }

    // Both turn keys of a seat held cancel out.
    SendKey(SDL_SCANCODE_A, true);
    SendKey(SDL_SCANCODE_D, true);
    Step();
    ExpectRecord(one.Record(), none);
}

TEST_F(ShipInputReaderTest, EachSeatHearsOnlyTheGamepadOfItsNumber) {
    Plug("First");
    Plug("Second");
    // The new pads have to be taken in by a frame before MakeSeat, which binds what is connected
    // at that time.
    Frame();
    Seat seats[] = {MakeSeat(0), MakeSeat(1)};
    ASSERT_EQ(Gamepad::All().size(), 2u);
    // The mouse belongs to seat 0 alone; the pad is chosen by index, so seat 1 gets the second pad
    // and not the first one free.
    EXPECT_EQ(seats[0].reader->Map()->Devices(),
              DeviceIds({Keyboard::Current(), Mouse::Current(), Gamepad::All()[0]}));
    EXPECT_EQ(seats[1].reader->Map()->Devices(), DeviceIds({Keyboard::Current(), Gamepad::All()[1]}));

    enum class Control { Button, Trigger, Stick };
    // Button rows use `button` and ignore `amount`; trigger and stick rows do the opposite, which
    // is why they carry the invalid button.
    struct Case {
        const char* name;
        Control control;
        SDL_GameControllerButton button;
        float amount;  // trigger 0..1, stick x -1..1
        ShipInput want;
    };
    const Case cases[] = {
        {"bottom face button", Control::Button, SDL_CONTROLLER_BUTTON_A, 0, {1, 0, false, false, false}},
        {"right trigger, part way", Control::Trigger, SDL_CONTROLLER_BUTTON_INVALID, 0.4f, {0.4f, 0, false, false, false}},
        {"left stick left", Control::Stick, SDL_CONTROLLER_BUTTON_INVALID, -1.0f, {0, -1, false, false, false}},
        {"left stick right", Control::Stick, SDL_CONTROLLER_BUTTON_INVALID, 1.0f, {0, 1, false, false, false}},
        {"left face button", Control::Button, SDL_CONTROLLER_BUTTON_X, 0, {0, 0, true, false, false}},
        {"right face button", Control::Button, SDL_CONTROLLER_BUTTON_B, 0, {0, 0, false, true, false}},
        {"right shoulder", Control::Button, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0, {0, 0, false, true, false}},
        {"top face button", Control::Button, SDL_CONTROLLER_BUTTON_Y, 0, {0, 0, false, false, true}},
        {"left shoulder", Control::Button, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0, {0, 0, false, false, true}},
        {"Start", Control::Button, SDL_CONTROLLER_BUTTON_START, 0, {}},
    };
    for (int padIndex = 0; padIndex < 2; ++padIndex) {
        // The loop takes it that pads are listed in the order they were plugged in, so that
        // pads[1] is the device behind Gamepad::All()[1] and belongs to seat 1.
        VirtualPad& pad = *pads[static_cast<size_t>(padIndex)];
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "pad " << padIndex << ": " << c.name);
            auto apply = [&](bool on) {
                switch (c.control) {
                    case Control::Button: pad.SetButton(c.button, on); break;
                    case Control::Trigger: pad.SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, on ? c.amount : 0.0f); break;
                    case Control::Stick:
                        // Scaling by 32767 keeps both ends inside int16_t: -1 gives -32767 and 1
                        // gives 32767, while a factor of 32768 would overflow at the right end.
                        pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, on ? static_cast<int16_t>(c.amount * 32767.0f) : 0);
                        break;
                }
            };
            apply(true);
            Step();
            ExpectRecord(seats[padIndex].Record(), c.want);
            // With two seats, 1 - padIndex is the other one; it must stay empty while this pad is
            // used.
            ExpectRecord(seats[1 - padIndex].Record(), ShipInput{});
            apply(false);
            Step();
            ExpectRecord(seats[padIndex].Record(), ShipInput{});
        }
    }
}

TEST_F(ShipInputReaderTest, WithOnePadTheSecondSeatHasOnlyItsKeysUntilSeatedAgain) {
    VirtualPad& first = Plug("First");
    Frame();
    Seat one = MakeSeat(0), two = MakeSeat(1);
    EXPECT_EQ(two.reader->Map()->Devices(), DeviceIds({Keyboard::Current()}));

    first.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    first.SetButton(SDL_CONTROLLER_BUTTON_X, true);
    SendKey(SDL_SCANCODE_DOWN, true);
    Step();
    ExpectRecord(one.Record(), {1, 0, true, false, false});
    ExpectRecord(two.Record(), {0, 0, false, false, true});
    first.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    first.SetButton(SDL_CONTROLLER_BUTTON_X, false);
    SendKey(SDL_SCANCODE_DOWN, false);

    // A pad plugged in later joins the seat at its next seating; the same seat keeps its map.
    VirtualPad& second = Plug("Second");
    // This frame makes the pad known to the input layer; the seating below could not pick it up
    // without it.
    Frame();
    // Kept to compare addresses: seating the same player again must change the devices on the
    // existing map, not build a new one, and must leave it enabled.
    const InputActionMap* before = two.reader->Map();
    two.reader->SetPlayer(1);
    EXPECT_EQ(two.reader->Map(), before);
    EXPECT_TRUE(before->IsEnabled());
    second.SetButton(SDL_CONTROLLER_BUTTON_Y, true);
    Step();
    ExpectRecord(two.Record(), {0, 0, false, false, true});
    ExpectRecord(one.Record(), ShipInput{});
    // Released and stepped before the next part, since reader one is about to move onto this same
    // pad.
    second.SetButton(SDL_CONTROLLER_BUTTON_Y, false);
    Step();

    // Moving a reader to another seat gives it that seat's keys, pad and no mouse.
    one.reader->SetPlayer(1);
    EXPECT_EQ(one.reader->PlayerIndex(), 1);
    EXPECT_EQ(one.reader->Map()->Name(), "Ship1");
    EXPECT_EQ(one.reader->Map()->Devices(), DeviceIds({Keyboard::Current(), Gamepad::All()[1]}));
    SendKey(SDL_SCANCODE_W, true);
    // W and the right button are seat 0's inputs. The button would show as special in the record,
    // while Up alone accounts for the thrust of 1.
    SendMouseButton(SDL_BUTTON_RIGHT, true);
    SendKey(SDL_SCANCODE_UP, true);
    Step();
    ExpectRecord(one.Record(), {1, 0, false, false, false});
}

TEST_F(ShipInputReaderTest, TypingAChatLineGroundsTheShipWhateverIsHeld) {
    VirtualPad& pad = Plug("Pad");
    Frame();
    Seat one = MakeSeat(0), two = MakeSeat(1);
    SendKey(SDL_SCANCODE_W, true);
    SendKey(SDL_SCANCODE_D, true);
    SendKey(SDL_SCANCODE_SPACE, true);
    SendKey(SDL_SCANCODE_E, true);
    SendKey(SDL_SCANCODE_S, true);
    SendKey(SDL_SCANCODE_UP, true);
    SendKey(SDL_SCANCODE_RCTRL, true);
    // Fire is held on both the space bar and the pad, so both kinds of device must be silenced
    // while typing.
    pad.SetButton(SDL_CONTROLLER_BUTTON_X, true);
    Step();
    ExpectRecord(one.Record(), {1, 1, true, true, true});
    ExpectRecord(two.Record(), {1, 0, true, false, false});

    // The chat of a Shipyard page open for typing, as a duel's keys are still held.
    GameObject* shipyard = scene->CreateObject("Shipyard");
    auto* chooser = shipyard->AddComponent<Core::ShipChooser>();
    auto* chat = shipyard->AddComponent<Core::ChatView>();
    Step();
    chooser->ShowLobby("");
    chat->OpenLine();
    Step();
    // IsTyping is static and takes no view or seat, which is how one open line empties both
    // records. It is asserted because the checks below mean nothing unless a line is open.
    ASSERT_TRUE(Core::ChatView::IsTyping());
    EXPECT_EQ(one.Record(), ShipInput{});
    EXPECT_EQ(two.Record(), ShipInput{});

    chat->Close();
    Step();
    // No key is sent again after the chat closes. The records come back from the held state of the
    // devices, so that state must survive the typing.
    ExpectRecord(one.Record(), {1, 1, true, true, true});
    ExpectRecord(two.Record(), {1, 0, true, false, false});
}

TEST_F(ShipInputReaderTest, ASwitchedOffReaderLeavesTheRecordToItsOtherWriter) {
    Seat one = MakeSeat(0);
    one.reader->SetEnabled(false);
    EXPECT_FALSE(one.reader->Map()->IsEnabled());
    // W is held below, so a reader still at work would overwrite this with thrust 1 and turn 0.
    // Exact equality proves the record was not written at all.
    const ShipInput pilot{0.5f, -0.25f, false, true, false};  // what a computer pilot wrote
    one.controller->SetInput(pilot);
    SendKey(SDL_SCANCODE_W, true);
    Step();
    EXPECT_EQ(one.Record(), pilot);

    // Seating a switched-off reader does not wake its map.
    one.reader->SetPlayer(0);
    EXPECT_FALSE(one.reader->Map()->IsEnabled());
    one.reader->SetEnabled(true);
    Step();
    // W has been down all along, so one step after waking the reader replaces the whole record:
    // the pilot's turn and special are gone as well.
    ExpectRecord(one.Record(), {1, 0, false, false, false});
}

TEST_F(ShipInputReaderTest, TwoPilotsFlyThroughAWholeFrame) {
    Plug("First");
    VirtualPad& second = Plug("Second");
    Frame();
    Seat one = MakeSeat(0), two = MakeSeat(1);

    // Seat 0 on the keyboard, seat 1 on its pad: trigger part way, stick hard right.
    SendKey(SDL_SCANCODE_W, true);
    SendKey(SDL_SCANCODE_SPACE, true);
    second.SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.7f);
    second.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Step();
    ExpectRecord(one.Record(), {1, 0, true, false, false});
    ExpectRecord(two.Record(), {0.7f, 1, false, false, false});

    // The records fly the ships in the steps that follow: both push along their noses, and
    // the second, turning right, spins clockwise.
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_GT(one.ship->Body()->LinearVelocity().y, 0.0f);
    EXPECT_GT(two.ship->Body()->LinearVelocity().y, 0.0f);
    // A right turn, +1 in the record, is a negative rotation about z.
    EXPECT_LT(two.ship->Body()->AngularVelocity().z, 0.0f);
    EXPECT_NEAR(one.ship->Body()->AngularVelocity().z, 0.0f, 1e-4f);
}

// Thrust takes the larger of the two sources, turn takes their sum held to -1..1, and each button
// is on if either source has it on.
TEST(ShipInputMergeTest, TouchControlsJoinTheDevicesWithoutDoubling) {
    struct Case {
        const char* name;
        ShipInput devices, touch, want;
    };
    // Turn 1 with touch 0.5 sums to 1.5 and is held to 1; 0.25 with 0.25 stays 0.5. Thrust 0.3
    // against 0.6 gives 0.6, not 0.9.
    const Case cases[] = {
        {"touch thrust alone", {}, {1, 0, false, false, false}, {1, 0, false, false, false}},
        {"thrust is compared, not added", {1, 0, false, false, false}, {1, 0, false, false, false}, {1, 0, false, false, false}},
        {"the larger thrust wins", {0.3f, 0, false, false, false}, {0.6f, 0, false, false, false}, {0.6f, 0, false, false, false}},
        {"the larger thrust wins, keys", {0.8f, 0, false, false, false}, {0.2f, 0, false, false, false}, {0.8f, 0, false, false, false}},
        {"turns add and clamp", {0, 1, false, false, false}, {0, 0.5f, false, false, false}, {0, 1, false, false, false}},
        {"opposite turns cancel", {0, -1, false, false, false}, {0, 1, false, false, false}, {0, 0, false, false, false}},
        {"small turns add", {0, 0.25f, false, false, false}, {0, 0.25f, false, false, false}, {0, 0.5f, false, false, false}},
        {"clamped below", {0, -1, false, false, false}, {0, -0.5f, false, false, false}, {0, -1, false, false, false}},
        {"buttons from either", {0, 0, true, false, false}, {0, 0, false, true, true}, {0, 0, true, true, true}},
        {"buttons from keys", {0, 0, true, true, true}, {}, {0, 0, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShipInputReader::MergeTouch(c.devices, c.touch), c.want);
    }
}

TEST(ShipInputWireTest, ButtonsTravelAsOneByte) {
    struct Case {
        bool fire, special, shield;
        uint8_t flags;
    };
    // Fire is bit 0, special bit 1 and shield bit 2, so all three together make 1 + 2 + 4 = 7.
    // Changing a bit here changes the meaning of the byte for whoever reads it.
    const Case cases[] = {
        {false, false, false, 0}, {true, false, false, 1}, {false, true, false, 2},
        {false, false, true, 4},  {true, true, true, 7},
    };
    for (const Case& c : cases) {
        // 0.75 and -0.5 are exact in binary, so the rebuilt record can be compared with ==.
        const ShipInput record{0.75f, -0.5f, c.fire, c.special, c.shield};
        EXPECT_EQ(record.Flags(), c.flags);
        EXPECT_EQ(ShipInput::FromWire(0.75f, -0.5f, c.flags), record);
    }
    // Bits beyond the three mean nothing.
    EXPECT_EQ(ShipInput::FromWire(0, 0, 0xF8), ShipInput{});
}

}  // namespace
