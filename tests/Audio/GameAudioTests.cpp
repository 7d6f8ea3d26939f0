// The sound player's contract with flight and combat: one live player, cues refused within
// their minimum interval on unscaled time, and the registered service reaching it.
#include <gtest/gtest.h>

#include <memory>

#include "Audio/AudioServices.h"
#include "Audio/GameAudio.h"
#include "Dynamics/Services/GameSounds.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Service.h"
#include "Engine/Core/Time.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Tessaron::Core::GameAudio;
using Tessaron::Dynamics::GameSounds;
using Tessaron::Dynamics::SoundCue;

namespace {

// Each step replaces or destroys the player and reads Instance() straight after, without running a
// frame, so setting and clearing must happen at the time of the call.
TEST(GameAudio, OneLivePlayerSetWhenItWakesAndClearedWhenDestroyed) {
    auto scene = Scene::Load(nullptr);
    EXPECT_EQ(GameAudio::Instance(), nullptr);
    GameObject* go = scene->CreateObject("Sound");
    auto* player = go->AddComponent<GameAudio>();
    EXPECT_EQ(GameAudio::Instance(), player);
    Object::DestroyImmediate(go);
    EXPECT_EQ(GameAudio::Instance(), nullptr);

    // This player is never destroyed by hand: replacing its scene has to clear the instance too,
    // or later tests would start with a stale one.
    scene->CreateObject("Sound")->AddComponent<GameAudio>();
    scene = Scene::Load(nullptr);
    EXPECT_EQ(GameAudio::Instance(), nullptr) << "a new scene starts without one";
}

TEST(GameAudio, ACueIsRefusedWithinItsMinimumIntervalOnUnscaledTime) {
    struct Case {
        SoundCue cue;
        float interval;
    };
    const Case cases[] = {{SoundCue::Impact, 0.05f},
                          {SoundCue::ExplosionEnergy, 0.09f},
                          {SoundCue::UfoLaser, 0.12f},
                          {SoundCue::UfoArrive, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cue));
        // A new scene for each case gives a player whose counts and last-played times start fresh;
        // LastPlayed reads -1 until the cue first sounds.
        auto scene = Scene::Load(nullptr);
        auto* player = scene->CreateObject("Sound")->AddComponent<GameAudio>();
        EXPECT_EQ(GameAudio::MinimumInterval(c.cue), c.interval);
        EXPECT_EQ(player->LastPlayed(c.cue), -1.0f);
        scene->RunFrame(0.5f);
        // Paused: game time stands still, the interval still runs out.
        Time::SetTimeScale(0.0f);
        ASSERT_TRUE(player->Play(c.cue));
        EXPECT_EQ(player->LastPlayed(c.cue), Time::UnscaledTime());
        // With Impact (0.05 s): played at t, refused at t and at t + 0.025, accepted at t + 0.051,
        // so the count is 2. UfoArrive has interval 0, so all four calls count.
        EXPECT_EQ(player->Play(c.cue), c.interval == 0.0f) << "at once again";
        scene->RunFrame(c.interval * 0.5f);
        EXPECT_EQ(player->Play(c.cue), c.interval == 0.0f);
        // The extra millisecond carries the total past the interval, so float rounding at the
        // exact boundary cannot decide the result.
        scene->RunFrame(c.interval * 0.5f + 0.001f);
        EXPECT_TRUE(player->Play(c.cue));
        EXPECT_EQ(player->PlayCount(c.cue), c.interval == 0.0f ? 4 : 2);
        // Other cues keep their own clocks.
        EXPECT_EQ(player->PlayCount(SoundCue::Impact == c.cue ? SoundCue::UfoArrive : SoundCue::Impact), 0);
        // The time scale is global and outlives the scene, so it is put back before the next case.
        Time::SetTimeScale(1.0f);
    }
}

TEST(GameAudio, FlightAndCombatReachThePlayerThroughTheRegisteredService) {
    auto scene = Scene::Load(nullptr);
    {
        // The player made in this block stays in the scene after it, so the later count of 1 also
        // shows that the unregistered call never reached it.
        Service<GameSounds>::Scope none(nullptr);
        scene->CreateObject("Sound")->AddComponent<GameAudio>();
        EXPECT_FALSE(GameSounds::Play(SoundCue::UfoArrive)) << "nothing registered, nothing sounds";
        EXPECT_EQ(GameAudio::Instance()->PlayCount(SoundCue::UfoArrive), 0);
    }
    Core::AudioServices::Register();
    EXPECT_TRUE(GameSounds::Play(SoundCue::UfoArrive));
    EXPECT_FALSE(GameSounds::Play(SoundCue::UfoLaser) && GameSounds::Play(SoundCue::UfoLaser))
        << "the interval holds through the service";
    EXPECT_EQ(GameAudio::Instance()->PlayCount(SoundCue::UfoArrive), 1);
    scene = Scene::Load(nullptr);
    EXPECT_FALSE(GameSounds::Play(SoundCue::UfoArrive)) << "registered, but no player in the scene";
    // The registration outlives the scene, so it is cleared for the tests that follow.
    Service<GameSounds>::Register(nullptr);
}

}  // namespace
