// One machine of an online duel played from the screens, in its own process: the game's scene
// with its title and lobby, driven by presses on them as a player would press (the title's go-on
// button, HOST MATCH, JOIN on the listed room, SPAR VS. AI WHILE WAITING, FINISH THIS ROUND).
// The Shipyard's READY is the match synchronisation's own call until the Shipyard's screens
// draw their online bar. It reports on standard output:
//   LOBBY ONLINE                          signed in, on the lobby page
//   HOSTING                               the room is open
//   SHIPYARD seat=S role=R                the online Shipyard opened
//   ROUND STARTED / ROUND ENDED winner W
//   SPARRING, CHALLENGER name, FINISHING  the host's warm-up while its room waits
//   HELD status                           the client waits for the host's warm-up
//   LOBBY notice | status                 back on the lobby page, with what its status line shows
// Usage: tessaron_frontpeer host|join|leave|sparhost|joinyard -services HOST:PORT [-speed N]
// "leave" joins and leaves (as the pause card's leave button does) after the first round;
// "joinyard" joins and stops once in the online Shipyard.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "App/ArenaScene.h"
#include "App/ServiceWiring.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Platform/Paths.h"
#include "Interface/Front/LobbyView.h"
#include "Interface/Front/TitleSplashView.h"
#include "Interface/Shipyard/ShipChooserView.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Net/NetAuthority.h"
#include "Net/NetMatchSync.h"
#include "Net/NetSession.h"
#include "PeerReport.h"

using namespace Tessaron;
using Core::ChooserScreen;
using Net::NetSession;
using Net::SessionState;
using PeerTesting::RoleName;
using PeerTesting::Say;

namespace {

bool Empty(const Engine::Rect& r) { return r.width <= 0 || r.height <= 0; }

void PressAt(Core::PointerUi& ui, const Engine::Rect& r) { ui.SimulatePress({r.x + r.width / 2, r.y + r.height / 2}, false); }

}  // namespace

int main(int argc, char** argv) {
    Engine::Paths::SetCommandLine(argc, argv);
    Engine::Log::SetStderrMuted(true);
    if (argc < 2) return 2;
    const std::string script = argv[1];
    const std::string speedText = NetSession::CommandLineValue("-speed");
    const double speed = speedText.empty() ? 1.0 : std::stod(speedText);

    App::WireServices();
    App::ArenaSceneOptions options;
    options.difficulty = Dynamics::AiDifficulty::Hard;
    auto scene = Engine::Scene::Load(App::ArenaScene::With(options));
    Engine::GameObject* yard = scene->Find("Shipyard");
    auto* chooser = yard->GetComponent<Core::ShipChooser>();
    auto* title = yard->GetComponent<Core::TitleSplashView>();
    auto* lobby = yard->GetComponent<Core::LobbyView>();
    auto* session = yard->GetComponent<NetSession>();
    auto* sync = yard->GetComponent<Net::NetMatchSync>();
    Core::MatchManager* match = Core::MatchManager::Instance();
    if (!chooser || !title || !lobby || !session || !sync || !match) return 3;

    int rounds = 0;
    bool started = false;
    match->OnRoundStarted.Subscribe([&] {
        started = true;
        Say("ROUND STARTED");
    });
    match->OnRoundEnded.Subscribe([&](int winner) {
        ++rounds;
        Say("ROUND ENDED winner " + std::to_string(winner));
    });

    PeerTesting::PacedFrames paced(*scene, speed, nullptr, [&] {
        return "screen " + std::to_string(static_cast<int>(chooser->Screen())) + " " + session->Status();
    });
    auto runFrame = [&] { paced.Run(); };
    auto waitFor = [&](const char* stage, const std::function<bool()>& done, double seconds) {
        return paced.WaitFor(stage, done, seconds);
    };
    // Presses the button once it is drawn and `ready` holds; the press lands in the next pass.
    auto press = [&](const char* stage, Core::PointerUi& ui, const std::function<Engine::Rect()>& rect,
                     const std::function<bool()>& ready, double seconds) {
        if (!waitFor(stage, [&] { return !Empty(rect()) && ready(); }, seconds)) return false;
        // A panel that has just been drawn fades in on real time before it can be pressed.
        const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
        while (std::chrono::steady_clock::now() < settled) runFrame();
        PressAt(ui, rect());
        runFrame();
        return true;
    };
    auto lobbyLine = [&] {
        return "LOBBY " + chooser->LobbyNotice() + " | " + session->Status() + " role=" + RoleName();
    };
    const auto& buttons = lobby->LastButtons();
    // The Shipyard's bar: LAUNCH DUEL offline, READY online, in one place.
    auto* view = yard->GetComponent<Core::ShipChooserView>();
    if (!view) return 3;
    auto launchRect = [&] {
        if (chooser->Screen() != ChooserScreen::Chooser) return Engine::Rect{};
        Core::PointerUi& ui = view->Pointer();
        return Core::ShipChooserView::LayoutChooser(ui.Unit, ui.Area, chooser->PlayerCount()).launch;
    };
    auto readyToPress = [&] { return session->State() == SessionState::Ready && !session->IsBusy(); };

    // The title: its go-on button leads to the lobby, which signs in.
    if (!waitFor("title", [&] { return chooser->Screen() == ChooserScreen::Title; }, 10)) return 1;
    for (int i = 0; i < 10; ++i) runFrame();
    PressAt(title->Pointer(), title->GoOnRect());
    runFrame();
    if (!waitFor("lobby", [&] { return chooser->Screen() == ChooserScreen::Lobby && readyToPress(); }, 20)) return 1;
    Say("LOBBY ONLINE");

    const bool hosting = script == "host" || script == "sparhost";
    if (hosting) {
        if (!press("host", lobby->Pointer(), [&] { return buttons.hostMatch; }, readyToPress, 20)) return 1;
        if (!waitFor("hosting", [&] { return session->Status() == "WAITING FOR A CHALLENGER (1/2)..."; }, 20)) return 1;
        Say("HOSTING");
    } else {
        // The room shows in the list; JOIN on its row.
        if (!press("join", lobby->Pointer(), [&] { return buttons.join.empty() ? Engine::Rect{} : buttons.join.front(); },
                   readyToPress, 30))
            return 1;
    }

    if (script == "sparhost") {
        if (!press("spar", lobby->Pointer(), [&] { return buttons.spar; }, [] { return true; }, 10)) return 1;
        // The warm-up opens the Shipyard; LAUNCH DUEL starts it.
        if (!press("launch", view->Pointer(), launchRect, [] { return true; }, 20)) return 1;
        if (!waitFor("sparring", [&] { return chooser->IsSparring() && match->State() == Core::MatchState::Running; }, 20))
            return 1;
        Say("SPARRING");
        if (!waitFor("challenger", [&] { return session->ChallengerWaiting(); }, 60)) return 1;
        Say("CHALLENGER " + session->OpponentHandle());
        if (!press("finish", lobby->Pointer(), [&] { return buttons.finishRound; }, [] { return true; }, 10)) return 1;
        if (!lobby->FinishingRound()) return 1;
        Say("FINISHING");
        // The round ends (here the host's own ship is lost); the Shipyard opens for both.
        if (auto* ship = match->Ships().empty() ? nullptr : match->Ships()[0].Get()) ship->Kill();
    }

    if (!waitFor("shipyard", [&] { return chooser->IsOnline() && chooser->Screen() == ChooserScreen::Chooser; }, 60)) {
        Say(lobbyLine());
        return 1;
    }
    Say("SHIPYARD seat=" + std::to_string(chooser->OnlineSeat()) + " role=" + RoleName());
    if (script == "sparhost" || script == "joinyard") {
        // A little longer, so that the other machine opens its Shipyard before this one goes.
        for (int i = 0; i < 120; ++i) runFrame();
        Say("BYE");
        return 0;
    }

    // READY, on the Shipyard's bar: the local seat flown by the computer pilot.
    chooser->SetAi(chooser->OnlineSeat(), true);
    for (int i = 0; i < 30; ++i) runFrame();
    if (!press("ready", view->Pointer(), launchRect, [&] { return !sync->LocalReady(); }, 20)) return 1;
    if (!waitFor("readied", [&] { return sync->LocalReady() || rounds > 0 || started; }, 10)) return 1;
    if (!waitFor("round", [&] { return rounds >= 1; }, 240)) return 1;
    if (script == "leave") session->Leave("", true);
    if (!waitFor("back", [&] { return chooser->Screen() == ChooserScreen::Lobby && !session->IsLeaving(); }, 60)) return 1;
    for (int i = 0; i < 10; ++i) runFrame();
    Say(lobbyLine());
    Say("BYE");
    (void)started;
    return 0;
}
