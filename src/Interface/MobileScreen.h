#pragma once
// The screen of the machine the game runs on: whether it is a phone or tablet, the safe area
// (the part not covered by notches and rounded corners) in interface coordinates (pixels
// from the top left, y down), and the touch-size scale from the screen's dots per inch.
// Desktop machines can simulate a phone's insets through a stored switch, to try layouts.
#include <string>

#include "Engine/Core/Rect.h"

namespace Tessaron::Core {

class MobileScreen {
public:
    MobileScreen() = delete;

    static constexpr const char* SimulatePref = "orlevan.safearea.simulate";
    static constexpr float SimulatedSideInset = 0.055f;
    static constexpr float SimulatedBottomInset = 0.055f;

    static bool IsMobile();
    // Computed at most once per frame.
    static Engine::Rect SafeGui();
    // SafeGui as fractions of the screen with the origin at the bottom left.
    static Engine::Rect SafeViewport();
    static bool HasInsets();
    // Off in batch mode; otherwise the stored switch (read once) is 1.
    static bool SimulateInsets();
    static void SetSimulateInsets(bool on);
    // Dots per inch over 163, or 1 when the screen reports none.
    static float PixelsPerPoint();
    static float PixelsPerPointFor(float dpi);
    static std::string Describe();
    // Phone start-up settings (nothing elsewhere).
    static void Configure();
    static void ResetStatics();

    // The safe area of a W x H screen: on a phone from the system's safe area `system`
    // (device pixels, origin bottom left) of a dw x dh device; elsewhere the simulated
    // insets when `simulate`; else the whole screen.
    static Engine::Rect ComputeSafe(int w, int h, bool mobile, const Engine::Rect& system, int dw, int dh,
                                    bool simulate);
};

}  // namespace Tessaron::Core
