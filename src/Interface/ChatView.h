#pragma once
// The text chat of the lobby and the Shipyard. Online it carries one-line messages between the
// two pilots as Chat packets through the session; offline it keeps a local log of the player's
// own lines and, against one computer pilot, that pilot's banter and its canned replies. It
// shows only on the Lobby, Chooser and Assembly pages and draws nothing by itself: those screens
// call DrawOverlay at the end of their interface pass (a CHAT button with a drawer on the
// Lobby and Chooser pages, a compact window in the bottom-left corner on Assembly).
//
// Keyboard ownership: while a line is typed (IsTyping) the ship input reader writes an empty
// control record and the other screens ignore their keys; in the frame a line closes and the
// next (JustClosed) they ignore Enter and Esc, so the key that closed the line does nothing
// else. The open drawer sets the kit's occluder so presses under it reach no other screen.
//
// It sits on the Shipyard's object beside the controller and, once online play exists there,
// the session; the lobby adds it when it wakes.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"
#include "Interface/PointerUi.h"
#include "Interface/TouchInput.h"
#include "Match/ShipChooser.h"

namespace Tessaron::Net {
class NetSession;
class ByteReader;
enum class PacketType : uint8_t;
}  // namespace Tessaron::Net

namespace Tessaron::Core {

class ChatView final : public Engine::Behaviour {
public:
    static constexpr int MaxLength = 120;  // characters (UTF-16 units) of a line
    static constexpr int KeptMessages = 40;
    static constexpr int ShownMessages = 7;  // the compact window
    static constexpr int DrawerLines = 9;
    static constexpr float MinGap = 0.25f;  // between sends, and between accepted received lines
    static constexpr float ReplyDelay = 1.2f;
    // Opening a line with a key types nothing for this long, so the opening key is not typed.
    static constexpr float OpenGuard = 0.05f;
    static constexpr std::array<std::string_view, 3> LocalHeaders{
        "LOCAL COMMS // OPEN THE POD BAY DOORS", "LOCAL // GREETINGS, PROFESSOR HALVEK", "LOCAL // SYNTHETIC ADVERSARY"};

    struct Line {
        std::string from, text;
        float time = 0;
        bool mine = false;
        int seat = -1;  // the computer pilot's seat for its lines
    };

    ChatView();
    ~ChatView() override;

    // ---- Keyboard ownership (every screen and the ship input reader read these) ----------
    static bool IsTyping();
    static bool JustClosed();
    // Ends typing everywhere (the controller releases text focus on leaving for a duel).
    static void ForceCloseAll();
    static void ResetStatics();

    // Control characters and invisible formatting dropped, cut to 120, trimmed.
    static std::string Clean(std::string_view text);

    int Count() const { return static_cast<int>(lines_.size()); }
    const std::deque<Line>& Lines() const { return lines_; }
    const std::string& Typed() const { return typed_; }
    bool DrawerOpen() const { return !collapsed_; }
    int Unread() const { return unread_; }
    bool ReplyPending() const { return replyAt_ > 0; }
    // The header of the open drawer as it reads now.
    std::string HeaderText() const;
    // The seat of the one computer pilot of an offline game of two, or -1.
    int AiSeat() const;
    PointerUi& Ui() { return ui_; }
    // Where the CHAT button sits on the current page (the kit's layout refreshed first).
    Engine::Rect HeaderButton();

    void ShowDrawer() { SetCollapsed(false); }
    void SetCollapsed(bool value);
    // Types the line and sends it, as the player would.
    void Say(const std::string& line);
    void OpenLine();
    void Close();
    void DrawOverlay();

    // The lobby tells the chat while it edits its callsign, so the Enter that commits the
    // callsign opens no line. None: never.
    std::function<bool()> callsignEditing;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool Available() const;
    ChooserScreen Screen() const;
    void Add(const std::string& from, const std::string& text, bool mine, int seat, bool chime);
    void HandleText(char16_t unit);
    void PollLineEntry();
    void Send();
    void HandlePacket(Net::PacketType kind, Net::ByteReader& reader);
    void HandleDisconnected();
    void SubscribeSession();
    void UnsubscribeSession();
    void EnsureStyle();
    void DrawLine(const Line& line, const Engine::Rect& row, float alpha);
    void DrawDrawer(const Engine::Rect& button);
    void DrawCompact();
    std::string TypedWithCaret() const;
    float Now() const;

    PointerUi ui_;
    std::deque<Line> lines_;
    Engine::Handle<ShipChooser> chooser_;
    Engine::Handle<Net::NetSession> session_, subscribedSession_;
    std::string typed_;
    float lastReceived_ = 0, lastSent_ = 0, openedAt_ = 0;
    bool hasReceived_ = false, hasSent_ = false;
    PointerUi::Style leftStyle_;
    int leftStyleSize_ = -1;
    bool collapsed_ = true;
    float flashUntil_ = 0;
    int unread_ = 0;
    float replyAt_ = -1;
    int headerPick_ = static_cast<int>(LocalHeaders.size()) - 1;
    ChooserScreen lastScreen_ = ChooserScreen::Hidden;
    int64_t screenChangedFrame_ = -10;
    bool callsignWasEditing_ = false;
    TouchTextEntry lineEntry_;
    Engine::EventToken spokeToken_ = 0, packetToken_ = 0, dropToken_ = 0;
};

}  // namespace Tessaron::Core
