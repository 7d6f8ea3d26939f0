/*
 * Runs the chat: typed keys, touch entry, network packets and computer pilot replies all end as
 * lines in one short list, drawn as a drawer or, on the assembly page, a compact strip. Update
 * collects input and moves the state; DrawOverlay draws it and handles the buttons. Outgoing text
 * passes through Send and incoming packets through HandlePacket, and both apply Clean and a
 * minimum gap before Add stores the line. Whether a line is being typed is shared by all views
 * through file-level state, so other code can ask without holding a view.
 */
#include "Interface/ChatView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Dynamics/Services/GameSounds.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/Keyboard.h"
#include "Engine/Platform/Text.h"
#include "Interface/MobileTouchHUD.h"
#include "Match/BanterLink.h"
#include "Net/NetAuthority.h"
#include "Net/NetSession.h"
#include "Net/Packets.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Core {

using Engine::Color;
using Engine::Key;
using Engine::Rect;
namespace Text = Engine::Text;

namespace {

bool g_typing = false;
// Starts far enough back that JustClosed is false even at frame 0: 0 - (-10) = 10, which is not
// below 2.
int64_t g_closedFrame = -10;
// Plain pointers that own nothing: Awake adds a view and the destructor takes it out.
std::vector<ChatView*> g_live;

int64_t FrameNow() { return static_cast<int64_t>(Engine::Time::FrameCount()); }

void ResetChat() { ChatView::ResetStatics(); }

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Characters that change how text is laid out or hide text without showing anything
// themselves: the direction marks, embeddings, overrides and isolates, the zero-width
// characters and joiners, the byte-order mark, the invisible operators and the tag
// characters. A line from the other machine could use them to disguise what it says.
bool IsInvisibleFormat(char32_t c) {
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
           c == 0x180E || (c >= 0x180B && c <= 0x180D) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || c == 0xFEFF ||
           c == 0xFFA0 || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFFF9 && c <= 0xFFFB) || c == 0x110BD ||
           c == 0x110CD || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Code points of UTF-16 text, a lone surrogate as none (0xFFFFFFFF).
template <class F>
void ForEachCodePoint(const std::u16string& units, F&& f) {
    // The callback returns false to stop the walk early; Clean uses this once its limit is
    // reached.
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Each half carries ten bits. For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            if (!f(c, std::u16string_view(units).substr(i, 2))) return;
            // The low half was used with the high one; without this step it would be reported
            // again as a lone surrogate.
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            if (!f(0xFFFFFFFF, std::u16string_view())) return;
        } else if (!f(static_cast<char32_t>(u), std::u16string_view(units).substr(i, 1))) {
            return;
        }
    }
}

// Scales the alpha the colour already has, so a half-transparent colour at 0.5 ends at a quarter.
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

}  // namespace

TESSARON_BEFORE_SCENE(ResetChat);

// Leaves g_live alone, because views that are still alive must stay reachable for ForceCloseAll.
void ChatView::ResetStatics() {
    g_typing = false;
    g_closedFrame = -10;
}

bool ChatView::IsTyping() { return g_typing; }
// True in the frame the line closed and in the next one, so code that runs later can still tell
// that a key press belonged to the chat.
bool ChatView::JustClosed() { return FrameNow() - g_closedFrame < 2; }

void ChatView::ForceCloseAll() {
    // The frame is noted here because g_typing is cleared before the loop, and Close notes it only
    // while g_typing is set.
    if (g_typing) g_closedFrame = FrameNow();
    g_typing = false;
    PointerUi::SetOccluder({});
    for (ChatView* chat : g_live) chat->Close();
}

std::string ChatView::Clean(std::string_view text) {
    if (text.empty()) return "";
    std::u16string kept;
    ForEachCodePoint(Text::Utf8ToUtf16(text), [&](char32_t c, std::u16string_view units) {
        // Dropped characters leave no space behind: "a", a line break and "b" become "ab".
        if (c == 0xFFFFFFFF || IsControl(c) || IsInvisibleFormat(c)) return true;
        // The limit counts UTF-16 units, and a pair is taken whole or not at all: with one unit of
        // room left, a two-unit character ends the text.
        if (kept.size() + units.size() > static_cast<size_t>(MaxLength)) return false;
        kept.append(units);
        return kept.size() < static_cast<size_t>(MaxLength);
    });
    // Trimming comes last, so a text of nothing but spaces and dropped characters comes out empty,
    // which Send and HandlePacket treat as no message.
    return Text::Trim(Text::Utf16ToUtf8(kept));
}

ChatView::ChatView() { ui_.exemptFromBlock = true; }

// ForceCloseAll calls through these pointers, so a view must leave the list before it is gone.
ChatView::~ChatView() { g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end()); }

float ChatView::Now() const { return Engine::Time::UnscaledTime(); }

void ChatView::Awake() {
    chooser_ = gameObject().GetComponent<ShipChooser>();
    session_ = gameObject().GetComponent<Net::NetSession>();
    // The search keeps a view from being listed twice.
    if (std::find(g_live.begin(), g_live.end(), this) == g_live.end()) g_live.push_back(this);
}

void ChatView::OnEnable() {
    if (BanterLink* banter = BanterLink::Current())
        spokeToken_ = banter->Spoke().Subscribe(
            [this](int seat, const std::string& text) {
                // The link is looked up again when the event fires, as the current one may have
                // changed since subscribing. These lines carry their speaker's seat and make no
                // chime.
                if (BanterLink* b = BanterLink::Current()) Add(b->Speaker(seat), text, false, seat, false);
            },
            this);
    SubscribeSession();
}

void ChatView::OnDisable() {
    if (BanterLink* banter = BanterLink::Current()) banter->Spoke().Unsubscribe(&spokeToken_);
    // Clearing the token leaves no stale subscription behind for the next OnEnable.
    spokeToken_ = 0;
    UnsubscribeSession();
    Close();
    PointerUi::SetOccluder({});
}

// Called on enabling and again in every Update, so a session component added later is still picked
// up. Once subscribed to the present session it returns at once, which keeps packets from being
// handled twice.
void ChatView::SubscribeSession() {
    if (!session_) session_ = gameObject().GetComponent<Net::NetSession>();
    Net::NetSession* s = session_.Get();
    if (!s || subscribedSession_ == s) return;
    // Lets go of an earlier session before the tokens are overwritten; after that its handlers
    // could no longer be removed.
    UnsubscribeSession();
    subscribedSession_ = s;
    packetToken_ = s->OnPacket.Subscribe([this](Net::PacketType kind, Net::ByteReader& r) { HandlePacket(kind, r); }, this);
    dropToken_ = s->OnDisconnected.Subscribe([this](const std::string&) { HandleDisconnected(); }, this);
}

void ChatView::UnsubscribeSession() {
    // If the session no longer exists there is nothing to unsubscribe from, and only the local
    // record is reset.
    if (Net::NetSession* s = subscribedSession_.Get()) {
        s->OnPacket.Unsubscribe(&packetToken_);
        s->OnDisconnected.Unsubscribe(&dropToken_);
    }
    subscribedSession_.Reset();
    packetToken_ = dropToken_ = 0;
}

ChooserScreen ChatView::Screen() const {
    const ShipChooser* c = chooser_.Get();
    return c ? c->Screen() : ChooserScreen::Hidden;
}

bool ChatView::Available() const {
    const ChooserScreen s = Screen();
    return chooser_ && (s == ChooserScreen::Lobby || s == ChooserScreen::Chooser || s == ChooserScreen::Assembly);
}

// Answers a seat only for an offline match of two with exactly one computer pilot. Two people or
// two computer pilots give -1, which also means no replies.
int ChatView::AiSeat() const {
    const ShipChooser* c = chooser_.Get();
    if (Net::NetAuthority::IsOnline() || !c || c->PlayerCount() != 2) return -1;
    const bool ai0 = c->IsAi(0), ai1 = c->IsAi(1);
    if (ai0 == ai1) return -1;
    return ai0 ? 0 : 1;
}

// A seat of -1 means the line names no seat, and DrawLine then works out the colour from mine. The
// oldest lines drop off once KeptMessages is passed. One's own lines neither chime nor count as
// unread.
void ChatView::Add(const std::string& from, const std::string& text, bool mine, int seat, bool chime) {
    lines_.push_back({from, text, Now(), mine, seat});
    while (static_cast<int>(lines_.size()) > KeptMessages) lines_.pop_front();
    if (mine) return;
    if (chime) Dynamics::GameSounds::Play(Dynamics::SoundCue::UiClick);
    // Lines count as unread only while the chat is collapsed; each new one restarts the three
    // seconds of flashing.
    if (collapsed_) {
        ++unread_;
        flashUntil_ = Now() + 3.0f;
    }
}

void ChatView::Update() {
    ui_.Sample();
    const float t = Now();
    SubscribeSession();

    // The computer pilot's pending reply comes on every page.
    if (replyAt_ > 0 && t >= replyAt_) {
        // Cleared before anything else, so one sent line brings at most one reply. If the computer
        // pilot has gone or banter was switched off during the wait, the reply is dropped.
        replyAt_ = -1;
        const int seat = AiSeat();
        BanterLink* banter = BanterLink::Current();
        if (seat >= 0 && banter && banter->Enabled()) Add(banter->Speaker(seat), banter->Reply(), false, seat, true);
    }

    // On pages without chat a half-typed line is thrown away, and the occluder is cleared so that
    // no invisible drawer keeps covering the page.
    if (!Available()) {
        Close();
        PointerUi::SetOccluder({});
        return;
    }

    // Typed characters first: a key that opens the line below types nothing into it.
    for (const std::string& piece : Engine::Input::TypedTextThisFrame())
        for (char16_t unit : Text::Utf8ToUtf16(piece)) HandleText(unit);

    // Runs before the keys are read, so a touch entry that has finished is sent or closed first.
    PollLineEntry();

    const ChooserScreen screen = Screen();
    if (screen != lastScreen_) {
        lastScreen_ = screen;
        // The keys below are ignored in this frame and the next, so the press that changed the
        // page does not also act on the chat.
        screenChangedFrame_ = FrameNow();
    }
    const bool editingNow = callsignEditing && callsignEditing();
    // Last frame's state counts too: the Enter that ends callsign editing may be seen after
    // editing has already stopped, and must not open a chat line.
    const bool callsignGuard = editingNow || callsignWasEditing_;
    callsignWasEditing_ = editingNow;

    const Engine::Keyboard* kb = Engine::Keyboard::Current();
    if (!kb || PointerUi::InputBlocked() || FrameNow() - screenChangedFrame_ < 2) return;

    const bool enter = kb->WasPressedThisFrame(Key::Enter) || kb->WasPressedThisFrame(Key::NumpadEnter);
    if (g_typing) {
        if (kb->WasPressedThisFrame(Key::Backspace) && !typed_.empty()) {
            std::u16string units = Text::Utf8ToUtf16(typed_);
            units.pop_back();
            // If the removed unit was the low half of a pair, its high half goes as well, so one
            // press deletes the whole character.
            if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
            typed_ = Text::Utf16ToUtf8(units);
        }
        if (enter) {
            Send();
            return;
        }
        // Escape here drops only the line; it takes another press to collapse the drawer.
        if (kb->WasPressedThisFrame(Key::Escape)) Close();
        return;
    }
    // Enter or T together with Alt does not open a line.
    const bool alt = kb->IsHeld(Key::LeftAlt) || kb->IsHeld(Key::RightAlt);
    // T works on the chooser page only; Enter also works in the lobby.
    const bool opens = enter || (kb->WasPressedThisFrame(Key::T) && screen == ChooserScreen::Chooser);
    if (opens && !alt && screen != ChooserScreen::Assembly && !callsignGuard) {
        OpenLine();
    } else if (screen != ChooserScreen::Assembly && !collapsed_ && kb->WasPressedThisFrame(Key::Escape)) {
        SetCollapsed(true);
    }
}

void ChatView::HandleText(char16_t unit) {
    // Control characters that arrive as text are ignored, since Update handles Backspace, Enter
    // and Escape as keys.
    if (!g_typing || IsControl(unit)) return;
    if (static_cast<int>(Text::Utf16Length(typed_)) >= MaxLength) return;
    // Drops characters that arrive shortly after opening, so a late T from the key that opened the
    // line does not become its first letter.
    if (Now() - openedAt_ < OpenGuard) return;
    std::u16string units = Text::Utf8ToUtf16(typed_);
    units.push_back(unit);
    typed_ = Text::Utf16ToUtf8(units);
}

void ChatView::PollLineEntry() {
    if (!lineEntry_.IsOpen()) return;
    // g_typing can be cleared without this view's Close, as ResetStatics does; the entry is then
    // shut without sending.
    if (!g_typing) {
        lineEntry_.Close();
        return;
    }
    const std::string text = lineEntry_.Text();
    // Copied before the state is polled, so Done sends the text as it stood at the end. An
    // unchanged text is not written back.
    if (text != typed_) typed_ = Text::TruncateUtf16(text, MaxLength);
    switch (lineEntry_.Poll()) {
    case TouchTextState::Typing: break;
    case TouchTextState::Done: Send(); break;
    case TouchTextState::Closed:
    case TouchTextState::Canceled: Close(); break;
    }
}

void ChatView::OpenLine() {
    // Must come first: expanding marks the messages as read and shows the box the line is typed
    // into.
    SetCollapsed(false);
    g_typing = true;
    typed_.clear();
    openedAt_ = Now();
    lineEntry_.Open("", MaxLength, "MESSAGE");
}

void ChatView::Close() {
    lineEntry_.Close();
    // The frame is noted only if a line was open. Update calls Close every frame on pages without
    // chat, and JustClosed would otherwise stay true there.
    if (g_typing) g_closedFrame = FrameNow();
    g_typing = false;
    typed_.clear();
}

void ChatView::SetCollapsed(bool value) {
    // Only a real change from collapsed to open moves on to the next header text, wrapping round
    // at the end of LocalHeaders.
    if (collapsed_ && !value) {
        collapsed_ = false;
        headerPick_ = (headerPick_ + 1) % static_cast<int>(LocalHeaders.size());
        unread_ = 0;
        return;
    }
    const bool wasOpen = !collapsed_;
    collapsed_ = value;
    // Collapsing also cancels a line being typed, so typing does not go on in a box nobody can
    // see.
    if (collapsed_)
        Close();
    else if (wasOpen)
        unread_ = 0;
}

// Sends a ready-made line by the same path as typed text, with the same cleaning and gap; a
// half-typed line is overwritten.
void ChatView::Say(const std::string& line) {
    typed_ = line;
    Send();
}

void ChatView::Send() {
    // Must be taken before Close, which empties typed_.
    const std::string line = Clean(typed_);
    Close();  // the typed text is gone whatever follows
    if (line.empty()) return;
    const float t = Now();
    // A line sent too soon is lost, not queued. The gap runs from the last accepted line, so
    // refused attempts do not lengthen it.
    if (hasSent_ && t - lastSent_ < MinGap) return;
    // Lets the first line through whatever the clock says, as lastSent_ means nothing until then.
    hasSent_ = true;
    lastSent_ = t;
    Net::NetSession* s = session_.Get();
    if (s && s->State() == Net::SessionState::Connected) {
        s->Send(Net::PacketType::Chat, [&](Net::ByteWriter& w) { Net::Packets::Write(w, Net::Packets::Chat{line}); }, true);
        // The sender's own copy is added here, at the moment of sending, without waiting for an
        // answer from the other side.
        Add(s->Handle(), line, true, -1, false);
        return;
    }
    Add(s && !s->Handle().empty() ? s->Handle() : std::string("YOU"), line, true, -1, false);
    BanterLink* banter = BanterLink::Current();
    // Offline only, since the connected case has returned above. A further line before the reply
    // moves the reply time instead of adding a second reply.
    if (banter && banter->Enabled() && AiSeat() >= 0) replyAt_ = t + ReplyDelay;
}

void ChatView::HandlePacket(Net::PacketType kind, Net::ByteReader& reader) {
    // The session passes on every kind of packet, so the reader must not be touched before the
    // kind is known to be chat.
    if (kind != Net::PacketType::Chat) return;
    const Net::Packets::Chat chat = Net::Packets::ReadChat(reader);
    const float t = Now();
    // Limits how fast the other side can fill the list; lines inside the gap are dropped.
    if (hasReceived_ && t - lastReceived_ < MinGap) return;
    // Cleaned here as well, because the receiver cannot rely on the sender having done it. Lines
    // that come out empty return before the time is stored and so do not use up the gap.
    const std::string line = Clean(chat.text);
    if (line.empty()) return;
    hasReceived_ = true;
    lastReceived_ = t;
    const Net::NetSession* s = session_.Get();
    const std::string from = s && !s->OpponentHandle().empty() ? s->OpponentHandle() : std::string("PILOT");
    Add(from, line, false, -1, true);
}

void ChatView::HandleDisconnected() {
    // The whole conversation goes, so the next opponent's chat does not start under the old one's
    // lines.
    lines_.clear();
    unread_ = 0;
    Close();
}

std::string ChatView::HeaderText() const {
    const Net::NetSession* s = session_.Get();
    if (Net::NetAuthority::IsOnline() || (s && s->State() == Net::SessionState::Connected))
        return "ONLINE WITH " + (s && !s->OpponentHandle().empty() ? s->OpponentHandle() : std::string("THE OTHER PILOT"));
    if (AiSeat() < 0) return "LOCAL - ON THIS MACHINE ONLY";
    const BanterLink* banter = BanterLink::Current();
    if (!banter || !banter->Enabled()) return "LOCAL - AI BANTER IS OFF";
    // The index stays in range because SetCollapsed wraps it by the size of LocalHeaders.
    return std::string(LocalHeaders[static_cast<size_t>(headerPick_)]);
}

// ---- Drawing -------------------------------------------------------------------------------

void ChatView::EnsureStyle() {
    // The copy is made again only when the font size changes, not on every draw.
    if (leftStyleSize_ == ui_.Small.fontSize) return;
    leftStyle_ = ui_.Small;
    leftStyle_.alignment = Engine::TextAnchor::MiddleLeft;
    leftStyleSize_ = ui_.Small.fontSize;
}

Rect ChatView::HeaderButton() {
    // Brings Unit and Area up to date before they are read; all sizes below are multiples of the
    // unit.
    ui_.Refresh();
    const float u = ui_.Unit;
    const Rect& a = ui_.Area;
    if (Screen() == ChooserScreen::Lobby) return {a.x + 77 * u, a.y + 1.5f * u, 15 * u, 5 * u};
    // A wide area has room in the top row: at a unit of 10 that means 1700 or more, with the
    // button starting 640 from the right edge. Narrower areas get a flatter button lower down.
    if (a.width >= 170 * u) return {a.x + a.width - 64 * u, a.y + 1.5f * u, 14 * u, 5 * u};
    return {a.x + a.width - 24 * u, a.y + 7.2f * u, 22 * u, 3.6f * u};
}

std::string ChatView::TypedWithCaret() const {
    const float t = Now();
    // Shows the caret for the first half of each second: at 3.2 the fraction 0.2 gives "_", at 3.7
    // a space.
    return typed_ + (t - std::floor(t) < 0.5f ? "_" : " ");
}

void ChatView::DrawLine(const Line& line, const Rect& row, float alpha) {
    const ShipChooser* c = chooser_.Get();
    const int onlineSeat = c ? c->OnlineSeat() : -1;
    int seat = line.seat;
    // Lines without a seat get their colour from the online seat: in seat 1, one's own lines use 1
    // and the other pilot's 0. With no online seat (-1), they use 0 and 1.
    if (seat < 0) seat = line.mine ? std::max(onlineSeat, 0) : (onlineSeat == 1 ? 0 : 1);
    const Color speaker = VoxelSystem::VoxelPalette::TrimForPlayer(seat);
    const std::string prefix = line.from + ": ";
    ui_.Tinted(row, prefix, ui_.Label, WithAlpha(speaker, alpha));
    const float w = Engine::Gui::CalcSize(ui_.Label, prefix).x;
    // The message gets what the name leaves of the row; the floor of zero keeps a very long name
    // from giving a negative width.
    ui_.DrawFitted({row.x + w, row.y, std::max(0.0f, row.width - w), row.height}, line.text, ui_.Label,
                   WithAlpha(ui_.textColor, alpha));
}

void ChatView::DrawOverlay() {
    if (!Available() || PointerUi::InputBlocked()) {
        PointerUi::SetOccluder({});
        return;
    }
    // DrawDrawer and DrawCompact return early after a click, but they return to here, so EndFrame
    // still matches this call.
    ui_.BeginFrame();
    EnsureStyle();
    if (Screen() == ChooserScreen::Assembly) {
        PointerUi::SetOccluder({});
        DrawCompact();
    } else {
        const Rect button = HeaderButton();
        DrawDrawer(button);
    }
    ui_.EndFrame();
}

void ChatView::DrawDrawer(const Rect& b) {
    const float u = ui_.Unit, t = Now();
    const Rect& a = ui_.Area;
    const bool chooserPage = Screen() == ChooserScreen::Chooser;
    if (!collapsed_) {
        if (ui_.Button(b, "CHAT  X", true, true, "Close the chat.")) {
            SetCollapsed(true);
            // Cleared at once, since the return skips the drawing that would otherwise set the
            // rectangle again.
            PointerUi::SetOccluder({});
            return;
        }
    } else {
        // Lit for 0.3 of every 0.6 seconds until flashUntil_, and only while something is unread.
        const bool flashing = unread_ > 0 && t < flashUntil_ && std::fmod(t, 0.6f) < 0.3f;
        const std::string label = unread_ > 0 ? "CHAT  " + std::to_string(unread_) : std::string("CHAT");
        const std::string hint =
            std::string("Open the chat. Enter") + (chooserPage ? " or T" : "") + " opens a line to type.";
        // After this click the code runs on and draws the opened drawer in the same frame.
        if (ui_.Button(b, label, true, flashing, hint.c_str())) {
            SetCollapsed(false);
        } else {
            // The dot sits on the button's top right corner and sticks out by 0.48 units on both
            // sides (1.6 - 1.12 to the right).
            if (unread_ > 0)
                ui_.Card({b.x + b.width - 1.12f * u, b.y - 0.48f * u, 1.6f * u, 1.6f * u}, ui_.warnColor, ui_.warnColor,
                         0.8f * u, 0.6f);
            PointerUi::SetOccluder({});
            return;
        }
    }

    const float width = std::min(a.width - 4 * u, 62 * u);
    // Lined up with the button's left edge in the lobby and its right edge elsewhere, then pushed
    // back inside a margin of two units. At the narrowest width both limits meet at a.x + 2 * u.
    float x = Screen() == ChooserScreen::Lobby ? b.x : b.x + b.width - width;
    if (x < a.x + 2 * u)
        x = a.x + 2 * u;
    else if (x > a.x + a.width - width - 2 * u)
        x = a.x + a.width - width - 2 * u;
    const float y = b.y + b.height + u, row = 2.7f * u;
    // Five units for the header, the rows, and six for the input box. The rows start at 4.4 and
    // the box 5.2 above the bottom, which leaves 1.4 units between them; change these numbers
    // together.
    const float depth = 5 * u + DrawerLines * row + 6 * u;
    PointerUi::SetOccluder({x, y, width, depth});
    ui_.Card({x, y, width, depth}, {0.02f, 0.05f, 0.09f, 0.96f}, ui_.frameColor, u, 0.7f);
    ui_.Tinted({x + 1.5f * u, y + 0.8f * u, width - 3 * u, 3 * u}, HeaderText(), leftStyle_, ui_.accentColor);

    const float top = y + 4.4f * u;
    if (lines_.empty()) {
        ui_.Tinted({x + 1.5f * u, top, width - 3 * u, row}, "No messages yet.", leftStyle_, ui_.dimTextColor);
    } else {
        const int n = std::min<int>(DrawerLines, Count());
        // Takes the last n lines with the newest at the bottom: with 10 lines and n = 3, k runs
        // over indices 7, 8 and 9.
        for (int k = 0; k < n; ++k)
            DrawLine(lines_[lines_.size() - static_cast<size_t>(n - k)], {x + 1.5f * u, top + row * k, width - 3 * u, row}, 1);
    }

    const Rect box{x + 1.2f * u, y + depth - 5.2f * u, width - 2.4f * u, 4 * u};
    const Rect inner{box.x + u, box.y, box.width - 2 * u, 4 * u};
    if (g_typing) {
        ui_.Card(box, {0.04f, 0.09f, 0.15f, 0.96f}, ui_.accentColor, 0.7f * u, 0.7f);
        ui_.DrawFitted(inner, TypedWithCaret(), ui_.Label, ui_.textColor);
    } else {
        ui_.Card(box, {0.04f, 0.09f, 0.15f, 0.96f}, ui_.slateEdgeColor, 0.7f * u, 0.2f);
        ui_.Touchable(box);
        if (ui_.LeftPressed && box.Contains(ui_.Position.x, ui_.Position.y)) {
            OpenLine();
            // Typing has begun, so the prompt for an idle box is skipped; the caret appears with
            // the next draw.
            return;
        }
        ui_.DrawFitted(inner, MobileTouchHUD::TouchUi() ? "TAP TO TYPE" : "CLICK OR PRESS ENTER TO TYPE  -  ESC CLOSES",
                       ui_.Small, ui_.dimTextColor);
    }
}

void ChatView::DrawCompact() {
    const float u = ui_.Unit, t = Now();
    const Rect& a = ui_.Area;
    const float baseY = a.y + a.height - 16.5f * u, row = 2.5f * u;
    const int n = std::min<int>(ShownMessages, Count());
    const float h = 1.4f * u + row * n;
    // The buttons sit on top of the message card and drop down when it is hidden. With two
    // messages h is 1.4 + 2 * 2.5 = 6.4 units, so they stand 10 units above baseY.
    const float ty = collapsed_ ? baseY - 3.6f * u : baseY - 3.6f * u - (n > 0 ? h : 0);
    std::string label = "CHAT -";
    bool flashing = false;
    if (collapsed_) {
        label = unread_ > 0 ? "CHAT + " + std::to_string(unread_) : std::string("CHAT +");
        flashing = unread_ > 0 && t < flashUntil_ && std::fmod(t, 0.6f) < 0.3f;
    }
    if (ui_.Button({a.x + 2 * u, ty, 14 * u, 3.2f * u}, label, true, flashing, "Show or hide the chat.")) {
        SetCollapsed(!collapsed_);
        // The layout above was worked out for the old state, so the rest waits for the next draw.
        return;
    }
    if (g_typing) {
        if (ui_.Button({a.x + 16.8f * u, ty, 18 * u, 3.2f * u}, "SEND", true, true, "Sends the line.")) {
            Send();
            return;
        }
        if (ui_.Button({a.x + 35.6f * u, ty, 14 * u, 3.2f * u}, "CANCEL", true, false, "Drops the line.")) {
            Close();
            return;
        }
    } else if (ui_.Button({a.x + 16.8f * u, ty, 18 * u, 3.2f * u}, MobileTouchHUD::TouchUi() ? "TAP TO CHAT" : "CHAT", true,
                          false, "Opens a line to type a message.")) {
        // Works from the collapsed state too, because OpenLine expands the chat first.
        OpenLine();
        return;
    }
    if (collapsed_ && !g_typing) return;
    if (n > 0) {
        ui_.Card({a.x + 2 * u, baseY - h, 56 * u, h}, {0.03f, 0.07f, 0.12f, 0.9f}, WithAlpha(ui_.frameColor, 0.5f),
                 0.8f * u, 0.25f);
        for (int k = 0; k < n; ++k)
            DrawLine(lines_[lines_.size() - static_cast<size_t>(n - k)],
                     {a.x + 3.2f * u, baseY - h + 0.7f * u + row * k, 53.6f * u, row}, 1);
    }
    if (g_typing) {
        ui_.Card({a.x + 2 * u, baseY + 0.6f * u, 56 * u, 4 * u}, {0.04f, 0.09f, 0.15f, 0.96f}, ui_.accentColor, 0.7f * u, 0.7f);
        ui_.DrawFitted({a.x + 3 * u, baseY + 0.6f * u, 54 * u, 4 * u}, TypedWithCaret(), ui_.Label, ui_.textColor);
        // The key hint is left out on touch, where the SEND and CANCEL buttons do the same.
        if (!MobileTouchHUD::TouchUi())
            ui_.Tinted({a.x + 2 * u, baseY + 4.8f * u, 56 * u, 2.4f * u}, "ENTER SENDS   ESC CANCELS", ui_.Small,
                       ui_.dimTextColor);
    }
}

}  // namespace Tessaron::Core
