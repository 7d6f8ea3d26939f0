// Whole sets of the executable's scene played by two computer pilots, over real ships and
// real physics, as the game runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/AppTestSupport.h"
#include "App/ArenaScene.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Display.h"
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

// Plays from the scene's start to the end of the second set, or gives up after the limit.
SetRecord PlayTwoSets(int32_t seed, float limitSeconds) {
    App::ArenaSceneOptions options;
    options.frontScreens = false;
    options.computerSeats = {true, true};
    options.difficulty = Dynamics::AiDifficulty::Hard;
    auto scene = Scene::Load(App::ArenaScene::With(options));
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

}  // namespace
