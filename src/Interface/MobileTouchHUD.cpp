#include "Interface/MobileTouchHUD.h"

#include <algorithm>

#include "Engine/Core/StartupHooks.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Render/Graphics.h"
#include "Interface/MobileScreen.h"
#include "Interface/TouchInput.h"

namespace Tessaron::Core {

namespace {
int g_mode = -1;
void ResetMode() { g_mode = -1; }
}  // namespace

TESSARON_BEFORE_SCENE(ResetMode);

bool MobileTouchHUD::TryRead(const Dynamics::ShipInputReader*, Dynamics::ShipInput& input) {
    input = Dynamics::ShipInput{};
    // No touch controls exist on any platform yet.
    return false;
}

TouchHudMode MobileTouchHUD::Mode() {
    if (Engine::Graphics::IsBatchMode()) return TouchHudMode::Auto;
    if (g_mode < 0) g_mode = std::clamp(Engine::Settings::GetInt(ModePref, 0), 0, 2);
    return static_cast<TouchHudMode>(g_mode);
}

void MobileTouchHUD::SetMode(TouchHudMode mode) {
    g_mode = std::clamp(static_cast<int>(mode), 0, 2);
    Engine::Settings::SetInt(ModePref, g_mode);
    Engine::Settings::Save();
}

bool MobileTouchHUD::TouchUi() {
    return MobileScreen::IsMobile() || TouchInput::SeenTouch() || Mode() == TouchHudMode::On;
}

// Never showing, they own nothing.
bool MobileTouchHUD::Claims(const TouchPoint&) { return false; }
bool MobileTouchHUD::Claims(Engine::Vec2) { return false; }

}  // namespace Tessaron::Core
