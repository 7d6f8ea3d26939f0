#pragma once
// What the peer processes of the online tests share: a line on standard output, at once, and
// the network role's name in it.
#include <cstdio>
#include <string>

#include "Net/NetAuthority.h"

namespace Tessaron::PeerTesting {

inline void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

inline const char* RoleName() {
    switch (Net::NetAuthority::Role()) {
        case Net::NetRole::Host: return "host";
        case Net::NetRole::Client: return "client";
        default: return "offline";
    }
}

}  // namespace Tessaron::PeerTesting
