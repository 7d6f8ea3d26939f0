#pragma once
// The relay: one UDP port that carries the datagrams of every linked pair. A member first
// binds from the socket it will use, naming its allocation seat by the connection data and
// proving it with that seat's key:
//     bind  "TQRB" 0x01 connectionData[16] key[16]            (37 bytes)
//     ack   "TQRA" status(0 bound, 1 refused) connectionData[16]  (21 bytes)
// After that every datagram from that address goes, unchanged, to the other member of the
// same allocation, and nowhere else; datagrams from any address that has not bound are
// dropped, so a third party cannot inject into a pair. A seat holds one address: a second
// bind to a seat from another address is refused while the first is live. A bind from a
// bound address is a keep-alive. A member silent for `idleSeconds` is unbound; when that is
// the host, its allocation and the rooms that named it go.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace Tessaron::Services {

class ServicesApi;

// For tests only, off unless asked for: the relay loses and delays the datagrams it forwards,
// as a bad network would, so that loss can be tested on loopback without privileges. Each
// forwarded datagram is dropped with probability `loss`, else held for `delayMs` plus a uniform
// offset within +-`jitterMs` (never below 0), so datagrams may overtake each other. The draws
// come from a generator of `seed`; binds and their answers are never touched.
struct RelayImpairment {
    double loss = 0.0;  // 0..1
    double delayMs = 0.0;
    double jitterMs = 0.0;
    uint32_t seed = 1;
    bool Active() const { return loss > 0.0 || delayMs > 0.0 || jitterMs > 0.0; }
};

struct RelayConfig {
    std::string bindHost = "127.0.0.1";
    int port = 0;  // 0: any free port
    double idleSeconds = 15.0;
    RelayImpairment impairment;
};

struct RelayStats {
    std::atomic<uint64_t> forwarded{0};
    std::atomic<uint64_t> dropped{0};  // from an address that has not bound, or too large
    std::atomic<uint64_t> binds{0};
    std::atomic<uint64_t> refused{0};
    std::atomic<uint64_t> impairedDrops{0};  // lost on purpose (RelayImpairment)
};

class Relay {
public:
    static constexpr size_t MaxDatagram = 4096;  // ENet's largest MTU

    Relay(ServicesApi& api, RelayConfig config);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    // Binds the socket and starts the relay thread; false when the port cannot be bound.
    bool Start();
    void Stop();
    int Port() const { return port_; }
    const RelayStats& Stats() const { return stats_; }

private:
    void Run();
    ServicesApi& api_;
    RelayConfig config_;
    int socket_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    RelayStats stats_;
};

}  // namespace Tessaron::Services
