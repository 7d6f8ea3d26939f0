/*
 * Answers the JSON calls for sign-in, rooms and relay allocations, and the relay's questions about
 * seats, over one store guarded by one mutex. Handle bounds the body, takes the lock, sweeps out
 * what has expired and runs Dispatch, which signs a player in or finds the caller by its token and
 * then routes on the parts of the path. The parsing helpers throw Failure, which Handle turns into
 * an error answer. FindSeat, SeatBound, SeatsLive and HostLinkLost keep the records in step with
 * the relay's links. Methods ending in Locked expect the mutex to be held already.
 */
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
constexpr size_t MaxDataBytes = 1024;  // keys and values of one room's or one player's data together
constexpr size_t MaxProfile = 32;
constexpr int MaxQueryCount = 100;
constexpr int MaxRoomCapacity = 8;

// Thrown by the field helpers to give up a call from whatever depth they run at; Handle turns it
// into the status and message of the answer.
struct Failure {
    int status;
    std::string message;
};

// A plain dump() throws on text that is not valid UTF-8. The messages are built from texts in this
// code and not from the request, so that does not arise.
Response Error(int status, std::string_view message) {
    return Response{status, json{{"error", message}}.dump()};
}

// Bytes that are not valid UTF-8 are replaced in the output instead of making dump throw.
Response Ok(const json& body, int status = 200) {
    return Response{status, body.dump(-1, ' ', false, json::error_handler_t::replace)};
}

// Empty parts are skipped, so /v1//rooms/ gives v1 and rooms. The parts are views into path and
// hold only as long as its text does.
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

// The ranges are spelled out because isalnum depends on the locale.
bool IsIdText(std::string_view s, size_t maxLength) {
    if (s.empty() || s.size() > maxLength) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    });
}

// The body as a JSON object; an empty body is an empty object.
json ParseObject(const std::string& body) {
    if (body.empty()) return json::object();
    // With exceptions off, bad JSON comes back as a discarded value, which the next line refuses
    // together with arrays, numbers and texts.
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) throw Failure{400, "the body is not a JSON object"};
    return parsed;
}

// The code point of the UTF-8 sequence at i (the parser has already checked the encoding),
// moving i past it.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    // The first byte's length bits are masked off, and each further byte adds six bits. For E2 80
    // AE, extra is 2 and the mask 0x0F, which leaves 2; then come 0x80 and 0x202E, a direction
    // override that IsHiddenOrControl refuses.
    uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

// Control characters and the invisible ones that change how the text around them shows:
// direction marks, embeddings, overrides and isolates, zero-width characters, line and
// paragraph separators, the byte-order mark.
bool IsHiddenOrControl(uint32_t cp) {
    // These are code points, not bytes: in UTF-8 the byte values 0x80 to 0x9F also occur inside
    // ordinary letters, so a test on raw bytes would refuse harmless names.
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD || cp == 0x61C || cp == 0x180E ||
           (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2060 && cp <= 0x206F) ||
           cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB);
}

// A text shown to other players: refused whole when it hides anything.
void CheckShownText(const std::string& s, const char* what) {
    // NextCodePoint moves i itself, which is why the loop has no step of its own.
    for (size_t i = 0; i < s.size();)
        if (IsHiddenOrControl(NextCodePoint(s, i)))
            throw Failure{400, std::string(what) + " holds a control or invisible character"};
}

// A missing optional field and an empty one both give an empty text. The length counts bytes, not
// characters: a limit of 64 holds 21 characters of three bytes.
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

// The fallback is returned as given, without a range check. A number written as 2.0 is not an
// integer to the parser and is refused.
int IntField(const json& o, const char* key, int lo, int hi, int fallback) {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (!it->is_number_integer()) throw Failure{400, std::string(key) + " is not a whole number"};
    // Read as 64 bits and checked before it is narrowed: cut to an int first, 4294967298 would
    // pass as 2.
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
    size_t bytes = 0;
    for (auto& [k, v] : it->items()) {
        if (k.empty() || k.size() > MaxKey) throw Failure{400, "a data key is empty or too long"};
        CheckShownText(k, "a data key");
        if (!v.is_object()) throw Failure{400, "a data entry is not an object"};
        DataValue dv;
        dv.value = StringField(v, "value", MaxValue, true);
        CheckShownText(dv.value, "a data value");
        // Keys count as well as values: four values of 256 bytes fill the 1024 alone, so with
        // their keys they are refused.
        bytes += k.size() + dv.value.size();
        if (bytes > MaxDataBytes) throw Failure{400, std::string(key) + " is too large"};
        // A missing or empty visibility means public; a word other than the two is refused, so a
        // misspelt "member" does not publish the value.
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
        // The entry is left out whole, so an outsider does not even see its key.
        if (v.memberOnly && !member) continue;
        out[k] = json{{"value", v.value}, {"visibility", v.memberOnly ? "member" : "public"}};
    }
    return out;
}

bool IsMember(const RoomRecord& room, const std::string& playerId) {
    return std::any_of(room.players.begin(), room.players.end(), [&](const RoomPlayer& p) { return p.id == playerId; });
}

// The size is cast so that the sum stays signed, as Compare and the test for a full room expect.
int FreeSlots(const RoomRecord& room) { return room.maxPlayers - static_cast<int>(room.players.size()); }

// What a player sees of a room: member-only data only when it is in the room.
json RoomJson(const RoomRecord& room, const std::string& viewer) {
    // Decided once for the whole answer: an outsider misses the member-only data of the room and
    // of its players alike, but still sees the players' ids.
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

// Every datagram through the relay carries a tag under its seat's key (see Relay.h).
json Endpoints(const ServicesConfig& c) {
    // Host and port are read from the configuration at each call, so the answer after a
    // SetRelayPort carries the new port.
    return json::array({json{{"connectionType", "udp"}, {"host", c.relayHost}, {"port", c.relayPort}, {"secure", true}}});
}

// An unknown operation throws, and the room query relies on that to check a filter before it is
// used.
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
    return store_->RoomCount();
}

size_t ServicesApi::PlayerCount() {
    std::lock_guard lock(mutex_);
    return store_->PlayerCount();
}

Response ServicesApi::Handle(const Request& request) {
    // Tested before the lock is taken, so an oversized body does not hold up other calls.
    if (request.body.size() > MaxBody) return Error(413, "the body is too large");
    std::lock_guard lock(mutex_);
    // Sweeping first keeps a request from meeting records that expired long ago, even when nothing
    // else calls Sweep.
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
    // The sweep walks all rooms, allocations and players, so it runs at most once in 0.05 s
    // however many requests come. A negative lastSweep_ lets the first one through.
    if (lastSweep_ >= 0 && now - lastSweep_ < 0.05) return;
    lastSweep_ = now;
    // In all three passes the ids are collected first, because erasing changes the list being
    // walked. One erasure may take other records along, so the erasers look their record up again
    // by id.
    std::vector<std::string> silent;
    for (RoomRecord* room : store_->Rooms())
        if (now - room->lastHeartbeat > config_.roomTtlSeconds) silent.push_back(room->id);
    for (const auto& id : silent) EraseRoomLocked(id);
    // Only allocations whose host has not bound yet age out here. Once it has, they last until the
    // host's link is lost or the owner expires.
    std::vector<std::string> stale;
    for (AllocationRecord* a : store_->Allocations())
        if (!a->hostBound && now - a->created > config_.allocationTtlSeconds) stale.push_back(a->id);
    for (const auto& id : stale) EraseAllocationLocked(id);
    std::vector<std::string> idle;
    for (PlayerRecord* p : store_->Players())
        if (now - p->lastSeen > config_.limits.playerIdleSeconds) idle.push_back(p->id);
    for (const auto& id : idle) ErasePlayerLocked(id);
    // A bucket that has filled up again says nothing any more.
    for (auto* buckets : {&signIns_, &roomCreations_, &wrongCodes_})
        std::erase_if(*buckets, [&](const auto& entry) { return now - entry.second.last > 3600.0; });
}

ServicesApi::Bucket& ServicesApi::Refilled(std::map<std::string, Bucket>& buckets, const std::string& address, double capacity,
                                           double perSecond, Clock now) {
    // An address seen for the first time starts with a full bucket.
    Bucket& b = buckets.try_emplace(address, Bucket{capacity, now}).first->second;
    // At 30 a minute the capacity is 30 and the rate 0.5 a second, so an empty bucket holds 2
    // after four seconds. The cap keeps a long pause from saving up more than one full burst.
    b.tokens = std::min(capacity, b.tokens + (now - b.last) * perSecond);
    b.last = now;
    return b;
}

bool ServicesApi::Take(std::map<std::string, Bucket>& buckets, const std::string& address, double capacity, double perSecond,
                       Clock now) {
    Bucket& b = Refilled(buckets, address, capacity, perSecond, now);
    // A refused try costs nothing, so asking again too early does not push the next success
    // further away.
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

void ServicesApi::EraseRoomLocked(const std::string& id) {
    RoomRecord* room = store_->FindRoom(id);
    if (!room) return;
    // The members' records point back at the room. That link is cleared only where it still names
    // this room, so a player who has moved on keeps the new one.
    for (const RoomPlayer& member : room->players)
        if (PlayerRecord* p = store_->FindPlayer(member.id); p && p->roomId == id) p->roomId.clear();
    store_->EraseRoom(id);
}

// A member leaves (or is removed): it gives up the relay seat it took for the room's link,
// which is issued anew, so a waiting challenger can take it and the old one's binding lapses.
void ServicesApi::LeaveRoomLocked(RoomRecord& room, const std::string& playerId) {
    std::erase_if(room.players, [&](const RoomPlayer& p) { return p.id == playerId; });
    if (PlayerRecord* p = store_->FindPlayer(playerId); p && p->roomId == room.id) p->roomId.clear();
    // A room without a relay allocation has no seat to give back, and the step below is skipped.
    AllocationRecord* a = room.allocationId.empty() ? nullptr : store_->FindAllocation(room.allocationId);
    if (a && a->peer.playerId == playerId) {
        AllocationRecord copy = *a;
        // Both the connection data and the key are new, and the empty player id marks the seat as
        // free. The old connection data matches neither member now, so SeatsLive reports it dead
        // and the relay drops it.
        copy.peer = RelayMember{Secrets::Random16(), Secrets::Random16(), ""};
        // Handed back through the store rather than changed in place, because the store finds
        // allocations by the connection data that has just changed.
        store_->PutAllocation(copy);
    }
}

// The rooms that name the allocation go with it, since their link could no longer be made. The
// reverse does not hold: erasing a room leaves its allocation alone.
void ServicesApi::EraseAllocationLocked(const std::string& id) {
    std::vector<std::string> named;
    for (RoomRecord* room : store_->Rooms())
        if (room->allocationId == id) named.push_back(room->id);
    for (const auto& room : named) EraseRoomLocked(room);
    store_->EraseAllocation(id);
}

// An expired player: its room goes (or it leaves the one it joined), and so do its
// allocations and the seat it held in another's.
void ServicesApi::ErasePlayerLocked(const std::string& id) {
    PlayerRecord* p = store_->FindPlayer(id);
    if (!p) return;
    if (RoomRecord* room = p->roomId.empty() ? nullptr : store_->FindRoom(p->roomId)) {
        if (room->ownerId == id) EraseRoomLocked(room->id);
        else LeaveRoomLocked(*room, id);
    }
    std::vector<std::string> owned;
    // Own allocations are noted and erased after the walk. In another player's allocation only the
    // peer's id is cleared, which is enough for FindSeat and SeatsLive to treat the seat as not
    // taken.
    for (AllocationRecord* a : store_->Allocations()) {
        if (a->ownerId == id) owned.push_back(a->id);
        else if (a->peer.playerId == id) a->peer.playerId.clear();
    }
    for (const auto& a : owned) EraseAllocationLocked(a);
    // Looked up again, as the erasures above have gone through the store since the first lookup.
    p = store_->FindPlayer(id);
    // Undoes the count made at sign-in. An entry that reaches zero is removed, so the map does not
    // keep addresses without players.
    if (auto it = playersByAddress_.find(p->address); it != playersByAddress_.end() && --it->second <= 0)
        playersByAddress_.erase(it);
    store_->ErasePlayer(id);
}

std::optional<RelayBinding> ServicesApi::FindSeat(const Bytes16& connectionData) {
    std::lock_guard lock(mutex_);
    AllocationRecord* a = store_->FindAllocationByConnection(connectionData);
    if (!a) return std::nullopt;
    // The peer's connection data exists from the moment the allocation is made, but without a
    // player id it is no seat yet: the relay can bind it only after a join has filled the id in.
    for (const RelayMember* m : {&a->host, &a->peer})
        if (!m->playerId.empty() && m->connectionData == connectionData) return RelayBinding{a->id, m == &a->host, m->key};
    return std::nullopt;
}

void ServicesApi::SeatBound(const Bytes16& connectionData) {
    std::lock_guard lock(mutex_);
    AllocationRecord* a = store_->FindAllocationByConnection(connectionData);
    // Only the host's bind changes anything: it takes the allocation out of the time limit in
    // SweepLocked. Binds sent again as keep-alives just set the flag once more.
    if (a && a->host.connectionData == connectionData) a->hostBound = true;
}

// The answers stand in the order of the seats given; the relay matches them by position.
std::vector<bool> ServicesApi::SeatsLive(const std::vector<std::pair<Bytes16, bool>>& seats) {
    std::lock_guard lock(mutex_);
    const Clock now = clock_();
    std::vector<bool> live;
    live.reserve(seats.size());
    for (const auto& [c, bound] : seats) {
        AllocationRecord* a = store_->FindAllocationByConnection(c);
        // The data must match one of the two members as they are now, so a seat that was issued
        // anew under other data counts as gone.
        const RelayMember* m = !a ? nullptr : a->host.connectionData == c ? &a->host : a->peer.connectionData == c ? &a->peer : nullptr;
        PlayerRecord* p = m && !m->playerId.empty() ? store_->FindPlayer(m->playerId) : nullptr;
        // A player in a match may make no calls here for a long time; its bound seat keeps it from
        // expiring. An unbound seat does not, though it stays live while its player exists.
        if (p && bound) p->lastSeen = now;
        live.push_back(p != nullptr);
    }
    return live;
}

void ServicesApi::HostLinkLost(const std::string& allocationId) {
    std::lock_guard lock(mutex_);
    EraseAllocationLocked(allocationId);
}

Response ServicesApi::Dispatch(const Request& request) {
    const auto parts = Split(request.path);
    const std::string& method = request.method;
    // Two parts at least, so parts[1] can be read in all that follows.
    if (parts.size() < 2 || parts[0] != "v1") return Error(404, "no such call");

    // Sign-in is the one call handled before the token check, as the caller has no token yet.
    if (parts.size() == 3 && parts[1] == "auth" && parts[2] == "anonymous") {
        if (method != "POST") return Error(405, "use POST");
        const json body = ParseObject(request.body);
        const std::string profile = StringField(body, "profile", MaxProfile, false);
        if (!profile.empty() && !IsIdText(profile, MaxProfile)) return Error(400, "a profile is letters, digits, - and _");
        const ServicesLimits& limits = config_.limits;
        if (auto it = playersByAddress_.find(request.address); it != playersByAddress_.end() && it->second >= limits.playersPerAddress)
            return Error(429, "too many players signed in from this address");
        if (store_->PlayerCount() >= config_.maxPlayers) return Error(503, "the server is full");
        // Taken last, so a sign-in refused for a bad body, a full address or a full server costs
        // no token.
        if (!Take(signIns_, request.address, limits.signInsPerMinute, limits.signInsPerMinute / 60.0, clock_()))
            return Error(429, "too many sign-ins from this address; try again shortly");
        PlayerRecord p;
        // The id, 16 hex digits, is shown to other players in rooms. The token below, 48 digits,
        // is what proves who is calling, and it is given out only in this answer.
        p.id = Secrets::RandomHex(8);
        p.profile = profile;
        p.token = Secrets::RandomHex(24);
        p.address = request.address;
        p.lastSeen = clock_();
        // Must be matched by the decrement in ErasePlayerLocked, or an address would run into its
        // limit with no players left.
        ++playersByAddress_[request.address];
        store_->PutPlayer(p);
        return Ok(json{{"playerId", p.id}, {"idToken", p.token}});
    }

    if (request.bearer.empty() || request.bearer.size() > 128) return Error(401, "sign in first");
    PlayerRecord* player = store_->FindPlayerByToken(request.bearer);
    if (!player) return Error(401, "sign in first");
    const std::string me = player->id;
    const Clock now = clock_();
    // Any call with a valid token counts as a sign of life, even one that is refused further down.
    player->lastSeen = now;
    const ServicesLimits& limits = config_.limits;
    // Null also when the player's roomId names a room that is gone, so such a leftover does not
    // keep it out of a new one.
    RoomRecord* const current = player->roomId.empty() ? nullptr : store_->FindRoom(player->roomId);

    if (parts[1] == "rooms") {
        if (parts.size() == 2) {
            if (method != "POST") return Error(405, "use POST");
            const json body = ParseObject(request.body);
            RoomRecord room;
            room.name = StringField(body, "name", MaxName, true);
            CheckShownText(room.name, "name");
            room.maxPlayers = IntField(body, "maxPlayers", 1, MaxRoomCapacity, 2);
            room.isPrivate = BoolField(body, "isPrivate");
            room.isLocked = BoolField(body, "isLocked");
            room.data = ParseData(body, "data");
            // The owner is a member from the start: a new room for two shows one available slot.
            RoomPlayer self{me, {}};
            if (auto pit = body.find("player"); pit != body.end()) {
                if (!pit->is_object()) return Error(400, "player is not an object");
                self.data = ParseData(*pit, "data");
            }
            if (current) return Error(409, "you are already in a room");
            if (store_->RoomCount() >= config_.maxRooms) return Error(503, "too many rooms");
            // The body and the other limits are checked first, so a request refused by them takes
            // nothing from the bucket.
            if (!Take(roomCreations_, request.address, limits.roomsPerMinute, limits.roomsPerMinute / 60.0, now))
                return Error(429, "too many rooms opened from this address; try again shortly");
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
            player->roomId = room.id;
            // The answer is built from the stored record, so it shows the room as later calls will
            // see it.
            return Ok(RoomJson(*store_->FindRoom(room.id), me), 201);
        }
        // Stands before the lookup by id, since "query" would pass as a room id.
        if (parts.size() == 3 && parts[2] == "query") {
            if (method != "POST") return Error(405, "use POST");
            const json body = ParseObject(request.body);
            // The server's page limits what the caller asks for: 50 with a page of 20 gives 20.
            // The inner max keeps a limit of zero from making the page empty.
            const int count = std::min(IntField(body, "count", 1, MaxQueryCount, 20), std::max(1, limits.queryPage));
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
                    // Digits only and at most eight of them, so the value is not negative and
                    // std::stoi cannot overflow: 99999999 still fits an int.
                    if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                        return Error(400, "a filter value is a whole number");
                    // Tested here because the visit below compares only when it meets a public
                    // room; with none open, a wrong operation would pass unnoticed.
                    Compare(0, op, 0);  // rejects an unknown operation
                    filters.push_back({op, std::stoi(value)});
                }
            }
            bool newestFirst = false;
            if (auto oit = body.find("order"); oit != body.end()) {
                if (!oit->is_array() || oit->size() > 1) return Error(400, "order is a list of one");
                for (const auto& o : *oit) {
                    if (!o.is_object() || StringField(o, "field", 32, true) != "Created") return Error(400, "unknown order field");
                    // An order entry without "asc" means newest first, while a query with no order
                    // at all, or an empty list, leaves newestFirst false.
                    newestFirst = !BoolField(o, "asc");
                }
            }
            // A page, and no more than the byte budget of rooms: the answer is bounded
            // whatever the rooms hold and however many there are.
            std::string results;
            int listed = 0;
            // The visitor returns true to go on to the next room and false to end the visit.
            store_->VisitRooms(newestFirst, [&](RoomRecord& r) {
                // Private rooms are not listed, not even to their members; they are reached by id.
                if (r.isPrivate) return true;
                for (const auto& f : filters)
                    if (!Compare(FreeSlots(r), f.op, f.value)) return true;
                const std::string one = RoomJson(r, me).dump(-1, ' ', false, json::error_handler_t::replace);
                // The 16 covers the comma and the wrapping {"results":[ and ]}, 15 characters
                // together. The first room that does not fit ends the list; smaller ones after it
                // are not tried.
                if (results.size() + one.size() + 16 > limits.queryBytes) return false;
                results += (listed == 0 ? "" : ",") + one;
                return ++listed < count;
            });
            // The rooms are JSON texts already, so they are joined as they stand instead of being
            // built into one tree and written out again.
            return Response{200, "{\"results\":[" + results + "]}"};
        }
        // A path of two parts has returned above, so parts[2] exists. A malformed id gets the same
        // answer as an unknown one.
        if (!IsIdText(parts[2], 64)) return Error(404, "no such room");
        RoomRecord* room = store_->FindRoom(std::string(parts[2]));
        if (!room) return Error(404, "no such room");
        if (parts.size() == 3) {
            if (method == "GET") return Ok(RoomJson(*room, me));
            if (method != "DELETE") return Error(405, "use GET or DELETE");
            if (room->ownerId != me) return Error(403, "only the room's owner may delete it");
            // The record is gone after this call, so room must not be used any more.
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
            // Comes before the test of current, which for a member is this very room. A join sent
            // again after a lost answer thus succeeds, but new player data in it is not taken
            // over.
            if (IsMember(*room, me)) return Ok(RoomJson(*room, me));
            if (current) return Error(409, "you are already in a room");
            if (room->isLocked) return Error(423, "the room is locked");
            if (FreeSlots(*room) <= 0) return Error(409, "the room is full");
            // Membership is kept on both sides, in the room's list and in the player's roomId; the
            // two lines belong together.
            room->players.push_back(self);
            player->roomId = room->id;
            return Ok(RoomJson(*room, me));
        }
        if (parts.size() == 4 && parts[3] == "heartbeat") {
            if (method != "POST") return Error(405, "use POST");
            if (room->ownerId != me) return Error(403, "only the room's owner may send its heartbeat");
            // The only call that renews a room. Without it SweepLocked erases the room after
            // roomTtlSeconds, even while its members make other calls.
            room->lastHeartbeat = now;
            return Response{204, ""};
        }
        if (parts.size() == 5 && parts[3] == "players") {
            if (method != "DELETE") return Error(405, "use DELETE");
            // A player removes itself; the owner may also remove the room's other members.
            const std::string target(parts[4]);
            if (target != me && room->ownerId != me) return Error(403, "a player may remove only itself");
            if (!IsMember(*room, target)) return Error(404, "not in the room");
            // A room does not outlive its owner's leaving: it closes for all its members.
            if (room->ownerId == target) {
                EraseRoomLocked(room->id);
                return Response{204, ""};
            }
            LeaveRoomLocked(*room, target);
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
            // Each comparison adds 0 or 1, which counts the caller's allocations.
            for (AllocationRecord* a : store_->Allocations()) owned += a->ownerId == me;
            if (owned >= config_.maxAllocationsPerOwner) return Error(429, "too many allocations");
            AllocationRecord a;
            a.idBytes = Secrets::Random16();
            // 16 bytes make 32 hex digits, the length the join code call below allows for an id.
            a.id = HexOf(a.idBytes);
            a.ownerId = me;
            a.created = now;
            // Both seats get their data and key now, but the peer's has no player yet. The owner
            // is told only the host's key; the peer's goes to whoever joins.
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
            // The code is drawn once; later calls return the same one, so a code already passed on
            // stays good.
            if (a->joinCode.empty()) {
                AllocationRecord copy = *a;
                // Drawn again until no allocation has it, because a code must lead to a single
                // allocation.
                do copy.joinCode = Secrets::JoinCode();
                while (store_->FindAllocationByJoinCode(copy.joinCode));
                store_->PutAllocation(copy);
                a = store_->FindAllocation(copy.id);
            }
            return Ok(json{{"joinCode", a->joinCode}});
        }
        if (parts.size() == 3 && parts[2] == "join") {
            if (method != "POST") return Error(405, "use POST");
            // Wrong codes count against the player and against its address, so signing in
            // again buys no more guesses.
            const int tries = limits.wrongJoinCodes;
            // With 10 tries the bucket holds 10 and wins one back every 360 seconds. Refilled
            // takes nothing, so a right code costs nothing.
            Bucket& bucket = Refilled(wrongCodes_, request.address, tries, tries / 3600.0, now);
            // Tested before the code is looked up: a caller out of tries gets the same answer for
            // a right code as for a wrong one.
            if (player->failedJoinCodes >= tries || bucket.tokens < 1.0) return Error(429, "too many wrong join codes");
            const json body = ParseObject(request.body);
            const std::string code = StringField(body, "joinCode", 16, true);
            AllocationRecord* a = store_->FindAllocationByJoinCode(code);
            if (!a) {
                ++player->failedJoinCodes;
                bucket.tokens -= 1.0;
                return Error(404, "no allocation has that join code");
            }
            if (a->ownerId == me) return Error(409, "the allocation's host cannot join it");
            // The player who holds the seat already may ask again and gets the same data and key,
            // so a lost answer can be repeated; another player is refused.
            if (!a->peer.playerId.empty() && a->peer.playerId != me) return Error(409, "the allocation already has its peer");
            // From here on FindSeat accepts the peer's connection data, so this must be set before
            // the caller tries to bind.
            a->peer.playerId = me;
            return Ok(json{{"allocationId", a->id},
                           {"connectionData", HexOf(a->peer.connectionData)},
                           {"hostConnectionData", HexOf(a->host.connectionData)},
                           {"key", HexOf(a->peer.key)},
                           {"endpoints", Endpoints(config_)}});
        }
    }
    // Reached by signed-in callers whose path matches no route, including relay paths with the
    // wrong number of parts.
    return Error(404, "no such call");
}

}  // namespace Tessaron::Services
