/*
 * Paints a portrait as layers of filled rectangles and textures in immediate mode. Draw reads the
 * controller's current state, paints the moved frame, then opens a group and paints the face,
 * lights, flash or arcs, sparks, glow and cracks in local coordinates. A lost signal replaces all
 * layers but the frame and cracks with the collapsing screen and its caption. DrawCard needs only
 * an art set and a mood, and skips the live effects. The one state kept between draws is the
 * cached caption style.
 */
#include "Interface/Portraits/PilotPortraitView.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Gui.h"
#include "Interface/PointerUi.h"
#include "Interface/Portraits/PilotPortraitController.h"
#include "Interface/Portraits/PilotPortraitSet.h"
#include "Interface/Portraits/PortraitPlaceholders.h"

namespace Tessaron::Core {

namespace Gui = Engine::Gui;
using Engine::Color;
using Engine::Rect;
using Engine::Vec2;
using Engine::Mathf::Clamp01;
using Logic = PilotPortraitLogic;

namespace {

Engine::GuiStyle g_caption;
bool g_captionBuilt = false;

// Lowering the flag is enough, as the next DrawNoSignal then rebuilds the style from the default
// label.
void ResetCaption() { g_captionBuilt = false; }

Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

void Fill(const Rect& r, Color c) { PointerUi::Fill(r, c); }

void Picture(const Rect& r, const Engine::Texture* texture, const Rect& uv) {
    const Color was = Gui::GetColor();
    // White keeps the current GUI colour from tinting the picture. The old colour is put back so
    // that later drawing is unaffected.
    Gui::SetColor({1, 1, 1, 1});
    Gui::DrawTextureWithTexCoords(r, texture, uv);
    Gui::SetColor(was);
}

void Stretched(const Rect& r, const Engine::Texture* texture) { Picture(r, texture, {0, 0, 1, 1}); }

// The four strips of an edge band `band` thick, `inset` in from the area's edges.
void EdgeBand(float w, float h, float inset, float band, Color c) {
    Fill({inset, inset, w - 2 * inset, band}, c);
    Fill({inset, h - inset - band, w - 2 * inset, band}, c);
    // The side strips start below the top strip and stop above the bottom one. The colours are
    // translucent, so overlapping corners would look brighter. In a 100 by 100 area with inset 0
    // and band 5, each side strip is 90 high.
    Fill({inset, inset + band, band, h - 2 * (inset + band)}, c);
    Fill({w - inset - band, inset + band, band, h - 2 * (inset + band)}, c);
}

// A lamp is three nested squares: a halo twice the lamp's width, the body, and a white core of 40%
// of the width. The body keeps an alpha of 0.3 at level 0, so an unlit lamp can still be seen.
void DrawLamp(const Rect& r, Color light, float level) {
    const float half = r.width * 0.5f;
    Fill({r.x - half, r.y - half, r.width + 2 * half, r.height + 2 * half}, WithAlpha(light, 0.35f * level));
    Fill(r, WithAlpha(light, 0.3f + 0.7f * level));
    const float core = r.width * 0.4f;
    Fill({r.x + (r.width - core) * 0.5f, r.y + (r.height - core) * 0.5f, core, core}, {1, 1, 1, 0.8f * level});
}

void DrawLights(PortraitFx fx, float w, float h, Color light, float pulse, float t) {
    const float k = fx == PortraitFx::GreenLights ? 0.55f : (fx == PortraitFx::YellowLights ? 0.75f : 1.0f);
    Fill({0, 0, w, h}, WithAlpha(light, 0.3f * k * pulse));
    const float band = 0.045f * w;
    for (int i = 0; i < 3; ++i)
        EdgeBand(w, h, static_cast<float>(i) * band, band, WithAlpha(light, k * (0.5f - 0.15f * static_cast<float>(i)) * pulse));
    if (fx == PortraitFx::GreenLights) {
        // Keeping only the fraction makes the scan line run down the picture and start again at
        // the top, about every 2.9 seconds. At t = 1 it is 35% of the way down.
        const float y = h * (0.35f * t - std::floor(0.35f * t));
        Fill({0, y, w, std::max(2.0f, 0.02f * h)}, WithAlpha(light, 0.35f));
    } else {
        const int r = fx == PortraitFx::YellowLights ? 6 : 12;
        // The top edge is split into eight segments. Yellow lights one at a time, moving 6 steps a
        // second: at t = 1.5 the step is 9, so segment 1 is lit. Red lights every other segment
        // and swaps them 12 times a second.
        const int n = static_cast<int>(std::floor(static_cast<float>(r) * t)) % 8;
        for (int i = 0; i < 8; ++i) {
            const bool lit = fx == PortraitFx::YellowLights ? i == n : (n + i) % 2 == 0;
            if (lit) Fill({0.125f * w * static_cast<float>(i) + 1, 0, 0.125f * w - 2, 0.05f * h}, WithAlpha(light, 0.9f));
        }
    }
    const float lamp = 0.09f * w, edge = 0.05f * w;
    DrawLamp({edge, h - edge - lamp, lamp, lamp}, light, pulse);
    // The second lamp takes the opposite level, so the pair blinks in turn.
    DrawLamp({w - edge - lamp, h - edge - lamp, lamp, lamp}, light, 1.0f - pulse);
}

void DrawLine(Vec2 from, Vec2 to, float thickness, Color c) {
    const Vec2 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // The line is a row of squares at most 0.6 of a thickness apart, so they overlap without gaps:
    // length 30 at thickness 5 takes 10 steps and 11 squares. At least one step is used, which
    // keeps a zero-length line from dividing by 0. Thickness must be above 0.
    const int n = std::max(1, static_cast<int>(std::ceil(length / (0.6f * thickness))));
    for (int i = 0; i <= n; ++i) {
        const Vec2 p = from + d * (static_cast<float>(i) / static_cast<float>(n));
        Fill({p.x - thickness * 0.5f, p.y - thickness * 0.5f, thickness, thickness}, c);
    }
}

void DrawArcs(const PilotPortraitController& pilot, float w, float h) {
    const auto& pts = pilot.ArcPointBuffer();
    const float thick = std::max(2.0f, 0.022f * w);
    for (int a = 0; a < PilotPortraitController::ArcCount; ++a)
        for (int i = 0; i + 1 < PilotPortraitController::ArcPoints; ++i) {
            const Vec2 p0 = pts[static_cast<size_t>(a * PilotPortraitController::ArcPoints + i)];
            const Vec2 p1 = pts[static_cast<size_t>(a * PilotPortraitController::ArcPoints + i + 1)];
            const Vec2 from{p0.x * w, p0.y * h}, to{p1.x * w, p1.y * h};
            DrawLine(from, to, thick, PilotPortraitView::ArcColor);
            DrawLine(from, to, 0.45f * thick, {1, 1, 1, 1});
        }
}

void DrawParticles(const PilotPortraitController& pilot, float w, float h) {
    for (const PortraitParticle& p : pilot.Particles()) {
        if (p.life <= 0.0f) continue;
        // A spark fades in step with its remaining life and shrinks to half its size: at half life
        // its alpha is 0.5 and its side 75%. The lower bound on maxLife avoids dividing by 0.
        const float a = Clamp01(p.life / std::max(p.maxLife, 0.0001f));
        const float side = w * p.size * (0.5f + 0.5f * a);
        Fill({w * p.position.x - side * 0.5f, h * p.position.y - side * 0.5f, side, side}, WithAlpha(p.color, a));
    }
}

void DrawDamageGlow(float w, float h, float strength, float t) {
    if (strength <= 0.0f) return;
    // Stronger damage throbs faster as well as brighter: the angular speed is 5 at strength 0.5
    // and 8 at strength 1. The wave only swings the alpha between half and full, so the glow does
    // not blink out.
    const float s = std::sin((6.0f * strength + 2.0f) * t);
    const float band = 0.05f * w;
    for (int i = 0; i < 4; ++i) {
        const float fi = static_cast<float>(i);
        EdgeBand(w, h, 0.8f * band * fi, band, {1.0f, 0.1f, 0.08f, (0.75f + 0.25f * s) * (0.55f - 0.13f * fi) * strength});
    }
}

void DrawNoSignal(float w, float h, float t) {
    if (!g_captionBuilt) {
        g_caption = Engine::GuiStyle::DefaultLabel();
        g_caption.bold = true;
        g_caption.alignment = Engine::TextAnchor::MiddleCenter;
        g_caption.wordWrap = false;
        g_captionBuilt = true;
    }
    // The font size depends on the width of this picture, so it is set on a copy and the cached
    // style stays free of any one size. A width of 200 gives size 17.
    Engine::GuiStyle style = g_caption;
    style.fontSize = std::max(8, Engine::Mathf::RoundToIntHalfEven(0.085f * w));
    Gui::Label({0, 0, w, h}, PilotPortraitView::SignalLostCaption, style,
               {0.75f, 0.2f, 0.18f, 0.35f + 0.3f * std::sin(3.0f * t)});
}

void DrawLostSignal(float w, float h, float age, float t) {
    Fill({0, 0, w, h}, PilotPortraitView::DeadScreen);
    Vec2 size;
    float brightness = 0;
    Logic::SignalCollapse(age, size, brightness);
    // Zero brightness marks the end of the collapse, and from then on only the caption shows on
    // the dark screen.
    if (brightness <= 0.0f) {
        DrawNoSignal(w, h, t);
        return;
    }
    // Two pixels is the least size, so the final dot stays visible on a small portrait: 2.5% of a
    // width of 60 would be 1.5 pixels.
    const float rw = std::max(2.0f, w * size.x), rh = std::max(2.0f, h * size.y);
    const Rect screen{(w - rw) * 0.5f, (h - rh) * 0.5f, rw, rh};
    if (rw < w || rh < h) {
        const float g = 0.04f * w;
        Fill({screen.x - g, screen.y - g, screen.width + 2 * g, screen.height + 2 * g}, {0.7f, 0.85f, 1.0f, 0.35f * brightness});
    }
    Fill(screen, {1, 1, 1, brightness});
}

void DrawCracks(const PilotPortraitSet* art, int stage, float w, float h) {
    // Stage 0 has to stop here, because PortraitPlaceholders::Crack would raise it to 1 and draw
    // cracks on an undamaged portrait.
    if (stage <= 0) return;
    const Engine::Texture* texture = nullptr;
    Rect uv;
    if (art && art->TryGetCrack(stage, texture, uv))
        Picture({0, 0, w, h}, texture, uv);
    else
        Stretched({0, 0, w, h}, PortraitPlaceholders::Crack(stage));
}

// This fills the whole enlarged rectangle, not just a border, so it must come before the picture
// that covers its middle.
void DrawFrame(const Rect& card, Color c) {
    const float m = PilotPortraitView::FrameMargin(card.width);
    Fill({card.x - m, card.y - m, card.width + 2 * m, card.height + 2 * m}, c);
}

}  // namespace

TESSARON_BEFORE_SCENE(ResetCaption);

void PilotPortraitView::ResetStatics() { ResetCaption(); }

float PilotPortraitView::FrameMargin(float cardWidth) { return std::max(2.0f, 0.02f * cardWidth); }

float PilotPortraitView::LightPulse(PortraitFx fx, float time) {
    if (!Logic::HasLights(fx)) return 0.0f;
    const float s = 0.5f + 0.5f * std::sin(6.2832f * Logic::LightRate(fx) * time);
    // Squaring the wave shortens the bright part of each blink: the halfway value 0.5 becomes
    // 0.25, while 0 and 1 stay put.
    return s * s;
}

void PilotPortraitView::DrawCard(const Rect& card, const PilotPortraitSet* set, PilotMood mood, Color frameColor) {
    DrawFrame(card, frameColor);
    const Engine::Texture* texture = nullptr;
    Rect uv;
    if (set) {
        // The frame comes from the global clock and not from a start time per card, so cards with
        // the same set and mood move in step. Unscaled time keeps them independent of the game's
        // time scale.
        const int frame = PilotPortraitSet::FrameAt(Engine::Time::UnscaledTime(), set->framesPerSecond, set->FrameCount(mood),
                                                    mood != PilotMood::Flinch);
        if (set->TryGetPortrait(mood, frame, texture, uv)) {
            Picture(card, texture, uv);
            return;
        }
    }
    Stretched(card, PortraitPlaceholders::Face(mood));
}

void PilotPortraitView::Draw(const Rect& card, const PilotPortraitController* pilot, Color frameColor) {
    if (!pilot || !Gui::BuildsGeometry()) return;
    const float t = Engine::Time::UnscaledTime();
    const PilotMood mood = pilot->Mood();
    const bool lost = pilot->SignalLost();
    // Dropping the effect on a lost signal also clears the lights and pulse below, so the frame
    // does not blink.
    const PortraitFx fx = lost ? PortraitFx::None : Logic::FxFor(mood);
    const bool lights = Logic::HasLights(fx);
    const Color light = lights ? Logic::LightColor(fx) : Color{0, 0, 0, 0};
    const float pulse = lights ? LightPulse(fx, t) : 0.0f;

    // The shake moves the frame and picture together. An offset of 1 on a card 200 wide is 14
    // pixels.
    const Vec2 shake = pilot->ShakeOffset() * (ShakePixels * card.width);
    const Rect moved{card.x + shake.x, card.y + shake.y, card.width, card.height};
    Color frame = frameColor;
    if (lost)
        frame = frameColor * 0.6f;
    else if (lights) {
        // The frame keeps at least a quarter of the light's colour between blinks and takes it
        // fully at pulse 1.
        const float k = Clamp01(0.25f + 0.75f * pulse);
        frame = frameColor + (light - frameColor) * k;
    }
    DrawFrame(moved, frame);

    const float w = moved.width, h = moved.height;
    const PilotPortraitSet* art = pilot->Portraits();
    // From here on, positions are relative to the moved card's corner. Each way out below must
    // call EndGroup, including the early return for a lost signal.
    Gui::BeginGroup(moved);
    if (lost) {
        DrawLostSignal(w, h, pilot->SignalLostAge(), t);
        DrawCracks(art, pilot->CrackStage(), w, h);
        Gui::EndGroup();
        return;
    }
    const Engine::Texture* texture = nullptr;
    Rect uv;
    if (art && art->TryGetPortrait(mood, pilot->FrameIndex(), texture, uv))
        Picture({0, 0, w, h}, texture, uv);
    else
        Stretched({0, 0, w, h}, PortraitPlaceholders::Face(mood));
    if (lights) DrawLights(fx, w, h, light, pulse, t);
    if (fx == PortraitFx::ParticleBurst) {
        const float g = pilot->FlinchGlow();
        // Squaring the glow makes the flash drop quickly: a glow of 0.5 gives an alpha of about
        // 0.14, against 0.55 at full.
        Fill({0, 0, w, h}, {1.0f, 0.95f, 0.85f, 0.55f * g * g});
    } else if (mood == PilotMood::Panicked && pilot->ArcsVisible()) {
        Fill({0, 0, w, h}, {0.7f, 0.9f, 1.0f, 0.14f});
        DrawArcs(*pilot, w, h);
    }
    DrawParticles(*pilot, w, h);
    DrawDamageGlow(w, h, Logic::DamageGlow(pilot->HullFraction(), pilot->VoxelsLost()), t);
    // Cracks come last so that they lie over the face and all its effects, like breaks in the
    // glass in front.
    DrawCracks(art, pilot->CrackStage(), w, h);
    Gui::EndGroup();
}

}  // namespace Tessaron::Core
