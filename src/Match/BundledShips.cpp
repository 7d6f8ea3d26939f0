/*
 * Makes the packaged designs readable as ordinary files at start-up. The hook clears the shared
 * state, tests the packaged path and hands over to Unpack, which reads the index by URL, compares
 * it with the copy on disk and rebuilds that copy when they differ. A missing index is recorded
 * and logged on the spot, while file-system errors are thrown up to the hook, which records them.
 * The reads block the calling thread.
 */
#include "Match/BundledShips.h"

#include <stdexcept>
#include <thread>

#include "Engine/Core/Log.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Platform/Text.h"
#include "Engine/Platform/UrlRequest.h"

namespace fs = std::filesystem;

namespace Tessaron::Core {

namespace {

struct State {
    int unpacked = 0;
    std::optional<std::string> lastError;
};

// Built on first use, so the start-up hook can reach it whatever order static objects are
// constructed in.
State& S() {
    static State s;
    return s;
}

TESSARON_BEFORE_SCENE(BundledShips::UnpackAtStart);

bool EndsWithJson(std::string_view name) {
    constexpr std::string_view ext = ".json";
    return name.size() >= ext.size() && Engine::Text::EqualsIgnoreCaseAscii(name.substr(name.size() - ext.size()), ext);
}

// The error_code overload makes a failed query count as a missing file instead of throwing. An
// empty list counts as present.
bool AllPresent(const fs::path& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::error_code ec;
        if (!fs::is_regular_file(folder / name, ec)) return false;
    }
    return true;
}

void Write(const fs::path& file, std::string_view text) {
    // Throwing stops Unpack before it writes the index, so a failed copy is never taken for a
    // whole one.
    if (auto error = Engine::Files::WriteTextAtomically(file, text)) throw std::runtime_error(*error);
}

}  // namespace

bool BundledShips::IsPacked() {
    return Engine::Paths::PackagedDataFolder().string().find("://") != std::string::npos;
}

fs::path BundledShips::UnpackedFolder() { return Engine::Paths::UserDataFolder() / FolderName; }

int BundledShips::Unpacked() { return S().unpacked; }

const std::optional<std::string>& BundledShips::LastError() { return S().lastError; }

std::vector<std::string> BundledShips::ParseIndex(std::string_view text) {
    std::vector<std::string> names;
    size_t start = 0;
    // The "<=" gives the text after the last newline its own pass, even when empty: "a x.json\n"
    // has 9 characters, so the second pass starts at 9, finds no space and moves start to 10.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = Engine::Text::Trim(text.substr(start, end - start));
        start = end + 1;
        // Only the first space splits the line, so "3 Red Fox.json" gives "Red Fox.json".
        const size_t space = line.find(' ');
        if (space == std::string::npos || space == 0) continue;
        const std::string name = Engine::Text::Trim(std::string_view(line).substr(space + 1));
        // The explicit length of 3 keeps the NUL in the set; as a plain C string it would end the
        // set early.
        const bool plain = name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos &&
                           name.find("..") == std::string::npos;
        if (EndsWithJson(name) && plain) names.push_back(name);
    }
    return names;
}

std::string BundledShips::EscapeName(std::string_view name) {
    std::string escaped = Engine::UrlRequest::EscapeForm(name);
    std::string out;
    for (char c : escaped) {
        // Form escaping turns a real plus into %2B, so a "+" left here stands for a space.
        if (c == '+')
            out += "%20";
        else
            out.push_back(c);
    }
    return out;
}

std::optional<std::string> BundledShips::ReadText(const std::string& url, std::chrono::milliseconds limit) {
    Engine::UrlRequest request(url);
    const auto started = std::chrono::steady_clock::now();
    while (!request.IsDone()) {
        if (std::chrono::steady_clock::now() - started > limit) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!request.Succeeded()) return std::nullopt;
    return request.Text();
}

void BundledShips::Unpack() {
    const std::string base = Engine::Paths::PackagedDataFolder().string() + "/Ships/";
    const std::optional<std::string> index = ReadText(base + std::string(IndexName));
    // Returning here leaves an earlier copy on disk untouched.
    if (!index || index->empty()) {
        S().lastError = "no ship index in the build";
        Engine::Log::Warning(std::string(LogPrefix) + *S().lastError);
        return;
    }
    const std::vector<std::string> names = ParseIndex(*index);
    const fs::path folder = UnpackedFolder();

    std::string copied, error;
    if (Engine::Files::TryReadText(folder / IndexName, copied, error) && copied == *index && AllPresent(folder, names)) {
        S().unpacked = static_cast<int>(names.size());
        return;
    }

    fs::remove_all(folder);
    fs::create_directories(folder);
    int count = 0;
    for (const std::string& name : names) {
        const std::optional<std::string> text = ReadText(base + EscapeName(name));
        // A design that can't be read is skipped, yet the index is still written; AllPresent then
        // fails at the next start and the copy is redone.
        if (!text || text->empty()) continue;
        Write(folder / name, *text);
        ++count;
    }
    Write(folder / IndexName, *index);
    S().unpacked = count;
    Engine::Log::Info(std::string(LogPrefix) + "unpacked " + std::to_string(count) + " of " +
                      std::to_string(names.size()) + " ships");
}

void BundledShips::UnpackAtStart() {
    S() = State{};
    if (!IsPacked()) return;
    try {
        Unpack();
    } catch (const std::exception& e) {
        S().lastError = e.what();
        Engine::Log::Warning(std::string(LogPrefix) + e.what());
    }
}

}  // namespace Tessaron::Core
