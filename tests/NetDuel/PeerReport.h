#pragma once
// What the peer processes of the online tests share: a line on standard output, at once, the
// network role's name in it, and frames paced at a multiple of real time, so that both machines
// keep one clock.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "Engine/Core/Scene.h"
#include "Net/NetAuthority.h"
#include "Support/PeerScript.h"

namespace Tessaron::PeerTesting {

using Testing::Say;

inline const char* RoleName() {
    switch (Net::NetAuthority::Role()) {
        case Net::NetRole::Host: return "host";
        case Net::NetRole::Client: return "client";
        default: return "offline";
    }
}

class PacedFrames {
public:
    static constexpr double Frame = 1.0 / 60.0;

    // `afterFrame` runs after every frame, before the wait; `status` is said with a time-out.
    PacedFrames(Engine::Scene& scene, double speed, std::function<void()> afterFrame, std::function<std::string()> status)
        : scene_(scene), speed_(speed), afterFrame_(std::move(afterFrame)), status_(std::move(status)) {}

    void Run() {
        scene_.RunFrame(static_cast<float>(Frame));
        ++frames_;
        if (afterFrame_) afterFrame_();
        const auto due = began_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(static_cast<double>(frames_) * Frame / speed_));
        std::this_thread::sleep_until(due);
    }
    // Runs frames until `done`; false, with "TIMEOUT stage status" said, when `seconds` of real
    // time pass first.
    bool WaitFor(const char* stage, const std::function<bool()>& done, double seconds) {
        return Testing::WaitFor(stage, done, seconds, [this] { Run(); },
                                [this] { return status_ ? status_() : std::string(); });
    }
    long Frames() const { return frames_; }

private:
    Engine::Scene& scene_;
    double speed_;
    std::function<void()> afterFrame_;
    std::function<std::string()> status_;
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
    long frames_ = 0;
};

}  // namespace Tessaron::PeerTesting
