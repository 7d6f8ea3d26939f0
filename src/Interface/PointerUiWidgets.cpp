// The kit's widgets: drawing primitives and the controls built on them. Every call fades
// with the kit (its colour's alpha times Fade) unless it says otherwise, and puts back the
// drawing tint it changed.
#include <algorithm>
#include <cmath>

#include "Engine/Core/Time.h"
#include "Engine/Render/Gui.h"
#include "Engine/Render/Texture.h"
#include "Interface/PointerUi.h"
#include "Interface/UiSprites.h"

namespace Tessaron::Core {

namespace Gui = Engine::Gui;
using Engine::Color;
using Engine::Rect;
using Engine::Mathf::Clamp01;

namespace {
const Color White{1, 1, 1, 1};

// t is not clamped, so a value outside 0 to 1 runs past the end colours; callers that pass a hover
// amount clamp it first.
Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Scales alpha along with the channels: a factor of 0.5 leaves a colour half as bright and half as
// opaque.
Color Scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

// Sums the differences of the three channels and ignores alpha. Channels that are each 0.005 apart
// add up to 0.015 and match; 0.01 apart gives 0.03 and does not.
bool Near(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) < 0.02f; }

// Draws with a tint and puts the previous one back. The drawing-only widgets below return at
// once where the pass builds no geometry; the controls still do their hit tests.
void DrawTinted(const Rect& r, const Engine::Texture* t, const Rect& uv, Color tint) {
    if (!Gui::BuildsGeometry()) return;
    Color was = Gui::GetColor();
    Gui::SetColor(tint);
    Gui::DrawTextureWithTexCoords(r, t, uv);
    Gui::SetColor(was);
}
}  // namespace

// Fx puts the kit's fade on here, so callers pass plain colours; one already put through Fx would
// be faded twice.
void PointerUi::Fill(const Rect& r, Color c) { DrawTinted(r, nullptr, {0, 0, 1, 1}, Fx(c)); }

// The four strips lie inside r, so an outline never makes its rect larger.
void PointerUi::Outline(const Rect& r, Color c, float t) {
    Fill({r.x, r.y, r.width, t}, c);
    Fill({r.x, r.y + r.height - t, r.width, t}, c);
    Fill({r.x, r.y, t, r.height}, c);
    Fill({r.x + r.width - t, r.y, t, r.height}, c);
}

// Two strips for each corner, all inside r: L is the length of an arm, and thickness is held to at
// least 1 so that thin brackets don't vanish on a small layout.
void PointerUi::Brackets(const Rect& r, Color c, float L, float thickness) {
    const float t = std::max(1.0f, thickness);
    const float x0 = r.x, y0 = r.y, x1 = r.XMax(), y1 = r.YMax();
    Fill({x0, y0, L, t}, c);
    Fill({x0, y0, t, L}, c);
    Fill({x1 - L, y0, L, t}, c);
    Fill({x1 - t, y0, t, L}, c);
    Fill({x0, y1 - t, L, t}, c);
    Fill({x0, y1 - L, t, L}, c);
    Fill({x1 - L, y1 - t, L, t}, c);
    Fill({x1 - t, y1 - L, t, L}, c);
}

void PointerUi::Dot(Vec2 centre, float d, Color c) {
    DrawTinted({centre.x - d / 2, centre.y - d / 2, d, d}, UiSprites::Dot(), {0, 0, 1, 1}, Fx(c));
}

// Draws a triangle of dots packed against the right and bottom edges of r. The lowest row has one
// dot and each row above it one more, so n = 3 gives 1 + 2 + 3 = 6. The cells are square and sized
// from the width alone, so the cluster is as tall as r is wide, whatever r's height.
void PointerUi::DotCluster(const Rect& r, int n, Color c) {
    if (n <= 0) return;
    // a is the cell, s the dot and o the margin that centres it: a width of 30 with n = 3 gives
    // 10, 4.2 and 2.9.
    const float a = r.width / static_cast<float>(n), s = 0.42f * a, o = (a - s) / 2;
    for (int row = 0; row < n; ++row)
        for (int i = 0; i <= row; ++i) {
            // Opacity rises with the row and, within a row, towards the left. With n = 3 the
            // lowest dot gets 1/6 + 1/2 = 0.67, and the leftmost dot of the highest row gets the
            // full 1.
            float k = (static_cast<float>(row + 1) / static_cast<float>(n)) * 0.5f +
                      (static_cast<float>(i + 1) / static_cast<float>(row + 1)) * 0.5f;
            Rect at{r.x + r.width - a * static_cast<float>(i + 1) + o, r.y + r.height - a * static_cast<float>(row + 1) + o,
                    s, s};
            DrawTinted(at, UiSprites::Dot(), {0, 0, 1, 1}, Fx(WithAlpha(c, c.a * k)));
        }
}

// Flipping starts at the texture's right edge and runs a width of -1, which mirrors the picture
// left to right within the same rect.
void PointerUi::Icon(const Rect& r, const Engine::Texture* texture, Color c, bool flip) {
    DrawTinted(r, texture, flip ? Rect{1, 0, -1, 1} : Rect{0, 0, 1, 1}, Fx(c));
}

// Nine-slice drawing: the corners keep their shape while the edges and the middle stretch. corner
// is the size on screen; texCorner and texSize are in the texture's own units and only their ratio
// counts.
void PointerUi::Slice(const Rect& r, const Engine::Texture* texture, float corner, float texCorner, float texSize,
                      Color c) {
    if (!Gui::BuildsGeometry()) return;
    using Engine::Mathf::RoundHalfEven;
    // Limited to half the shorter side, so opposite corners can meet but never overlap.
    corner = std::min(corner, std::min(r.width, r.height) / 2);
    // Only the inner cuts are rounded. Neighbouring cells read the same cut from the array, so no
    // gap or overlap can open between them.
    const float xs[4] = {r.x, RoundHalfEven(r.x + corner), RoundHalfEven(r.x + r.width - corner), r.XMax()};
    const float ys[4] = {r.y, RoundHalfEven(r.y + corner), RoundHalfEven(r.y + r.height - corner), r.YMax()};
    const float t = texCorner / texSize;
    const float us[4] = {0, t, 1 - t, 1};
    const float vs[4] = {1, 1 - t, t, 0};  // from the top row down; 1 is the texture's top edge
    const Color tint = Fx(c);
    Color was = Gui::GetColor();
    Gui::SetColor(tint);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            float w = xs[col + 1] - xs[col], h = ys[row + 1] - ys[row];
            // At the largest corner size the middle column or row can shrink to nothing: a width
            // of 20 with corners of 10 puts both cuts 10 in from the left, and that column is
            // skipped.
            if (!(w > 0) || !(h > 0)) continue;
            Gui::DrawTextureWithTexCoords({xs[col], ys[row], w, h}, texture,
                                          {us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]});
        }
    Gui::SetColor(was);
}

// How far the card art is scaled to give the wanted corner radius. The cap of a 64th of the
// shorter side keeps the 32 * c corners that Card asks for within half that side: a card 40 high
// gets at most 0.625, so corners of 20.
float PointerUi::CardScale(const Rect& r, float radius) {
    return std::min(radius / static_cast<float>(UiSprites::SliceRadius), std::min(r.width, r.height) / 64.0f);
}

// Layers go from back to front: glow, fill, border. A card with no width or height gets a scale of
// 0 and draws nothing.
void PointerUi::Card(const Rect& r, Color fill, Color border, float radius, float glow) {
    const float c = CardScale(r, radius);
    if (c <= 0.01f || !Gui::BuildsGeometry()) return;
    // The glow spreads 48 * c beyond the card on every side. Its corner of 80 * c is that spread
    // plus the card's own 32 * c corner, so the cuts of the two slices line up. Its strength
    // follows the border's alpha.
    if (glow > 0.01f)
        Slice({r.x - 48 * c, r.y - 48 * c, r.width + 96 * c, r.height + 96 * c}, UiSprites::CardGlow(), 80 * c,
              UiSprites::GlowCorner, UiSprites::GlowSize, WithAlpha(border, border.a * glow * 0.55f));
    Slice(r, UiSprites::CardFill(), 32 * c, UiSprites::SliceCorner, UiSprites::SliceSize, fill);
    Slice(r, UiSprites::CardBorder(), 32 * c, UiSprites::SliceCorner, UiSprites::SliceSize, border);
}

void PointerUi::Tinted(const Rect& r, std::string_view text, const Style& style, Color c) {
    if (text.empty()) return;
    Gui::Label(r, text, style, Fx(c));
}

// Shrinks the font in proportion to the overflow, keeping 1.2 units of the width free. With 100
// available, a text 125 wide at size 20 comes down to 16. The size stops at 8, so a very long text
// can still be too wide, and a rect with almost no room keeps the style's own size.
int PointerUi::FittedSize(const Rect& r, std::string_view text, const Style& style) const {
    const float avail = r.width - 1.2f * Unit;
    const float tw = Gui::CalcSize(style, text).x;
    if (avail > 4 && tw > avail)
        return std::max(8, static_cast<int>(std::floor(avail * static_cast<float>(style.fontSize) / tw)));
    return style.fontSize;
}

void PointerUi::DrawFitted(const Rect& r, std::string_view text, const Style& style, Color c) {
    if (text.empty() || !Gui::BuildsGeometry()) return;
    const int size = FittedSize(r, text, style);
    const Style* use = &style;
    if (size != style.fontSize) {
        // fit is a shared working copy of the last style that had to shrink, remade only when
        // another style comes along. It is recognised by address, so a style edited in place needs
        // fitSource cleared before shrunken text picks up the edit.
        if (fitSource != &style) {
            fit = style;
            fitSource = &style;
        }
        fit.fontSize = size;
        use = &fit;
    }
    Gui::Label(r, text, *use, Fx(c));
}

void PointerUi::Header(const Rect& r, std::string_view title, Color tint) {
    if (!Gui::BuildsGeometry()) return;
    const float u = Unit;
    Gui::Label(r, title, Bold, Lerp(tint, White, 0.35f));
    const float a = r.x + Gui::CalcSize(Bold, title).x + 1.2f * u;
    // The rule after the title is at most 14 units long and stops 2 units short of the right edge.
    // Under 3 units it is left out along with its dot, so a long title simply fills the strip.
    const float b = std::min(r.x + r.width - 2 * u, a + 14 * u);
    if (b - a < 3 * u) return;
    const float mid = r.y + r.height / 2;
    Fill({a, mid, b - a, std::max(1.0f, 0.12f * u)}, WithAlpha(tint, 0.7f));
    Dot({b, mid}, 0.7f * u, tint);
}

void PointerUi::Backdrop() {
    // Comes before the geometry check, so it runs in every pass, and before Unit is read for the
    // layout below.
    EnsureStyles();
    if (!Gui::BuildsGeometry()) return;
    const float u = Unit, W = Gui::ScreenWidth(), H = Gui::ScreenHeight();
    Fill({0, 0, W, H}, groundColor);
    // Texture coordinates above 1 repeat the tile, one for every 16 units of screen: a width of
    // 1920 with a unit of 10 gives 12 tiles across.
    DrawTinted({0, 0, W, H}, UiSprites::GridTile(), {0, 0, W / (16 * u), H / (16 * u)},
                             {0.25f, 0.55f, 0.75f, 0.1f});
    const Rect frame{u, u, W - 2 * u, H - 2 * u};
    Outline(frame, {0.3f, 0.65f, 0.85f, 0.12f}, 1);
    Brackets(frame, {0.3f, 0.65f, 0.85f, 0.35f}, 3.2f * u, std::max(1.5f, 0.22f * u));
    // Tick marks every 8 units along the inside of the frame's top and bottom edges, clear of the
    // corner brackets. Unit must be above zero here, or x would never advance.
    for (float x = 7 * u; x < W - 7 * u; x += 8 * u) {
        Fill({x, u, 1, 0.7f * u}, {0.3f, 0.65f, 0.85f, 0.35f});
        Fill({x, H - u - 0.7f * u, 1, 0.7f * u}, {0.3f, 0.65f, 0.85f, 0.35f});
    }
}

// A null tint means the kit's frame colour. The title strip is inset 1.8 units on both sides,
// hence the 3.6 taken off its width.
void PointerUi::Panel(const Rect& r, std::string_view title, const Color* tint) {
    const float u = Unit;
    const Color t = tint ? *tint : frameColor;
    Card(r, panelColor, WithAlpha(t, 0.75f), 1.1f * u, 0.5f);
    Brackets({r.x + 0.5f * u, r.y + 0.5f * u, r.width - u, r.height - u}, WithAlpha(t, 0.55f), 1.6f * u, 2);
    if (!title.empty()) Header({r.x + 1.8f * u, r.y + 0.9f * u, r.width - 3.6f * u, 3.4f * u}, title, t);
}

// A band of light that crosses r once, in the 0.55 seconds after the hover began; outside that
// time t leaves 0 to 1 and nothing is drawn.
void PointerUi::Sheen(const Rect& r, float amount) {
    if (amount < 0.02f) return;
    const float t = static_cast<float>((Now() - HoverSince(r)) / 0.55);
    if (t < 0 || t > 1) return;
    const float band = 0.28f * r.width;
    // Runs from just outside the left edge to just outside the right one: for a width of 100 the
    // band is 28 wide and goes from -28 to 100 as the easing goes from 0 to 1.
    const float left = (r.width + band) * EaseOut(t) - band;
    // The group cuts the band off at the control's edges and moves the origin to its corner, which
    // is why the band is placed at y = 0.
    Gui::BeginGroup(r);
    DrawTinted({left, 0, band, r.height}, UiSprites::Sheen(), {0, 0, 1, 1},
                             {1, 1, 1, std::sin(3.14159265f * t) * Fade * 0.22f});
    Gui::EndGroup();
}

void PointerUi::Underline(const Rect& r, float amount, Color c) {
    if (amount < 0.02f) return;
    const float w = 0.5f * r.width * amount;
    Fill({r.x + (r.width - w) / 2, r.y + r.height - 0.9f * Unit, w, std::max(1.0f, 0.14f * Unit)},
         WithAlpha(c, c.a * amount));
}

// Colour blends use h, the hover amount held to 0 to 1, while the sheen and the underline take the
// raw amount. The label is drawn last so that the card and its effects stay behind it.
bool PointerUi::Button(const Rect& r, std::string_view label, bool enabled, bool selected, const char* hintText) {
    bool over = false;
    const float amount = Hover(r, enabled, over);
    if (hintText && over) SetHint(hintText);
    const float h = Clamp01(amount);
    Color fill, border, text;
    float glow;
    if (!enabled) {
        fill = disabledColor;
        border = Scale(slateEdgeColor, 0.5f);
        glow = 0;
        text = dimTextColor;
    } else if (selected) {
        // A selected button carries 22% of the selection tint at rest and about 38% under full
        // hover (0.22 + 0.78 * 0.2). Its glow never drops below 0.7, so it stands out without the
        // pointer.
        Color base = Lerp(buttonColor, selectionTint, 0.22f);
        fill = Lerp(base, selectionTint, 0.2f * h);
        border = Lerp(selectionTint, White, Clamp01(0.4f * amount));
        glow = std::max(0.7f, amount);
        text = Lerp(selectionTint, White, 0.4f);
    } else {
        fill = Lerp(buttonColor, hoverColor, h);
        border = Lerp(slateEdgeColor, frameColor, h);
        glow = std::max(0.0f, amount);
        text = Lerp(textColor, White, h);
    }
    Card(r, fill, border, 0.6f * Unit, glow);
    if (enabled) {
        Sheen(r, amount);
        Underline(r, amount, selected ? selectionTint : frameColor);
    }
    DrawFitted(r, label, Centered, text);
    return over && LeftPressed;
}

bool PointerUi::BigButton(const Rect& r, std::string_view label, Color color, bool enabled, const char* hintText,
                          const Engine::Texture* icon) {
    bool over = false;
    const float amount = Hover(r, enabled, over);
    if (hintText && over) SetHint(hintText);
    const float h = Clamp01(amount);
    // A caller passing the kit's normal or disabled colour gets the look of an ordinary button;
    // any other colour counts as an accent, with its own border, dark brackets and text colour.
    const bool plain = Near(color, buttonColor) || Near(color, disabledColor);
    const float u = Unit;
    Color fill, border, text;
    if (!enabled) {
        fill = disabledColor;
        border = Scale(slateEdgeColor, 0.6f);
        text = dimTextColor;
    } else if (plain) {
        fill = Lerp(buttonColor, hoverColor, h);
        border = Lerp(slateEdgeColor, frameColor, h);
        text = textColor;
    } else {
        fill = Lerp(color, White, Clamp01(0.22f * amount));
        border = Lerp(color, White, 0.55f);
        text = onSelectedColor;
    }
    Card(r, fill, border, 0.9f * u, enabled ? 0.55f + 0.45f * amount : 0.0f);
    if (enabled && !plain && r.height > 4 * u) {
        const float d = amount * 0.7f * u;
        // Hovering pushes the brackets outwards and lengthens their arms. With a unit of 10 and
        // amount 1, d is 7: the inset goes from 5 to 2.2 and the arms from 12 to 19.
        Brackets({r.x + 0.5f * u - 0.4f * d, r.y + 0.5f * u - 0.4f * d, r.width - u + 0.8f * d, r.height - u + 0.8f * d},
                 {0.03f, 0.07f, 0.11f, 0.85f}, d + 1.2f * u, 2);
    }
    if (enabled) Sheen(r, amount);
    float labelWidth = r.width;
    if (icon) {
        // The icon grows by up to 12% with the hover, but its right edge stays 1.4 units from the
        // button's. The label is fitted into what is left, so the two don't overlap.
        const float s = (1 + 0.12f * amount) * std::min(r.height / 2, 4 * u);
        Icon({r.x + r.width - s - 1.4f * u, r.y + r.height / 2 - s / 2, s, s}, icon, text, false);
        labelWidth = r.width - s - 1.4f * u;
    }
    DrawFitted({r.x, r.y, labelWidth, r.height}, label, Big, text);
    return over && LeftPressed;
}

bool PointerUi::SwatchButton(const Rect& r, std::string_view label, Color swatch, bool selected, const char* hintText) {
    // The empty label leaves Button to do the card, the hover and the click; the swatch and the
    // real label then go on top.
    const bool pressed = Button(r, "", true, selected, hintText);
    const float s = 0.55f * r.height, b = (r.height - s) / 2;
    // A backing one larger on every side, so the swatch keeps a visible edge even when its colour
    // is close to the button's.
    Fill({r.x + b - 1, r.y + b - 1, s + 2, s + 2}, shadowColor);
    Fill({r.x + b, r.y + b, s, s}, swatch);
    DrawFitted({r.x + s + 1.6f * b, r.y, r.width - s - 1.6f * b, r.height}, label, Label, selected ? White : textColor);
    return pressed;
}

void PointerUi::Chip(const Rect& r, std::string_view text, Color c) {
    Card(r, WithAlpha(c, 0.9f), Lerp(c, White, 0.4f), 0.4f * Unit, 0);
    DrawFitted(r, text, Centered, onSelectedColor);
}

void PointerUi::Pips(const Rect& r, int filled, int count, Color c) {
    if (count <= 0) return;
    const float gap = 0.35f * r.height;
    // Bars share what the gaps leave: 5 pips in 100 by 10 have gaps of 3.5 and bars of 17.2. A
    // filled value above count lights them all, and a negative one lights none.
    const float bar = (r.width - gap * static_cast<float>(count - 1)) / static_cast<float>(count);
    for (int i = 0; i < count; ++i)
        Fill({r.x + (gap + bar) * static_cast<float>(i), r.y, bar, r.height}, WithAlpha(c, i < filled ? c.a : 0.18f));
}

// The track runs the full width under the bar, and value is clamped so that the bar never leaves
// r.
void PointerUi::Gauge(const Rect& r, float value, Color c) {
    Fill(r, WithAlpha(c, 0.18f));
    Fill({r.x, r.y, r.width * Clamp01(value), r.height}, c);
}

// Returns the option to use from now on, so the caller must keep the result and pass it back as
// current. A choice waiting in pendingDropdown for this id replaces current once and is then
// cleared; without that it would override the caller's value on every later call.
int PointerUi::Dropdown(int id, const Rect& r, const std::vector<std::string>& options, int current,
                        const char* hintText) {
    if (options.empty()) return 0;  // nothing to show or choose
    if (id == pendingDropdown) {
        current = pendingIndex;
        pendingDropdown = NoDropdown;
    }
    // Brings an index from a longer, older list back into range: 7 with three options becomes 2.
    // It relies on the empty check above, because std::clamp needs its upper bound not to be below
    // the lower.
    const int index = std::clamp(current, 0, static_cast<int>(options.size()) - 1);
    if (Button(r, options[static_cast<size_t>(index)], true, false, hintText)) {
        openDropdown = id;
        dropdownOptions = options;
        dropdownOpenedAt = Now();
    }
    // The arrow is three stacked bars, 6, 4 and 2 times t wide, sharing one centre so that they
    // narrow downwards.
    const float t = std::max(2.0f, 0.07f * r.height);
    for (int i = 0; i < 3; ++i) {
        const float a = t * static_cast<float>(3 - i);
        Fill({r.x + r.width - 0.55f * r.height - a, r.y + r.height / 2 + t * (static_cast<float>(i) - 1.5f), 2 * a, t},
             textColor);
    }
    // Renewed on every call while the list is open, so the anchor follows a control that moves.
    if (id == openDropdown) dropdownAnchor = r;
    return index;
}

}  // namespace Tessaron::Core
