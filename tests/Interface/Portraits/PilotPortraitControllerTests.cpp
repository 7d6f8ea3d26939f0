// The live portrait on a real ship: hull and mood, hits and flinches on game time, the critical
// sparks and arcs, the lost signal, and the round's end through a real match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Assets.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Interface/Portraits/PilotPortraitController.h"
#include "Match/ArenaMatch.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Core;
using VoxelSystem::ShipVoxelBody;

namespace {

// 10 x 10 = 100 blocks: hull round a crew block and the core.
std::initializer_list<std::string> HundredBlocks() {
    // An initializer_list does not own its rows, and a copy points at the same array. Being static
    // keeps that array alive after the return; with a plain local the caller would read dead
    // memory.
    static const std::initializer_list<std::string> rows = {
        "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH", "HHHHCRHHHH",
        "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH",
    };
    return rows;
}

class PortraitOnShip : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Engine::Scene::Load({});
        ship = Testing::MakeShip(*scene, HundredBlocks());
        pilot = scene->CreateObject("Portrait P1")->AddComponent<PilotPortraitController>();
        // The new component gets a frame in the scene before it is bound, so Bind meets a portrait
        // that is already running.
        Frame();
        pilot->Bind(ship);
    }
    void TearDown() override {
        // The scene's objects go before the assets they may still be using.
        scene.reset();
        Engine::Assets::Clear();
    }
    void Frame(float dt = 0.02f) { scene->RunFrame(dt); }
    void Frames(float seconds) {
        // The small margin absorbs float error in the running sum. Without it, 0.1 s could come
        // out as six steps of 0.02 instead of five.
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) Frame();
    }
    // Takes hull blocks off until `left` remain and tells the portrait, as a rebuild would.
    void KeepBlocks(int left) {
        VoxelSystem::VoxelGrid* grid = ship->Grid();
        // Both loops test the count, so removal stops in the middle of a row as soon as the target
        // is met. Blocks of other types are passed over, so a target below their number cannot be
        // reached.
        for (int y = 0; y < grid->size.y && grid->Count() > left; ++y)
            for (int x = 0; x < grid->size.x && grid->Count() > left; ++x) {
                const Engine::Vec3i c{x, y, 0};
                if (grid->TypeAt(c) == VoxelSystem::VoxelType::Shell) grid->Remove(c);
            }
        // Raised once after the last removal, so the portrait sees a drop from 49 to 24 as a
        // single change.
        ship->OnGridRebuilt.Raise();
    }
    std::unique_ptr<Engine::Scene> scene;
    // The scene owns the objects behind both pointers; they are invalid once it is reset.
    ShipVoxelBody* ship = nullptr;
    PilotPortraitController* pilot = nullptr;
};

TEST_F(PortraitOnShip, HullMoodAndCracksFollowTheBlocksLeft) {
    EXPECT_EQ(pilot->HullFraction(), 1.0f);
    EXPECT_EQ(pilot->Mood(), PilotMood::Healthy);
    std::vector<PilotMood> moods;
    pilot->OnMoodChanged.Subscribe([&](PilotMood m) { moods.push_back(m); });

    KeepBlocks(99);
    EXPECT_FLOAT_EQ(pilot->HullFraction(), 0.99f);
    EXPECT_EQ(pilot->VoxelsLost(), 1);
    EXPECT_EQ(pilot->Mood(), PilotMood::Stressed) << "the first lost block";
    EXPECT_EQ(pilot->CrackStage(), 1);
    EXPECT_FLOAT_EQ(pilot->DamageGlow(), 0.35f);
    EXPECT_EQ(pilot->Fx(), PortraitFx::RedLights);

    KeepBlocks(49);
    EXPECT_EQ(pilot->Mood(), PilotMood::Stressed);
    EXPECT_EQ(pilot->CrackStage(), 2);
    Frames(1.0f);
    EXPECT_EQ(pilot->LiveParticleCount(), 0) << "no sparks above a quarter";

    // 24 of 100 blocks is 0.24, just under the quarter at which the portrait turns critical.
    KeepBlocks(24);
    EXPECT_EQ(pilot->Mood(), PilotMood::Panicked);
    EXPECT_EQ(pilot->CrackStage(), 3);
    EXPECT_TRUE(pilot->IsCritical());
    bool arcs = false;
    int mostSparks = 0;
    // Arcs come and go, so a single look could miss them. 100 frames of 0.02 s watch for 2 s and
    // keep the highest spark count.
    for (int i = 0; i < 100; ++i) {
        Frame();
        arcs = arcs || pilot->ArcsVisible();
        mostSparks = std::max(mostSparks, pilot->LiveParticleCount());
    }
    EXPECT_TRUE(arcs) << "arcs flash now and then";
    EXPECT_GE(mostSparks, 4);
    // The buffer can also hold spent sparks, whose positions mean nothing, so those without life
    // are skipped.
    for (const auto& p : pilot->Particles())
        if (p.life > 0) {
            EXPECT_GE(p.position.x, 0.0f);
            EXPECT_LE(p.position.y, 1.0f) << "a spark out of the picture dies at once";
        }
    for (const Engine::Vec2& p : pilot->ArcPointBuffer()) EXPECT_GT(p.x, 0.3f);
    // The event reports changes of mood, not updates: the step to 49 blocks left the pilot
    // Stressed and added no entry.
    EXPECT_EQ(moods, (std::vector<PilotMood>{PilotMood::Stressed, PilotMood::Panicked}));
}

TEST_F(PortraitOnShip, AHitShakesBurstsAndFlinchesOnGameTime) {
    float impact = -1;
    pilot->OnImpact.Subscribe([&](float s) { impact = s; });
    ship->OnDamaged.Raise(15.0f, Engine::Vec3(0.0f));
    EXPECT_FLOAT_EQ(impact, 0.5f);
    EXPECT_FLOAT_EQ(pilot->Shake(), 0.5f);
    EXPECT_EQ(pilot->ImpactCount(), 1);
    // 22 x 0.675 = 14.85, and 22 + 14.85 = 36.85, which rounds to 37.
    EXPECT_EQ(pilot->LiveParticleCount(), 37) << "22 + 22 x 0.675, halves to even";
    EXPECT_EQ(pilot->Mood(), PilotMood::Flinch);
    EXPECT_EQ(pilot->Fx(), PortraitFx::ParticleBurst);
    EXPECT_FLOAT_EQ(pilot->FlinchDuration(), 0.3f);

    Frames(0.1f);
    const int sparks = pilot->LiveParticleCount();
    // Read right before the second hit, because shake fades with each frame and the sum must start
    // from what is left of it.
    const float shake = pilot->Shake();
    ship->OnDamaged.Raise(15.0f, Engine::Vec3(0.0f));
    EXPECT_EQ(pilot->ImpactCount(), 2);
    EXPECT_FLOAT_EQ(pilot->Shake(), shake + 0.5f) << "shake adds up";
    EXPECT_EQ(pilot->LiveParticleCount(), sparks) << "no second burst during a flinch";
    // This brings the time since the first hit to 0.26 s, and the next step to 0.32 s. Had the
    // second hit at 0.1 s restarted the flinch, it would last until 0.4 s and the Healthy check
    // would fail.
    Frames(0.16f);
    EXPECT_EQ(pilot->Mood(), PilotMood::Flinch);
    Frames(0.06f);
    EXPECT_EQ(pilot->Mood(), PilotMood::Healthy) << "the flinch ended 0.3 s after the first hit";

    // Paused, the flinch holds.
    ship->OnDamaged.Raise(30.0f, Engine::Vec3(0.0f));
    // Frames go on running with game time stopped, so a full second does not use up the flinch.
    // The scale is global and has to go back to 1, or later tests would run paused.
    Engine::Time::SetTimeScale(0.0f);
    Frames(1.0f);
    EXPECT_EQ(pilot->Mood(), PilotMood::Flinch);
    Engine::Time::SetTimeScale(1.0f);
    Frames(0.4f);
    EXPECT_EQ(pilot->Mood(), PilotMood::Healthy);
    EXPECT_EQ(pilot->Shake(), 0.0f) << "a full shake dies in 0.35 s";
}

TEST_F(PortraitOnShip, ItsRandomnessIsItsOwn) {
    // Starts from a known state, so that one draw from the shared generator anywhere below would
    // show as a difference.
    Engine::Random::InitState(4242);
    const Engine::RandomState before = Engine::Random::State();
    // A fifth of the hull is below the critical quarter, so sparks and arcs draw random numbers
    // too, besides the shake and bursts of the hits.
    KeepBlocks(20);
    for (int i = 0; i < 5; ++i) {
        ship->OnDamaged.Raise(20.0f, Engine::Vec3(0.0f));
        Frames(0.4f);
    }
    EXPECT_GT(pilot->ImpactCount(), 0);
    EXPECT_EQ(Engine::Random::State(), before) << "shake, bursts, sparks and arcs leave the global generator alone";
}

TEST_F(PortraitOnShip, TheLostSignalIgnoresHitsAndOutlivesTheShip) {
    int lost = 0;
    pilot->OnSignalLost.Subscribe([&] { ++lost; });
    // Gives the portrait a flinch and live sparks first; otherwise the checks that both are gone
    // would prove nothing.
    ship->OnDamaged.Raise(30.0f, Engine::Vec3(0.0f));
    ship->OnShipDestroyed.Raise();
    // Raised twice on purpose: the portrait must report the loss once.
    ship->OnShipDestroyed.Raise();
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(pilot->SignalLost());
    EXPECT_EQ(pilot->Fx(), PortraitFx::None);
    EXPECT_EQ(pilot->LiveParticleCount(), 0);
    EXPECT_FALSE(pilot->Flinching());
    Frames(0.5f);
    // The tolerance is one frame of 0.02 s and a little for rounding.
    EXPECT_NEAR(pilot->SignalLostAge(), 0.5f, 0.021f);
    const int hits = pilot->ImpactCount();
    ship->OnDamaged.Raise(30.0f, Engine::Vec3(0.0f));
    EXPECT_EQ(pilot->ImpactCount(), hits);

    // The ship's object goes at the round's end: the portrait reads it as missing.
    Engine::Object::Destroy(&ship->gameObject());
    // From here on the fixture's own ship pointer must not be used either; the test asks the
    // portrait instead.
    Frame();
    EXPECT_EQ(pilot->Ship(), nullptr);
    Frames(0.2f);
    // Binding to nothing is a full reset: hull and mood return to their starting values and the
    // lost signal is cleared.
    pilot->Bind(nullptr);
    EXPECT_EQ(pilot->HullFraction(), 1.0f);
    EXPECT_EQ(pilot->Mood(), PilotMood::Healthy);
    EXPECT_FALSE(pilot->SignalLost());
}

TEST(PortraitInMatch, BindsEachRoundAndTheWinnerTurnsVictorious) {
    Testing::ArenaMatch arena(false);
    std::array<PilotPortraitController*, 2> pilots{};
    for (int seat = 0; seat < 2; ++seat) {
        pilots[seat] = arena.scene->CreateObject("Portrait")->AddComponent<PilotPortraitController>();
        // The seat is set before the first frame, so it is in place when the portrait looks for
        // its ship.
        pilots[seat]->player = seat;
    }
    auto* stray = arena.scene->CreateObject("Portrait P5")->AddComponent<PilotPortraitController>();
    stray->player = 4;
    arena.scene->RunFrame(0.02f);
    EXPECT_EQ(pilots[0]->Ship(), nullptr) << "no round yet";
    arena.Start();
    ASSERT_NE(arena.Ship(0), nullptr);
    EXPECT_EQ(pilots[0]->Ship(), arena.Ship(0));
    EXPECT_EQ(pilots[1]->Ship(), arena.Ship(1));
    EXPECT_EQ(stray->Ship(), nullptr) << "a seat without a ship binds to nothing";

    // No frame runs between this hit and the end of the match, so the flinch is still on when
    // victory arrives and has to give way to it.
    arena.Ship(1)->OnDamaged.Raise(10.0f, Engine::Vec3(0.0f));
    arena.match->EndMatch(1);
    EXPECT_EQ(pilots[1]->Mood(), PilotMood::Victory) << "even while flinching";
    EXPECT_EQ(pilots[0]->Mood(), PilotMood::Healthy);
    const float shake = pilots[1]->Shake();
    arena.Ship(1)->OnDamaged.Raise(10.0f, Engine::Vec3(0.0f));
    EXPECT_GT(pilots[1]->Shake(), shake - 0.1f);
    EXPECT_FALSE(pilots[1]->Flinching()) << "a victorious pilot does not flinch";
    EXPECT_EQ(pilots[1]->Mood(), PilotMood::Victory);
}

}  // namespace
