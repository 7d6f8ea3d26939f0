#pragma once
// The player's ship designs on disk: one JSON design document per design, in "Ships" under
// the per-user data folder, plus the designs that ship with the game (read only, see
// BundledShips). A design's file name comes from its name through FileNameFor and nothing
// else, so no name can point a file outside its folder.
//
// A saved design is a player's work: a save goes through a temporary file renamed over the
// old one, a name that is taken is never reused by the numbered names, and file-system
// errors of loading, deleting and collecting come back as a false or empty result. Save
// alone throws (FileError), for the caller to show as "Could not save: " and the message.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "VoxelSystem/ShipBlueprint.h"

namespace Tessaron::Core {

struct ShipLibrary {
    ShipLibrary() = delete;

    static constexpr std::string_view FolderName = "Ships";
    static constexpr std::string_view Extension = ".json";
    // Characters (UTF-16 units) of a file name before the extension.
    static constexpr int MaxFileNameLength = 40;
    static constexpr std::string_view UnnamedFile = "Unnamed";
    // Numbered names run " (2)" to " (999)".
    static constexpr int FirstNumber = 2, LastNumber = 999;

    class FileError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    using Folder = std::optional<std::filesystem::path>;  // none: DefaultFolder()

    // The per-user data folder's "Ships": where designs are saved.
    static std::filesystem::path DefaultFolder();
    // The unpacked copy where the packaged folder is read by URL, else the packaged "Ships".
    static std::filesystem::path BundledFolder();

    // Every "*.json" file of the folder (the extension in any case), sorted by path
    // ignoring ASCII case; empty when the folder does not exist. A folder that cannot be
    // read gives what was listed before the error, with a warning.
    static std::vector<std::filesystem::path> List(const Folder& folder);
    // For a folder, List. For none, the player's files plus the packaged ones whose file
    // name (ignoring case) the player has not used, all sorted by file name ignoring case:
    // a player's design hides a packaged one of the same file name.
    static std::vector<std::filesystem::path> ListAll(const Folder& folder);

    // The name trimmed; its letters and digits (any script), "-" and "_" kept and each
    // space made "_", up to 40 characters; "Unnamed" when nothing is left; ".json" added.
    static std::string FileNameFor(std::string_view name);
    static std::filesystem::path PathFor(std::string_view name, const Folder& folder);
    static bool Exists(std::string_view name, const Folder& folder);

    // Writes the design's document to PathFor(its name), creating the folder when needed and
    // replacing any file there whole. Throws FileError with a plain message on failure; the
    // previous file is then untouched.
    static std::filesystem::path Save(const VoxelSystem::ShipBlueprint& design, const Folder& folder);
    // False with no design when the file is missing, unreadable or not a design document, or
    // its design spans more than ShipBlueprint::MaxGridSpan. A loaded name came from a file:
    // it is cleaned with DesignName::FromOutside.
    static bool TryLoad(const std::filesystem::path& path, std::unique_ptr<VoxelSystem::ShipBlueprint>& design);
    // Deletes the design file of that name; false when there is none or it cannot be deleted.
    static bool Delete(std::string_view name, const Folder& folder);
    // The player's own designs by name. Different names can share a file name ("Red.Baron"
    // and "RedBaron" both give RedBaron.json), so a design's own file is the one whose
    // document holds that very name (ends trimmed): PathFor(name) when it does, else the
    // first listed file that does; none when no file holds it.
    static std::optional<std::filesystem::path> FileOf(std::string_view name, const Folder& folder);
    // Saves over the design's own file; without one, at PathFor(its name) when nothing is
    // there, else at the first free numbered file name (" (2)" ... " (999)"), so the design
    // of another name keeps its file. The design's name is kept as it is. Throws FileError.
    static std::filesystem::path SaveOwn(const VoxelSystem::ShipBlueprint& design, const Folder& folder);
    // Deletes the design's own file only; false when there is none or it cannot be deleted.
    static bool DeleteOwn(std::string_view name, const Folder& folder);

    // Keeps a copy of a design flown against us: none for a missing or empty design, for
    // one whose cells some listed design already holds (names ignored), when every numbered
    // name is taken, or on any file-system error; otherwise the new file's path. The copy is
    // named with DesignName::FromOutside, numbered when that name's file exists.
    static std::optional<std::filesystem::path> SaveCollected(const VoxelSystem::ShipBlueprint* design,
                                                              const Folder& folder);
    // The first of base, "base (2)" ... "base (999)" with no file in the folder; none when
    // all are taken (a taken file is never overwritten).
    static std::optional<std::string> FreeName(const std::string& base, const Folder& folder);
};

}  // namespace Tessaron::Core
