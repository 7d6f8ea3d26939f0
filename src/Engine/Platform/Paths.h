#pragma once
// Where the game's files live, and the command line it was started with.
//   user data folder   TESSARON_DATA_DIR when set, else $XDG_DATA_HOME/Tessaron (an
//                      absolute XDG_DATA_HOME only), else $HOME/.local/share/Tessaron;
//                      created on first request
//   packaged folder    TESSARON_PACKAGED_DIR when set, else "data" beside the running
//                      executable (read only)
//   packaged parent    the folder holding the packaged folder, i.e. the executable's folder
// Tests point the folders elsewhere with the Override* calls; an override wins over the
// environment.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tessaron::Engine {

class Paths {
public:
    static std::filesystem::path UserDataFolder();
    static std::filesystem::path PackagedDataFolder();
    static std::filesystem::path PackagedParentFolder();
    static std::filesystem::path ExecutableFolder();

    // An empty path removes the override.
    static void OverrideUserDataFolder(const std::filesystem::path& folder);
    static void OverridePackagedDataFolder(const std::filesystem::path& folder);

    // argv[0] included, like the arguments list the game code expects; a null argv or a
    // negative argc gives an empty list, and a null entry ends it.
    static void SetCommandLine(int argc, const char* const* argv);
    static const std::vector<std::string>& CommandLineArgs();
    // True when the flag appears after the program name (exact, case-sensitive match).
    static bool HasFlag(std::string_view flag);
    // The argument right after the first occurrence of the flag, whatever it looks like;
    // none when the flag is missing or last.
    static std::optional<std::string> FlagValue(std::string_view flag);
};

}  // namespace Tessaron::Engine
