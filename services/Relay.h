#pragma once
// The relay: one UDP port that carries the datagrams of every linked pair. Everything between
// a member and the relay, both ways, ends in a trailer that proves it came from the holder of
// that member's seat key:
//     counter[8] (little-endian, strictly increasing per sender)  tag[16]
//     tag = HMAC-SHA-256 under the seat's key, cut to 16 bytes, over
//           direction (1 byte: 'U' member to relay, 'D' relay to member) connectionData[16]
//           counter[8] and the datagram before the trailer
// A member first binds from the socket it will use, naming its seat by the connection data:
//     bind  "TQRB" 0x02 connectionData[16] trailer                  (45 bytes)
//     ack   "TQRA" status(0 bound, 1 refused) connectionData[16] trailer   (45 bytes)
// A bind to an unknown seat or with a bad tag gets no answer. After that every datagram from
// that address whose tag holds and whose counter is new goes, with the trailer made anew under
// the receiver's key, to the other member of the same allocation, and nowhere else; anything
// else is dropped, so a third party, even one that forges a member's source address, cannot
// inject into a pair, and a captured datagram cannot be sent again. A seat holds one address:
// a second bind to a seat from another address is refused while the first is live. A bind
// from a bound address is a keep-alive. A member silent for `idleSeconds` is unbound; when
// that is the host, its allocation and the rooms that named it go. A seat the services take
// back (its player expired, or the room's owner removed it) is dropped within a second.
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
    std::atomic<uint64_t> forged{0};   // a bad tag, or a counter already seen
    std::atomic<uint64_t> binds{0};
    std::atomic<uint64_t> refused{0};
    std::atomic<uint64_t> impairedDrops{0};  // lost on purpose (RelayImpairment)
};

class Relay {
public:
    static constexpr size_t MaxDatagram = 4096 + 24;  // ENet's largest MTU and the trailer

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
