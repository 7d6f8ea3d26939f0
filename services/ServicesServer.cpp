#include "ServicesServer.h"

#include <httplib.h>

#include <chrono>

namespace Tessaron::Services {

namespace {

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The bearer token of an Authorization header; never written anywhere.
std::string Bearer(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0) return {};
    return header.substr(prefix.size());
}

}  // namespace

ServicesServer::ServicesServer(ServerOptions options) : options_(std::move(options)) {
    ServicesConfig config;
    config.roomTtlSeconds = options_.roomTtlSeconds;
    config.allocationTtlSeconds = options_.allocationTtlSeconds;
    config.relayHost = options_.publicHost.empty() ? options_.bindHost : options_.publicHost;
    api_ = std::make_unique<ServicesApi>(config, std::make_unique<MemoryStore>(), SteadySeconds);
    relay_ = std::make_unique<class Relay>(*api_, RelayConfig{options_.bindHost, options_.relayPort, options_.relayIdleSeconds, options_.relayImpairment});
    http_ = std::make_unique<httplib::Server>();
}

ServicesServer::~ServicesServer() { Stop(); }

bool ServicesServer::Start() {
    if (!relay_->Start()) return false;
    api_->SetRelayPort(relay_->Port());

    http_->set_payload_max_length(16 * 1024);
    http_->set_read_timeout(5, 0);
    http_->set_write_timeout(5, 0);
    // An idle keep-alive connection holds one of the workers: let it go quickly.
    http_->set_keep_alive_max_count(100);
    http_->set_keep_alive_timeout(1);
    http_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        Request r{req.method, req.path, Bearer(req), req.body};
        const Response out = api_->Handle(r);
        res.status = out.status;
        if (!out.body.empty()) res.set_content(out.body, "application/json");
    };
    http_->Get(R"(/.*)", handler);
    http_->Post(R"(/.*)", handler);
    http_->Delete(R"(/.*)", handler);

    httpPort_ = options_.httpPort == 0 ? http_->bind_to_any_port(options_.bindHost)
                                       : (http_->bind_to_port(options_.bindHost, options_.httpPort) ? options_.httpPort : -1);
    if (httpPort_ <= 0) {
        relay_->Stop();
        return false;
    }
    httpThread_ = std::thread([this] { http_->listen_after_bind(); });
    sweeper_ = std::thread([this] {
        while (!stop_) {
            api_->Sweep();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    return true;
}

void ServicesServer::Stop() {
    stop_ = true;
    if (http_) http_->stop();
    if (httpThread_.joinable()) httpThread_.join();
    if (sweeper_.joinable()) sweeper_.join();
    if (relay_) relay_->Stop();
}

}  // namespace Tessaron::Services
