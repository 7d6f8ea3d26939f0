#pragma once
// Gamepads through SDL's game-controller mappings. Buttons are named by position (South is
// the bottom face button whatever its label says; Nintendo pads are not relabelled).
// Triggers read 0..1; sticks read -1..1 on each axis with y up, after a radial dead zone:
// a stick deflected less than StickDeadZoneMin reads 0, one beyond StickDeadZoneMax reads
// full, and in between the length is rescaled linearly from 0 to 1 with the direction kept,
// so a resting stick never drifts and a worn one still reaches full deflection. Stick axis
// readings (LeftStickX, ...) are components of that dead-zoned stick.
//
// Pads come and go while the game runs; All() lists the connected ones in the order they
// were connected (pads present at start-up in SDL's order). State is fixed at the start of
// each frame from the events that arrived since the previous one.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Input/InputDevice.h"

namespace Tessaron::Engine {

enum class GamepadButton : uint8_t {
    South, East, West, North,
    LeftShoulder, RightShoulder,
    LeftStick, RightStick,  // the sticks pressed in
    Start, Select,
    DpadUp, DpadDown, DpadLeft, DpadRight,
};
inline constexpr int GamepadButtonCount = 14;

enum class GamepadStick : uint8_t { Left, Right };

enum class GamepadAxis : uint8_t { LeftStickX, LeftStickY, RightStickX, RightStickY, LeftTrigger, RightTrigger };

class Gamepad : public InputDevice {
public:
    static constexpr float StickDeadZoneMin = 0.125f;
    static constexpr float StickDeadZoneMax = 0.925f;

    // Connected pads in connection order. A pointer stays valid after its pad is unplugged
    // (it then reads nothing) until Input::Shutdown.
    static const std::vector<Gamepad*>& All();

    const std::string& Name() const { return name_; }
    bool IsConnected() const { return connected_; }

    bool IsHeld(GamepadButton b) const { return State(b).held; }
    bool WasPressedThisFrame(GamepadButton b) const { return State(b).pressed; }
    bool WasReleasedThisFrame(GamepadButton b) const { return State(b).released; }
    ButtonState State(GamepadButton b) const;

    Vec2 Stick(GamepadStick s) const;     // dead zone applied
    Vec2 RawStick(GamepadStick s) const;  // as the pad reports it, y up
    float Axis(GamepadAxis a) const;      // a dead-zoned stick component or a trigger

    // The dead zone above, on its own.
    static Vec2 ApplyStickDeadZone(Vec2 raw);

private:
    friend struct InputDeviceAccess;
    Gamepad(int32_t instanceId, std::string name);
    std::string name_;
    bool connected_ = true;
    void* controller_ = nullptr;  // SDL_GameController*
    // Raw axes: left x, left y, right x, right y (y up, -1..1), left and right trigger (0..1).
    std::array<float, 6> axes_{}, liveAxes_{};
    std::array<ButtonState, GamepadButtonCount> frame_{};
    std::array<bool, GamepadButtonCount> down_{}, wentDown_{}, wentUp_{};
};

}  // namespace Tessaron::Engine
