#pragma once
// The whole online services server in one object: the JSON API over HTTP, the UDP relay and
// the sweeper that expires silent rooms, idle players and overdue connections. The executable
// runs one; benchmarks start one in process.
//
// The HTTP side is libmicrohttpd on one epoll thread: no connection holds a thread, so slow or
// idle connections cost a socket each and nobody else's time. Connections are capped in all
// and per address; each request (headers, body and answer together) has a deadline, after
// which its connection is cut however busily it trickles.
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "Relay.h"
#include "ServicesApi.h"

struct MHD_Daemon;

namespace Tessaron::Services {

struct HttpLimits {
    int maxConnections = 10000;
    int connectionsPerAddress = 32;
    int idleSeconds = 5;                   // a connection that sends nothing for this long goes
    double requestDeadlineSeconds = 10.0;  // a whole request, from its connection or the last answer
};

struct ServerOptions {
    std::string bindHost = "127.0.0.1";
    int httpPort = 7780;   // 0: any free port
    int relayPort = 7781;  // 0: any free port
    std::string publicHost;  // the relay address handed to players; the bind address when empty
    double roomTtlSeconds = 30.0;
    double relayIdleSeconds = 15.0;
    double allocationTtlSeconds = 60.0;
    RelayImpairment relayImpairment;  // tests only: loss and delay on the relay
    ServicesLimits limits;
    HttpLimits http;
};

class ServicesServer {
public:
    explicit ServicesServer(ServerOptions options);
    ~ServicesServer();

    // Binds both ports and starts serving in background threads; false when a port is taken.
    bool Start();
    void Stop();
    int HttpPort() const { return httpPort_; }
    int RelayPort() const { return relay_ ? relay_->Port() : 0; }
    ServicesApi& Api() { return *api_; }
    const RelayStats& Relay() const { return relay_->Stats(); }
    // HTTP connections open now.
    size_t OpenConnections();

    struct Connection;  // one open HTTP connection, private to ServicesServer.cpp
    void Opened(Connection* c);
    void Closed(Connection* c);
    void Answered(Connection* c);

private:
    void CutOverdue();
    ServerOptions options_;
    std::unique_ptr<ServicesApi> api_;
    std::unique_ptr<class Relay> relay_;
    MHD_Daemon* http_ = nullptr;
    std::thread sweeper_;
    std::atomic<bool> stop_{false};
    std::mutex connectionsMutex_;
    std::set<Connection*> connections_;
    int httpPort_ = 0;
};

}  // namespace Tessaron::Services
