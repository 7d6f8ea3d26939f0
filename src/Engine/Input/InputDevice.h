#pragma once
// What every input device shares: its kind and an id that stays unique for the run, so an
// action map's device list can name a gamepad that has since been unplugged without
// pointing at freed memory (a pad plugged in again gets a new id).
#include <cstdint>

namespace Tessaron::Engine {

enum class InputDeviceKind : uint8_t { Keyboard, Mouse, Gamepad, Touchscreen };

struct InputDeviceId {
    InputDeviceKind kind = InputDeviceKind::Keyboard;
    int32_t instance = 0;  // 0 for the keyboard and the mouse; SDL's instance id for a gamepad
    constexpr bool operator==(const InputDeviceId&) const = default;
};

class InputDevice {
public:
    virtual ~InputDevice() = default;
    InputDeviceKind Kind() const { return id_.kind; }
    InputDeviceId Id() const { return id_; }

protected:
    explicit InputDevice(InputDeviceId id) : id_(id) {}
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

private:
    InputDeviceId id_;
};

// Per-frame state of one button or key: held at the start of the frame, and whether it went
// down or up since the previous frame began. A tap that starts and ends between two frames
// reads pressed and released but not held.
struct ButtonState {
    bool held = false;
    bool pressed = false;
    bool released = false;
};

}  // namespace Tessaron::Engine
