// The online services server against abuse of its rules, as a real process on loopback.
// Clients bound to other loopback addresses (127.0.0.2 and up) stand for other machines.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Net/OnlineServices.h"
#include "Support/RelayMember.h"
#include "Support/ServicesProcess.h"

using namespace Tessaron::Net;
using Tessaron::Testing::RelayMember;
using Tessaron::Testing::ServicesProcess;
using nlohmann::json;

namespace {

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// A TCP connection to the server from a chosen loopback address; -1 when none.
int ConnectFrom(const std::string& from, int port, bool blocking) {
    const int fd = socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        close(fd);
        return -1;
    }
    return fd;
}

struct Answer {
    int status = 0;
    json body;
};

// One request from a chosen address, on its own connection; status 0 when none came.
Answer Call(const std::string& from, int port, const std::string& method, const std::string& path, const std::string& bearer = "",
            const std::string& body = "{}") {
    Answer out;
    const int fd = ConnectFrom(from, port, true);
    if (fd < 0) return out;
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: services\r\nConnection: close\r\nContent-Type: application/json\r\n";
    if (!bearer.empty()) request += "Authorization: Bearer " + bearer + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        close(fd);
        return out;
    }
    std::string answer;
    char chunk[4096];
    for (ssize_t got; (got = recv(fd, chunk, sizeof chunk, 0)) > 0 && answer.size() < (4u << 20);) answer.append(chunk, static_cast<size_t>(got));
    close(fd);
    if (answer.rfind("HTTP/1.1 ", 0) != 0) return out;
    out.status = std::atoi(answer.c_str() + 9);
    const size_t split = answer.find("\r\n\r\n");
    if (split != std::string::npos && split + 4 < answer.size()) out.body = json::parse(answer.substr(split + 4), nullptr, false);
    return out;
}

std::string Token(const Answer& a) { return a.status == 200 ? a.body.value("idToken", "") : ""; }

std::string SignIn(const std::string& from, int port) { return Token(Call(from, port, "POST", "/v1/auth/anonymous")); }

bool Eventually(const std::function<bool()>& condition, double seconds) {
    const double deadline = Seconds() + seconds;
    while (Seconds() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return condition();
}

TEST(ServicesAbuseTest, ASignInFloodLocksOutOnlyItsOwnAddressAndOnlyUntilItsPlayersExpire) {
    ServicesProcess server({"--players-per-address", "5", "--sign-ins-per-minute", "1000", "--player-idle", "1"});
    ASSERT_TRUE(server.Running());
    const int port = server.HttpPort();
    std::vector<std::string> flood;
    int refused = 0;
    for (int i = 0; i < 40; ++i) {
        const Answer a = Call("127.0.0.2", port, "POST", "/v1/auth/anonymous");
        if (a.status == 200) flood.push_back(Token(a));
        else refused += a.status == 429;
    }
    EXPECT_EQ(flood.size(), 5u);
    EXPECT_EQ(refused, 35);
    // The flood's first player opens a room, and its second a relay allocation: both go with them.
    ASSERT_EQ(Call("127.0.0.2", port, "POST", "/v1/rooms", flood[0], R"({"name":"FLOOD"})").status, 201);
    const Answer allocation = Call("127.0.0.2", port, "POST", "/v1/relay/allocations", flood[1]);
    ASSERT_EQ(allocation.status, 201);
    const Answer code = Call("127.0.0.2", port, "POST", "/v1/relay/allocations/" + allocation.body.value("allocationId", "") + "/joincode", flood[1]);
    ASSERT_EQ(code.status, 200);

    const std::string other = SignIn("127.0.0.3", port);
    EXPECT_FALSE(other.empty()) << "another machine signs in at once";
    EXPECT_TRUE(Eventually([&] { return !SignIn("127.0.0.2", port).empty(); }, 6.0))
        << "the flooding address signs in again once its players have expired";
    // A watcher that keeps calling stays, while the flood's room goes with its owner.
    const std::string watcher = SignIn("127.0.0.4", port);
    EXPECT_TRUE(Eventually([&] {
        const Answer list = Call("127.0.0.4", port, "POST", "/v1/rooms/query", watcher);
        return list.status == 200 && list.body["results"].is_array() && list.body["results"].empty();
    }, 6.0));
    EXPECT_EQ(Call("127.0.0.2", port, "POST", "/v1/rooms/query", flood[0]).status, 401);
    EXPECT_EQ(Call("127.0.0.4", port, "POST", "/v1/relay/join", watcher, json{{"joinCode", code.body.value("joinCode", "")}}.dump()).status, 404);
}

// A duel makes no calls to the services: a player whose relay link is up stays signed in.
TEST(ServicesAbuseTest, ALiveRelayLinkKeepsItsPlayerSignedIn) {
    ServicesProcess server({"--player-idle", "1"});
    ASSERT_TRUE(server.Running());
    OnlineServices host(ServicesAddress{"127.0.0.1", server.HttpPort()});
    host.SignInAnonymously("host");
    const auto allocation = host.CreateAllocation();
    RelayMember link;
    for (int i = 0; i < 10; ++i) {  // keep-alive binds for 3 s, three times the idle time
        ASSERT_TRUE(link.Bind(server.RelayPort(), allocation.connectionData, allocation.key));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_NO_THROW(host.GetJoinCode(allocation.allocationId));
}

TEST(ServicesAbuseTest, SignInsAndRoomCreationsAreRateLimitedPerAddress) {
    ServicesProcess server({"--players-per-address", "100", "--sign-ins-per-minute", "6", "--rooms-per-minute", "3"});
    ASSERT_TRUE(server.Running());
    const int port = server.HttpPort();
    std::vector<std::string> players;
    for (int i = 0; i < 10; ++i)
        if (auto t = SignIn("127.0.0.2", port); !t.empty()) players.push_back(t);
    EXPECT_EQ(players.size(), 6u);
    const Answer refused = Call("127.0.0.2", port, "POST", "/v1/auth/anonymous");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.body.value("error", ""), "too many sign-ins from this address; try again shortly");
    EXPECT_FALSE(SignIn("127.0.0.3", port).empty());

    int opened = 0;
    for (const auto& p : players) opened += Call("127.0.0.2", port, "POST", "/v1/rooms", p, R"({"name":"R"})").status == 201;
    EXPECT_EQ(opened, 3);
}

TEST(ServicesAbuseTest, WrongJoinCodesCountAgainstTheAddressAcrossSignIns) {
    ServicesProcess server({"--wrong-join-codes", "3"});
    ASSERT_TRUE(server.Running());
    const int port = server.HttpPort();
    const std::string wrong = R"({"joinCode":"AAAAAAAAAA"})";
    const std::string first = SignIn("127.0.0.2", port);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Call("127.0.0.2", port, "POST", "/v1/relay/join", first, wrong).status, 404);
    EXPECT_EQ(Call("127.0.0.2", port, "POST", "/v1/relay/join", first, wrong).status, 429);
    const std::string again = SignIn("127.0.0.2", port);
    EXPECT_EQ(Call("127.0.0.2", port, "POST", "/v1/relay/join", again, wrong).status, 429) << "a new sign-in buys no guesses";
    EXPECT_EQ(Call("127.0.0.3", port, "POST", "/v1/relay/join", SignIn("127.0.0.3", port), wrong).status, 404);
}

TEST(ServicesAbuseTest, APlayerSitsInOneRoomAndTheOwnerRemovesASquatterForARealChallenger) {
    ServicesProcess server;
    ASSERT_TRUE(server.Running());
    auto signedIn = [&](const std::string& profile) {
        OnlineServices s(ServicesAddress{"127.0.0.1", server.HttpPort()});
        s.SignInAnonymously(profile);
        return s;
    };
    auto host = signedIn("host");
    auto otherHost = signedIn("other");
    auto squatter = signedIn("squatter");
    auto challenger = signedIn("challenger");
    const auto allocation = host.CreateAllocation();
    const std::string code = host.GetJoinCode(allocation.allocationId);
    const auto room = host.CreateRoom("ACE DUEL", 2, false, false, {{"relay", {code, true}}}, "ACE");
    const auto second = otherHost.CreateRoom("BEE DUEL", 2, false, false, {}, "BEE");

    const auto squatted = squatter.JoinRoom(room.id, "SQUAT");
    const auto squatSeat = squatter.JoinAllocation(squatted.data.at("relay"));
    RelayMember hostLink, squatLink, realLink;
    ASSERT_TRUE(hostLink.Bind(server.RelayPort(), allocation.connectionData, allocation.key));
    ASSERT_TRUE(squatLink.Bind(server.RelayPort(), squatSeat.connectionData, squatSeat.key));
    auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const ServiceError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message([&] { squatter.JoinRoom(second.id, "SQUAT"); }), "you are already in a room");
    EXPECT_EQ(message([&] { squatter.CreateRoom("MINE", 2, false, false, {}, "SQUAT"); }), "you are already in a room");
    EXPECT_EQ(message([&] { challenger.JoinRoom(room.id, "REAL"); }), "the room is full");

    host.RemovePlayer(room.id, squatter.PlayerId());
    const auto joined = challenger.JoinRoom(room.id, "REAL");
    const auto seat = challenger.JoinAllocation(joined.data.at("relay"));
    EXPECT_NE(seat.connectionData, squatSeat.connectionData) << "the seat is issued anew";
    EXPECT_EQ(message([&] { squatter.JoinAllocation(code); }), "the allocation already has its peer");
    EXPECT_EQ(message([&] { squatter.JoinRoom(second.id, "SQUAT"); }), "") << "out of the first room, it may join another";

    // On the relay the challenger takes the seat, and the squatter's old binding carries nothing.
    ASSERT_TRUE(realLink.Bind(server.RelayPort(), seat.connectionData, seat.key));
    squatLink.SendSealed(server.RelayPort(), {6, 6});
    EXPECT_FALSE(hostLink.Receive(300));
    realLink.SendSealed(server.RelayPort(), {7});
    EXPECT_EQ(hostLink.ReceiveOpened(1000), (std::vector<uint8_t>{7}));
}

TEST(ServicesAbuseTest, ARoomQueryIsBoundedWhateverTheRoomsHoldAndShownTextsHideNothing) {
    ServicesProcess server;
    ASSERT_TRUE(server.Running());
    const int port = server.HttpPort();
    // Forty rooms, each with as much data as a room may carry, in two-byte letters.
    std::string letters;
    while (letters.size() < 250) letters += "\xC3\xA9";
    json data = json::object();
    for (int k = 0; k < 4; ++k) data["k" + std::to_string(k)] = json{{"value", letters}};
    const std::string fat = json{{"name", std::string(64, 'N')}, {"maxPlayers", 8}, {"data", data}, {"player", {{"data", data}}}}.dump();
    for (int i = 0; i < 40; ++i) ASSERT_EQ(Call("127.0.0.1", port, "POST", "/v1/rooms", SignIn("127.0.0.1", port), fat).status, 201);
    const std::string me = SignIn("127.0.0.1", port);
    const Answer page = Call("127.0.0.1", port, "POST", "/v1/rooms/query", me, R"({"count":100})");
    ASSERT_EQ(page.status, 200);
    EXPECT_LE(page.body["results"].size(), 20u);
    EXPECT_GE(page.body["results"].size(), 10u);
    EXPECT_LE(page.body.dump().size(), 64u * 1024u);

    // What would hide or turn text round is refused, escaped or not.
    data["k4"] = json{{"value", std::string(100, 'x')}};
    EXPECT_EQ(Call("127.0.0.1", port, "POST", "/v1/rooms", me, json{{"name", "R"}, {"data", data}}.dump()).status, 400)
        << "more data than a room may carry";
    const char* hidden[] = {"A\\u0000B", "\\u202eLIVE", "A\\u2066B", "ZERO\\u200bWIDTH", "\\ufeffBOM", "TAB\\tNAME", "A\\u0085B"};
    for (const char* text : hidden) {
        const std::string asName = std::string(R"({"name":")") + text + "\"}";
        const std::string asData = std::string(R"({"name":"R","data":{"host":{"value":")") + text + "\"}}}";
        EXPECT_EQ(Call("127.0.0.1", port, "POST", "/v1/rooms", me, asName).status, 400) << text;
        EXPECT_EQ(Call("127.0.0.1", port, "POST", "/v1/rooms", me, asData).status, 400) << text;
    }
    EXPECT_EQ(Call("127.0.0.1", port, "POST", "/v1/rooms", me, R"({"name":"ÉCLAIR DUEL"})").status, 201);
}

// 200 connections that trickle a header line every 2 s and 5,000 that send nothing, from
// other machines, while a good client signs in and lists rooms. A server that gives a thread
// to a connection stalls for seconds here; the bound on each answer (2 s) is far below such a
// stall and far above a busy machine's worst, and the fastest answer must come within 100 ms.
TEST(ServicesAbuseTest, TricklingAndIdleConnectionsDoNotStallAGoodClient) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    constexpr int Drips = 200, Idle = 5000, PerAddress = 50;
    if (files.rlim_cur < Drips + Idle + 200) GTEST_SKIP() << "the descriptor limit is " << files.rlim_cur;
    // The default deadline for a request (10 s); idle connections are not let go before it.
    ServicesProcess server({"--connections-per-address", "64", "--connection-idle", "60"});
    ASSERT_TRUE(server.Running());
    const int port = server.HttpPort();
    const double start = Seconds();

    std::vector<int> drips, idle;
    auto address = [](int n) { return "127.0." + std::to_string(1 + n / 250) + "." + std::to_string(2 + n % 250); };
    for (int i = 0; i < Drips; ++i) drips.push_back(ConnectFrom(address(i / PerAddress), port, false));
    for (int i = 0; i < Idle; ++i) idle.push_back(ConnectFrom(address(10 + i / PerAddress), port, false));
    const auto opened = [](const std::vector<int>& fds) { return std::count_if(fds.begin(), fds.end(), [](int fd) { return fd >= 0; }); };
    EXPECT_EQ(opened(drips), Drips);
    EXPECT_EQ(opened(idle), Idle);
    // Held, not refused: wait until every connection is established and none is closed.
    auto alive = [](int fd) {
        if (fd < 0) return false;
        pollfd p{fd, POLLIN | POLLOUT, 0};
        poll(&p, 1, 0);
        return (p.revents & POLLOUT) && !(p.revents & (POLLHUP | POLLERR | POLLIN));
    };
    const std::string line = "POST /v1/auth/anonymous HTTP/1.1\r\n";
    auto drip = [&](const std::string& text) {
        for (int fd : drips)
            if (fd >= 0) send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    };
    EXPECT_TRUE(Eventually([&] { return std::all_of(drips.begin(), drips.end(), alive); }, 10.0));
    drip(line);

    OnlineServices good(ServicesAddress{"127.0.0.1", port}, 5.0);
    std::vector<double> times;
    double nextDrip = Seconds() + 2.0;
    for (int i = 0; i < 8; ++i) {
        const double t0 = Seconds();
        if (i % 2 == 0) good.SignInAnonymously("good");
        else good.QueryRooms(20);
        times.push_back(Seconds() - t0);
        if (Seconds() > nextDrip) {
            drip("X-Drip: " + std::to_string(i) + "\r\n");
            nextDrip = Seconds() + 2.0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    const long held = std::count_if(idle.begin(), idle.end(), alive);
    std::sort(times.begin(), times.end());
    std::printf("[ services ] %ld of %d idle connections held; good answers in %.1f ms (fastest) %.1f ms (median) %.1f ms (slowest)\n",
                held, Idle, times.front() * 1e3, times[times.size() / 2] * 1e3, times.back() * 1e3);
    EXPECT_EQ(held, Idle) << "the idle connections were held, not turned away";
    EXPECT_LT(times.back(), 2.0);
    EXPECT_LT(times.front(), 0.1);

    // However busily they trickle, the deadline for a whole request cuts them.
    while (Seconds() < start + 14.0) {
        drip("X-Drip: more\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const long stillOpen = std::count_if(drips.begin(), drips.end(), alive);
    EXPECT_EQ(stillOpen, 0);
    for (int fd : drips) close(fd);
    for (int fd : idle) close(fd);
    EXPECT_LT(Seconds() - start, 60.0);
}

}  // namespace
