/*
 * Paints each interface sprite on the CPU and caches it in g_textures, one slot per SpriteId. An
 * accessor hands Make or Build a shade function; if the slot is empty, that function runs once per
 * texel. A shade function typically combines distances from RoundBox, Box or Seg, where min joins
 * shapes, and passes 0.5 minus the result to White as alpha. The two cube sprites go through
 * IsoCubePixel and carry grey levels instead. ResetSprites empties the cache, so pointers handed
 * out earlier must not be kept across it.
 */
#include "Interface/UiSprites.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Object.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Render/Texture.h"

namespace Tessaron::Core {

using Engine::Color;
using Engine::Texture2D;
using Engine::Vec2;

// The corners of each face run clockwise on screen (v down), because Convex takes its sign from
// the winding. Reversing a list would turn that face inside out.
const std::array<float, 8> UiSprites::TopFace = {0.5f, 0.02f, 0.98f, 0.26f, 0.5f, 0.5f, 0.02f, 0.26f};
const std::array<float, 8> UiSprites::LeftFace = {0.02f, 0.26f, 0.5f, 0.5f, 0.5f, 0.98f, 0.02f, 0.74f};
const std::array<float, 8> UiSprites::RightFace = {0.5f, 0.5f, 0.98f, 0.26f, 0.98f, 0.74f, 0.5f, 0.98f};

namespace {

// The values index g_textures, so SCount must stay last to size the array.
enum SpriteId { SSheen, SCardFill, SCardBorder, SCardGlow, SBracket, SDot, SDiscGlow, SGridTile, SIsoCube,
                SIconCube, SIsoFloor, SIconDice, SIconViewfinder, SIconChevron, SIconWeapon, SIconSpecial, SCount };
std::array<Engine::Handle<Texture2D>, SCount> g_textures;

void ResetSprites() {
    for (auto& h : g_textures) {
        Engine::Object::DestroyImmediate(h.Get());
        h = nullptr;
    }
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// The sprite is looked for before anything else: every draw asks for its texture, and only
// the first (or the first after the texture was destroyed) paints it.
template <class Shade>
Texture2D* Build(SpriteId id, const char* name, int w, int h, Engine::WrapMode wrap, const Shade& shade) {
    if (Texture2D* t = g_textures[id].Get()) return t;
    Texture2D* t = Texture2D::Create(w, h, name);
    t->SetWrap(wrap);
    t->SetFilter(Engine::FilterMode::Bilinear);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            // The texture counts rows from the bottom, so the image stands upright when drawn.
            t->SetPixel(x, h - 1 - y, shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
    t->Apply();
    g_textures[id] = t;
    return t;
}

template <class Shade>
Texture2D* Make(SpriteId id, const char* name, int w, int h, const Shade& shade) {
    return Build(id, name, w, h, Engine::WrapMode::Clamp, shade);
}

}  // namespace

TESSARON_BEFORE_SCENE(ResetSprites);

void UiSprites::ResetStatics() { ResetSprites(); }

// A one-pixel soft edge: d = -0.5 gives 1, d = 0 gives 0.5 and d = 0.5 gives 0.
float UiSprites::Cover(float d) { return Clamp01(0.5f - d); }
// The clamp lets shade functions pass a raw 0.5 - d: 20 pixels inside a shape that is 20.5, stored
// as 1.
Color UiSprites::White(float a) { return {1, 1, 1, Clamp01(a)}; }

float UiSprites::RoundBox(float x, float y, float hw, float hh, float r) {
    float qx = std::fabs(x - hw) - (hw - r), qy = std::fabs(y - hh) - (hh - r);
    return std::min(std::max(qx, qy), 0.0f) + Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) - r;
}

float UiSprites::Box(float x, float y, float left, float top, float w, float h) {
    float qx = std::fabs(x - (left + w / 2)) - w / 2, qy = std::fabs(y - (top + h / 2)) - h / 2;
    return std::min(std::max(qx, qy), 0.0f) + Len(std::max(qx, 0.0f), std::max(qy, 0.0f));
}

// Distance to the nearest point of the segment, less r, which makes a bar 2r thick with round
// ends. Clamping t stops the bar at its end points, and a segment of no length becomes a disc
// around a.
float UiSprites::Seg(float x, float y, Vec2 a, Vec2 b, float r) {
    Vec2 p(x, y), ab = b - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0 ? Clamp01(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2) : 0.0f;
    Vec2 c = a + ab * t;
    return Len(p.x - c.x, p.y - c.y) - r;
}

// The edges give an unsigned distance, and the three cross products give the sign. Accepting all
// positive or all negative lets the corners come in either winding.
float UiSprites::Tri(float x, float y, Vec2 a, Vec2 b, Vec2 c) {
    float d = std::min({Seg(x, y, a, b, 0), Seg(x, y, b, c, 0), Seg(x, y, c, a, 0)});
    auto cross = [&](Vec2 p, Vec2 q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
    float c1 = cross(a, b), c2 = cross(b, c), c3 = cross(c, a);
    bool inside = (c1 >= 0 && c2 >= 0 && c3 >= 0) || (c1 <= 0 && c2 <= 0 && c3 <= 0);
    return inside ? -d : d;
}

// Takes the largest signed distance to the edge lines, so a point is inside only when it is inside
// every edge. The count is of floats, not corners: 8 for a quad. Past a corner the value can be
// smaller than the true distance. The result is in the polygon's own units.
float UiSprites::Convex(float x, float y, const float* poly, int count) {
    if (!poly || count < 2) return -999.0f;
    const int n = count / 2;
    float best = -999.0f;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        Vec2 a(poly[2 * i], poly[2 * i + 1]);
        int j = (i + 1) % n;
        Vec2 b(poly[2 * j], poly[2 * j + 1]);
        Vec2 m = b - a;
        float len = Len(m.x, m.y);
        if (len <= 0) continue;  // a repeated vertex has no edge to measure against
        float d = -(m.x * (y - a.y) - m.y * (x - a.x)) / len;
        best = any ? std::max(best, d) : d;
        any = true;
    }
    return any ? best : -999.0f;
}

Color UiSprites::IsoCubePixel(float u, float v, float size) {
    float t = Convex(u, v, TopFace.data(), 8), l = Convex(u, v, LeftFace.data(), 8),
          r = Convex(u, v, RightFace.data(), 8);
    // The faces are in 0..1, so multiplying by size turns the distance into pixels before the
    // one-pixel ramp is applied.
    float coverage = Clamp01(0.5f - std::min({t, l, r}) * size);
    if (coverage <= 0) return {1, 1, 1, 0};
    float shade = t < 0 ? 1.0f : (l < 0 ? 0.62f : 0.4f);
    // The line half-width grows with size, 1.6 pixels at 128 and 3.2 at 256, so both cube sprites
    // look alike when scaled. At 128 the line is full up to 1.1 pixels from a face's border and
    // gone at 2.1.
    float edge = Clamp01(0.0125f * size - std::min({std::fabs(t), std::fabs(l), std::fabs(r)}) * size + 0.5f);
    // Lines blend the face's grey toward white: halfway into a line, the 0.4 face reads 0.7. Alpha
    // rises with it, from 0.62 on a face to 1 on a line.
    float g = shade + (1 - shade) * edge;
    return {g, g, g, coverage * (0.62f + 0.38f * edge)};
}

Texture2D* UiSprites::Sheen() {
    return Make(SSheen, "ui_sheen", 64, 8, [](float x, float) {
        // Brightest in the middle column and fading to both sides: a quarter of the way in, 0.5 to
        // the power 1.6 is about 0.33. Pixel centres keep the base above 0, which a fractional
        // power needs.
        return White(std::pow(1 - 2 * std::fabs(x / 64 - 0.5f), 1.6f));
    });
}

Texture2D* UiSprites::CardFill() {
    return Make(SCardFill, "ui_card_fill", 128, 128, [](float x, float y) { return White(0.5f - RoundBox(x, y, 64, 64, 24)); });
}

Texture2D* UiSprites::CardBorder() {
    return Make(SCardBorder, "ui_card_border", 128, 128, [](float x, float y) {
        float d = RoundBox(x, y, 64, 64, 24);
        // Folding the distance around -2 leaves a band from d = -4 to d = 0, a 4-pixel outline
        // lying wholly inside the card's edge.
        return White(0.5f - (std::fabs(d + 2) - 2));
    });
}

Texture2D* UiSprites::CardGlow() {
    return Make(SCardGlow, "ui_card_glow", 192, 192, [](float x, float y) {
        float d = RoundBox(x - 48, y - 48, 48, 48, 24);
        // Outside the card the glow decays with distance, to about a third of its edge strength at
        // 15 pixels. Inside, the second factor cuts it to nothing within 3 pixels, so the middle
        // stays clear.
        return White(std::exp(-std::max(d, 0.0f) / 15) * Clamp01(d / 3 + 1) * 0.9f);
    });
}

Texture2D* UiSprites::Bracket() {
    return Make(SBracket, "ui_bracket", 64, 64, [](float x, float y) {
        return White(0.5f - std::min(Box(x, y, 2, 2, 56, 5), Box(x, y, 2, 2, 5, 56)));
    });
}

Texture2D* UiSprites::Dot() {
    return Make(SDot, "ui_dot", 32, 32, [](float x, float y) { return White(0.5f - (Len(x - 16, y - 16) - 13)); });
}

Texture2D* UiSprites::DiscGlow() {
    return Make(SDiscGlow, "ui_disc_glow", 128, 128, [](float x, float y) {
        float t = Clamp01(Len(x - 64, y - 64) / 64);
        // Squaring softens the falloff: halfway out the alpha is 0.25. The clamp on t keeps the
        // texture's corners, about 90 pixels out, at zero.
        return White((1 - t) * (1 - t));
    });
}

Texture2D* UiSprites::GridTile() {
    return Build(SGridTile, "ui_grid_tile", 256, 256, Engine::WrapMode::Repeat, [](float x, float y) {
        float ax = std::clamp(std::fmod(x, 64.0f), 0.0f, 64.0f), ay = std::clamp(std::fmod(y, 64.0f), 0.0f, 64.0f);
        // Here q runs from 0 to 64 across a cell, and the line fades from full at 0.3 pixels to
        // nothing at 1.3, so the pixel on each side of a boundary gets 0.8.
        auto line = [](float q) { return Clamp01(0.5f - (std::min(q, 64 - q) - 0.8f)); };
        // The outermost pixels are drawn at full strength and inner lines at half. When the tile
        // repeats, the two borders meet as one line, so every fourth line is brighter.
        float strength = (x < 1.5f || x > 254.5f || y < 1.5f || y > 254.5f) ? 1.0f : 0.5f;
        return White(strength * std::max(line(ax), line(ay)));
    });
}

Texture2D* UiSprites::IsoCube() {
    return Make(SIsoCube, "ui_iso_cube", 128, 128, [](float x, float y) { return IsoCubePixel(x / 128, y / 128, 128); });
}

Texture2D* UiSprites::IconCube() {
    return Make(SIconCube, "ui_icon_cube", 256, 256, [](float x, float y) { return IsoCubePixel(x / 256, y / 256, 256); });
}

Texture2D* UiSprites::IsoFloor() {
    return Make(SIsoFloor, "ui_iso_floor", 512, 256, [](float x, float y) {
        // These skewed coordinates turn the diamond into a unit square: its top is (0, 0), right
        // (1, 0), bottom (1, 1) and left (0, 1).
        float a = y / 256 + (x / 512 - 0.5f), b = y / 256 - (x / 512 - 0.5f);
        // The 0.01 slack leaves room for the half of the rim that falls outside the diamond.
        if (a < -0.01f || a > 1.01f || b < -0.01f || b > 1.01f) return Color(1, 1, 1, 0);
        auto line = [](float c) {
            float q = std::fabs(24 * c - std::nearbyint(24 * c));
            return Clamp01(0.5f - (q / 24 * 256 * 1.4f - 0.7f));
        };
        float grid = std::max(line(a), line(b));
        float m = std::min({a, 1 - a, b, 1 - b}) * 256 * 1.4f;
        float rim = Clamp01(0.5f - (std::fabs(m) - 1.4f));
        float fill = (a >= 0 && a <= 1 && b >= 0 && b <= 1) ? 0.07f : 0.0f;
        // Taking the larger of grid and rim keeps crossings from adding up; the faint fill lies
        // under both.
        return White(fill + std::max(0.38f * grid, 0.9f * rim));
    });
}

Texture2D* UiSprites::IconDice() {
    return Make(SIconDice, "ui_icon_dice", 128, 128, [](float x, float y) {
        // The fold leaves an 8-pixel outline inside the box's edge, and the loop below joins five
        // discs to it.
        float d = std::fabs(RoundBox(x - 18, y - 18, 46, 46, 14) + 4) - 4;
        const float pips[5][2] = {{44, 44}, {84, 44}, {64, 64}, {44, 84}, {84, 84}};
        for (auto& p : pips) d = std::min(d, Len(x - p[0], y - p[1]) - 7);
        return White(0.5f - d);
    });
}

Texture2D* UiSprites::IconViewfinder() {
    return Make(SIconViewfinder, "ui_icon_viewfinder", 128, 128, [](float x, float y) {
        // Each row is left, top, width, height. The first eight pair up as corner brackets
        // mirrored about 64; the last three are upright bars.
        const float boxes[11][4] = {{20, 20, 26, 5},  {20, 20, 5, 26},  {82, 20, 26, 5},  {103, 20, 5, 26},
                                    {20, 103, 26, 5}, {20, 82, 5, 26},  {82, 103, 26, 5}, {103, 82, 5, 26},
                                    {46, 44, 6, 40},  {61, 36, 6, 56},  {76, 44, 6, 40}};
        float d = 1e9f;
        for (auto& b : boxes) d = std::min(d, Box(x, y, b[0], b[1], b[2], b[3]));
        return White(0.5f - d);
    });
}

Texture2D* UiSprites::IconChevron() {
    return Make(SIconChevron, "ui_icon_chevron", 64, 64, [](float x, float y) {
        float d = std::min(Seg(x, y, {22, 10}, {44, 32}, 4.5f), Seg(x, y, {44, 32}, {22, 54}, 4.5f));
        return White(0.5f - d);
    });
}

Texture2D* UiSprites::IconWeapon() {
    return Make(SIconWeapon, "ui_icon_weapon", 128, 64, [](float x, float y) {
        // The first three boxes overlap into one body, and the last two stand apart behind gaps of
        // 6 and 4 pixels. All are centred on y = 32.
        const float boxes[5][4] = {{14, 24, 46, 16}, {24, 14, 22, 36}, {58, 28, 36, 8}, {100, 30, 10, 4}, {114, 30, 8, 4}};
        float d = 1e9f;
        for (auto& b : boxes) d = std::min(d, Box(x, y, b[0], b[1], b[2], b[3]));
        return White(0.5f - d);
    });
}

Texture2D* UiSprites::IconSpecial() {
    return Make(SIconSpecial, "ui_icon_special", 128, 128, [](float x, float y) {
        float r = Len(x - 64, y - 64);
        // A core of radius 8 and a ring from 21 to 27. The round-ended rays added below start at
        // 32.5, clear of the ring, and end at 57.5, inside the texture.
        float d = std::min(r - 8, std::fabs(r - 24) - 3);
        for (int k = 0; k < 8; ++k) {
            float a = static_cast<float>(k) * 45.0f * 3.14159265358979f / 180.0f;
            Vec2 dir(std::cos(a), std::sin(a));
            d = std::min(d, Seg(x, y, Vec2(64, 64) + dir * 36.0f, Vec2(64, 64) + dir * 54.0f, 3.5f));
        }
        return White(0.5f - d);
    });
}

// Calling this paints whatever is not cached yet. The last value of each entry is its border: 32
// takes in the card's 24-pixel corner radius, and the glow's 80 is that 32 plus its 48-pixel
// margin.
std::vector<UiSprites::Sprite> UiSprites::All() {
    return {{"ui_card_fill", CardFill(), 32},       {"ui_card_border", CardBorder(), 32},
            {"ui_card_glow", CardGlow(), 80},       {"ui_bracket", Bracket(), 0},
            {"ui_sheen", Sheen(), 0},               {"ui_dot", Dot(), 0},
            {"ui_disc_glow", DiscGlow(), 0},        {"ui_grid_tile", GridTile(), 0},
            {"ui_iso_cube", IsoCube(), 0},          {"ui_icon_cube", IconCube(), 0},
            {"ui_iso_floor", IsoFloor(), 0},        {"ui_icon_dice", IconDice(), 0},
            {"ui_icon_viewfinder", IconViewfinder(), 0}, {"ui_icon_chevron", IconChevron(), 0},
            {"ui_icon_weapon", IconWeapon(), 0},    {"ui_icon_special", IconSpecial(), 0}};
}

}  // namespace Tessaron::Core
