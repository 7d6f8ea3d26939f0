/*
 * Runs and draws a paged guide that covers the whole screen. The chooser's screen event, or an
 * outside call to Show or ShowPage, opens it; from then on Update turns keys into Advance, Turn or
 * Close, and DrawOverlay paints the current page and handles the navigation buttons, which call
 * the same three methods. The open flag is static and moves together with PointerUi's input block,
 * so both must be set and cleared as a pair. The entrance of the first page's cards is computed
 * from openedAt, with no stored animation state beyond revealAll.
 */
#include "Interface/Front/SwatchGuide.h"
#include "Interface/Front/FrontColour.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Input/Keyboard.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Texture.h"
#include "Interface/Front/GuideThumbnails.h"
#include "Interface/UiSprites.h"
#include "Match/ShipChooser.h"

namespace Tessaron::Core {

using Engine::Color;
using Engine::Rect;
using Engine::Vec2;
namespace Gui = Engine::Gui;

namespace {

constexpr Color Gold{1, 0.78f, 0.22f, 1};

// Blends alpha along with the colour, whereas TowardRgb keeps the alpha of `a`, so tinting a panel
// does not change how see-through it is.
Color Toward(Color a, Color b, float t) { return Color::Lerp(a, b, t); }
Color TowardRgb(Color a, Color b, float t) {
    Color c = Color::Lerp(a, b, t);
    c.a = a.a;
    return c;
}

// Statics outlive the component, so an open flag or input block left behind would carry over; the
// hook clears both before a scene runs.
void ResetGuide() { SwatchGuide::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetGuide);

}  // namespace

bool SwatchGuide::isOpen = false;

void SwatchGuide::ResetStatics() {
    isOpen = false;
    PointerUi::SetInputBlocked(false);
}

// Unscaled time keeps the card entrance and the pulsing running while the game's time scale is
// zero.
float SwatchGuide::Now() const { return Engine::Time::UnscaledTime(); }

void SwatchGuide::Awake() {
    // Show blocks pointer input for PointerUi in general; without this exemption the guide's own
    // buttons would be blocked as well.
    ui.exemptFromBlock = true;
    chooser = GetComponent<ShipChooser>();
}

void SwatchGuide::OnEnable() {
    if (ShipChooser* c = chooser.Get()) screenToken = c->OnScreenChanged.Subscribe([this] { HandleScreenChanged(); });
}

// Closes without remembering: being disabled does not mean the player has dismissed the guide, so
// it may still open by itself next time.
void SwatchGuide::OnDisable() {
    if (ShipChooser* c = chooser.Get()) c->OnScreenChanged.Unsubscribe(&screenToken);
    Close(false);
}

void SwatchGuide::HandleScreenChanged() {
    const ShipChooser* c = chooser.Get();
    if (!c || c->Screen() != ChooserScreen::Lobby) return;
    // Headless runs have nobody to read it.
    if (!Engine::Display::IsOpen()) return;
    // The preference defaults to 0 and becomes 1 in Close(true), so until then each change to the
    // lobby opens the guide again.
    if (Engine::Settings::GetInt(SeenPref, 0) == 1) return;
    Show();
}

// Calling it while open changes nothing: the page and the entrance clock stay as they are. A fresh
// opening starts at the first page and notes both the time, for the card entrance, and the frame,
// for Update's key check.
void SwatchGuide::Show() {
    if (isOpen) return;
    isOpen = true;
    PointerUi::SetInputBlocked(true);
    openedAt = Now();
    openedFrame = Engine::Time::FrameCount();
    revealAll = false;
    page = 0;
    ui.RestartReveal();
    ui.SuppressPress();
}

// Show resets the page to 0 on a fresh opening, so the wanted page must be set after it. An index
// outside the range is clamped: 9 gives page 4, the last.
void SwatchGuide::ShowPage(int index) {
    Show();
    page = std::clamp(index, 0, PageCount - 1);
}

// Releases the input block before the early returns, so the other screens get their pointer back
// whether or not anything is stored. The preference is written once; later closes find it at 1 and
// skip the save.
void SwatchGuide::Close(bool remember) {
    if (!isOpen) return;
    isOpen = false;
    PointerUi::SetInputBlocked(false);
    if (!remember || Engine::Settings::GetInt(SeenPref, 0) == 1) return;
    Engine::Settings::SetInt(SeenPref, 1);
    // A store that cannot be written costs only the guide opening again next time.
    if (!Engine::Settings::Save())
        Engine::Log::Warning("Could not store that the guide was seen; it will open again on the next start.", this);
}

// The last of the eight cards starts 0.2 + 7 * 0.28 = 2.16 s after opening and takes 0.45 s, so
// the entrance ends at 2.61 s. These terms must stay in step with the start times in DrawCards.
bool SwatchGuide::FullyRevealed() const {
    return revealAll || page != 0 || Now() >= openedAt + 0.2f + (8 - 1) * RevealGap + RiseSeconds;
}

// During the entrance the first press just finishes it, so a quick press cannot skip cards that
// have not appeared yet. The next press turns the page, or on the last page closes the guide and
// remembers that.
void SwatchGuide::Advance() {
    if (!FullyRevealed()) {
        revealAll = true;
        return;
    }
    if (page == PageCount - 1)
        Close(true);
    else
        Turn(1);
}

void SwatchGuide::Turn(int step) {
    page = std::clamp(page + step, 0, PageCount - 1);
    ui.RestartReveal();
    ui.SuppressPress();
}

void SwatchGuide::Update() {
    ui.Sample();
    if (!isOpen) return;
    // Runs before the keyboard checks, so the pictures are asked for even on the opening frame or
    // with no keyboard present.
    GuideThumbnails::EnsureRendered(gameObject().GetScene());
    const Engine::Keyboard* k = Engine::Keyboard::Current();
    // The key that left the screen before (Esc on the title) is not also this guide's.
    if (!k || Engine::Time::FrameCount() == openedFrame) return;
    using Engine::Key;
    // One chain of else-ifs, so a frame performs at most one action, and Escape wins over the
    // others.
    if (k->WasPressedThisFrame(Key::Escape))
        Close(true);
    else if (k->WasPressedThisFrame(Key::Enter) || k->WasPressedThisFrame(Key::NumpadEnter) ||
             k->WasPressedThisFrame(Key::Space) || k->WasPressedThisFrame(Key::Right))
        Advance();
    else if (k->WasPressedThisFrame(Key::Left))
        Turn(-1);
}

// Copies ui's styles and changes their alignment and wrapping, so it has to run again when the
// unit, and with it the text size, changes. styledUnit starts at 0, which forces the first build.
// DrawOverlay calls it before any page is drawn, because DrawColumn also measures with bodyStyle.
void SwatchGuide::EnsureStyles() {
    if (std::fabs(ui.Unit - styledUnit) < 0.0001f && styledUnit > 0) return;
    styledUnit = ui.Unit;
    centeredWrap = ui.Small;
    centeredWrap.alignment = Engine::TextAnchor::UpperCenter;
    centeredWrap.wordWrap = true;
    centeredSmall = ui.Small;
    centeredSmall.alignment = Engine::TextAnchor::MiddleCenter;
    centeredSmall.wordWrap = false;
    centeredBold = ui.Bold;
    centeredBold.alignment = Engine::TextAnchor::MiddleCenter;
    bodyStyle = ui.Small;
    bodyStyle.alignment = Engine::TextAnchor::UpperLeft;
    bodyStyle.wordWrap = true;
}

void SwatchGuide::DrawOverlay() {
    if (!isOpen) return;
    ++drawCalls;
    ui.BeginFrame();
    EnsureStyles();
    const float u = ui.Unit;
    const Rect A = ui.Area;
    ui.Backdrop();
    // The title is drawn twice: a faint copy first, then the solid one shifted 0.12 units left,
    // which leaves a soft edge on its right.
    ui.Tinted({A.x, A.y + 1.2f * u, A.width, 6.5f * u}, ButtonLabel, ui.Title, WithAlpha(Gold, 0.3f));
    ui.Tinted({A.x - 0.12f * u, A.y + 1.2f * u, A.width, 6.5f * u}, ButtonLabel, ui.Title, Gold);
    const std::string line = std::to_string(page + 1) + " / " + std::to_string(PageCount) + "   " +
                             PageTitles()[static_cast<size_t>(page)];
    ui.Tinted({A.x, A.y + 7.8f * u, A.width, 3 * u}, line, ui.Centered, ui.accentColor);

    // Two equal columns: 6 units of margin on each side and 2.5 between them make the 14.5 taken
    // off the width.
    const float w = (A.width - 14.5f * u) / 2, x = A.x + 6 * u, y = A.y + 13.5f * u;
    switch (page) {
        case 0: DrawCards(); break;
        case 1:
            DrawColumn(x, y, w, ControlsLeft(), 0);
            DrawColumn(x + w + 2.5f * u, y, w, ControlsRight(), 2);
            break;
        case 2:
            DrawColumn(x, y, w, PickupsLeft(), 0);
            DrawColumn(x + w + 2.5f * u, y, w, PickupsRight(), 2);
            break;
        case 3:
            // Built on the first showing of this page and then kept, so PrimaryEntries and
            // SpecialEntries are empty until that happens.
            if (primaryEntries.empty()) BuildLoadoutEntries(primaryEntries, specialEntries);
            DrawColumn(x, y, w, primaryEntries, 0);
            DrawColumn(x + w + 2.5f * u, y, w, specialEntries, 2);
            break;
        default:
            DrawColumn(x, y, w, MatchLeft(), 0);
            DrawColumn(x + w + 2.5f * u, y, w, MatchRight(), 2);
            break;
    }
    DrawNavigation();
    ui.EndFrame();
}

void SwatchGuide::DrawCards() {
    const float u = ui.Unit, t = Now();
    const Rect A = ui.Area;
    ui.Tinted({A.x, A.y + 10.8f * u, A.width, 3 * u},
              "BLOW UP THEIR SHIP. SCOOP THE WRECKAGE. KEEP YOUR CREW AND CORE ALIVE.", ui.Centered, ui.dimTextColor);
    // Four cards across leave 6 + 6 units of margin and three gaps of 2, hence 18. Down the page,
    // 15 above, a gap of 2 and 11.5 below make 28.5, which ends the second row 2 units above the
    // buttons.
    const float cw = (A.width - 18 * u) / 4, ch = (A.height - 28.5f * u) / 2;
    const auto& cards = Cards();
    for (size_t i = 0; i < cards.size(); ++i) {
        float e = 1;
        if (!revealAll) {
            // Progress of this card from 0 to 1. Card 3 starts 0.2 + 3 * 0.28 = 1.04 s after
            // opening and is complete at 1.49 s; before its start it is not drawn at all.
            e = (t - (openedAt + 0.2f + RevealGap * static_cast<float>(i))) / RiseSeconds;
            if (e <= 0) continue;
            e = std::min(e, 1.0f);
        }
        // Eases out, fast at first and slow at the end: at e = 0.5, a is 0.75, so the card has
        // 1.25 of its 5 units left to rise. The same value serves as its opacity.
        const float a = 1 - (1 - e) * (1 - e);
        const float cx = A.x + 6 * u + (cw + 2 * u) * static_cast<float>(i % 4);
        const float cy = A.y + 15 * u + (ch + 2 * u) * static_cast<float>(i / 4);
        DrawCard({cx, cy + 5 * u * (1 - a), cw, ch}, cards[i], a);
    }
}

void SwatchGuide::DrawCard(const Rect& R, const Card& card, float a) {
    const float u = ui.Unit, t = Now();
    const Color c = card.colour;
    // A pulse between 0 and 1, repeating about every 1.57 s, shared by the glow, the growing icon
    // and the disc.
    const float p = 0.5f + 0.5f * std::sin(4 * t);
    ui.Card(R, WithAlpha(TowardRgb(ui.panelColor, c, 0.14f), 0.95f * a), WithAlpha(c, 0.9f * a), 1.1f * u, 0.55f * a);
    float s = std::min(0.4f * R.height, 0.45f * R.width);
    Rect icon{R.x + R.width / 2 - s / 2, R.y + 1.8f * u, s, s};
    ui.Icon({icon.x - 0.45f * s, icon.y - 0.45f * s, 1.9f * s, 1.9f * s}, UiSprites::DiscGlow(),
            WithAlpha(c, (0.35f + 0.2f * p) * a), false);
    const Vec2 centre{icon.x + s / 2, icon.y + s / 2};
    if (card.kind == 1) {
        // Grows the icon by up to a tenth while moving its corner back by half of that, so it
        // swells around its centre. The orbits use the unchanged s and do not pulse.
        const float d = 0.1f * s * p;
        icon = {icon.x - d / 2, icon.y - d / 2, s + d, s + d};
        for (int k = 0; k < 6; ++k) {
            // Steps of 1.05 radians are close to a sixth of a turn, which spreads the six dots
            // evenly.
            const float tau = 1.4f * t + 1.05f * static_cast<float>(k);
            ui.Dot({centre.x + 0.62f * s * std::cos(tau), centre.y + 0.5f * s * std::sin(1.3f * tau)}, 0.5f * u,
                   {1, 0.95f, 0.6f, a});
        }
    } else if (card.kind == 2) {
        ui.Dot(centre, 1.45f * s, WithAlpha(c, (0.4f + 0.5f * p) * a * 0.25f));
    }
    // Drawn after the glow, dots and disc so that the icon lies on top of them.
    ui.Icon(icon, UiSprites::IconCube(), WithAlpha(c, a), false);
    const float titleTop = icon.y + icon.height + 1.6f * u;
    Color titleColour = Toward(c, {1, 1, 1, 1}, 0.4f);
    titleColour.a *= a;
    ui.Tinted({R.x, titleTop, R.width, 3 * u}, card.title, centeredBold, titleColour);
    ui.Tinted({R.x + 1.2f * u, titleTop + 3.2f * u, R.width - 2.4f * u, R.y + R.height - titleTop - 3.6f * u},
              card.line1 + " " + card.line2, centeredWrap, WithAlpha(ui.textColor, ui.textColor.a * a));
}

// Stacks the entries downwards, each card as tall as its wrapped text needs; nothing stops a
// column at the navigation buttons, so longer texts must be checked on screen. The offset of 2 for
// right-hand columns shifts both tint and fade delay: their first entry takes the third tint and a
// delay of 0.05 + 0.09 * 2 = 0.23.
void SwatchGuide::DrawColumn(float x, float y, float w, const std::vector<Entry>& entries, int offset) {
    const float u = ui.Unit;
    const auto& tints = EntryTints();
    for (size_t k = 0; k < entries.size(); ++k) {
        const Entry& entry = entries[k];
        const Color col = tints[(k + static_cast<size_t>(offset)) % tints.size()];
        ui.FadeIn(0.05f + 0.09f * static_cast<float>(k + static_cast<size_t>(offset)), 0.3f);
        const Engine::Texture* picture =
            entry.thumb == 1 ? GuideThumbnails::Saucer() : entry.thumb == 2 ? GuideThumbnails::Planet() : nullptr;
        // A picture takes 13.5 units from the text width. Measuring must use this same width and
        // style as the drawing below, or the text would not fit its card.
        const float bw = w - 4 * u - (picture ? 13.5f * u : 0);
        const float bh = Gui::CalcHeight(bodyStyle, entry.body, bw);
        // 14.4 units leave 1.2 above and below the 12-unit picture frame, even beside a short
        // text.
        const float H = std::max(5.4f * u + bh, picture ? 14.4f * u : 0.0f);
        ui.Card({x, y, w, H}, TowardRgb(ui.panelColor, {col.r, col.g, col.b, 0.9f}, 0.1f), WithAlpha(col, 0.8f), u, 0.45f);
        ui.Icon({x + 1.2f * u, y + 0.9f * u, 2.4f * u, 2.4f * u}, UiSprites::IconCube(), col, false);
        ui.Tinted({x + 4.4f * u, y + 0.7f * u, w - 5 * u, 3 * u}, entry.heading, ui.Bold, Toward(col, {1, 1, 1, 1}, 0.45f));
        ui.Tinted({x + 2 * u, y + 4 * u, bw, bh}, entry.body, bodyStyle, ui.textColor);
        if (picture) {
            const Rect frame{x + w - 13.4f * u, y + (H - 12 * u) / 2, 12 * u, 12 * u};
            ui.Card(frame, {0.03f, 0.06f, 0.1f, 1}, WithAlpha(col, 0.9f), 0.8f * u, 0.5f);
            const Rect inner{frame.x + 0.4f * u, frame.y + 0.4f * u, frame.width - 0.8f * u, frame.height - 0.8f * u};
            // Fits the picture inside the frame without stretching it: at 2:1 it keeps the full
            // width and half the height. The lower bound of 1 avoids dividing by a zero height.
            const float aspect = static_cast<float>(picture->Width()) / std::max(1.0f, static_cast<float>(picture->Height()));
            float pw = inner.width, ph = inner.height;
            if (aspect >= 1)
                ph = pw / aspect;
            else
                pw = ph * aspect;
            // The GUI colour is shared state, so it is put back afterwards. This direct draw has
            // to apply the current fade itself.
            const Color before = Gui::GetColor();
            Gui::SetColor({1, 1, 1, PointerUi::Fade});
            Gui::DrawTexture({inner.x + (inner.width - pw) / 2, inner.y + (inner.height - ph) / 2, pw, ph}, picture);
            Gui::SetColor(before);
        }
        ui.EndFade();
        y += H + 1.4f * u;
    }
}

// Must return the same rectangle that DrawNavigation gives the main button. The refresh comes
// first because both the unit and the area are read from ui.
Rect SwatchGuide::MainButtonRect() {
    ui.Refresh();
    const float u = ui.Unit, cx = Gui::ScreenWidth() / 2;
    return {cx - 13 * u, ui.Area.y + ui.Area.height - 9.5f * u, 26 * u, 6 * u};
}

void SwatchGuide::DrawNavigation() {
    const float u = ui.Unit, cx = Gui::ScreenWidth() / 2;
    const Rect A = ui.Area;
    const float y = A.y + A.height - 9.5f * u;
    // Read before BACK is handled, so the labels and the CLOSE button of this pass fit the page it
    // began with, even if BACK turns it.
    const bool last = page == PageCount - 1, revealed = FullyRevealed();
    if (page >= 1 && ui.BigButton({cx - 41.6f * u, y, 26 * u, 6 * u}, "BACK", ui.buttonColor, true, "The page before this one."))
        Turn(-1);
    const char* label = !revealed ? "SHOW ALL" : last ? "GOT IT" : "NEXT";
    const char* hint = last ? "Closes this guide. HOW TO PLAY on the title, lobby and Shipyard brings it back."
                            : "The next page. Right arrow and Enter work too.";
    if (ui.BigButton({cx - 13 * u, y, 26 * u, 6 * u}, label, last ? ui.goodColor : ui.frameColor, true, hint)) Advance();
    // Left out while the main button reads SHOW ALL, and on the last page, where GOT IT already
    // closes. Escape works in both cases.
    if (!last && revealed &&
        ui.BigButton({cx + 15.6f * u, y, 26 * u, 6 * u}, "CLOSE", ui.buttonColor, true, "Closes this guide. Esc works too."))
        Close(true);
    for (int k = 0; k < PageCount; ++k) {
        const Color fill = k == page ? Gold : ui.dimTextColor * 0.6f;
        // Five squares of 1.1 units at steps of 2.2 span 9.9, so starting at 4.95 left of the
        // middle centres them. Another PageCount needs another start.
        PointerUi::Fill({cx - 4.95f * u + 2.2f * u * static_cast<float>(k), A.y + A.height - 2.4f * u, 1.1f * u, 1.1f * u}, fill);
    }
}

}  // namespace Tessaron::Core
