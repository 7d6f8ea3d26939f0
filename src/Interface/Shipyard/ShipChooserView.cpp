// The Shipyard screen's wiring, keys, pause state and its ship-picking page. The pilot cards
// are in PilotCard.cpp, the texts and rules without drawing in ShipyardTexts.cpp.
#include "Interface/Shipyard/ShipChooserView.h"

#include <algorithm>

#include "Dynamics/Planet/PlanetCatalog.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Input/Keyboard.h"
#include "Engine/Render/Gui.h"
#include "Interface/ChatView.h"
#include "Interface/Front/LobbyView.h"
#include "Interface/Front/SwatchGuide.h"
#include "Interface/GameDisplay.h"
#include "Interface/GameQuit.h"
#include "Interface/MobileScreen.h"
#include "Interface/MobileTouchHUD.h"
#include "Match/BanterLink.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Net/NetMatchSync.h"
#include "Net/NetSession.h"
#include "VoxelSystem/ShipAssembly.h"
#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/ShipPresets.h"

namespace Tessaron::Core {

using Engine::Rect;
using VoxelSystem::ShipPresets;

namespace {

// The strip's loops cast 0 to 3 straight to StartTier, so this count, the enum's order and the
// size of the layout's tiers array have to change together.
constexpr int TierCount = 4;

// Counts bytes, not letters. Text of exactly limit bytes passes unchanged.
std::string Cut(std::string text, size_t limit) {
    if (text.size() > limit) text.resize(limit);
    return text;
}

// Indexed by the AiDifficulty value, 0 to 2, as is LevelHints below. Reordering one of the three
// without the others would put a wrong name or hint on a button.
const char* const LevelNames[3] = {"EASY", "NORMAL", "HARD"};
const char* const LevelHints[3] = {"Easy: the computer misses a lot and fires in slow bursts.",
                                   "Normal: a fair fight. Some scatter, steady bursts.",
                                   "Hard: tight aim and a fast trigger."};

}  // namespace

// ---- Making and wiring ---------------------------------------------------------------------

void ShipChooserView::Awake() {
    chooser = GetComponent<ShipChooser>();
    // Cleared first so that a second run does not list the classes twice. The names keep the order
    // of ShipPresets::All, so an index here is also an index into that list.
    classNames.clear();
    for (VoxelSystem::ShipArchetype a : ShipPresets::All) classNames.push_back(VoxelSystem::ArchetypeName(a));
    // "Any" takes slot 0, which shifts the classes by one: option 1 is classNames[0], option 2 is
    // classNames[1].
    randomOptions.assign(1, "Any");
    randomOptions.insert(randomOptions.end(), classNames.begin(), classNames.end());
    if (isoCells.capacity() < IsoCellCapacity) isoCells.reserve(IsoCellCapacity);
    if (ShipChooser* c = Chooser()) assembly.Attach(ui, *c);
}

// Undoes the Attach made in Awake. The event subscriptions have a shorter life and belong to
// OnEnable and OnDisable.
void ShipChooserView::OnDestroy() { assembly.Detach(); }

// Both handlers capture this, so the tokens are kept for OnDisable to take the subscriptions back
// before the view is gone.
void ShipChooserView::OnEnable() {
    if (ShipChooser* c = Chooser()) {
        selectionToken = c->OnSelectionChanged.Subscribe([this](int pilot) { HandleSelectionChanged(pilot); }, this);
        screenToken = c->OnScreenChanged.Subscribe([this] { HandleScreenChanged(); }, this);
    }
}

void ShipChooserView::OnDisable() {
    // Comes before the chooser test, so the clock runs again even if there is no chooser left. A
    // view disabled while paused would otherwise leave the time scale at 0.
    LeavePause();
    if (ShipChooser* c = Chooser()) {
        c->OnSelectionChanged.Unsubscribe(&selectionToken);
        c->OnScreenChanged.Unsubscribe(&screenToken);
    }
}

// Only raises the pilot's dirty flag; nothing is rebuilt inside the event. An index without an
// entry in pilots is ignored, which covers an event that arrives before the list is filled.
void ShipChooserView::HandleSelectionChanged(int pilot) {
    if (pilot >= 0 && pilot < static_cast<int>(pilots.size())) pilots[static_cast<size_t>(pilot)].dirty = true;
}

void ShipChooserView::HandleScreenChanged() {
    // The pause card is drawn on the Hidden page alone, so a pause carried to another page would
    // leave time stopped with no RESUME button in reach.
    LeavePause();
    // The press that changed the page does not land on the new one, whose panels reveal anew.
    ui.SuppressPress();
    ui.RestartReveal();
}

Net::NetMatchSync* ShipChooserView::OnlineSync() {
    // Looked up on first use and tried again on each call until it is found. The result can be
    // null, and the callers here test for that.
    if (!onlineSync) onlineSync = GetComponent<Net::NetMatchSync>();
    return onlineSync.Get();
}

// ---- Pause ---------------------------------------------------------------------------------

void ShipChooserView::SetPaused(bool value) {
    // The flag means that the card is showing, not that time has stopped. Pausing an online duel
    // sets paused to true yet writes a time scale of 1.
    paused = value;
    const ShipChooser* c = Chooser();
    // Only an offline duel stops: online, or sparring with the room open, the duel runs on.
    const bool freeze = value && c && !c->IsOnline() && !c->IsSparring();
    Engine::Time::SetTimeScale(freeze ? 0.0f : 1.0f);
    // The click that opened or closed the card is used up here, so it cannot also land on a button
    // that now lies under the pointer.
    ui.SuppressPress();
}

void ShipChooserView::LeavePause() {
    // Returns before touching the clock when nothing is paused, so OnDisable, a page change and
    // LeaveDuel can each call this without checking first.
    if (!paused) return;
    paused = false;
    Engine::Time::SetTimeScale(1.0f);
}

void ShipChooserView::TogglePause() {
    // The pause exists only while a duel is flown, which is the Hidden screen. On the other pages
    // this call does nothing.
    const ShipChooser* c = Chooser();
    if (!c || c->Screen() != ChooserScreen::Hidden) return;
    // A challenger waiting for the host's open room is taken into the Shipyard instead.
    if (!paused)
        if (LobbyView* lobby = GetComponent<LobbyView>(); lobby && lobby->ProceedIfChallenger()) return;
    // The lobby is asked only on the way into a pause; resuming comes straight here.
    SetPaused(!paused);
}

// ---- Keys ----------------------------------------------------------------------------------

ShipChooserView::EscapeAction ShipChooserView::EscapeFor(ChooserScreen page, const EscapeContext& c) {
    // The order of these tests is the order of precedence. While the guide is open or chat is
    // being typed, Esc is not the page's key. chatJustClosed covers the press that has just shut
    // the chat, which would otherwise also pause the duel.
    if (!c.keyboard || c.guideOpen || c.chatTyping || c.chatJustClosed) return EscapeAction::None;
    // Has to stand before the Hidden test: arranging is started from the pause card, on that same
    // page, and Esc would toggle the pause instead of ending the arranging.
    if (c.arranging) return EscapeAction::EndArrange;
    // Tested before online, so a player in an online duel still gets the pause card. For example,
    // Hidden with online true gives TogglePause, while Chooser with online true gives None on the
    // next line.
    if (page == ChooserScreen::Hidden) return EscapeAction::TogglePause;
    if (c.online && page == ChooserScreen::Chooser) return EscapeAction::None;
    if (page == ChooserScreen::Assembly) return EscapeAction::CloseAssembly;
    // Touch devices step back to the lobby from the ship-picking page, but not while sparring,
    // when a room is still open.
    if (c.mobile && page == ChooserScreen::Chooser && c.hasLobby && !c.sparring) return EscapeAction::ShowLobby;
    return EscapeAction::None;
}

void ShipChooserView::HandleKeys() {
    ShipChooser* c = Chooser();
    const Engine::Keyboard* keyboard = Engine::Keyboard::Current();
    // Past this point the key is known to be down, which is why the context can state keyboard as
    // true. The rest of the context is gathered only in a frame where Esc was pressed.
    if (!c || !keyboard || !keyboard->WasPressedThisFrame(Engine::Key::Escape)) return;
    EscapeContext context;
    context.keyboard = true;
    context.guideOpen = SwatchGuide::IsOpen();
    context.chatTyping = ChatView::IsTyping();
    context.chatJustClosed = ChatView::JustClosed();
    context.arranging = MobileTouchHUD::Arranging();
    context.online = c->IsOnline();
    context.mobile = MobileScreen::IsMobile();
    context.hasLobby = c->HasLobby();
    context.sparring = c->IsSparring();
    switch (EscapeFor(c->Screen(), context)) {
        case EscapeAction::EndArrange: MobileTouchHUD::EndArrange(); break;
        case EscapeAction::TogglePause: TogglePause(); break;
        case EscapeAction::CloseAssembly: c->CloseAssembly(); break;
        case EscapeAction::ShowLobby: c->ShowLobby(""); break;
        case EscapeAction::None: break;
    }
}

void ShipChooserView::Update() {
    ui.Sample();
    // The build grid answers its own keys, Esc among them.
    assembly.FrameStep();
    if (ShipChooser* c = Chooser(); c && c->Screen() != ChooserScreen::Assembly) HandleKeys();
}

// ---- The interface pass --------------------------------------------------------------------

void ShipChooserView::OnGUI() {
    ShipChooser* c = Chooser();
    // The drawing methods below, and LeaveDuel through the pause card, use Chooser() without a
    // test of their own and rely on this return.
    if (!c) return;
    Engine::Gui::SetDepth(-100);
    ui.BeginFrame();
    switch (c->Screen()) {
        case ChooserScreen::Chooser: DrawChooser(); break;
        case ChooserScreen::Assembly: DrawAssembly(); break;
        case ChooserScreen::Hidden: DrawHidden(); break;
        // These two pages draw nothing here but still pass through EndFrame and the guide overlay
        // below.
        case ChooserScreen::Title:
        case ChooserScreen::Lobby: break;
    }
    // Reached whichever page was drawn, so BeginFrame has its partner. The screen is asked for
    // again below because a button on the page may have changed it during this pass.
    ui.EndFrame();
    // Over the page, in this order: the chat on the ship-picking and build grid pages, then
    // the picture guide on every page.
    if (c->Screen() == ChooserScreen::Chooser || c->Screen() == ChooserScreen::Assembly)
        if (ChatView* chat = GetComponent<ChatView>()) chat->DrawOverlay();
    if (SwatchGuide* guide = GetComponent<SwatchGuide>()) guide->DrawOverlay();
}

void ShipChooserView::DrawAssembly() { assembly.Draw(); }

// ---- Geometry ------------------------------------------------------------------------------

ShipChooserView::ChooserLayout ShipChooserView::LayoutChooser(float u, const Rect& A, int n) {
    // Works from its arguments alone: u is the length of one interface unit, A the area to fill
    // and n the number of pilot cards. Drawing and the Rect getters both use it, so a button is
    // drawn exactly where a getter reports it.
    ChooserLayout l;
    l.guide = {A.x + 2 * u, A.y + 1.5f * u, 26 * u, 5 * u};
    l.lobby = {A.x + 30 * u, A.y + 1.5f * u, 26 * u, 5 * u};
    l.quit = {A.x + A.width - 24 * u, A.y + 1.5f * u, 22 * u, 5 * u};
    // Placed from the quit button: 25 units to its left and 24 wide, which leaves a gap of 1 unit.
    l.display = {l.quit.x - 25 * u, l.quit.y, 24 * u, l.quit.height};
    const float cx = A.x + 2 * u, cw = A.width - 4 * u;
    const Rect S{cx, A.y + 11.2f * u, cw, 5 * u};
    l.strip = S;
    const float y = S.y + 0.6f * u, h = S.height - 1.2f * u;
    // Four tiers share the left half of the strip, less 24 units, and each gives up 0.6 for its
    // gap. On a strip 156 units wide that is (78 - 24) / 4 - 0.6 = 12.9 units; the cap is 13.
    const float bw = std::min(13 * u, (0.5f * S.width - 24 * u) / TierCount - 0.6f * u);
    // The first 20 units hold the START TIER caption, which ends at 19.5.
    float x = S.x + 20 * u;
    for (int t = 0; t < TierCount; ++t, x += bw + 0.6f * u) l.tiers[static_cast<size_t>(t)] = {x, y, bw, h};
    // x1 is where the tiers end, and the 17 units after it hold the AI LEVEL caption.
    // DrawSettingsStrip finds x1 again by taking 17 units off the first level button, so the two
    // numbers must agree.
    const float x1 = x, x2 = x1 + 17 * u;
    // Three levels share what is left after a margin of 1.5 and 38 units kept for the planet. With
    // the 156-unit strip, x2 is 91, so each gets (156 - 91 - 1.5 - 38) / 3 - 0.6 = 7.9 units.
    const float dw = std::min(12 * u, (S.x + S.width - x2 - 1.5f * u - 38 * u) / 3 - 0.6f * u);
    x = x2;
    for (int i = 0; i < 3; ++i, x += dw + 0.6f * u) l.levels[static_cast<size_t>(i)] = {x, y, dw, h};
    // The 12.5 units hold the PLANET caption, and DrawSettingsStrip subtracts the same number. In
    // the 156-unit example x is 116.5 here and px is 129, which leaves the button 25.5 units.
    const float px = x + 12.5f * u;
    l.planet = {px, y, std::max(12 * u, S.x + S.width - px - 1.5f * u), h};
    l.bar = {cx, A.y + A.height - 12 * u, cw, 10 * u};
    const Rect& B = l.bar;
    l.status = {B.x, B.y - 3.4f * u, B.width, 3 * u};
    // The split of 0.36 with a gap of 2 units is repeated where DrawBar calls DrawOnlineBar.
    // Change both, or the buttons will shift between offline and online play.
    l.randomize = {B.x, B.y, 0.36f * B.width, B.height};
    l.launch = {B.x + 0.36f * B.width + 2 * u, B.y, 0.64f * B.width - 2 * u, B.height};
    if (n >= 1) {
        const float k = n >= 2 ? static_cast<float>(n) : 1.0f;
        // n cards have n - 1 gaps of 2 units between them. Two cards in a width of 156 units get
        // (156 - 2) / 2 = 77 each, and the second starts 79 units after the first.
        const float w = (cw - 2 * u * static_cast<float>(n - 1)) / k;
        const float top = A.y + 17.4f * u;
        for (int i = 0; i < n; ++i) l.cards.push_back({cx + (w + 2 * u) * static_cast<float>(i), top, w, B.y - 3.6f * u - top});
    }
    return l;
}

ShipChooserView::PauseLayout ShipChooserView::LayoutPause(float u, const Rect& A, float W, int rows) {
    PauseLayout l;
    // The height follows the row count: 9.5 units for the title, 7.6 per row, and the rest below.
    // With 5 rows the card is 49.5 units high, and the last row ends at 45.9.
    l.card = {W / 2 - 26 * u, A.y + 0.1f * A.height, 52 * u, 11.5f * u + 7.6f * u * static_cast<float>(rows)};
    for (int k = 0; k < rows; ++k)
        l.rows.push_back({(W - 40 * u) / 2, l.card.y + 9.5f * u + 7.6f * u * static_cast<float>(k), 40 * u, 6 * u});
    return l;
}

Rect ShipChooserView::GuideRect() {
    // Refreshed before Unit and Area are read, since the caller may ask outside the drawing pass.
    // Zero pilots is enough, as the header does not depend on the cards.
    ui.Refresh();
    return LayoutChooser(ui.Unit, ui.Area, 0).guide;
}

Rect ShipChooserView::QuitRect() {
    ui.Refresh();
    return LayoutChooser(ui.Unit, ui.Area, 0).quit;
}

Rect ShipChooserView::PauseRect() {
    ui.Refresh();
    // Measured from the screen's safe area rather than ui.Area. DrawMatchHint draws its button
    // with this same rectangle.
    const Rect safe = MobileScreen::SafeGui();
    const float u = ui.Unit;
    return {safe.x + 1.5f * u, safe.y + 1.5f * u, 15 * u, 6 * u};
}

// ---- The ship-picking page -----------------------------------------------------------------

void ShipChooserView::DrawChooser() {
    ShipChooser* c = Chooser();
    EnsurePlayerText();
    ui.Backdrop();
    const float u = ui.Unit;
    const Rect& A = ui.Area;
    const int n = c->PlayerCount();
    const ChooserLayout l = LayoutChooser(u, A, n);

    ui.FadeIn(0, 0.4f);
    const Color f = ui.frameColor;
    // The title is drawn twice: a faint copy in the frame colour, then the white one 0.12 units to
    // the left, so the copy shows as a soft edge.
    ui.Tinted({A.x, A.y + 0.8f * u, A.width, 6.5f * u}, "SHIPYARD", ui.Title, {f.r, f.g, f.b, 0.3f});
    ui.Tinted({A.x - 0.12f * u, A.y + 0.8f * u, A.width, 6.5f * u}, "SHIPYARD", ui.Title, {1, 1, 1, 1});
    ui.Tinted({A.x, A.y + 7.4f * u, A.width, 2.6f * u}, "PICK A SHIP FOR EACH PILOT, SET THE MATCH, THEN LAUNCH",
              ui.Centered, ui.dimTextColor);
    if (SwatchGuide* guide = GetComponent<SwatchGuide>();
        guide && ui.Button(l.guide, SwatchGuide::ButtonLabel, true, false, SwatchGuide::ButtonHint))
        guide->Show();
    // Not offered online, where LEAVE MATCH in the strip is the way out and also ends the session.
    if (c->HasLobby() && !c->IsOnline() &&
        ui.Button(l.lobby, "BACK TO LOBBY", true, false, "Go back to the lobby to host or join a match."))
        c->ShowLobby("");
    if (GameQuit::Available() && ui.Button(l.quit, GameQuit::Label, true, false, "Close Orlevan. Alt+F4 also works."))
        GameQuit::Request();
    if (GameDisplay::Available() && ui.Button(l.display, GameDisplay::Label(), true, false, GameDisplay::Hint))
        GameDisplay::Toggle();
    ui.EndFade();

    ui.FadeIn(0.1f, 0.3f);
    // Online there is no choice of tier or AI level. The planet button moves into the online
    // strip, for the host alone.
    if (c->IsOnline())
        DrawOnlineStrip(l.strip);
    else
        DrawSettingsStrip(l);
    ui.EndFade();

    // The last argument marks the opponent's card. For seat 0 online, card 0 gets false and card 1
    // true; offline every card gets false.
    for (int i = 0; i < static_cast<int>(l.cards.size()); ++i)
        DrawPlayerPanel(i, l.cards[static_cast<size_t>(i)], c->IsOnline() && i != c->OnlineSeat());

    ui.FadeIn(0.55f, 0.3f);
    DrawBar(l);
    ui.EndFade();
}

void ShipChooserView::DrawSettingsStrip(const ChooserLayout& l) {
    ShipChooser* c = Chooser();
    const float u = ui.Unit;
    const Rect& S = l.strip;
    ui.Card(S, ui.panelColor, ui.slateEdgeColor, 0.9f * u, 0.2f);
    const MatchProgression* progression = c->Progression();
    // Stands in when there is no progression. It must live as long as the reference below, which
    // may be bound to it.
    const ProgressionRules defaults;
    const ProgressionRules& rules = progression ? progression->Rules() : defaults;
    // Built once and then kept, because the count matches from there on. Code that changes the
    // rules has to clear tierLabels for new labels to appear; the credits in the hints are read
    // afresh on each draw.
    if (static_cast<int>(tierLabels.size()) != TierCount) {
        tierLabels.clear();
        for (int t = 0; t < TierCount; ++t) tierLabels.push_back(TierLabel(static_cast<StartTier>(t), rules));
    }
    ui.selectionTint = ui.frameColor;
    const float y = S.y + 0.6f * u, h = S.height - 1.2f * u;
    ui.Tinted({S.x + 1.5f * u, y, 18 * u, h}, "START TIER", ui.Bold, ui.accentColor);
    for (int t = 0; t < TierCount; ++t) {
        const auto tier = static_cast<StartTier>(t);
        const Rect& r = l.tiers[static_cast<size_t>(t)];
        std::string hint = (tier == StartTier::Open ? std::string("Open") : "Tier " + std::to_string(t + 1)) +
                           ": every ship starts with " + std::to_string(rules.CreditsFor(tier)) +
                           " credits. Picking a tier restarts the game.";
        if (tier == StartTier::Tier1) hint += " Small ships first; grow them with salvage.";
        if (tier == StartTier::Open) hint += " Plenty to build and test anything.";
        if (ui.Button(r, tierLabels[static_cast<size_t>(t)], true, c->Tier() == tier, hint.c_str())) c->SetStartTier(tier);
    }
    const float x1 = l.levels[0].x - 17 * u;
    ui.Tinted({x1 + 2 * u, y, 16 * u, h}, "AI LEVEL", ui.Bold, ui.accentColor);
    for (int i = 0; i < 3; ++i) {
        const auto level = static_cast<Dynamics::AiDifficulty>(i);
        if (ui.Button(l.levels[static_cast<size_t>(i)], LevelNames[i], true, c->Difficulty() == level, LevelHints[i]))
            c->SetDifficulty(level);
    }
    const float x3 = l.planet.x - 12.5f * u;
    ui.Tinted({x3 + 1.5f * u, y, 11 * u, h}, "PLANET", ui.Bold, ui.accentColor);
    PlanetButton(l.planet);
}

bool ShipChooserView::PlanetButton(const Rect& r) {
    ShipChooser* c = Chooser();
    // A negative choice means the planet rotates from round to round. Zero and above is cast
    // directly to a PlanetArchetype.
    const int choice = c->PlanetChoice();
    std::string hint;
    if (choice < 0) {
        hint = "Rotate: every round is on a different world (terrestrial, gas giant, neutron star, reflective, "
               "volcanic). Click to keep one kind.";
    } else {
        const auto kind = static_cast<Dynamics::PlanetArchetype>(choice);
        std::string rule = Dynamics::PlanetCatalog::RuleOf(kind);
        // The rule is lowered because it follows the name in mid-sentence. Only A to Z change,
        // whatever the locale, and other bytes stay as they are.
        std::transform(rule.begin(), rule.end(), rule.begin(),
                       [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; });
        hint = std::string(Dynamics::PlanetCatalog::NameOf(kind)) + ": " + rule + ". Click for the next kind.";
    }
    const bool pressed = ui.Button(r, MatchManager::PlanetChoiceName(choice), true, false, hint.c_str());
    if (pressed) c->CyclePlanet(1);
    return pressed;
}

void ShipChooserView::DrawOnlineStrip(const Rect& S) {
    ShipChooser* c = Chooser();
    const float u = ui.Unit;
    ui.Card(S, ui.panelColor, ui.slateEdgeColor, 0.9f * u, 0.2f);
    Net::NetSession* session = Net::NetSession::Instance();
    const Net::NetMatchSync* sync = OnlineSync();
    // Without a sync component both sides count as not ready and are shown as BUILDING.
    const bool localReady = sync && sync->LocalReady(), remoteReady = sync && sync->RemoteReady();
    const std::string opponent = session && !session->OpponentHandle().empty() ? session->OpponentHandle() : "OPPONENT";
    // Seats count from 0 and the text from 1, so seat 0 reads as PILOT 1 (HOST).
    const int seat = c->OnlineSeat();
    // Fitted: a long callsign or the title shrinks rather than runs under its neighbour.
    ui.DrawFitted({S.x + 1.5f * u, S.y, 36 * u, S.height},
              "ONLINE DUEL  -  YOU ARE PILOT " + std::to_string(seat + 1) + (seat == 0 ? " (HOST)" : ""), ui.Bold,
              ui.accentColor);
    ui.DrawFitted({S.x + 41.5f * u, S.y, 22 * u, S.height}, std::string("YOU: ") + (localReady ? "READY" : "BUILDING"),
              ui.Label, localReady ? ui.goodColor : ui.warnColor);
    // The guest has no planet button and gets a fixed 30 units. The host's text must stop 1 unit
    // short of that button: on a 156-unit strip, 104 - 61.5 - 1 = 41.5 units, and never under 8.
    const float w = seat != 0 ? 30 * u : std::max(8 * u, (S.x + S.width - 52 * u) - (S.x + 61.5f * u) - u);
    ui.DrawFitted({S.x + 61.5f * u, S.y, w, S.height}, opponent + ": " + (remoteReady ? "READY" : "BUILDING"), ui.Label,
              remoteReady ? ui.goodColor : ui.warnColor);
    ui.selectionTint = ui.frameColor;
    const float y = S.y + 0.6f * u, h = S.height - 1.2f * u;
    if (seat == 0) PlanetButton({S.x + S.width - 52 * u, y, 26 * u, h});
    // The session is tested after the button, so the button is drawn even when there is no session
    // to leave.
    if (ui.Button({S.x + S.width - 24 * u, y, 22.5f * u, h}, "LEAVE MATCH", true, false,
                  "Disconnect and go back to the lobby.") &&
        session)
        session->Leave("YOU LEFT THE MATCH.", true);
}

void ShipChooserView::DrawBar(const ChooserLayout& l) {
    ShipChooser* c = Chooser();
    const float u = ui.Unit;
    const Rect& B = l.bar;
    // The hint offered by the header, the strip or a card (all drawn before the bar) wins.
    std::string status = ui.Hint();
    Color color = ui.textColor;
    // Fetched even when a hint hides it from the status line, because the disabled launch button
    // shows it as its own hint.
    const std::string blocker = FirstBlocker();
    if (status.empty() && !blocker.empty()) {
        status = blocker;
        color = ui.badColor;
    } else if (status.empty()) {
        const MatchProgression* p = c->Progression();
        // The sum is compared before the && applies, so the progress line appears once a set or a
        // round has been counted. A missing progression falls through to the plain text.
        status = p && p->SetsCompleted() + p->RoundsInSet() > 0
                     ? SetProgressLine(p)
                     : "Both ships are ready. LAUNCH DUEL starts the fight. Esc returns here.";
        color = ui.goodColor;
    }
    ui.Tinted(l.status, Cut(status, StatusLimit), ui.Centered, color);
    if (c->IsOnline()) {
        DrawOnlineBar(B, 0.36f * B.width, 2 * u);
        return;
    }
    if (ui.BigButton(l.randomize, "RANDOMIZE", ui.goodColor, true,
                     "Rolls a brand new ship for both pilots from scratch, within their credits. Use the buttons on "
                     "each ship to roll one pilot."))
        c->RandomizeBoth();
    const bool can = c->CanLaunch();
    if (ui.BigButton(l.launch, "LAUNCH DUEL", can ? ui.frameColor : ui.disabledColor, can,
                     can ? "Start the duel." : blocker.c_str()))
        c->Launch();
}

void ShipChooserView::DrawOnlineBar(const Rect& B, float rw, float g) {
    ShipChooser* c = Chooser();
    const int seat = c->OnlineSeat();
    const VoxelSystem::BlueprintReport* report = c->GetReport(seat);
    // A missing report counts as not legal, so READY stays disabled until there is a report that
    // passes.
    const bool legal = report && report->IsLegal();
    Net::NetMatchSync* sync = OnlineSync();
    const bool waiting = sync && sync->LocalReady();
    // Locked while the player is marked ready, so the ship cannot be rolled again under that
    // promise. Cancelling READY unlocks it.
    if (ui.BigButton({B.x, B.y, rw, B.height}, "RANDOMIZE", ui.goodColor, !waiting,
                     "Rolls a new ship for you from scratch, within your credits."))
        c->Randomize(seat);
    const std::string blocker = FirstBlocker();
    const Color color = waiting ? ui.warnColor : legal ? ui.frameColor : ui.disabledColor;
    // Waiting alone is enough to enable the button, so READY can be withdrawn whatever the report
    // says. The click sends the opposite of the present state: waiting gives SetReady(false).
    if (ui.BigButton({B.x + rw + g, B.y, B.width - rw - g, B.height},
                     waiting ? "READY - WAITING (CLICK TO CANCEL)" : "READY", color, legal || waiting,
                     legal ? "Tell your opponent you are ready. The host starts the duel when both of you are."
                           : blocker.c_str()) &&
        sync)
        sync->SetReady(!waiting);
}

std::string ShipChooserView::FirstBlocker() const {
    const ShipChooser* c = Chooser();
    if (!c) return {};
    std::vector<const VoxelSystem::BlueprintReport*> reports;
    // Kept in pilot order, with null entries left in, so the overload that judges the list has to
    // cope with a pilot who has no report.
    for (int p = 0; p < c->PlayerCount(); ++p) reports.push_back(c->GetReport(p));
    return FirstBlocker(reports);
}

// ---- While a duel is flown -----------------------------------------------------------------

void ShipChooserView::DrawHidden() {
    if (paused)
        DrawPauseCard();
    else
        DrawMatchHint();
}

void ShipChooserView::DrawMatchHint() {
    // Touch players get a button in place of the Esc line, as they may have no such key.
    if (MobileTouchHUD::TouchUi()) {
        if (ui.Button(PauseRect(), "PAUSE", true, "")) TogglePause();
        return;
    }
    const Rect safe = MobileScreen::SafeGui();
    const float u = ui.Unit;
    // The content colour is shared by whatever is drawn next, so the old one is put back after the
    // faint label.
    const Color was = Engine::Gui::GetContentColor();
    Engine::Gui::SetContentColor({1, 1, 1, 0.45f});
    Engine::Gui::Label({safe.x + u, safe.y + safe.height - 4 * u, 40 * u, 3 * u}, "Esc: pause", ui.Small);
    Engine::Gui::SetContentColor(was);
}

void ShipChooserView::DrawPauseCard() {
    ShipChooser* c = Chooser();
    const float u = ui.Unit, W = Engine::Gui::ScreenWidth(), H = Engine::Gui::ScreenHeight();
    PointerUi::Fill({0, 0, W, H}, {0, 0.02f, 0.06f, 0.78f});
    enum class Act { Resume, Leave, Banter, TouchMode, TouchStick, Arrange, Display, Quit };
    struct Row {
        std::string label;
        Color color;
        // A bare pointer, unlike label: the text behind it has to outlive the drawing loop below.
        const char* hint;
        Act act;
    };
    std::vector<Row> rows;
    rows.push_back({"RESUME", ui.goodColor, "Back to the duel. Esc also resumes.", Act::Resume});
    if (c->IsOnline())
        rows.push_back({"LEAVE MATCH", ui.frameColor, "Disconnect and go back to the lobby.", Act::Leave});
    else if (c->IsSparring())
        rows.push_back({"CLOSE ROOM AND LEAVE", ui.frameColor, "Close your open room and go back to the lobby.", Act::Leave});
    else
        rows.push_back({"RETURN TO SHIPYARD", ui.frameColor, "Leave the duel and go back to the Shipyard.", Act::Leave});
    BanterLink* banter = BanterLink::Current();
    if (banter) rows.push_back({banter->Label(), ui.buttonColor, nullptr, Act::Banter});
    // Holds the hint text for as long as the rows point at it. It is hooked up on the next line
    // while the banter row is still the last one, so no row may be pushed in between.
    const std::string banterHint = banter ? banter->Hint() : std::string();
    if (banter) rows.back().hint = banterHint.c_str();
    rows.push_back({MobileTouchHUD::ModeLabel(), ui.buttonColor, MobileTouchHUD::ModeHint, Act::TouchMode});
    if (MobileTouchHUD::Enabled()) {
        rows.push_back({MobileTouchHUD::StickLabel(), ui.buttonColor, MobileTouchHUD::StickHint, Act::TouchStick});
        rows.push_back({MobileTouchHUD::ArrangeLabel, ui.buttonColor, MobileTouchHUD::ArrangeHint, Act::Arrange});
    }
    if (GameDisplay::Available()) rows.push_back({GameDisplay::Label(), ui.buttonColor, GameDisplay::Hint, Act::Display});
    if (GameQuit::Available())
        rows.push_back({GameQuit::Label, ui.buttonColor, "Close Orlevan. Alt+F4 also works.", Act::Quit});

    // Laid out only after the last row is added, since the card's height and l.rows depend on the
    // count.
    const PauseLayout l = LayoutPause(u, ui.Area, W, static_cast<int>(rows.size()));
    const Rect& C = l.card;
    const Color f = ui.frameColor;
    ui.Card(C, {0.04f, 0.08f, 0.14f, 0.97f}, f, 1.2f * u, 0.9f);
    ui.Brackets({C.x + u, C.y + u, C.width - 2 * u, C.height - 2 * u}, {f.r, f.g, f.b, 0.7f}, 2 * u, 2);
    ui.Tinted({C.x, C.y + 1.5f * u, 52 * u, 6.5f * u}, "PAUSED", ui.Title, ui.accentColor);
    // Points into rows, which must not grow from here on, or the pointer would dangle.
    const Row* pressed = nullptr;
    for (size_t k = 0; k < rows.size(); ++k)
        if (ui.BigButton(l.rows[k], rows[k].label, rows[k].color, true, rows[k].hint) && !pressed) pressed = &rows[k];
    // Drawn after the rows, so it can show the hint of the row under the pointer in this same
    // pass.
    ui.Tinted({0, C.y + C.height + 1.5f * u, W, 3 * u}, ui.Hint(), ui.Centered, ui.textColor);
    // Acted on once the whole card is drawn: leaving may take the card away.
    if (!pressed) return;
    switch (pressed->act) {
        case Act::Resume: SetPaused(false); break;
        case Act::Leave: LeaveDuel(); break;
        // The pointer needs no test, because this row exists only when banter was found.
        case Act::Banter: banter->Toggle(); break;
        case Act::TouchMode: MobileTouchHUD::CycleMode(); break;
        case Act::TouchStick: MobileTouchHUD::CycleStick(); break;
        case Act::Arrange: MobileTouchHUD::BeginArrange(); break;
        case Act::Display: GameDisplay::Toggle(); break;
        case Act::Quit: GameQuit::Request(); break;
    }
}

void ShipChooserView::LeaveDuel() {
    ShipChooser* c = Chooser();
    // Restarts the clock before the duel is left, whichever of the three ways out is taken.
    LeavePause();
    // Both network branches need a session. Without one, even an online or sparring duel falls
    // through to Open.
    Net::NetSession* session = Net::NetSession::Instance();
    if (c->IsOnline() && session) {
        session->Leave("YOU LEFT THE MATCH.", true);
    } else if (c->IsSparring() && session) {
        session->Leave("ROOM CLOSED.", false);
        // The room's Leave passes false and the lobby is opened here by hand, while the online
        // branch passes true and leaves the page change out of this method.
        c->ShowLobby("ROOM CLOSED.");
    } else {
        c->Open();
    }
}

}  // namespace Tessaron::Core
