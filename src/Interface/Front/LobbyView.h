#pragma once
// The online lobby, shown while the Shipyard controller's page is Lobby: the callsign, the
// sign-in state, QUICK DUEL, HOST MATCH, the open rooms with JOIN, and games against the
// computer. While the player's own room waits it may spar against the computer; the lobby
// then draws a small overlay over the Shipyard and the match and, when a challenger arrives
// mid-round, a full-screen choice between joining at once and finishing the round.
//
// When it wakes it completes the online machinery on its object: the session, the match
// synchronisation, the chat (drawn over the Lobby page only) and the guide.
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Gui.h"
#include "Interface/PointerUi.h"
#include "Interface/TouchInput.h"

namespace Tessaron::Dynamics {
enum class AiDifficulty;
}

namespace Tessaron::Net {
class NetSession;
}

namespace Tessaron::Core {

class MatchManager;
class ShipChooser;

class LobbyView final : public Engine::Behaviour {
public:
    static constexpr int Depth = -105;
    static constexpr int MaxHandleLength = 14;

    Net::NetSession* Session() const { return session.Get(); }
    bool EditingHandle() const { return editingHandle; }
    const std::string& HandleText() const { return handleText; }
    bool FinishingRound() const { return finishRound; }
    PointerUi& Pointer() { return ui; }

    Engine::Rect QuitRect();
    Engine::Rect GuideRect();
    void PressQuit();
    bool ProceedIfChallenger();

    // The callsign cleaner: letters and digits of any alphabet, '-' and '_', upper-cased, at
    // most 14 characters.
    static std::string CleanHandle(std::string_view text);
    // Text from elsewhere made safe to lay out on one line: control characters become
    // spaces, and it is cut to `maxUnits` characters.
    static std::string OneLine(std::string_view text, int maxUnits);

    // Where the screens' buttons were drawn in the last pass (for presses driven by tests and
    // the test modes); empty until drawn.
    struct Buttons {
        Engine::Rect callsign, quickDuel, hostMatch, spar, cancel, leave, tryAgain, refresh, easy, normal, hard;
        Engine::Rect joinNow, finishRound, closeRoom;
        std::vector<Engine::Rect> join;
    };
    const Buttons& LastButtons() const { return buttons; }

    void StartAi(Dynamics::AiDifficulty level);
    void CommitHandle();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    void OnGUI() override;

private:
    bool OnLobby() const;
    void HandleScreenChanged();
    void HandleChallengerJoined();
    void HandleRoundEnded(int winner);
    void EnterShipyardTogether();
    void HandleText(std::string_view typed);
    void PollHandleEntry();
    void CloseRoom();
    void RefreshStyles();
    void Draw();
    void DrawPilot(const Engine::Rect& P);
    void DrawMatches(const Engine::Rect& M);
    void DrawVersusAi(const Engine::Rect& V);
    void DrawSparOverlay();
    Engine::Color StateColour() const;

    PointerUi ui;
    TouchTextEntry handleEntry;
    Engine::Handle<ShipChooser> chooser;
    Engine::Handle<Net::NetSession> session;
    Engine::Handle<MatchManager> match;
    Engine::EventToken screenToken = 0, challengerToken = 0, roundToken = 0;
    bool editingHandle = false;
    std::string handleText;
    std::string lastHandleEntryText;
    bool finishRound = false;
    Engine::GuiStyle smallLeft, titleRight, subtitleRight;
    bool stylesMade = false;
    Buttons buttons;
};

}  // namespace Tessaron::Core
