#pragma once
// The whole online services server in one object: the JSON API over HTTP, the UDP relay and
// the sweeper that expires silent rooms. The executable runs one; benchmarks start one in
// process.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "Relay.h"
#include "ServicesApi.h"

namespace httplib {
class Server;
}

namespace Tessaron::Services {

struct ServerOptions {
    std::string bindHost = "127.0.0.1";
    int httpPort = 7780;   // 0: any free port
    int relayPort = 7781;  // 0: any free port
    std::string publicHost;  // the relay address handed to players; the bind address when empty
    double roomTtlSeconds = 30.0;
    double relayIdleSeconds = 15.0;
    double allocationTtlSeconds = 60.0;
    RelayImpairment relayImpairment;  // tests only: loss and delay on the relay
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

private:
    ServerOptions options_;
    std::unique_ptr<ServicesApi> api_;
    std::unique_ptr<class Relay> relay_;
    std::unique_ptr<httplib::Server> http_;
    std::thread httpThread_, sweeper_;
    std::atomic<bool> stop_{false};
    int httpPort_ = 0;
};

}  // namespace Tessaron::Services
