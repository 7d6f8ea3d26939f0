// Two game processes and the services server on loopback: the chat carries lines both ways
// through the relay, the receiver drops the invisible formatting a hostile line carries, and a
// disconnect empties both logs.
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

TEST(OnlineChatEndToEndTest, LinesGoBothWaysCleanedAndADisconnectEmptiesTheLog) {
    ServicesProcess server;
    ASSERT_TRUE(server.Running());
    const auto data = std::filesystem::temp_directory_path() / ("tessaron-chat-e2e-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    setenv("TESSARON_DATA_DIR", data.c_str(), 1);

    ChildProcess host(TESSARON_CHATPEER_EXE, {"host", "-services", server.Address(), "-profile", "host"});
    const std::string hostName = Line(host);
    ASSERT_EQ(hostName.rfind("SIGNED IN ", 0), 0u) << hostName;
    ChildProcess join(TESSARON_CHATPEER_EXE, {"join", "-services", server.Address(), "-profile", "join"});
    const std::string joinName = Line(join);
    ASSERT_EQ(joinName.rfind("SIGNED IN ", 0), 0u) << joinName;

    EXPECT_EQ(Line(host), "ACTIVE");
    EXPECT_EQ(Line(join), "ACTIVE");
    // The client's line, cleaned and trimmed, under its callsign.
    EXPECT_EQ(Line(host), "HEARD " + joinName.substr(10) + ": hello host");
    // The host's raw line loses every invisible character at the receiver.
    EXPECT_EQ(Line(join), "HEARD " + hostName.substr(10) + ": evilline");
    EXPECT_EQ(Line(host), "HEARD " + joinName.substr(10) + ": got it");
    EXPECT_EQ(Line(host), "SENT 3");
    EXPECT_EQ(Line(join), "HEARD " + hostName.substr(10) + ": welcome aboard");
    EXPECT_EQ(Line(join), "LEFT lines=0");
    EXPECT_EQ(Line(host), "DROPPED lines=0");
    EXPECT_EQ(host.Wait(60.0), 0);
    EXPECT_EQ(join.Wait(60.0), 0);
    unsetenv("TESSARON_DATA_DIR");
    std::filesystem::remove_all(data);
}

}  // namespace
