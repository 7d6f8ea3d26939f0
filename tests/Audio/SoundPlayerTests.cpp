// The sound player's rules: minimum intervals and the launch guard, the two voice pools, the
// weapon shot by depth with or without recordings, pickups, shields and the merged slice.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Audio/ChipSynth.h"
#include "Audio/GameAudio.h"
#include "Audio/SoundLibrary.h"
#include "Dynamics/Ship/ShipImpacts.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/MiniDrone.h"
#include "Dynamics/Weapons/ShipSpecial.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Tessaron::Core::GameAudio;
using Tessaron::Core::SoundLibrary;
using Tessaron::Core::SoundSet;
using Tessaron::Dynamics::SoundCue;
using Tessaron::VoxelSystem::SpecialAbility;
using Tessaron::VoxelSystem::VoxelType;

namespace {

AudioClip* Tone(const std::string& name) {
    return Core::ChipSynth::ToClip(name, Core::ChipSynth::RenderPickup(0.5f, 22050), 22050);
}

// Numbers its clips from 0 directly after the name, so the set "Weapon_6" holds a clip called
// "Weapon_60". Jitter is off by default, which lets tests compare pitches exactly.
SoundSet SetOf(const std::string& name, int clips, float jitter = 0.0f) {
    SoundSet set;
    set.name = name;
    set.pitchJitter = jitter;
    for (int i = 0; i < clips; ++i) set.clips.emplace_back(Tone(name + std::to_string(i)));
    return set;
}

// A scene with nothing in it but a started player. The scene owns the player, so the pointer is
// good for as long as this object lives.
struct PlayerScene {
    std::unique_ptr<Scene> scene = Scene::Load(nullptr);
    GameAudio* player = nullptr;

    explicit PlayerScene(SoundLibrary* library = nullptr) {
        GameObject* go = scene->CreateObject("GameAudio");
        // The library is assigned while the object is inactive, so the player has it from its
        // first activation.
        go->SetActive(false);
        player = go->AddComponent<GameAudio>();
        player->library = library;
        go->SetActive(true);
        scene->RunFrame(0.5f);  // started
    }
    // Gives an empty string for a voice that has never been handed a clip, which tests use to show
    // that a voice was left alone.
    std::string ClipName(AudioSource* voice) const { return voice->Clip() ? voice->Clip()->Name() : ""; }
};

// A refused request returns false and leaves the count as it was. Each row asks twice with a gap
// between, and both the result and the count are checked.
TEST(SoundPlayer, IntervalsAndTheLaunchGuardRefuseWithoutCounting) {
    PlayerScene s;
    struct Case {
        SoundCue cue;
        float gap;
        bool second;
    };
    // A pop just inside its 0.045 s and just outside; the first request always plays.
    const Case cases[] = {{SoundCue::VoxelPop, 0.03f, false},  {SoundCue::DebrisPop, 0.05f, true},
                          {SoundCue::HullBreak, 0.08f, false}, {SoundCue::ExplosionCore, 0.1f, true},
                          {SoundCue::DroneLaser, 0.11f, false}, {SoundCue::UiPlace, 0.041f, true},
                          {SoundCue::ShieldDeflect, 0.07f, false}, {SoundCue::UiClick, 0.0f, true}};
    // The rows share one player. That works because no cue appears twice, so each has its own
    // interval and starts from a count of zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cue));
        EXPECT_TRUE(s.player->Play(c.cue));
        // A gap of zero runs no frame at all: a click has no interval and may sound twice at the
        // same moment.
        if (c.gap > 0.0f) s.scene->RunFrame(c.gap);
        EXPECT_EQ(s.player->Play(c.cue), c.second);
        EXPECT_EQ(s.player->CuePlays(c.cue), c.second ? 2 : 1);
    }

    EXPECT_TRUE(s.player->Play(SoundCue::UiLaunch));
    // 0.9 s after the launch sound the round start is still held back. Another 0.11 s makes 1.01
    // s, past the one-second guard, and the refused attempt has not extended the wait.
    s.scene->RunFrame(0.9f);
    EXPECT_FALSE(s.player->Play(SoundCue::RoundStart)) << "the launch sound stands in for it";
    EXPECT_EQ(s.player->CuePlays(SoundCue::RoundStart), 0);
    s.scene->RunFrame(0.11f);
    EXPECT_TRUE(s.player->Play(SoundCue::RoundStart));
    EXPECT_EQ(s.player->CuePlays(SoundCue::RoundStart), 1);
}

// Separates two cases without a library: a cue that has a synthesized sound, and one that has none
// but is still accepted and counted.
TEST(SoundPlayer, CuesWithoutRecordingsSoundTheirSynthesisOrNothing) {
    PlayerScene s;
    EXPECT_TRUE(s.player->Play(SoundCue::UiClick));
    EXPECT_EQ(s.player->CuePlays(SoundCue::UiClick), 1);
    EXPECT_EQ(s.player->LastCueClip(), nullptr);
    for (AudioSource* v : s.player->MainVoices()) EXPECT_FALSE(v->IsPlaying()) << "no sound for it";

    EXPECT_TRUE(s.player->Play(SoundCue::SpecialBlink));
    AudioSource* first = s.player->MainVoices()[0];
    EXPECT_EQ(s.ClipName(first), "Synth_SpecialBlink");
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_FLOAT_EQ(first->Volume(), 0.7f * GameAudio::SynthCueVolume);
    // The pitch varies at random by up to 2 percent either way, so only its range can be checked.
    EXPECT_GE(first->Pitch(), 0.98f);
    EXPECT_LE(first->Pitch(), 1.02f);
    EXPECT_EQ(s.player->SynthCue(SoundCue::Impact), nullptr);
    // The second call must return the same clip, so a cue is rendered once and then reused.
    EXPECT_EQ(s.player->SynthCue(SoundCue::SpecialBlink), s.player->SynthCue(SoundCue::SpecialBlink)) << "kept";

    // This cue belongs to the pool of short sounds, so the first voice there takes it and the main
    // voices stay free.
    EXPECT_TRUE(s.player->Play(SoundCue::DroneLaser));
    EXPECT_EQ(s.ClipName(s.player->PopVoices()[0]), "Synth_DroneLaser");
    EXPECT_FLOAT_EQ(s.player->PopVoices()[0]->Volume(), 0.7f * 0.35f);
}

// Voices are handed out in turn. When all are taken the next sound goes round to the oldest, which
// is cut off.
TEST(SoundPlayer, TheThirteenthMainSoundReplacesTheFirst) {
    PlayerScene s;
    ASSERT_EQ(s.player->MainVoices().size(), 12u);
    ASSERT_EQ(s.player->PopVoices().size(), 8u);
    // Eight shots and the four specials after them fill the twelve main voices. No frame runs in
    // between, so none can finish and free its voice early.
    for (int depth = 1; depth <= 8; ++depth) s.player->PlayWeapon(depth);
    for (SoundCue cue : {SoundCue::SpecialMissile, SoundCue::SpecialTracker, SoundCue::SpecialBlink, SoundCue::SpecialAegis})
        s.player->Play(cue);
    EXPECT_EQ(s.ClipName(s.player->MainVoices()[0]), "WeaponFire_1");
    s.player->Play(SoundCue::SpecialDrones);
    EXPECT_EQ(s.ClipName(s.player->MainVoices()[0]), "Synth_SpecialDrones");
    EXPECT_EQ(s.ClipName(s.player->MainVoices()[1]), "WeaponFire_2");
    for (AudioSource* v : s.player->MainVoices()) EXPECT_TRUE(v->IsPlaying());
}

// First without recordings, where depth is held between 1 and 8, then with six recorded sets,
// where deeper stacks reuse the last set at a lower pitch.
TEST(SoundPlayer, WeaponDepthsAreClampedAndDeepStacksPlayTheDeepestRecordingLower) {
    {
        // This player lives only within the inner block, so it is gone before the one with
        // recordings is made.
        PlayerScene s;
        s.player->PlayWeapon(0);
        EXPECT_EQ(s.player->LastWeaponDepth(), 1);
        EXPECT_EQ(s.player->LastWeaponClip()->Name(), "WeaponFire_1");
        // The shallowest shot is the quietest at 0.7 × 0.45, or 0.315; the deepest below reaches
        // the full 0.7.
        EXPECT_FLOAT_EQ(s.player->MainVoices()[0]->Volume(), 0.7f * 0.45f);
        s.player->PlayWeapon(12);
        EXPECT_EQ(s.player->LastWeaponDepth(), 8);
        EXPECT_EQ(s.player->LastWeaponClip()->Name(), "WeaponFire_8");
        EXPECT_FLOAT_EQ(s.player->MainVoices()[1]->Volume(), 0.7f);
        EXPECT_GE(s.player->LastWeaponPitch(), 0.97f);
        EXPECT_LE(s.player->LastWeaponPitch(), 1.03f);
        EXPECT_EQ(s.player->WeaponShotsPlayed(), 2);
    }
    auto* library = SoundLibrary::Create();
    for (int d = 1; d <= 6; ++d) library->weaponsByDepth.push_back(SetOf("Weapon_" + std::to_string(d), 1));
    PlayerScene s(library);
    // Depth 9 is three past the last recording, and each step takes off 0.06: 1 - 0.18 = 0.82.
    // Holding the depth at 8 first, as for synthesized shots, would give 0.88.
    s.player->PlayWeapon(9);
    EXPECT_EQ(s.player->LastWeaponClip()->Name(), "Weapon_60");
    EXPECT_FLOAT_EQ(s.player->LastWeaponPitch(), 0.82f);
    s.player->PlayWeapon(3);
    EXPECT_EQ(s.player->LastWeaponClip()->Name(), "Weapon_30");
    EXPECT_FLOAT_EQ(s.player->LastWeaponPitch(), 1.0f);

    EXPECT_FLOAT_EQ(GameAudio::DeepStackPitch(9, 6), 0.82f);
    // 34 steps too deep would come to 1 - 2.04, below zero, so the pitch stops at 0.6.
    EXPECT_FLOAT_EQ(GameAudio::DeepStackPitch(40, 6), 0.6f);
    EXPECT_FLOAT_EQ(GameAudio::DeepStackPitch(3, 0), 1.0f - 0.06f * 2.0f) << "no recordings count as one";
}

TEST(SoundPlayer, PickupsAndShieldsFallBackToTheirArpeggios) {
    PlayerScene s;
    // The count goes to the core's own cue while the sound is the weapon arpeggio, so cue and clip
    // need not share a name.
    s.player->PlayPickup(VoxelType::Core);
    EXPECT_EQ(s.player->CuePlays(SoundCue::PickupCore), 1);
    EXPECT_EQ(s.ClipName(s.player->MainVoices()[0]), "PickupWeapon");
    s.player->PlayPickup(VoxelType::Energy);
    EXPECT_EQ(s.ClipName(s.player->MainVoices()[1]), "PickupEnergy");
    EXPECT_FLOAT_EQ(s.player->MainVoices()[1]->Volume(), 0.7f * 0.6f);
    EXPECT_EQ(s.player->PickupsPlayed(), 2);

    // A hit on a shield that is no pulse: the hit cue and its arpeggio on a pop voice, then
    // nothing at all for a second hit within the interval.
    Dynamics::EnergyShield::OnAnyAbsorbed.Raise(nullptr, Vec3(0.0f));
    EXPECT_EQ(s.player->CuePlays(SoundCue::ShieldHit), 1);
    EXPECT_EQ(s.ClipName(s.player->PopVoices()[0]), "ShieldHit");
    // 0.05 s is still inside the interval. The second hit must not take a voice either, which the
    // empty name on the next pop voice shows.
    s.scene->RunFrame(0.05f);
    Dynamics::EnergyShield::OnAnyAbsorbed.Raise(nullptr, Vec3(0.0f));
    EXPECT_EQ(s.player->CuePlays(SoundCue::ShieldHit), 1);
    EXPECT_EQ(s.ClipName(s.player->PopVoices()[1]), "");
}

// Raises the game's static events directly, with null where a ship or shield would be passed, so
// the player's handlers have to cope with a missing source.
TEST(SoundPlayer, TheFightsEventsBecomeTheirCues) {
    struct Lost {
        VoxelType type;
        SoundCue cue;
    };
    const Lost lost[] = {{VoxelType::Shell, SoundCue::HullBreak},         {VoxelType::Crew, SoundCue::CrewBreach},
                         {VoxelType::SlaveCrew, SoundCue::CrewBreach},    {VoxelType::Energy, SoundCue::ExplosionEnergy},
                         {VoxelType::Weapon, SoundCue::ExplosionWeapon},  {VoxelType::Thruster, SoundCue::ExplosionThruster},
                         {VoxelType::Core, SoundCue::ExplosionCore},      {VoxelType::Empty, SoundCue::VoxelPop}};
    // A new player per row, because two kinds of crew share one cue: on a single player the second
    // would meet the first one's count and interval.
    for (const Lost& l : lost) {
        PlayerScene s;
        VoxelSystem::ShipVoxelBody::OnVoxelPopped.Raise(Vec3(0.0f), l.type, Color());
        EXPECT_EQ(s.player->CuePlays(l.cue), 1) << static_cast<int>(l.type);
    }
    struct Used {
        SpecialAbility ability;
        SoundCue cue;
    };
    // An ability of None falls back to the missile cue instead of staying silent.
    const Used used[] = {{SpecialAbility::TrackerMissile, SoundCue::SpecialTracker}, {SpecialAbility::MicroBlink, SoundCue::SpecialBlink},
                         {SpecialAbility::AegisPulse, SoundCue::SpecialAegis},       {SpecialAbility::MiniDrones, SoundCue::SpecialDrones},
                         {SpecialAbility::RearMissile, SoundCue::SpecialMissile},    {SpecialAbility::None, SoundCue::SpecialMissile}};
    for (const Used& u : used) {
        PlayerScene s;
        Dynamics::ShipSpecial::OnAnyUsed.Raise(nullptr, u.ability, Vec3(0.0f));
        EXPECT_EQ(s.player->CuePlays(u.cue), 1) << static_cast<int>(u.ability);
        EXPECT_EQ(s.ClipName(s.player->MainVoices()[0]), std::string("Synth_") + SoundLibrary::CueName(u.cue));
    }
    PlayerScene s;
    Dynamics::MiniDrone::OnAnyFired.Raise(nullptr, Vec3(0.0f));
    EXPECT_EQ(s.player->CuePlays(SoundCue::DroneLaser), 1);
    Dynamics::EnergyShield::OnAnyActivated.Raise(nullptr);
    EXPECT_EQ(s.player->CuePlays(SoundCue::ShieldPulse), 1) << "a shield that is no surge comes up as a pulse";
    EXPECT_EQ(GameAudio::CueForPickup(VoxelType::SlaveCrew), SoundCue::PickupCrew);
    EXPECT_EQ(GameAudio::CueForPickup(VoxelType::Thruster), SoundCue::PickupGraft);
    EXPECT_EQ(GameAudio::CueForPickup(VoxelType::Shell), SoundCue::PickupGraft);
    // The events are static and outlast the player, so it has to unsubscribe when destroyed.
    // Otherwise the raise below would call into a dead object.
    Object::DestroyImmediate(&s.player->gameObject());
    VoxelSystem::ShipVoxelBody::OnVoxelPopped.Raise(Vec3(0.0f), VoxelType::Core, Color());  // nobody listens now
}

// The first slice sets the time of the sound and later ones neither move it nor add another.
TEST(SoundPlayer, SlicesInABurstSoundOnceAfterTheDelay) {
    PlayerScene s;
    const float first = Time::UnscaledTime();
    // Slices come at 0, 0.04 and 0.08 s and the loop ends at 0.12 s, before the delay is up. The
    // 0.07 s frame further down brings it to 0.19 s, past the delay.
    for (int i = 0; i < 3; ++i) {
        Dynamics::ShipImpacts::OnAnySliced.Raise(Vec3(0.0f));
        s.scene->RunFrame(0.04f);
    }
    EXPECT_EQ(s.player->CuePlays(SoundCue::ShieldSlice), 0);
    EXPECT_FLOAT_EQ(s.player->SliceSoundAt(), first + GameAudio::SliceDelay);
    s.scene->RunFrame(0.07f);
    EXPECT_EQ(s.player->CuePlays(SoundCue::ShieldSlice), 1);
    // -1 means that no slice is waiting. Were the time left standing, the long frame below could
    // sound it again.
    EXPECT_EQ(s.player->SliceSoundAt(), -1.0f);
    s.scene->RunFrame(0.5f);
    EXPECT_EQ(s.player->CuePlays(SoundCue::ShieldSlice), 1);
}

TEST(SoundPlayer, FindsTheShotPoolWhenItAppearsAfterThePlayerStarted) {
    PlayerScene s;
    // Makes sure that no pool is left from an earlier test, since the point is a pool that comes
    // after the player.
    ASSERT_EQ(Dynamics::ProjectilePool::Instance(), nullptr);
    Dynamics::ProjectilePool* pool = Dynamics::ProjectilePool::GetOrCreate();
    // The player looks for the pool as frames run, so one must pass before a hit can be heard.
    s.scene->RunFrame(0.02f);
    EXPECT_EQ(s.player->HookedShotPool(), pool);
    pool->NotifyHit(Vec3(0.0f), Vec3(1, 0, 0));
    // The last argument marks a missile's hit, which has a cue of its own. Each of the two hits
    // counts once, under its own cue.
    pool->NotifyHit(Vec3(0.0f), Vec3(1, 0, 0), true);
    EXPECT_EQ(s.player->CuePlays(SoundCue::Impact), 1);
    EXPECT_EQ(s.player->CuePlays(SoundCue::MissileImpact), 1);
}

TEST(SoundPlayer, RecordedSetsComeFirstOnTheirPoolsAndItsOwnClipsGoWithIt) {
    auto* library = SoundLibrary::Create();
    // Makes a slot for every cue, so that the sets below can be placed by the cue's number.
    library->cues.resize(SoundLibrary::CueCount);
    library->cues[static_cast<size_t>(SoundCue::Impact)] = SetOf("Impact", 2);
    library->cues[static_cast<size_t>(SoundCue::UiClick)] = SetOf("Ui_Click", 1);
    library->cues[static_cast<size_t>(SoundCue::UiClick)].volume = 0.5f;
    PlayerScene s(library);
    EXPECT_TRUE(s.player->Play(SoundCue::Impact));
    // Either of the two clips may be picked, so the check is only that the name begins with
    // "Impact".
    EXPECT_EQ(s.ClipName(s.player->PopVoices()[0]).rfind("Impact", 0), 0u);
    EXPECT_TRUE(s.player->Play(SoundCue::UiClick));
    EXPECT_EQ(s.ClipName(s.player->MainVoices()[0]), "Ui_Click0");
    EXPECT_FLOAT_EQ(s.player->MainVoices()[0]->Volume(), 0.7f * 0.5f);
    float volume = 0.0f;
    // With no set for the cue the volume is still written: it goes in as 0 and comes back as 1, so
    // a caller can use it either way.
    EXPECT_EQ(s.player->PickCue(SoundCue::PlanetGraze, volume), nullptr);
    EXPECT_EQ(volume, 1.0f);

    // The library has no weapon sets, so this shot is one the player made itself. Handles are used
    // because they read as null once their object is destroyed, where a raw pointer could not be
    // checked.
    Handle<AudioClip> shot = s.player->WeaponClip(3);
    Handle<AudioClip> recorded = library->cues[static_cast<size_t>(SoundCue::Impact)].clips[0];
    Object::DestroyImmediate(&s.player->gameObject());
    EXPECT_EQ(shot.Get(), nullptr) << "the player's own clips go with it";
    EXPECT_NE(recorded.Get(), nullptr) << "the library's stay";
}

}  // namespace
