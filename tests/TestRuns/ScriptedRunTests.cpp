// The scripted test runs as a developer starts them: the game executable itself, headless,
// against our services server on loopback, each machine with data folders of its own so that
// nothing is written into the build; every run ends by itself with its exit code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Platform/TempFolder.h"
#include "Support/ChildProcess.h"
#include "Support/ServicesProcess.h"

using Tessaron::Testing::ChildProcess;
using Tessaron::Testing::ServicesProcess;
namespace fs = std::filesystem;

namespace {

// One machine: a user data folder and a packaged folder of its own (the game's packaged data
// linked in), so screenshots and reports land in the run's folder.
struct Machine {
    explicit Machine(const fs::path& root) : root(root) {
        fs::create_directories(root / "user");
        fs::create_directories(root / "install");
        fs::create_directory_symlink(fs::path(TESSARON_GAME_EXE).parent_path() / "data", root / "install" / "data");
    }
    void Start(const std::vector<std::string>& args) {
        setenv("TESSARON_DATA_DIR", (root / "user").c_str(), 1);
        setenv("TESSARON_PACKAGED_DIR", (root / "install" / "data").c_str(), 1);
        std::vector<std::string> all{"-batchmode"};
        all.insert(all.end(), args.begin(), args.end());
        process = std::make_unique<ChildProcess>(TESSARON_GAME_EXE, all, true);
        unsetenv("TESSARON_DATA_DIR");
        unsetenv("TESSARON_PACKAGED_DIR");
    }
    // Reads what it has said, waiting up to `seconds` for the first line.
    void Drain(double seconds) {
        while (auto line = process->ReadLine(seconds)) {
            lines.push_back(*line);
            seconds = 0.0;
        }
    }
    bool Said(const std::string& fragment) const {
        for (const auto& l : lines)
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }
    std::string Log() const {
        std::string out;
        for (const auto& l : lines)
            if (l.find("[AUTOTEST]") != std::string::npos || l.find("[CAMSOAK]") != std::string::npos) out += "  " + l + "\n";
        return out;
    }
    // The exit code once it has ended, all it said read; none while it runs.
    std::optional<int> Ended() {
        if (code) return code;
        Drain(0.0);
        if (auto c = process->Wait(0.0)) {
            Drain(0.5);  // the pipe holds what it said last; its end comes at once
            code = c;
        }
        return code;
    }
    std::optional<int> code;
    fs::path root;
    std::unique_ptr<ChildProcess> process;
    std::vector<std::string> lines;
};

// Reads every machine's log all the while (so none blocks on a full pipe) until each has ended
// or the time is up.
void RunUntilEnded(std::initializer_list<Machine*> machines, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        bool all = true;
        for (Machine* m : machines) all = m->Ended().has_value() && all;
        if (all) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The host opens a room from the lobby, the other machine joins the first room it lists; both
// hand their seat to the computer pilot, ready, and fly until two rounds have ended.
TEST(ScriptedRun, TwoMachinesMeetThroughTheLobbyAndFlyADuelToExitCodeZero) {
    Tessaron::Engine::TestSupport::TempFolder temp;
    ServicesProcess server;
    ASSERT_TRUE(server.Running());
    Machine host(temp.Path() / "host"), client(temp.Path() / "client");
    host.Start({"-netautotest", "host", "-services", server.Address(), "-profile", "hosta"});
    client.Start({"-netautotest", "join", "-services", server.Address(), "-profile", "joinb"});
    // Both machines use the game's own 240 s limit; past it they end with 2 by themselves.
    RunUntilEnded({&host, &client}, 280.0);
    const auto hostCode = host.code, clientCode = client.code;
    ASSERT_TRUE(hostCode.has_value()) << host.Log();
    EXPECT_EQ(*hostCode, 0) << host.Log();
    ASSERT_TRUE(clientCode.has_value()) << client.Log();
    EXPECT_EQ(*clientCode, 0) << client.Log();
    EXPECT_TRUE(host.Said("[AUTOTEST] started as host"));
    EXPECT_TRUE(host.Said("[AUTOTEST] connected as seat 0")) << host.Log();
    EXPECT_TRUE(client.Said("[AUTOTEST] connected as seat 1")) << client.Log();
    EXPECT_TRUE(host.Said("round started, role Host")) << host.Log();
    EXPECT_TRUE(client.Said("round started, role Client")) << client.Log();
    EXPECT_TRUE(host.Said("[AUTOTEST] DONE")) << host.Log();
    EXPECT_TRUE(client.Said("[AUTOTEST] DONE")) << client.Log();
}

// A machine whose opponent never comes waits in the lobby and gives up at the time-out.
TEST(ScriptedRun, ARunWhoseOpponentNeverComesEndsWithTwoAtItsTimeOut) {
    Tessaron::Engine::TestSupport::TempFolder temp;
    ServicesProcess server;
    ASSERT_TRUE(server.Running());
    Machine lone(temp.Path() / "lone");
    const auto started = std::chrono::steady_clock::now();
    lone.Start({"-netautotest", "join", "-services", server.Address(), "-profile", "alone"});
    RunUntilEnded({&lone}, 280.0);
    const auto code = lone.code;
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(code.has_value()) << lone.Log();
    EXPECT_EQ(*code, 2) << lone.Log();
    EXPECT_TRUE(lone.Said("[AUTOTEST] TIMEOUT")) << lone.Log();
    EXPECT_GE(took, 240.0) << "not before its time-out";
}

}  // namespace
