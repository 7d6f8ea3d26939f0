#pragma once
// The designs that ship with the game, where the packaged folder can only be read by URL
// (its path holds "://"): before the first scene they are copied, with their index, into
// "BundledShips" under the per-user data folder, and the saved-design list reads that copy.
// Where the packaged folder is an ordinary folder (our desktop build) nothing is copied and
// the list reads "Ships" there directly.
//
// The index "_index.txt" is UTF-8, one design per line: a first word (never read), one
// space, the design's file name. A copy whose index matches the packaged one exactly and
// holds every listed file is kept; anything else is deleted and copied again whole. The
// index is written last, so an interrupted copy is redone at the next start.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tessaron::Core {

struct BundledShips {
    BundledShips() = delete;

    static constexpr std::string_view IndexName = "_index.txt";
    static constexpr std::string_view FolderName = "BundledShips";
    static constexpr std::string_view LogPrefix = "[BundledShips] ";
    // How long one read may take before the file counts as missing.
    static constexpr std::chrono::milliseconds ReadLimit{5000};

    static bool IsPacked();
    static std::filesystem::path UnpackedFolder();
    // Designs copied, or found already copied, by the last unpack; 0 before any.
    static int Unpacked();
    // Why the last unpack failed; none when it did not.
    static const std::optional<std::string>& LastError();

    // The accepted file names in index order: a name must end in ".json" (any case) and
    // hold no "/", no "\", no ".." and no NUL, so it always names a file inside the folder.
    static std::vector<std::string> ParseIndex(std::string_view text);

    // Copies the packaged designs (see above). File-system errors propagate.
    static void Unpack();
    // The start-up hook (before the scene): clears the state above, then Unpack when the
    // folder is packed; any error it raises is logged and kept in LastError.
    static void UnpackAtStart();

    // The text at the URL, polled every millisecond on the calling thread; none when the
    // read fails or takes longer than the limit.
    static std::optional<std::string> ReadText(const std::string& url,
                                               std::chrono::milliseconds limit = ReadLimit);
    // A file name as it goes into a URL: form-escaped, with %20 for each space.
    static std::string EscapeName(std::string_view name);
};

}  // namespace Tessaron::Core
