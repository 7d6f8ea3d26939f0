#pragma once
// The session's one service thread: online service calls run there in the order asked, and
// each one's continuation comes back to the main thread, which runs it when it drains the
// worker (NetSession does, every frame). Destroying the worker lets the calls already asked
// for finish (each is bounded by the services' time-out) and drops their continuations.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Tessaron::Net {

class ServiceWorker {
public:
    ServiceWorker();
    ~ServiceWorker();
    ServiceWorker(const ServiceWorker&) = delete;
    ServiceWorker& operator=(const ServiceWorker&) = delete;

    // work runs on the service thread; done(error) on the main thread, error empty on
    // success or the failure's message.
    void Run(std::function<void()> work, std::function<void(const std::string& error)> done);
    // Main thread: runs the continuations of the calls that have finished.
    void Drain();
    // Calls asked for whose continuation has not run yet.
    int Pending() const;

private:
    void Loop();
    struct Job {
        std::function<void()> work;
        std::function<void(const std::string&)> done;
    };
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<std::pair<std::function<void(const std::string&)>, std::string>> finished_;
    int pending_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Tessaron::Net
