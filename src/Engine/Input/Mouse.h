#pragma once
// The mouse. Positions and motion are in drawable pixels with the origin at the BOTTOM LEFT
// of the window and y up (SDL reports points from the top left; the flip is y = Height - y,
// so the interface's top-left coordinates come back exactly with Height - y). Like the
// keyboard, the state is fixed at the start of each frame.
#include <array>

#include "Engine/Core/Math.h"
#include "Engine/Input/InputDevice.h"

namespace Tessaron::Engine {

enum class MouseButton : uint8_t { Left, Right, Middle, Back, Forward };
inline constexpr int MouseButtonCount = 5;

class Mouse : public InputDevice {
public:
    // The one mouse (SDL merges every pointing device into it), always there.
    static Mouse* Current();

    Vec2 Position() const;  // pixels, bottom left origin
    Vec2 Delta() const;     // motion since the previous frame, pixels, y up
    // Wheel motion since the previous frame in notches (y positive away from the player,
    // x positive to the right), with the system's "natural scrolling" undone.
    Vec2 Scroll() const { return scroll_; }

    bool IsHeld(MouseButton b) const { return State(b).held; }
    bool WasPressedThisFrame(MouseButton b) const { return State(b).pressed; }
    bool WasReleasedThisFrame(MouseButton b) const { return State(b).released; }
    ButtonState State(MouseButton b) const;

private:
    friend struct InputDeviceAccess;
    Mouse() : InputDevice({InputDeviceKind::Mouse, 0}) {}
    // Kept in SDL's window points, top left origin, and turned into pixels when read so that
    // a resize between motion events still reads right.
    Vec2 position_{0, 0}, delta_{0, 0}, scroll_{0, 0};
    Vec2 livePosition_{0, 0}, liveDelta_{0, 0}, liveScroll_{0, 0};
    std::array<ButtonState, MouseButtonCount> frame_{};
    std::array<bool, MouseButtonCount> down_{}, wentDown_{}, wentUp_{};
};

}  // namespace Tessaron::Engine
