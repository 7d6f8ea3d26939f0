// The Shipyard's sounds and the music over a real match and Shipyard: which page change,
// pick, placement and launch makes which cue, and which track is heard when.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Audio/ChipSynth.h"
#include "Audio/GameAudio.h"
#include "Audio/MusicManager.h"
#include "Audio/UiAudio.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/WaveFile.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Service.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Paths.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Match/ShipTemplate.h"
#include "Match/ShipyardScreens.h"
#include "Support/ScratchDataFolders.h"
#include "VoxelSystem/ShipPresets.h"

using namespace Tessaron;
using namespace Tessaron::Core;
using namespace Tessaron::Engine;
using Tessaron::Dynamics::SoundCue;
namespace fs = std::filesystem;

namespace {

// Answers yes for whichever object asks, so a chooser opens on the title and passes through the
// lobby before it reaches the Shipyard. The tests assert that sequence before they count any
// sound.
class TitleAndLobby final : public ShipyardScreens {
public:
    bool HasTitle(const GameObject&) const override { return true; }
    bool HasLobby(const GameObject&) const override { return true; }
    void ReleaseTextFocus() override {}
};

// The sample rate goes in twice, once to render and once to label the clip, and the two must agree
// or the loop would run at the wrong speed. What it sounds like does not matter here: the tests
// look at levels, load states and playback only.
AudioClip* Loop(const std::string& name) {
    return ChipSynth::ToClip(name, ChipSynth::RenderThrusterLoop(22050), 22050);
}

class ShipyardSound : public ::testing::Test {
protected:
    // Destroys the scene while the scratch folders and the screens service still exist, since
    // members are torn down only after this. The raw component pointers dangle from here on.
    void TearDown() override { scene.reset(); }
    // Builds the scene and runs one frame, so each test begins with its components started. A test
    // may hand in its own battle clip, as the one that loads from disk does; null gives a
    // synthesized loop.
    void Load(AudioClip* battleClip = nullptr) {
        scene = Scene::Load(nullptr);
        scene->CreateObject("GravityWell")->AddComponent<Dynamics::GravityWell>();
        scene->CreateObject("DebrisPool")->AddComponent<Dynamics::DebrisPool>();
        player = scene->CreateObject("GameAudio")->AddComponent<GameAudio>();
        GameObject* musicObject = scene->CreateObject("Music");
        // Kept inactive until its three clips are set, so that the component first becomes active
        // with them in place.
        musicObject->SetActive(false);
        music = musicObject->AddComponent<MusicManager>();
        music->menuClip = Loop("Menu");
        music->battleClip = battleClip ? battleClip : Loop("Battle");
        music->introClip = Loop("Intro");
        musicObject->SetActive(true);
        match = scene->CreateObject("MatchManager")->AddComponent<MatchManager>();
        match->Configure(ShipTemplate::Standard(), nullptr);
        // Has to be set before the first frame below: the tests expect the match to wait in Setup
        // until the chooser launches it.
        match->startOnPlay = false;
        GameObject* shipyard = scene->CreateObject("Shipyard");
        chooser = shipyard->AddComponent<ShipChooser>();
        chooser->aiByDefault = {true, true};
        ui = shipyard->AddComponent<UiAudio>();
        scene->RunFrame(0.02f);
    }
    // Steps the scene through at least the given time. The small tolerance keeps rounding in the
    // running sum from adding a frame: 0.75 s in steps of 0.25 runs at t = 0, 0.25 and 0.5, then
    // stops because 0.75 is not below 0.7499.
    void Frames(float seconds, float step = 0.05f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += step) scene->RunFrame(step);
    }
    // Counts since Load, never reset in between, so the numbers expected in a test are running
    // totals.
    int Plays(SoundCue cue) const { return player->CuePlays(cue); }

    TitleAndLobby screens;
    // Declared after the screens it publishes. Members are destroyed in reverse order, so the
    // registration ends before its object does.
    Service<ShipyardScreens>::Scope withScreens{&screens};
    Testing::ScratchDataFolders folders;
    // Refers into the folders object, which therefore has to be declared first.
    const fs::path& root = folders.Root();
    std::unique_ptr<Scene> scene;
    // This pointer and those below belong to the scene and are valid only between Load and
    // TearDown.
    GameAudio* player = nullptr;
    MusicManager* music = nullptr;
    MatchManager* match = nullptr;
    ShipChooser* chooser = nullptr;
    UiAudio* ui = nullptr;
};

// Walks the chooser through its pages in one sitting. As the counts add up, moving or inserting a
// step changes the totals expected by the steps after it.
TEST_F(ShipyardSound, EachPageChangePickPlacementAndLaunchMakesItsCue) {
    Load();
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Title);
    chooser->LeaveTitle();
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Lobby);
    chooser->EnterShipYard();
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Chooser);
    for (SoundCue cue : {SoundCue::UiClick, SoundCue::UiBack, SoundCue::UiSelect}) EXPECT_EQ(Plays(cue), 0) << "title, lobby, Shipyard: quiet";

    chooser->SelectPreset(0, VoxelSystem::ShipArchetype::Dart);
    EXPECT_EQ(Plays(SoundCue::UiSelect), 1);

    chooser->OpenAssembly(1);
    EXPECT_EQ(Plays(SoundCue::UiClick), 1);
    ASSERT_EQ(ui->ListenedAssembly(), chooser->Assembly());
    // Clearing the grid is heard as a placement, so no voxel has to be placed to get this cue.
    chooser->Assembly()->Clear();
    EXPECT_EQ(Plays(SoundCue::UiPlace), 1);
    Frames(0.05f);
    // Raises the refusal event by hand, which tests the listener without having to set up an
    // illegal placement.
    chooser->Assembly()->OnRefused.Raise();
    EXPECT_EQ(Plays(SoundCue::UiRefuse), 1);
    chooser->SelectPreset(0, VoxelSystem::ShipArchetype::Dart);
    EXPECT_EQ(Plays(SoundCue::UiSelect), 1) << "no pick sound while the build grid is open";
    chooser->CloseAssembly();
    EXPECT_EQ(Plays(SoundCue::UiClick), 2);
    // Gives the second side its ship once the grid is closed, ahead of the launch.
    chooser->SelectPreset(1, VoxelSystem::ShipArchetype::Dart);

    ASSERT_TRUE(chooser->Launch());
    EXPECT_EQ(Plays(SoundCue::UiLaunch), 1);
    EXPECT_TRUE(ui->Launched());
    // No frame has run since the launch, so the round start falls inside the guard and is refused,
    // and a refused cue is not counted.
    EXPECT_EQ(Plays(SoundCue::RoundStart), 0) << "within a second of the launch sound";
    EXPECT_EQ(Plays(SoundCue::UiBack), 0);

    // Back from the match to the Shipyard after a launch.
    chooser->ShowLobby("");
    // The same page is reached, but from the lobby, so the back cue must stay silent. Only the
    // return from a match further down may raise it.
    chooser->EnterShipYard();
    EXPECT_EQ(Plays(SoundCue::UiBack), 0) << "from the lobby, not from the match";
    ASSERT_TRUE(chooser->Launch());
    // Runs 24 frames, after which the chooser must be hidden. Without that the next opening would
    // not count as coming back from the match.
    Frames(1.2f);
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Hidden);
    match->ReturnToSetup();
    chooser->Open();
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Chooser);
    EXPECT_EQ(Plays(SoundCue::UiBack), 1);
}

// Follows the target, which switches at once, and the levels, which need 1.5 s to catch up with
// it.
TEST_F(ShipyardSound, TheMusicFollowsTheTitleTheShipyardAndTheFight) {
    Load();
    EXPECT_EQ(music->Target(), MusicTrack::Intro);
    Frames(1.5f);
    EXPECT_EQ(music->IntroLevel(), 1.0f);
    EXPECT_TRUE(music->IsIntroPlaying());

    chooser->LeaveTitle();  // to the lobby: the menu track, crossing over 1.5 s
    EXPECT_EQ(music->Target(), MusicTrack::Menu);
    // Each 0.25 s step moves a level by 0.25 / 1.5, a sixth, so three steps bring the falling and
    // the rising track to one half together. Three more finish the crossing.
    Frames(0.75f, 0.25f);
    EXPECT_NEAR(music->IntroLevel(), 0.5f, 1e-5f);
    EXPECT_NEAR(music->MenuLevel(), 0.5f, 1e-5f);
    Frames(0.75f, 0.25f);
    // Exact comparison is fine at the ends, because a fade lands on 0 or 1 instead of stopping
    // just short.
    EXPECT_EQ(music->IntroLevel(), 0.0f);
    EXPECT_EQ(music->MenuLevel(), 1.0f);
    EXPECT_FALSE(music->IsIntroPlaying());
    EXPECT_TRUE(music->IsMenuPlaying());

    chooser->EnterShipYard();
    chooser->SelectPreset(0, VoxelSystem::ShipArchetype::Dart);
    chooser->SelectPreset(1, VoxelSystem::ShipArchetype::Dart);
    ASSERT_TRUE(chooser->Launch());
    EXPECT_EQ(music->Target(), MusicTrack::Battle);
    // Paused, the fade still runs on real time.
    Time::SetTimeScale(0.0f);
    Frames(1.5f);
    // The scale is set through a static call and outlives this scene, so it is put back before
    // anything else runs.
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(music->BattleLevel(), 1.0f);
    EXPECT_EQ(music->MenuLevel(), 0.0f);
    EXPECT_FALSE(music->IsMenuPlaying());

    // Back to Setup: the menu track, which faded out, starts from its beginning.
    match->ReturnToSetup();
    EXPECT_EQ(music->Target(), MusicTrack::Menu);
    // The target changes with the match state, but playback is checked only after a frame has run.
    scene->RunFrame(0.02f);
    EXPECT_TRUE(music->IsMenuPlaying());
    EXPECT_LT(music->MenuSource()->Time(), 0.2f);
}

// Uses a real file, because a clip made from samples in memory would not begin unloaded.
TEST_F(ShipyardSound, ATrackWhoseDataIsNotLoadedStartsOnceItIsAtTheLevelReached) {
    const fs::path file = root / "battle.wav";
    const auto bytes = WaveFile::EncodeMono16(ChipSynth::RenderThrusterLoop(22050), 22050);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the clip is made from it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    AudioClip* battle = AudioClip::FromFile("Battle", file.string());
    ASSERT_EQ(battle->LoadState(), AudioDataLoadState::Unloaded);
    Load(battle);
    music->SetTarget(MusicTrack::Battle);
    // One long frame both requests the data and raises the level to 0.5 / 1.5, about 0.33. The
    // fade does not wait for the load.
    scene->RunFrame(0.5f);
    EXPECT_EQ(battle->LoadState(), AudioDataLoadState::Loaded) << "asked to load on the way up";
    EXPECT_NEAR(music->BattleLevel(), 0.5f / 1.5f, 0.02f);
    // The next frame starts the track at the level reached, not from silence: the level is near
    // 0.35, which times 0.55 gives a volume of about 0.19.
    scene->RunFrame(0.02f);
    EXPECT_TRUE(music->IsBattlePlaying());
    EXPECT_NEAR(music->BattleSource()->Volume(), 0.55f * music->BattleLevel(), 1e-5f);

    // Nothing was written under this name, so the load has to fail. It replaces a battle clip that
    // is playing, and playback must end.
    AudioClip* missing = AudioClip::FromFile("Missing", (root / "none.wav").string());
    music->SetClips(nullptr, missing);
    scene->RunFrame(0.02f);
    scene->RunFrame(0.02f);
    EXPECT_EQ(missing->LoadState(), AudioDataLoadState::Failed);
    EXPECT_FALSE(music->IsBattlePlaying()) << "a clip that failed to load never plays";
}

TEST(MusicRules, TrackPerStateAndScreenAndTheFadeStep) {
    EXPECT_EQ(MusicManager::TrackFor(MatchState::Setup), MusicTrack::Menu);
    EXPECT_EQ(MusicManager::TrackFor(MatchState::Running), MusicTrack::Battle);
    EXPECT_EQ(MusicManager::TrackFor(MatchState::RoundOver), MusicTrack::Battle);
    struct Row {
        MatchState state;
        ChooserScreen screen;
        MusicTrack track;
    };
    // Only Setup together with the title gives the intro. Once a match is running its state
    // outranks the screen, as the row pairing Running with Title shows.
    const Row rows[] = {{MatchState::Setup, ChooserScreen::Title, MusicTrack::Intro},
                        {MatchState::Setup, ChooserScreen::Lobby, MusicTrack::Menu},
                        {MatchState::Setup, ChooserScreen::Chooser, MusicTrack::Menu},
                        {MatchState::Setup, ChooserScreen::Assembly, MusicTrack::Menu},
                        {MatchState::Setup, ChooserScreen::Hidden, MusicTrack::Menu},
                        {MatchState::Running, ChooserScreen::Title, MusicTrack::Battle},
                        {MatchState::RoundOver, ChooserScreen::Hidden, MusicTrack::Battle}};
    for (const Row& r : rows) EXPECT_EQ(MusicManager::TrackFor(r.state, r.screen), r.track);

    EXPECT_FLOAT_EQ(MusicManager::FadeStep(1.0f, false, 0.75f, 1.5f), 0.5f);
    EXPECT_FLOAT_EQ(MusicManager::FadeStep(0.0f, true, 0.75f, 1.5f), 0.5f);
    // The step is 0.2 / 1.5, about 0.13, which would carry 0.9 to 1.03; the result is held at 1.
    EXPECT_EQ(MusicManager::FadeStep(0.9f, true, 0.2f, 1.5f), 1.0f) << "lands on the end within a step";
    // A fade time of zero or less jumps to the end asked for and so never divides by it.
    EXPECT_EQ(MusicManager::FadeStep(0.3f, false, 0.01f, 0.0f), 0.0f) << "no fade time: at once";
    EXPECT_EQ(MusicManager::FadeStep(0.3f, true, 0.01f, -1.0f), 1.0f);
}

}  // namespace
