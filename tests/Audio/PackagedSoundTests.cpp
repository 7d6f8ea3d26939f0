// The recorded sets the build renders into the packaged folder: with them every cue of the
// game sounds, each from its set or from the synthesiser, and the render is the same bytes
// every time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Audio/ChipSfx.h"
#include "Audio/ChipSynth.h"
#include "Audio/GameAudio.h"
#include "Audio/ShipAudio.h"
#include "Audio/SoundLibrary.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Platform/Paths.h"
#include "Support/ChildProcess.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Tessaron::Core::ChipSfx;
using Tessaron::Core::GameAudio;
using Tessaron::Core::SoundLibrary;
using Tessaron::Dynamics::SoundCue;
using Tessaron::VoxelSystem::VoxelType;
namespace fs = std::filesystem;

namespace {

// The test renders at this rate and also expects it as the frequency of each packaged clip.
constexpr int Rate = Core::ChipSynth::SampleRate;

// Selects how the test sets a cue off and how it finds the clip: Recorded and Sweep go through
// Play and LastCueClip, while the other three are triggered by their own game call or event and
// found by clip name.
enum class Source { Recorded, Sweep, Pickup, ShieldOn, ShieldHit };

// The pickup field is read only for Source::Pickup rows; the Shell default in the other rows has
// no effect.
struct CueCase {
    SoundCue cue;
    Source source;
    VoxelType pickup = VoxelType::Shell;
};

// Every cue of the game and where its sound comes from once the build's sets are in place.
const CueCase Cues[] = {
    {SoundCue::Impact, Source::Recorded},
    {SoundCue::VoxelPop, Source::Recorded},
    {SoundCue::DebrisPop, Source::Recorded},
    {SoundCue::CrewBreach, Source::Recorded},
    {SoundCue::ExplosionEnergy, Source::Recorded},
    {SoundCue::ExplosionWeapon, Source::Recorded},
    {SoundCue::ExplosionCore, Source::Recorded},
    {SoundCue::ShipDestroyed, Source::Recorded},
    {SoundCue::ChunkSevered, Source::Recorded},
    {SoundCue::SignalLost, Source::Recorded},
    {SoundCue::PickupEnergy, Source::Pickup, VoxelType::Energy},
    {SoundCue::PickupGraft, Source::Pickup, VoxelType::Weapon},
    {SoundCue::PickupCrew, Source::Pickup, VoxelType::Crew},
    {SoundCue::PickupCore, Source::Pickup, VoxelType::Core},
    {SoundCue::UiClick, Source::Recorded},
    {SoundCue::UiSelect, Source::Recorded},
    {SoundCue::UiPlace, Source::Recorded},
    {SoundCue::UiRefuse, Source::Recorded},
    {SoundCue::UiBack, Source::Recorded},
    {SoundCue::UiLaunch, Source::Recorded},
    {SoundCue::RoundStart, Source::Recorded},
    {SoundCue::ExplosionThruster, Source::Recorded},
    {SoundCue::UfoLaser, Source::Recorded},
    {SoundCue::UfoArrive, Source::Recorded},
    {SoundCue::ShieldOn, Source::ShieldOn},
    {SoundCue::ShieldHit, Source::ShieldHit},
    {SoundCue::SpecialMissile, Source::Sweep},
    {SoundCue::SpecialTracker, Source::Sweep},
    {SoundCue::SpecialBlink, Source::Sweep},
    {SoundCue::SpecialAegis, Source::Sweep},
    {SoundCue::SpecialDrones, Source::Sweep},
    {SoundCue::DroneLaser, Source::Sweep},
    {SoundCue::ShieldPulse, Source::Sweep},
    {SoundCue::ShieldDeflect, Source::Sweep},
    {SoundCue::MissileImpact, Source::Sweep},
    {SoundCue::ShieldSlice, Source::Recorded},
    {SoundCue::HullBreak, Source::Recorded},
    {SoundCue::PlanetGraze, Source::Recorded},
};
// A new cue without a row here stops the build. Only the number of rows is compared, so each cue
// must be listed exactly once.
static_assert(std::size(Cues) == Dynamics::SoundCueCount);

// A null clip counts as silence, so a missing clip fails the loudness checks instead of crashing
// them.
float Peak(const AudioClip* clip) { return clip ? Core::ChipSynth::Peak(clip->Samples()) : 0.0f; }

// The voice now sounding the clip, or null.
AudioSource* Sounding(const GameAudio& player, const AudioClip* clip) {
    // Cues may sound on either pool of voices, so both are searched. A voice that still holds the
    // clip but has stopped does not count.
    for (const auto* pool : {&player.MainVoices(), &player.PopVoices()})
        for (AudioSource* v : *pool)
            if (clip && v->Clip() == clip && v->IsPlaying()) return v;
    return nullptr;
}

// Looks a clip up by name for the cues that are not started through Play. It returns the clip,
// which the caller then passes to Sounding and Peak.
AudioClip* SoundingNamed(const GameAudio& player, const std::string& name) {
    for (const auto* pool : {&player.MainVoices(), &player.PopVoices()})
        for (AudioSource* v : *pool)
            if (v->Clip() && v->Clip()->Name() == name && v->IsPlaying()) return v->Clip();
    return nullptr;
}

using Files = std::map<std::string, std::string>;

// Every file under a folder by its relative path, with its bytes.
Files ReadTree(const fs::path& root) {
    Files files;
    std::error_code ec;
    // With the error code, a root that cannot be opened gives an empty map instead of an
    // exception. Two missing folders would therefore compare equal, so the caller first asserts
    // that its tree is not empty.
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // Keys are relative to the root, so trees rendered into different folders compare equal
        // when their names and bytes match.
        files[fs::relative(entry.path(), root).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Runs the renderer as a separate process, as the build would, and accepts only a started process
// whose wait of up to 120 seconds gives 0.
bool Render(const fs::path& folder) {
    Testing::ChildProcess render(TESSARON_SFX_RENDER_EXE, {folder.string()});
    return render.Started() && render.Wait(120.0) == 0;
}

}  // namespace

TEST(PackagedSounds, EveryCueSoundsWithTheBuildsRecordedSets) {
    Paths::OverridePackagedDataFolder(TESSARON_PACKAGED_DATA);
    SoundLibrary* library =
        SoundLibrary::LoadFolder((Paths::PackagedDataFolder() / SoundLibrary::SfxFolder).string());
    // The override is needed only for the load. It is reset before the first ASSERT, because a
    // failing ASSERT leaves the test at once and would keep the override for later tests.
    Paths::OverridePackagedDataFolder({});
    ASSERT_NE(library, nullptr) << "the build rendered no sets into " << TESSARON_PACKAGED_DATA;
    EXPECT_FALSE(library->thrusterLoop.Get()) << "the thruster keeps its synthesised loop";
    EXPECT_EQ(library->WeaponSet(1), nullptr) << "the shots keep their synthesised sounds";

    std::unique_ptr<Scene> scene = Scene::Load(nullptr);
    GameObject* go = scene->CreateObject("GameAudio");
    // The object stays inactive until the library is assigned, so the player already has its
    // recorded sets when it is activated.
    go->SetActive(false);
    GameAudio* player = go->AddComponent<GameAudio>();
    player->library = library;
    go->SetActive(true);
    // A surge shield of its own, for the rise that only a surge makes.
    auto* shield = scene->CreateObject("Shield")->AddComponent<Dynamics::EnergyShield>();
    scene->RunFrame(0.5f);

    for (const CueCase& c : Cues) {
        SCOPED_TRACE(SoundLibrary::CueName(c.cue));
        // Past every interval and the launch guard, with every earlier sound over.
        scene->RunFrame(2.5f);
        // A set is expected for every cue, even one with no recording. HasCue is what tells the
        // two kinds apart.
        const Core::SoundSet* set = library->Cue(c.cue);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(player->HasCue(c.cue), c.source == Source::Recorded)
            << "a recorded set exactly where the synthesiser has nothing";
        AudioClip* heard = nullptr;
        switch (c.source) {
            case Source::Recorded:
                ASSERT_TRUE(player->Play(c.cue));
                heard = player->LastCueClip();
                ASSERT_NE(heard, nullptr);
                // Any clip of the set will do, since a set can hold several and the test does not
                // fix which one is picked.
                EXPECT_NE(std::find_if(set->clips.begin(), set->clips.end(), [&](const auto& h) { return h.Get() == heard; }),
                          set->clips.end());
                for (const auto& clip : set->clips) {
                    EXPECT_EQ(clip->Frequency(), Rate);
                    // Heard beside the quietest synthesised cue (a deflect, 0.8 at 0.35) and
                    // never louder than the synthesised clips themselves.
                    EXPECT_GE(Peak(clip.Get()), 0.2f);
                    EXPECT_LE(Peak(clip.Get()), ChipSfx::LoudestPeak + 1e-4f);
                }
                break;
            case Source::Sweep:
                ASSERT_TRUE(player->Play(c.cue));
                heard = player->LastCueClip();
                ASSERT_NE(heard, nullptr);
                EXPECT_EQ(heard->Name(), std::string("Synth_") + SoundLibrary::CueName(c.cue));
                break;
            case Source::Pickup:
                player->PlayPickup(c.pickup);
                // Weapon, Crew and Core pickups share one clip, and only Energy has its own. The
                // frame at the top of the loop matters here: if the previous pickup were still
                // sounding, its voice would satisfy the lookup for the next row.
                heard = SoundingNamed(*player, c.pickup == VoxelType::Energy ? "PickupEnergy" : "PickupWeapon");
                break;
            case Source::ShieldOn:
                shield->Activate();
                // The rise belongs to a surge only, so the test first makes sure that this
                // activation was one.
                ASSERT_TRUE(shield->IsSurge());
                heard = SoundingNamed(*player, "ShieldOn");
                // The shield is lowered again so that it does not stay up through the remaining
                // rows.
                shield->Deactivate();
                break;
            case Source::ShieldHit:
                // Raising the static event directly stands for a hit, so no shield or projectile
                // is needed. The arguments are a null shield and the origin.
                Dynamics::EnergyShield::OnAnyAbsorbed.Raise(nullptr, Vec3(0.0f));
                heard = SoundingNamed(*player, "ShieldHit");
                break;
        }
        // Exactly one play also shows that no earlier row set this cue off as a side effect.
        EXPECT_EQ(player->CuePlays(c.cue), 1);
        ASSERT_NE(heard, nullptr) << "nothing sounds for it";
        EXPECT_NE(Sounding(*player, heard), nullptr);
        EXPECT_GT(Peak(heard), 0.1f) << "a silent clip";
    }

    // The graze is held for its whole length by the ship's sound; its clip lasts that long.
    float volume = 0.0f;
    // PickCue chooses a clip and writes its volume to the second argument. The variable starts at
    // 0, so the later check for 1 shows that it was written.
    const AudioClip* graze = player->PickCue(SoundCue::PlanetGraze, volume);
    ASSERT_NE(graze, nullptr);
    EXPECT_GE(graze->Length(), Core::ShipAudio::GrazeSeconds);
    EXPECT_FLOAT_EQ(volume, 1.0f);
}

TEST(PackagedSounds, TheRenderIsTheSameBytesEveryTimeAndIsWhatTheBuildPackaged) {
    // The process id keeps test runs going on at the same time out of each other's folders;
    // anything left under the same name is removed first.
    const fs::path root = fs::temp_directory_path() / ("tessaron-sfx-" + std::to_string(::getpid()));
    fs::remove_all(root);
    ASSERT_TRUE(Render(root / "a"));
    ASSERT_TRUE(Render(root / "b"));
    const Files a = ReadTree(root / "a");
    ASSERT_FALSE(a.empty());
    // The two trees come from separate processes, so a match cannot come from state shared within
    // one run.
    EXPECT_TRUE(a == ReadTree(root / "b"));
    EXPECT_TRUE(a == ReadTree(fs::path(TESSARON_PACKAGED_DATA) / SoundLibrary::SfxFolder));

    // A second render over the first leaves no clip behind from a larger set, and leaves a
    // recording someone put beside its clips alone.
    const fs::path stale = root / "a" / "Impact" / "Impact_9.wav";
    const fs::path own = root / "a" / "Impact" / "Impact_Heavy.wav";
    std::ofstream(stale) << "left over";
    std::ofstream(own) << "kept";
    ASSERT_TRUE(Render(root / "a"));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(own));
    // The first snapshot has no such file, so it must go before the trees are compared. Equality
    // then shows that the second render restored the same set of files and bytes.
    fs::remove(own);
    EXPECT_TRUE(a == ReadTree(root / "a"));
    fs::remove_all(root);
}

// Renders straight from ChipSfx, without the packaged files, and walks all cue values, so a cue
// without a recording is checked too: it must give no clips.
TEST(PackagedSounds, EachRecordedClipIsShortOnTheGridAndStartsAndEndsSilent) {
    for (int i = 0; i < Dynamics::SoundCueCount; ++i) {
        const auto cue = static_cast<SoundCue>(i);
        SCOPED_TRACE(SoundLibrary::CueName(cue));
        const auto clips = ChipSfx::Render(cue, Rate);
        EXPECT_EQ(clips.empty(), !ChipSfx::IsRecorded(cue));
        if (clips.empty()) continue;
        // A second render in the same process must match sample for sample, so no state may carry
        // over from one call to the next.
        EXPECT_EQ(clips, ChipSfx::Render(cue, Rate));
        // The graze needs a longer limit because its clip must cover GrazeSeconds; the extra 0.05
        // s leaves room for a slightly longer clip.
        const float longest = cue == SoundCue::PlanetGraze ? Core::ShipAudio::GrazeSeconds + 0.05f : 1.3f;
        for (size_t n = 0; n < clips.size(); ++n) {
            const auto& clip = clips[n];
            SCOPED_TRACE(n);
            ASSERT_GE(clip.size(), 2u);
            // Sample count divided by rate gives seconds: at the 1.3 s limit a clip may hold at
            // most 1.3 * Rate samples.
            EXPECT_LE(static_cast<float>(clip.size()) / Rate, longest);
            EXPECT_EQ(clip.front(), 0.0f);
            EXPECT_EQ(clip.back(), 0.0f) << "would click where it stops";
            // The chip grid: 24 steps each way of the clip's own full scale.
            std::set<float> levels(clip.begin(), clip.end());
            // 24 steps up, 24 down and zero make 49 possible levels. The lower bound of 5 rules
            // out a clip that is silent or nearly flat.
            EXPECT_LE(levels.size(), 49u);
            EXPECT_GE(levels.size(), 5u);
            // Each clip is compared with the ones before it, so every pair is checked once: clip 2
            // against 0 and 1, clip 0 against none.
            for (size_t m = 0; m < n; ++m) EXPECT_NE(clip, clips[m]) << "two clips of a set alike";
        }
    }
    // A rate of zero must give an empty result even for a cue that is recorded.
    EXPECT_TRUE(ChipSfx::Render(SoundCue::Impact, 0).empty());
}
