// The kit's frame, pointer, layout, styles, hover, tooltip, dropdown list and reveals. The
// widgets are in PointerUiWidgets.cpp.
#include "Interface/PointerUi.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "Engine/Core/Log.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Input/Mouse.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Render/Font.h"
#include "Interface/MobileScreen.h"
#include "Interface/MobileTouchHUD.h"
#include "Interface/TouchInput.h"

namespace Tessaron::Core {

using Engine::Mathf::Clamp01;

float PointerUi::Fade = 1;
bool PointerUi::inputBlocked = false;
Engine::Rect PointerUi::occluder;
// hitNow gathers the rectangles drawn in the current frame, while hitLast keeps the previous
// frame's. Both are static, so every PointerUi drawn in a frame feeds and snaps against the same
// lists.
std::vector<Engine::Rect> PointerUi::hitNow, PointerUi::hitLast;
// -10 rather than -1, so that frame 0 is not taken for the successor of a recorded frame.
int64_t PointerUi::hitFrame = -10;
Engine::GuiStyle PointerUi::calloutStyle;
bool PointerUi::calloutStyleBuilt = false;

namespace {
Engine::Handle<Engine::Font> g_retro;
bool g_retroOwned = false;

int64_t FrameNow() { return static_cast<int64_t>(Engine::Time::FrameCount()); }
}  // namespace

TESSARON_BEFORE_SCENE(PointerUi::ResetStatics);

void PointerUi::ResetStatics() {
    Fade = 1;
    inputBlocked = false;
    occluder = {};
    hitNow.clear();
    hitLast.clear();
    hitFrame = -10;
    calloutStyle = {};
    calloutStyleBuilt = false;
    // Only a font loaded from a file is destroyed here. The engine's default font is merely
    // borrowed, and g_retroOwned tells the two apart.
    if (g_retroOwned) Engine::Object::DestroyImmediate(g_retro.Get());
    g_retro = nullptr;
    g_retroOwned = false;
}

PointerUi::PointerUi() = default;

double PointerUi::Now() { return Engine::Time::RealtimeSinceStartup(); }
float PointerUi::Age() const { return static_cast<float>(Now() - screenStart); }

// The reach of SnapTap in pixels. With a Unit of 10 and 3 pixels per point it is max(15, 42) = 42.
float PointerUi::TouchSlop() const { return std::max(1.5f * Unit, 14.0f * MobileScreen::PixelsPerPoint()); }

float PointerUi::EaseOut(float t) {
    float k = 1 - Clamp01(t);
    return 1 - k * k * k;
}

// ---- Layout and styles ------------------------------------------------------------------

void PointerUi::LayoutIn(const Rect& b, float& unit, Rect& area) {
    // The tighter of the two directions sets the unit. Bounds of 2400 x 1000 give min(10, 16) =
    // 10, an area 2350 wide and a margin of 25 on each side. In tiny bounds the unit stops at 2,
    // and the area is cut to the bounds instead.
    unit = std::max(2.0f, std::min(b.height / LayoutHeight, b.width / MinLayoutWidth));
    float aw = std::min(MaxLayoutWidth * unit, b.width), ah = std::min(LayoutHeight * unit, b.height);
    area = {b.x + (b.width - aw) / 2, b.y + (b.height - ah) / 2, aw, ah};
}

void PointerUi::LayoutFor(float width, float height, float& unit, Rect& area) {
    LayoutIn({0, 0, width, height}, unit, area);
}

Engine::Font* PointerUi::RetroFont() {
    if (Engine::Font* f = g_retro.Get()) return f;
    const auto folder = Engine::Paths::PackagedDataFolder() / "Fonts";
    const auto regular = folder / "Interface-Regular.ttf";
    Engine::Font* font = nullptr;
    std::error_code ec;
    if (std::filesystem::exists(regular, ec)) font = Engine::Font::Load(regular, "Interface-Regular");
    if (font) {
        const auto bold = folder / "Interface-Bold.ttf";
        if (std::filesystem::exists(bold, ec))
            if (Engine::Font* b = Engine::Font::Load(bold, "Interface-Bold")) font->SetBoldFace(b);
        g_retroOwned = true;
    } else {
        Engine::Log::Warning("Interface: no packaged font at " + regular.string() + "; using the default font.");
        font = Engine::Font::Default();
        g_retroOwned = false;
    }
    g_retro = font;
    return font;
}

// Updates Unit and Area outside a pass without rebuilding the styles. styledForUnit stays as it
// was, so the next EnsureStyles still sees that the unit changed.
void PointerUi::Refresh() { LayoutIn(MobileScreen::SafeGui(), Unit, Area); }

// Returns true when the styles were rebuilt. Area is refreshed on every call, because the safe
// area can move while the unit stays the same.
bool PointerUi::EnsureStyles() {
    float unit = 0;
    Rect area;
    LayoutIn(MobileScreen::SafeGui(), unit, area);
    Area = area;
    // The font can go away while this object lives on, as ResetStatics destroys it, so an
    // unchanged unit alone does not prove the styles usable.
    const bool fontAlive = Label.font.Get() != nullptr;
    if (stylesBuilt && fontAlive &&
        std::fabs(unit - styledForUnit) < 1e-6f * std::max(std::fabs(unit), std::fabs(styledForUnit)))
        return false;
    styledForUnit = Unit = unit;
    // The styles are rebuilt in place, so a remembered pointer to one would still match although
    // its font size has changed.
    fitSource = nullptr;
    BuildStyles();
    stylesBuilt = true;
    return true;
}

void PointerUi::BuildStyles() {
    using Engine::TextAnchor;
    // Font sizes are given in layout units and rounded to whole pixels, halves to even: at a Unit
    // of 10, 1.75 becomes 17.5 and then 18.
    auto pt = [this](float units) { return Engine::Mathf::RoundToIntHalfEven(units * Unit); };
    Style base = Style::DefaultLabel();
    base.font = RetroFont();
    base.fontSize = pt(2.1f);
    base.alignment = TextAnchor::MiddleLeft;
    base.wordWrap = false;
    base.textColor = textColor;
    // The other styles are copies of Label, directly or through Small, so it must be complete
    // before they are derived.
    Label = base;
    Small = Label;
    Small.fontSize = pt(1.75f);
    Small.alignment = TextAnchor::UpperLeft;
    Small.wordWrap = true;
    Bold = Label;
    Bold.fontSize = pt(2.4f);
    Bold.bold = true;
    Centered = Label;
    Centered.alignment = TextAnchor::MiddleCenter;
    Right = Label;
    Right.alignment = TextAnchor::MiddleRight;
    Title = Label;
    Title.fontSize = pt(5);
    Title.alignment = TextAnchor::MiddleCenter;
    Title.bold = true;
    Big = Label;
    Big.fontSize = pt(3.4f);
    Big.alignment = TextAnchor::MiddleCenter;
    Big.bold = true;
}

// ---- Pointer ------------------------------------------------------------------------------

void PointerUi::Sample() {
    bool pressNoted = false, fingerDown = false;
    const int n = TouchInput::Count();
    for (int i = 0; i < n; ++i) {
        const TouchPoint& t = TouchInput::Get(i);
        if (t.mouse || MobileTouchHUD::Claims(t)) continue;
        // A new finger takes the lead from the one before it, and the other fingers are ignored
        // until they begin anew. A touch claimed by the flight controls never becomes the pointer.
        if (t.began) {
            pointerFinger = t.id;
            pressNoted = true;
        } else if (t.id != pointerFinger) {
            continue;
        }
        if (!simulatedPress) Position = t.position;
        if (t.down) fingerDown = true;
    }
    if (pressNoted) {
        leftLatched = touchLatched = fingerLed = true;
    } else if (fingerDown) {
        fingerLed = true;
    }
    const Engine::Mouse* m = Engine::Mouse::Current();
    if (!MobileScreen::IsMobile() && m && !pressNoted && !fingerDown) {
        const bool left = m->WasPressedThisFrame(Engine::MouseButton::Left);
        const bool right = m->WasPressedThisFrame(Engine::MouseButton::Right);
        const Vec2 d = m->Delta();
        // While a finger leads, a resting mouse must not pull the pointer away. It needs a click
        // or a movement longer than 0.1 (0.01 squared) to take over.
        if (!fingerLed || left || right || d.x * d.x + d.y * d.y > 0.01f) {
            fingerLed = false;
            if (!simulatedPress) {
                Vec2 p = m->Position();
                // The mouse reports y upward from the bottom, the interface counts it downward
                // from the top: on a screen 1080 high, 1000 becomes 80.
                Position = {p.x, Engine::Gui::ScreenHeight() - p.y};
            }
            LeftHeld = m->IsHeld(Engine::MouseButton::Left);
            RightHeld = m->IsHeld(Engine::MouseButton::Right);
            if (MobileTouchHUD::Claims(Position)) return;
            leftLatched = leftLatched || left;
            rightLatched = rightLatched || right;
            return;
        }
    }
    if (fingerLed) {
        RightHeld = false;
        LeftHeld = fingerDown;
        // After the finger lifts, nothing should stay hovered. A latched press keeps its position,
        // though, or a tap that began and ended before the pass would land nowhere.
        if (!fingerDown && !leftLatched && !simulatedPress) Position = OffScreen;
    } else {
        LeftHeld = RightHeld = false;
    }
}

void PointerUi::BeginFrame() {
    EnsureStyles();
    hint.clear();
    revealIndex = 0;
    Fade = 1;
    LeftPressed = leftLatched;
    RightPressed = rightLatched;
    const bool fromTouch = touchLatched;
    // Cleared before the blocking tests below, so a press that is blocked or suppressed is dropped
    // and does not fire in a later pass.
    leftLatched = rightLatched = touchLatched = false;
    if (FrameNow() <= suppressUntilFrame || (inputBlocked && !exemptFromBlock)) LeftPressed = RightPressed = false;
    if (!exemptFromBlock && occluder.width > 0 && occluder.Contains(Position.x, Position.y))
        LeftPressed = RightPressed = false;
    // Must come before SnapTap, so that hitLast holds the rectangles of the previous frame.
    RollHits();
    if (fromTouch && LeftPressed && !simulatedPress) Position = SnapTap(Position);
    // An open list takes every left press: one on a row records the choice in the pending pair,
    // and one anywhere else just closes the list. LeftPressed is cleared so that the control
    // beneath does not react too. The row rectangles must match those in DrawDropdownList.
    if (DropdownOpen() && LeftPressed) {
        const Rect& a = dropdownAnchor;
        for (size_t i = 0; i < dropdownOptions.size(); ++i) {
            Rect row{a.x, a.y + a.height * static_cast<float>(i + 1), a.width, a.height};
            if (row.Contains(Position.x, Position.y)) {
                pendingIndex = static_cast<int>(i);
                pendingDropdown = openDropdown;
            }
        }
        LeftPressed = false;
        openDropdown = NoDropdown;
    }
}

// The list and the tooltip come last so that they lie above the screen's widgets.
void PointerUi::EndFrame() {
    DrawDropdownList();
    DrawTooltip();
    EndFade();
    LeftPressed = RightPressed = false;
    simulatedPress = false;
}

// The press goes through BeginFrame like a real one, blocking and occluder included, but is never
// snapped. Until EndFrame, Sample leaves Position at the given point.
void PointerUi::SimulatePress(Vec2 point, bool right) {
    Position = point;
    simulatedPress = true;
    (right ? rightLatched : leftLatched) = true;
}

void PointerUi::SuppressPress() {
    leftLatched = rightLatched = touchLatched = false;
    // Covers this frame and the next: called in frame 100, it drops presses in passes up to 101,
    // and 102 is the first to accept one.
    suppressUntilFrame = FrameNow() + 1;
}

// ---- Touchable rectangles and snapping --------------------------------------------------

void PointerUi::RollHits() {
    const int64_t frame = FrameNow();
    if (frame == hitFrame) return;
    // Only the directly preceding frame counts. After a gap the old rectangles may belong to a
    // screen no longer shown, so they are discarded.
    if (frame == hitFrame + 1)
        std::swap(hitNow, hitLast);
    else
        hitLast.clear();
    hitNow.clear();
    hitFrame = frame;
}

void PointerUi::Touchable(const Rect& r) {
    if (!Interactive() || (inputBlocked && !exemptFromBlock)) return;
    RollHits();
    hitNow.push_back(r);
}

// A tap inside any rectangle stays where it is, even if another was a candidate before. Otherwise
// the nearest within TouchSlop wins, the first drawn on a tie. For a control spanning x 100 to
// 200, a tap at 206 moves to 199, one pixel inside the edge.
Engine::Vec2 PointerUi::SnapTap(Vec2 p) const {
    float best = TouchSlop();
    const Rect* candidate = nullptr;
    for (const Rect& r : hitLast) {
        if (r.Contains(p.x, p.y)) return p;
        float dx = std::max({r.x - p.x, 0.0f, p.x - r.XMax()});
        float dy = std::max({r.y - p.y, 0.0f, p.y - r.YMax()});
        float d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            candidate = &r;
        }
    }
    if (!candidate) return p;
    const Rect& r = *candidate;
    return {std::clamp(p.x, r.x + 1, r.XMax() - 1), std::clamp(p.y, r.y + 1, r.YMax() - 1)};
}

// ---- Hover --------------------------------------------------------------------------------

uint32_t PointerUi::KeyOf(const Rect& r) {
    // Truncated toward zero as 32-bit integers (held to their range, so a wild rectangle
    // cannot overflow the conversion), multiplied with wrap-around.
    auto k = [](float v) {
        double t = std::trunc(static_cast<double>(v));
        // NaN is the one value unequal to itself. It would pass through the clamp and make the
        // integer conversion undefined.
        if (!(t == t)) t = 0;
        t = std::clamp(t, -2147483648.0, 2147483647.0);
        return static_cast<uint32_t>(static_cast<int32_t>(t));
    };
    return (k(r.x) * 73856093u) ^ (k(r.y) * 19349663u) ^ (k(r.width) * 83492791u) ^ (k(r.height) * 2654435u);
}

float PointerUi::Hover(const Rect& r, bool active, bool& over) {
    if (active) {
        over = Interactive() && !DropdownOpen() && r.Contains(Position.x, Position.y);
        // While a list is open, the controls under it are no snap targets, so a tap near a row is
        // not drawn to them.
        if (!DropdownOpen()) Touchable(r);
    } else {
        over = false;
    }
    HoverState& s = hovers[KeyOf(r)];
    if (over && !s.wasOver) {
        s.since = Now();
        s.wasOver = true;
    }
    if (!over) s.wasOver = false;
    // Nine per second means a full change takes about 0.11 s, whatever the frame rate.
    s.amount = Engine::Mathf::MoveTowards(s.amount, over ? 1.0f : 0.0f, 9.0f * Engine::Time::UnscaledDeltaTime());
    return s.amount;
}

float PointerUi::HoverSince(const Rect& r) const {
    auto it = hovers.find(KeyOf(r));
    return it == hovers.end() ? 0.0f : static_cast<float>(it->second.since);
}

void PointerUi::SetHint(std::string_view text) {
    if (!text.empty()) hint.assign(text);
}

// ---- Reveal and fades ---------------------------------------------------------------------

void PointerUi::RestartReveal() {
    screenStart = Now();
    hovers.clear();
}

// Fades in and slides up what is drawn until EndFade. Halfway through, the opacity is 0.875 and
// the offset 0.125 * 1.4 units, which is 1.75 pixels at a Unit of 10.
void PointerUi::FadeIn(float delay, float duration) {
    const float since = static_cast<float>(Now() - screenStart) - delay;
    // A zero duration is a cut, not a division by zero.
    float a = duration > 0 ? Clamp01(since / duration) : (since >= 0 ? 1.0f : 0.0f);
    float b = EaseOut(a);
    Fade = b;
    if (b < 0.999f) {
        Engine::Gui::SetMatrix(glm::translate(Engine::Mat4(1.0f), Engine::Vec3(0, (1 - b) * 1.4f * Unit, 0)));
        fadeMatrixSet = true;
    }
}

void PointerUi::EndFade() {
    Fade = 1;
    // The matrix is reset only if FadeIn set it, so one set by a screen itself is left alone.
    if (fadeMatrixSet) {
        Engine::Gui::SetMatrix(Engine::Mat4(1.0f));
        fadeMatrixSet = false;
    }
}

// Draws the panel growing and returns true once its contents may be drawn; on false the caller
// skips them. The width opens over the first 0.3 s, and the height follows from about 0.19 s to
// 0.55 s.
bool PointerUi::BeginPanel(const Rect& final, std::string_view title, const Color* tint, float delay) {
    const int k = revealIndex++;
    // Panels without a delay of their own open one after another, the third at 0.28 s. The index
    // also counts panels that bring a delay.
    if (delay < 0) delay = 0.14f * static_cast<float>(k);
    const float s = (static_cast<float>(Now() - screenStart) - delay) / 0.55f;
    if (s <= 0) return false;
    const float wE = EaseOut(s / 0.55f), hE = EaseOut((s - 0.35f) / 0.65f);
    const float u = Unit;
    const float width = std::max(2 * u, final.width * wE), height = std::max(0.5f * u, final.height * hE);
    const Color t = tint ? *tint : frameColor;
    Fade = Clamp01(2.5f * s);
    Card({final.x, final.y, width, height}, panelColor, {t.r, t.g, t.b, 0.75f}, 1.1f * u, 0.5f);
    if (hE < 0.999f) {
        Fill({final.x + width - 0.3f * u, final.y, 0.3f * u, height}, {t.r, t.g, t.b, 1 - hE});
        Fade = 1;
        return false;
    }
    Brackets({final.x + 0.5f * u, final.y + 0.5f * u, final.width - u, final.height - u}, {t.r, t.g, t.b, 0.55f},
             1.6f * u, 2);
    // The contents fade only after the frame has opened. As Interactive needs a Fade of 0.95,
    // controls in a panel with delay 0 respond from about 0.74 s.
    FadeIn(delay + 0.55f, 0.3f);
    if (!title.empty()) Header({final.x + 1.8f * u, final.y + 0.9f * u, final.width - 3.6f * u, 3.4f * u}, title, t);
    return true;
}

// ---- Dropdown list and tooltip -----------------------------------------------------------

void PointerUi::DrawDropdownList() {
    if (!DropdownOpen()) return;
    const Rect& a = dropdownAnchor;
    const float u = Unit;
    const double now = Now();
    const float bottom = a.y + a.height;
    for (size_t i = 0; i < dropdownOptions.size(); ++i) {
        const Rect row{a.x, a.y + a.height * static_cast<float>(i + 1), a.width, a.height};
        Touchable(row);
        // Tested against the row's final place, not the sliding card, so it agrees with the test
        // in BeginFrame.
        const bool over = row.Contains(Position.x, Position.y);
        // Each row starts 0.025 s after the one above and takes 0.14 s, so the fifth settles at
        // 0.24 s.
        float t = Clamp01((static_cast<float>(now - dropdownOpenedAt) - 0.025f * static_cast<float>(i)) / 0.14f);
        float e = 1 - (1 - t) * (1 - t);
        Fade = e;
        Rect at{row.x, bottom + e * (row.y - bottom), row.width, row.height};
        Card(at, over ? hoverColor : buttonColor, over ? frameColor : slateEdgeColor, 0.5f * u, over ? 0.5f : 0.0f);
        DrawFitted(at, dropdownOptions[i], Centered, over ? selectedColor : textColor);
    }
    Fade = 1;
}

void PointerUi::DrawTooltip() {
    const double now = Now();
    calloutRect = {};
    calloutAlpha = 0;
    // Only a change of text restarts the wait, so moving between controls with the same hint keeps
    // the tooltip up.
    if (hint != calloutText) {
        calloutText = hint;
        calloutSince = now;
    }
    if (calloutText.empty() || DropdownOpen() || now - calloutSince < 0.45 || !Interactive()) return;
    // The style is shared by all kits, so it is rebuilt when this one's Small has another size or
    // the font is gone.
    if (!calloutStyleBuilt || calloutStyle.fontSize != Small.fontSize || !calloutStyle.font) {
        calloutStyle = Small;
        calloutStyle.wordWrap = true;
        calloutStyle.alignment = Engine::TextAnchor::UpperLeft;
        calloutStyleBuilt = true;
    }
    const float u = Unit;
    const float a = Clamp01((static_cast<float>(now - calloutSince) - 0.45f) / 0.18f);
    const float W = 40 * u;
    const float H = Engine::Gui::CalcHeight(calloutStyle, calloutText, W - 2.4f * u);
    const float B = H + 2.2f * u;
    float x = Position.x + 1.8f * u;
    // Flips to the left of the pointer when the right side lacks room. At a Unit of 10 on a screen
    // 1920 wide, that happens beyond x 1492.
    if (x + W > Engine::Gui::ScreenWidth() - u) x = Position.x - W - 1.2f * u;
    float y = Position.y + 2.4f * u;
    if (y + B > Engine::Gui::ScreenHeight() - u) y = Position.y - B - 1.2f * u;
    x = std::max(x, 0.5f * u);
    y = std::max(y, 0.5f * u);
    calloutRect = {x, y, W, B};
    calloutAlpha = a;
    Fade = a;
    Card({x, y, W, B}, {0.03f, 0.07f, 0.12f, 0.97f}, accentColor, 0.8f * u, 0.7f);
    Tinted({x + 1.2f * u, y + 1.1f * u, W - 2.4f * u, H}, calloutText, calloutStyle, textColor);
    Fade = 1;
}

}  // namespace Tessaron::Core
