/*
 * Turns each sign-in, room and relay operation into one JSON request and checks the answer before
 * a caller sees it. An operation builds its body, gives Call the path and the one status it
 * accepts, and passes the returned text through ParseAnswer to the field readers, ParseRoom or
 * ParseAllocation. A required field that is missing or of the wrong type ends in Unexpected, which
 * throws ServiceError. SignInAnonymously stores the token that Call sends with every later
 * request; until then the token is empty.
 */
#include "Net/OnlineServices.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Net/Transport/HttpClient.h"

namespace Tessaron::Net {

using nlohmann::json;

namespace {

// Used both on ids taken from answers and on ids about to be put into a request path. The set has
// no slash, dot, question mark or percent sign, so an accepted id stays one path segment and needs
// no escaping.
bool IsIdText(const std::string& s) {
    return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    });
}

[[noreturn]] void Unexpected() { throw ServiceError("the online service answered something unexpected"); }

json ParseAnswer(const std::string& body) {
    // The false turns off the parser's exceptions: bad or empty text comes back as a discarded
    // value and leaves here as ServiceError.
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) Unexpected();
    return j;
}

std::string Text(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) Unexpected();
    return it->get<std::string>();
}

int Int(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) Unexpected();
    const auto v = it->get<int64_t>();
    // Reading 64 bits first lets the range be checked before the narrowing: 3000000000 is refused
    // here, where a 32-bit int could not hold it.
    if (v < -1000000 || v > 1000000) Unexpected();
    return static_cast<int>(v);
}

// Unlike Text and Int, a missing or mistyped flag reads as false and does not fail the answer.
bool Bool(const json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

// Decodes exactly 32 hex digits of either case, high digit first: "1f" gives 1 * 16 + 15 = 31. Any
// other character, a dash included, fails.
RelayBytes Hex16(const json& o, const char* key) {
    const std::string s = Text(o, key);
    if (s.size() != 32) Unexpected();
    RelayBytes out{};
    for (size_t i = 0; i < 16; ++i) {
        auto nibble = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int hi = nibble(s[2 * i]), lo = nibble(s[2 * i + 1]);
        if (hi < 0 || lo < 0) Unexpected();
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return out;
}

RoomInfo ParseRoom(const json& o) {
    if (!o.is_object()) Unexpected();
    RoomInfo r;
    r.id = Text(o, "id");
    if (!IsIdText(r.id)) Unexpected();
    r.name = Text(o, "name");
    r.hostId = Text(o, "hostId");
    r.maxPlayers = Int(o, "maxPlayers");
    r.availableSlots = Int(o, "availableSlots");
    r.isLocked = Bool(o, "isLocked");
    r.isPrivate = Bool(o, "isPrivate");
    // Only the length of the list is kept; without a list the count stays 0.
    if (auto it = o.find("players"); it != o.end() && it->is_array()) r.players = static_cast<int>(it->size());
    if (auto it = o.find("data"); it != o.end() && it->is_object()) {
        // Judged on the raw object, so an entry skipped below for not being an object still counts
        // as data. An object entry without a text "value" fails the whole room.
        r.hasData = !it->empty();
        for (auto& [k, v] : it->items())
            if (v.is_object()) r.data[k] = Text(v, "value");
    }
    return r;
}

RelayAllocation ParseAllocation(const json& o, bool joined) {
    RelayAllocation a;
    a.allocationId = Text(o, "allocationId");
    // The same field is kept as text for GetJoinCode's path and as bytes here. The 32 hex digits
    // demanded mean that an id which gets through also satisfies IsIdText.
    a.allocationIdBytes = Hex16(o, "allocationId");
    a.connectionData = Hex16(o, "connectionData");
    // The field is required only in the answer to a join; otherwise it is not even looked at.
    a.hostConnectionData = joined ? Hex16(o, "hostConnectionData") : a.connectionData;
    a.key = Hex16(o, "key");
    auto it = o.find("endpoints");
    // An empty list passes, so the user of an allocation must allow for having no endpoint.
    if (it == o.end() || !it->is_array() || it->size() > 16) Unexpected();
    for (const auto& e : *it) {
        if (!e.is_object()) Unexpected();
        RelayEndpoint ep;
        ep.connectionType = Text(e, "connectionType");
        ep.host = Text(e, "host");
        ep.port = Int(e, "port");
        ep.secure = Bool(e, "secure");
        if (ep.port < 1 || ep.port > 65535 || ep.host.empty() || ep.host.size() > 255) Unexpected();
        a.endpoints.push_back(ep);
    }
    return a;
}

json DataJson(const std::map<std::string, RoomData>& data) {
    // An explicit object makes an empty map serialise as {}; a default json would give null.
    json out = json::object();
    for (const auto& [k, v] : data) out[k] = json{{"value", v.value}, {"visibility", v.memberOnly ? "member" : "public"}};
    return out;
}

json PlayerJson(const std::string& name) { return json{{"data", json{{"name", json{{"value", name}, {"visibility", "public"}}}}}}; }

}  // namespace

bool ServicesAddress::Parse(const std::string& text, ServicesAddress& out) {
    if (text.empty() || text.size() > 255) return false;
    ServicesAddress a;
    // Splits at the last colon: "box:81" gives host "box" and port 81, while "box" alone keeps the
    // default port. The host's character set has no colon, so an IPv6 literal is refused.
    const size_t colon = text.rfind(':');
    a.host = colon == std::string::npos ? text : text.substr(0, colon);
    if (a.host.empty() || !std::all_of(a.host.begin(), a.host.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
        }))
        return false;
    if (colon != std::string::npos) {
        const std::string port = text.substr(colon + 1);
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        // With one to five digits stoi cannot throw: the largest value it can meet is 99999, which
        // the range check then refuses.
        a.port = std::stoi(port);
        if (a.port < 1 || a.port > 65535) return false;
    }
    out = a;
    return true;
}

OnlineServices::OnlineServices(ServicesAddress address, double timeoutSeconds)
    : http_(std::make_unique<HttpClient>(address.host, address.port, timeoutSeconds)) {}

// Defaulted here because the header only forward-declares HttpClient, and unique_ptr needs the
// complete type to delete it.
OnlineServices::~OnlineServices() = default;
OnlineServices::OnlineServices(OnlineServices&&) noexcept = default;

// Returns the body only when the status is exactly the expected one; another 2xx counts as a
// refusal too. A transport failure is rethrown as ServiceError, so callers need not know
// HttpError.
std::string OnlineServices::Call(const std::string& method, const std::string& path, const std::string& body, int expected) {
    HttpResponse r;
    try {
        r = http_->Send(method, path, body, token_);
    } catch (const HttpError& e) {
        throw ServiceError(e.what());
    }
    if (r.status == expected) return r.body;
    // The server's own reason when it gave one; never the request (it may hold the token).
    json j = json::parse(r.body, nullptr, false);
    // A reason over 200 bytes, or a body without a text "error", falls through to the general
    // message: a 404 with an HTML page reads "the online service refused (404)".
    if (!j.is_discarded() && j.is_object())
        if (auto it = j.find("error"); it != j.end() && it->is_string() && it->get_ref<const std::string&>().size() <= 200)
            throw ServiceError(it->get<std::string>());
    throw ServiceError("the online service refused (" + std::to_string(r.status) + ")");
}

void OnlineServices::SignInAnonymously(const std::string& profile) {
    json body = json::object();
    if (!profile.empty()) body["profile"] = profile;
    const json a = ParseAnswer(Call("POST", "/v1/auth/anonymous", body.dump(), 200));
    std::string id = Text(a, "playerId"), token = Text(a, "idToken");
    // Both values are checked before either member is set, so a bad answer leaves the previous
    // sign-in as it was.
    if (!IsIdText(id) || token.empty() || token.size() > 128) Unexpected();
    playerId_ = id;
    token_ = token;
}

std::vector<RoomInfo> OnlineServices::QueryRooms(int count) {
    const json body{{"count", count},
                    {"filters", json::array({json{{"field", "AvailableSlots"}, {"op", "GT"}, {"value", "0"}}})},
                    {"order", json::array({json{{"field", "Created"}, {"asc", false}}})}};
    const json a = ParseAnswer(Call("POST", "/v1/rooms/query", body.dump(), 200));
    auto it = a.find("results");
    // More rooms than asked for is an error, not something to cut down, and one malformed room
    // below fails the whole query.
    if (it == a.end() || !it->is_array() || static_cast<int>(it->size()) > count) Unexpected();
    std::vector<RoomInfo> out;
    for (const auto& r : *it) out.push_back(ParseRoom(r));
    return out;
}

RoomInfo OnlineServices::CreateRoom(const std::string& name, int maxPlayers, bool isPrivate, bool isLocked,
                                    const std::map<std::string, RoomData>& data, const std::string& playerName) {
    const json body{{"name", name},         {"maxPlayers", maxPlayers}, {"isPrivate", isPrivate},
                    {"isLocked", isLocked}, {"data", DataJson(data)},   {"player", PlayerJson(playerName)}};
    return ParseRoom(ParseAnswer(Call("POST", "/v1/rooms", body.dump(), 201)));
}

RoomInfo OnlineServices::JoinRoom(const std::string& roomId, const std::string& playerName) {
    // Checked before the id goes into the path, so a malformed one costs no request and reads like
    // a missing room.
    if (!IsIdText(roomId)) throw ServiceError("no such room");
    const json body{{"player", PlayerJson(playerName)}};
    return ParseRoom(ParseAnswer(Call("POST", "/v1/rooms/" + roomId + "/join", body.dump(), 200)));
}

void OnlineServices::DeleteRoom(const std::string& roomId) {
    if (!IsIdText(roomId)) throw ServiceError("no such room");
    Call("DELETE", "/v1/rooms/" + roomId, "", 204);
}

void OnlineServices::RemovePlayer(const std::string& roomId, const std::string& playerId) {
    if (!IsIdText(roomId) || !IsIdText(playerId)) throw ServiceError("no such room");
    Call("DELETE", "/v1/rooms/" + roomId + "/players/" + playerId, "", 204);
}

void OnlineServices::Heartbeat(const std::string& roomId) {
    if (!IsIdText(roomId)) throw ServiceError("no such room");
    Call("POST", "/v1/rooms/" + roomId + "/heartbeat", "", 204);
}

RelayAllocation OnlineServices::CreateAllocation() {
    return ParseAllocation(ParseAnswer(Call("POST", "/v1/relay/allocations", json{{"maxConnections", 1}}.dump(), 201)), false);
}

std::string OnlineServices::GetJoinCode(const std::string& allocationId) {
    if (!IsIdText(allocationId)) throw ServiceError("no such allocation");
    const json a = ParseAnswer(Call("POST", "/v1/relay/allocations/" + allocationId + "/joincode", "", 200));
    std::string code = Text(a, "joinCode");
    if (!IsIdText(code)) Unexpected();
    return code;
}

RelayAllocation OnlineServices::JoinAllocation(const std::string& joinCode) {
    // The code travels in the JSON body, where dump escapes it, so it is not held to IsIdText as
    // the ids in paths are.
    return ParseAllocation(ParseAnswer(Call("POST", "/v1/relay/join", json{{"joinCode", joinCode}}.dump(), 200)), true);
}

}  // namespace Tessaron::Net
