#pragma once
// The session's transport: one ENet host whose every datagram goes through the relay. It
// first binds its socket to the relay (see services/Relay.h for the bind), then the client
// connects through it to the host. Over that one connection it carries named messages,
// reliable (channel 0, fragmented, in order) or unreliable in order (channel 1: an older one
// arriving after a newer one is dropped), and its own control records (channel 2): the host
// tells the client its client id. The host's own client id is 0, the other machine's 1.
//
// Everything between the link and the relay is sealed under the seat's key (RelayWire.h): the
// link adds the trailer to what it sends and takes in only what carries a good tag and a new
// counter, so a datagram with the relay's source address forged never reaches ENet.
// Everything from outside is checked here: datagrams from any address but the relay's are
// dropped before ENet sees them; a received packet is at most ReceiveLimit bytes (ENet's
// default is 32 MiB); a message whose name frame is malformed is dropped; only the one
// connected peer is heard. ENet's own service error (one datagram larger than its buffer
// makes Debian's ENet fail a service call once) is counted and servicing goes on.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Tessaron::Net {

using RelayBytes = std::array<uint8_t, 16>;

// What the relay service's answer hands the transport.
struct RelayServerData {
    std::string host;
    uint16_t port = 0;
    RelayBytes allocationId{};
    RelayBytes connectionData{};
    RelayBytes hostConnectionData{};
    RelayBytes key{};
    bool secure = false;
};

struct RelayLinkStats {
    uint64_t serviceErrors = 0;
    uint64_t foreignDatagrams = 0;  // from an address other than the relay
    uint64_t rejected = 0;          // from the relay's address, but with a bad tag or an old counter
    uint64_t malformed = 0;         // messages or control records that did not parse
};

class RelayLink {
public:
    // The largest packet accepted: a game packet's 65,536 bytes plus the name frame.
    static constexpr size_t ReceiveLimit = 65536 + 64;
    static constexpr size_t MaxNameLength = 32;

    struct Events {
        std::function<void(uint64_t clientId)> connected;
        std::function<void(uint64_t clientId)> disconnected;
        std::function<void(uint64_t sender, std::string_view name, std::span<const uint8_t> payload)> message;
    };

    RelayLink();
    ~RelayLink();
    RelayLink(const RelayLink&) = delete;
    RelayLink& operator=(const RelayLink&) = delete;

    void SetEvents(Events events);
    // Each binds to the relay (waiting at most bindTimeoutSeconds for its answer) and returns
    // whether the link started. The client then connects to the host through the relay.
    bool StartHost(const RelayServerData& data, double bindTimeoutSeconds = 3.0);
    bool StartClient(const RelayServerData& data, double bindTimeoutSeconds = 3.0);
    bool IsListening() const;
    bool IsHost() const { return isHost_; }
    // 0 on the host; on a client, 0 until the host has told it its id.
    uint64_t LocalClientId() const { return localId_; }
    uint16_t LocalPort() const;
    // Every byte of UDP payload this link sent the relay or took in from it (ENet's headers,
    // the tags, the binds and their answers included): what the link costs on the wire.
    uint64_t WireBytesSent() const;
    uint64_t WireBytesReceived() const;

    // Handles what has arrived and sends what is queued; raises the events. Never blocks.
    void Service();
    // Disconnects gracefully (what was queued is sent, then the goodbye; the answer is
    // awaited for at most lingerSeconds) and closes the socket. No events are raised from here on.
    void Shutdown(double lingerSeconds = 0.2);

    // False when there is no such connected client, the message is too large or ENet refuses it.
    bool Send(uint64_t target, std::string_view name, std::span<const uint8_t> payload, bool reliable);

    const RelayLinkStats& Stats() const { return stats_; }

    struct Impl;  // the ENet state, private to RelayLink.cpp

private:
    bool Start(const RelayServerData& data, bool host, double bindTimeoutSeconds);
    std::unique_ptr<Impl> impl_;
    Events events_;
    RelayLinkStats stats_;
    bool isHost_ = false;
    uint64_t localId_ = 0;
};

}  // namespace Tessaron::Net
