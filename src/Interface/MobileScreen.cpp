/*
 * Turns the system's safe area, given in device pixels with y up, into interface pixels with y
 * down. SafeGui gathers the display's figures, passes them to ComputeSafe, which works from its
 * arguments alone, and keeps the result for the rest of the frame; SafeViewport, HasInsets and
 * Describe build on it. The cached frame and the simulate switch are shared state, which
 * ResetStatics marks as not read yet.
 */
#include "Interface/MobileScreen.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Math.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Platform/Text.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Graphics.h"

namespace Tessaron::Core {

using Engine::Rect;

namespace {
// The frame g_cachedSafe was computed in; -1 matches no frame, so the next SafeGui computes
// afresh.
int64_t g_cachedFrame = -1;
Rect g_cachedSafe;
// -1 until the setting is read, then 0 or 1.
int g_simulate = -1;

Rect SystemSafe() {
    int x = 0, y = 0, w = 0, h = 0;
    Engine::Display::SafeArea(x, y, w, h);
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
}
}  // namespace

TESSARON_BEFORE_SCENE(MobileScreen::ResetStatics);
TESSARON_BEFORE_SCENE(MobileScreen::Configure);

void MobileScreen::ResetStatics() {
    g_cachedFrame = -1;
    g_simulate = -1;
}

bool MobileScreen::IsMobile() { return Engine::Display::IsMobilePlatform(); }

Rect MobileScreen::ComputeSafe(int w, int h, bool mobile, const Rect& s, int dw, int dh, bool simulate) {
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    const Rect whole{0, 0, W, H};
    if (mobile) {
        // A device size or system area too small to use falls through to the whole screen, which
        // also keeps the divisions by dw and dh from meeting zero.
        if (dw > 1 && dh > 1 && s.width >= 2 && s.height >= 2) {
            const float sx = W / static_cast<float>(dw);
            const float left = s.x * sx;
            const float x = std::max(0.0f, left);
            const float rw = std::min(W, left + s.width * sx) - x;
            if (rw >= W / 2) {
                const float sy = H / static_cast<float>(dh);
                // Flips y: on a device 1000 high shown at H = 500, an area with y 20 and height
                // 900 gives top = 0.5 * (1000 - 920) = 40.
                const float top = sy * (static_cast<float>(dh) - (s.y + s.height));
                const float y = std::max(0.0f, top);
                const float rh = std::min(H, top + s.height * sy) - y;
                if (rh >= H / 2) return {x, y, rw, rh};
            }
        }
        return whole;
    }
    if (simulate) {
        // W = 1000 gives side = 55 and a width of 890; the top has no simulated inset.
        const float side = Engine::Mathf::RoundHalfEven(SimulatedSideInset * W);
        const float bottom = Engine::Mathf::RoundHalfEven(SimulatedBottomInset * H);
        return {side, 0, W - 2 * side, H - bottom};
    }
    return whole;
}

Rect MobileScreen::SafeGui() {
    const int64_t frame = static_cast<int64_t>(Engine::Time::FrameCount());
    if (g_cachedFrame == frame) return g_cachedSafe;
    int dw = 0, dh = 0;
    Engine::Display::DesktopSize(dw, dh);
    const bool mobile = IsMobile();
    g_cachedSafe = ComputeSafe(Engine::Display::Width(), Engine::Display::Height(), mobile, SystemSafe(), dw, dh,
                               !mobile && SimulateInsets());
    g_cachedFrame = frame;
    return g_cachedSafe;
}

Rect MobileScreen::SafeViewport() {
    const Rect g = SafeGui();
    // At least 1, so a zero-sized window does not divide by zero.
    const float W = static_cast<float>(std::max(Engine::Display::Width(), 1));
    const float H = static_cast<float>(std::max(Engine::Display::Height(), 1));
    return {g.x / W, (H - (g.y + g.height)) / H, g.width / W, g.height / H};
}

bool MobileScreen::HasInsets() {
    const Rect g = SafeGui();
    const float W = static_cast<float>(Engine::Display::Width()), H = static_cast<float>(Engine::Display::Height());
    // The half pixel of tolerance absorbs rounding left by the scaling in ComputeSafe.
    return g.x > 0.5f || g.y > 0.5f || W - g.XMax() > 0.5f || H - g.YMax() > 0.5f;
}

bool MobileScreen::SimulateInsets() {
    if (Engine::Graphics::IsBatchMode()) return false;
    if (g_simulate < 0) g_simulate = Engine::Settings::GetInt(SimulatePref, 0) == 1 ? 1 : 0;
    return g_simulate == 1;
}

void MobileScreen::SetSimulateInsets(bool on) {
    Engine::Settings::SetInt(SimulatePref, on ? 1 : 0);
    Engine::Settings::Save();
    g_simulate = on ? 1 : 0;
    // Drops this frame's cached area, or SafeGui would go on returning the old insets until the
    // next frame.
    g_cachedFrame = -1;
}

// 326 dots per inch gives 2 pixels per point.
float MobileScreen::PixelsPerPointFor(float dpi) { return dpi > 1.0f ? dpi / 163.0f : 1.0f; }
float MobileScreen::PixelsPerPoint() { return PixelsPerPointFor(Engine::Display::Dpi()); }

std::string MobileScreen::Describe() {
    using Engine::Mathf::RoundToIntHalfEven;
    int dw = 0, dh = 0;
    Engine::Display::DesktopSize(dw, dh);
    const Rect s = SystemSafe();
    const Rect g = SafeGui();
    auto n = [](float v) { return std::to_string(RoundToIntHalfEven(v)); };
    return "SCREEN " + std::to_string(Engine::Display::Width()) + "x" + std::to_string(Engine::Display::Height()) +
           "  DEVICE " + std::to_string(dw) + "x" + std::to_string(dh) + "  SAFE " + n(s.x) + "," + n(s.y) + " " +
           n(s.width) + "x" + n(s.height) + "  GUI SAFE " + n(g.x) + "," + n(g.y) + " " + n(g.width) + "x" +
           n(g.height) + "  DPI " + n(Engine::Display::Dpi());
}

void MobileScreen::Configure() {
    if (IsMobile()) Engine::Display::ApplyPhoneSettings();
}

}  // namespace Tessaron::Core
