#include "Net/Transport/RelayLink.h"

#include <enet/enet.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

namespace Tessaron::Net {

namespace {

constexpr uint8_t BindMagic[4] = {'T', 'Q', 'R', 'B'};
constexpr uint8_t AckMagic[4] = {'T', 'Q', 'R', 'A'};
constexpr size_t AckSize = 21;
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

struct RelayLink::Impl {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;  // the one other machine (the relay's address)
    ENetAddress relay{};
    RelayServerData data;
    uint64_t remoteId = 0;
    uint64_t nextClientId = 1;
    bool clientConnected = false;  // client: ENet connected, id maybe not yet known
    double lastKeepAlive = 0;
    RelayLinkStats* stats = nullptr;

    void SendBind() {
        uint8_t bind[37];
        std::memcpy(bind, BindMagic, 4);
        bind[4] = 1;
        std::memcpy(bind + 5, data.connectionData.data(), 16);
        std::memcpy(bind + 21, data.key.data(), 16);
        ENetBuffer buffer;
        buffer.data = bind;
        buffer.dataLength = sizeof bind;
        enet_socket_send(host->socket, &relay, &buffer, 1);
        lastKeepAlive = Now();
    }

    bool IsAck(const uint8_t* d, size_t n, uint8_t* status) const {
        if (n != AckSize || std::memcmp(d, AckMagic, 4) != 0 || std::memcmp(d + 5, data.connectionData.data(), 16) != 0)
            return false;
        *status = d[4];
        return true;
    }
};

namespace {
thread_local RelayLink::Impl* g_servicing = nullptr;

// Runs inside ENet's receive: drops what does not come from the relay and swallows the
// relay's answers to keep-alive binds.
int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    RelayLink::Impl* link = g_servicing;
    if (!link || link->host != host) return 1;
    if (host->receivedAddress.host != link->relay.host || host->receivedAddress.port != link->relay.port) {
        ++link->stats->foreignDatagrams;
        return 1;
    }
    uint8_t status = 0;
    if (link->IsAck(host->receivedData, host->receivedDataLength, &status)) return 1;
    return 0;
}
}  // namespace

RelayLink::RelayLink() : impl_(std::make_unique<Impl>()) { impl_->stats = &stats_; }

RelayLink::~RelayLink() { Shutdown(0.0); }

void RelayLink::SetEvents(Events events) { events_ = std::move(events); }

bool RelayLink::StartHost(const RelayServerData& data, double t) { return Start(data, true, t); }
bool RelayLink::StartClient(const RelayServerData& data, double t) { return Start(data, false, t); }

bool RelayLink::IsListening() const { return impl_->host != nullptr; }

uint64_t RelayLink::WireBytesSent() const { return impl_->host ? impl_->host->totalSentData : 0; }
uint64_t RelayLink::WireBytesReceived() const { return impl_->host ? impl_->host->totalReceivedData : 0; }

uint16_t RelayLink::LocalPort() const {
    if (!impl_->host) return 0;
    ENetAddress a{};
    enet_socket_get_address(impl_->host->socket, &a);
    return a.port;
}

bool RelayLink::Start(const RelayServerData& data, bool host, double bindTimeoutSeconds) {
    Shutdown(0.0);
    InitialiseOnce();
    Impl& m = *impl_;
    m.data = data;
    if (data.host.empty() || enet_address_set_host(&m.relay, data.host.c_str()) != 0) return false;
    m.relay.port = data.port;
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    any.port = 0;
    m.host = enet_host_create(&any, 1, ChannelCount, 0, 0);
    if (!m.host) return false;
    m.host->maximumPacketSize = ReceiveLimit;
    m.host->maximumWaitingData = 4 * ReceiveLimit;
    m.host->intercept = Intercept;
    isHost_ = host;
    localId_ = 0;
    m.remoteId = 0;
    m.nextClientId = 1;
    m.clientConnected = false;

    // The bind goes from ENet's own socket, so the relay learns the address ENet sends from.
    const double deadline = Now() + bindTimeoutSeconds;
    double nextSend = 0;
    bool bound = false;
    while (!bound && Now() < deadline) {
        if (Now() >= nextSend) {
            m.SendBind();
            nextSend = Now() + 0.2;
        }
        enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
        if (enet_socket_wait(m.host->socket, &condition, 50) != 0 || !(condition & ENET_SOCKET_WAIT_RECEIVE)) continue;
        uint8_t buf[64];
        ENetBuffer buffer;
        buffer.data = buf;
        buffer.dataLength = sizeof buf;
        ENetAddress from{};
        const int got = enet_socket_receive(m.host->socket, &from, &buffer, 1);
        if (got <= 0) continue;
        uint8_t status = 1;
        if (from.host != m.relay.host || from.port != m.relay.port || !m.IsAck(buf, static_cast<size_t>(got), &status)) {
            ++stats_.foreignDatagrams;
            continue;
        }
        if (status != 0) break;  // refused: the seat is someone else's or the key is wrong
        bound = true;
    }
    if (!bound) {
        enet_host_destroy(m.host);
        m.host = nullptr;
        return false;
    }
    if (!host) {
        m.peer = enet_host_connect(m.host, &m.relay, ChannelCount, 0);
        // A host that never answers is given up after a few seconds, not ENet's thirty.
        if (m.peer) enet_peer_timeout(m.peer, 4, 3000, 6000);
        if (!m.peer) {
            enet_host_destroy(m.host);
            m.host = nullptr;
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
    // Bounded, so a flood cannot hold the frame; what is left waits for the next one.
    for (int i = 0; i < 512 && m.host; ++i) {
        const int r = enet_host_service(m.host, &event, 0);
        if (r < 0) {
            ++stats_.serviceErrors;
            continue;
        }
        if (r == 0) break;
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
    if (m.host) enet_host_flush(m.host);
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
            const int r = enet_host_service(m.host, &event, 10);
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
