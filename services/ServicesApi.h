#pragma once
// The online services' rules: anonymous sign-in, rooms, heartbeats and relay allocations,
// as JSON requests and answers. The HTTP front end turns each request into a Request and
// sends back the Response; the fuzz target and the benchmarks call Handle directly. Every
// body is checked where it enters: size, JSON shape, field types and lengths.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ServicesStore.h"

namespace Tessaron::Services {

struct Request {
    std::string method;  // "GET", "POST", "DELETE"
    std::string path;    // "/v1/rooms/ab12/join"
    std::string bearer;  // the Authorization: Bearer value, empty when none
    std::string body;
    std::string address;  // the caller's network address: what the per-address limits count
};

struct Response {
    int status = 200;
    std::string body;  // JSON; {"error": "..."} on failure
};

// What one player or one address may hold or do; the executable's switches set them.
struct ServicesLimits {
    double playerIdleSeconds = 120.0;  // a player with no call (nor relay link) for this long goes
    int playersPerAddress = 32;        // signed-in players from one address at once
    double signInsPerMinute = 30.0;    // per address, in bursts of as many
    double roomsPerMinute = 10.0;      // room creations per address, in bursts of as many
    int queryPage = 20;                // the most rooms one query returns
    size_t queryBytes = 64 * 1024;     // the most one query's answer carries
    int wrongJoinCodes = 20;           // per player for good, and per address each hour
};

struct ServicesConfig {
    double roomTtlSeconds = 30.0;        // a room whose heartbeat stops goes after this
    double allocationTtlSeconds = 60.0;  // an allocation whose host never binds goes after this
    size_t maxRooms = 10000;
    size_t maxPlayers = 100000;
    int maxAllocationsPerOwner = 4;
    ServicesLimits limits;
    std::string relayHost = "127.0.0.1";
    int relayPort = 0;
};

// Where the relay checks a bind, and tells of a member gone quiet.
struct RelayBinding {
    std::string allocationId;
    bool isHost = false;
    Bytes16 key{};  // the seat's key, which every datagram of that member is tagged with
};

class ServicesApi {
public:
    ServicesApi(ServicesConfig config, std::unique_ptr<ServicesStore> store, std::function<Clock()> clock);

    Response Handle(const Request& request);

    // The relay's side. A bind names a member by its connection data; the relay then proves
    // the bind with the key handed back.
    std::optional<RelayBinding> FindSeat(const Bytes16& connectionData);
    // A proven bind: the allocation's host has linked.
    void SeatBound(const Bytes16& connectionData);
    // The seats the relay knows, by connection data, and whether each is bound now: a bound
    // seat still issued keeps its player signed in. The answer tells, seat by seat, whether it
    // is still issued (an expired player or a removed member loses its seat, and the relay
    // then drops it).
    std::vector<bool> SeatsLive(const std::vector<std::pair<Bytes16, bool>>& seats);
    // The host's relay link went quiet: its allocation and every room that named it go.
    void HostLinkLost(const std::string& allocationId);

    // Drops rooms past their heartbeat and allocations never bound. Called by the server's
    // sweeper and before every request.
    void Sweep();

    void SetRelayPort(int port);
    size_t RoomCount();
    size_t PlayerCount();

private:
    struct Bucket {
        double tokens = 0;
        Clock last = 0;
    };
    Response Dispatch(const Request& request);
    void SweepLocked(Clock now);
    void EraseRoomLocked(const std::string& id);
    void LeaveRoomLocked(RoomRecord& room, const std::string& playerId);
    void EraseAllocationLocked(const std::string& id);
    void ErasePlayerLocked(const std::string& id);
    Bucket& Refilled(std::map<std::string, Bucket>& buckets, const std::string& address, double capacity, double perSecond, Clock now);
    bool Take(std::map<std::string, Bucket>& buckets, const std::string& address, double capacity, double perSecond, Clock now);

    ServicesConfig config_;
    std::unique_ptr<ServicesStore> store_;
    std::function<Clock()> clock_;
    std::mutex mutex_;
    Clock lastSweep_ = -1;
    std::map<std::string, int> playersByAddress_;
    std::map<std::string, Bucket> signIns_, roomCreations_, wrongCodes_;
};

}  // namespace Tessaron::Services
