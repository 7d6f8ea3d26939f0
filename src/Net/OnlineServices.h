#pragma once
// The online services as the session sees them: anonymous sign-in, rooms and relay
// allocations on our own server (services/), called as JSON over HTTP. Every call blocks,
// so the session makes them on its service thread (ServiceWorker) only. Each failure,
// a refusal of the server's included, throws ServiceError with a message fit for a status
// line; the sign-in token never appears in one, nor in the log.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Net/Transport/RelayLink.h"

namespace Tessaron::Net {

class HttpClient;

class ServiceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ServicesAddress {
    std::string host = "127.0.0.1";
    int port = 7780;
    // "host:port", "host" (the default port) or ""; false, leaving out untouched, when the
    // text is not an address.
    static bool Parse(const std::string& text, ServicesAddress& out);
};

struct RoomData {
    std::string value;
    bool memberOnly = false;
};

struct RoomInfo {
    std::string id;
    std::string name;
    std::string hostId;
    int maxPlayers = 0;
    int availableSlots = 0;
    int players = 0;
    bool isLocked = false;
    bool isPrivate = false;
    bool hasData = false;
    std::map<std::string, std::string> data;  // what this player may see of it
};

struct RelayEndpoint {
    std::string connectionType;
    std::string host;
    int port = 0;
    bool secure = false;
};

struct RelayAllocation {
    std::string allocationId;
    RelayBytes allocationIdBytes{};
    RelayBytes connectionData{};
    RelayBytes hostConnectionData{};  // the host's: the same as connectionData on the host
    RelayBytes key{};
    std::vector<RelayEndpoint> endpoints;
};

class OnlineServices {
public:
    explicit OnlineServices(ServicesAddress address, double timeoutSeconds = 5.0);
    ~OnlineServices();
    OnlineServices(OnlineServices&&) noexcept;

    void SignInAnonymously(const std::string& profile);
    bool IsSignedIn() const { return !token_.empty(); }
    const std::string& PlayerId() const { return playerId_; }

    // Public rooms with a free slot, newest first, at most count.
    std::vector<RoomInfo> QueryRooms(int count);
    RoomInfo CreateRoom(const std::string& name, int maxPlayers, bool isPrivate, bool isLocked,
                        const std::map<std::string, RoomData>& data, const std::string& playerName);
    RoomInfo JoinRoom(const std::string& roomId, const std::string& playerName);
    void DeleteRoom(const std::string& roomId);
    void RemovePlayer(const std::string& roomId, const std::string& playerId);
    void Heartbeat(const std::string& roomId);

    RelayAllocation CreateAllocation();
    std::string GetJoinCode(const std::string& allocationId);
    RelayAllocation JoinAllocation(const std::string& joinCode);

private:
    std::string Call(const std::string& method, const std::string& path, const std::string& body, int expected);
    std::unique_ptr<HttpClient> http_;
    std::string token_;
    std::string playerId_;
};

}  // namespace Tessaron::Net
