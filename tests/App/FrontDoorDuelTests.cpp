// Two game processes and the services server on loopback, played from the screens: one hosts
// from the lobby, the other sees the room in its list and joins, both reach the online Shipyard,
// ready, fly a round, and one leaves; both are back on the lobby with what it says of the
// parting. Again with the host sparring against the computer while its room waits: the
// challenger arrives mid-round, the host chooses to finish the round, and the round's end takes
// both to the Shipyard. And the game itself takes the options a player is told to use.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "App/ArenaScene.h"
#include "App/LaunchOptions.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Platform/Settings.h"
#include "Interface/Front/SwatchGuide.h"
#include "Interface/Front/TitleSplashView.h"
#include "Match/ShipChooser.h"
#include "Net/NetSession.h"
#include "Support/ChildProcess.h"
#include "Support/ScratchDataFolders.h"
#include "Support/ServicesProcess.h"

using Tessaron::Testing::ChildProcess;
using Tessaron::Testing::ServicesProcess;
namespace fs = std::filesystem;

namespace {

struct Peer {
    std::unique_ptr<ChildProcess> process;
    std::vector<std::string> lines;
    std::string lobby;  // the last "LOBBY " line but the first
};

fs::path DataFolder(const std::string& who) {
    const fs::path dir = fs::temp_directory_path() / ("tessaron-front-" + std::to_string(::getpid()) + "-" + who);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::unique_ptr<ChildProcess> Start(const std::string& script, const ServicesProcess& server, const fs::path& data) {
    setenv("TESSARON_DATA_DIR", data.c_str(), 1);
    auto p = std::make_unique<ChildProcess>(TESSARON_FRONTPEER_EXE,
                                            std::vector<std::string>{script, "-services", server.Address(), "-speed", "3"});
    unsetenv("TESSARON_DATA_DIR");
    return p;
}

bool ReadUntil(Peer& peer, const std::string& until, double seconds) {
    for (;;) {
        auto line = peer.process->ReadLine(seconds);
        if (!line) return false;
        peer.lines.push_back(*line);
        if (line->rfind("LOBBY ", 0) == 0 && *line != "LOBBY ONLINE") peer.lobby = *line;
        if (line->rfind(until, 0) == 0) return true;
        if (line->rfind("TIMEOUT", 0) == 0) return false;
    }
}

std::string Transcript(const Peer& p) {
    std::string out;
    for (const auto& l : p.lines) out += "  " + l + "\n";
    return out;
}

TEST(FrontDoorDuel, HostedFromTheLobbyJoinedFromItsListFlownAndLeftBothReturnToTheLobby) {
    ServicesProcess server;
    ASSERT_TRUE(server.Running());
    const fs::path hostData = DataFolder("host"), joinData = DataFolder("join");
    Peer host, join;
    host.process = Start("host", server, hostData);
    ASSERT_TRUE(ReadUntil(host, "HOSTING", 60)) << Transcript(host);
    join.process = Start("leave", server, joinData);
    EXPECT_TRUE(ReadUntil(join, "SHIPYARD", 60)) << Transcript(join);
    EXPECT_TRUE(ReadUntil(host, "SHIPYARD", 30)) << Transcript(host);
    EXPECT_EQ(host.lines.back(), "SHIPYARD seat=0 role=host");
    EXPECT_EQ(join.lines.back(), "SHIPYARD seat=1 role=client");
    EXPECT_TRUE(ReadUntil(join, "BYE", 300)) << Transcript(join);
    EXPECT_TRUE(ReadUntil(host, "BYE", 60)) << Transcript(host);
    EXPECT_NE(std::find(join.lines.begin(), join.lines.end(), "ROUND STARTED"), join.lines.end()) << Transcript(join);
    // The leaver sees its own words as the notice; the one left behind sees why.
    EXPECT_EQ(join.lobby, "LOBBY YOU LEFT THE MATCH. | LEFT THE ROOM. role=offline") << Transcript(join);
    EXPECT_EQ(host.lobby, "LOBBY YOUR OPPONENT DISCONNECTED. | YOUR OPPONENT DISCONNECTED. role=offline")
        << Transcript(host);
    EXPECT_EQ(host.process->Wait(20.0), 0);
    EXPECT_EQ(join.process->Wait(20.0), 0);
    fs::remove_all(hostData);
    fs::remove_all(joinData);
}

TEST(FrontDoorDuel, AChallengerArrivingWhileTheHostSparsWaitsForTheRoundTheHostChoseToFinish) {
    ServicesProcess server;
    ASSERT_TRUE(server.Running());
    const fs::path hostData = DataFolder("spar"), joinData = DataFolder("challenger");
    Peer host, join;
    host.process = Start("sparhost", server, hostData);
    ASSERT_TRUE(ReadUntil(host, "SPARRING", 60)) << Transcript(host);
    join.process = Start("joinyard", server, joinData);
    EXPECT_TRUE(ReadUntil(host, "FINISHING", 60)) << Transcript(host);
    // Until the host's round ends the challenger is held in the room.
    EXPECT_TRUE(ReadUntil(host, "SHIPYARD", 120)) << Transcript(host);
    EXPECT_EQ(host.lines.back(), "SHIPYARD seat=0 role=host");
    EXPECT_TRUE(ReadUntil(join, "SHIPYARD", 60)) << Transcript(join);
    EXPECT_EQ(join.lines.back(), "SHIPYARD seat=1 role=client");
    const auto ended = std::find(host.lines.rbegin(), host.lines.rend(), "FINISHING");
    EXPECT_NE(std::find_if(host.lines.rbegin(), ended, [](const std::string& l) { return l.rfind("ROUND ENDED", 0) == 0; }),
              ended)
        << "the Shipyard opens only once the round has ended\n"
        << Transcript(host);
    EXPECT_EQ(host.process->Wait(30.0), 0);
    EXPECT_EQ(join.process->Wait(30.0), 0);
    fs::remove_all(hostData);
    fs::remove_all(joinData);
}

// The README's way to start online: the game takes -services and -profile and runs on with
// them (here without a window, where nothing is drawn).
TEST(FrontDoorDuel, TheGameTakesTheServicesAddressAndAProfile) {
    ServicesProcess server;
    ASSERT_TRUE(server.Running());
    const fs::path data = DataFolder("game");
    setenv("TESSARON_DATA_DIR", data.c_str(), 1);
    ChildProcess game(TESSARON_GAME_EXE, {"-batchmode", "-services", server.Address(), "-profile", "alpha"});
    unsetenv("TESSARON_DATA_DIR");
    std::vector<std::string> said;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        auto line = game.ReadLine(0.5);
        if (line) said.push_back(*line);
    }
    for (const auto& l : said) EXPECT_EQ(l.find("unknown option"), std::string::npos) << l;
    EXPECT_FALSE(game.Wait(0.1).has_value()) << "the game stopped at once";
    fs::remove_all(data);
}

// The same command line read where the session reads it: past the title, the lobby signs in
// to the server on that port.
TEST(FrontDoorDuel, WithServicesAndProfileOnTheCommandLineTheLobbySignsInThere) {
    using namespace Tessaron;
    ServicesProcess server;
    ASSERT_TRUE(server.Running());
    Testing::ScratchDataFolders folders;
    Engine::Settings::ResetForTests(folders.User());
    Engine::Settings::SetInt(Core::SwatchGuide::SeenPref, 1);
    const std::string address = server.Address();
    const char* argv[] = {"tessaron", "-services", address.c_str(), "-profile", "alpha"};
    Engine::Paths::SetCommandLine(5, argv);
    EXPECT_EQ(App::ReadLaunchOptions(Engine::Paths::CommandLineArgs()).error, "");
    {
        auto scene = Engine::Scene::Load(App::ArenaScene::With({}));
        Engine::GameObject* yard = scene->Find("Shipyard");
        auto* chooser = yard->GetComponent<Core::ShipChooser>();
        auto* title = yard->GetComponent<Core::TitleSplashView>();
        auto* session = yard->GetComponent<Net::NetSession>();
        ASSERT_TRUE(chooser && title && session);
        EXPECT_EQ(session->Services().port, server.HttpPort());
        scene->RunFrame(0.02f);
        ASSERT_EQ(chooser->Screen(), Core::ChooserScreen::Title);
        title->Skip();
        for (int i = 0; i < 6000 && session->State() != Net::SessionState::Ready; ++i) {  // up to a minute under load
            scene->RunFrame(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(session->State(), Net::SessionState::Ready) << session->Status();
    }
    const char* none[] = {"app_tests"};
    Engine::Paths::SetCommandLine(1, none);
    Engine::Settings::ResetForTests({});
}

}  // namespace
