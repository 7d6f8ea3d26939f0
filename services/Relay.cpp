/*
 * Passes datagrams between the two members of an allocation over one UDP socket, on one thread.
 * Start opens the socket and launches Run, whose tables of seats, bound addresses and pairs are
 * locals of that thread and need no lock; only the counters, the stop flag and the ServicesApi are
 * shared. A bind ties an address to a seat the services vouch for, and a later datagram is checked
 * under its sender's key, sealed again under the receiver's and sent on. Timed passes unbind
 * silent members and drop seats the services took back.
 */
#include "Relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <queue>
#include <random>
#include <vector>

#include "Net/Transport/RelayWire.h"
#include "ServicesApi.h"

namespace Tessaron::Services {

namespace {

constexpr uint8_t BindMagic[4] = {'T', 'Q', 'R', 'B'};
constexpr uint8_t AckMagic[4] = {'T', 'Q', 'R', 'A'};
// A bind with another version fails IsBind and is handled like any other datagram, so from an
// unbound address it is dropped without an answer.
constexpr uint8_t BindVersion = 2;
// The wire format is the game link's own (one implementation for both ends).
namespace Wire = Net::RelayWire;
constexpr size_t TrailerSize = Wire::TrailerSize;
constexpr size_t BindSize = Wire::BindSize;
constexpr uint8_t Up = Wire::Up, Down = Wire::Down;

using Address = uint64_t;  // IPv4 address and port in one number

Address KeyOf(const sockaddr_in& a) {
    return (uint64_t{ntohl(a.sin_addr.s_addr)} << 16) | ntohs(a.sin_port);
}

sockaddr_in AddressOf(Address key) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(static_cast<uint32_t>(key >> 16));
    a.sin_port = htons(static_cast<uint16_t>(key & 0xFFFF));
    return a;
}

// A steady clock, so setting the system time neither idles members out nor releases held datagrams
// early. Only differences between two readings mean anything.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The relay's own copy of a seat, made at its first bind. Unbinding clears just the address: the
// key, the replay window and the down counter stay, so after a new bind old datagrams are still
// refused and the counter goes on rising.
struct Seat {
    std::string allocationId;
    bool isHost = false;
    Bytes16 key{};
    Wire::ReplayWindow up;
    uint64_t down = 0;  // the relay's counter toward this member
    // Kept in step with the bound table: while this is set, bound[address] names this seat.
    std::optional<Address> address;
    double lastSeen = 0;
};

struct Pair {
    std::optional<Bytes16> host, peer;  // the connection data of the seat bound in each role
};

// A datagram the test impairment holds back until its time.
struct Held {
    double due = 0;
    uint64_t order = 0;  // ties leave in arrival order
    Address to = 0;
    std::vector<uint8_t> bytes;
    // Used through std::greater, which puts the earliest due time on top of the queue. Of two
    // datagrams due at 5.0 with orders 3 and 4, number 3 leaves first.
    bool operator>(const Held& o) const { return due != o.due ? due > o.due : order > o.order; }
};

bool IsBind(const uint8_t* d, size_t n) { return n == BindSize && std::memcmp(d, BindMagic, 4) == 0 && d[4] == BindVersion; }

}  // namespace

Relay::Relay(ServicesApi& api, RelayConfig config) : api_(api), config_(std::move(config)) {}

Relay::~Relay() { Stop(); }

bool Relay::Start() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket_ < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(config_.port));
    // inet_pton takes a numeric IPv4 address and looks up no names, so a host name fails here.
    if (inet_pton(AF_INET, config_.bindHost.c_str(), &a.sin_addr) != 1 ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(socket_);
        socket_ = -1;
        return false;
    }
    socklen_t len = sizeof a;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    int size = 4 << 20;
    setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    setsockopt(socket_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    // The receive loop in Run ends when recvfrom has nothing left. On a blocking socket it would
    // hang there, and Stop would wait for it.
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

// The order matters: the thread uses the socket until it is joined, so closing comes last. Run
// looks at the flag once a round and waits at most 50 ms in poll. A second call finds nothing to
// join or close.
void Relay::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

void Relay::Run() {
    std::map<Bytes16, Seat> seats;  // by connection data
    std::map<Address, Bytes16> bound;
    std::map<std::string, Pair> pairs;
    std::vector<uint8_t> buffer(MaxDatagram + 1);
    // Shared by answers and forwarded datagrams; each use is sent or copied before the next one
    // writes here.
    std::vector<uint8_t> out(MaxDatagram + TrailerSize);
    double lastSweep = Now(), lastLive = Now();
    const RelayImpairment impair = config_.impairment;
    std::mt19937 random(impair.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::priority_queue<Held, std::vector<Held>, std::greater<Held>> held;
    uint64_t heldOrder = 0;
    auto sendTo = [&](Address to, const uint8_t* d, size_t n) {
        const sockaddr_in a = AddressOf(to);
        ::sendto(socket_, d, n, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    };
    // Counted before the loss is drawn, so impairedDrops is a part of forwarded and not an
    // addition to it.
    auto forward = [&](Address to, const uint8_t* d, size_t n, double now) {
        ++stats_.forwarded;
        if (!impair.Active()) return sendTo(to, d, n);
        if (unit(random) < impair.loss) {
            ++stats_.impairedDrops;
            return;
        }
        // With a delay of 50 ms, a jitter of 20 ms and a draw of 0.25 the offset is -10 ms, and
        // the datagram leaves after 40 ms.
        const double offset = impair.jitterMs > 0.0 ? (unit(random) * 2.0 - 1.0) * impair.jitterMs : 0.0;
        const double delay = std::max(0.0, impair.delayMs + offset) / 1000.0;
        held.push(Held{now + delay, heldOrder++, to, std::vector<uint8_t>(d, d + n)});
    };
    // Seals the first n bytes of out toward a seat.
    auto seal = [&](const Bytes16& connection, Seat& seat, size_t n) {
        // The counter rises before every seal, so no two datagrams to a member carry the same one;
        // the member would take a repeat for a replay.
        return Wire::Seal(seat.key, Down, connection, ++seat.down, out.data(), n);
    };
    // 4 + 1 + 16 = 21 bytes go before the trailer. It is sent directly, not through forward, so
    // the impairment does not touch it.
    auto ack = [&](const sockaddr_in& to, uint8_t status, const Bytes16& connection, Seat& seat) {
        std::memcpy(out.data(), AckMagic, 4);
        out[4] = status;
        std::memcpy(out.data() + 5, connection.data(), 16);
        const size_t n = seal(connection, seat, 21);
        ::sendto(socket_, out.data(), n, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    };
    // By value: the callers often name a seat by the very entry that this clears.
    auto release = [&](const Bytes16 connection) {
        auto it = seats.find(connection);
        if (it == seats.end() || !it->second.address) return;
        bound.erase(*it->second.address);
        it->second.address.reset();
        auto pit = pairs.find(it->second.allocationId);
        if (pit != pairs.end()) {
            std::optional<Bytes16>& role = it->second.isHost ? pit->second.host : pit->second.peer;
            // The role may already name a newer seat, which must stay.
            if (role == connection) role.reset();
            if (!pit->second.host && !pit->second.peer) pairs.erase(pit);
        }
    };
    // A seat goes for good: the services took it back, or its host's link is gone.
    auto forget = [&](const Bytes16 connection) {
        release(connection);
        seats.erase(connection);
    };
    // A silent peer loses only its address and may bind the same seat again. A silent host takes
    // the peer's seat, the allocation and its rooms with it.
    auto unbindIdle = [&](const Bytes16& connection) {
        auto it = seats.find(connection);
        if (it == seats.end()) return;
        // Copied, because forget destroys the seat that holds this text.
        const std::string allocation = it->second.allocationId;
        if (!it->second.isHost) return release(connection);
        // The host's link is gone: nobody can reach this allocation any more.
        if (auto pit = pairs.find(allocation); pit != pairs.end() && pit->second.peer) forget(*pit->second.peer);
        forget(connection);
        pairs.erase(allocation);
        api_.HostLinkLost(allocation);
    };
    auto onBind = [&](const sockaddr_in& from, Address who, const uint8_t* d, size_t n, double now) {
        Bytes16 connection;
        std::memcpy(connection.data(), d + 5, 16);
        auto it = seats.find(connection);
        if (it == seats.end()) {
            const auto found = api_.FindSeat(connection);
            if (!found) return void(++stats_.refused);
            Seat seat;
            seat.allocationId = found->allocationId;
            seat.isHost = found->isHost;
            seat.key = found->key;
            seat.down = Wire::FreshCounter();
            it = seats.emplace(connection, std::move(seat)).first;
        }
        Seat& seat = it->second;
        // The counter is shown to the window only after the tag holds; otherwise a forged datagram
        // with a huge counter could shut out the real member.
        const auto counter = Wire::Open(seat.key, Up, connection, d, n);
        if (!counter || !seat.up.Accept(*counter)) return void(++stats_.forged);
        const std::optional<Bytes16> holder = seat.isHost ? pairs[seat.allocationId].host : pairs[seat.allocationId].peer;
        auto already = bound.find(who);
        if ((seat.address && *seat.address != who) || (already != bound.end() && already->second != connection)) {
            // The seat is held from another address, or this address holds another seat.
            ++stats_.refused;
            return ack(from, 1, connection, seat);
        }
        // The services issued this seat anew (its last holder was removed): the old one lapses.
        if (holder && *holder != connection) forget(*holder);
        seat.address = who;
        seat.lastSeen = now;
        bound[who] = connection;
        // Looked up afresh, since forgetting the old holder may have erased the pair's entry.
        Pair& pair = pairs[seat.allocationId];
        (seat.isHost ? pair.host : pair.peer) = connection;
        api_.SeatBound(connection);
        ++stats_.binds;
        ack(from, 0, connection, seat);
    };

    while (!stop_) {
        // Waits at most 50 ms so that a stop and the timed passes are noticed, and less when a
        // held datagram is due: one due in 12 ms gives a wait of about 12.
        int wait = 50;
        if (!held.empty()) wait = std::clamp(static_cast<int>((held.top().due - Now()) * 1000.0), 0, 50);
        pollfd p{socket_, POLLIN, 0};
        ::poll(&p, 1, wait);
        const double now = Now();
        while (!held.empty() && held.top().due <= now) {
            sendTo(held.top().to, held.top().bytes.data(), held.top().bytes.size());
            held.pop();
        }
        // A round takes at most 256 datagrams, so steady traffic cannot keep held datagrams, the
        // sweeps or a stop waiting.
        for (int burst = 0; burst < 256; ++burst) {
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            // MSG_TRUNC returns the true length even of a datagram that did not fit, so one that
            // is too large is dropped rather than forwarded cut short.
            const ssize_t got = ::recvfrom(socket_, buffer.data(), buffer.size(), MSG_TRUNC,
                                           reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (got < 0) break;
            const size_t n = static_cast<size_t>(got);
            if (n > MaxDatagram) {
                ++stats_.dropped;
                continue;
            }
            const Address who = KeyOf(from);
            const uint8_t* d = buffer.data();
            if (IsBind(d, n)) {
                onBind(from, who, d, n, now);
                continue;
            }
            auto member = bound.find(who);
            if (member == bound.end() || n <= TrailerSize) {
                ++stats_.dropped;
                continue;
            }
            // at() finds the seat because release clears the bound entry before forget erases the
            // seat.
            Seat& seat = seats.at(member->second);
            const auto counter = Wire::Open(seat.key, Up, member->second, d, n);
            if (!counter || !seat.up.Accept(*counter)) {
                ++stats_.forged;
                continue;
            }
            // Set only after the tag and counter hold, so forged traffic does not keep a silent
            // member bound.
            seat.lastSeen = now;
            auto pit = pairs.find(seat.allocationId);
            const std::optional<Bytes16> other = pit == pairs.end() ? std::nullopt : seat.isHost ? pit->second.peer : pit->second.host;
            auto oit = other ? seats.find(*other) : seats.end();
            if (oit == seats.end() || !oit->second.address) {
                ++stats_.dropped;
                continue;
            }
            // The sender's trailer is cut off and one for the receiver put on: 100 bytes in are 76
            // of body and 100 out.
            const size_t body = n - TrailerSize;
            std::memcpy(out.data(), d, body);
            forward(*oit->second.address, out.data(), seal(*other, oit->second, body), now);
        }
        if (now - lastSweep > 0.25) {
            lastSweep = now;
            // Collected first, as unbindIdle erases from seats. A host may take its peer along
            // while the peer is still listed; the lookup there then finds nothing.
            std::vector<Bytes16> idle;
            for (const auto& [connection, seat] : seats)
                if (seat.address && now - seat.lastSeen > config_.idleSeconds) idle.push_back(connection);
            for (const Bytes16& c : idle) unbindIdle(c);
        }
        if (now - lastLive > 1.0 || (now - lastLive > 0.25 && seats.size() < 64)) {
            // Bound members keep their players signed in; seats taken back are dropped.
            lastLive = now;
            // The answers come back by position, so live[i] belongs to issued[i].
            std::vector<std::pair<Bytes16, bool>> issued;
            for (const auto& [connection, seat] : seats) issued.emplace_back(connection, seat.address.has_value());
            const std::vector<bool> live = api_.SeatsLive(issued);
            for (size_t i = 0; i < issued.size(); ++i)
                if (!live[i]) forget(issued[i].first);
        }
    }
}

}  // namespace Tessaron::Services
