// The sound library: which recorded set a stack depth plays, the cue sets a short library
// lacks, the authoring folder names, and reading the authoring layout from disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Audio/ChipSynth.h"
#include "Audio/GameAudio.h"
#include "Audio/SoundLibrary.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/WaveFile.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"

using namespace Tessaron;
using Tessaron::Core::SoundLibrary;
using Tessaron::Core::SoundSet;
using Tessaron::Dynamics::SoundCue;
namespace fs = std::filesystem;

namespace {

// Each clip carries the name of its set, so a test can tell which set was chosen. With zero clips
// the set still has a name but counts as empty.
SoundSet SetWith(int clips, const std::string& name) {
    SoundSet set;
    set.name = name;
    for (int i = 0; i < clips; ++i)
        set.clips.emplace_back(Core::ChipSynth::ToClip(name, Core::ChipSynth::RenderPickup(0.0f, 22050), 22050));
    return set;
}

// Covers the search in both directions: down from the depth asked for to the nearest set with
// clips, and up to a deeper one only when nothing shallower has any.
TEST(SoundLibrary, AStackDepthPlaysTheNearestShallowerRecordingFirst) {
    auto* gap = SoundLibrary::Create();  // sets for depths 1, 2 and 4; 3 empty
    // Index 0 holds depth 1, so the empty third entry is the gap at depth 3.
    gap->weaponsByDepth = {SetWith(1, "1"), SetWith(1, "2"), SetWith(0, "3"), SetWith(1, "4")};
    auto* deep = SoundLibrary::Create();  // only depth 3 has clips
    deep->weaponsByDepth = {SetWith(0, "1"), SetWith(0, "2"), SetWith(1, "3")};
    auto* none = SoundLibrary::Create();
    struct Case {
        const SoundLibrary* library;
        int depth;
        const char* set;  // null: none
    };
    // Depth 3 falls back to 2, depth 9 is brought down to the last set, and 0 or less is raised to
    // the first. In the second library depth 1 has nothing at or below it and so climbs to 3.
    const Case cases[] = {{gap, 3, "2"}, {gap, 9, "4"}, {gap, 0, "1"}, {gap, -4, "1"}, {gap, 4, "4"},
                          {deep, 1, "3"}, {deep, 7, "3"}, {none, 1, nullptr}};
    for (const Case& c : cases) {
        const SoundSet* set = c.library->WeaponSet(c.depth);
        if (!c.set) {
            EXPECT_EQ(set, nullptr) << c.depth;
            continue;
        }
        // Stops the test here on null, since the name is read from the set on the next line.
        ASSERT_NE(set, nullptr) << c.depth;
        EXPECT_EQ(set->name, c.set) << c.depth;
    }
    // The index is the depth less one, held between 0 and the count less one: of 6 sets, depth 9
    // gives 5 and depth 3 gives 2. With no sets there is no valid index, hence -1.
    EXPECT_EQ(SoundLibrary::WeaponSetIndex(5, 0), -1);
    EXPECT_EQ(SoundLibrary::WeaponSetIndex(0, 6), 0);
    EXPECT_EQ(SoundLibrary::WeaponSetIndex(9, 6), 5);
    EXPECT_EQ(SoundLibrary::WeaponSetIndex(3, 6), 2);
}

TEST(SoundLibrary, CueSetsPastTheEndOrEmptyAreAbsent) {
    auto* library = SoundLibrary::Create();
    // Shorter than the 38 cues there are, so the last eight have no slot. A lookup has to check
    // the size before it indexes.
    library->cues.resize(30);
    library->cues[3] = SetWith(1, "Crew_Breach");
    EXPECT_EQ(library->Cue(SoundCue::PlanetGraze), nullptr) << "past the end of 30 sets";
    EXPECT_EQ(library->Cue(SoundCue::Impact), nullptr) << "an empty slot";
    // A negative value must be turned away as well, not only one past the end.
    EXPECT_EQ(library->Cue(static_cast<SoundCue>(-1)), nullptr);
    ASSERT_NE(library->Cue(SoundCue::CrewBreach), nullptr);
    EXPECT_TRUE(library->Cue(SoundCue::CrewBreach)->HasClips());
    EXPECT_EQ(SoundSet{}.Pick(), nullptr);

    auto scene = Engine::Scene::Load(nullptr);
    auto* player = scene->CreateObject("GameAudio")->AddComponent<Core::GameAudio>();
    // The player has to give the same answers as the library it was handed.
    player->SetLibrary(library);
    EXPECT_FALSE(player->HasCue(SoundCue::PlanetGraze));
    EXPECT_TRUE(player->HasCue(SoundCue::CrewBreach));
}

// An underscore goes before each capital except the first. The folders on disk must match these
// names exactly, or their recordings are not found.
TEST(SoundLibrary, AuthoringFolderNames) {
    struct Case {
        SoundCue cue;
        const char* folder;
    };
    const Case cases[] = {{SoundCue::VoxelPop, "Voxel_Pop"},
                          {SoundCue::UiClick, "Ui_Click"},
                          {SoundCue::ExplosionEnergy, "Explosion_Energy"},
                          {SoundCue::PlanetGraze, "Planet_Graze"},
                          {SoundCue::Impact, "Impact"}};
    for (const Case& c : cases) EXPECT_EQ(SoundLibrary::FolderFor(c.cue), c.folder);
    EXPECT_EQ(SoundLibrary::WeaponFolder(3), "Weapon_3");
    // Fixes the number of cues, so adding or removing one means changing this line too.
    EXPECT_EQ(SoundLibrary::CueCount, 38);
}

TEST(SoundLibrary, ReadsTheAuthoringLayoutAndSkipsWhatIsNotASound) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("tessaron-sfx-" + std::to_string(::getpid()));
    // Leftovers under the same name would add clips to the counts below.
    fs::remove_all(root);
    auto write = [&](const fs::path& file, const std::vector<uint8_t>& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const auto wave = Engine::WaveFile::EncodeMono16(Core::ChipSynth::RenderPickup(1.0f, 22050), 22050);
    // Written as b, then a, while a is expected first below: the clips are ordered by name and not
    // by when they were created.
    write(root / "Weapon_2" / "b.wav", wave);
    write(root / "Weapon_2" / "a.wav", wave);
    write(root / "Thruster_Loop" / "loop.wav", wave);
    // The upper-case ending must be accepted like the lower-case one.
    write(root / "Voxel_Pop" / "pop.WAV", wave);
    // Starts with the right tag but ends within the header, so it passes by name and is dropped on
    // decoding.
    write(root / "Voxel_Pop" / "broken.wav", {'R', 'I', 'F', 'F', 1, 2});
    write(root / "Voxel_Pop" / "notes.txt", {'x'});

    EXPECT_EQ(SoundLibrary::LoadFolder((root / "absent").string()), nullptr);
    SoundLibrary* library = SoundLibrary::LoadFolder(root.string());
    ASSERT_NE(library, nullptr);
    // All six depths get an entry though only one folder exists, which keeps index and depth in
    // step: Weapon_2 is at index 1.
    ASSERT_EQ(library->weaponsByDepth.size(), 6u);
    ASSERT_EQ(library->weaponsByDepth[1].clips.size(), 2u);
    EXPECT_EQ(library->weaponsByDepth[1].clips[0]->Name(), "a");
    // Depth 1 has no clips and nothing shallower, so the search climbs to depth 2.
    EXPECT_EQ(library->WeaponSet(1), &library->weaponsByDepth[1]);
    ASSERT_NE(library->thrusterLoop.Get(), nullptr);
    EXPECT_EQ(library->thrusterLoop->Frequency(), 22050);
    ASSERT_NE(library->Cue(SoundCue::VoxelPop), nullptr);
    EXPECT_EQ(library->Cue(SoundCue::VoxelPop)->clips.size(), 1u) << "the broken file and the text left out";
    EXPECT_FALSE(library->Cue(SoundCue::Impact)->HasClips());
    fs::remove_all(root);
}

}  // namespace
