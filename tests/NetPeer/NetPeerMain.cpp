// One side of an online duel in its own process, for the end-to-end test: a scene holding the
// online session, driven through the lobby's steps by a script, reporting each step on
// standard output. Usage: tessaron_netpeer host|join -services HOST:PORT [-profile NAME]
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Platform/Paths.h"
#include "Net/NetAuthority.h"
#include "Net/NetSession.h"
#include "NetDuel/PeerReport.h"
#include "Support/PeerScript.h"

using namespace Tessaron;
using Net::NetSession;
using Net::SessionState;
using PeerTesting::RoleName;
using Testing::Say;
using Testing::StageLimit;

// Returns 2 when no script is named, 1 as soon as a required stage fails, and 0 at the end. Any
// script other than "host" takes the joining branch.
int main(int argc, char** argv) {
    Engine::Paths::SetCommandLine(argc, argv);
    Engine::Log::SetStderrMuted(true);
    if (argc < 2) return 2;
    const std::string script = argv[1];
    NetSession* session = nullptr;
    // The scene owns the session; this pointer is only borrowed and must not be used after the
    // scene is reset.
    auto scene = Engine::Scene::Load([&](Engine::Scene& s) { session = s.CreateObject("Shipyard")->AddComponent<NetSession>(); });

    // Stays -1 until OnConnected fires, so the stages below test seat >= 0 to learn that the duel
    // was entered.
    int seat = -1;
    std::string disconnected;
    session->OnConnected.Subscribe([&](int s) { seat = s; });
    session->OnDisconnected.Subscribe([&](const std::string& reason) { disconnected = reason; });
    // The host's hold is caught as it is announced: a frame that reads the host's greeting and
    // its "enter" together never shows the held status between them.
    std::string held;
    // rfind from position 0 can match only at the start, so this is a prefix test. The first match
    // is kept, and later status changes do not replace it.
    session->OnChanged.Subscribe([&] {
        if (held.empty() && session->Status().rfind("HOST IS FINISHING", 0) == 0) held = session->Status();
    });

    auto waitFor = [&](const char* stage, const std::function<bool()>& done, double seconds) {
        return Testing::WaitFor(
            stage, done, seconds,
            [&] {
                // Each pass advances the scene by about 16.7 ms but sleeps only 4 ms, so scene
                // time can run up to about four times faster than the clock.
                scene->RunFrame(1.0f / 60.0f);
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            },
            [&] { return session->Status(); });
    };

    session->SignIn();
    if (!waitFor("signin", [&] { return session->State() == SessionState::Ready; }, StageLimit)) return 1;
    Say("SIGNED IN " + session->Handle());

    if (script == "host") {
        // Set before the room opens, so that the hold is already in force when a challenger
        // arrives.
        session->SetHoldChallenger(true);
        session->HostMatch();
        if (!waitFor("hosting", [&] { return session->Status() == "WAITING FOR A CHALLENGER (1/2)..."; }, StageLimit)) return 1;
        Say("HOSTING");
        if (!waitFor("challenger", [&] { return session->ChallengerWaiting(); }, StageLimit)) return 1;
        // The seat printed here is still -1 if the hold has kept OnConnected from firing.
        Say("HOLDING " + session->OpponentHandle() + " seat=" + std::to_string(seat));
        // The host finishes its warm-up, then lets the challenger in.
        const auto warmUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        // Waiting through waitFor rather than one long sleep keeps the session's frames running
        // during the 300 ms.
        waitFor("warmup", [&] { return std::chrono::steady_clock::now() > warmUp; }, StageLimit);
        session->EnterShipyardTogether();
        if (!waitFor("active", [&] { return seat >= 0; }, StageLimit)) return 1;
        Say("ACTIVE seat=" + std::to_string(seat) + " role=" + RoleName());
        // The joining script leaves about half a second after it enters, which is what ends this
        // wait.
        if (!waitFor("drop", [&] { return !disconnected.empty(); }, StageLimit)) return 1;
        Say("DROPPED " + disconnected + " | " + session->Status() + " role=" + RoleName());
    } else {
        // This wait must come first, because the next lines take the front of the list.
        if (!waitFor("list", [&] { return Testing::RoomListed(*session); }, StageLimit)) return 1;
        Say("LISTED " + session->OpenMatches().front().host);
        session->JoinMatch(session->OpenMatches().front().id);
        if (!waitFor("held", [&] { return session->State() == SessionState::Connected; }, StageLimit)) return 1;
        // Either sign will do: if the seat arrives with no hold caught, the line below reports the
        // current status instead.
        if (!waitFor("held", [&] { return seat >= 0 || !held.empty(); }, StageLimit)) return 1;
        Say("HELD " + (held.empty() ? session->Status() : held));
        if (!waitFor("active", [&] { return seat >= 0; }, StageLimit)) return 1;
        Say("ACTIVE seat=" + std::to_string(seat) + " role=" + RoleName() + " opponent=" + session->OpponentHandle());
        const auto stay = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        waitFor("stay", [&] { return std::chrono::steady_clock::now() > stay; }, StageLimit);
        session->Leave("", true);
        // Waits for both the end of leaving and the reason, since the report prints that reason.
        if (!waitFor("leave", [&] { return !session->IsLeaving() && !disconnected.empty(); }, StageLimit)) return 1;
        Say("LEFT " + disconnected + " | " + session->Status() + " role=" + RoleName());
    }
    // The handlers write to locals declared after the scene, which would be destroyed before it;
    // resetting here tears the scene down while they still exist.
    scene.reset();
    return 0;
}
