// libFuzzer target: the online services' JSON API over arbitrary request bodies and paths.
// Handle must answer every request with a status and never crash, hang or throw. The first
// byte picks a route (with the ids of a real room and allocation filled in, so the fuzzer
// reaches the handlers behind the checks); the rest is the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "ServicesApi.h"

using namespace Tessaron::Services;

namespace {

struct World {
    std::unique_ptr<ServicesApi> api;
    std::string token, roomId, allocationId;
};

std::string Field(const std::string& body, const std::string& key) {
    const auto at = body.find("\"" + key + "\":\"");
    if (at == std::string::npos) return "";
    const auto start = at + key.size() + 4;
    return body.substr(start, body.find('"', start) - start);
}

World& TheWorld() {
    static World w = [] {
        World x;
        double now = 0;
        x.api = std::make_unique<ServicesApi>(ServicesConfig{}, std::make_unique<MemoryStore>(), [now]() mutable { return now += 0.001; });
        x.token = Field(x.api->Handle({"POST", "/v1/auth/anonymous", "", "{}"}).body, "idToken");
        x.roomId = Field(x.api->Handle({"POST", "/v1/rooms", x.token, R"({"name":"A DUEL"})"}).body, "id");
        x.allocationId = Field(x.api->Handle({"POST", "/v1/relay/allocations", x.token, "{}"}).body, "allocationId");
        return x;
    }();
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = TheWorld();
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string routes[][2] = {
        {"POST", "/v1/auth/anonymous"},
        {"POST", "/v1/rooms"},
        {"POST", "/v1/rooms/query"},
        {"POST", "/v1/rooms/" + w.roomId + "/join"},
        {"POST", "/v1/rooms/" + w.roomId + "/heartbeat"},
        {"GET", "/v1/rooms/" + w.roomId},
        {"POST", "/v1/relay/allocations"},
        {"POST", "/v1/relay/allocations/" + w.allocationId + "/joincode"},
        {"POST", "/v1/relay/join"},
        {"DELETE", "/v1/rooms/" + body.substr(0, 40)},
        {"POST", body.substr(0, 80)},
    };
    const auto& route = routes[data[0] % (sizeof routes / sizeof routes[0])];
    const Response r = w.api->Handle({route[0], route[1], (data[0] & 0x80) ? "" : w.token, body});
    if (r.status < 200 || r.status > 599) std::abort();
    return 0;
}
