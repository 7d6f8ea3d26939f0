/*
 * Puts ServicesApi behind a libmicrohttpd daemon and runs the relay next to it. Start brings up
 * the relay, then the daemon, then a sweeper thread. Request bodies gather in an Upload across
 * callbacks until the whole request becomes one Handle call. Each accepted socket gets a
 * Connection record, shared between the daemon's thread and the sweeper under connectionsMutex_,
 * with a deadline that the sweeper enforces by shutting the socket down. Stop ends the sweeper
 * first, then the daemon, then the relay.
 */
#include "ServicesServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>

namespace Tessaron::Services {

namespace {

constexpr size_t MaxBody = 16 * 1024;

// Monotonic, so a change of the wall clock neither expires rooms nor cuts connections. The api's
// clock and the connection deadlines both read it.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The port is left out, so connections from one host share one text and so the same per-address
// limits. A null pointer or another address family gives an empty string.
std::string AddressText(const sockaddr* a) {
    char text[INET6_ADDRSTRLEN] = "";
    if (a && a->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    else if (a && a->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
    return text;
}

// The bearer token of an Authorization header; never written anywhere.
std::string Bearer(MHD_Connection* c) {
    const char* header = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION);
    constexpr std::string_view prefix = "Bearer ";
    if (!header) return {};
    const std::string_view h(header);
    // The match is exact, capitals and single space included: "Bearer ab" gives "ab", while
    // "bearer ab" or the bare prefix gives an empty token.
    if (h.size() <= prefix.size() || h.substr(0, prefix.size()) != prefix) return {};
    return std::string(h.substr(prefix.size()));
}

// One request's body as it arrives.
struct Upload {
    std::string body;
    bool tooLarge = false;
};

MHD_Result Queue(MHD_Connection* c, const Response& out) {
    // The bytes are copied because the caller's Response is usually a temporary, gone before the
    // daemon has sent it.
    MHD_Response* r = MHD_create_response_from_buffer(out.body.size(), const_cast<char*>(out.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!r) return MHD_NO;
    if (!out.body.empty()) MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, "application/json");
    const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(out.status), r);
    // Gives up this function's own reference; a queued response stays alive in the daemon until it
    // is sent.
    MHD_destroy_response(r);
    return queued;
}

}  // namespace

struct ServicesServer::Connection {
    int fd = -1;
    sockaddr_storage peer{};  // who is at the other end, to be sure fd is still this connection
    double deadline = 0;
    bool cut = false;
};

namespace {

// The daemon calls this several times for one request: first with a null state, then once per
// piece of body, and last with *dataSize at zero, when the answer is made.
MHD_Result OnRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char*, const char* data,
                     size_t* dataSize, void** requestState) {
    auto* api = static_cast<ServicesApi*>(cls);
    if (!*requestState) {
        // The headers are in. A body announced too large is refused before it is read.
        const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        // A missing or non-numeric length passes here, as with a chunked body, so the pieces are
        // counted again as they arrive.
        if (length && std::strtoull(length, nullptr, 10) > MaxBody)
            return Queue(c, Response{413, R"({"error":"the body is too large"})"});
        *requestState = new Upload;
        return MHD_YES;
    }
    auto* upload = static_cast<Upload*>(*requestState);
    if (*dataSize > 0) {
        // With 16000 bytes held, a piece of 500 makes 16500, over 16384: it is dropped and the
        // flag set. The answer waits for the end of the body, and the pieces are still marked as
        // consumed so that the daemon goes on reading.
        if (upload->body.size() + *dataSize > MaxBody) upload->tooLarge = true;
        else upload->body.append(data, *dataSize);
        *dataSize = 0;
        return MHD_YES;
    }
    if (upload->tooLarge) return Queue(c, Response{413, R"({"error":"the body is too large"})"});
    const MHD_ConnectionInfo* from = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    const Request request{method, url, Bearer(c), std::move(upload->body), AddressText(from ? from->client_addr : nullptr)};
    return Queue(c, api->Handle(request));
}

void OnCompleted(void* cls, MHD_Connection* c, void** requestState, MHD_RequestTerminationCode) {
    // Also runs for requests that were broken off, so the Upload is freed here and not in
    // OnRequest. After a refusal at the headers the state is still null, and deleting null does
    // nothing.
    delete static_cast<Upload*>(*requestState);
    *requestState = nullptr;
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info && info->socket_context)
        static_cast<ServicesServer*>(cls)->Answered(static_cast<ServicesServer::Connection*>(info->socket_context));
}

void OnConnection(void* cls, MHD_Connection* c, void** socketContext, MHD_ConnectionNotificationCode code) {
    auto* server = static_cast<ServicesServer*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto* conn = new ServicesServer::Connection;
        const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        conn->fd = info ? info->connect_fd : -1;
        socklen_t length = sizeof conn->peer;
        // Without a known peer the descriptor can't be checked later, so it becomes -1 and
        // CutOverdue passes this connection over.
        if (conn->fd >= 0 && getpeername(conn->fd, reinterpret_cast<sockaddr*>(&conn->peer), &length) != 0) conn->fd = -1;
        // Answers go out at once, not after the kernel's wait for more to send.
        const int one = 1;
        if (conn->fd >= 0) setsockopt(conn->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        *socketContext = conn;
        server->Opened(conn);
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED && *socketContext) {
        auto* conn = static_cast<ServicesServer::Connection*>(*socketContext);
        *socketContext = nullptr;
        // Must come before the delete: once Closed returns, the sweeper can no longer find the
        // record.
        server->Closed(conn);
        delete conn;
    }
}

}  // namespace

ServicesServer::ServicesServer(ServerOptions options) : options_(std::move(options)) {
    ServicesConfig config;
    config.roomTtlSeconds = options_.roomTtlSeconds;
    config.allocationTtlSeconds = options_.allocationTtlSeconds;
    config.limits = options_.limits;
    config.relayHost = options_.publicHost.empty() ? options_.bindHost : options_.publicHost;
    api_ = std::make_unique<ServicesApi>(config, std::make_unique<MemoryStore>(), SteadySeconds);
    // Made after api_, which it takes by reference.
    relay_ = std::make_unique<class Relay>(*api_, RelayConfig{options_.bindHost, options_.relayPort, options_.relayIdleSeconds, options_.relayImpairment});
}

ServicesServer::~ServicesServer() { Stop(); }

void ServicesServer::Opened(Connection* c) {
    c->deadline = SteadySeconds() + options_.http.requestDeadlineSeconds;
    std::lock_guard lock(connectionsMutex_);
    connections_.insert(c);
}

// Called by the server's thread before it closes the socket, so the sweeper never touches a
// descriptor that has been closed and perhaps reused.
void ServicesServer::Closed(Connection* c) {
    std::lock_guard lock(connectionsMutex_);
    connections_.erase(c);
}

// The next request on a kept-alive connection has a deadline of its own.
void ServicesServer::Answered(Connection* c) {
    std::lock_guard lock(connectionsMutex_);
    // The time runs from the end of the last answer, so a quiet wait between requests counts
    // against it too.
    c->deadline = SteadySeconds() + options_.http.requestDeadlineSeconds;
}

size_t ServicesServer::OpenConnections() {
    std::lock_guard lock(connectionsMutex_);
    return connections_.size();
}

// Shutting the socket down wakes the server's thread, which then closes the connection as
// it would one the client closed.
void ServicesServer::CutOverdue() {
    const double now = SteadySeconds();
    // Held for the whole pass, so Closed waits and no descriptor in the set is closed midway.
    std::lock_guard lock(connectionsMutex_);
    for (Connection* c : connections_)
        if (!c->cut && now > c->deadline && c->fd >= 0) {
            // Set before the check, so each connection is tried at most once, even when its peer
            // doesn't match.
            c->cut = true;
            sockaddr_storage peer{};
            socklen_t length = sizeof peer;
            // Both structures start zeroed, so bytes that getpeername leaves unwritten compare
            // equal.
            if (getpeername(c->fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || std::memcmp(&peer, &c->peer, sizeof peer) != 0)
                continue;
            ::shutdown(c->fd, SHUT_RDWR);
        }
}

bool ServicesServer::Start() {
    if (!relay_->Start()) return false;
    // Set before the daemon starts, so no HTTP request is handled without the relay's port.
    api_->SetRelayPort(relay_->Port());

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options_.httpPort));
    // Takes dotted IPv4 text; a host name or an IPv6 address makes Start fail.
    if (inet_pton(AF_INET, options_.bindHost.c_str(), &address.sin_addr) != 1) {
        relay_->Stop();
        return false;
    }
    const HttpLimits& limits = options_.http;
    // OnRequest receives the api as its cls, but the two notify callbacks receive this server;
    // their casts depend on that.
    http_ = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD, static_cast<uint16_t>(options_.httpPort), nullptr, nullptr, OnRequest, api_.get(),
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(limits.maxConnections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(limits.connectionsPerAddress),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits.idleSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(32 * 1024),
        MHD_OPTION_LISTEN_BACKLOG_SIZE, 4096u,
        MHD_OPTION_NOTIFY_CONNECTION, OnConnection, this,
        MHD_OPTION_NOTIFY_COMPLETED, OnCompleted, this,
        MHD_OPTION_END);
    if (!http_) {
        relay_->Stop();
        return false;
    }
    const MHD_DaemonInfo* bound = MHD_get_daemon_info(http_, MHD_DAEMON_INFO_BIND_PORT);
    // When port 0 was asked for, the system picks one, and this is where it becomes known.
    httpPort_ = bound ? bound->port : options_.httpPort;
    stop_ = false;
    sweeper_ = std::thread([this] {
        while (!stop_) {
            api_->Sweep();
            CutOverdue();
            // A deadline is therefore noticed roughly 100 ms late at worst, plus the time of a
            // sweep, and Stop can wait as long for the join.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    return true;
}

void ServicesServer::Stop() {
    stop_ = true;
    if (sweeper_.joinable()) sweeper_.join();
    // Closes the remaining connections through OnConnection, which needs the set and its mutex
    // still in place.
    if (http_) MHD_stop_daemon(http_);
    http_ = nullptr;
    if (relay_) relay_->Stop();
}

}  // namespace Tessaron::Services
