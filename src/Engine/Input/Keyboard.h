#pragma once
// The keyboard: per-frame key states, fixed at the start of each frame (Input::BeginFrame)
// from the key events that arrived since the previous one. Key repeats are not presses.
#include <array>

#include "Engine/Input/InputDevice.h"
#include "Engine/Input/Key.h"

namespace Tessaron::Engine {

class Keyboard : public InputDevice {
public:
    // The one keyboard. SDL cannot tell whether one is attached, so there always is one.
    static Keyboard* Current();

    bool IsHeld(Key key) const { return State(key).held; }
    bool WasPressedThisFrame(Key key) const { return State(key).pressed; }
    bool WasReleasedThisFrame(Key key) const { return State(key).released; }
    ButtonState State(Key key) const;

private:
    friend struct InputDeviceAccess;
    Keyboard() : InputDevice({InputDeviceKind::Keyboard, 0}) {}
    std::array<ButtonState, KeyCount> frame_{};
    std::array<bool, KeyCount> down_{};      // live, from events
    std::array<bool, KeyCount> wentDown_{};  // since the last frame began
    std::array<bool, KeyCount> wentUp_{};
};

}  // namespace Tessaron::Engine
