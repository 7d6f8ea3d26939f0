// One side of an online chat in its own process, for the two-process chat test: a Shipyard
// object with the online session and the chat, driven by a script, printing every line it
// hears. Usage: tessaron_chatpeer host|join -services HOST:PORT [-profile NAME]
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Platform/Paths.h"
#include "Interface/ChatView.h"
#include "Net/NetSession.h"
#include "Support/PeerScript.h"
#include "Net/Packets.h"

using namespace Tessaron;
using Core::ChatView;
using Net::NetSession;
using Net::SessionState;
using Testing::Say;
using Testing::StageLimit;

int main(int argc, char** argv) {
    Engine::Paths::SetCommandLine(argc, argv);
    Engine::Log::SetStderrMuted(true);
    if (argc < 2) return 2;
    const std::string script = argv[1];
    NetSession* session = nullptr;
    ChatView* chat = nullptr;
    auto scene = Engine::Scene::Load([&](Engine::Scene& s) {
        Engine::GameObject* shipyard = s.CreateObject("Shipyard");
        session = shipyard->AddComponent<NetSession>();
        chat = shipyard->AddComponent<ChatView>();
    });

    int seat = -1;
    bool dropped = false;
    size_t printed = 0;
    session->OnConnected.Subscribe([&](int s) { seat = s; });
    session->OnDisconnected.Subscribe([&](const std::string&) { dropped = true; });

    auto frame = [&] {
        scene->RunFrame(1.0f / 60.0f);
        // Every line heard from the other machine, once.
        if (chat->Count() < static_cast<int>(printed)) printed = 0;
        for (; printed < chat->Lines().size(); ++printed) {
            const ChatView::Line& line = chat->Lines()[printed];
            if (!line.mine) Say("HEARD " + line.from + ": " + line.text);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    };
    auto waitFor = [&](const char* stage, const std::function<bool()>& done, double seconds) {
        return Testing::WaitFor(stage, done, seconds, frame, [&] { return session->Status(); });
    };
    auto pause = [&] {
        for (int i = 0; i < 30; ++i) frame();
    };
    auto heard = [&] {
        int n = 0;
        for (const ChatView::Line& line : chat->Lines()) n += line.mine ? 0 : 1;
        return n;
    };

    session->SignIn();
    if (!waitFor("signin", [&] { return session->State() == SessionState::Ready; }, StageLimit)) return 1;
    Say("SIGNED IN " + session->Handle());

    if (script == "host") {
        session->HostMatch();
        if (!waitFor("active", [&] { return seat >= 0; }, StageLimit)) return 1;
        Say("ACTIVE");
        if (!waitFor("heard", [&] { return heard() >= 1; }, StageLimit)) return 1;
        // Each side answers a line only after half a second of its own frames, so no two lines
        // reach a side within its flood gap however the two processes are scheduled.
        pause();
        // A hostile line straight onto the wire, past this side's own cleaning.
        session->Send(
            Net::PacketType::Chat,
            [](Net::ByteWriter& w) { Net::Packets::Write(w, Net::Packets::Chat{"\u202Eevil\u2066line\u200B\uFEFF\U000E0041"}); },
            true);
        if (!waitFor("heard", [&] { return heard() >= 2; }, StageLimit)) return 1;
        pause();
        chat->Say("welcome aboard");
        Say("SENT " + std::to_string(chat->Count()));
        if (!waitFor("drop", [&] { return dropped; }, StageLimit)) return 1;
        Say("DROPPED lines=" + std::to_string(chat->Count()));
    } else {
        if (!waitFor("list", [&] { return Testing::RoomListed(*session); }, StageLimit)) return 1;
        session->JoinMatch(session->OpenMatches().front().id);
        if (!waitFor("active", [&] { return seat >= 0; }, StageLimit)) return 1;
        Say("ACTIVE");
        chat->Say("  hello host\t ");
        if (!waitFor("heard", [&] { return heard() >= 1; }, StageLimit)) return 1;
        pause();
        chat->Say("got it");
        if (!waitFor("heard", [&] { return heard() >= 2; }, StageLimit)) return 1;
        session->Leave("", true);
        if (!waitFor("leave", [&] { return !session->IsLeaving() && dropped; }, StageLimit)) return 1;
        Say("LEFT lines=" + std::to_string(chat->Count()));
    }
    scene.reset();
    return 0;
}
