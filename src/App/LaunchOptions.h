#pragma once
// The options the executable takes on its command line, read once at launch. Each option is
// checked here, where it enters; the parts of the game that use a value read it again where
// they need it (the session's CommandLineValue), so this is the one list of what is taken.
#include <string>
#include <vector>

namespace Tessaron::App {

struct LaunchOption {
    std::string name;       // as typed, "-profile"
    std::string value;      // the placeholder of its value in the usage text; empty for a switch
    std::string help;       // one line
};

// Every option, in the order the usage lists them.
const std::vector<LaunchOption>& KnownLaunchOptions();

struct LaunchOptions {
    bool batch = false;  // "-batchmode": no window and no drawing
    bool help = false;   // "--help", "-help" or "-h": print the usage and stop
    std::string services;  // "-services host:port"; empty: the stored setting or the default
    std::string profile;   // "-profile NAME"; empty: none
    std::string error;   // the first argument refused; empty when every argument was understood
};

// `args` as Engine::Paths keeps them: the program name first. Every argument must be one of
// the options `Usage` lists, with its value where it takes one; anything else is refused, so
// a typo is never silently ignored.
LaunchOptions ReadLaunchOptions(const std::vector<std::string>& args);

// The text `--help` prints: one line per option.
std::string Usage(const std::string& program);

// Whether a desktop session is there to show a window on. An explicit SDL_VIDEODRIVER counts
// as one: whoever set it asked for that driver (the tests' off-screen one among them).
bool DesktopAvailable();

}  // namespace Tessaron::App
