#pragma once
// The online services server started for a test on loopback, on ports the kernel picks.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Support/ChildProcess.h"

namespace Tessaron::Testing {

class ServicesProcess {
public:
    explicit ServicesProcess(std::vector<std::string> extra = {}) {
        // Every player of a test signs in from this one machine: the per-address limits are
        // lifted unless a test sets them (a later switch overrides an earlier one).
        std::vector<std::string> args{"--http-port", "0", "--relay-port", "0", "--players-per-address", "100000",
                                      "--sign-ins-per-minute", "100000", "--rooms-per-minute", "100000",
                                      "--connections-per-address", "1000"};
        args.insert(args.end(), extra.begin(), extra.end());
        process_ = std::make_unique<ChildProcess>(TESSARON_SERVICES_EXE, args);
        if (auto line = process_->ReadLine(10.0))
            std::sscanf(line->c_str(), "tessaron_services listening http %d relay %d", &httpPort_, &relayPort_);
    }
    bool Running() const { return httpPort_ > 0 && relayPort_ > 0; }
    int HttpPort() const { return httpPort_; }
    int RelayPort() const { return relayPort_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(httpPort_); }

private:
    std::unique_ptr<ChildProcess> process_;
    int httpPort_ = 0, relayPort_ = 0;
};

}  // namespace Tessaron::Testing
