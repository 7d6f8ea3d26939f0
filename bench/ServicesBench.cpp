// The online services server: what the relay adds to a datagram's trip on loopback, how many
// datagrams one relay thread forwards, a load of 1,000 rooms and 2,000 signed-in players,
// sign-ins and room queries a second against a plain loopback HTTP server's rate, memory per
// player and per room, and a good client's answers while thousands of idle connections are
// held.
#include <arpa/inet.h>
#include <malloc.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Net/OnlineServices.h"
#include "Net/Transport/RelayWire.h"
#include "ServicesServer.h"

using namespace Tessaron;

namespace {

class Udp {
public:
    Udp() {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        int size = 4 << 20;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    ~Udp() { close(fd); }
    void SendTo(int to, const void* data, size_t n) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(to));
        sendto(fd, data, n, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    bool Receive(int timeoutMs, std::vector<uint8_t>& into) const {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        into.resize(8192);
        const ssize_t n = recv(fd, into.data(), into.size(), 0);
        if (n < 0) return false;
        into.resize(static_cast<size_t>(n));
        return true;
    }
    bool Bind(int relayPort, const Net::RelayBytes& connection, const Net::RelayBytes& key) {
        seat = connection;
        seatKey = key;
        const auto d = Net::RelayWire::Bind(connection, key, ++counter);
        SendTo(relayPort, d.data(), d.size());
        std::vector<uint8_t> ack;
        return Receive(1000, ack) && ack.size() == Net::RelayWire::AckSize && ack[4] == 0;
    }
    // Sends n bytes of payload sealed, as the game's link does.
    void SendSealed(int to, const uint8_t* payload, size_t n) {
        uint8_t d[4096];
        std::memcpy(d, payload, n);
        SendTo(to, d, Net::RelayWire::Seal(seatKey, Net::RelayWire::Up, seat, ++counter, d, n));
    }
    // Receives one datagram and checks its tag, as the game's link does.
    bool ReceiveOpened(int timeoutMs, std::vector<uint8_t>& into) const {
        return Receive(timeoutMs, into) && Net::RelayWire::Open(seatKey, Net::RelayWire::Down, seat, into.data(), into.size());
    }
    int fd = -1;
    int port = 0;
    Net::RelayBytes seat{}, seatKey{};
    uint64_t counter = 1;
};

// A server with the per-address limits lifted: every load here comes from one machine.
Services::ServerOptions LoadOptions() {
    Services::ServerOptions o;
    o.httpPort = o.relayPort = 0;
    o.roomTtlSeconds = o.relayIdleSeconds = o.allocationTtlSeconds = 600;
    o.limits.playersPerAddress = 1 << 30;
    o.limits.signInsPerMinute = 1e9;
    o.limits.roomsPerMinute = 1e9;
    o.http.connectionsPerAddress = 10000;
    return o;
}

// A server on free loopback ports with one linked pair bound to its relay.
struct LinkedPair {
    Services::ServicesServer server{LoadOptions()};
    // The relay's tags, both ways, are part of the trip.
    Udp host, peer;
    bool ok = false;
    LinkedPair() {
        if (!server.Start()) return;
        Net::OnlineServices a(Net::ServicesAddress{"127.0.0.1", server.HttpPort()});
        Net::OnlineServices b(Net::ServicesAddress{"127.0.0.1", server.HttpPort()});
        a.SignInAnonymously("a");
        b.SignInAnonymously("b");
        const auto allocation = a.CreateAllocation();
        const auto joined = b.JoinAllocation(a.GetJoinCode(allocation.allocationId));
        ok = host.Bind(server.RelayPort(), allocation.connectionData, allocation.key) &&
             peer.Bind(server.RelayPort(), joined.connectionData, joined.key);
    }
};

// One round trip of a 64-byte datagram, host to peer and back, through the relay.
void BM_RelayRoundTrip(benchmark::State& state) {
    LinkedPair pair;
    if (!pair.ok) return state.SkipWithError("the relay did not bind the pair");
    const int relay = pair.server.RelayPort();
    uint8_t payload[64] = {1};
    std::vector<uint8_t> in;
    for (auto _ : state) {
        pair.host.SendSealed(relay, payload, sizeof payload);
        if (!pair.peer.ReceiveOpened(1000, in)) return state.SkipWithError("lost a datagram");
        pair.peer.SendSealed(relay, payload, sizeof payload);
        if (!pair.host.ReceiveOpened(1000, in)) return state.SkipWithError("lost a datagram");
    }
}
BENCHMARK(BM_RelayRoundTrip)->UseRealTime();

// The same round trip straight between the two sockets: the relay's added latency per
// datagram is half the difference of the two.
void BM_DirectRoundTrip(benchmark::State& state) {
    Udp a, b;
    uint8_t payload[64] = {1};
    std::vector<uint8_t> in;
    for (auto _ : state) {
        a.SendTo(b.port, payload, sizeof payload);
        if (!b.Receive(1000, in)) return state.SkipWithError("lost a datagram");
        b.SendTo(a.port, payload, sizeof payload);
        if (!a.Receive(1000, in)) return state.SkipWithError("lost a datagram");
    }
}
BENCHMARK(BM_DirectRoundTrip)->UseRealTime();

// Datagrams per second the relay thread forwards, 128 in flight, 200 bytes each (about a
// snapshot).
void BM_RelayForwarding(benchmark::State& state) {
    LinkedPair pair;
    if (!pair.ok) return state.SkipWithError("the relay did not bind the pair");
    const int relay = pair.server.RelayPort();
    constexpr int Window = 128;
    uint8_t payload[200] = {2};
    std::vector<uint8_t> in;
    for (auto _ : state) {
        for (int i = 0; i < Window; ++i) pair.host.SendSealed(relay, payload, sizeof payload);
        for (int i = 0; i < Window; ++i)
            if (!pair.peer.ReceiveOpened(1000, in)) return state.SkipWithError("lost a datagram");
    }
    state.SetItemsProcessed(state.iterations() * Window);
}
BENCHMARK(BM_RelayForwarding)->UseRealTime();

// 2,000 players sign in; 1,000 open a room each, the other 1,000 join one each, then every
// player lists the rooms once. Any failed call fails the run.
void BM_ThousandRoomsTwoThousandPlayers(benchmark::State& state) {
    for (auto _ : state) {
        Services::ServicesServer server(LoadOptions());
        if (!server.Start()) return state.SkipWithError("the server did not start");
        constexpr int Threads = 8, PerThread = 250;  // 2,000 players
        std::atomic<int> errors{0};
        std::vector<std::vector<std::string>> rooms(Threads);
        auto run = [&](const std::function<void(int, int, Net::OnlineServices&)>& step) {
            std::vector<std::thread> threads;
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back([&, t] {
                    Net::OnlineServices client(Net::ServicesAddress{"127.0.0.1", server.HttpPort()});
                    try {
                        client.SignInAnonymously("load");
                        for (int i = 0; i < PerThread; ++i) step(t, i, client);
                    } catch (const Net::ServiceError&) {
                        ++errors;
                    }
                });
            for (auto& th : threads) th.join();
        };
        std::vector<std::unique_ptr<Net::OnlineServices>> players;
        std::mutex playersMutex;
        run([&](int t, int i, Net::OnlineServices&) {
            auto p = std::make_unique<Net::OnlineServices>(Net::ServicesAddress{"127.0.0.1", server.HttpPort()});
            p->SignInAnonymously("load");
            if (i % 2 == 0) rooms[t].push_back(p->CreateRoom("LOAD DUEL", 2, false, false, {}, "LOAD").id);
            else p->JoinRoom(rooms[t].back(), "LOAD");
            std::lock_guard lock(playersMutex);
            players.push_back(std::move(p));
        });
        std::atomic<size_t> next{0};
        std::vector<std::thread> listers;
        for (int t = 0; t < Threads; ++t)
            listers.emplace_back([&] {
                for (size_t i; (i = next++) < players.size();) {
                    try {
                        players[i]->QueryRooms(20);
                    } catch (const Net::ServiceError&) {
                        ++errors;
                    }
                }
            });
        for (auto& th : listers) th.join();
        if (errors != 0 || server.Api().RoomCount() != 1000 || server.Api().PlayerCount() < 2000)
            return state.SkipWithError("a call failed under load");
        state.counters["rooms"] = static_cast<double>(server.Api().RoomCount());
        state.counters["players"] = static_cast<double>(players.size());
        server.Stop();
    }
}
BENCHMARK(BM_ThousandRoomsTwoThousandPlayers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain rate to measure against: libmicrohttpd on one epoll thread, as the services run
// it, answering every request with a fixed small JSON body and doing nothing else.
class PlainServer {
public:
    PlainServer() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        daemon_ = MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD, 0, nullptr, nullptr, Answer, nullptr, MHD_OPTION_SOCK_ADDR,
                                   reinterpret_cast<sockaddr*>(&a), MHD_OPTION_CONNECTION_LIMIT, 10000u, MHD_OPTION_END);
        if (daemon_) port = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
    }
    ~PlainServer() {
        if (daemon_) MHD_stop_daemon(daemon_);
    }
    int port = 0;

private:
    static MHD_Result Answer(void*, MHD_Connection* c, const char*, const char*, const char*, const char*, size_t* size, void** state) {
        static int first;
        if (!*state) {
            *state = &first;
            return MHD_YES;
        }
        if (*size > 0) {
            *size = 0;
            return MHD_YES;
        }
        static const char body[] = R"({"idToken":"0123456789abcdef0123456789abcdef0123456789abcdef","playerId":"0123456789abcdef"})";
        MHD_Response* r = MHD_create_response_from_buffer(sizeof body - 1, const_cast<char*>(body), MHD_RESPMEM_PERSISTENT);
        const MHD_Result queued = MHD_queue_response(c, 200, r);
        MHD_destroy_response(r);
        return queued;
    }
    MHD_Daemon* daemon_ = nullptr;
};

// Calls a second from 8 threads of the game's own client, a connection per call as the game
// makes them. Arg 0: sign-ins on the services; 1: room queries (20 rooms of 1,000) on the
// services; 2: the same requests on the plain server.
void BM_ServicesRequestRate(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    std::unique_ptr<Services::ServicesServer> server;
    std::unique_ptr<PlainServer> plain;
    int port = 0;
    if (kind == 2) {
        plain = std::make_unique<PlainServer>();
        port = plain->port;
    } else {
        server = std::make_unique<Services::ServicesServer>(LoadOptions());
        if (!server->Start()) return state.SkipWithError("the server did not start");
        port = server->HttpPort();
        if (kind == 1)
            for (int i = 0; i < 1000; ++i) {
                Net::OnlineServices owner(Net::ServicesAddress{"127.0.0.1", port});
                owner.SignInAnonymously("owner");
                owner.CreateRoom("LOAD DUEL", 2, false, false, {{"host", {"LOAD", false}}}, "LOAD");
            }
    }
    if (port <= 0) return state.SkipWithError("no server");
    constexpr int Threads = 8, PerThread = 250;
    std::atomic<int> errors{0};
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&] {
                Net::OnlineServices client(Net::ServicesAddress{"127.0.0.1", port});
                try {
                    if (kind == 1) client.SignInAnonymously("load");
                    for (int i = 0; i < PerThread; ++i) {
                        if (kind == 1) client.QueryRooms(20);
                        else client.SignInAnonymously("load");
                    }
                } catch (const Net::ServiceError&) {
                    ++errors;
                }
            });
        for (auto& th : threads) th.join();
    }
    if (errors != 0) return state.SkipWithError("a call failed");
    state.SetItemsProcessed(state.iterations() * Threads * PerThread);
}
BENCHMARK(BM_ServicesRequestRate)->ArgName("signin0_query1_plain2")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The heap a signed-in player and an open room cost, straight through the API (no HTTP).
void BM_MemoryPerPlayerAndRoom(benchmark::State& state) {
    constexpr int Players = 20000, Rooms = 10000;
    for (auto _ : state) {
        Services::ServicesConfig config;
        config.limits.playersPerAddress = 1 << 30;
        config.limits.signInsPerMinute = 1e9;
        config.limits.roomsPerMinute = 1e9;
        double now = 0;
        Services::ServicesApi api(config, std::make_unique<Services::MemoryStore>(), [&] { return now += 1e-6; });
        std::vector<std::string> tokens;
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < Players; ++i) {
            const auto answer = api.Handle({"POST", "/v1/auth/anonymous", "", "{}", "127.0.0.1"});
            const auto at = answer.body.find("\"idToken\":\"") + 11;
            tokens.push_back(answer.body.substr(at, 48));
        }
        const size_t players = mallinfo2().uordblks;
        for (int i = 0; i < Rooms; ++i)
            if (api.Handle({"POST", "/v1/rooms", tokens[i],
                            R"({"name":"NOVA-FOX42 DUEL","maxPlayers":2,"data":{"relay":{"value":"ABCDEFGHJK","visibility":"member"},"host":{"value":"NOVA-FOX42"},"ver":{"value":"0.1.0"}},"player":{"data":{"name":{"value":"NOVA-FOX42"}}}})",
                            "127.0.0.1"})
                    .status != 201)
                return state.SkipWithError("a room was refused");
        const size_t rooms = mallinfo2().uordblks;
        // The test's own list of tokens is not the server's.
        const double tokenBytes = static_cast<double>(tokens.capacity() * sizeof(std::string) + tokens.size() * 49);
        state.counters["bytes_per_player"] = (static_cast<double>(players - before) - tokenBytes) / Players;
        state.counters["bytes_per_room"] = static_cast<double>(rooms - players) / Rooms;
    }
}
BENCHMARK(BM_MemoryPerPlayerAndRoom)->Iterations(1)->Unit(benchmark::kMillisecond);

// A good client's sign-ins while the server holds Arg idle connections from 50 addresses:
// how many it held and how long the slowest and the median answer took. In process, the
// client's ends count against the same descriptor limit as the server's.
void BM_GoodClientBesideIdleConnections(benchmark::State& state) {
    const int idle = static_cast<int>(state.range(0));
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    if (static_cast<long long>(files.rlim_cur) < 2LL * idle + 256) return state.SkipWithError("the descriptor limit is too low");
    for (auto _ : state) {
        auto options = LoadOptions();
        options.http.maxConnections = idle + 100;
        options.http.idleSeconds = 120;
        options.http.requestDeadlineSeconds = 120;
        Services::ServicesServer server(options);
        if (!server.Start()) return state.SkipWithError("the server did not start");
        std::vector<int> fds;
        for (int i = 0; i < idle; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in from{}, to{};
            from.sin_family = to.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl((127u << 24) | (1u << 16) | static_cast<uint32_t>(2 + i % 50));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(static_cast<uint16_t>(server.HttpPort()));
            bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
            connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
            fds.push_back(fd);
        }
        for (int wait = 0; wait < 200 && server.OpenConnections() < static_cast<size_t>(idle); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double held = static_cast<double>(server.OpenConnections());
        std::vector<double> ms;
        Net::OnlineServices good(Net::ServicesAddress{"127.0.0.1", server.HttpPort()});
        for (int i = 0; i < 20; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            try {
                good.SignInAnonymously("good");
            } catch (const Net::ServiceError&) {
                ms.push_back(1e9);
                continue;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        state.counters["held"] = held;
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["slowest_ms"] = ms.back();
        for (int fd : fds) close(fd);
        server.Stop();
    }
}
BENCHMARK(BM_GoodClientBesideIdleConnections)->Arg(1000)->Arg(5000)->Arg(9000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
