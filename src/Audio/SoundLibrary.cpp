/*
 * Loads recorded clips from a folder tree into sets and looks them up by cue or by weapon stack
 * depth. LoadFolder reads one subfolder per set and keeps the empty ones, so a position in a list
 * still stands for a depth or a cue value. The lookups return a set, and its Pick draws a clip
 * with the generator that AudioRandom exposes.
 */
#include "Audio/SoundLibrary.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <system_error>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Core {

using Dynamics::SoundCue;

namespace {

constexpr int32_t AudioSeed = 0x50554e44;
Engine::EffectRandom g_random(AudioSeed);

void ReseedAudioRandom() { g_random.Reseed(AudioSeed); }
TESSARON_BEFORE_SCENE(ReseedAudioRandom);

// Indexed by cue value, so the order must match the enum. FolderFor builds folder names from these
// strings, so renaming one also changes which folder is read.
constexpr const char* CueNames[Dynamics::SoundCueCount] = {
    "Impact",         "VoxelPop",       "DebrisPop",      "CrewBreach",     "ExplosionEnergy",
    "ExplosionWeapon", "ExplosionCore", "ShipDestroyed",  "ChunkSevered",   "SignalLost",
    "PickupEnergy",   "PickupGraft",    "PickupCrew",     "PickupCore",     "UiClick",
    "UiSelect",       "UiPlace",        "UiRefuse",       "UiBack",         "UiLaunch",
    "RoundStart",     "ExplosionThruster", "UfoLaser",    "UfoArrive",      "ShieldOn",
    "ShieldHit",      "SpecialMissile", "SpecialTracker", "SpecialBlink",   "SpecialAegis",
    "SpecialDrones",  "DroneLaser",     "ShieldPulse",    "ShieldDeflect",  "MissileImpact",
    "ShieldSlice",    "HullBreak",      "PlanetGraze",
};

// The wave files of one folder as one set, in name order; an empty set when there are none.
SoundSet ReadSet(const std::filesystem::path& folder, const std::string& name) {
    SoundSet set;
    set.name = name;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return set;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string ext = entry.path().extension().string();
        // Lower-casing the extension lets "SHOT.WAV" pass the test below; the cast to unsigned
        // char keeps tolower defined for bytes above 127.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file(ec) && ext == ".wav") files.push_back(entry.path());
    }
    // Directory iteration has no guaranteed order; sorting makes a random index mean the same clip
    // on each run and fixes which file is first for the thruster loop.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        Engine::AudioClip* clip = Engine::AudioClip::FromFile(file.stem().string(), file.string());
        // A clip that fails to load is destroyed here, so the set holds only clips that loaded.
        if (clip->LoadAudioData())
            set.clips.emplace_back(clip);
        else
            Engine::Object::DestroyImmediate(clip);
    }
    return set;
}

}  // namespace

Engine::EffectRandom& AudioRandom() { return g_random; }

bool SoundSet::HasClips() const {
    return std::any_of(clips.begin(), clips.end(), [](const auto& c) { return c.Get() != nullptr; });
}

Engine::AudioClip* SoundSet::Pick() const {
    if (clips.empty()) return nullptr;
    // The size is passed as the upper bound, so Range must exclude it. The result can still be
    // null if the handle's clip is gone.
    return clips[static_cast<size_t>(AudioRandom().Range(0, static_cast<int>(clips.size())))].Get();
}

SoundLibrary* SoundLibrary::Create(std::string name) {
    return Engine::Assets::Adopt(std::make_unique<SoundLibrary>(std::move(name)));
}

SoundLibrary* SoundLibrary::LoadFolder(const std::string& folder) {
    const std::filesystem::path root(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return nullptr;
    SoundLibrary* library = Create(root.filename().string());
    bool any = false;
    for (int depth = 1; depth <= WeaponDepths; ++depth) {
        // Pushed even when empty: depth 3 must land at index 2 whether or not the folders before
        // it exist.
        library->weaponsByDepth.push_back(ReadSet(root / WeaponFolder(depth), WeaponFolder(depth)));
        any = any || library->weaponsByDepth.back().HasClips();
    }
    SoundSet loop = ReadSet(root / ThrusterFolder, ThrusterFolder);
    if (loop.HasClips()) {
        library->thrusterLoop = loop.clips.front();
        any = true;
    }
    for (int i = 0; i < CueCount; ++i) {
        const auto cue = static_cast<SoundCue>(i);
        library->cues.push_back(ReadSet(root / FolderFor(cue), FolderFor(cue)));
        any = any || library->cues.back().HasClips();
    }
    if (any) return library;
    // Nothing was found, so the library that Create already handed to the assets is destroyed
    // before returning null.
    Engine::Object::DestroyImmediate(library);
    return nullptr;
}

// Null means no slot for this cue. A slot filled by LoadFolder has a name, so it is returned even
// without clips, and callers still need HasClips.
const SoundSet* SoundLibrary::Cue(SoundCue cue) const {
    const int i = static_cast<int>(cue);
    if (i < 0 || i >= static_cast<int>(cues.size())) return nullptr;
    const SoundSet& set = cues[static_cast<size_t>(i)];
    // An empty slot: nothing authored there at all.
    if (set.clips.empty() && set.name.empty()) return nullptr;
    return &set;
}

// With 6 sets, depth 3 gives index 2, depth 9 is capped to 5, and depth 0 or less gives 0; with no
// sets the result is -1.
int SoundLibrary::WeaponSetIndex(int depth, int count) {
    if (count <= 0) return -1;
    if (depth <= 0) return 0;
    return std::min(depth, count) - 1;
}

const SoundSet* SoundLibrary::WeaponSet(int depth) const {
    const int count = static_cast<int>(weaponsByDepth.size());
    const int start = WeaponSetIndex(depth, count);
    if (start < 0) return nullptr;
    // A shallower recording is preferred to a deeper one.
    for (int i = start; i >= 0; --i)
        if (weaponsByDepth[static_cast<size_t>(i)].HasClips()) return &weaponsByDepth[static_cast<size_t>(i)];
    // Reached only when no set from the start down has clips. With clips only at depths 2 and 5,
    // depth 4 gets depth 2, and depth 1 gets depth 2 through this loop.
    for (int i = start + 1; i < count; ++i)
        if (weaponsByDepth[static_cast<size_t>(i)].HasClips()) return &weaponsByDepth[static_cast<size_t>(i)];
    return nullptr;
}

const char* SoundLibrary::CueName(SoundCue cue) {
    const int i = static_cast<int>(cue);
    return i >= 0 && i < CueCount ? CueNames[i] : "";
}

std::string SoundLibrary::FolderFor(SoundCue cue) {
    std::string out;
    const std::string name = CueName(cue);
    for (size_t i = 0; i < name.size(); ++i) {
        // Puts an underscore before each capital but the first: "UiClick" becomes "Ui_Click".
        if (i > 0 && std::isupper(static_cast<unsigned char>(name[i]))) out += '_';
        out += name[i];
    }
    return out;
}

std::string SoundLibrary::WeaponFolder(int depth) { return WeaponFolderPrefix + std::to_string(depth); }

}  // namespace Tessaron::Core
