#pragma once
// The online services' rules: anonymous sign-in, rooms, heartbeats and relay allocations,
// as JSON requests and answers. The HTTP front end turns each request into a Request and
// sends back the Response; the fuzz target and the benchmarks call Handle directly. Every
// body is checked where it enters: size, JSON shape, field types and lengths.
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "ServicesStore.h"

namespace Tessaron::Services {

struct Request {
    std::string method;  // "GET", "POST", "DELETE"
    std::string path;    // "/v1/rooms/ab12/join"
    std::string bearer;  // the Authorization: Bearer value, empty when none
    std::string body;
};

struct Response {
    int status = 200;
    std::string body;  // JSON; {"error": "..."} on failure
};

struct ServicesConfig {
    double roomTtlSeconds = 30.0;        // a room whose heartbeat stops goes after this
    double allocationTtlSeconds = 60.0;  // an allocation whose host never binds goes after this
    size_t maxRooms = 10000;
    size_t maxPlayers = 100000;
    int maxRoomsPerOwner = 4;
    int maxFailedJoinCodes = 20;  // wrong join codes one player may try
    std::string relayHost = "127.0.0.1";
    int relayPort = 0;
};

// Where the relay checks a bind, and tells of a member gone quiet.
struct RelayBinding {
    std::string allocationId;
    bool isHost = false;
};

class ServicesApi {
public:
    ServicesApi(ServicesConfig config, std::unique_ptr<ServicesStore> store, std::function<Clock()> clock);

    Response Handle(const Request& request);

    // The relay's side. A bind names a member by its connection data and proves it with
    // that member's key.
    std::optional<RelayBinding> AuthorizeBind(const Bytes16& connectionData, const Bytes16& key);
    // The host's relay link went quiet: its allocation and every room that named it go.
    void HostLinkLost(const std::string& allocationId);

    // Drops rooms past their heartbeat and allocations never bound. Called by the server's
    // sweeper and before every request.
    void Sweep();

    void SetRelayPort(int port);
    size_t RoomCount();
    size_t PlayerCount();

private:
    Response Dispatch(const Request& request);
    void SweepLocked(Clock now);
    void EraseRoomLocked(const std::string& id);

    ServicesConfig config_;
    std::unique_ptr<ServicesStore> store_;
    std::function<Clock()> clock_;
    std::mutex mutex_;
    Clock lastSweep_ = -1;
};

}  // namespace Tessaron::Services
