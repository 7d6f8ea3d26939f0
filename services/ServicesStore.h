#pragma once
// What the online services server keeps: signed-in players, rooms and relay allocations.
// The server's logic (ServicesApi) works through this small interface; MemoryStore, the
// default, keeps everything in memory for the life of the process. Not thread-safe on its
// own: the API holds one lock around every use.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tessaron::Services {

using Clock = double;  // seconds on the server's steady clock

struct PlayerRecord {
    std::string id;
    std::string profile;
    std::string token;  // the bearer token; never logged
    std::string address;  // where it signed in from
    Clock lastSeen = 0;   // its last call, or the last sign of its relay link
    std::string roomId;   // the one room it is a member of, if any
    int failedJoinCodes = 0;
};

struct DataValue {
    std::string value;
    bool memberOnly = false;
    bool operator==(const DataValue&) const = default;
};
using DataMap = std::map<std::string, DataValue>;

struct RoomPlayer {
    std::string id;
    DataMap data;
};

struct RoomRecord {
    std::string id;
    std::string name;
    std::string ownerId;
    int maxPlayers = 2;
    bool isPrivate = false;
    bool isLocked = false;
    uint64_t createdOrder = 0;  // strictly increasing, so "newest first" has no ties
    double createdMs = 0;
    Clock lastHeartbeat = 0;
    DataMap data;
    std::vector<RoomPlayer> players;
    std::string allocationId;  // the owner's relay allocation named in its "relay" data, if any
};

using Bytes16 = std::array<uint8_t, 16>;

struct RelayMember {
    Bytes16 connectionData{};
    Bytes16 key{};
    std::string playerId;  // empty: the seat is free
};

struct AllocationRecord {
    std::string id;  // 32 hex digits: the 16 id bytes
    Bytes16 idBytes{};
    std::string ownerId;
    std::string joinCode;  // empty until asked for
    Clock created = 0;
    bool hostBound = false;  // the host has bound to the relay at least once
    RelayMember host;
    RelayMember peer;  // one peer per allocation
};

class ServicesStore {
public:
    virtual ~ServicesStore() = default;

    virtual void PutPlayer(const PlayerRecord& p) = 0;
    virtual PlayerRecord* FindPlayerByToken(const std::string& token) = 0;
    virtual PlayerRecord* FindPlayer(const std::string& id) = 0;
    virtual void ErasePlayer(const std::string& id) = 0;
    virtual std::vector<PlayerRecord*> Players() = 0;
    virtual size_t PlayerCount() const = 0;

    virtual void PutRoom(const RoomRecord& r) = 0;
    virtual RoomRecord* FindRoom(const std::string& id) = 0;
    virtual void EraseRoom(const std::string& id) = 0;
    // Every room, oldest first.
    virtual std::vector<RoomRecord*> Rooms() = 0;
    virtual size_t RoomCount() const = 0;
    // Visits rooms oldest first (or newest first) until the visitor returns false.
    virtual void VisitRooms(bool newestFirst, const std::function<bool(RoomRecord&)>& visit) = 0;
    virtual uint64_t NextRoomOrder() = 0;

    virtual void PutAllocation(const AllocationRecord& a) = 0;
    virtual AllocationRecord* FindAllocation(const std::string& id) = 0;
    virtual AllocationRecord* FindAllocationByJoinCode(const std::string& code) = 0;
    virtual AllocationRecord* FindAllocationByConnection(const Bytes16& connectionData) = 0;
    virtual void EraseAllocation(const std::string& id) = 0;
    virtual std::vector<AllocationRecord*> Allocations() = 0;
};

class MemoryStore final : public ServicesStore {
public:
    void PutPlayer(const PlayerRecord& p) override;
    PlayerRecord* FindPlayerByToken(const std::string& token) override;
    PlayerRecord* FindPlayer(const std::string& id) override;
    void ErasePlayer(const std::string& id) override;
    std::vector<PlayerRecord*> Players() override;
    size_t PlayerCount() const override { return players_.size(); }

    void PutRoom(const RoomRecord& r) override;
    RoomRecord* FindRoom(const std::string& id) override;
    void EraseRoom(const std::string& id) override;
    std::vector<RoomRecord*> Rooms() override;
    size_t RoomCount() const override { return rooms_.size(); }
    void VisitRooms(bool newestFirst, const std::function<bool(RoomRecord&)>& visit) override;
    uint64_t NextRoomOrder() override { return ++roomOrder_; }

    void PutAllocation(const AllocationRecord& a) override;
    AllocationRecord* FindAllocation(const std::string& id) override;
    AllocationRecord* FindAllocationByJoinCode(const std::string& code) override;
    AllocationRecord* FindAllocationByConnection(const Bytes16& connectionData) override;
    void EraseAllocation(const std::string& id) override;
    std::vector<AllocationRecord*> Allocations() override;

private:
    std::map<std::string, PlayerRecord> players_;  // by token
    std::map<std::string, std::string> tokenById_;
    std::map<std::string, RoomRecord> rooms_;      // by id
    std::map<uint64_t, std::string> roomByOrder_;
    std::map<std::string, AllocationRecord> allocations_;
    std::map<std::string, std::string> byJoinCode_;
    std::map<Bytes16, std::string> byConnection_;
    uint64_t roomOrder_ = 0;
};

}  // namespace Tessaron::Services
