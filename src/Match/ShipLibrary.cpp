/*
 * Turns design names into file paths and reads, writes, lists and deletes the documents there. Two
 * families of calls share the helpers: Save, Exists and Delete go straight to the path a name
 * gives, while FileOf, SaveOwn and DeleteOwn look inside the documents, since two names can give
 * the same path. Writes end in WriteDesign, which throws FileError. No state is kept between
 * calls: each one asks the disk again, so results reflect the folder at that moment.
 */
#include "Match/ShipLibrary.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Platform/Text.h"
#include "Match/BundledShips.h"
#include "Match/DesignName.h"
#include "VoxelSystem/BlueprintJson.h"

namespace fs = std::filesystem;

namespace Tessaron::Core {

using VoxelSystem::BlueprintJson;
using VoxelSystem::ShipBlueprint;
namespace Text = Engine::Text;

namespace {

fs::path Resolve(const ShipLibrary::Folder& folder) { return folder ? *folder : ShipLibrary::DefaultFolder(); }

// Ordinal order ignoring ASCII case; names that differ only in case keep a fixed order.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    const std::string la = Text::ToLowerInvariant(a), lb = Text::ToLowerInvariant(b);
    return la != lb ? la < lb : a < b;
}

bool HasDesignExtension(const fs::path& file) {
    return Text::EqualsIgnoreCaseAscii(file.extension().string(), ShipLibrary::Extension);
}

// Anything at the path, a dangling link included, or a path we cannot even look at: a
// name is free only when nothing is there for certain.
bool Taken(const fs::path& path) {
    // The error code is not read on purpose: a failed look gives a type other than not_found, so
    // the path counts as taken. symlink_status looks at a link itself, not its target.
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    return !(st.type() == fs::file_type::not_found);
}

// The design's document at the path, its folder made when needed, any file there replaced whole.
fs::path WriteDesign(const fs::path& path, const ShipBlueprint& design) {
    const fs::path dir = path.parent_path();
    std::error_code ec;
    // An existing folder is no error here, so this can run before every write.
    fs::create_directories(dir, ec);
    if (ec) throw ShipLibrary::FileError("cannot create the folder " + dir.string() + " (" + ec.message() + ")");
    if (auto error = Engine::Files::WriteTextAtomically(path, BlueprintJson::ToJson(design)))
        throw ShipLibrary::FileError(*error);
    return path;
}

// A design's name as two names are compared: trimmed and cleaned as a name from a file is,
// and an empty one read as the design document reads it, "Unnamed".
std::string NameKey(std::string_view name) {
    // The first trim drops the outer spaces, the second any that cleaning leaves at the ends. A
    // blank name and a stored "Unnamed" therefore give the same key.
    std::string key = Text::Trim(DesignName::CleanName(Text::Trim(name)));
    return key.empty() ? std::string(ShipLibrary::UnnamedFile) : key;
}

// Whether the document at the path holds the design of that name, by the name stored in it.
bool HoldsName(const fs::path& path, std::string_view name) {
    std::error_code ec;
    // Opens and parses the whole document, so a call costs a full read. A file that cannot be read
    // or parsed simply does not hold the name.
    if (!fs::is_regular_file(path, ec)) return false;
    std::string text, error;
    std::unique_ptr<ShipBlueprint> design;
    if (!Engine::Files::TryReadText(path, text, error) || !BlueprintJson::TryFromJson(text, design) || !design) return false;
    return NameKey(design->Name) == NameKey(name);
}

}  // namespace

fs::path ShipLibrary::DefaultFolder() { return Engine::Paths::UserDataFolder() / FolderName; }

fs::path ShipLibrary::BundledFolder() {
    return BundledShips::IsPacked() ? BundledShips::UnpackedFolder() : Engine::Paths::PackagedDataFolder() / FolderName;
}

std::vector<fs::path> ShipLibrary::List(const Folder& folder) {
    const fs::path dir = Resolve(folder);
    std::vector<fs::path> files;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        // A missing folder is the normal state before the first save, so it gives an empty list
        // without a warning.
        if (ec != std::errc::no_such_file_or_directory)
            Engine::Log::Warning("Could not list the ship designs in " + dir.string() + ": " + ec.message());
        return files;
    }
    // On an error, increment sets ec and makes the iterator equal to end, so the loop stops and
    // the files found so far are kept.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // The type query has its own error code, so that ec speaks only for the listing. An entry
        // whose type cannot be read is left out.
        std::error_code typeError;
        if (HasDesignExtension(it->path()) && it->is_regular_file(typeError)) files.push_back(it->path());
    }
    if (ec) Engine::Log::Warning("Could not list every ship design in " + dir.string() + ": " + ec.message());
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return LessIgnoringCase(a.string(), b.string()); });
    return files;
}

std::vector<fs::path> ShipLibrary::ListAll(const Folder& folder) {
    if (folder) return List(folder);
    std::vector<fs::path> files = List(DefaultFolder());
    std::set<std::string> own;
    // Only the player's names go into the set, in lower case, before any packaged file is added.
    // With a player's "comet.json", a packaged "Comet.json" is skipped.
    for (const fs::path& f : files) own.insert(Text::ToLowerInvariant(f.filename().string()));
    for (const fs::path& f : List(BundledFolder()))
        if (!own.count(Text::ToLowerInvariant(f.filename().string()))) files.push_back(f);
    // The files come from two folders, so comparing whole paths would group them by folder. The
    // file name decides, and the full path only breaks ties.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const std::string na = a.filename().string(), nb = b.filename().string();
        if (na != nb) return LessIgnoringCase(na, nb);
        return a.string() < b.string();
    });
    return files;
}

std::string ShipLibrary::FileNameFor(std::string_view name) {
    std::u16string kept;
    // Trimming comes first so that outer spaces do not turn into underscores. " Red Baron! " gives
    // "Red_Baron.json", and "../x" gives "x.json" because dots and slashes are dropped. The length
    // limit counts kept units, not those read.
    for (char16_t unit : Text::Utf8ToUtf16(Text::Trim(name))) {
        if (static_cast<int>(kept.size()) >= MaxFileNameLength) break;
        if (unit == u' ')
            kept.push_back(u'_');
        else if (unit == u'-' || unit == u'_' || Text::IsLetterOrDigit(unit))
            kept.push_back(unit);
    }
    std::string file = kept.empty() ? std::string(UnnamedFile) : Text::Utf16ToUtf8(kept);
    return file + std::string(Extension);
}

fs::path ShipLibrary::PathFor(std::string_view name, const Folder& folder) { return Resolve(folder) / FileNameFor(name); }

bool ShipLibrary::Exists(std::string_view name, const Folder& folder) {
    std::error_code ec;
    // Follows links, unlike Taken: a dangling link gives false here but still blocks a numbered
    // name. An error also gives false.
    return fs::exists(PathFor(name, folder), ec);
}

fs::path ShipLibrary::Save(const ShipBlueprint& design, const Folder& folder) {
    return WriteDesign(PathFor(design.Name, folder), design);
}

bool ShipLibrary::TryLoad(const fs::path& path, std::unique_ptr<ShipBlueprint>& design) {
    // Cleared before any check, so a caller's earlier design is gone even when the load fails.
    design.reset();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    std::string text, error;
    if (!Engine::Files::TryReadText(path, text, error)) return false;
    // The reader refuses a design wider or taller than MaxGridSpan before anything is built.
    if (!BlueprintJson::TryFromJson(text, design)) return false;
    design->Name = DesignName::FromOutside(design->Name);
    return true;
}

bool ShipLibrary::Delete(std::string_view name, const Folder& folder) {
    const fs::path path = PathFor(name, folder);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    // Directories are refused because fs::remove would delete an empty one. A link is removed
    // itself, leaving its target alone.
    if (ec || st.type() == fs::file_type::not_found || st.type() == fs::file_type::directory) return false;
    return fs::remove(path, ec) && !ec;
}

std::optional<fs::path> ShipLibrary::FileOf(std::string_view name, const Folder& folder) {
    const fs::path named = PathFor(name, folder);
    // The expected path is tried first, which usually spares parsing the rest of the folder. The
    // scan is needed for designs that SaveOwn put under a numbered file name, such as
    // "RedBaron_2.json".
    if (HoldsName(named, name)) return named;
    for (const fs::path& path : List(folder))
        if (path != named && HoldsName(path, name)) return path;
    return std::nullopt;
}

fs::path ShipLibrary::SaveOwn(const ShipBlueprint& design, const Folder& folder) {
    fs::path path;
    if (auto own = FileOf(design.Name, folder)) {
        path = *own;
    } else {
        // Numbered from the file name itself, cut to leave room for the number.
        const fs::path dir = Resolve(folder);
        const std::string file = FileNameFor(design.Name);
        const std::string stem = file.substr(0, file.size() - Extension.size());
        path = dir / file;
        // The plain name is tested first, then each numbered one as it is built. If "_999" is
        // taken too, n reaches 1000 and the loop throws.
        for (int n = FirstNumber; Taken(path); ++n) {
            if (n > LastNumber) throw FileError("every file name for " + design.Name + " is taken");
            const std::string suffix = "_" + std::to_string(n);
            // The stem shrinks as the number grows, so the limit of 40 holds: "_2" leaves 38 units
            // for it and "_999" leaves 36. Without the cut, the number would push a long name past
            // the limit.
            path = dir / (Text::TruncateUtf16(stem, MaxFileNameLength - static_cast<int>(suffix.size())) + suffix +
                          std::string(Extension));
        }
    }
    return WriteDesign(path, design);
}

bool ShipLibrary::DeleteOwn(std::string_view name, const Folder& folder) {
    const std::optional<fs::path> own = FileOf(name, folder);
    if (!own) return false;
    std::error_code ec;
    // fs::remove gives false without an error if the file vanished after FileOf found it, so that
    // case also reports false.
    return fs::remove(*own, ec) && !ec;
}

std::optional<std::string> ShipLibrary::FreeName(const std::string& base, const Folder& folder) {
    const fs::path dir = Resolve(folder);
    if (!Taken(dir / FileNameFor(base))) return base;
    for (int n = FirstNumber; n <= LastNumber; ++n) {
        // The number is part of the design's name here, not just of its file: "Comet (2)" is
        // stored in "Comet_2.json", as FileNameFor turns the space into "_" and drops the
        // brackets.
        std::string candidate = base + " (" + std::to_string(n) + ")";
        if (!Taken(dir / FileNameFor(candidate))) return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> ShipLibrary::SaveCollected(const ShipBlueprint* design, const Folder& folder) {
    if (!design || design->Count() == 0) return std::nullopt;
    try {
        // Loads the listed designs one by one until a match, so the cost grows with the library.
        // With no folder given, the packaged designs count as known too.
        for (const fs::path& path : ListAll(folder)) {
            std::unique_ptr<ShipBlueprint> known;
            if (TryLoad(path, known) && known->ContentEquals(*design)) return std::nullopt;
        }
        const std::string base = DesignName::FromOutside(design->Name);
        const std::optional<std::string> name = FreeName(base, folder);
        if (!name) {
            Engine::Log::Warning("Could not keep the opponent's design: every name from \"" + base + "\" to \"" + base +
                                 " (" + std::to_string(LastNumber) + ")\" is taken.");
            return std::nullopt;
        }
        // The caller's design is const and keeps its name; only the clone gets the numbered one.
        auto copy = design->Clone();
        copy->Name = *name;
        return Save(*copy, folder);
    } catch (const FileError& e) {
        Engine::Log::Warning(std::string("Could not keep the opponent's design: ") + e.what());
        return std::nullopt;
    } catch (const fs::filesystem_error& e) {
        // FileError and filesystem_error do not derive from each other, so each has its own
        // handler with the same result.
        Engine::Log::Warning(std::string("Could not keep the opponent's design: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace Tessaron::Core
