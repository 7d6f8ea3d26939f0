/*
 * Runs the lobby page and the overlay a host sees while sparring with the computer in an open
 * room. OnGUI picks one of the two from the chooser's screen and the session, and a button acts in
 * the same pass that draws it. Typed text gathers in handleText through HandleText or the touch
 * entry and reaches the session in CommitHandle. A joining challenger leads to
 * EnterShipyardTogether, at once or, during a running skirmish, when the host chooses it or the
 * round ends. The chooser, session and match are held as handles and tested before use.
 */
#include "Interface/Front/LobbyView.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Pilot/AiProfile.h"
#include "Dynamics/Services/GameSounds.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/Keyboard.h"
#include "Engine/Platform/Text.h"
#include "Engine/Render/Camera.h"
#include "Interface/ChatView.h"
#include "Interface/Front/SwatchGuide.h"
#include "Interface/Front/FrontColour.h"
#include "Interface/GameDisplay.h"
#include "Interface/GameQuit.h"
#include "Interface/InMatch/SidePanelHud.h"
#include "Interface/MobileScreen.h"
#include "Interface/Portraits/PilotPortraitController.h"
#include "Interface/Portraits/PilotPortraitView.h"
#include "Interface/UiSprites.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Match/WakeCompanions.h"
#include "Net/NetMatchSync.h"
#include "Net/NetSession.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Core {

using Engine::Color;
using Engine::Rect;
using Net::NetSession;
using Net::SessionState;
namespace Gui = Engine::Gui;

namespace {

// One text for the reason given to the session on leaving and for the notice the lobby shows, so
// both read alike.
constexpr const char* RoomClosed = "ROOM CLOSED.";


// Covers the C0 controls, DEL with the C1 controls, and the Unicode line and paragraph separators.
// The space at 0x20 and the no-break space at 0xA0 lie just outside.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029; }

// Code points of a UTF-8 text, through the engine's strict decoding.
std::u32string CodePoints(std::string_view text) {
    const std::u16string units = Engine::Text::Utf8ToUtf16(text);
    std::u32string out;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. The bound on i + 1 keeps a high surrogate at the very end from reading past the
        // text; it is then added as it stands.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        out += c;
    }
    return out;
}

std::string Utf8Of(char32_t c) {
    std::u16string u;
    if (c < 0x10000) {
        u += static_cast<char16_t>(c);
    } else {
        // The reverse of the joining in CodePoints: 0x1F600 less 0x10000 is 0xF600, whose upper
        // bits give 0x3D and lower ten bits 0x200, so the units are D83D DE00.
        c -= 0x10000;
        u += static_cast<char16_t>(0xD800 + (c >> 10));
        u += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
    return Engine::Text::Utf16ToUtf8(u);
}

}  // namespace

std::string LobbyView::CleanHandle(std::string_view text) { return NetSession::CleanHandle(text); }

// Turns each control character into a space instead of dropping it, so "A", newline, "B" becomes
// "A B" and the words stay apart. The limit counts UTF-16 units, not bytes or code points.
std::string LobbyView::OneLine(std::string_view text, int maxUnits) {
    std::string out;
    for (char32_t c : CodePoints(text)) out += IsControl(c) ? std::string(" ") : Utf8Of(c);
    return Engine::Text::TruncateUtf16(out, maxUnits);
}

// ---- Lifecycle -----------------------------------------------------------------------------

void LobbyView::Awake() {
    chooser = GetComponent<ShipChooser>();
    Engine::GameObject& go = gameObject();
    // The session first: the synchronisation finds it when it wakes.
    session = go.GetComponent<NetSession>();
    if (!session.Get()) session = go.AddComponent<NetSession>();
    if (!go.GetComponent<Net::NetMatchSync>()) go.AddComponent<Net::NetMatchSync>();
    ChatView* chat = go.GetComponent<ChatView>();
    if (!chat) chat = go.AddComponent<ChatView>();
    // Enter while a callsign is typed belongs to the callsign, not to a chat line.
    chat->callsignEditing = [view = Engine::Handle<LobbyView>(this)] {
        // The chat holds this callback, so it goes through a handle: with the view gone the answer
        // is false and no dead pointer is used.
        const LobbyView* v = view.Get();
        return v && v->EditingHandle();
    };
    if (!go.GetComponent<SwatchGuide>()) go.AddComponent<SwatchGuide>();
    // And a scripted test run, when one was asked for on the command line.
    WakeCompanions::AddTo(CompanionHost::Lobby, go);
}

// These two subscriptions last while the view is enabled. The round subscription made in Start
// lasts until OnDestroy instead, so a round's end is still heard while the view is disabled.
void LobbyView::OnEnable() {
    if (ShipChooser* c = chooser.Get()) screenToken = c->OnScreenChanged.Subscribe([this] { HandleScreenChanged(); });
    if (NetSession* s = session.Get()) challengerToken = s->OnChallengerJoined.Subscribe([this] { HandleChallengerJoined(); });
}

void LobbyView::OnDisable() {
    if (ShipChooser* c = chooser.Get()) c->OnScreenChanged.Unsubscribe(&screenToken);
    if (NetSession* s = session.Get()) s->OnChallengerJoined.Unsubscribe(&challengerToken);
}

void LobbyView::Start() {
    match = MatchManager::Instance();
    if (MatchManager* m = match.Get()) roundToken = m->OnRoundEnded.Subscribe([this](int winner) { HandleRoundEnded(winner); });
}

void LobbyView::OnDestroy() {
    if (MatchManager* m = match.Get()) m->OnRoundEnded.Unsubscribe(&roundToken);
}

// The gate for typing and keys: a missing chooser counts as not being on the lobby.
bool LobbyView::OnLobby() const {
    const ShipChooser* c = chooser.Get();
    return c && c->Screen() == ChooserScreen::Lobby;
}

void LobbyView::HandleScreenChanged() {
    // Presses and the reveal start afresh, so a press made on the previous screen does not carry
    // over to a button here.
    ui.SuppressPress();
    ui.RestartReveal();
    // Typing ends without a commit, so an unfinished callsign is dropped and, on arrival at the
    // lobby, replaced by the session's own. A touch entry still open is closed by the next Update.
    editingHandle = false;
    if (!OnLobby()) return;
    if (NetSession* s = session.Get()) {
        handleText = s->Handle();
        s->SignIn();
    }
}

// ---- Challenger flow -----------------------------------------------------------------------

void LobbyView::HandleChallengerJoined() {
    // A choice to finish the round belongs to one challenger; cleared here so the next one is
    // asked about anew.
    finishRound = false;
    Dynamics::GameSounds::Play(Dynamics::SoundCue::PickupCore);
    const ShipChooser* c = chooser.Get();
    const MatchManager* m = match.Get();
    // In a running skirmish nothing moves yet: the challenger stays waiting and DrawSparOverlay
    // offers the choice. In every other situation there is no round to protect, so both go to the
    // Shipyard at once.
    if (c && c->IsSparring() && c->Screen() == ChooserScreen::Hidden && m && m->State() == MatchState::Running) return;
    EnterShipyardTogether();
}

// The local skirmish is wound down before the session moves the pair: sparring ends, a match in
// any state but Setup returns to Setup, and then the session is told. The other order would take
// the challenger along while the skirmish is still up.
void LobbyView::EnterShipyardTogether() {
    finishRound = false;
    if (ShipChooser* c = chooser.Get()) c->EndSparring();
    if (MatchManager* m = match.Get(); m && m->State() != MatchState::Setup) m->ReturnToSetup();
    if (NetSession* s = session.Get()) s->EnterShipyardTogether();
}

// Moves on only when a challenger waits and the host chose to finish the round. Without that
// choice the question simply stays on screen.
void LobbyView::HandleRoundEnded(int) {
    const NetSession* s = session.Get();
    if (s && s->ChallengerWaiting() && finishRound) EnterShipyardTogether();
}

// True means the move to the Shipyard has already been made, so the caller should not carry on
// with its own next step.
bool LobbyView::ProceedIfChallenger() {
    const NetSession* s = session.Get();
    if (!s || !s->ChallengerWaiting()) return false;
    EnterShipyardTogether();
    return true;
}

void LobbyView::StartAi(Dynamics::AiDifficulty level) {
    // The callsign being typed is kept before the lobby goes away, since HandleScreenChanged drops
    // an unfinished one.
    CommitHandle();
    // Only a room that is still waiting is closed, so that nobody joins a host who has gone off to
    // a game against the computer. In the other states the session is left alone.
    if (NetSession* s = session.Get(); s && s->State() == SessionState::Hosting) s->Leave(RoomClosed, false);
    if (ShipChooser* c = chooser.Get()) {
        c->ClearLobbyNotice();
        c->StartVersusAi(level);
    }
}

void LobbyView::CloseRoom() {
    if (NetSession* s = session.Get()) s->Leave(RoomClosed, false);
}

// ---- Callsign ------------------------------------------------------------------------------

void LobbyView::HandleText(std::string_view typed) {
    if (!editingHandle || !OnLobby()) return;
    for (char32_t c : CodePoints(typed)) {
        // Each code point is cleaned by itself, and one that cleans to nothing is skipped without
        // ending the loop.
        const std::string one = CleanHandle(Utf8Of(c));
        if (one.empty()) continue;
        // Both lengths are in UTF-16 units, so a character outside the basic plane needs two free
        // places. With one place left it is passed over, while a shorter character after it can
        // still be added.
        if (Engine::Text::Utf16Length(handleText) + Engine::Text::Utf16Length(one) <= static_cast<size_t>(MaxHandleLength))
            handleText += one;
    }
}

void LobbyView::PollHandleEntry() {
    if (!handleEntry.IsOpen()) return;
    // Editing can end elsewhere, by the dice button or a screen change; the entry must then close
    // without its text being taken.
    if (!editingHandle) {
        handleEntry.Close();
        return;
    }
    const std::string text = handleEntry.Text();
    // The entry's text is copied only when it has changed. Copying it every frame would wipe out
    // characters that HandleText added from a keyboard in the meantime.
    if (text != lastHandleEntryText) {
        lastHandleEntryText = text;
        handleText = CleanHandle(text);
    }
    // Polled after the text was read, so the last characters are in handleText before CommitHandle
    // closes the entry.
    const TouchTextState state = handleEntry.Poll();
    if (state == TouchTextState::Typing) return;
    // A cancelled entry puts the session's callsign back first, so the commit below changes
    // nothing and merely ends the editing.
    if (state == TouchTextState::Canceled)
        if (const NetSession* s = session.Get()) handleText = s->Handle();
    CommitHandle();
}

// Closes the touch entry in any case, but sends the callsign only while one is being edited, so it
// can be called from several places and repeatedly. The callsign is read back afterwards, so the
// card shows what the session holds and not what was typed.
void LobbyView::CommitHandle() {
    handleEntry.Close();
    if (!editingHandle) return;
    editingHandle = false;
    if (NetSession* s = session.Get()) {
        s->SetHandle(handleText);
        handleText = s->Handle();
    }
}

void LobbyView::Update() {
    // Sampled ahead of the lobby test because the sparring overlay uses the same pointer state off
    // the lobby.
    ui.Sample();
    if (!OnLobby()) {
        handleEntry.Close();
        return;
    }
    PollHandleEntry();
    // While a chat line is being typed the characters belong to the chat; without this test they
    // would go into the callsign as well.
    if (!ChatView::IsTyping())
        for (const std::string& piece : Engine::Input::TypedTextThisFrame()) HandleText(piece);
    const Engine::Keyboard* k = Engine::Keyboard::Current();
    if (!k || SwatchGuide::IsOpen() || ChatView::IsTyping() || ChatView::JustClosed()) return;
    using Engine::Key;
    if (editingHandle) {
        if (k->WasPressedThisFrame(Key::Backspace) && !handleText.empty()) {
            // The last code point is removed, not the last byte, so the text stays valid UTF-8: a
            // four-byte emoji goes with one press.
            std::u32string points = CodePoints(handleText);
            points.pop_back();
            handleText.clear();
            for (char32_t c : points) handleText += Utf8Of(c);
        }
        // Escape keeps the typed callsign just as Enter does; it does not restore the old one.
        if (k->WasPressedThisFrame(Key::Enter) || k->WasPressedThisFrame(Key::NumpadEnter) ||
            k->WasPressedThisFrame(Key::Escape))
            CommitHandle();
        // Leaving here keeps the Escape that ended the typing from also closing an open room
        // below.
        return;
    }
    const NetSession* s = session.Get();
    if (k->WasPressedThisFrame(Key::Escape) && s && s->State() == SessionState::Hosting) CloseRoom();
}

// ---- Drawing -------------------------------------------------------------------------------

Rect LobbyView::QuitRect() {
    // The layout is refreshed first, so the rectangle is right even when asked for outside a
    // drawing pass. It starts at 29 units because the guide button runs from 2 to 28.
    ui.Refresh();
    const float u = ui.Unit;
    return {ui.Area.x + 29 * u, ui.Area.y + 1.5f * u, 22 * u, 5 * u};
}

Rect LobbyView::GuideRect() {
    ui.Refresh();
    const float u = ui.Unit;
    return {ui.Area.x + 2 * u, ui.Area.y + 1.5f * u, 26 * u, 5 * u};
}

// Presses the middle of the button through the pointer kit, so the quit takes the same path as a
// real press in Draw.
void LobbyView::PressQuit() {
    const Rect r = QuitRect();
    ui.SimulatePress({r.x + r.width / 2, r.y + r.height / 2}, false);
}

void LobbyView::RefreshStyles() {
    // The three styles are copies of the kit's, so they are made again whenever the font size of
    // one of their sources changes, as after a resize.
    if (stylesMade && smallLeft.fontSize == ui.Small.fontSize && titleRight.fontSize == ui.Title.fontSize &&
        subtitleRight.fontSize == ui.Label.fontSize)
        return;
    stylesMade = true;
    smallLeft = ui.Small;
    smallLeft.alignment = Engine::TextAnchor::MiddleLeft;
    smallLeft.wordWrap = false;
    titleRight = ui.Title;
    titleRight.alignment = Engine::TextAnchor::MiddleRight;
    subtitleRight = ui.Label;
    subtitleRight.alignment = Engine::TextAnchor::MiddleRight;
}

void LobbyView::OnGUI() {
    const ShipChooser* c = chooser.Get();
    if (!c) return;
    const NetSession* s = session.Get();
    const bool lobby = c->Screen() == ChooserScreen::Lobby;
    // The overlay needs both a skirmish and a hosted session: a plain game against the computer,
    // with no room open, draws nothing here.
    const bool spar = c->IsSparring() && (c->Screen() == ChooserScreen::Hidden || c->Screen() == ChooserScreen::Chooser) &&
                      s && s->IsHostSession();
    if (!lobby && !spar) return;
    Gui::SetDepth(Depth);
    ui.BeginFrame();
    if (lobby)
        Draw();
    else
        DrawSparOverlay();
    ui.EndFrame();
    // The chat and the guide come after the frame is finished, so they lie over the page. On the
    // sparring path only the guide is drawn from here.
    if (lobby)
        if (auto* chat = GetComponent<ChatView>()) chat->DrawOverlay();
    if (auto* guide = GetComponent<SwatchGuide>()) guide->DrawOverlay();
}

// A missing session counts as offline. Every other state, connecting included, takes the good
// colour.
Color LobbyView::StateColour() const {
    const NetSession* s = session.Get();
    return !s || s->State() == SessionState::Offline ? ui.warnColor : ui.goodColor;
}

void LobbyView::Draw() {
    const float u = ui.Unit;
    const Rect A = ui.Area;
    ui.Backdrop();
    RefreshStyles();
    ui.FadeIn(0, 0.4f);
    const Rect head{A.x + 0.4f * A.width, A.y + 0.8f * u, 0.6f * A.width - 2 * u, 6.5f * u};
    // The title is drawn twice, faint first and then in full 0.15 units to the left, which gives
    // it a soft double edge.
    ui.Tinted(head, "ORLEVAN LOBBY", titleRight, WithAlpha(ui.accentColor, 0.35f));
    ui.Tinted({head.x - 0.15f * u, head.y, head.width, head.height}, "ORLEVAN LOBBY", titleRight, ui.accentColor);
    ui.Tinted({head.x, A.y + 7.4f * u, head.width, 2.6f * u}, "ONE-ON-ONE DUELS ONLINE, OR FLY AGAINST THE COMPUTER",
              subtitleRight, ui.dimTextColor);
    if (auto* guide = GetComponent<SwatchGuide>();
        guide && ui.Button(GuideRect(), SwatchGuide::ButtonLabel, true, false, SwatchGuide::ButtonHint))
        guide->Show();
    const Rect quit = QuitRect();
    if (GameQuit::Available() && ui.Button(quit, GameQuit::Label, true, false, "Close Orlevan. Alt+F4 also works."))
        GameQuit::Request();
    // Placed from the quit rectangle whether or not the quit button is shown, so it stays at 52
    // units on every platform.
    if (GameDisplay::Available() &&
        ui.Button({quit.XMax() + u, quit.y, 24 * u, quit.height}, GameDisplay::Label(), true, false, GameDisplay::Hint))
        GameDisplay::Toggle();
    ui.EndFade();

    // The 17 units below B hold a gap of 1.5, the panel of 14 and a margin of 1.5. The 6 units
    // taken from the width are two margins and the gap between the columns: an area 160 units wide
    // gives columns of 77, from 2 to 79 and from 81 to 158.
    const float T = A.y + 11 * u, B = A.y + A.height - 17 * u, H = (A.width - 6 * u) / 2;
    const Rect pilot{A.x + 2 * u, T, H, B - T};
    if (ui.BeginPanel(pilot, "PILOT")) DrawPilot(pilot);
    // EndPanel follows whether or not BeginPanel returned true, here and for the two panels below.
    ui.EndPanel();
    const Rect matches{A.x + 4 * u + H, T, A.width - 6 * u - H, B - T};
    if (ui.BeginPanel(matches, "OPEN MATCHES")) DrawMatches(matches);
    ui.EndPanel();
    const Rect versus{A.x + 2 * u, B + 1.5f * u, A.width - 4 * u, 14 * u};
    if (ui.BeginPanel(versus, "PLAY VS. AI  -  INSTANT, NO NETWORK NEEDED")) DrawVersusAi(versus);
    ui.EndPanel();
}

void LobbyView::DrawPilot(const Rect& P) {
    const float u = ui.Unit;
    NetSession* s = session.Get();
    ShipChooser* c = chooser.Get();
    if (!s || !c) return;
    // The pilot's still portrait in seat 0's trim, in the art of the side panel's first pilot
    // where the scene has a side panel; with none the placeholder face shows.
    const PilotPortraitSet* art = nullptr;
    if (Engine::Scene* scene = Engine::Scene::Active())
        if (const SidePanelHud* panel = scene->FindObjectOfType<SidePanelHud>())
            if (const PilotPortraitController* portrait = panel->GetPortrait(0)) art = portrait->Portraits();
    PilotPortraitView::DrawCard({P.x + 2 * u, P.y + 5.5f * u, 14 * u, 14 * u}, art, PilotMood::Healthy,
                                VoxelSystem::VoxelPalette::TrimForPlayer(0));

    const Rect C{P.x + 17.5f * u, P.y + 5.5f * u, P.width - 30 * u, 14 * u};
    buttons.callsign = C;
    ui.Touchable(C);
    // A press on the card starts the editing and a press anywhere else commits it. This stands
    // before the buttons further down, so a press on HOST MATCH sends the new callsign before the
    // room is opened.
    if (ui.LeftPressed) {
        if (C.Contains(ui.Position.x, ui.Position.y)) {
            // Loaded only when editing begins, so a second press on the card does not throw away
            // what was typed.
            if (!editingHandle) handleText = s->Handle();
            lastHandleEntryText.clear();
            editingHandle = true;
            if (!handleEntry.IsOpen()) handleEntry.Open(handleText, MaxHandleLength, "CALLSIGN");
        } else {
            CommitHandle();
        }
    }
    ui.Card(C, ui.cardColor, editingHandle ? ui.accentColor : ui.slateEdgeColor, 0.9f * u, editingHandle ? 0.8f : 0.25f);
    ui.Tinted({C.x + 1.4f * u, C.y + 0.9f * u, C.width, 2.6f * u}, "CALLSIGN", ui.Label, ui.dimTextColor);
    const float t = Engine::Time::UnscaledTime();
    // The caret shows for the first half of each second, at 12.3 but not at 12.7, and a space
    // takes its place otherwise. Unscaled time keeps it blinking when game time stands still.
    const std::string shown =
        editingHandle ? handleText + (std::fmod(t, 1.0f) < 0.5f ? "_" : " ") : OneLine(CleanHandle(s->Handle()), MaxHandleLength);
    ui.DrawFitted({C.x + 0.8f * u, C.y + 3.2f * u, C.width - 1.2f * u, 6 * u}, shown, ui.Big, ui.textColor);

    const SessionState state = s->State();
    const Color sc = StateColour();
    // CONNECTING is the word for all states not named here, Joining among them.
    const char* word = state == SessionState::Offline     ? "OFFLINE"
                       : state == SessionState::Hosting   ? "HOSTING"
                       : state == SessionState::Connected ? "IN A ROOM"
                       : state == SessionState::Ready     ? "ONLINE"
                                                          : "CONNECTING";
    ui.Dot({C.x + 2.2f * u, C.y + 14 * u - 2.4f * u}, 1.5f * u, sc);
    ui.Tinted({C.x + 3.8f * u, C.y + 10 * u, C.width, 3.2f * u}, word, ui.Label, sc);

    const Rect D{C.XMax() + 1.5f * u, C.y + 2.5f * u, 9 * u, 9 * u};
    bool over = false;
    const float g = std::clamp(ui.Hover(D, true, over), 0.0f, 1.0f);
    if (over) ui.SetHint("A new random callsign.");
    ui.Card(D, Color::Lerp(ui.buttonColor, ui.hoverColor, g), Color::Lerp(ui.slateEdgeColor, ui.frameColor, g), 0.7f * u, g);
    // The inset shrinks from 1.1 to 0.85 units under the pointer, so the icon grows from 6.8 to
    // 7.3 units inside a card of fixed size.
    const float inset = u * (1.1f - 0.25f * g);
    ui.Icon({D.x + inset, D.y + inset, D.width - 2 * inset, D.height - 2 * inset}, UiSprites::IconDice(),
            Color::Lerp(ui.textColor, {1, 1, 1, 1}, g), false);
    // The dice lie outside the callsign card, so this press has already committed any typed text
    // above; the random callsign then replaces it.
    if (over && ui.LeftPressed) {
        s->SetHandle(s->RandomHandle());
        handleText = s->Handle();
        editingHandle = false;
    }

    const std::string& notice = c->LobbyNotice();
    // A lobby notice takes precedence over the session's status and is shown in the bad colour
    // until it is cleared. Either text is forced onto one line of at most 160 units.
    const std::string status = OneLine(Engine::Text::ToUpperInvariant(notice.empty() ? s->Status() : notice), 160);
    ui.Tinted({P.x + 2 * u, C.y + 15.5f * u, P.width - 4 * u, 4.4f * u}, status, ui.Small, notice.empty() ? sc : ui.badColor);

    const float Y0 = C.y + 15.5f * u + 5.5f * u;
    // The buttons shrink on a short panel. With 60 units of height 30.5 remain, and the cap of 8
    // applies; with 40 only 10.5 remain, and each button is about 4.8 high.
    const float bh = std::min(8 * u, (P.y + P.height - Y0 - 3 * u) / 2.2f);
    const float pitch = bh + 1.6f * u;
    const Rect row0{P.x + 2 * u, Y0, P.width - 4 * u, bh};
    if (state == SessionState::Hosting) {
        ui.Tinted({P.x + 2 * u, Y0, P.width - 4 * u, 3.4f * u}, "ROOM OPEN: 1/2 PILOTS", ui.Bold, ui.accentColor);
        buttons.spar = {row0.x, Y0 + 4.2f * u, row0.width, bh};
        if (ui.BigButton(buttons.spar, "SPAR VS. AI WHILE WAITING", ui.goodColor, true,
                         "Fight the computer while your room stays open. When someone joins you choose: join them now, or "
                         "finish the round.")) {
            // The hold is set before the skirmish starts, so that a challenger who arrives during
            // it waits for the host's choice.
            s->SetHoldChallenger(true);
            c->StartSparring(Dynamics::AiDifficulty::Normal);
        }
        buttons.cancel = {row0.x, Y0 + 4.2f * u + pitch, row0.width, bh};
        if (ui.BigButton(buttons.cancel, "CANCEL / LEAVE LOBBY", ui.badColor, true,
                         "Closes your room at once. Esc does the same."))
            CloseRoom();
        // A host sees only these two buttons; the return keeps QUICK DUEL and HOST MATCH from
        // being drawn over them.
        return;
    }
    if (state == SessionState::Connected) {
        buttons.leave = row0;
        if (ui.BigButton(row0, "LEAVE", ui.badColor, true, "Leave this room and go back to the list."))
            s->Leave("LEFT THE ROOM.", false);
        return;
    }
    // Both buttons stay visible in the remaining states but work only when the session is ready
    // and has no request under way.
    const bool enabled = state == SessionState::Ready && !s->IsBusy();
    buttons.quickDuel = row0;
    if (ui.BigButton(row0, "QUICK DUEL", enabled ? ui.goodColor : ui.disabledColor, enabled,
                     "Joins an open room if there is one, or opens a new room and waits for a challenger.")) {
        c->ClearLobbyNotice();
        s->QuickDuel();
    }
    buttons.hostMatch = {row0.x, Y0 + pitch, row0.width, bh};
    if (ui.BigButton(buttons.hostMatch, "HOST MATCH", enabled ? ui.frameColor : ui.disabledColor, enabled,
                     "Opens a public 1/2 room. It disappears from the list the moment a challenger joins.",
                     UiSprites::IconViewfinder())) {
        c->ClearLobbyNotice();
        s->HostMatch();
    }
    // The third row has something in it only while joining or offline; when ready it stays empty.
    const float y2 = Y0 + 2 * pitch;
    if (state == SessionState::Joining) {
        ui.Tinted({row0.x, y2, row0.width, 3 * u}, "PLEASE WAIT...", ui.Small, ui.dimTextColor);
    } else if (state == SessionState::Offline) {
        buttons.tryAgain = {row0.x, y2, row0.width, 5 * u};
        if (ui.Button(buttons.tryAgain, "TRY AGAIN", true, false, "Connect to the online service again.")) s->SignIn();
    }
    ui.DotCluster({P.x + P.width - 10 * u, P.y + P.height - 10 * u, 7.5f * u, 7.5f * u}, 6, ui.dimTextColor);
}

void LobbyView::DrawMatches(const Rect& M) {
    const float u = ui.Unit;
    NetSession* s = session.Get();
    ShipChooser* c = chooser.Get();
    if (!s || !c) return;
    const float X = M.x + 2 * u, W = M.width - 4 * u;
    const bool enabled = s->State() == SessionState::Ready && !s->IsBusy();
    const auto& rooms = s->OpenMatches();
    // Rebuilt on each pass, so join[i] is the button of row i as drawn now. It stays empty when no
    // rooms are listed.
    buttons.join.clear();
    if (rooms.empty()) {
        const char* line = s->State() == SessionState::Offline ? "NOT CONNECTED."
                           : s->State() == SessionState::Ready
                               ? "NO OPEN MATCHES. HOST ONE, TRY QUICK DUEL, OR FLY AGAINST THE COMPUTER."
                               : "";
        ui.Tinted({X, M.y + 5.5f * u, W, 6 * u}, line, ui.Small, ui.dimTextColor);
    } else {
        // Rows are 7 units apart, and 14 units are kept for the heading and REFRESH. A panel of 60
        // units gives 46 / 7, so 6 rows; at least one is always allowed, and rooms beyond the
        // limit are not drawn.
        const int fit = std::max(1, static_cast<int>(std::floor((M.height - 14 * u) / (7 * u))));
        const int n = std::min(static_cast<int>(rooms.size()), fit);
        for (int i = 0; i < n; ++i) {
            const Net::OpenMatch& room = rooms[static_cast<size_t>(i)];
            const float y = M.y + 5.5f * u + 7 * u * static_cast<float>(i);
            ui.Card({X, y, W, 6 * u}, ui.cardColor, ui.slateEdgeColor, 0.7f * u, 0);
            // The host's name and the counts came from another machine.
            std::string host = CleanHandle(room.host);
            if (host.empty()) host = "PILOT";
            ui.DrawFitted({X + 1.5f * u, y, 0.5f * W, 6 * u}, host, ui.Bold, ui.textColor);
            // The clamp keeps a wild count from stretching the text: 300 reads as 99 and -4 as 0.
            const std::string count = std::to_string(std::clamp(room.players, 0, 99)) + "/" +
                                      std::to_string(std::clamp(room.maxPlayers, 0, 99));
            ui.Tinted({X + 0.5f * W, y, 0.15f * W, 6 * u}, count, ui.Bold, ui.accentColor);
            const Rect join{X + 0.72f * W, y + 0.7f * u, 0.26f * W, 4.6f * u};
            buttons.join.push_back(join);
            if (ui.Button(join, "JOIN", enabled, false, "Join this room as the challenger.")) {
                c->ClearLobbyNotice();
                s->JoinMatch(room.id);
                return;  // the list may change under us
            }
        }
    }
    buttons.refresh = {M.x + M.width - 24 * u, M.y + M.height - 7 * u, 22 * u, 5 * u};
    if (ui.Button(buttons.refresh, "REFRESH", enabled, false, "Look for open rooms now. The list also refreshes by itself."))
        s->RefreshMatches();
}

void LobbyView::DrawVersusAi(const Rect& V) {
    const float u = ui.Unit;
    // The 7 units are two margins of 2 and two gaps of 1.5. The height never falls below 5 units,
    // and a panel of 14 gives 7.6.
    const float w = (V.width - 7 * u) / 3, h = std::max(5 * u, V.height - 6.4f * u), y = V.y + 4.8f * u;
    using Dynamics::AiDifficulty;
    buttons.easy = {V.x + 2 * u, y, w, h};
    buttons.normal = {V.x + 2 * u + (w + 1.5f * u), y, w, h};
    buttons.hard = {V.x + 2 * u + 2 * (w + 1.5f * u), y, w, h};
    // Returns at once, since StartAi changes the screen and the remaining buttons should not be
    // handled in the same pass.
    if (ui.BigButton(buttons.easy, "EASY", ui.goodColor, true, "A forgiving computer pilot.")) return StartAi(AiDifficulty::Easy);
    if (ui.BigButton(buttons.normal, "NORMAL", ui.frameColor, true, "The standard computer pilot."))
        return StartAi(AiDifficulty::Normal);
    if (ui.BigButton(buttons.hard, "HARD", ui.badColor, true, "A sharp-shooting computer pilot.")) StartAi(AiDifficulty::Hard);
}

void LobbyView::DrawSparOverlay() {
    const float u = ui.Unit, W = Gui::ScreenWidth(), H = Gui::ScreenHeight();
    const float t = Engine::Time::UnscaledTime();
    NetSession* s = session.Get();
    ShipChooser* c = chooser.Get();
    if (!s || !c) return;
    RefreshStyles();
    // A waiting challenger comes before everything else: the question covers the whole screen, and
    // the room chip and waiting line are not drawn.
    if (s->ChallengerWaiting()) {
        PointerUi::Fill({0, 0, W, H}, {0, 0.02f, 0.06f, 0.55f});
        const float cx = W / 2 - 36 * u, cy = H / 2 - 13 * u;
        // The sine is shifted into 0 to 1, so the border swings between the two colours about once
        // a second.
        const Color border = Color::Lerp(ui.accentColor, ui.goodColor, std::clamp(0.5f * std::sin(6 * t) + 0.5f, 0.0f, 1.0f));
        ui.Card({cx, cy, 72 * u, 26 * u}, {0.04f, 0.09f, 0.15f, 0.97f}, border, 1.2f * u, 1);
        ui.Tinted({cx, cy + 1.2f * u, 72 * u, 5 * u}, "CHALLENGER DETECTED", ui.Title, ui.goodColor);
        const std::string opponent = CleanHandle(s->OpponentHandle());
        ui.Tinted({cx, cy + 7.2f * u, 72 * u, 4 * u}, (opponent.empty() ? std::string("PILOT") : opponent) + " JOINED!", ui.Big,
                  ui.accentColor);
        // Across the card of 72 units this is 3 + 32 + 2 + 32 + 3, so the pair sits centred.
        buttons.joinNow = {cx + 3 * u, cy + 14 * u, 32 * u, 8 * u};
        buttons.finishRound = {cx + 37 * u, cy + 14 * u, 32 * u, 8 * u};
        if (ui.BigButton(buttons.joinNow, "JOIN MATCH NOW", ui.goodColor, true,
                         "Stop the skirmish and go to the Shipyard together.")) {
            EnterShipyardTogether();
            return;
        }
        // Once pressed it stays disabled and only records the choice; HandleRoundEnded makes the
        // move. JOIN MATCH NOW still works in the meantime.
        if (ui.BigButton(buttons.finishRound, finishRound ? "FINISHING ROUND..." : "FINISH THIS ROUND",
                         finishRound ? ui.disabledColor : ui.frameColor, !finishRound,
                         "Play this round out; the Shipyard opens for both the moment it ends."))
            finishRound = true;
        return;
    }
    const Rect A = ui.Area;
    if (c->Screen() == ChooserScreen::Chooser) {
        // The chip of 20 units, a gap of 0.8 and the button of 21 fill 41.8 of the 44 units, which
        // leaves 2.2 at the right edge.
        const Rect chip{A.x + A.width - 44 * u, A.y + 7.4f * u, 20 * u, 3.6f * u};
        ui.Card(chip, {0, 0.03f, 0.08f, 0.85f}, ui.accentColor, 0.7f * u, 0.6f);
        Engine::GuiStyle centred = ui.Small;
        centred.alignment = Engine::TextAnchor::MiddleCenter;
        centred.wordWrap = false;
        ui.Tinted(chip, "ROOM OPEN", centred, ui.accentColor);
        buttons.closeRoom = {chip.XMax() + 0.8f * u, A.y + 7.2f * u, 21 * u, 4 * u};
        if (ui.Button(buttons.closeRoom, "CLOSE ROOM", true, false, "Close your open room and go back to the lobby.")) {
            // The room is closed before the lobby is shown, so the page opens without the hosting
            // buttons of a room just given up.
            CloseRoom();
            c->ShowLobby(RoomClosed);
        }
        return;
    }
    // A round is being flown: one waiting line above the view.
    Rect R{0, 0, W, 0};
    if (const Engine::Camera* cam = Engine::Camera::Main()) R = cam->PixelRect();
    // The camera's rectangle is measured from the bottom and the interface from the top, so G is
    // the height of the strip above the view. On a screen 1080 high, a view from 0 to 1040 leaves
    // 40.
    const float G = H - (R.y + R.height);
    // The opacity swings between 0.35 and 0.75, so the line breathes but never vanishes.
    const Color line = WithAlpha(ui.accentColor, 0.55f + 0.2f * std::sin(2.5f * t));
    const char* text = "ROOM OPEN - WAITING FOR CHALLENGER...";
    // The mobile layout centres the line just inside the top of the view. Otherwise it goes into
    // the strip above the view when that is at least 22 pixels high, and into the view's top left
    // corner when it is not.
    if (SidePanelHud::MobileLayout())
        ui.Tinted({R.x + R.width / 2 - 22 * u, G + u, 44 * u, 3 * u}, text, ui.Small, line);
    else if (G >= 22)
        ui.Tinted({R.x + 1.5f * u, 0, 40 * u, G}, text, smallLeft, line);
    else
        ui.Tinted({R.x + 1.5f * u, G + u, 40 * u, 3 * u}, text, smallLeft, line);
}

}  // namespace Tessaron::Core
