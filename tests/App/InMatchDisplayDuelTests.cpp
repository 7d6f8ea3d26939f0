// A seeded duel of two computer pilots in the executable's scene, played once with the whole
// in-match display (side panel, portraits, planet callout, off-screen arrows) and once without
// it: the display only looks, so both end in the same state.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "App/AppTestSupport.h"
#include "App/ArenaScene.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Display.h"
#include "Interface/InMatch/OffscreenIndicators.h"
#include "Interface/InMatch/PlanetCallout.h"
#include "Interface/InMatch/SidePanelHud.h"
#include "Interface/Portraits/PilotPortraitController.h"
#include "Match/MatchManager.h"
#include "Match/WakeCompanions.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

struct Hash {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        // Xor, then multiply, byte by byte: the result depends on the order of the values as well
        // as on the values, so both runs must feed them in the same sequence.
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Takes the bit pattern, so there is no tolerance: even 0.0f and -0.0f, which compare equal,
    // hash differently.
    void Float(float f) { Bytes(&f, sizeof f); }
    void Int(int64_t v) { Bytes(&v, sizeof v); }
};

// Everything the simulation decides: the match's flow, every ship's pose, motion and blocks,
// and the global generator's place in its sequence.
uint64_t StateHash(const Core::MatchManager& match) {
    Hash h;
    h.Int(static_cast<int>(match.State()));
    h.Int(match.RoundNumber());
    h.Int(match.LastWinner());
    for (int seat = 0; seat < match.PlayerCount(); ++seat) h.Int(match.GetWins(seat));
    for (const auto& handle : match.Ships()) {
        const VoxelSystem::ShipVoxelBody* ship = handle.Get();
        // Written before the skip below, so a ship that is gone still leaves its mark in the hash.
        h.Int(ship ? 1 : 0);
        if (!ship || !ship->Grid()) continue;
        const Vec3 p = ship->transform().Position();
        h.Float(p.x);
        h.Float(p.y);
        h.Float(ZAngleOf(ship->transform().Rotation()));
        if (ship->Body()) {
            const Vec3 v = ship->Body()->LinearVelocity();
            h.Float(v.x);
            h.Float(v.y);
        }
        h.Int(ship->Grid()->Count());
        h.Int(ship->IsDestroyed() ? 1 : 0);
    }
    // A single extra draw from the shared generator shows here at once, before it has moved any
    // ship.
    const RandomState r = Random::State();
    h.Bytes(&r, sizeof r);
    h.Float(Time::GameTime());
    return h.h;
}

struct DuelRun {
    std::vector<uint64_t> everySecond;
    int rounds = 0;
    bool hadDisplay = false;
};

// Both runs share the options, the seed and the frame step, so the display is the only difference
// between them.
DuelRun Play(bool withDisplay, float seconds) {
    Core::WakeCompanions::Scope companions;
    // Registered ahead of the load because hadDisplay looks for both components before the first
    // frame runs.
    if (withDisplay) {
        Core::WakeCompanions::Register(Core::CompanionHost::MatchManager, &Core::PlanetCallout::AddTo);
        Core::WakeCompanions::Register(Core::CompanionHost::ArenaCamera, &Core::OffscreenIndicators::AddTo);
    }
    App::ArenaSceneOptions options;
    options.computerSeats = {true, true};
    options.difficulty = Dynamics::AiDifficulty::Hard;
    options.frontScreens = false;
    auto scene = Scene::Load(App::ArenaScene::With(options));
    // The side panel comes with the scene itself, so this run has to take it out; immediately, so
    // that it is gone before the search below and the first frame.
    if (!withDisplay) Object::DestroyImmediate(scene->Find("SidePanel"));
    // Seeded after the scene is built and trimmed, so numbers drawn while loading cannot shift the
    // duel.
    Random::InitState(777);
    Core::MatchManager* match = Core::MatchManager::Instance();
    DuelRun run;
    run.hadDisplay = scene->FindObjectOfType<Core::SidePanelHud>() && match->GetComponent<Core::PlanetCallout>() &&
                     scene->FindObjectOfType<Core::OffscreenIndicators>() &&
                     scene->FindObjectsOfType<Core::PilotPortraitController>().size() == 2;
    // The callback holds a reference to the local run; the scene is torn down before the function
    // returns.
    match->OnRoundStarted.Subscribe([&] { ++run.rounds; });
    const int frames = static_cast<int>(seconds / 0.02f);
    for (int i = 1; i <= frames; ++i) {
        scene->RunFrame(0.02f);
        AppTesting::LaunchWhenPicking(*scene);  // LAUNCH DUEL, whenever the Shipyard opens
        // Counting from 1, frame 50 gives the first hash at 1 s; 100 s make 5000 frames and 100
        // hashes, so entry i belongs to second i + 1.
        if (i % 50 == 0) run.everySecond.push_back(StateHash(*match));
    }
    scene.reset();
    Assets::Clear();
    return run;
}

TEST(InMatchDisplayDuel, TheDisplayChangesNothingInTheSimulation) {
    if (Display::IsOpen()) GTEST_SKIP() << "this process has a display open";
    const DuelRun with = Play(true, 100.0f);
    const DuelRun without = Play(false, 100.0f);
    ASSERT_TRUE(with.hadDisplay) << "the whole display was there";
    ASSERT_FALSE(without.hadDisplay);
    // Guards against two idle runs agreeing: the hashes must span at least two round starts.
    ASSERT_GE(with.rounds, 2) << "rounds ended and began again";
    // Equal lengths keep the index into the second run within bounds in the loop below.
    ASSERT_EQ(with.everySecond.size(), without.everySecond.size());
    for (size_t i = 0; i < with.everySecond.size(); ++i)
        ASSERT_EQ(with.everySecond[i], without.everySecond[i]) << "the two duels part after " << i + 1 << " s";
    EXPECT_EQ(with.rounds, without.rounds);
}

}  // namespace
