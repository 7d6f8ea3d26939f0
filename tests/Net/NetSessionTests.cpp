/*
 * Exercises NetSession from outside in two ways: its static text helpers through tables of inputs
 * and expected outputs, and its hosting, joining and leaving flows against a running services
 * process. The flow tests put host and client sessions in one scene of one process, so a single
 * frame loop drives both ends of the link. Each step starts a call, then runs frames until a
 * state, status line or counter shows that the answer arrived. The server process is shared by the
 * whole fixture, while scene and settings folder are made anew for each test. Rooms therefore
 * outlive a test unless they are taken down, and several tests check for an empty list.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Platform/Settings.h"
#include "Net/NetAuthority.h"
#include "Net/NetSession.h"
#include "Net/Transport/RelayLink.h"
#include "Support/ServicesProcess.h"

using namespace Tessaron;
using namespace Tessaron::Net;
using Tessaron::Testing::ServicesProcess;

namespace {

// ---- Tables ------------------------------------------------------------------------------

TEST(NetSessionTextTest, ReasonsMakeLineFeedsSpacesAndStopAt70) {
    // An empty reason is replaced by fixed text, so a status line built from it never ends in
    // nothing.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"no\nroute\nto host", "no route to host"},
        {"carriage\rreturn", "carriage\rreturn"},  // only line feeds change
        {std::string(200, 'x'), std::string(70, 'x')},
        {"", "unknown error"},
    };
    for (const auto& c : cases) EXPECT_EQ(NetSession::Reason(c.in), c.out) << c.in;
}

// The limit of 14 counts UTF-16 units, not bytes or characters. U+1D400 takes two units, so after
// 13 letters it would make 15 and is dropped whole, leaving 13.
TEST(NetSessionTextTest, CleanHandleKeepsLettersDigitsDashAndUnderscoreUpperCasedTo14) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"  ace pilot!", "ACEPILOT"},
        {"abcdefghijklmnopqrst", "ABCDEFGHIJKLMN"},
        {"caf\xC3\xA9", "CAF\xC3\x89"},                            // é stays a letter and becomes É
        {"!!! ??? ...", ""},
        {"", ""},
        {"a_b-c.d", "A_B-CD"},
        {"zero\xE2\x80\x8Bwidth\xE2\x80\xAE", "ZEROWIDTH"},        // U+200B and U+202E go
        {"\xF0\x9F\x9A\x80rocket", "ROCKET"},                      // an emoji is no letter
        {"ABCDEFGHIJKLM\xF0\x9D\x90\x80", "ABCDEFGHIJKLM"},        // a 2-unit letter is not cut in two
        {"\xFF\xFEok", "OK"},                                      // invalid UTF-8 never passes
    };
    for (const auto& c : cases) EXPECT_EQ(NetSession::CleanHandle(c.in), c.out) << c.in;
}

TEST(NetSessionTextTest, RandomHandlesAreAPrefixADashASuffixAndTwoDigits) {
    // A fixed seed keeps the 500 draws repeatable, so the check that every prefix turns up does
    // not depend on luck.
    Engine::SeededRandom random(7);
    const std::regex shape("(NOVA|VOID|NEON|COMET|PIXEL|ORBIT|ZENITH|RAVEN|ECHO|FLUX|QUASAR|VEGA)-"
                           "(FOX|WOLF|HAWK|BYTE|STORM|DRIFT|SPARK|BLADE|WING|PULSE|RIDER|COMET)[1-9][0-9]");
    std::set<std::string> prefixes;
    for (int i = 0; i < 500; ++i) {
        const std::string h = NetSession::RandomHandle(random);
        ASSERT_TRUE(std::regex_match(h, shape)) << h;
        // The longest draw just fits: six letters as in ZENITH, a dash, five as in STORM and two
        // digits make 14. A longer word in either list would be cut by CleanHandle and fail the
        // next check.
        EXPECT_LE(h.size(), 14u);
        EXPECT_EQ(NetSession::CleanHandle(h), h);
        prefixes.insert(h.substr(0, h.find('-')));
    }
    // The pattern names twelve prefixes; a smaller set here would mean one of them is never drawn.
    EXPECT_EQ(prefixes.size(), 12u);
}

TEST(NetSessionTextTest, CommandLineValueTakesTheArgumentAfterTheFirstMatchAndNothingForALastKey) {
    // The repeated key shows that the first match wins, and the key in last place has no argument
    // after it to return. Matching is case-sensitive, so -PROFILE finds nothing.
    const std::vector<std::string> args = {"tessaron", "-profile", "alpha", "-profile", "beta", "-netautotest"};
    EXPECT_EQ(NetSession::CommandLineValue(args, "-profile"), "alpha");
    EXPECT_EQ(NetSession::CommandLineValue(args, "-netautotest"), "");
    EXPECT_EQ(NetSession::CommandLineValue(args, "-missing"), "");
    EXPECT_EQ(NetSession::CommandLineValue(args, "-PROFILE"), "");
    EXPECT_EQ(NetSession::CommandLineValue({}, "-profile"), "");
}

TEST(NetSessionTextTest, PickEndpointPrefersTheFirstDtlsThenTheLastUdpThenTheFirst) {
    // Ports are numbered from 1 in list order, so the port of the chosen endpoint tells its
    // position: for udp, ws, udp the answer 3 means the last udp won over the first.
    auto list = [](std::initializer_list<const char*> types) {
        std::vector<RelayEndpoint> out;
        int port = 1;
        for (const char* t : types) out.push_back(RelayEndpoint{t, "127.0.0.1", port++, false});
        return out;
    };
    EXPECT_EQ(NetSession::PickEndpoint(list({"udp", "udp", "dtls", "udp"})).port, 3);
    EXPECT_EQ(NetSession::PickEndpoint(list({"udp", "ws", "udp"})).port, 3);
    EXPECT_EQ(NetSession::PickEndpoint(list({"ws"})).port, 1);
    EXPECT_EQ(NetSession::PickEndpoint(list({"dtls", "dtls"})).port, 1);
    // With no endpoint at all there is nothing to fall back on, so the empty list throws instead
    // of returning a default.
    EXPECT_THROW(NetSession::PickEndpoint({}), ServiceError);
}

// ---- Flows against the real server -------------------------------------------------------

class NetSessionFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server->Running());
        // The process id in the name keeps test processes that run at the same time out of each
        // other's settings.
        folder = std::filesystem::temp_directory_path() / ("tessaron-session-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The settings must point at the new folder before the address is stored, and the address
        // must be there before a session signs in.
        Engine::Settings::ResetForTests(folder);
        Engine::Settings::SetString(NetSession::ServicesPref, server->Address());
        scene = Engine::Scene::Load(nullptr);
    }
    void TearDown() override {
        // The scene goes first, so the sessions are gone before the settings are reset and their
        // folder is deleted.
        scene.reset();
        Engine::Settings::ResetForTests({});
        std::filesystem::remove_all(folder);
    }

    NetSession* AddSession(const std::string& name) {
        // The component lives and dies with its game object in the scene; callers hold a plain
        // pointer and must not delete it.
        return scene->CreateObject(name)->AddComponent<NetSession>();
    }
    bool Pump(const std::function<bool()>& done, double seconds = 10.0) {
        // The limit is wall-clock time, while each pass advances the scene by a sixtieth of a
        // second after a pause of only about 2 ms. Scene time can thus run several times faster
        // than the clock.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the first frame, so one that already holds runs no frame
        // at all. It is called once per pass and may do work of its own, such as querying the
        // server.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            scene->RunFrame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    NetSession* SignedIn(const std::string& name) {
        NetSession* s = AddSession(name);
        s->SignIn();
        // Waiting for the pending calls as well as for Ready lets the first room list arrive, so a
        // test can read OpenMatches without a refresh. EXPECT is used because ASSERT cannot stand
        // in a function that returns a value.
        EXPECT_TRUE(Pump([&] { return s->State() == SessionState::Ready && s->PendingCalls() == 0; }));
        return s;
    }
    // All three are needed: a leave clears the busy flag at once while the call it overtook may
    // still be pending.
    bool Idle(NetSession* s) { return s->PendingCalls() == 0 && !s->IsLeaving() && !s->IsBusy(); }
    // Host and client linked and both active; `hold` has the host hold the challenger first.
    void Link(NetSession* host, NetSession* client, bool hold) {
        // The hold is set before the room opens, so no challenger can arrive ahead of it.
        host->SetHoldChallenger(hold);
        host->HostMatch();
        // The client refreshes only once, so the room must be fully open before that refresh. A
        // failed ASSERT here returns from this helper, not from the calling test.
        ASSERT_TRUE(Pump([&] { return host->Status() == "WAITING FOR A CHALLENGER (1/2)..."; }));
        client->RefreshMatches();
        ASSERT_TRUE(Pump([&] { return !RoomOf(client, host).empty(); }));
        client->JoinMatch(RoomOf(client, host));
        ASSERT_TRUE(Pump([&] { return host->State() == SessionState::Connected && client->State() == SessionState::Connected; }));
    }

    // The id of the host's room in the client's list, "" until it is listed.
    static std::string RoomOf(NetSession* client, NetSession* host) {
        // The list carries cleaned host names, so the host's own handle is cleaned the same way
        // before comparing.
        for (const auto& m : client->OpenMatches())
            if (m.host == NetSession::CleanHandle(host->Handle())) return m.id;
        return "";
    }

    // One process serves the whole suite. What a test leaves on the server is visible to the next
    // one, which is why the list test deletes the rooms it finds.
    static inline std::unique_ptr<ServicesProcess> server;
    static void SetUpTestSuite() { server = std::make_unique<ServicesProcess>(); }
    static void TearDownTestSuite() { server.reset(); }
    std::filesystem::path folder;
    std::unique_ptr<Engine::Scene> scene;
};

TEST_F(NetSessionFlowTest, TheListSkipsLockedFullAndOtherVersionRoomsAndCleansHostNames) {
    // These clients talk to the service directly, without a session, so they can create rooms that
    // NetSession itself would not.
    OnlineServices other(ServicesAddress{"127.0.0.1", server->HttpPort()});
    other.SignInAnonymously("other");
    auto data = [](std::initializer_list<std::pair<const char*, const char*>> kv) {
        std::map<std::string, RoomData> m;
        for (auto& [k, v] : kv) m[k] = RoomData{v, false};
        return m;
    };
    // A player is in one room at a time: each of these rooms has an owner of its own.
    std::vector<std::unique_ptr<OnlineServices>> owners;
    // The reference stays valid when the vector grows, because the vector moves the pointers and
    // not the services they own.
    auto owner = [&]() -> OnlineServices& {
        owners.push_back(std::make_unique<OnlineServices>(ServicesAddress{"127.0.0.1", server->HttpPort()}));
        owners.back()->SignInAnonymously("owner");
        return *owners.back();
    };
    // Each of the three rooms has one ground for being skipped: the lock, a single place already
    // taken by its owner, or a version that differs. The first two carry no version, and neither
    // does BARE, which is listed, so a missing version is not what hides them.
    owner().CreateRoom("LOCKED", 2, false, true, data({{"host", "LOCKED"}}), "X");
    owner().CreateRoom("FULL", 1, false, false, data({{"host", "FULL"}}), "X");
    owner().CreateRoom("OLD", 2, false, false, data({{"host", "OLD"}, {"ver", "0.0.1"}}), "X");
    // With no data at all the room has neither version nor host name. It is still listed, and the
    // host is shown as PILOT.
    const auto bare = other.CreateRoom("BARE", 2, false, false, {}, "X");
    OnlineServices third(ServicesAddress{"127.0.0.1", server->HttpPort()});
    third.SignInAnonymously("third");
    // The temporary string behind the version pointer lives until the end of this statement, which
    // covers both the map building and the call.
    const auto same = third.CreateRoom("SAME", 2, false, false,
                                       data({{"host", "  ace pilot!"}, {"ver", std::string(NetSession::AppVersion()).c_str()}}), "X");

    NetSession* s = SignedIn("Lobby");
    ASSERT_EQ(s->OpenMatches().size(), 2u);
    // SAME comes first although BARE was created before it.
    EXPECT_EQ(s->OpenMatches()[0].id, same.id);
    EXPECT_EQ(s->OpenMatches()[0].host, "ACEPILOT");
    EXPECT_EQ(s->OpenMatches()[1].id, bare.id);
    EXPECT_EQ(s->OpenMatches()[1].host, "PILOT");
    EXPECT_EQ(s->OpenMatches()[1].players, 1);
    EXPECT_EQ(s->OpenMatches()[1].maxPlayers, 2);
    EXPECT_EQ(s->Status(), "ONLINE. PICK AN OPEN MATCH, HOST ONE, OR QUICK DUEL.");

    // A room without its link cannot be joined, and says so.
    s->JoinMatch(bare.id);
    ASSERT_TRUE(Pump([&] { return s->State() == SessionState::Ready && Idle(s); }));
    EXPECT_EQ(s->Status(), "COULD NOT JOIN: the room has no link");
    const auto rooms = other.QueryRooms(20);  // all but the full one
    // LOCKED, OLD, BARE and SAME come back from a plain query. The service itself leaves out the
    // full room; the lock and version filters are applied by the session.
    ASSERT_EQ(rooms.size(), 4u);
    for (const auto& r : rooms) {
        if (r.id == bare.id) {
            EXPECT_EQ(r.players, 1);  // the failed join left the room again
        }
        // A room is deleted through the client that owns it. SAME and BARE are known by id, the
        // others are found by matching the host id with the owners' player ids.
        OnlineServices* by = r.id == same.id ? &third : r.id == bare.id ? &other : nullptr;
        for (auto& o : owners)
            if (!by && o->PlayerId() == r.hostId) by = o.get();
        ASSERT_NE(by, nullptr);
        by->DeleteRoom(r.id);
    }
}

TEST_F(NetSessionFlowTest, HeldChallengerWaitsForEnterThenBothSidesActivate) {
    NetSession* host = SignedIn("Host");
    NetSession* client = SignedIn("Client");
    // The lower-case handle reaches the client as ACE, which shows that the cleaned form is what
    // the opponent sees.
    host->SetHandle("ace");
    // Seats start at -1, which is no seat, so the checks below can tell that OnConnected has not
    // fired yet on either side.
    int challengers = 0, hostSeat = -1, clientSeat = -1;
    host->OnChallengerJoined.Subscribe([&] { ++challengers; });
    host->OnConnected.Subscribe([&](int seat) { hostSeat = seat; });
    client->OnConnected.Subscribe([&](int seat) { clientSeat = seat; });
    Link(host, client, true);
    ASSERT_TRUE(Pump([&] { return client->Status() == "HOST IS FINISHING WARM-UP - ENTERING SHIPYARD SHORTLY..."; }));
    EXPECT_EQ(challengers, 1);
    EXPECT_TRUE(host->ChallengerWaiting());
    EXPECT_EQ(hostSeat, -1);
    EXPECT_EQ(clientSeat, -1);
    EXPECT_EQ(client->OpponentHandle(), "ACE");
    EXPECT_EQ(host->Status(), "CONNECTED.");
    // A held client is not in a duel yet: a game packet now is refused, not passed on.
    int clientPackets = 0;
    client->OnPacket.Subscribe([&](PacketType, ByteReader&) { ++clientPackets; });
    EXPECT_TRUE(host->Send(PacketType::Ready, [](ByteWriter& w) { Packets::Write(w, Packets::Ready{true}); }));
    // The reject counter proves that the packet arrived; without it, a handler count of zero could
    // just mean that the packet was still on its way.
    ASSERT_TRUE(Pump([&] { return client->RejectedPackets() == 1; }));
    EXPECT_EQ(clientPackets, 0);
    // The room left the list the moment the challenger connected.
    OnlineServices look(ServicesAddress{"127.0.0.1", server->HttpPort()});
    look.SignInAnonymously("look");
    EXPECT_TRUE(look.QueryRooms(20).empty());

    host->EnterShipyardTogether();
    // The client's seat is the one to wait for, since the release has to cross the link first. The
    // host takes seat 0 and the client seat 1.
    ASSERT_TRUE(Pump([&] { return clientSeat == 1; }));
    EXPECT_EQ(hostSeat, 0);
    EXPECT_FALSE(host->ChallengerWaiting());
    // The hold is spent once the challenger is let in and has to be set again for a later one.
    EXPECT_FALSE(host->HoldChallenger());
    EXPECT_EQ(host->OpponentHandle(), NetSession::CleanHandle(client->Handle()));
}

TEST_F(NetSessionFlowTest, PacketsCrossTheLinkAndABadOneStopsAtTheReceiveBoundary) {
    NetSession* host = SignedIn("Host");
    NetSession* client = SignedIn("Client");
    Link(host, client, false);
    ASSERT_TRUE(Pump([&] { return NetAuthority::IsOnline() && client->RejectedPackets() == 0 && host->OpponentHandle() != ""; }));

    std::vector<Packets::VoxelEvent> applied;
    std::vector<PacketType> kinds;
    host->OnPacket.Subscribe([&](PacketType kind, ByteReader& r) {
        // The kind is recorded before the payload is read, so a packet that fails halfway through
        // still counts here.
        kinds.push_back(kind);
        // Events are handed over one by one while reading, so those ahead of a cut have already
        // been applied when the read fails.
        if (kind == PacketType::Voxels) Packets::ReadVoxels(r, [&](const Packets::VoxelEvent& e) { applied.push_back(e); });
        if (kind == PacketType::Input) Packets::ReadInput(r);
    });
    std::vector<Packets::VoxelEvent> events(3);
    for (int i = 0; i < 3; ++i) events[i].x = static_cast<int8_t>(i);
    // Three events announced, two and a half sent.
    EXPECT_TRUE(client->Send(PacketType::Voxels, [&](ByteWriter& w) {
        Packets::WriteVoxels(w, events.data(), 3);
    }));
    EXPECT_TRUE(client->Send(PacketType::Voxels, [&](ByteWriter& w) {
        // The count promises three events, but two whole ones and a single byte follow, so the
        // reader runs out of data inside the third.
        w.WriteU16(3);
        Packets::Write(w, events[0]);
        Packets::Write(w, events[1]);
        w.WriteU8(9);
    }));
    // The packet has the right length; it is the value NaN that gets it refused when ReadInput
    // runs in the host's handler.
    EXPECT_TRUE(client->Send(PacketType::Input, [](ByteWriter& w) { w.WriteFloat(std::numeric_limits<float>::quiet_NaN()); }, false));
    // A kind the handler does not read, sent with no writer and so no payload, is passed on and
    // not counted as rejected.
    EXPECT_TRUE(client->Send(static_cast<PacketType>(13), nullptr, true));
    {
        Engine::LogCapture log;
        // A text of 40000 characters is too large to send: the call returns false and logs a
        // warning, and nothing reaches the host, so the counts below do not include it.
        EXPECT_FALSE(client->Send(PacketType::Loadout, [](ByteWriter& w) { w.WriteText(std::string(40000, 'x')); }));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Could not send a game packet"));
    }
    // Four packets reach the handler: whole voxels, cut voxels, the input and kind 13. Two of
    // them, the cut one and the NaN input, are rejected.
    ASSERT_TRUE(Pump([&] { return host->RejectedPackets() == 2 && kinds.size() == 4; }));
    EXPECT_EQ(applied.size(), 5u);  // all three of the whole packet, the two before the cut
    EXPECT_EQ(kinds.back(), static_cast<PacketType>(13));
    // A rejected packet costs only itself; the link stays up.
    EXPECT_EQ(host->State(), SessionState::Connected);
}

TEST_F(NetSessionFlowTest, ADropWhileConnectedSendsTheOtherSideBackToTheList) {
    NetSession* host = SignedIn("Host");
    NetSession* client = SignedIn("Client");
    std::vector<std::string> reasons;
    host->OnDisconnected.Subscribe([&](const std::string& r) { reasons.push_back(r); });
    Link(host, client, false);
    ASSERT_TRUE(Pump([&] { return NetAuthority::IsOnline(); }));
    // The client's machine goes away without a word to the lobby service.
    Engine::Object::DestroyImmediate(&client->gameObject());
    // The event alone is not enough to wait for, because the host still has its own leave to
    // finish before state, role and link settle.
    ASSERT_TRUE(Pump([&] { return !reasons.empty() && Idle(host); }));
    EXPECT_EQ(reasons, std::vector<std::string>{"YOUR OPPONENT DISCONNECTED."});
    EXPECT_EQ(host->State(), SessionState::Ready);
    EXPECT_EQ(host->Status(), "YOUR OPPONENT DISCONNECTED.");
    EXPECT_EQ(NetAuthority::Role(), NetRole::Offline);
    EXPECT_EQ(host->Link(), nullptr);
}

TEST_F(NetSessionFlowTest, ADropWhileJoiningSaysCouldNotConnectWithoutNotifying) {
    NetSession* host = SignedIn("Host");
    NetSession* client = SignedIn("Client");
    bool notified = false;
    client->OnDisconnected.Subscribe([&](const std::string&) { notified = true; });
    host->HostMatch();
    ASSERT_TRUE(Pump([&] { return host->Status() == "WAITING FOR A CHALLENGER (1/2)..."; }));
    // The host's machine stops answering, its room still listed.
    host->Link()->Shutdown(0.0);
    client->RefreshMatches();
    ASSERT_TRUE(Pump([&] { return !RoomOf(client, host).empty(); }));
    client->JoinMatch(RoomOf(client, host));
    // Seeing the connecting status first proves that the failure comes from the link and not from
    // an earlier step of the join. Searching backwards from position 0 makes rfind a test for a
    // prefix.
    ASSERT_TRUE(Pump([&] { return client->State() == SessionState::Joining && client->Status().rfind("CONNECTING TO ", 0) == 0; }));
    // The connection attempt has to run out by itself, so this wait gets 15 seconds in place of
    // the usual 10.
    ASSERT_TRUE(Pump([&] { return client->State() == SessionState::Ready && Idle(client); }, 15.0));
    EXPECT_EQ(client->Status(), "COULD NOT CONNECT.");
    // OnDisconnected is kept for sessions that were connected; a join that never got there reports
    // through the status line alone.
    EXPECT_FALSE(notified);
}

TEST_F(NetSessionFlowTest, ASecondLeaveDuringALeaveIsIgnored) {
    NetSession* host = SignedIn("Host");
    std::vector<std::string> reasons;
    host->OnDisconnected.Subscribe([&](const std::string& r) { reasons.push_back(r); });
    host->HostMatch();
    ASSERT_TRUE(Pump([&] { return host->Status() == "WAITING FOR A CHALLENGER (1/2)..."; }));
    // The false asks for no notification. The second call differs in both text and flag, so if it
    // got through, either the status or the list of reasons would show it.
    host->Leave("ROOM CLOSED.", false);
    EXPECT_TRUE(host->IsLeaving());
    host->Leave("SOMETHING ELSE.", true);
    ASSERT_TRUE(Pump([&] { return Idle(host); }));
    EXPECT_EQ(host->State(), SessionState::Ready);
    EXPECT_EQ(host->Status(), "ROOM CLOSED.");
    EXPECT_TRUE(reasons.empty());
}

TEST_F(NetSessionFlowTest, ALeaveWhileTheRoomIsStillOpeningLeavesNoRoomNoLinkAndNoBusyFlag) {
    NetSession* host = SignedIn("Host");
    host->HostMatch();
    EXPECT_TRUE(host->IsBusy());
    // No frame runs between HostMatch and this call, so the room request is still open. The leave
    // frees the session at once, and the late answer has to be cleaned up when it comes in.
    host->Leave();
    EXPECT_FALSE(host->IsBusy());
    ASSERT_TRUE(Pump([&] { return Idle(host); }));
    // Let the orphan's clean-up reach the server.
    ASSERT_TRUE(Pump([&] { return host->PendingCalls() == 0; }));
    EXPECT_EQ(host->State(), SessionState::Ready);
    EXPECT_EQ(host->Status(), "LEFT THE ROOM.");
    EXPECT_EQ(host->Link(), nullptr);
    OnlineServices look(ServicesAddress{"127.0.0.1", server->HttpPort()});
    look.SignInAnonymously("look");
    // The room that the server opened for the abandoned request must be gone, or others would see
    // a match nobody is hosting.
    EXPECT_TRUE(look.QueryRooms(20).empty());
    // And the session can open a room again at once.
    host->HostMatch();
    ASSERT_TRUE(Pump([&] { return host->Status() == "WAITING FOR A CHALLENGER (1/2)..."; }));
    host->Leave();
    ASSERT_TRUE(Pump([&] { return Idle(host); }));
}

TEST_F(NetSessionFlowTest, TheLinkDropsStrangersLargeOrSmallBeforeENetAndKeepsGoing) {
    NetSession* host = SignedIn("Host");
    NetSession* client = SignedIn("Client");
    Link(host, client, false);
    ASSERT_TRUE(Pump([&] { return NetAuthority::IsOnline(); }));
    std::vector<PacketType> kinds;
    host->OnPacket.Subscribe([&](PacketType kind, ByteReader&) { kinds.push_back(kind); });

    // Straight at the host's socket, not through the relay: one datagram larger than ENet's
    // receive buffer (which would fail Debian's ENet's service call) and one small stranger;
    // neither reaches ENet.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port and address go into the structure in network byte order, hence htons here and htonl
    // above.
    to.sin_port = htons(host->Link()->LocalPort());
    const std::vector<uint8_t> huge(6000, 0x42), small(40, 0x17);
    sendto(fd, huge.data(), huge.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    sendto(fd, small.data(), small.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    // Closing right away is fine for UDP: the datagrams were handed to the system by sendto, and
    // no reply is expected.
    close(fd);
    // Both datagrams must be counted before the error counter is read, or the check could pass
    // before the large one was handled.
    ASSERT_TRUE(Pump([&] { return host->Link()->Stats().foreignDatagrams >= 2; }));
    EXPECT_EQ(host->Link()->Stats().serviceErrors, 0u);

    // A genuine packet sent afterwards shows that the link still delivers and that the strangers
    // did not reach the packet handler, as the first kind seen is Ready.
    EXPECT_TRUE(client->Send(PacketType::Ready, [](ByteWriter& w) { Packets::Write(w, Packets::Ready{true}); }));
    ASSERT_TRUE(Pump([&] { return !kinds.empty(); }));
    EXPECT_EQ(kinds.front(), PacketType::Ready);
    EXPECT_EQ(host->State(), SessionState::Connected);
}

TEST_F(NetSessionFlowTest, ALeaveWhileJoiningTakesThePlayerBackOutOfTheRoom) {
    NetSession* host = SignedIn("Host");
    NetSession* client = SignedIn("Client");
    host->HostMatch();
    ASSERT_TRUE(Pump([&] { return host->Status() == "WAITING FOR A CHALLENGER (1/2)..."; }));
    client->RefreshMatches();
    ASSERT_TRUE(Pump([&] { return !RoomOf(client, host).empty(); }));
    client->JoinMatch(RoomOf(client, host));
    // As no frame has run since JoinMatch, the leave overtakes the join's answer.
    client->Leave();
    ASSERT_TRUE(Pump([&] { return Idle(client); }));
    EXPECT_EQ(client->Status(), "LEFT THE ROOM.");
    EXPECT_EQ(client->Link(), nullptr);
    // The join went through on the server before the leave caught up with it: the client's
    // clean-up takes its seat back, so the room is open for the next challenger.
    OnlineServices look(ServicesAddress{"127.0.0.1", server->HttpPort()});
    look.SignInAnonymously("look");
    // The list is asked again on each pass because the clean-up may reach the server late. One
    // free slot means that only the host is left in the two-place room.
    ASSERT_TRUE(Pump([&] {
        const auto rooms = look.QueryRooms(20);
        return rooms.size() == 1 && rooms[0].availableSlots == 1;
    }));
    // The host never saw the short visit end its room and goes on waiting.
    EXPECT_EQ(host->State(), SessionState::Hosting);
    host->Leave();
    ASSERT_TRUE(Pump([&] { return Idle(host); }));
}

TEST(NetSessionFailureTest, FailuresBecomeStatusLinesWithTheirPrefixes) {
    // This test stands outside the fixture because it needs an address without a server, and then
    // a server of its own that it can stop.
    auto scene = Engine::Scene::Load(nullptr);
    const auto folder = std::filesystem::temp_directory_path() / ("tessaron-fail-" + std::to_string(::getpid()));
    Engine::Settings::ResetForTests(folder);
    auto pump = [&](const std::function<bool()>& done) {
        // The limit is 5000 passes of at least 2 ms, so about 10 seconds or more. The condition is
        // evaluated once more for the result, so it must be safe to call twice.
        for (int i = 0; i < 5000 && !done(); ++i) {
            scene->RunFrame(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };
    {
        Engine::Settings::SetString(NetSession::ServicesPref, "127.0.0.1:1");
        NetSession* s = scene->CreateObject("Nowhere")->AddComponent<NetSession>();
        s->SignIn();
        ASSERT_TRUE(pump([&] { return s->State() == SessionState::Offline && !s->IsBusy(); }));
        EXPECT_EQ(s->Status().rfind("NO CONNECTION: the online service cannot be reached", 0), 0u) << s->Status();
        // 28 is the length of the expected ending, its two leading spaces included; the number has
        // to change together with the text.
        EXPECT_EQ(s->Status().substr(s->Status().size() - 28), "  PLAY VS. AI WORKS OFFLINE.");
    }
    {
        auto server = std::make_unique<ServicesProcess>();
        ASSERT_TRUE(server->Running());
        Engine::Settings::SetString(NetSession::ServicesPref, server->Address());
        NetSession* s = scene->CreateObject("Lobby")->AddComponent<NetSession>();
        s->SignIn();
        ASSERT_TRUE(pump([&] { return s->State() == SessionState::Ready && s->PendingCalls() == 0; }));
        // The session is already signed in, so the calls below fail on a lost service and not on a
        // missing sign-in.
        server.reset();  // the service goes away after the sign-in
        s->RefreshMatches();
        ASSERT_TRUE(pump([&] { return s->Status().rfind("LIST FAILED: ", 0) == 0; }));
        // A failed list or a failed room leaves the session in Ready, so the player can try again
        // without a new sign-in.
        EXPECT_EQ(s->State(), SessionState::Ready);
        s->HostMatch();
        ASSERT_TRUE(pump([&] { return s->Status().rfind("COULD NOT OPEN A ROOM: ", 0) == 0 && !s->IsBusy(); }));
        EXPECT_EQ(s->State(), SessionState::Ready);
        EXPECT_EQ(s->Link(), nullptr);
    }
    // The same order as in the fixture's TearDown: sessions first, then the settings, then the
    // folder they were kept in.
    scene.reset();
    Engine::Settings::ResetForTests({});
    std::filesystem::remove_all(folder);
}

}  // namespace
