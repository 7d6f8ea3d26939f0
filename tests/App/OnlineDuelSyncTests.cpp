// Two game processes and the services server on loopback: the host's computer pilot against
// the client's, a whole set over the relay, and at every round end both machines' grids block
// for block; again with the relay losing and delaying datagrams; and a peer that leaves
// mid-round.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Support/BusyCores.h"
#include "Support/ChildProcess.h"
#include "Support/ServicesProcess.h"

using Tessaron::Testing::BusyCores;
using Tessaron::Testing::ChildProcess;
using Tessaron::Testing::ServicesProcess;
namespace fs = std::filesystem;

namespace {

// Sim time runs at this multiple of real time on both machines.
constexpr const char* Speed = "3";

struct Peer {
    std::unique_ptr<ChildProcess> process;
    std::vector<std::string> rounds;  // the grid hash of each round end
    std::vector<std::string> lines;
    std::string done, lobby;
};

fs::path DataFolder(const std::string& who) {
    const fs::path dir = fs::temp_directory_path() / ("tessaron-duel-" + std::to_string(::getpid()) + "-" + who);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::unique_ptr<ChildProcess> Start(const std::string& script, const ServicesProcess& server, const fs::path& data) {
    setenv("TESSARON_DATA_DIR", data.c_str(), 1);
    auto p = std::make_unique<ChildProcess>(TESSARON_DUELPEER_EXE,
                                            std::vector<std::string>{script, "-services", server.Address(), "-speed", Speed});
    unsetenv("TESSARON_DATA_DIR");
    return p;
}

// Reads the peer's lines until one starts with `until` (or it stops talking).
void ReadUntil(Peer& peer, const std::string& until, double seconds) {
    for (;;) {
        auto line = peer.process->ReadLine(seconds);
        if (!line) return;
        peer.lines.push_back(*line);
        if (line->rfind("ROUND ", 0) == 0) {
            const size_t at = line->find(" grids ");
            peer.rounds.push_back(line->substr(at + 7, 8));
        }
        if (line->rfind("SET DONE", 0) == 0) peer.done = *line;
        if (line->rfind("LOBBY ", 0) == 0) peer.lobby = *line;
        if (line->rfind(until, 0) == 0) return;
        if (line->rfind("TIMEOUT", 0) == 0) return;
    }
}

std::string Transcript(const Peer& p) {
    std::string out;
    for (const auto& l : p.lines) out += "  " + l + "\n";
    return out;
}

void PlayASet(const std::vector<std::string>& relayOptions, bool busy = false) {
    ServicesProcess server(relayOptions);
    // Every core busy, as on CI and a loaded machine: frames run late and packets come in bursts.
    // Two minutes at most, so that a slow build's set still ends and the tests beside it run on.
    std::unique_ptr<BusyCores> load;
    if (busy) load = std::make_unique<BusyCores>(0, 120.0);
    ASSERT_TRUE(server.Running());
    const fs::path hostData = DataFolder("host"), joinData = DataFolder("join");
    Peer host, join;
    host.process = Start("host", server, hostData);
    ReadUntil(host, "HOSTING", 150);
    ASSERT_FALSE(host.lines.empty());
    ASSERT_EQ(host.lines.back(), "HOSTING") << Transcript(host);
    join.process = Start("join", server, joinData);
    ReadUntil(host, "SET DONE", 400);
    ReadUntil(join, "SET DONE", 150);
    for (const auto& l : host.lines) std::printf("host: %s\n", l.c_str());
    for (const auto& l : join.lines) std::printf("join: %s\n", l.c_str());
    ASSERT_FALSE(host.done.empty()) << Transcript(host);
    ASSERT_FALSE(join.done.empty()) << Transcript(join);
    EXPECT_EQ(host.rounds.size(), 3u) << "a set is three rounds";
    EXPECT_EQ(join.rounds, host.rounds) << "the client's grids differ from the host's";
    EXPECT_EQ(host.process->Wait(20.0), 0);
    EXPECT_EQ(join.process->Wait(20.0), 0);
    fs::remove_all(hostData);
    fs::remove_all(joinData);
}

TEST(OnlineDuelSync, AWholeSetEndsWithTheClientsGridsEqualToTheHostsAtEveryRoundEnd) { PlayASet({}, true); }

TEST(OnlineDuelSync, WithLossAndDelayOnTheRelayTheGridsStillAgreeAndTheSetEnds) {
    PlayASet({"--test-loss", "0.1", "--test-delay-ms", "100", "--test-jitter-ms", "50", "--test-seed", "20"});
}

TEST(OnlineDuelSync, APeerLeavingMidRoundBringsBothBackToTheLobbyKeepingWhatWasSaved) {
    ServicesProcess server;
    ASSERT_TRUE(server.Running());
    const fs::path hostData = DataFolder("host"), joinData = DataFolder("join");
    Peer host, join;
    host.process = Start("host", server, hostData);
    ReadUntil(host, "HOSTING", 150);
    join.process = Start("drop", server, joinData);
    ReadUntil(join, "LOBBY", 120);
    ReadUntil(host, "LOBBY", 30);
    EXPECT_EQ(join.lobby, "LOBBY Lobby YOU LEFT THE MATCH. | LEFT THE ROOM. state=Setup role=offline saved=1") << Transcript(join);
    EXPECT_EQ(host.lobby,
              "LOBBY Lobby YOUR OPPONENT DISCONNECTED. | YOUR OPPONENT DISCONNECTED. state=Setup role=offline saved=1")
        << Transcript(host);
    EXPECT_EQ(host.process->Wait(20.0), 0);
    EXPECT_EQ(join.process->Wait(20.0), 0);
    fs::remove_all(hostData);
    fs::remove_all(joinData);
}

}  // namespace
