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

#include "ServicesApi.h"

namespace Tessaron::Services {

namespace {

constexpr uint8_t BindMagic[4] = {'T', 'Q', 'R', 'B'};
constexpr uint8_t AckMagic[4] = {'T', 'Q', 'R', 'A'};
constexpr size_t BindSize = 37;
constexpr size_t AckSize = 21;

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

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Binding {
    std::string allocationId;
    bool isHost = false;
    double lastSeen = 0;
};

struct Pair {
    std::optional<Address> host, peer;
};

// A datagram the test impairment holds back until its time.
struct Held {
    double due = 0;
    uint64_t order = 0;  // ties leave in arrival order
    Address to = 0;
    std::vector<uint8_t> bytes;
    bool operator>(const Held& o) const { return due != o.due ? due > o.due : order > o.order; }
};

bool IsBind(const uint8_t* d, size_t n) { return n == BindSize && std::memcmp(d, BindMagic, 4) == 0 && d[4] == 1; }

}  // namespace

Relay::Relay(ServicesApi& api, RelayConfig config) : api_(api), config_(std::move(config)) {}

Relay::~Relay() { Stop(); }

bool Relay::Start() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (socket_ < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(config_.port));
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
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void Relay::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

void Relay::Run() {
    std::map<Address, Binding> bindings;
    std::map<std::string, Pair> pairs;
    std::vector<uint8_t> buffer(MaxDatagram + 1);
    double lastSweep = Now();
    const RelayImpairment impair = config_.impairment;
    std::mt19937 random(impair.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::priority_queue<Held, std::vector<Held>, std::greater<Held>> held;
    uint64_t heldOrder = 0;
    auto sendTo = [&](Address to, const uint8_t* d, size_t n) {
        const sockaddr_in a = AddressOf(to);
        ::sendto(socket_, d, n, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    };
    auto forward = [&](Address to, const uint8_t* d, size_t n, double now) {
        ++stats_.forwarded;
        if (!impair.Active()) return sendTo(to, d, n);
        if (unit(random) < impair.loss) {
            ++stats_.impairedDrops;
            return;
        }
        const double offset = impair.jitterMs > 0.0 ? (unit(random) * 2.0 - 1.0) * impair.jitterMs : 0.0;
        const double delay = std::max(0.0, impair.delayMs + offset) / 1000.0;
        held.push(Held{now + delay, heldOrder++, to, std::vector<uint8_t>(d, d + n)});
    };

    auto ack = [&](const sockaddr_in& to, uint8_t status, const uint8_t* connection) {
        uint8_t out[AckSize];
        std::memcpy(out, AckMagic, 4);
        out[4] = status;
        std::memcpy(out + 5, connection, 16);
        ::sendto(socket_, out, sizeof out, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    };
    auto unbind = [&](Address who) {
        auto it = bindings.find(who);
        if (it == bindings.end()) return;
        const Binding b = it->second;
        bindings.erase(it);
        Pair& pair = pairs[b.allocationId];
        (b.isHost ? pair.host : pair.peer).reset();
        if (b.isHost) {
            // The host's link is gone: nobody can reach this allocation any more.
            if (pair.peer) bindings.erase(*pair.peer);
            pairs.erase(b.allocationId);
            api_.HostLinkLost(b.allocationId);
        }
    };

    while (!stop_) {
        int wait = 50;
        if (!held.empty()) wait = std::clamp(static_cast<int>((held.top().due - Now()) * 1000.0), 0, 50);
        pollfd p{socket_, POLLIN, 0};
        ::poll(&p, 1, wait);
        const double now = Now();
        while (!held.empty() && held.top().due <= now) {
            sendTo(held.top().to, held.top().bytes.data(), held.top().bytes.size());
            held.pop();
        }
        for (int burst = 0; burst < 256; ++burst) {
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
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
            auto bound = bindings.find(who);
            if (IsBind(d, n)) {
                Bytes16 connection, key;
                std::memcpy(connection.data(), d + 5, 16);
                std::memcpy(key.data(), d + 21, 16);
                const auto auth = api_.AuthorizeBind(connection, key);
                if (!auth) {
                    ++stats_.refused;
                    ack(from, 1, connection.data());
                    continue;
                }
                Pair& pair = pairs[auth->allocationId];
                std::optional<Address>& seat = auth->isHost ? pair.host : pair.peer;
                if (seat && *seat != who) {
                    // The seat is held from another address; a stolen key cannot take it.
                    ++stats_.refused;
                    ack(from, 1, connection.data());
                    continue;
                }
                if (bound != bindings.end() && (bound->second.allocationId != auth->allocationId || bound->second.isHost != auth->isHost)) {
                    ++stats_.refused;
                    ack(from, 1, connection.data());
                    continue;
                }
                seat = who;
                bindings[who] = Binding{auth->allocationId, auth->isHost, now};
                ++stats_.binds;
                ack(from, 0, connection.data());
                continue;
            }
            if (bound == bindings.end()) {
                ++stats_.dropped;
                continue;
            }
            bound->second.lastSeen = now;
            auto pit = pairs.find(bound->second.allocationId);
            if (pit == pairs.end()) continue;
            const std::optional<Address>& other = bound->second.isHost ? pit->second.peer : pit->second.host;
            if (!other) {
                ++stats_.dropped;
                continue;
            }
            forward(*other, d, n, now);
        }
        if (now - lastSweep > 0.25) {
            lastSweep = now;
            std::vector<Address> idle;
            for (const auto& [who, b] : bindings)
                if (now - b.lastSeen > config_.idleSeconds) idle.push_back(who);
            for (Address who : idle) unbind(who);
        }
    }
}

}  // namespace Tessaron::Services
