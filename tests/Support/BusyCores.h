#pragma once
// A load on every core for tests that must hold on a busy machine, as CI's is: one busy
// process per core, started when the object is made and stopped when it goes. Each process
// also stops by itself when its time is up or when the test process dies, so no load outlives
// the test even if the test is killed.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace Tessaron::Testing {

class BusyCores {
public:
    // `processes` below 1 means one per online core; `seconds` bounds each process's life.
    explicit BusyCores(int processes = 0, double seconds = 600.0) {
        if (processes < 1) processes = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
        const pid_t parent = getpid();
        for (int i = 0; i < processes; ++i) {
            const pid_t pid = fork();
            if (pid == 0) Spin(parent, seconds);  // never returns
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyCores() { Stop(); }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

    int Count() const { return static_cast<int>(pids_.size()); }

    // Ends every busy process and waits for each; safe to call twice.
    void Stop() {
        for (pid_t pid : pids_) kill(pid, SIGKILL);
        for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
        pids_.clear();
    }

private:
    // The child: only calls that are safe after a fork in a process with threads.
    [[noreturn]] static void Spin(pid_t parent, double seconds) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0);  // the parent died before the line above
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        volatile unsigned sink = 0;
        for (;;) {
            for (unsigned i = 0; i < 1000000u; ++i) sink = sink * 1664525u + 1013904223u;
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const double ran = static_cast<double>(now.tv_sec - start.tv_sec) +
                               static_cast<double>(now.tv_nsec - start.tv_nsec) * 1e-9;
            if (ran >= seconds) _exit(0);
        }
    }

    std::vector<pid_t> pids_;
};

}  // namespace Tessaron::Testing
