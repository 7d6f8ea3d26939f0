// The Shipyard's file operations: the saved-design list that joins the roster, the build grid's
// save, load and delete, and keeping a set's survivor. File errors become status lines.
#include <cctype>

#include "Engine/Platform/Text.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Match/ShipLibrary.h"
#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/ShipPresets.h"

namespace Tessaron::Core {

using VoxelSystem::ShipBlueprint;

namespace {
// Equal length is checked first, so the loop can index both strings with one counter. The casts
// matter: std::tolower is undefined for negative values other than EOF, which a plain char above
// 127 can become.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}
}  // namespace

// Rebuilds saved_ from disk, so pointers to the old designs do not survive a call. Files that fail
// to load, or that hold no cells, are skipped without a message.
void ShipChooser::RefreshSaved() {
    saved_.clear();
    for (const auto& path : ShipLibrary::ListAll(SaveFolder)) {
        std::unique_ptr<ShipBlueprint> design;
        if (ShipLibrary::TryLoad(path, design) && design && design->Count() > 0) saved_.push_back(std::move(design));
    }
    // The new list may be shorter. With 3 designs left, a pick at index 3 falls back to -1 while
    // one at 2 stays.
    for (Pick& pick : picks_)
        if (pick.savedIndex >= static_cast<int>(saved_.size())) pick.savedIndex = -1;
}

std::optional<std::filesystem::path> ShipChooser::SaveDesign() {
    if (!assembly_) return std::nullopt;
    // A design named after a class would stand for the built-in one.
    const std::string trimmed = Engine::Text::Trim(assembly_->Blueprint().Name);
    // With a class named "Alpha", a design called " alpha " becomes "Alpha Custom". The rename
    // acts on the design in the grid before the write, so it stands even if the save then fails.
    for (VoxelSystem::ShipArchetype archetype : VoxelSystem::ShipPresets::All) {
        const std::string className = VoxelSystem::ArchetypeName(archetype);
        if (SameIgnoringCase(trimmed, className)) assembly_->Rename(className + " Custom");
    }
    try {
        // Never over the file of a design of another name that shares the file name.
        auto path = ShipLibrary::SaveOwn(assembly_->Blueprint(), SaveFolder);
        statusMessage_ = "Saved " + path.filename().string();
        RefreshSaved();
        return path;
    } catch (const ShipLibrary::FileError& error) {
        statusMessage_ = std::string("Could not save: ") + error.what();
        return std::nullopt;
    }
}

const ShipBlueprint* ShipChooser::SurvivorOf(int pilot) {
    MatchManager* m = FindMatch();
    return m ? m->GetSurvivor(pilot) : nullptr;
}

std::optional<std::filesystem::path> ShipChooser::SaveSurvivor(int pilot) {
    const ShipBlueprint* survivor = SurvivorOf(pilot);
    if (!survivor) return std::nullopt;
    auto copy = survivor->Clone();
    try {
        // Every number taken: keep the files and report the failure rather than replace one.
        const std::optional<std::string> name = ShipLibrary::FreeName(copy->Name, SaveFolder);
        // Thrown inside the try so that the catch below words this failure like a failed write.
        if (!name) throw ShipLibrary::FileError("every name for " + copy->Name + " is taken");
        copy->Name = *name;
        auto path = ShipLibrary::Save(*copy, SaveFolder);
        statusMessage_ = "Saved " + path.filename().string();
        // The survivor is cleared only once its copy is on disk; a failed save throws past this
        // line and leaves it to be saved again.
        if (MatchManager* m = Match()) m->ClearSurvivor(pilot);
        RefreshSaved();
        return path;
    } catch (const ShipLibrary::FileError& error) {
        statusMessage_ = std::string("Could not save: ") + error.what();
        return std::nullopt;
    }
}

bool ShipChooser::DeleteDesign() {
    if (!assembly_) return false;
    // Copied, not referenced, because the status line needs the name after the delete.
    const std::string name = assembly_->Blueprint().Name;
    const bool deleted = ShipLibrary::DeleteOwn(name, SaveFolder);
    statusMessage_ = deleted ? "Deleted " + name : "No saved ship called " + name;
    RefreshSaved();
    return deleted;
}

// Asks for the name stored inside a document, not just for a file at the expected path, so one
// call may parse the whole folder.
bool ShipChooser::IsSavedName(const std::string& name) const { return ShipLibrary::FileOf(name, SaveFolder).has_value(); }

std::vector<std::filesystem::path> ShipChooser::ListDesigns() const { return ShipLibrary::List(SaveFolder); }

bool ShipChooser::LoadDesign(const std::filesystem::path& path) {
    // Load needs an assembly to load into. If the file then fails to load, Load is never reached
    // and the grid keeps its design.
    EnsureAssembly();
    std::unique_ptr<ShipBlueprint> design;
    if (ShipLibrary::TryLoad(path, design) && design) {
        assembly_->Load(*design);
        statusMessage_ = "Loaded " + design->Name;
        return true;
    }
    statusMessage_ = "Could not load " + path.filename().string();
    return false;
}

}  // namespace Tessaron::Core
