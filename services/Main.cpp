// tessaron_services: the online services server. See README.md for how to run it.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "ServicesServer.h"

namespace {

// The handler does nothing but set this flag, since little else may be done inside a signal
// handler. The loop in main sees it within about 100 ms and shuts the server down in ordinary
// code.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Usage() {
    std::fprintf(stderr,
                 "usage: tessaron_services [--bind ADDRESS] [--http-port N] [--relay-port N] [--public-host ADDRESS]\n"
                 "                         [--room-ttl SECONDS] [--relay-idle SECONDS] [--allocation-ttl SECONDS]\n"
                 "                         [--player-idle SECONDS] [--players-per-address N] [--sign-ins-per-minute N]\n"
                 "                         [--rooms-per-minute N] [--query-page N] [--query-bytes N] [--wrong-join-codes N]\n"
                 "                         [--max-connections N] [--connections-per-address N] [--connection-idle SECONDS]\n"
                 "                         [--request-deadline SECONDS]\n"
                 "                         [--test-loss RATE] [--test-delay-ms MS] [--test-jitter-ms MS] [--test-seed N]\n"
                 "  ports of 0 take any free port; the chosen ones are printed on the first line\n"
                 "  the --test- switches make the relay lose and delay what it forwards, for tests only\n");
}

// The whole text must be one number in range: `end == text` refuses an empty value, `*end` refuses
// a tail such as 80x, and the range test is written so that a NaN fails it too. On failure out
// keeps its old value.
bool ParseNumber(const char* text, double lo, double hi, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(v >= lo && v <= hi)) return false;
    out = v;
    return true;
}

}  // namespace

// Exit codes: 2 for a bad command line, 1 when the server cannot bind, 0 after a signal has
// stopped it.
int main(int argc, char** argv) {
    Tessaron::Services::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every switch takes a value, so a switch that comes last without one gets the usage text.
        if (i + 1 >= argc) {
            Usage();
            return 2;
        }
        const char* value = argv[++i];
        double number = 0;
        // A numeric switch matches only when its name and its value both pass. With --http-port
        // 70000 the range test fails, the chain runs on to the last else, and a bad value ends
        // just like an unknown switch. Casts to int cut a fraction off: 2.7 becomes 2.
        if (arg == "--bind") options.bindHost = value;
        else if (arg == "--public-host") options.publicHost = value;
        else if (arg == "--http-port" && ParseNumber(value, 0, 65535, number)) options.httpPort = static_cast<int>(number);
        else if (arg == "--relay-port" && ParseNumber(value, 0, 65535, number)) options.relayPort = static_cast<int>(number);
        else if (arg == "--room-ttl" && ParseNumber(value, 0.1, 86400, number)) options.roomTtlSeconds = number;
        else if (arg == "--relay-idle" && ParseNumber(value, 0.1, 86400, number)) options.relayIdleSeconds = number;
        else if (arg == "--allocation-ttl" && ParseNumber(value, 0.1, 86400, number)) options.allocationTtlSeconds = number;
        else if (arg == "--player-idle" && ParseNumber(value, 0.1, 86400 * 30, number)) options.limits.playerIdleSeconds = number;
        else if (arg == "--players-per-address" && ParseNumber(value, 1, 1e6, number)) options.limits.playersPerAddress = static_cast<int>(number);
        else if (arg == "--sign-ins-per-minute" && ParseNumber(value, 1, 1e6, number)) options.limits.signInsPerMinute = number;
        else if (arg == "--rooms-per-minute" && ParseNumber(value, 1, 1e6, number)) options.limits.roomsPerMinute = number;
        else if (arg == "--query-page" && ParseNumber(value, 1, 100, number)) options.limits.queryPage = static_cast<int>(number);
        else if (arg == "--query-bytes" && ParseNumber(value, 4096, 1 << 20, number)) options.limits.queryBytes = static_cast<size_t>(number);
        else if (arg == "--wrong-join-codes" && ParseNumber(value, 1, 1e6, number)) options.limits.wrongJoinCodes = static_cast<int>(number);
        else if (arg == "--max-connections" && ParseNumber(value, 1, 1e6, number)) options.http.maxConnections = static_cast<int>(number);
        else if (arg == "--connections-per-address" && ParseNumber(value, 1, 1e6, number)) options.http.connectionsPerAddress = static_cast<int>(number);
        else if (arg == "--connection-idle" && ParseNumber(value, 1, 3600, number)) options.http.idleSeconds = static_cast<int>(number);
        else if (arg == "--request-deadline" && ParseNumber(value, 0.1, 3600, number)) options.http.requestDeadlineSeconds = number;
        else if (arg == "--test-loss" && ParseNumber(value, 0, 1, number)) options.relayImpairment.loss = number;
        else if (arg == "--test-delay-ms" && ParseNumber(value, 0, 10000, number)) options.relayImpairment.delayMs = number;
        else if (arg == "--test-jitter-ms" && ParseNumber(value, 0, 10000, number)) options.relayImpairment.jitterMs = number;
        else if (arg == "--test-seed" && ParseNumber(value, 0, 4294967295.0, number))
            options.relayImpairment.seed = static_cast<uint32_t>(number);
        else {
            Usage();
            return 2;
        }
    }
    // Every connection is a descriptor: the limit on connections must fit under the process's.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // A process may raise its soft limit to the hard one without privileges. The limit is read
        // again afterwards because setrlimit can fail, and only the value in force counts.
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
        // 64 descriptors are kept back for what is not a client connection. With a limit of 256,
        // room is 192, so a wish for 1000 connections is cut to 192.
        const auto room = static_cast<long long>(files.rlim_cur) - 64;
        if (room < options.http.maxConnections) {
            options.http.maxConnections = static_cast<int>(std::max(16LL, room));
            std::fprintf(stderr, "tessaron_services: at most %d connections (the descriptor limit is %llu)\n",
                         options.http.maxConnections, static_cast<unsigned long long>(files.rlim_cur));
        }
    }
    // Writing to a connection whose other end has closed raises SIGPIPE, which by default ends the
    // process. Ignored, the write just fails with an error.
    std::signal(SIGPIPE, SIG_IGN);
    // Set before the server starts, so a signal that arrives during Start already ends the waiting
    // loop at its first test.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Built only now because the descriptor limit above may still have lowered maxConnections.
    Tessaron::Services::ServicesServer server(options);
    if (!server.Start()) {
        std::fprintf(stderr, "tessaron_services: could not bind %s (ports %d, %d)\n", options.bindHost.c_str(), options.httpPort,
                     options.relayPort);
        return 1;
    }
    // The ports come from the server, not from the options, where 0 stands for a port not chosen
    // yet.
    std::printf("tessaron_services listening http %d relay %d\n", server.HttpPort(), server.RelayPort());
    // Standard output to a pipe or a file is buffered in blocks; without the flush a program
    // waiting for this line to learn the ports would not see it.
    std::fflush(stdout);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
