/*
 * Draws the title page and feeds it input, while TitleSequence holds the timeline and ShipChooser
 * holds the current page. A page change to Title restarts the sequence; Update then steps it and
 * reads the keys, and OnGUI draws from its phase and opacities and handles the mouse. Both do
 * their title work only while OnTitle holds, so the component can stay enabled on other pages. The
 * drawing also feeds back: DrawCrawl sets the length at which the sequence wraps.
 */
#include "Interface/Front/TitleSplashView.h"

#include <cmath>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Input/Keyboard.h"
#include "Engine/Render/Texture.h"
#include "Interface/Front/SwatchGuide.h"
#include "Interface/Front/FrontColour.h"
#include "Interface/GameDisplay.h"
#include "Interface/GameQuit.h"
#include "Interface/MobileTouchHUD.h"
#include "Match/ShipChooser.h"

namespace Tessaron::Core {

using Engine::Color;
using Engine::Rect;
using Engine::Vec2;
namespace Gui = Engine::Gui;

using Engine::Mathf::Clamp01;

void TitleSplashView::Awake() { chooser = GetComponent<ShipChooser>(); }

void TitleSplashView::OnEnable() {
    // The handler captures this, so the token is kept for OnDisable to remove the subscription by.
    if (ShipChooser* c = chooser.Get()) screenToken = c->OnScreenChanged.Subscribe([this] { HandleScreenChanged(); });
}

void TitleSplashView::OnDisable() {
    if (ShipChooser* c = chooser.Get()) c->OnScreenChanged.Unsubscribe(&screenToken);
}

bool TitleSplashView::OnTitle() const {
    const ShipChooser* c = chooser.Get();
    return c && c->Screen() == ChooserScreen::Title;
}

void TitleSplashView::HandleScreenChanged() {
    const bool title = OnTitle();
    // Only the step onto the title restarts the timeline; a change event that arrives while the
    // page is still Title leaves it running.
    if (title && !wasTitle) sequence.Begin();
    wasTitle = title;
}

void TitleSplashView::Advance() {
    if (!OnTitle()) return;
    sequence.Advance();
    // From the idle title the first call only starts the fade, so the page is left on the next
    // one.
    if (sequence.IsFinished()) chooser->LeaveTitle();
}

void TitleSplashView::Skip() {
    if (!OnTitle()) return;
    sequence.Skip();
    chooser->LeaveTitle();
}

void TitleSplashView::Update() {
    ui.Sample();
    if (!OnTitle()) return;
    // Unscaled time keeps the title moving whatever the game's time scale is. The step comes
    // before the guide check below, so an open guide blocks the keys but not the clock.
    sequence.Update(Engine::Time::UnscaledDeltaTime());
    // The sequence's own Update never finishes it, since the crawl loops; this catches one already
    // finished while the page is still Title.
    if (sequence.IsFinished()) {
        chooser->LeaveTitle();
        return;
    }
    const Engine::Keyboard* k = Engine::Keyboard::Current();
    if (!k || SwatchGuide::IsOpen()) return;
    using Engine::Key;
    if (k->WasPressedThisFrame(Key::Escape))
        Skip();
    else if (k->WasPressedThisFrame(Key::Enter) || k->WasPressedThisFrame(Key::NumpadEnter) ||
             k->WasPressedThisFrame(Key::Space))
        Advance();
}

// Replays the generator from the seed, one x and one y per star, so star 2 is the third pair
// drawn. DrawTitle must draw its values in the same order for the positions to agree.
Vec2 TitleSplashView::StarPosition(int i, float width, float height) {
    Engine::EffectRandom r(StarSeed);
    Vec2 p{0, 0};
    for (int k = 0; k <= i; ++k) {
        p.x = r.Value() * width;
        p.y = r.Value() * height;
    }
    return p;
}

// The numbers repeat those in DrawButtons, as GuideRect's do, so a button moved there must be
// moved here too.
Rect TitleSplashView::GoOnRect() {
    ui.Refresh();
    const float u = ui.Unit;
    const Rect& A = ui.Area;
    return {A.x + A.width - 34 * u, A.y + A.height - 9 * u, 31 * u, 6.5f * u};
}

Rect TitleSplashView::GuideRect() {
    ui.Refresh();
    const float u = ui.Unit;
    return {ui.Area.x + 3 * u, ui.Area.y + 2 * u, 26 * u, 5 * u};
}

void TitleSplashView::OnGUI() {
    if (!OnTitle()) return;
    Gui::SetDepth(Depth);
    ui.BeginFrame();
    ui.Backdrop();
    const TitlePhase phase = sequence.Phase();
    // The crawl goes first so that during the fade the title art thins out on top of it.
    if (phase != TitlePhase::Title && sequence.CrawlAlpha() > 0) DrawCrawl(sequence.CrawlAlpha());
    if ((phase == TitlePhase::Title || phase == TitlePhase::Fade) && sequence.ArtAlpha() > 0) DrawTitle(sequence.ArtAlpha());
    // The press goes on even when it lands on a button, which then acts as well.
    const bool advance = ui.LeftPressed && sequence.Phase() == TitlePhase::Title;
    DrawButtons();
    // The press was noted before the buttons ran, because one of them may change the phase or
    // leave the page. Testing the page again keeps a press on the go-on button from advancing a
    // title already left.
    if (advance && OnTitle()) Advance();
    ui.EndFrame();
    if (auto* guide = GetComponent<SwatchGuide>()) guide->DrawOverlay();
}

void TitleSplashView::DrawCrawl(float a) {
    const float u = ui.Unit, W = Gui::ScreenWidth(), H = Gui::ScreenHeight();
    const float h = 3.6f * u;
    const int size = Engine::Mathf::RoundToIntHalfEven(2.9f * u);
    if (headingFor != size) {
        heading = ui.Bold;
        heading.alignment = Engine::TextAnchor::MiddleCenter;
        heading.fontSize = size;
        headingFor = size;
    }
    const auto& lines = TitleSequence::RulesLines;
    // Set before the early return below, so passes that build no geometry update it too. The 51
    // rows of 3.6 units plus 100 make 283.6, by which point the last row has left the top of a
    // screen up to 100 units high.
    sequence.CrawlLength = 3.6f * static_cast<float>(lines.size()) + 100;
    if (!Gui::BuildsGeometry()) return;
    const float top = H - u * sequence.CrawlOffset();
    for (size_t i = 0; i < lines.size(); ++i) {
        const float y = top + h * static_cast<float>(i);
        // Rows wholly outside the screen are skipped before any text work.
        if (y < -h || y > H) continue;
        std::string_view text = lines[i];
        const bool isHeading = !text.empty() && text[0] == '#';
        if (isHeading) text = text.substr(std::min<size_t>(2, text.size()));
        if (text.empty()) continue;
        // Opacity ramps over 8 units at both the top and bottom edges: a row 4 units below the top
        // gets 0.5.
        const float f = Clamp01(std::min(y, H - y - h) / (8 * u));
        const Color colour = isHeading ? ui.accentColor : text.rfind("PRESS", 0) == 0 ? ui.goodColor : ui.textColor;
        const Engine::GuiStyle& style = isHeading ? heading : ui.Centered;
        // Two quarter-strength copies, shifted a little left and right, put a soft glow under the
        // sharp text.
        ui.Tinted({-0.25f * u, y, W, h}, text, style, WithAlpha(colour, f * a * 0.25f));
        ui.Tinted({0.25f * u, y, W, h}, text, style, WithAlpha(colour, f * a * 0.25f));
        ui.Tinted({0, y, W, h}, text, style, WithAlpha(colour, f * a));
    }
}

void TitleSplashView::DrawTitle(float a) {
    if (!Gui::BuildsGeometry()) return;
    const float u = ui.Unit, W = Gui::ScreenWidth(), H = Gui::ScreenHeight();
    const float t = static_cast<float>(Engine::Time::RealtimeSinceStartup());
    if (const Engine::Texture* art = titleArt.Get()) {
        const float aspect = static_cast<float>(art->Width()) / std::max(1.0f, static_cast<float>(art->Height()));
        const Color before = Gui::GetColor();
        Gui::SetColor({1, 1, 1, a});
        Gui::DrawTexture(TitleSequence::FitRect({0, 0, W, H}, aspect), art);
        Gui::SetColor(before);
    } else {
        // The stars stay in place: the same seed anew on every draw, from a generator of
        // the title's own (the shared one belongs to the simulation).
        stars.Reseed(StarSeed);
        for (int i = 0; i < StarCount; ++i) {
            const float x = stars.Value() * W;
            const float y = stars.Value() * H;
            // The sine is mapped to 0.3 to 0.9 before the title's own opacity is applied, so no
            // star goes out fully; adding i puts the stars out of step.
            const float alpha = ((std::sin(2 * t + static_cast<float>(i)) * 0.5f + 0.5f) * 0.6f + 0.3f) * a;
            PointerUi::Fill({x, y, 0.35f * u, 0.35f * u}, {1, 1, 1, alpha});
        }
        const int size = Engine::Mathf::RoundToIntHalfEven(15 * u);
        if (wordmarkFor != size) {
            wordmark = ui.Title;
            wordmark.bold = true;
            wordmark.fontSize = size;
            wordmarkFor = size;
        }
        ui.Tinted({0.8f * u, 0.3f * H + 0.8f * u, W, 14 * u}, Wordmark, wordmark, WithAlpha(ui.shadowColor, a));
        ui.Tinted({0, 0.3f * H, W, 14 * u}, Wordmark, wordmark, {0.78f, 0.9f, 1.0f, a});
        ui.Tinted({0, H - 9 * u, W, 5 * u}, CreditLine, ui.Big, WithAlpha(ui.accentColor, a));
    }
    // Shown for 0.8 s of every 1.2 s, and dropped as soon as the fade begins.
    if (sequence.Phase() == TitlePhase::Title && std::fmod(t, 1.2f) < 0.8f) {
        ui.Tinted({0.3f * u, H - 21.3f * u, W, 5 * u}, "PRESS START", ui.Big, ui.shadowColor);
        ui.Tinted({0, H - 21.6f * u, W, 5 * u}, "PRESS START", ui.Big, ui.textColor);
    }
}

void TitleSplashView::DrawButtons() {
    const float u = ui.Unit;
    const Rect A = ui.Area;
    const ShipChooser* c = chooser.Get();
    const char* goOn = c && c->HasLobby() ? "LOBBY" : "SHIPYARD";
    // Calls Skip, not Advance, so one press leaves the title from any phase.
    if (ui.Button({A.x + A.width - 34 * u, A.y + A.height - 9 * u, 31 * u, 6.5f * u}, goOn, true, false,
                  "Enter, Space or Esc also work."))
        Skip();
    if (auto* guide = GetComponent<SwatchGuide>();
        guide && ui.Button({A.x + 3 * u, A.y + 2 * u, 26 * u, 5 * u}, SwatchGuide::ButtonLabel, true, false,
                           SwatchGuide::ButtonHint))
        guide->Show();
    if (GameQuit::Available() && ui.Button({A.x + A.width - 25 * u, A.y + 2 * u, 22 * u, 5 * u}, GameQuit::Label, true,
                                           false, "Close Orlevan. Alt+F4 also works."))
        GameQuit::Request();
    // Availability is tested first, so where switching is not offered the button is not even
    // drawn. It ends one unit left of the quit button.
    if (GameDisplay::Available() &&
        ui.Button({A.x + A.width - 50 * u, A.y + 2 * u, 24 * u, 5 * u}, GameDisplay::Label(), true, false, GameDisplay::Hint))
        GameDisplay::Toggle();
    const bool touch = MobileTouchHUD::TouchUi();
    const char* hint = sequence.Phase() == TitlePhase::Title ? (touch ? "TAP TO START" : "PRESS ENTER, SPACE OR CLICK")
                                                             : (touch ? "TAP THE BUTTON TO GO ON" : "ENTER: SHIPYARD");
    ui.Tinted({A.x + 3 * u, A.y + A.height - 8 * u, 60 * u, 4 * u}, hint, ui.Small, ui.dimTextColor);
}

}  // namespace Tessaron::Core
