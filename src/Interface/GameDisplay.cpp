/*
 * Switches a desktop game between full screen and a window. The buttons and the component's key
 * check both end in Toggle, which tests availability itself, so callers need no guard of their
 * own.
 */
#include "Interface/GameDisplay.h"

#include <algorithm>

#include "Engine/Core/Scene.h"
#include "Engine/Input/Keyboard.h"
#include "Engine/Render/Display.h"
#include "Interface/MobileScreen.h"

namespace Tessaron::Core {

namespace Display = Engine::Display;

bool GameDisplay::Available() { return !MobileScreen::IsMobile(); }

const char* GameDisplay::Label() { return Display::IsFullScreen() ? "WINDOWED" : "FULL SCREEN"; }

// Takes three quarters of each side, then clamps each on its own: 1920 by 1080 gives 1440 by 810,
// while 800 by 600 is raised to 960 by 540, which changes the aspect.
Engine::Vec2i GameDisplay::WindowedSize(int w, int h) {
    using Engine::Mathf::RoundToIntHalfEven;
    return {std::clamp(RoundToIntHalfEven(0.75f * static_cast<float>(w)), 960, 2560),
            std::clamp(RoundToIntHalfEven(0.75f * static_cast<float>(h)), 540, 1440)};
}

void GameDisplay::Toggle() {
    if (!Available()) return;
    if (Display::IsFullScreen()) {
        int w = 0, h = 0;
        Display::DesktopSize(w, h);
        Engine::Vec2i size = WindowedSize(w, h);
        Display::SetFullScreen(false);
        Display::SetWindowSize(size.x, size.y);
    } else {
        // Borderless at the desktop's own resolution.
        Display::SetFullScreen(true);
    }
}

void GameDisplay::Create(Engine::Scene& scene) {
    if (scene.FindObjectOfType<GameDisplay>(true)) return;
    scene.CreateObject("GameDisplay")->AddComponent<GameDisplay>();
}

void GameDisplay::Update() {
    using Engine::Key;
    const Engine::Keyboard* k = Engine::Keyboard::Current();
    const bool alt = k->IsHeld(Key::LeftAlt) || k->IsHeld(Key::RightAlt);
    const bool enter = k->WasPressedThisFrame(Key::Enter) || k->WasPressedThisFrame(Key::NumpadEnter);
    // Alt may be held but Enter must be newly pressed, so holding both does not keep switching.
    if (k->WasPressedThisFrame(Key::F11) || (alt && enter)) Toggle();
}

}  // namespace Tessaron::Core
