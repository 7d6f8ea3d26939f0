#pragma once
// A relay member for tests: a UDP socket on loopback that binds to an allocation seat and
// sends and receives in the relay's sealed format (Net/Transport/RelayWire.h).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "Net/Transport/RelayLink.h"
#include "Net/Transport/RelayWire.h"

namespace Tessaron::Testing {

// A relay member on a socket of its own, speaking the relay's sealed format (RelayWire.h).
class RelayMember {
public:
    // reusePort: a second socket may later share this one's address, as a forger would.
    explicit RelayMember(bool reusePort = false) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        const int one = 1;
        if (reusePort) setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // A socket on the very address and port of another (which was made with reusePort).
    static std::unique_ptr<RelayMember> SharingAddressOf(const RelayMember& other) {
        auto s = std::make_unique<RelayMember>();
        close(s->fd_);
        s->fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        const int one = 1;
        setsockopt(s->fd_, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
        sockaddr_in a{};
        socklen_t len = sizeof a;
        getsockname(other.fd_, reinterpret_cast<sockaddr*>(&a), &len);
        if (::bind(s->fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return nullptr;
        return s;
    }
    ~RelayMember() { close(fd_); }
    void SendTo(int port, const std::vector<uint8_t>& bytes) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    std::optional<std::vector<uint8_t>> Receive(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return std::nullopt;
        std::vector<uint8_t> buf(8192);
        const ssize_t n = recv(fd_, buf.data(), buf.size(), 0);
        if (n < 0) return std::nullopt;
        buf.resize(static_cast<size_t>(n));
        return buf;
    }
    // Binds to one allocation seat; true when the relay answers "bound" under the seat's key.
    bool Bind(int relayPort, const Net::RelayBytes& connection, const Net::RelayBytes& key) {
        connection_ = connection;
        key_ = key;
        SendTo(relayPort, Net::RelayWire::Bind(connection, key, ++counter_));
        auto ack = ReceiveOpened(1000);
        return ack && ack->size() == 21 && (*ack)[4] == 0;
    }
    // bytes with the trailer of the seat this socket bound.
    std::vector<uint8_t> Sealed(const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> d(bytes.size() + Net::RelayWire::TrailerSize);
        std::copy(bytes.begin(), bytes.end(), d.begin());
        Net::RelayWire::Seal(key_, Net::RelayWire::Up, connection_, ++counter_, d.data(), bytes.size());
        return d;
    }
    void SendSealed(int port, const std::vector<uint8_t>& bytes) { SendTo(port, Sealed(bytes)); }
    // The next datagram from the relay with its trailer checked and taken off; none when
    // nothing comes or the tag does not hold.
    std::optional<std::vector<uint8_t>> ReceiveOpened(int timeoutMs) {
        auto d = Receive(timeoutMs);
        if (!d || !Net::RelayWire::Open(key_, Net::RelayWire::Down, connection_, d->data(), d->size())) return std::nullopt;
        d->resize(d->size() - Net::RelayWire::TrailerSize);
        return d;
    }

private:
    int fd_ = -1;
    Net::RelayBytes connection_{}, key_{};
    uint64_t counter_ = Net::RelayWire::FreshCounter();
};

}  // namespace Tessaron::Testing
