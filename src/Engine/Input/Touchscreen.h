#pragma once
// The touch screen: a fixed row of touch slots, each following one finger from the event
// that put it down to the frame after it lifted. Like every device the state is fixed at the
// start of each frame. Positions are drawable pixels with the origin at the bottom left,
// y up, as the mouse's are. A finger that goes down and up between two frames still shows
// for that frame: pressed this frame and released this frame, not pressed now.
#include <array>
#include <cstdint>

#include "Engine/Core/Math.h"
#include "Engine/Input/InputDevice.h"

namespace Tessaron::Engine {

struct TouchSlot {
    int32_t touchId = 0;   // the platform's finger id, unique while the finger is down
    Vec2 position{0, 0};   // now
    Vec2 startPosition{0, 0};
    bool isPressed = false;           // down now
    bool wasPressedThisFrame = false; // went down since the previous frame
    bool wasReleasedThisFrame = false;
};

class Touchscreen : public InputDevice {
public:
    static constexpr int SlotCount = 16;
    // Null on a machine that reports no touch device and has sent no finger event.
    static Touchscreen* Current();
    const std::array<TouchSlot, SlotCount>& Slots() const { return frame_; }

private:
    friend struct InputDeviceAccess;
    Touchscreen() : InputDevice({InputDeviceKind::Touchscreen, 0}) {}
    struct Live {
        int64_t finger = 0;
        bool used = false, down = false, wentDown = false, wentUp = false;
        Vec2 position{0, 0}, start{0, 0};  // normalised window coordinates, top-left origin
    };
    std::array<TouchSlot, SlotCount> frame_{};
    std::array<Live, SlotCount> live_{};
    bool seen_ = false;
};

}  // namespace Tessaron::Engine
