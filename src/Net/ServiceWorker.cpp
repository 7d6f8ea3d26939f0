/*
 * Moves each job from jobs_ through the service thread to finished_, from where Drain runs its
 * continuation on the calling thread. One mutex guards both queues, the count and the stop flag.
 * Neither work nor a continuation runs while it is held.
 */
#include "Net/ServiceWorker.h"

#include <exception>

namespace Tessaron::Net {

// thread_ is declared last, so the mutex and queues exist before Loop starts.
ServiceWorker::ServiceWorker() : thread_([this] { Loop(); }) {}

ServiceWorker::~ServiceWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ServiceWorker::Run(std::function<void()> work, std::function<void(const std::string&)> done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{std::move(work), std::move(done)});
        ++pending_;
    }
    wake_.notify_one();
}

void ServiceWorker::Loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        std::string error;
        try {
            job.work();
        } catch (const std::exception& e) {
            error = e.what();
            // Empty means success to the continuation, so a failure without a message needs some
            // text.
            if (error.empty()) error = "unknown error";
        } catch (...) {
            error = "unknown error";
        }
        std::lock_guard lock(mutex_);
        finished_.emplace_back(std::move(job.done), std::move(error));
    }
}

void ServiceWorker::Drain() {
    std::vector<std::pair<std::function<void(const std::string&)>, std::string>> ready;
    {
        std::lock_guard lock(mutex_);
        // Swapping the list out lets a continuation call Run without deadlock.
        ready.swap(finished_);
        pending_ -= static_cast<int>(ready.size());
    }
    for (auto& [done, error] : ready)
        if (done) done(error);
}

int ServiceWorker::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

}  // namespace Tessaron::Net
