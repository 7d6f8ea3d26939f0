#pragma once
// Whole-file text reads and writes for the game's own files (settings, ship designs).
//
// WriteTextAtomically never rewrites a file in place: the text goes to
// "<file>.tmp-<pid>" in the same folder, which is flushed and fsynced and then renamed over
// the file, and the folder is fsynced last. A crash or a failure at any step leaves the
// previous file whole (a failed write removes its temporary; a crash may leave one, which
// no reader of the game takes for the file itself).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Tessaron::Engine::Files {

// None when the file now holds exactly `text`; otherwise the reason, in plain words
// ("cannot create /x/y.json.tmp-12 (Permission denied)"). The folder must exist.
std::optional<std::string> WriteTextAtomically(const std::filesystem::path& file, std::string_view text);

// The whole file as bytes. False with `error` set when it cannot be opened or read
// (missing, a folder, no access); `text` is then empty.
bool TryReadText(const std::filesystem::path& file, std::string& text, std::string& error);

}  // namespace Tessaron::Engine::Files
