// The online services server: what the relay adds to a datagram's trip on loopback, how many
// datagrams one relay thread forwards, and a load of 1,000 rooms and 2,000 signed-in players.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Net/OnlineServices.h"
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
    bool Bind(int relayPort, const Net::RelayBytes& connection, const Net::RelayBytes& key) const {
        std::vector<uint8_t> d = {'T', 'Q', 'R', 'B', 1};
        d.insert(d.end(), connection.begin(), connection.end());
        d.insert(d.end(), key.begin(), key.end());
        SendTo(relayPort, d.data(), d.size());
        std::vector<uint8_t> ack;
        return Receive(1000, ack) && ack.size() == 21 && ack[4] == 0;
    }
    int fd = -1;
    int port = 0;
};

// A server on free loopback ports with one linked pair bound to its relay.
struct LinkedPair {
    Services::ServicesServer server{Services::ServerOptions{"127.0.0.1", 0, 0, "", 30, 30, 60, {}}};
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
        pair.host.SendTo(relay, payload, sizeof payload);
        if (!pair.peer.Receive(1000, in)) return state.SkipWithError("lost a datagram");
        pair.peer.SendTo(relay, payload, sizeof payload);
        if (!pair.host.Receive(1000, in)) return state.SkipWithError("lost a datagram");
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
        for (int i = 0; i < Window; ++i) pair.host.SendTo(relay, payload, sizeof payload);
        for (int i = 0; i < Window; ++i)
            if (!pair.peer.Receive(1000, in)) return state.SkipWithError("lost a datagram");
    }
    state.SetItemsProcessed(state.iterations() * Window);
}
BENCHMARK(BM_RelayForwarding)->UseRealTime();

// 2,000 players sign in; 1,000 open a room each, the other 1,000 join one each, then every
// player lists the rooms once. Any failed call fails the run.
void BM_ThousandRoomsTwoThousandPlayers(benchmark::State& state) {
    for (auto _ : state) {
        Services::ServerOptions options{"127.0.0.1", 0, 0, "", 600, 600, 600, {}};
        Services::ServicesServer server(options);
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

}  // namespace
