#pragma once
// One way of driving an action: a key, a mouse button, a gamepad button, trigger, stick or
// stick axis, an axis made of two keys, or a 2D composite of four keys. The single-control
// kinds convert implicitly, so `action.AddBinding(Key::W)` reads as it should.
#include <array>
#include <cstdint>

#include "Engine/Core/Math.h"
#include "Engine/Input/Gamepad.h"
#include "Engine/Input/InputDevice.h"
#include "Engine/Input/Key.h"
#include "Engine/Input/Mouse.h"

namespace Tessaron::Engine {

enum class InputBindingKind : uint8_t {
    Key, MouseButton, GamepadButton, GamepadAxis, GamepadStick,
    KeyAxis,       // negative key, positive key: -1, 0 or 1 (both held cancel to 0)
    KeyComposite2D  // up, down, left, right keys: a Vec2 whose diagonals are normalised
};

struct InputBinding {
    InputBindingKind kind = InputBindingKind::Key;
    // The key(s): [0] for a single key; negative, positive for an axis; up, down, left,
    // right for a composite.
    std::array<Key, 4> keys{};
    MouseButton mouseButton = MouseButton::Left;
    GamepadButton gamepadButton = GamepadButton::South;
    GamepadAxis gamepadAxis = GamepadAxis::LeftStickX;
    GamepadStick gamepadStick = GamepadStick::Left;

    InputBinding(Key key) : kind(InputBindingKind::Key), keys{key, Key::None, Key::None, Key::None} {}
    InputBinding(MouseButton b) : kind(InputBindingKind::MouseButton), mouseButton(b) {}
    InputBinding(GamepadButton b) : kind(InputBindingKind::GamepadButton), gamepadButton(b) {}
    InputBinding(GamepadAxis a) : kind(InputBindingKind::GamepadAxis), gamepadAxis(a) {}
    InputBinding(GamepadStick s) : kind(InputBindingKind::GamepadStick), gamepadStick(s) {}
    static InputBinding KeyAxis(Key negative, Key positive);
    static InputBinding KeyComposite2D(Key up, Key down, Key left, Key right);

    // The device kind whose presence in a map's device list lets this binding be heard.
    InputDeviceKind DeviceKind() const;
    bool IsTwoDimensional() const {
        return kind == InputBindingKind::GamepadStick || kind == InputBindingKind::KeyComposite2D;
    }
};

}  // namespace Tessaron::Engine
