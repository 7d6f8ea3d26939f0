#include "ServicesApi.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "Secrets.h"

namespace Tessaron::Services {

using nlohmann::json;

namespace {

constexpr size_t MaxBody = 16 * 1024;
constexpr size_t MaxName = 64;
constexpr size_t MaxKey = 32;
constexpr size_t MaxValue = 256;
constexpr size_t MaxDataEntries = 16;
constexpr size_t MaxProfile = 32;
constexpr int MaxQueryCount = 100;
constexpr int MaxRoomCapacity = 8;

struct Failure {
    int status;
    std::string message;
};

Response Error(int status, std::string_view message) {
    return Response{status, json{{"error", message}}.dump()};
}

Response Ok(const json& body, int status = 200) {
    return Response{status, body.dump(-1, ' ', false, json::error_handler_t::replace)};
}

std::vector<std::string_view> Split(std::string_view path) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) out.push_back(path.substr(start, slash - start));
        start = slash + 1;
        if (out.size() > 8) break;  // no route is this deep
    }
    return out;
}

bool IsIdText(std::string_view s, size_t maxLength) {
    if (s.empty() || s.size() > maxLength) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    });
}

// The body as a JSON object; an empty body is an empty object.
json ParseObject(const std::string& body) {
    if (body.empty()) return json::object();
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) throw Failure{400, "the body is not a JSON object"};
    return parsed;
}

std::string StringField(const json& o, const char* key, size_t maxLength, bool required) {
    auto it = o.find(key);
    if (it == o.end()) {
        if (required) throw Failure{400, std::string("missing ") + key};
        return {};
    }
    if (!it->is_string()) throw Failure{400, std::string(key) + " is not a text"};
    const auto& s = it->get_ref<const std::string&>();
    if (s.size() > maxLength) throw Failure{400, std::string(key) + " is too long"};
    return s;
}

bool BoolField(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return false;
    if (!it->is_boolean()) throw Failure{400, std::string(key) + " is not true or false"};
    return it->get<bool>();
}

int IntField(const json& o, const char* key, int lo, int hi, int fallback) {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (!it->is_number_integer()) throw Failure{400, std::string(key) + " is not a whole number"};
    const auto v = it->get<int64_t>();
    if (v < lo || v > hi) throw Failure{400, std::string(key) + " is out of range"};
    return static_cast<int>(v);
}

// {"key": {"value": "...", "visibility": "public" | "member"}}
DataMap ParseData(const json& o, const char* key) {
    DataMap out;
    auto it = o.find(key);
    if (it == o.end()) return out;
    if (!it->is_object() || it->size() > MaxDataEntries) throw Failure{400, std::string(key) + " is not a small object"};
    for (auto& [k, v] : it->items()) {
        if (k.empty() || k.size() > MaxKey) throw Failure{400, "a data key is empty or too long"};
        if (!v.is_object()) throw Failure{400, "a data entry is not an object"};
        DataValue dv;
        dv.value = StringField(v, "value", MaxValue, true);
        const std::string vis = StringField(v, "visibility", 16, false);
        if (vis == "member") dv.memberOnly = true;
        else if (!vis.empty() && vis != "public") throw Failure{400, "visibility is public or member"};
        out[k] = dv;
    }
    return out;
}

json DataJson(const DataMap& data, bool member) {
    json out = json::object();
    for (const auto& [k, v] : data) {
        if (v.memberOnly && !member) continue;
        out[k] = json{{"value", v.value}, {"visibility", v.memberOnly ? "member" : "public"}};
    }
    return out;
}

bool IsMember(const RoomRecord& room, const std::string& playerId) {
    return std::any_of(room.players.begin(), room.players.end(), [&](const RoomPlayer& p) { return p.id == playerId; });
}

int FreeSlots(const RoomRecord& room) { return room.maxPlayers - static_cast<int>(room.players.size()); }

// What a player sees of a room: member-only data only when it is in the room.
json RoomJson(const RoomRecord& room, const std::string& viewer) {
    const bool member = IsMember(room, viewer);
    json players = json::array();
    for (const auto& p : room.players) players.push_back(json{{"id", p.id}, {"data", DataJson(p.data, member)}});
    return json{{"id", room.id},
                {"name", room.name},
                {"hostId", room.ownerId},
                {"maxPlayers", room.maxPlayers},
                {"availableSlots", FreeSlots(room)},
                {"isPrivate", room.isPrivate},
                {"isLocked", room.isLocked},
                {"created", room.createdMs},
                {"data", DataJson(room.data, member)},
                {"players", players}};
}

std::string HexOf(const Bytes16& b) { return Secrets::Hex(b.data(), b.size()); }

json Endpoints(const ServicesConfig& c) {
    return json::array({json{{"connectionType", "udp"}, {"host", c.relayHost}, {"port", c.relayPort}, {"secure", false}}});
}

bool Compare(int lhs, const std::string& op, int rhs) {
    if (op == "GT") return lhs > rhs;
    if (op == "GE") return lhs >= rhs;
    if (op == "LT") return lhs < rhs;
    if (op == "LE") return lhs <= rhs;
    if (op == "EQ") return lhs == rhs;
    if (op == "NE") return lhs != rhs;
    throw Failure{400, "unknown filter operation"};
}

}  // namespace

ServicesApi::ServicesApi(ServicesConfig config, std::unique_ptr<ServicesStore> store, std::function<Clock()> clock)
    : config_(std::move(config)), store_(std::move(store)), clock_(std::move(clock)) {}

void ServicesApi::SetRelayPort(int port) {
    std::lock_guard lock(mutex_);
    config_.relayPort = port;
}

size_t ServicesApi::RoomCount() {
    std::lock_guard lock(mutex_);
    return store_->Rooms().size();
}

size_t ServicesApi::PlayerCount() {
    std::lock_guard lock(mutex_);
    return store_->PlayerCount();
}

Response ServicesApi::Handle(const Request& request) {
    if (request.body.size() > MaxBody) return Error(413, "the body is too large");
    std::lock_guard lock(mutex_);
    SweepLocked(clock_());
    try {
        return Dispatch(request);
    } catch (const Failure& f) {
        return Error(f.status, f.message);
    } catch (const json::exception&) {
        return Error(400, "the body does not have the expected shape");
    }
}

void ServicesApi::Sweep() {
    std::lock_guard lock(mutex_);
    SweepLocked(clock_());
}

void ServicesApi::SweepLocked(Clock now) {
    if (lastSweep_ >= 0 && now - lastSweep_ < 0.05) return;
    lastSweep_ = now;
    for (RoomRecord* room : store_->Rooms())
        if (now - room->lastHeartbeat > config_.roomTtlSeconds) EraseRoomLocked(room->id);
    std::vector<std::string> stale;
    for (AllocationRecord* a : store_->Allocations())
        if (!a->hostBound && now - a->created > config_.allocationTtlSeconds) stale.push_back(a->id);
    for (const auto& id : stale) {
        for (RoomRecord* room : store_->Rooms())
            if (room->allocationId == id) EraseRoomLocked(room->id);
        store_->EraseAllocation(id);
    }
}

void ServicesApi::EraseRoomLocked(const std::string& id) { store_->EraseRoom(id); }

std::optional<RelayBinding> ServicesApi::AuthorizeBind(const Bytes16& connectionData, const Bytes16& key) {
    std::lock_guard lock(mutex_);
    AllocationRecord* a = store_->FindAllocationByConnection(connectionData);
    if (!a) return std::nullopt;
    const std::string k(reinterpret_cast<const char*>(key.data()), key.size());
    auto matches = [&](const RelayMember& m) {
        return !m.playerId.empty() && m.connectionData == connectionData &&
               Secrets::ConstantTimeEqual(std::string(reinterpret_cast<const char*>(m.key.data()), m.key.size()), k);
    };
    if (matches(a->host)) {
        a->hostBound = true;
        return RelayBinding{a->id, true};
    }
    if (matches(a->peer)) return RelayBinding{a->id, false};
    return std::nullopt;
}

void ServicesApi::HostLinkLost(const std::string& allocationId) {
    std::lock_guard lock(mutex_);
    for (RoomRecord* room : store_->Rooms())
        if (room->allocationId == allocationId) EraseRoomLocked(room->id);
    store_->EraseAllocation(allocationId);
}

Response ServicesApi::Dispatch(const Request& request) {
    const auto parts = Split(request.path);
    const std::string& method = request.method;
    if (parts.size() < 2 || parts[0] != "v1") return Error(404, "no such call");

    if (parts.size() == 3 && parts[1] == "auth" && parts[2] == "anonymous") {
        if (method != "POST") return Error(405, "use POST");
        const json body = ParseObject(request.body);
        const std::string profile = StringField(body, "profile", MaxProfile, false);
        if (!profile.empty() && !IsIdText(profile, MaxProfile)) return Error(400, "a profile is letters, digits, - and _");
        if (store_->PlayerCount() >= config_.maxPlayers) return Error(503, "the server is full");
        PlayerRecord p;
        p.id = Secrets::RandomHex(8);
        p.profile = profile;
        p.token = Secrets::RandomHex(24);
        store_->PutPlayer(p);
        return Ok(json{{"playerId", p.id}, {"idToken", p.token}});
    }

    if (request.bearer.empty() || request.bearer.size() > 128) return Error(401, "sign in first");
    PlayerRecord* player = store_->FindPlayerByToken(request.bearer);
    if (!player) return Error(401, "sign in first");
    const std::string me = player->id;
    const Clock now = clock_();

    if (parts[1] == "rooms") {
        if (parts.size() == 2) {
            if (method != "POST") return Error(405, "use POST");
            const json body = ParseObject(request.body);
            RoomRecord room;
            room.name = StringField(body, "name", MaxName, true);
            room.maxPlayers = IntField(body, "maxPlayers", 1, MaxRoomCapacity, 2);
            room.isPrivate = BoolField(body, "isPrivate");
            room.isLocked = BoolField(body, "isLocked");
            room.data = ParseData(body, "data");
            RoomPlayer self{me, {}};
            if (auto pit = body.find("player"); pit != body.end()) {
                if (!pit->is_object()) return Error(400, "player is not an object");
                self.data = ParseData(*pit, "data");
            }
            if (store_->Rooms().size() >= config_.maxRooms) return Error(503, "too many rooms");
            int owned = 0;
            for (RoomRecord* r : store_->Rooms()) owned += r->ownerId == me;
            if (owned >= config_.maxRoomsPerOwner) return Error(429, "too many rooms open");
            room.id = Secrets::RandomHex(12);
            room.ownerId = me;
            room.createdOrder = store_->NextRoomOrder();
            room.createdMs = now * 1000.0;
            room.lastHeartbeat = now;
            room.players.push_back(self);
            // A room that carries the owner's own join code goes when that allocation's
            // host link drops.
            if (auto rit = room.data.find("relay"); rit != room.data.end())
                if (AllocationRecord* a = store_->FindAllocationByJoinCode(rit->second.value); a && a->ownerId == me)
                    room.allocationId = a->id;
            store_->PutRoom(room);
            return Ok(RoomJson(*store_->FindRoom(room.id), me), 201);
        }
        if (parts.size() == 3 && parts[2] == "query") {
            if (method != "POST") return Error(405, "use POST");
            const json body = ParseObject(request.body);
            const int count = IntField(body, "count", 1, MaxQueryCount, 20);
            struct Filter {
                std::string op;
                int value;
            };
            std::vector<Filter> filters;
            if (auto fit = body.find("filters"); fit != body.end()) {
                if (!fit->is_array() || fit->size() > 4) return Error(400, "filters is a short list");
                for (const auto& f : *fit) {
                    if (!f.is_object()) return Error(400, "a filter is an object");
                    if (StringField(f, "field", 32, true) != "AvailableSlots") return Error(400, "unknown filter field");
                    const std::string op = StringField(f, "op", 4, true);
                    const std::string value = StringField(f, "value", 8, true);
                    if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                        return Error(400, "a filter value is a whole number");
                    Compare(0, op, 0);  // rejects an unknown operation
                    filters.push_back({op, std::stoi(value)});
                }
            }
            bool newestFirst = false;
            if (auto oit = body.find("order"); oit != body.end()) {
                if (!oit->is_array() || oit->size() > 1) return Error(400, "order is a list of one");
                for (const auto& o : *oit) {
                    if (!o.is_object() || StringField(o, "field", 32, true) != "Created") return Error(400, "unknown order field");
                    newestFirst = !BoolField(o, "asc");
                }
            }
            auto rooms = store_->Rooms();
            if (newestFirst) std::reverse(rooms.begin(), rooms.end());
            json results = json::array();
            for (RoomRecord* r : rooms) {
                if (static_cast<int>(results.size()) >= count) break;
                if (r->isPrivate) continue;
                bool pass = true;
                for (const auto& f : filters) pass = pass && Compare(FreeSlots(*r), f.op, f.value);
                if (pass) results.push_back(RoomJson(*r, me));
            }
            return Ok(json{{"results", results}});
        }
        if (!IsIdText(parts[2], 64)) return Error(404, "no such room");
        RoomRecord* room = store_->FindRoom(std::string(parts[2]));
        if (!room) return Error(404, "no such room");
        if (parts.size() == 3) {
            if (method == "GET") return Ok(RoomJson(*room, me));
            if (method != "DELETE") return Error(405, "use GET or DELETE");
            if (room->ownerId != me) return Error(403, "only the room's owner may delete it");
            EraseRoomLocked(room->id);
            return Response{204, ""};
        }
        if (parts.size() == 4 && parts[3] == "join") {
            if (method != "POST") return Error(405, "use POST");
            const json body = ParseObject(request.body);
            RoomPlayer self{me, {}};
            if (auto pit = body.find("player"); pit != body.end()) {
                if (!pit->is_object()) return Error(400, "player is not an object");
                self.data = ParseData(*pit, "data");
            }
            if (IsMember(*room, me)) return Ok(RoomJson(*room, me));
            if (room->isLocked) return Error(423, "the room is locked");
            if (FreeSlots(*room) <= 0) return Error(409, "the room is full");
            room->players.push_back(self);
            return Ok(RoomJson(*room, me));
        }
        if (parts.size() == 4 && parts[3] == "heartbeat") {
            if (method != "POST") return Error(405, "use POST");
            if (room->ownerId != me) return Error(403, "only the room's owner may send its heartbeat");
            room->lastHeartbeat = now;
            return Response{204, ""};
        }
        if (parts.size() == 5 && parts[3] == "players") {
            if (method != "DELETE") return Error(405, "use DELETE");
            if (parts[4] != me) return Error(403, "a player may remove only itself");
            if (!IsMember(*room, me)) return Error(404, "not in the room");
            if (room->ownerId == me) {
                EraseRoomLocked(room->id);
                return Response{204, ""};
            }
            std::erase_if(room->players, [&](const RoomPlayer& p) { return p.id == me; });
            return Response{204, ""};
        }
        return Error(404, "no such call");
    }

    if (parts[1] == "relay") {
        if (parts.size() == 3 && parts[2] == "allocations") {
            if (method != "POST") return Error(405, "use POST");
            const json body = ParseObject(request.body);
            if (IntField(body, "maxConnections", 1, 1, 1) != 1) return Error(400, "one peer per allocation");
            int owned = 0;
            for (AllocationRecord* a : store_->Allocations()) owned += a->ownerId == me;
            if (owned >= config_.maxRoomsPerOwner) return Error(429, "too many allocations");
            AllocationRecord a;
            a.idBytes = Secrets::Random16();
            a.id = HexOf(a.idBytes);
            a.ownerId = me;
            a.created = now;
            a.host = RelayMember{Secrets::Random16(), Secrets::Random16(), me};
            a.peer = RelayMember{Secrets::Random16(), Secrets::Random16(), ""};
            store_->PutAllocation(a);
            return Ok(json{{"allocationId", a.id},
                           {"connectionData", HexOf(a.host.connectionData)},
                           {"key", HexOf(a.host.key)},
                           {"endpoints", Endpoints(config_)}},
                      201);
        }
        if (parts.size() == 5 && parts[2] == "allocations" && parts[4] == "joincode") {
            if (method != "POST") return Error(405, "use POST");
            AllocationRecord* a = IsIdText(parts[3], 32) ? store_->FindAllocation(std::string(parts[3])) : nullptr;
            if (!a) return Error(404, "no such allocation");
            if (a->ownerId != me) return Error(403, "only the allocation's owner may ask for its code");
            if (a->joinCode.empty()) {
                AllocationRecord copy = *a;
                do copy.joinCode = Secrets::JoinCode();
                while (store_->FindAllocationByJoinCode(copy.joinCode));
                store_->PutAllocation(copy);
                a = store_->FindAllocation(copy.id);
            }
            return Ok(json{{"joinCode", a->joinCode}});
        }
        if (parts.size() == 3 && parts[2] == "join") {
            if (method != "POST") return Error(405, "use POST");
            if (player->failedJoinCodes >= config_.maxFailedJoinCodes) return Error(429, "too many wrong join codes");
            const json body = ParseObject(request.body);
            const std::string code = StringField(body, "joinCode", 16, true);
            AllocationRecord* a = store_->FindAllocationByJoinCode(code);
            if (!a) {
                ++player->failedJoinCodes;
                return Error(404, "no allocation has that join code");
            }
            if (a->ownerId == me) return Error(409, "the allocation's host cannot join it");
            if (!a->peer.playerId.empty() && a->peer.playerId != me) return Error(409, "the allocation already has its peer");
            a->peer.playerId = me;
            return Ok(json{{"allocationId", a->id},
                           {"connectionData", HexOf(a->peer.connectionData)},
                           {"hostConnectionData", HexOf(a->host.connectionData)},
                           {"key", HexOf(a->peer.key)},
                           {"endpoints", Endpoints(config_)}});
        }
    }
    return Error(404, "no such call");
}

}  // namespace Tessaron::Services
