#pragma once
// The immediate-mode interface kit every screen is drawn with. A screen owns one PointerUi
// (a plain object) and, in its interface pass, draws its whole screen anew between
// BeginFrame and EndFrame; a control reports a press by its return value in the pass in
// which it is drawn, on the press itself. Screens that take input call Sample once every
// frame. One pointer serves finger and mouse alike: a finger that begins leads at once, the
// mouse takes the lead back when it clicks or moves; a tap just beside a control of the
// previous frame snaps onto it.
//
// Positions are interface coordinates: pixels from the top-left corner of the screen, y
// down. u is the layout unit (Unit): the design area is 100 units tall and 150 to 235 wide,
// centred in the safe area. Animation runs on real time, so it runs on while a match is
// paused.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/Rect.h"
#include "Engine/Render/Gui.h"

namespace Tessaron::Engine {
class Font;
class Texture;
}  // namespace Tessaron::Engine

namespace Tessaron::Core {

class PointerUi {
public:
    using Rect = Engine::Rect;
    using Color = Engine::Color;
    using Vec2 = Engine::Vec2;
    using Style = Engine::GuiStyle;

    static constexpr float LayoutHeight = 100, MinLayoutWidth = 150, MaxLayoutWidth = 235;
    static constexpr int NoDropdown = -1;
    static constexpr Vec2 OffScreen{-100000.0f, -100000.0f};

    // ---- Theme ------------------------------------------------------------------------------
    Color groundColor{0.027f, 0.055f, 0.094f, 1};
    Color panelColor{0.051f, 0.09f, 0.141f, 0.9f};
    Color cardColor{0.063f, 0.125f, 0.2f, 0.92f};
    Color buttonColor{0.075f, 0.14f, 0.215f, 1};
    Color hoverColor{0.12f, 0.24f, 0.36f, 1};
    Color selectedColor{0.3f, 0.92f, 1, 1};
    Color disabledColor{0.05f, 0.08f, 0.12f, 1};
    Color frameColor{0.25f, 0.85f, 0.97f, 1};
    Color slateEdgeColor{0.26f, 0.4f, 0.54f, 1};
    Color shadowColor{0.01f, 0.02f, 0.04f, 1};
    Color textColor{0.9f, 0.95f, 1, 1};
    Color dimTextColor{0.5f, 0.6f, 0.72f, 1};
    Color accentColor{0.42f, 0.96f, 0.88f, 1};
    Color goodColor{0.17f, 1, 0.55f, 1};
    Color badColor{1, 0.38f, 0.44f, 1};
    Color warnColor{1, 0.66f, 0.24f, 1};
    Color onSelectedColor{0.03f, 0.07f, 0.11f, 1};
    Color selectionTint{0.3f, 0.92f, 1, 1};

    // ---- Pointer ----------------------------------------------------------------------------
    Vec2 Position{0, 0};
    bool LeftPressed = false, RightPressed = false;
    bool LeftHeld = false, RightHeld = false;
    bool exemptFromBlock = false;

    // ---- Layout and styles ------------------------------------------------------------------
    float Unit = 8;
    Rect Area;
    Style Label, Small, Bold, Centered, Title, Big, Right;

    PointerUi();

    void Sample();
    void BeginFrame();
    void EndFrame();
    void Refresh();
    void SimulatePress(Vec2 point, bool right);
    void SuppressPress();
    void Touchable(const Rect& r);
    float Hover(const Rect& r, bool active, bool& over);
    float HoverSince(const Rect& r) const;
    void SetHint(std::string_view text);
    const std::string& Hint() const { return hint; }
    void RestartReveal();
    void FadeIn(float delay, float duration);
    void EndFade();
    bool BeginPanel(const Rect& final, std::string_view title, const Color* tint = nullptr, float delay = -1);
    void EndPanel() { EndFade(); }

    bool DropdownOpen() const { return openDropdown != NoDropdown; }
    float Age() const;
    static bool Interactive() { return Fade >= 0.95f; }
    float TouchSlop() const;

    static void LayoutFor(float width, float height, float& unit, Rect& area);
    static void LayoutIn(const Rect& bounds, float& unit, Rect& area);
    static Engine::Font* RetroFont();
    static bool InputBlocked() { return inputBlocked; }
    static void SetInputBlocked(bool blocked) { inputBlocked = blocked; }
    static Rect Occluder() { return occluder; }
    static void SetOccluder(const Rect& r) { occluder = r; }
    static uint32_t KeyOf(const Rect& r);
    static float EaseOut(float t);
    static void ResetStatics();

    // The opacity of everything the kit draws; also gates interaction.
    static float Fade;

    // ---- Widgets ----------------------------------------------------------------------------
    static void Fill(const Rect& r, Color c);
    static void Outline(const Rect& r, Color c, float thickness);
    void Brackets(const Rect& r, Color c, float arm, float thickness);
    void Dot(Vec2 centre, float diameter, Color c);
    void DotCluster(const Rect& corner, int columns, Color c);
    void Icon(const Rect& r, const Engine::Texture* texture, Color c, bool flip);
    void Card(const Rect& r, Color fill, Color border, float radius, float glow);
    void Tinted(const Rect& r, std::string_view text, const Style& style, Color c);
    void DrawFitted(const Rect& r, std::string_view text, const Style& style, Color c);
    void Header(const Rect& r, std::string_view title, Color tint);
    void Backdrop();
    void Panel(const Rect& r, std::string_view title, const Color* tint = nullptr);
    bool Button(const Rect& r, std::string_view label, bool enabled = true, bool selected = false,
                const char* hintText = nullptr);
    bool BigButton(const Rect& r, std::string_view label, Color color, bool enabled = true,
                   const char* hintText = nullptr, const Engine::Texture* icon = nullptr);
    bool SwatchButton(const Rect& r, std::string_view label, Color swatch, bool selected,
                      const char* hintText = nullptr);
    void Chip(const Rect& r, std::string_view text, Color c);
    void Pips(const Rect& r, int filled, int count, Color c);
    void Gauge(const Rect& r, float value, Color c);
    int Dropdown(int id, const Rect& r, const std::vector<std::string>& options, int current,
                 const char* hintText = nullptr);

    // The scale a card of this size and corner radius is drawn at (nothing at or below 0.01).
    static float CardScale(const Rect& r, float radius);
    // The font size DrawFitted uses for the text in the rectangle.
    int FittedSize(const Rect& r, std::string_view text, const Style& style) const;
    // Where this pass's tooltip was drawn and how opaque (an empty rectangle and 0 when none).
    const Rect& CalloutRect() const { return calloutRect; }
    float CalloutAlpha() const { return calloutAlpha; }
    // The style fitted text was last drawn with (for tests and screens that size around it).
    const Style& FittedStyle() const { return fit; }
    // Nine-sliced texture over a rectangle (the card's drawing).
    static void Slice(const Rect& r, const Engine::Texture* texture, float corner, float textureCorner,
                      float textureSize, Color c);
    // Alpha multiplied by Fade.
    static Color Fx(Color c) { return {c.r, c.g, c.b, c.a * Fade}; }

private:
    struct HoverState {
        float amount = 0;
        double since = 0;
        bool wasOver = false;
    };

    bool EnsureStyles();
    void BuildStyles();
    static void RollHits();
    Vec2 SnapTap(Vec2 p) const;
    void DrawDropdownList();
    void DrawTooltip();
    void Sheen(const Rect& r, float amount);
    void Underline(const Rect& r, float amount, Color c);
    static double Now();

    bool leftLatched = false, rightLatched = false, touchLatched = false, simulatedPress = false;
    bool fingerLed = false, pressFromTouch = false;
    int pointerFinger = INT32_MIN;
    int64_t suppressUntilFrame = -1;
    float styledForUnit = 0;
    bool stylesBuilt = false;
    const Style* fitSource = nullptr;
    Style fit;
    std::unordered_map<uint32_t, HoverState> hovers;
    double screenStart = 0;
    int revealIndex = 0;
    std::string hint, calloutText;
    double calloutSince = 0;
    Rect calloutRect;
    float calloutAlpha = 0;
    bool fadeMatrixSet = false;
    int openDropdown = NoDropdown;
    std::vector<std::string> dropdownOptions;
    Rect dropdownAnchor;
    double dropdownOpenedAt = 0;
    int pendingDropdown = NoDropdown, pendingIndex = 0;

    static bool inputBlocked;
    static Rect occluder;
    static std::vector<Rect> hitNow, hitLast;
    static int64_t hitFrame;
    static Style calloutStyle;
    static bool calloutStyleBuilt;
};

}  // namespace Tessaron::Core
