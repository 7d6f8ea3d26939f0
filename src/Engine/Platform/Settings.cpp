/*
 * Keeps one JSON object in memory for the whole process and serves typed reads and writes from it.
 * Data() is the gate: the first access of a value, a delete or a save runs Load, and later ones
 * use the copy in memory. Load replaces the store only when the whole file parses to an object;
 * otherwise Quarantine moves the file away or, failing that, sets saveBlocked, which Save obeys.
 * Setters change memory alone, so changes not saved before ResetForTests or exit are lost.
 */
#include "Engine/Platform/Settings.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/Paths.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace Tessaron::Engine {

namespace {

constexpr const char* FileName = "settings.json";
constexpr int MaxDamagedCopies = 10000;

struct Store {
    fs::path folderOverride;
    bool loaded = false;
    // Set when a file we could not read is still in place: writing would destroy it.
    bool saveBlocked = false;
    json data = json::object();
};

// A function-local static is built on the first call, so use during another file's static
// initialisation still finds a constructed store.
Store& S() {
    static Store s;
    return s;
}

std::string ErrnoText() { return std::strerror(errno); }

// Renames the file out of the way under the first free "<name>.damaged-<n>". link()
// fails instead of replacing an existing name; rename() after a check is the fallback
// for file systems without hard links.
bool MoveAside(const fs::path& file, fs::path& movedTo) {
    // With ".damaged-1" and ".damaged-2" present, n reaches 3. When all the names are taken the
    // result is false, and Quarantine then blocks saving.
    for (int n = 1; n <= MaxDamagedCopies; ++n) {
        fs::path target = file;
        target += ".damaged-" + std::to_string(n);
        if (::link(file.c_str(), target.c_str()) == 0) {
            if (::unlink(file.c_str()) != 0) {
                // Two names for one file; drop the new one rather than leave it ambiguous.
                ::unlink(target.c_str());
                return false;
            }
            movedTo = target;
            return true;
        }
        if (errno == EEXIST) continue;
        std::error_code ec;
        // A target whose existence cannot be determined counts as taken, because rename would
        // silently replace it.
        if (fs::exists(target, ec) || ec) continue;
        if (std::rename(file.c_str(), target.c_str()) == 0) {
            movedTo = target;
            return true;
        }
        return false;
    }
    return false;
}

// Relies on Load having emptied the store already, so both outcomes continue with no keys; only
// the failed move also blocks Save.
void Quarantine(const fs::path& file, const std::string& why) {
    fs::path movedTo;
    if (MoveAside(file, movedTo)) {
        Log::Warning("Settings file " + file.string() + " " + why + "; kept as " + movedTo.string() +
                     " and starting with empty settings.");
    } else {
        S().saveBlocked = true;
        Log::Warning("Settings file " + file.string() + " " + why +
                     " and could not be moved aside; settings will not be saved over it.");
    }
}

void Load() {
    Store& s = S();
    // Set before any of the early returns, so a failed load is not repeated on each access.
    s.loaded = true;
    s.saveBlocked = false;
    s.data = json::object();
    fs::path file = Settings::FilePath();

    std::error_code ec;
    fs::file_status st = fs::status(file, ec);
    // Tested before ec, because a missing file may set ec too and must count as an empty store,
    // not a damaged file.
    if (st.type() == fs::file_type::not_found) return;
    if (ec) {
        Quarantine(file, "cannot be read (" + ec.message() + ")");
        return;
    }
    if (st.type() != fs::file_type::regular) {
        Quarantine(file, "is not a regular file");
        return;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Quarantine(file, "cannot be opened (" + ErrnoText() + ")");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        Quarantine(file, "cannot be read");
        return;
    }
    // With exceptions off, a syntax error gives a discarded value instead of a throw. An empty
    // file ends here as well, since empty text is not valid JSON.
    json parsed = json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        Quarantine(file, "is not valid JSON");
        return;
    }
    if (!parsed.is_object()) {
        Quarantine(file, "does not hold a JSON object");
        return;
    }
    s.data = std::move(parsed);
}

json& Data() {
    if (!S().loaded) Load();
    return S().data;
}

// The pointer leads into the store itself, so it must not be kept across a delete, a reset or a
// reload.
const json* Find(std::string_view key) {
    json& d = Data();
    auto it = d.find(std::string(key));
    return it == d.end() ? nullptr : &*it;
}

}  // namespace

fs::path Settings::FilePath() {
    const fs::path& o = S().folderOverride;
    return (o.empty() ? Paths::UserDataFolder() : o) / FileName;
}

void Settings::ResetForTests(const fs::path& folder) {
    Store& s = S();
    s.folderOverride = folder;
    s.loaded = false;
    s.saveBlocked = false;
    s.data = json::object();
}

bool Settings::HasKey(std::string_view key) { return Find(key) != nullptr; }

int Settings::GetInt(std::string_view key, int defaultValue) {
    const json* v = Find(key);
    if (!v) return defaultValue;
    // The parser stores non-negative integers as unsigned and negative ones as signed, while
    // SetInt stores signed, so both forms must be handled. This test comes first because
    // is_number_integer is also true for unsigned values. A stored 3000000000 exceeds 2147483647
    // and gives the default.
    if (v->is_number_unsigned()) {
        auto u = v->get<uint64_t>();
        return u <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u) : defaultValue;
    }
    if (v->is_number_integer()) {
        auto i = v->get<int64_t>();
        bool fits = i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
        return fits ? static_cast<int>(i) : defaultValue;
    }
    return defaultValue;
}

float Settings::GetFloat(std::string_view key, float defaultValue) {
    const json* v = Find(key);
    if (!v || !v->is_number_float()) return defaultValue;
    double d = v->get<double>();
    // Converting a double beyond the range of float is undefined, so 1e300 gives the default
    // instead of reaching the cast.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return defaultValue;
    return static_cast<float>(d);
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) {
    const json* v = Find(key);
    if (!v || !v->is_string()) return std::string(defaultValue);
    return v->get<std::string>();
}

// Assigning replaces whatever the key held, so its type can change: after SetInt on a float key,
// GetFloat returns its default.
void Settings::SetInt(std::string_view key, int value) { Data()[std::string(key)] = static_cast<int64_t>(value); }

void Settings::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        Log::Warning("Settings: refused a non-finite value for \"" + std::string(key) + "\".");
        return;
    }
    // Widening to double is exact, so GetFloat's narrowing gives back the same float: 0.1f is held
    // as about 0.10000000149 and returns as 0.1f.
    Data()[std::string(key)] = static_cast<double>(value);
}

void Settings::SetString(std::string_view key, std::string_view value) {
    Data()[std::string(key)] = std::string(value);
}

void Settings::DeleteKey(std::string_view key) { Data().erase(std::string(key)); }

void Settings::DeleteAll() { Data() = json::object(); }

bool Settings::Save() {
    // Must come before the saveBlocked test: on a first use this call loads the file, which
    // decides the flag and brings in the keys already stored.
    const json& data = Data();
    fs::path file = FilePath();
    if (S().saveBlocked) {
        Log::Warning("Could not save settings: " + file.string() + " could not be read and is left as it is.");
        return false;
    }
    fs::path folder = file.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Invalid UTF-8 in a stored string is written as U+FFFD rather than failing the save.
    std::string text = data.dump(2, ' ', false, json::error_handler_t::replace) + "\n";

    if (auto error = Files::WriteTextAtomically(file, text)) {
        Log::Warning("Could not save settings to " + file.string() + ": " + *error);
        return false;
    }
    return true;
}

}  // namespace Tessaron::Engine
