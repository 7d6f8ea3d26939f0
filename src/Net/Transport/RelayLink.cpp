#include "Net/Transport/RelayLink.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include "Net/Transport/RelayWire.h"

namespace Tessaron::Net {

namespace {

constexpr uint8_t AckMagic[4] = {'T', 'Q', 'R', 'A'};
constexpr size_t AckBody = 21;
constexpr size_t MaxWireDatagram = 4096 + RelayWire::TrailerSize;
constexpr size_t ChannelCount = 3;
constexpr uint8_t ReliableChannel = 0, UnreliableChannel = 1, ControlChannel = 2;
constexpr uint8_t AssignIdRecord = 1;
constexpr double KeepAliveSeconds = 2.0;

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void InitialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() == 0) std::atexit(enet_deinitialize);
    });
}

}  // namespace

// Once linked, a reliable packet is given up only after many tries over several seconds: at
// the few tries of the connect phase, a lossy line (one datagram in ten lost) drops the duel
// within a minute, as three losses in a row of one packet and its acknowledgements come up.
constexpr uint32_t LinkedTimeoutLimit = 32;
constexpr uint32_t LinkedTimeoutMinMs = 5000;
constexpr uint32_t LinkedTimeoutMaxMs = 15000;

// Debian's ENet sends straight from its own socket and has no hook on the way out, so the
// link keeps ENet on a loopback socket of its own and owns the socket that talks to the relay
// (the wire): what ENet sends to the wire's loopback address goes out sealed, and what the
// relay sends is opened and handed to ENet. Nothing reaches ENet but what the wire hands it.
struct RelayLink::Impl {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;  // the one other machine (the wire's loopback address)
    ENetAddress wireLocal{};   // where ENet sends: the wire socket on loopback
    sockaddr_in enetLocal{};   // ENet's own socket
    sockaddr_in relay{};
    int wire = -1;
    RelayServerData data;
    uint64_t counter = 0;  // of what this link sends the relay
    RelayWire::ReplayWindow fromRelay;
    uint64_t wireSent = 0, wireReceived = 0;
    uint64_t remoteId = 0;
    uint64_t nextClientId = 1;
    bool clientConnected = false;  // client: ENet connected, id maybe not yet known
    double lastKeepAlive = 0;
    RelayLinkStats* stats = nullptr;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(MaxWireDatagram + RelayWire::TrailerSize + 1);

    void SendToRelay(const uint8_t* d, size_t n) {
        if (::sendto(wire, d, n, 0, reinterpret_cast<const sockaddr*>(&relay), sizeof relay) > 0) wireSent += n;
    }

    void SendBind() {
        const auto bind = RelayWire::Bind(data.connectionData, data.key, ++counter);
        SendToRelay(bind.data(), bind.size());
        lastKeepAlive = Now();
    }

    // Moves what waits on the wire: the relay's datagrams, opened, to ENet; ENet's, sealed, to
    // the relay. At most limit datagrams; the relay's answer to a bind sets ackStatus.
    int Pump(int limit, int* ackStatus = nullptr) {
        int moved = 0;
        for (; moved < limit; ++moved) {
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            const ssize_t got = ::recvfrom(wire, buffer.data(), MaxWireDatagram + 1, MSG_TRUNC,
                                           reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (got < 0) break;
            const size_t n = static_cast<size_t>(got);
            const bool fromRelayAddress = from.sin_addr.s_addr == relay.sin_addr.s_addr && from.sin_port == relay.sin_port;
            const bool fromEnet = from.sin_addr.s_addr == enetLocal.sin_addr.s_addr && from.sin_port == enetLocal.sin_port;
            if (n > MaxWireDatagram || (!fromRelayAddress && !fromEnet)) {
                ++stats->foreignDatagrams;
                continue;
            }
            if (fromEnet) {
                const size_t sealed = RelayWire::Seal(data.key, RelayWire::Up, data.connectionData, ++counter, buffer.data(), n);
                SendToRelay(buffer.data(), sealed);
                continue;
            }
            wireReceived += n;
            const auto count = RelayWire::Open(data.key, RelayWire::Down, data.connectionData, buffer.data(), n);
            if (!count || !fromRelay.Accept(*count)) {
                ++stats->rejected;
                continue;
            }
            const size_t body = n - RelayWire::TrailerSize;
            if (body == AckBody && std::memcmp(buffer.data(), AckMagic, 4) == 0 &&
                std::memcmp(buffer.data() + 5, data.connectionData.data(), 16) == 0) {
                if (ackStatus) *ackStatus = buffer[4];
                continue;
            }
            ::sendto(wire, buffer.data(), body, 0, reinterpret_cast<const sockaddr*>(&enetLocal), sizeof enetLocal);
        }
        return moved;
    }

    bool WaitForWire(int timeoutMs) const {
        pollfd p{wire, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) > 0;
    }

    void CloseWire() {
        if (wire >= 0) ::close(wire);
        wire = -1;
    }
};

namespace {
thread_local RelayLink::Impl* g_servicing = nullptr;

// Runs inside ENet's receive: drops whatever did not come through the wire.
int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    RelayLink::Impl* link = g_servicing;
    if (!link || link->host != host) return 1;
    if (host->receivedAddress.host != link->wireLocal.host || host->receivedAddress.port != link->wireLocal.port) {
        ++link->stats->foreignDatagrams;
        return 1;
    }
    return 0;
}

// A UDP socket bound to the address (in network order) and any port; -1 when none.
int OpenSocket(uint32_t address, sockaddr_in& bound) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int size = 1 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    bound = a;
    return fd;
}
}  // namespace

RelayLink::RelayLink() : impl_(std::make_unique<Impl>()) { impl_->stats = &stats_; }

RelayLink::~RelayLink() { Shutdown(0.0); }

void RelayLink::SetEvents(Events events) { events_ = std::move(events); }

bool RelayLink::StartHost(const RelayServerData& data, double t) { return Start(data, true, t); }
bool RelayLink::StartClient(const RelayServerData& data, double t) { return Start(data, false, t); }

bool RelayLink::IsListening() const { return impl_->host != nullptr; }

uint64_t RelayLink::WireBytesSent() const { return impl_->wireSent; }
uint64_t RelayLink::WireBytesReceived() const { return impl_->wireReceived; }

uint16_t RelayLink::LocalPort() const {
    if (!impl_->host || impl_->wire < 0) return 0;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(impl_->wire, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

bool RelayLink::Start(const RelayServerData& data, bool host, double bindTimeoutSeconds) {
    Shutdown(0.0);
    InitialiseOnce();
    Impl& m = *impl_;
    m.data = data;
    ENetAddress relay{};
    if (data.host.empty() || enet_address_set_host(&relay, data.host.c_str()) != 0) return false;
    m.relay = sockaddr_in{};
    m.relay.sin_family = AF_INET;
    m.relay.sin_addr.s_addr = relay.host;
    m.relay.sin_port = htons(data.port);
    sockaddr_in wireAddress{};
    m.wire = OpenSocket(htonl(INADDR_ANY), wireAddress);
    if (m.wire < 0) return false;
    m.wireLocal.host = htonl(INADDR_LOOPBACK);
    m.wireLocal.port = ntohs(wireAddress.sin_port);
    ENetAddress loopback{};
    loopback.host = htonl(INADDR_LOOPBACK);
    loopback.port = 0;
    m.host = enet_host_create(&loopback, 1, ChannelCount, 0, 0);
    if (!m.host) {
        m.CloseWire();
        return false;
    }
    ENetAddress enetAddress{};
    enet_socket_get_address(m.host->socket, &enetAddress);
    m.enetLocal = sockaddr_in{};
    m.enetLocal.sin_family = AF_INET;
    m.enetLocal.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    m.enetLocal.sin_port = htons(enetAddress.port);
    enet_socket_set_option(m.host->socket, ENET_SOCKOPT_RCVBUF, 1 << 20);
    m.host->maximumPacketSize = ReceiveLimit;
    m.host->maximumWaitingData = 4 * ReceiveLimit;
    m.host->intercept = Intercept;
    m.counter = RelayWire::FreshCounter();
    m.fromRelay = RelayWire::ReplayWindow();
    m.wireSent = m.wireReceived = 0;
    isHost_ = host;
    localId_ = 0;
    m.remoteId = 0;
    m.nextClientId = 1;
    m.clientConnected = false;

    // The bind goes from the wire socket, so the relay learns the address the link sends from.
    const double deadline = Now() + bindTimeoutSeconds;
    double nextSend = 0;
    int status = -1;
    while (status != 0 && Now() < deadline) {
        if (Now() >= nextSend) {
            m.SendBind();
            nextSend = Now() + 0.2;
        }
        if (!m.WaitForWire(50)) continue;
        m.Pump(64, &status);
        if (status == 1) break;  // refused: the seat is held from another address
    }
    if (status != 0) {
        enet_host_destroy(m.host);
        m.host = nullptr;
        m.CloseWire();
        return false;
    }
    if (!host) {
        m.peer = enet_host_connect(m.host, &m.wireLocal, ChannelCount, 0);
        // A host that never answers is given up after a few seconds, not ENet's thirty.
        if (m.peer) enet_peer_timeout(m.peer, 4, 3000, 6000);
        if (!m.peer) {
            enet_host_destroy(m.host);
            m.host = nullptr;
            m.CloseWire();
            return false;
        }
    }
    return true;
}

void RelayLink::Service() {
    Impl& m = *impl_;
    if (!m.host) return;
    if (Now() - m.lastKeepAlive > KeepAliveSeconds) m.SendBind();
    g_servicing = &m;
    ENetEvent event;
    // Bounded, so a flood cannot hold the frame; what is left waits for the next one. The wire
    // hands ENet a few datagrams at a time, so its socket's buffer never overflows.
    int budget = 512;
    for (int handed = m.Pump(64); m.host && budget > 0; --budget) {
        const int r = enet_host_service(m.host, &event, 0);
        if (r < 0) {
            ++stats_.serviceErrors;
            continue;
        }
        if (r == 0) {
            if (handed == 0 || !m.host) break;
            handed = m.Pump(64);
            continue;
        }
        ENetHost* const servicedHost = m.host;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (isHost_) {
                if (m.peer && m.peer != event.peer) {
                    enet_peer_disconnect_now(event.peer, 0);
                    break;
                }
                m.peer = event.peer;
                enet_peer_timeout(m.peer, LinkedTimeoutLimit, LinkedTimeoutMinMs, LinkedTimeoutMaxMs);
                m.remoteId = m.nextClientId++;
                uint8_t record[9] = {AssignIdRecord};
                for (int b = 0; b < 8; ++b) record[1 + b] = static_cast<uint8_t>(m.remoteId >> (8 * b));
                ENetPacket* p = enet_packet_create(record, sizeof record, ENET_PACKET_FLAG_RELIABLE);
                if (enet_peer_send(m.peer, ControlChannel, p) < 0) enet_packet_destroy(p);
                if (events_.connected) events_.connected(m.remoteId);
            } else {
                m.clientConnected = true;
                if (m.peer) enet_peer_timeout(m.peer, LinkedTimeoutLimit, LinkedTimeoutMinMs, LinkedTimeoutMaxMs);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            ENetPacket* packet = event.packet;
            const uint8_t* d = packet->data;
            const size_t n = packet->dataLength;
            if (event.peer != m.peer) {
                ++stats_.malformed;
            } else if (event.channelID == ControlChannel) {
                if (!isHost_ && n == 9 && d[0] == AssignIdRecord && localId_ == 0) {
                    uint64_t id = 0;
                    for (int b = 0; b < 8; ++b) id |= uint64_t{d[1 + b]} << (8 * b);
                    if (id != 0) {
                        localId_ = id;
                        if (events_.connected) events_.connected(localId_);
                    } else {
                        ++stats_.malformed;
                    }
                } else {
                    ++stats_.malformed;
                }
            } else if (n < 1 || d[0] == 0 || d[0] > MaxNameLength || n < 1u + d[0] || (!isHost_ && localId_ == 0)) {
                ++stats_.malformed;
            } else {
                const std::string_view name(reinterpret_cast<const char*>(d + 1), d[0]);
                const uint64_t sender = isHost_ ? m.remoteId : 0;
                if (events_.message) events_.message(sender, name, std::span<const uint8_t>(d + 1 + d[0], n - 1 - d[0]));
            }
            enet_packet_destroy(packet);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            if (event.peer == m.peer) {
                m.peer = nullptr;
                const uint64_t id = isHost_ ? m.remoteId : 0;
                m.remoteId = 0;
                if (events_.disconnected) events_.disconnected(id);
            }
            break;
        default:
            break;
        }
        // A handler may have shut the link down.
        if (m.host != servicedHost) break;
    }
    g_servicing = nullptr;
    if (m.host) {
        enet_host_flush(m.host);
        m.Pump(512);
    }
}

void RelayLink::Shutdown(double lingerSeconds) {
    Impl& m = *impl_;
    if (!m.host) return;
    if (m.peer && lingerSeconds > 0) {
        // What was queued goes out first, then the goodbye, which the other side hears at
        // once instead of timing out; the linger waits for its answer.
        enet_host_flush(m.host);
        enet_peer_disconnect(m.peer, 0);
        enet_host_flush(m.host);
        g_servicing = &m;
        const double deadline = Now() + lingerSeconds;
        ENetEvent event;
        bool done = false;
        while (!done && Now() < deadline) {
            m.Pump(512);
            const int r = enet_host_service(m.host, &event, 0);
            m.Pump(512);
            if (r == 0) m.WaitForWire(5);
            if (r < 0) continue;
            if (r > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (r > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) done = true;
        }
        g_servicing = nullptr;
    }
    if (m.peer) enet_peer_reset(m.peer);
    m.peer = nullptr;
    enet_host_destroy(m.host);
    m.host = nullptr;
    m.CloseWire();
    localId_ = 0;
}

bool RelayLink::Send(uint64_t target, std::string_view name, std::span<const uint8_t> payload, bool reliable) {
    Impl& m = *impl_;
    if (!m.host || !m.peer || name.empty() || name.size() > MaxNameLength) return false;
    if (isHost_ ? (target != m.remoteId || m.remoteId == 0) : (target != 0 || localId_ == 0)) return false;
    const size_t size = 1 + name.size() + payload.size();
    if (size > ReceiveLimit) return false;
    ENetPacket* p = enet_packet_create(nullptr, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!p) return false;
    p->data[0] = static_cast<uint8_t>(name.size());
    std::memcpy(p->data + 1, name.data(), name.size());
    if (!payload.empty()) std::memcpy(p->data + 1 + name.size(), payload.data(), payload.size());
    if (enet_peer_send(m.peer, reliable ? ReliableChannel : UnreliableChannel, p) < 0) {
        enet_packet_destroy(p);
        return false;
    }
    return true;
}

}  // namespace Tessaron::Net
