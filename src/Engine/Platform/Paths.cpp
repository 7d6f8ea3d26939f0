/*
 * Chooses the folders for user data and packaged data, and keeps the command line for flag
 * lookups. Both folders follow the same precedence: an override, then an environment variable,
 * then a computed default. They are worked out again on each call, so a new override counts from
 * the next one. Flag lookups find nothing until SetCommandLine has run.
 */
#include "Engine/Platform/Paths.h"

#include <cstdlib>
#include <system_error>

#include "Engine/Core/Log.h"

namespace fs = std::filesystem;

namespace Tessaron::Engine {

namespace {

// An empty path means no override, so setting one restores the default.
fs::path& UserOverride() {
    static fs::path p;
    return p;
}
fs::path& PackagedOverride() {
    static fs::path p;
    return p;
}
std::vector<std::string>& Args() {
    static std::vector<std::string> args;
    return args;
}

// Unset and empty variables both come back empty, so callers fall through to their next choice in
// either case.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path DefaultUserDataFolder() {
    std::string dir = Env("TESSARON_DATA_DIR");
    // Used as given: a relative path is accepted here, and no subfolder is added.
    if (!dir.empty()) return fs::path(dir);
    // XDG says a relative value is invalid and must be ignored.
    std::string xdg = Env("XDG_DATA_HOME");
    if (!xdg.empty() && fs::path(xdg).is_absolute()) return fs::path(xdg) / "Tessaron";
    std::string home = Env("HOME");
    if (!home.empty()) return fs::path(home) / ".local" / "share" / "Tessaron";
    // Without a home there is no sensible per-user place; the working folder at least
    // keeps the files where the player can find them.
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return (ec ? fs::path(".") : cwd) / "TessaronData";
}

}  // namespace

fs::path Paths::UserDataFolder() {
    fs::path folder = UserOverride().empty() ? DefaultUserDataFolder() : UserOverride();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Failure is only logged, so a returned path does not prove that the folder exists.
    if (ec) Log::Warning("Could not create the data folder " + folder.string() + ": " + ec.message());
    return folder;
}

fs::path Paths::ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) {
        Log::Warning("Could not find the executable's folder (" + ec.message() + "); using the working folder.");
        // This call resets ec, so the test below concerns the working folder alone.
        fs::path cwd = fs::current_path(ec);
        return ec ? fs::path(".") : cwd;
    }
    return exe.parent_path();
}

fs::path Paths::PackagedDataFolder() {
    if (!PackagedOverride().empty()) return PackagedOverride();
    const std::string dir = Env("TESSARON_PACKAGED_DIR");
    if (!dir.empty()) return fs::path(dir);
    return ExecutableFolder() / "data";
}

fs::path Paths::PackagedParentFolder() {
    fs::path packaged = PackagedDataFolder();
    // "data/" and "data" must name the same parent.
    if (!packaged.has_filename()) packaged = packaged.parent_path();
    // With "/opt/game/data/" the step above gives "/opt/game/data", and this one "/opt/game".
    return packaged.parent_path();
}

void Paths::OverrideUserDataFolder(const fs::path& folder) { UserOverride() = folder; }
void Paths::OverridePackagedDataFolder(const fs::path& folder) { PackagedOverride() = folder; }

void Paths::SetCommandLine(int argc, const char* const* argv) {
    auto& args = Args();
    args.clear();
    if (!argv || argc < 0) return;
    // Copies the strings, and stops early at a null entry.
    for (int i = 0; i < argc && argv[i]; ++i) args.emplace_back(argv[i]);
}

const std::vector<std::string>& Paths::CommandLineArgs() { return Args(); }

bool Paths::HasFlag(std::string_view flag) {
    const auto& args = Args();
    // Entry 0 is the program's own name, so the search starts at 1.
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i] == flag) return true;
    return false;
}

std::optional<std::string> Paths::FlagValue(std::string_view flag) {
    const auto& args = Args();
    // The first match decides. With "game --seed 7", "--seed" gives "7"; as the last argument it
    // gives none, just like an absent flag.
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i] == flag) return i + 1 < args.size() ? std::optional<std::string>(args[i + 1]) : std::nullopt;
    return std::nullopt;
}

}  // namespace Tessaron::Engine
