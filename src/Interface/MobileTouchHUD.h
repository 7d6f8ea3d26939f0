#pragma once
// The on-screen flight controls of phones and tablets. They are not built yet, so they never
// show: TryRead always answers with the zero record and false, seat 0 flies on its keyboard,
// mouse and pad alone, and they claim no touch from the interface kit. Their mode switch is
// here already, because the touch points read it.
#include "Dynamics/Flight/ShipInput.h"
#include "Engine/Core/Math.h"

namespace Tessaron::Dynamics {
class ShipInputReader;
}

namespace Tessaron::Core {

struct TouchPoint;

enum class TouchHudMode : int { Auto = 0, On = 1, Off = 2 };

class MobileTouchHUD {
public:
    MobileTouchHUD() = delete;

    static constexpr const char* ModePref = "orlevan.touchhud.mode";

    // Sets `input` to the zero record; true, with the controls' current record in `input`,
    // only when touch controls exist and are showing. A reader's poll is what keeps them
    // showing, so readers poll even when they will ignore the answer.
    static bool TryRead(const Dynamics::ShipInputReader* reader, Dynamics::ShipInput& input);

    // Auto in batch mode; otherwise the stored mode (read once, clamped to 0..2).
    static TouchHudMode Mode();
    static void SetMode(TouchHudMode mode);

    // Whether the screens use touch-style layouts and wording: on a phone or tablet, once a
    // touch has been seen, or while the mode is On.
    static bool TouchUi();

    // Whether the showing controls own a touch, or a pointer position.
    static bool Claims(const TouchPoint& touch);
    static bool Claims(Engine::Vec2 position);
};

}  // namespace Tessaron::Core
