// Whole sets of the executable's scene played by two computer pilots, over real ships and
// real physics, as the game runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "App/AppTestSupport.h"
#include "App/ArenaScene.h"
#include "Dynamics/Planet/PlanetDust.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/ParticleSystem.h"
#include "Match/MatchManager.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

struct SetRecord {
    std::vector<int> winners;
    std::vector<int> planets;
    std::vector<int> blocksLeft;  // of each round's winner, as it ended the round
    int sets = 0;
    float gameSeconds = 0.0f;
};

// The executable's scene with both seats flown by the computer at Hard, opening on the
// ship-picking page.
std::unique_ptr<Scene> LoadComputerDuel() {
    App::ArenaSceneOptions options;
    options.computerSeats = {true, true};
    options.difficulty = Dynamics::AiDifficulty::Hard;
    return Scene::Load(App::ArenaScene::With(AppTesting::ShipyardFirst(options)));
}

// Plays from the scene's start to the end of the second set, or gives up after the limit.
SetRecord PlayTwoSets(int32_t seed, float limitSeconds) {
    auto scene = LoadComputerDuel();
    Random::InitState(seed);
    Core::MatchManager* match = Core::MatchManager::Instance();
    SetRecord record;
    match->OnRoundEnded.Subscribe([&](int winner) {
        record.winners.push_back(winner);
        record.planets.push_back(static_cast<int>(match->CurrentPlanet().archetype));
        const VoxelSystem::ShipVoxelBody* ship = winner >= 0 ? match->Ships()[static_cast<size_t>(winner)].Get() : nullptr;
        record.blocksLeft.push_back(ship && ship->Grid() ? ship->Grid()->Count() : -1);
    });
    match->OnSetCompleted.Subscribe([&](int sets) { record.sets = sets; });
    const int frames = static_cast<int>(limitSeconds / 0.02f);
    for (int i = 0; i < frames && record.sets < 2; ++i) {
        AppTesting::LaunchWhenPicking(*scene);  // LAUNCH DUEL, each time the Shipyard opens
        scene->RunFrame(0.02f);
    }
    record.gameSeconds = Time::GameTime();
    scene.reset();
    Assets::Clear();
    return record;
}

TEST(MatchPlay, TwoComputerPilotsPlaySetAfterSetTheSameWayTwice) {
    if (Display::IsOpen()) GTEST_SKIP() << "this process has a display open";
    const SetRecord first = PlayTwoSets(20261229, 900.0f);
    ASSERT_EQ(first.sets, 2) << "two sets ended within the limit (" << first.gameSeconds << " s)";
    ASSERT_EQ(first.winners.size(), 6u) << "three rounds a set, the second set launched from the Shipyard";
    for (size_t i = 1; i < first.planets.size(); ++i) EXPECT_NE(first.planets[i], first.planets[i - 1]);

    const SetRecord again = PlayTwoSets(20261229, 900.0f);
    EXPECT_EQ(again.winners, first.winners);
    EXPECT_EQ(again.planets, first.planets);
    EXPECT_EQ(again.blocksLeft, first.blocksLeft);
    EXPECT_EQ(again.gameSeconds, first.gameSeconds);
}

// The dust leaves a grain at rest alone and writes its place only when the particles are read:
// read after every frame of a match or only at its end, the grains are the same to the bit,
// through ships' wakes, grains settling back and grains dying and being born.
TEST(MatchPlay, TheDustIsTheSameReadEveryFrameOrOnlyAtTheEnd) {
    if (Display::IsOpen()) GTEST_SKIP() << "this process has a display open";
    struct Run {
        std::vector<Particle> grains;
        int wakeFrames = 0, disturbedFrames = 0, movingGrains = 0;
    };
    auto play = [](bool readEveryFrame) {
        auto scene = LoadComputerDuel();
        // As if drawn: the belt moves with no display open.
        Dynamics::PlanetDust::SetPausedWhileNothingDraws(false);
        Random::InitState(20261229);
        auto* dust = scene->FindObjectOfType<Dynamics::PlanetDust>();
        Run run;
        for (int i = 0; i < 750; ++i) {
            AppTesting::LaunchWhenPicking(*scene);
            scene->RunFrame(0.02f);
            run.wakeFrames += dust->WakeCount() > 0 ? 1 : 0;
            run.disturbedFrames += dust->Disturbed() > 0 ? 1 : 0;
            if (!readEveryFrame) continue;
            for (const Particle& p : dust->System()->Particles()) run.movingGrains += p.velocity.x != 0.0f ? 1 : 0;
        }
        run.grains.assign(dust->System()->Particles().begin(), dust->System()->Particles().end());
        scene.reset();
        Assets::Clear();
        return run;
    };
    const Run every = play(true), once = play(false);
    EXPECT_GT(every.wakeFrames, 0);
    EXPECT_GT(every.disturbedFrames, 0);  // wakes pushed grains off their slots
    EXPECT_GT(every.movingGrains, 0);
    EXPECT_EQ(once.wakeFrames, every.wakeFrames);
    EXPECT_EQ(once.disturbedFrames, every.disturbedFrames);
    ASSERT_EQ(once.grains.size(), every.grains.size());
    ASSERT_GT(every.grains.size(), 1000u);
    int differ = 0;
    for (size_t i = 0; i < every.grains.size(); ++i) {
        const Particle &a = every.grains[i], &b = once.grains[i];
        if (a.randomSeed != b.randomSeed || a.position != b.position || a.velocity != b.velocity ||
            a.startColor != b.startColor || a.startSize != b.startSize || a.remainingLifetime != b.remainingLifetime)
            ++differ;
    }
    EXPECT_EQ(differ, 0);
}

// A match played with no display open: nothing can see the belt, so it stands still to the
// bit while the ships fly through it, and the duel goes as it does with the belt moving.
TEST(MatchPlay, WithNothingDrawnTheDustStandsStillAndTheDuelIsUnchanged) {
    if (Display::IsOpen()) GTEST_SKIP() << "this process has a display open";
    auto play = [](bool pauseUnseen, std::vector<Particle>& first, std::vector<Particle>& last) {
        auto scene = LoadComputerDuel();
        EXPECT_TRUE(Dynamics::PlanetDust::PausedWhileNothingDraws()) << "the game's scene holds an unseen belt";
        Dynamics::PlanetDust::SetPausedWhileNothingDraws(pauseUnseen);
        Random::InitState(20261229);
        auto* dust = scene->FindObjectOfType<Dynamics::PlanetDust>();
        int wakes = 0;
        for (int i = 0; i < 500; ++i) {
            AppTesting::LaunchWhenPicking(*scene);
            scene->RunFrame(0.02f);
            if (i == 10) first.assign(dust->System()->Particles().begin(), dust->System()->Particles().end());
            wakes += dust->WakeCount() > 0 ? 1 : 0;
        }
        last.assign(dust->System()->Particles().begin(), dust->System()->Particles().end());
        std::vector<int> blocks;
        for (const auto& ship : Core::MatchManager::Instance()->Ships())
            blocks.push_back(ship.Get() && ship.Get()->Grid() ? ship.Get()->Grid()->Count() : -1);
        blocks.push_back(Random::Range(0, 1 << 30));  // where the shared generator stands
        scene.reset();
        Assets::Clear();
        return std::make_pair(blocks, wakes);
    };
    std::vector<Particle> heldFirst, heldLast, movingFirst, movingLast;
    const auto held = play(true, heldFirst, heldLast);
    const auto moving = play(false, movingFirst, movingLast);
    EXPECT_EQ(held.first, moving.first) << "ships' blocks and the shared generator";
    ASSERT_GT(heldFirst.size(), 1000u);
    ASSERT_EQ(heldLast.size(), heldFirst.size());
    int changed = 0;
    for (size_t i = 0; i < heldFirst.size(); ++i) {
        const Particle &a = heldFirst[i], &b = heldLast[i];
        if (a.randomSeed != b.randomSeed || a.position != b.position || a.remainingLifetime != b.remainingLifetime) ++changed;
    }
    EXPECT_EQ(changed, 0) << "the unseen belt stood still";
    int moved = 0;
    for (size_t i = 0; i < std::min(movingFirst.size(), movingLast.size()); ++i)
        moved += movingFirst[i].position != movingLast[i].position ? 1 : 0;
    EXPECT_GT(moved, 100) << "with the hold off the belt turns";
}

}  // namespace
