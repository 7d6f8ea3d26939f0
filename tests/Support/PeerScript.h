#pragma once
// What the scripted test peers (one machine of an online test in its own process) share: a
// line on standard output for the test to read, and waiting for a step while frames run.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace Tessaron::Testing {

// Each stage of a peer waits up to a minute: a guard against a hang, not a pace a loaded
// machine must keep.
constexpr double StageLimit = 60;

inline void Say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Runs frames until `done`; after `seconds` says "TIMEOUT <stage> <status>" and answers false.
inline bool WaitFor(const char* stage, const std::function<bool()>& done, double seconds,
                    const std::function<void()>& frame, const std::function<std::string()>& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            Say(std::string("TIMEOUT ") + stage + " " + status());
            return false;
        }
        frame();
    }
    return true;
}

// For a joining peer's wait: true once the room list shows a room, asking for the list again
// while it is empty and no other request of the session is under way.
template <class Session>
bool RoomListed(Session& session) {
    if (session.OpenMatches().empty() && !session.IsBusy()) session.RefreshMatches();
    return !session.OpenMatches().empty();
}

}  // namespace Tessaron::Testing
