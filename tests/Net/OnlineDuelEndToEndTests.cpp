// Two game processes and the services server on loopback: sign in, host, list, join through
// the relay, Hello, Enter, both active, one leaves, both back with the right statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Support/ChildProcess.h"
#include "Support/ServicesProcess.h"

using Tessaron::Testing::ChildProcess;
using Tessaron::Testing::ServicesProcess;

namespace {

// Longer than a peer's own limit on a stage (a minute), so a peer that gives up says so first.
std::string Line(ChildProcess& p) { return p.ReadLine(90.0).value_or("(nothing)"); }

TEST(OnlineDuelEndToEndTest, TwoMachinesMeetThroughTheRelayAndPartCleanly) {
    ServicesProcess server;
    ASSERT_TRUE(server.Running());
    // Each peer keeps its settings (its callsign) in a folder of its own.
    const auto data = std::filesystem::temp_directory_path() / ("tessaron-e2e-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    setenv("TESSARON_DATA_DIR", data.c_str(), 1);

    ChildProcess host(TESSARON_NETPEER_EXE, {"host", "-services", server.Address(), "-profile", "host"});
    EXPECT_EQ(Line(host).rfind("SIGNED IN ", 0), 0u);
    EXPECT_EQ(Line(host), "HOSTING");

    ChildProcess join(TESSARON_NETPEER_EXE, {"join", "-services", server.Address(), "-profile", "join"});
    EXPECT_EQ(Line(join).rfind("SIGNED IN ", 0), 0u);
    const std::string listed = Line(join);
    EXPECT_EQ(listed.rfind("LISTED ", 0), 0u) << listed;
    EXPECT_EQ(Line(join), "HELD HOST IS FINISHING WARM-UP - ENTERING SHIPYARD SHORTLY...");
    const std::string holding = Line(host);
    EXPECT_EQ(holding.rfind("HOLDING ", 0), 0u) << holding;
    EXPECT_NE(holding.find("seat=-1"), std::string::npos);  // not active while it holds

    EXPECT_EQ(Line(host), "ACTIVE seat=0 role=host");
    const std::string active = Line(join);
    EXPECT_EQ(active.rfind("ACTIVE seat=1 role=client opponent=", 0), 0u) << active;
    EXPECT_EQ(active.substr(active.find("opponent=") + 9), listed.substr(7));

    EXPECT_EQ(Line(join), "LEFT YOU LEFT THE MATCH. | LEFT THE ROOM. role=offline");
    EXPECT_EQ(Line(host), "DROPPED YOUR OPPONENT DISCONNECTED. | YOUR OPPONENT DISCONNECTED. role=offline");
    EXPECT_EQ(host.Wait(60.0), 0);
    EXPECT_EQ(join.Wait(60.0), 0);
    unsetenv("TESSARON_DATA_DIR");
    std::filesystem::remove_all(data);
}

}  // namespace
