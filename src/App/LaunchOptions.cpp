/*
 * Turns the command line into LaunchOptions, with one table deciding which options exist, which
 * take a value and what the help text says. Reading goes on after an error, so a later help
 * request is still noted, but the first error is the one kept. Nothing here prints or exits: the
 * caller acts on the help flag and the error text.
 */
#include "App/LaunchOptions.h"

#include <charconv>
#include <cstdlib>

#include "Net/NetSession.h"
#include "Net/OnlineServices.h"

namespace Tessaron::App {

namespace {

const LaunchOption* Find(const std::string& name) {
    for (const LaunchOption& o : KnownLaunchOptions())
        if (o.name == name) return &o;
    return nullptr;
}

// The whole text must be used up: "12" passes, "12x" stops at the x and fails, and so do "+3" and
// a number too large for int. The range is not checked.
bool IsInteger(const std::string& v) {
    int n = 0;
    const char* end = v.data() + v.size();
    auto [p, ec] = std::from_chars(v.data(), end, n);
    return !v.empty() && ec == std::errc() && p == end;
}

// A decimal number written with "." whatever the locale, as the test modes read it.
bool IsDecimal(const std::string& v) {
    float f = 0;
    const char* end = v.data() + v.size();
    // The fixed format takes no exponent: "2.5" passes, while "1e3" stops at the e and "2,5" at
    // the comma.
    auto [p, ec] = std::from_chars(v.data(), end, f, std::chars_format::fixed);
    return !v.empty() && ec == std::errc() && p == end;
}

// Why the value of `name` is refused; empty when it is good.
std::string CheckValue(const std::string& name, const std::string& value) {
    if (name == "-services") {
        Net::ServicesAddress address;
        // Parsed just to test it; the option is kept as text.
        if (!Net::ServicesAddress::Parse(value, address))
            return "'-services " + value + "' is not an address: give host:port, for example 127.0.0.1:7780";
    } else if (name == "-profile") {
        // A name whose length changes in cleaning is refused, not quietly shortened.
        if (value.empty() || Net::NetSession::CleanHandle(value).size() != value.size())
            return "'-profile " + value + "' is not a profile name: use up to 14 letters, digits, - and _";
    } else if (name == "-guidepage") {
        if (!IsInteger(value)) return "'-guidepage " + value + "' is not a whole number";
    } else if (name == "-shotdelay") {
        if (!IsDecimal(value)) return "'-shotdelay " + value + "' is not a number of seconds (use '.' for the point)";
    }
    // Options with no check above, such as -camscenario, take any text.
    return {};
}

}  // namespace

const std::vector<LaunchOption>& KnownLaunchOptions() {
    // Static because Find hands out pointers into it. An empty second field marks a flag that
    // takes no value.
    static const std::vector<LaunchOption> options = {
        {"-batchmode", "", "run without a window or any drawing (also chosen when no display is found)"},
        {"-services", "HOST:PORT", "the online services server to sign in to (default 127.0.0.1:7780)"},
        {"-profile", "NAME", "the sign-in profile, so two copies on one machine are two players"},
        {"-netautotest", "MODE", "run a scripted test: host, any other name joins; or camsoak, boltaudit, orbitidle, ..."},
        {"-guidepage", "N", "the guide page the showguide test run opens (0 to 4)"},
        {"-shotdelay", "SECONDS", "seconds before the lobbyshot test run's screenshot (default 5, '.' for the point)"},
        {"-camscenario", "NAME", "the camera soak's scenario: convoy, or anything else for the throws"},
        {"-h", "", "show this text and exit (also --help, -help)"},
    };
    return options;
}

LaunchOptions ReadLaunchOptions(const std::vector<std::string>& args) {
    LaunchOptions options;
    auto refuse = [&](std::string why) {
        if (options.error.empty()) options.error = std::move(why);
    };
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tested before the table, which lists -h for the help text but not the other two
        // spellings.
        if (a == "--help" || a == "-help" || a == "-h") {
            options.help = true;
            continue;
        }
        const LaunchOption* known = Find(a);
        if (!known) {
            refuse(a.empty() || a[0] != '-' ? "unexpected argument '" + a + "'" : "unknown option '" + a + "'");
            continue;
        }
        if (known->value.empty()) {
            if (a == "-batchmode") options.batch = true;
            continue;
        }
        // With the program name and "-services" alone, i is 1 and the size 2, so the value is
        // missing.
        if (i + 1 >= args.size()) {
            refuse("option '" + a + "' needs a value (" + known->value + ")");
            continue;
        }
        // The next argument is taken whatever it looks like, even one starting with a dash.
        // Stepping past it here also keeps a refused value from being read as an option.
        const std::string& value = args[++i];
        if (std::string why = CheckValue(a, value); !why.empty()) {
            refuse(why);
            continue;
        }
        if (a == "-services") options.services = value;
        if (a == "-profile") options.profile = value;
    }
    return options;
}

std::string Usage(const std::string& program) {
    std::string out = "Usage: " + program +
                      " [options]\n"
                      "\n"
                      "Starts Tessaron, the two-pilot arena duel.\n"
                      "\n"
                      "Options:\n";
    for (const LaunchOption& o : KnownLaunchOptions()) {
        std::string left = o.name + (o.value.empty() ? "" : " " + o.value);
        // Pads short entries so the help column lines up: "-profile NAME" has 13 characters and
        // gets 11 spaces. The test matters, as resize would cut a longer entry.
        if (left.size() < 24) left.resize(24, ' ');
        out += "  " + left + " " + o.help + "\n";
    }
    return out;
}

bool DesktopAvailable() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as not set.
        return v && *v;
    };
    return set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace Tessaron::App
