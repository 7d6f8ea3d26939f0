#include "App/LaunchOptions.h"

#include <cstdlib>

namespace Tessaron::App {

LaunchOptions ReadLaunchOptions(const std::vector<std::string>& args) {
    LaunchOptions options;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-batchmode") {
            options.batch = true;
        } else if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (options.error.empty()) {
            options.error = a.empty() || a[0] != '-' ? "unexpected argument '" + a + "'" : "unknown option '" + a + "'";
        }
    }
    return options;
}

std::string Usage(const std::string& program) {
    return "Usage: " + program +
           " [options]\n"
           "\n"
           "Starts Tessaron, the two-pilot arena duel.\n"
           "\n"
           "Options:\n"
           "  -batchmode   run without a window or any drawing (also chosen when no display is found)\n"
           "  -h, --help   show this text and exit\n";
}

bool DesktopAvailable() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace Tessaron::App
