// A ship's own sounds: the shot sounds a volley makes and the guard against rapid fire, the
// thruster hum with nothing to drive it, and the graze through the planet's air.
#include <gtest/gtest.h>

#include <memory>

#include "Audio/ChipSynth.h"
#include "Audio/GameAudio.h"
#include "Audio/ShipAudio.h"
#include "Audio/SoundLibrary.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/RigidBody.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Tessaron::Core::GameAudio;
using Tessaron::Core::ShipAudio;
using Tessaron::Dynamics::SoundCue;

namespace {

// The gap is kept per depth, not per ship: a depth that has just sounded is held back while
// another depth may still sound in the same frame.
TEST(ShipSounds, AVolleySoundsEachDepthOnceAndRapidFireWaitsItsGap) {
    auto scene = Scene::Load(nullptr);
    auto* player = scene->CreateObject("GameAudio")->AddComponent<GameAudio>();
    auto* ship = scene->CreateObject("Ship")->AddComponent<ShipAudio>();
    scene->RunFrame(0.02f);

    // Two stacks of depth 3 and one of depth 5 in one frame: two shots.
    ship->OnStackFired(3);
    // The same depth again in the same frame adds nothing, so the count comes from one shot at
    // depth 3 and one at depth 5.
    ship->OnStackFired(3);
    ship->OnStackFired(5);
    EXPECT_EQ(player->WeaponShotsPlayed(), 2);
    EXPECT_EQ(player->LastWeaponDepth(), 5);
    scene->RunFrame(0.05f);
    ship->OnStackFired(3);
    ship->OnStackFired(5);
    EXPECT_EQ(player->WeaponShotsPlayed(), 2) << "0.05 s later";
    // Together with the 0.05 s frame before it, this puts 0.15 s between the first shot and the
    // next try, which is enough for depth 3 to sound again.
    scene->RunFrame(0.10f);
    ship->OnStackFired(3);
    EXPECT_EQ(player->WeaponShotsPlayed(), 3) << "0.15 s after the first";
    ship->OnStackFired(12);
    EXPECT_EQ(player->WeaponShotsPlayed(), 4) << "a depth past 8 counts as 8, and sounds in the same frame";
    // Depth 12 was counted as 8 just before, so this real 8 meets the same gap and is held back.
    ship->OnStackFired(8);
    EXPECT_EQ(player->WeaponShotsPlayed(), 4);
}

TEST(ShipSounds, WithoutThrustersTheHumIsSilentAndWithoutAPlayerNothingSounds) {
    auto scene = Scene::Load(nullptr);
    auto* ship = scene->CreateObject("Ship")->AddComponent<ShipAudio>();
    scene->RunFrame(0.02f);
    ship->OnStackFired(2);  // no player: nothing to fail
    EXPECT_EQ(ship->TargetThrusterVolume(), 0.0f);
    // With no thrust the pitch target rests at 1.3 * 0.8 = 1.04, while the volume target is 0.
    EXPECT_EQ(ship->TargetThrusterPitch(), 1.3f * 0.8f);
    scene->CreateObject("GameAudio")->AddComponent<GameAudio>();
    // The hum is started by hand at half volume, so that there is something to fade although no
    // thruster drives it.
    ship->ThrusterSource()->SetVolume(0.5f);
    ship->ThrusterSource()->SetClip(GameAudio::Instance()->ThrusterLoop());
    ship->ThrusterSource()->Play();
    // Twenty frames of 0.02 s give the fade 0.4 s. It must land on exactly zero, not just come
    // near it, and the source must then stop.
    for (int i = 0; i < 20; ++i) scene->RunFrame(0.02f);
    EXPECT_EQ(ship->ThrusterSource()->Volume(), 0.0f);
    EXPECT_FALSE(ship->ThrusterSource()->IsPlaying()) << "stopped once it fell silent";
}

TEST(ShipSounds, TheGrazeFollowsHowDeepTheHullIsInTheAir) {
    // The arguments are distance, surface and outer edge of the air: (13 - 11.5) / (13 - 10) =
    // 0.5. Distances below the surface or beyond the edge are held at 1 and 0.
    EXPECT_FLOAT_EQ(ShipAudio::Closeness(11.5f, 10.0f, 13.0f), 0.5f);
    EXPECT_EQ(ShipAudio::Closeness(9.0f, 10.0f, 13.0f), 1.0f);
    EXPECT_EQ(ShipAudio::Closeness(14.0f, 10.0f, 13.0f), 0.0f);
    // Surface and edge coincide here, so the ratio would divide by zero; the result must be 1 at
    // the surface and 0 just above it.
    EXPECT_EQ(ShipAudio::Closeness(10.0f, 10.0f, 10.0f), 1.0f) << "no air: at the surface";
    EXPECT_EQ(ShipAudio::Closeness(10.1f, 10.0f, 10.0f), 0.0f);

    auto scene = Scene::Load(nullptr);
    auto* library = Core::SoundLibrary::Create();
    // The list needs a slot for each cue before it can be indexed by cue value.
    library->cues.resize(Core::SoundLibrary::CueCount);
    Core::SoundSet& graze = library->cues[static_cast<size_t>(SoundCue::PlanetGraze)];
    graze.name = "Planet_Graze";
    graze.volume = 0.8f;
    graze.clips.emplace_back(Core::ChipSynth::ToClip("Graze", Core::ChipSynth::RenderThrusterLoop(22050), 22050));
    GameObject* sfx = scene->CreateObject("GameAudio");
    sfx->SetActive(false);
    sfx->AddComponent<GameAudio>()->library = library;
    sfx->SetActive(true);
    auto* well = scene->CreateObject("GravityWell")->AddComponent<Dynamics::GravityWell>();
    well->Configure(10.0f, 0.0f);

    // A one-block ship: its hull reaches half a block from its centre. No atmosphere: the
    // air reaches 3 above the surface, so 1.5 above it is halfway in.
    Testing::ShipOptions options;
    VoxelSystem::ShipVoxelBody* body = Testing::MakeShip(*scene, {"C"}, options);
    // Places the centre of mass, not the body's origin, at 11.75, which is why the offset between
    // the two is subtracted. The hull reaches 0.25 inwards, to 11.5, giving the same 0.5 as the
    // first Closeness check.
    body->Body()->SetPosition(Vec3(10.0f + 1.5f + 0.25f, 0.0f, 0.0f) - (body->Body()->WorldCenterOfMass() - body->Body()->Position()));
    auto* ship = body->gameObject().AddComponent<ShipAudio>();
    scene->RunFrame(0.02f);
    EXPECT_NEAR(ship->GrazeCloseness(), 0.5f, 1e-4f);
    EXPECT_EQ(ship->GrazesPlayed(), 1);
    EXPECT_TRUE(ship->GrazeSource()->IsPlaying());
    // The volume needs time to settle on its level. These 0.4 s also stay well within the 2 s
    // between grazes, so the count must still be 1.
    for (int i = 0; i < 20; ++i) scene->RunFrame(0.02f);
    // The product is 0.336; its 0.8 is the volume given to the graze set above.
    EXPECT_NEAR(ship->GrazeSource()->Volume(), 0.6f * 0.8f * 0.7f, 1e-4f) << "the level halfway in";
    EXPECT_EQ(ship->GrazesPlayed(), 1) << "one graze every 2 s at most";
}

}  // namespace
