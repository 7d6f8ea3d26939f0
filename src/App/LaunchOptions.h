#pragma once
// The options the executable takes on its command line, read once at launch.
#include <string>
#include <vector>

namespace Tessaron::App {

struct LaunchOptions {
    bool batch = false;  // "-batchmode": no window and no drawing
    bool help = false;   // "--help" or "-h": print the usage and stop
    std::string error;   // the first argument refused; empty when every argument was understood
};

// `args` as Engine::Paths keeps them: the program name first. Every argument must be one of
// the options `Usage` lists; anything else is refused, so a typo is never silently ignored.
LaunchOptions ReadLaunchOptions(const std::vector<std::string>& args);

// The text `--help` prints.
std::string Usage(const std::string& program);

// Whether a desktop session is there to show a window on. An explicit SDL_VIDEODRIVER counts
// as one: whoever set it asked for that driver (the tests' off-screen one among them).
bool DesktopAvailable();

}  // namespace Tessaron::App
