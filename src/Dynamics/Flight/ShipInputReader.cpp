/*
 * Turns one seat's keys, mouse, pad and touch into a control record. SetPlayer or Awake builds the
 * action map, AssignDevices tells it which hardware to listen to, and Update reads the five
 * actions each frame and hands the result to the controller. The action pointers point into the
 * map, so they are set in BuildActions and cleared in DisposeMap together with it. A change of
 * seat replaces the whole map, because the keyboard bindings depend on the seat.
 */
#include "Dynamics/Flight/ShipInputReader.h"

#include <algorithm>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Services/PilotInputSources.h"
#include "Engine/Core/Math.h"
#include "Engine/Input/Gamepad.h"
#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputActionMap.h"
#include "Engine/Input/InputBinding.h"
#include "Engine/Input/Keyboard.h"
#include "Engine/Input/Mouse.h"

namespace Tessaron::Dynamics {

using namespace Engine;

ShipInputReader::ShipInputReader() = default;
// Defined here, not in the header, because the unique_ptr needs the complete InputActionMap type
// to delete it and the header only declares it.
ShipInputReader::~ShipInputReader() = default;

// ----- legends -----

std::string_view ShipInputReader::FlyKeys(int seat) { return seat == 0 ? "W A D" : "Arrow keys"; }
// The legends are fixed text, not read from the map, so a key changed in BuildActions has to be
// changed here as well.
std::string_view ShipInputReader::FireKey(int seat) { return seat == 0 ? "Space" : "Right Ctrl"; }
std::string_view ShipInputReader::SpecialKey(int seat) {
    return seat == 0 ? "Left Shift / E / Right Click" : "Right Shift";
}
std::string_view ShipInputReader::ShieldKey(int seat) { return seat == 0 ? "S" : "Down Arrow"; }
std::string_view ShipInputReader::SpecialKeyShort(int seat) { return seat == 0 ? "L-Shift/E/RMB" : "R-Shift"; }
std::string_view ShipInputReader::ShieldKeyShort(int seat) { return seat == 0 ? "S" : "Down"; }

// ----- the merge -----

ShipInput ShipInputReader::MergeTouch(const ShipInput& devices, const ShipInput& touch) {
    ShipInput merged;
    // Opposite wishes cancel and equal ones stop at full turn: -1 from a key and 0.5 from touch
    // give -0.5, while 1 and 0.5 give 1, not 1.5.
    merged.turn = Mathf::Clamp(devices.turn + touch.turn, -1.0f, 1.0f);
    // A thumb on the touch throttle and a held key are the same wish, not twice the thrust.
    merged.thrust = std::max(devices.thrust, touch.thrust);
    merged.fire = devices.fire || touch.fire;
    merged.special = devices.special || touch.special;
    merged.shield = devices.shield || touch.shield;
    return merged;
}

// ----- the map -----

void ShipInputReader::BuildActions() {
    // Any seat other than 0 gets the second key set, the same split the legends use.
    const bool first = playerIndex == 0;
    map = std::make_unique<InputActionMap>("Ship" + std::to_string(playerIndex));
    thrust = &map->AddAction("Thrust", InputActionType::Value);
    turn = &map->AddAction("Turn", InputActionType::Value);
    fire = &map->AddAction("Fire", InputActionType::Button);
    special = &map->AddAction("Special", InputActionType::Button);
    shield = &map->AddAction("Shield", InputActionType::Button);

    // Keyboard first, then the pad bindings both seats share; the device list decides which
    // pad a seat hears.
    thrust->AddBinding(first ? Key::W : Key::Up);
    turn->AddBinding(first ? InputBinding::KeyAxis(Key::A, Key::D) : InputBinding::KeyAxis(Key::Left, Key::Right));
    fire->AddBinding(first ? Key::Space : Key::RightCtrl);
    if (first) {
        special->AddBinding(Key::LeftShift);
        special->AddBinding(Key::E);
        special->AddBinding(MouseButton::Right);
    } else {
        special->AddBinding(Key::RightShift);
    }
    shield->AddBinding(first ? Key::S : Key::Down);

    thrust->AddBinding(GamepadAxis::RightTrigger);
    thrust->AddBinding(GamepadButton::South);
    turn->AddBinding(GamepadAxis::LeftStickX);
    fire->AddBinding(GamepadButton::West);
    special->AddBinding(GamepadButton::East);
    special->AddBinding(GamepadButton::RightShoulder);
    shield->AddBinding(GamepadButton::North);
    shield->AddBinding(GamepadButton::LeftShoulder);
}

// Runs only from SetPlayer and OnEnable, so a pad connected in between is not in the list until
// one of them runs again.
void ShipInputReader::AssignDevices() {
    if (!map) return;
    std::vector<const InputDevice*> devices;
    if (Keyboard* keyboard = Keyboard::Current()) devices.push_back(keyboard);
    if (playerIndex == 0)
        if (Mouse* mouse = Mouse::Current()) devices.push_back(mouse);
    // Seat n takes the n-th pad connected; with fewer pads the seat has none.
    const std::vector<Gamepad*>& pads = Gamepad::All();
    // The lower bound is tested before the cast to size_t, where a negative index would become a
    // huge one.
    if (playerIndex >= 0 && playerIndex < static_cast<int>(pads.size()))
        devices.push_back(pads[static_cast<size_t>(playerIndex)]);
    map->SetDevices(devices);
}

// The map owns the actions, so the raw pointers are nulled with it. Update and AssignDevices test
// only the map, which stands for all five pointers.
void ShipInputReader::DisposeMap() {
    if (map) map->Disable();
    map.reset();
    thrust = turn = fire = special = shield = nullptr;
}

void ShipInputReader::SetPlayer(int index) {
    if (index != playerIndex) {
        playerIndex = index;
        DisposeMap();
        BuildActions();
    } else if (!map) {
        BuildActions();
    }
    AssignDevices();
    // An inactive reader gets its map built but not enabled; OnEnable does that later.
    if (IsActiveAndEnabled()) map->Enable();
}

// ----- lifecycle -----

void ShipInputReader::Awake() {
    controller = GetComponent<ShipController>();
    // SetPlayer may have run before Awake; its map is then kept.
    if (!map) BuildActions();
}

void ShipInputReader::OnEnable() {
    AssignDevices();
    if (map) map->Enable();
}

void ShipInputReader::OnDisable() {
    if (map) map->Disable();
}

void ShipInputReader::OnDestroy() { DisposeMap(); }

void ShipInputReader::Update() {
    ShipController* target = controller.Get();
    const bool touchSeat = playerIndex == 0;
    ShipInput touch;

    // The check takes no seat, so one player typing stills every reader.
    if (ChatTyping::AnyoneTyping()) {
        // Poll anyway: the touch controls hide when no reader has asked for a while.
        if (touchSeat) TouchFlight::Poll(this, touch);
        // The controller keeps its last record until a new one arrives, so without this write a
        // key held when the chat opened would go on thrusting or turning.
        if (target) target->SetInput(ShipInput{});
        return;
    }

    ShipInput record;
    if (map) {
        record.thrust = thrust->ReadValue<float>();
        record.turn = turn->ReadValue<float>();
        record.fire = fire->IsPressed();
        record.special = special->IsPressed();
        record.shield = shield->IsPressed();
    }
    // When the poll returns false, the device record goes out unmerged.
    if (touchSeat && TouchFlight::Poll(this, touch)) record = MergeTouch(record, touch);
    if (target) target->SetInput(record);
}

}  // namespace Tessaron::Dynamics
