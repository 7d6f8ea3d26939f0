/*
 * Drives whole matches frame by frame and checks what MatchManager announces, builds and keeps.
 * StartMatch creates the ships, a frame lets them build, Kill marks a loss, the next frame settles
 * the outcome, and after a delay of about three seconds another round or Setup follows. Events go
 * into a trace of short strings that is compared whole, so order and number both count.
 * FakeAuthority plays the network role where a test needs one. Ship pointers hold for one round,
 * so they are fetched again through Ship(seat).
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Pilot/ShipAiPilot.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetAtmosphere.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Ship/PowerGlow.h"
#include "Dynamics/Ship/ShipImpacts.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Ship/SlaveCrewFlash.h"
#include "Dynamics/Weapons/AlienUfo.h"
#include "Dynamics/Weapons/ShipShield.h"
#include "Dynamics/Weapons/ShipSpecial.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/RigidBody.h"
#include "Match/MatchAuthority.h"
#include "Match/MatchManager.h"
#include "Match/ShipTemplate.h"
#include "Match/TestShipBuilder.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/ShipPresets.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Core;
using Tessaron::Dynamics::PlanetArchetype;
using Tessaron::Dynamics::PlanetCatalog;
using Tessaron::Dynamics::PlanetType;
using Tessaron::VoxelSystem::ShipVoxelBody;
using Tessaron::VoxelSystem::VoxelType;

namespace {

// A network role for the match without the network layer: what the client or host would
// answer, and what the match asked of it.
class FakeAuthority final : public MatchAuthority {
public:
    // All false means offline, which a test gets without setting anything. A host is online and
    // host, a client online and replica; allowStart is the permission a client needs before
    // StartMatch does anything.
    bool online = false, host = false, replica = false, allowStart = false;
    int local = 0;
    std::vector<int32_t> seeds;
    std::vector<float> angles;
    // The generator's state at the moment of the announcement, kept because whatever the match
    // does afterwards may draw more numbers.
    std::vector<RandomState> statesAtAnnouncement;
    std::vector<std::string> remoteInputs;

    bool IsOnline() const override { return online; }
    bool IsHost() const override { return host; }
    bool IsReplica() const override { return replica; }
    bool AllowRoundStart() const override { return allowStart; }
    int LocalSeat() const override { return local; }
    void RaiseRoundStarting(int32_t seed, float angle, const PlanetType&) override {
        seeds.push_back(seed);
        angles.push_back(angle);
        statesAtAnnouncement.push_back(Random::State());
    }
    void AddRemoteInput(GameObject& ship) override { remoteInputs.push_back(ship.Name()); }
};

// A planet's gravity well, the wreckage pool and a match with the game's ship template, its
// events written down in the order they come.
class MatchFlow : public ::testing::Test {
protected:
    void SetUp() override { Load(); }
    // The scene goes while trace is still alive. Members are destroyed in reverse order, trace
    // before scene, so an event raised during the scene's end would otherwise write into a dead
    // vector.
    void TearDown() override { scene.reset(); }

    void Load(bool startOnPlay = false) {
        // The old scene is let go first. A plain assignment would load the new one while the old
        // one and its MatchManager still exist, and the two share static state.
        scene.reset();
        scene = Scene::Load(nullptr);
        scene->CreateObject("GravityWell")->AddComponent<Dynamics::GravityWell>();
        scene->CreateObject("DebrisPool")->AddComponent<Dynamics::DebrisPool>();
        GameObject* go = scene->CreateObject("MatchManager");
        // The object stays inactive until the template and startOnPlay are set, so nothing that
        // waits for activation can run with half a setup.
        go->SetActive(false);
        match = go->AddComponent<MatchManager>();
        match->Configure(ShipTemplate::Standard(), nullptr);
        match->startOnPlay = startOnPlay;
        go->SetActive(true);
        trace.clear();
        // Subscribing comes after activation, so the trace holds what happens from here on. States
        // are written as numbers: 0 is Setup, 1 Running and 2 RoundOver.
        match->OnStateChanged.Subscribe([this](MatchState s) { trace.push_back("state " + std::to_string(static_cast<int>(s))); });
        match->OnPlanetChosen.Subscribe([this](PlanetType) { trace.push_back("planet"); });
        match->OnRoundStarted.Subscribe([this] { trace.push_back("started"); });
        match->OnShipEliminated.Subscribe([this](ShipVoxelBody* s) { trace.push_back("eliminated " + s->gameObject().Name()); });
        match->OnRoundEnded.Subscribe([this](int w) { trace.push_back("ended " + std::to_string(w)); });
        match->OnSetCompleted.Subscribe([this](int n) { trace.push_back("set " + std::to_string(n)); });
    }
    // Starts a round and lets its ships build.
    void StartRound() {
        match->StartMatch();
        scene->RunFrame(0.02f);
    }
    // at() throws for a seat without a ship, as after a set's end, when Ships() is empty. The
    // pointer is good for the current round: even a carried ship comes back as a new body.
    ShipVoxelBody* Ship(int seat) const { return match->Ships().at(static_cast<size_t>(seat)).Get(); }
    void RunSeconds(float seconds) {
        // The 0.5 rounds to the nearest frame: 2.9 seconds are 145 frames of 0.02, and a quotient
        // just under 145 would otherwise be cut to 144.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) scene->RunFrame(0.02f);
    }

    std::unique_ptr<Scene> scene;
    MatchManager* match = nullptr;
    std::vector<std::string> trace;
};

using Trace = std::vector<std::string>;

// With one round to a set, the round's end is also the set's end. After the delay the match
// therefore goes to Setup instead of another round, and the state change is raised before the set
// event. The winner's ship is no longer in Ships() but is kept as a survivor design.
TEST_F(MatchFlow, EventsInOrderAcrossARoundAndTheEndOfASet) {
    match->progressionRules.roundsPerSet = 1;
    StartRound();
    EXPECT_EQ(trace, (Trace{"state 1", "planet", "started"}));
    EXPECT_EQ(match->State(), MatchState::Running);
    EXPECT_EQ(match->RoundNumber(), 1);
    trace.clear();

    Ship(1)->Kill();
    EXPECT_EQ(trace, (Trace{"eliminated Ship P2"})) << "the outcome waits for the next frame";
    scene->RunFrame(0.02f);
    EXPECT_EQ(trace, (Trace{"eliminated Ship P2", "state 2", "ended 0"}));
    EXPECT_EQ(match->LastWinner(), 0);
    EXPECT_EQ(match->GetWins(0), 1);
    EXPECT_EQ(match->CarriedPlayer(), 0);
    trace.clear();

    RunSeconds(2.9f);
    EXPECT_TRUE(trace.empty()) << "the reset delay holds";
    RunSeconds(0.2f);
    EXPECT_EQ(trace, (Trace{"state 0", "set 1"}));
    EXPECT_EQ(match->State(), MatchState::Setup);
    EXPECT_EQ(match->Progression().SetsCompleted(), 1);
    EXPECT_EQ(match->Progression().GetCredits(0), 10000);
    EXPECT_EQ(match->CarriedPlayer(), -1) << "the set's end drops the carry";
    EXPECT_TRUE(match->Ships().empty());
    ASSERT_NE(match->GetSurvivor(0), nullptr);
    EXPECT_EQ(match->GetSurvivor(1), nullptr);
}

TEST_F(MatchFlow, ADrawInOneFrameResolvesOnceAndDropsTheCarry) {
    StartRound();
    Ship(0)->Kill();
    scene->RunFrame(0.02f);
    ASSERT_EQ(match->CarriedPlayer(), 1);
    RunSeconds(3.1f);  // the next round of the set, the winner carried
    ASSERT_EQ(match->State(), MatchState::Running);
    // One more frame, as in StartRound, so that the new round's ships are built before they are
    // killed.
    scene->RunFrame(0.02f);
    trace.clear();

    Ship(0)->Kill();
    Ship(1)->Kill();
    // Both losses fall into one frame. Because the outcome is settled on the next one, there is a
    // single state change, and the result is no winner instead of a win for seat 1, whose ship was
    // killed second.
    scene->RunFrame(0.02f);
    EXPECT_EQ(trace, (Trace{"eliminated Ship P1", "eliminated Ship P2", "state 2", "ended -1"}));
    EXPECT_EQ(match->LastWinner(), MatchManager::NoWinner);
    EXPECT_EQ(match->CarriedPlayer(), -1);
    EXPECT_EQ(match->Progression().RoundsInSet(), 2) << "a draw counts in the set";
    EXPECT_EQ(match->GetWins(0) + match->GetWins(1), 1);
}

// The winner's ship is still there during the delay and can be killed, but in RoundOver its loss
// raises no event and does not take back the win.
TEST_F(MatchFlow, AKillAfterTheRoundEndedRaisesNothing) {
    StartRound();
    Ship(0)->Kill();
    scene->RunFrame(0.02f);
    trace.clear();
    Ship(1)->Kill();  // a late shot during the reset delay
    scene->RunFrame(0.02f);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(match->GetWins(1), 1);
    // The carried winner died in the delay: both ships are built fresh next round.
    EXPECT_EQ(match->CarriedPlayer(), 1) << "still set until the next round captures it again";
    RunSeconds(3.0f);
    EXPECT_EQ(match->State(), MatchState::Running);
    EXPECT_EQ(match->CarriedPlayer(), -1);
}

TEST_F(MatchFlow, SetsThatNeverEndCarryNothingAndWinsOutlastSets) {
    match->progressionRules.roundsPerSet = 0;
    for (int round = 0; round < 5; ++round) {
        StartRound();
        // Rounds 0, 2 and 4 kill seat 0, rounds 1 and 3 seat 1, hence three wins for seat 1 and
        // two for seat 0.
        Ship(round % 2)->Kill();
        scene->RunFrame(0.02f);
        EXPECT_EQ(match->State(), MatchState::RoundOver);
        RunSeconds(3.02f);
        EXPECT_EQ(match->State(), MatchState::Running) << "round " << round;
        EXPECT_EQ(match->CarriedPlayer(), -1);
        match->ReturnToSetup();
    }
    EXPECT_EQ(match->GetWins(0), 2);
    EXPECT_EQ(match->GetWins(1), 3);
    EXPECT_EQ(match->Progression().SetsCompleted(), 0);

    // Full sets: the wins go on counting through them.
    match->progressionRules.roundsPerSet = 1;
    for (int set = 0; set < 2; ++set) {
        StartRound();
        Ship(1)->Kill();
        RunSeconds(3.1f);
        EXPECT_EQ(match->State(), MatchState::Setup);
    }
    // Two wins from the endless rounds and one from each of the two sets.
    EXPECT_EQ(match->GetWins(0), 4);
    EXPECT_EQ(match->Progression().SetsCompleted(), 2);
}

// ReturnToSetup is called in RoundOver with one round of the set played. The count of 1 stays,
// since the set is interrupted and not finished, but the carried winner is dropped.
TEST_F(MatchFlow, ReturningInTheMiddleOfASetKeepsTheCountAndRaisesNoSetEnd) {
    StartRound();
    Ship(1)->Kill();
    scene->RunFrame(0.02f);
    trace.clear();
    match->ReturnToSetup();
    EXPECT_EQ(trace, (Trace{"state 0"}));
    EXPECT_EQ(match->CarriedPlayer(), -1);
    EXPECT_EQ(match->Progression().RoundsInSet(), 1);
    trace.clear();
    match->ReturnToSetup();
    EXPECT_EQ(trace, (Trace{"state 0"})) << "raised also for the same state";
}

// The survivor's name is the loadout's, trimmed, with " Survivor" behind it: "  Red Comet " gives
// "Red Comet Survivor". A blank name and a missing loadout both give "Ship Survivor".
TEST_F(MatchFlow, SurvivorsAreNamedForTheirDesignAndFlyTheirRescuedCrew) {
    struct Case {
        std::string loadoutName;
        bool loadout;
        std::string expected;
    };
    const Case cases[] = {
        {"  Red Comet ", true, "Red Comet Survivor"},
        {"   ", true, "Ship Survivor"},
        {"", false, "Ship Survivor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Load();
        match->progressionRules.roundsPerSet = 1;
        if (c.loadout) {
            auto design = VoxelSystem::ShipPresets::Create(VoxelSystem::ShipArchetype::Dart);
            design->Name = c.loadoutName;
            // The design is freed at the end of this block, before the round starts.
            match->SetLoadout(0, design.get());
        }
        StartRound();
        // A rescued crew member bolted on during the round.
        ShipVoxelBody* winner = Ship(0);
        VoxelSystem::VoxelGrid* grid = winner->Grid();
        Vec3i free{-1, -1, -1};
        // Finds the first empty cell in the layer z = 0. The break leaves just the y loop; the x
        // loop then stops because free.x is no longer negative.
        for (int x = 0; x < grid->size.x && free.x < 0; ++x)
            for (int y = 0; y < grid->size.y; ++y)
                if (VoxelSystem::Voxel v; !grid->TryGet({x, y, 0}, v)) {
                    free = {x, y, 0};
                    break;
                }
        ASSERT_GE(free.x, 0);
        grid->Set(free, VoxelType::SlaveCrew);
        const int blocks = grid->Count();  // the ship goes with the set's end
        Ship(1)->Kill();
        RunSeconds(3.1f);
        const VoxelSystem::ShipBlueprint* survivor = match->GetSurvivor(0);
        ASSERT_NE(survivor, nullptr);
        EXPECT_EQ(survivor->Name, c.expected);
        // The rescued crew member is not lost: no SlaveCrew block is left, yet the total equals
        // the count taken with it aboard, so it has become a block of another kind.
        EXPECT_EQ(survivor->CountOf(VoxelType::SlaveCrew), 0);
        EXPECT_EQ(survivor->Count(), blocks);
    }
}

TEST_F(MatchFlow, TheCarriedWinnerKeepsItsDamageAndItsFirstCounts) {
    StartRound();
    ShipVoxelBody* winner = Ship(0);
    // Taken before the damage: Baseline and StartingVoxelCount of the carried ship must still
    // describe it as first built, while its grid shows the losses.
    const VoxelSystem::ShipBaseline first = winner->Baseline();
    const int blocks = winner->Grid()->Count();
    // Damage the winner: a few of its hull blocks go.
    int taken = 0;
    // The cells are copied into a vector of their own, since destroying a voxel changes the grid
    // that the list is drawn from while the loop still runs.
    for (const auto& cell : std::vector<Vec3i>(winner->Grid()->CellsOfType(VoxelType::Shell).begin(),
                                               winner->Grid()->CellsOfType(VoxelType::Shell).end())) {
        if (taken == 3) break;
        winner->DestroyVoxel(cell, winner->CellToWorld(cell));
        ++taken;
    }
    scene->RunFrame(0.02f);
    const int damaged = winner->Grid()->Count();
    // The loss is measured instead of taken as blocks - 3, so the test also holds if further
    // blocks go with the three.
    ASSERT_LT(damaged, blocks);
    Ship(1)->Kill();
    RunSeconds(3.1f);
    ASSERT_EQ(match->State(), MatchState::Running);
    ShipVoxelBody* carried = Ship(0);
    // The carried ship is a new body with the old one's grid and first counts. The old pointer is
    // compared as an address and not followed, as that ship may no longer exist.
    ASSERT_NE(carried, winner);
    EXPECT_EQ(carried->Grid()->Count(), damaged);
    EXPECT_EQ(carried->Baseline(), first);
    EXPECT_EQ(carried->StartingVoxelCount(), blocks);
    EXPECT_EQ(Ship(1)->Grid()->Count(), blocks) << "the loser is built fresh";
}

TEST_F(MatchFlow, RotatingPlanetsNeverRepeatAnArchetype) {
    std::set<int> seen;
    std::optional<PlanetArchetype> previous;
    for (int round = 0; round < 40; ++round) {
        // StartMatch is called again while a round is running, with no return to Setup in between,
        // and each call chooses a new planet.
        match->StartMatch();
        const PlanetArchetype now = match->CurrentPlanet().archetype;
        if (previous) {
            EXPECT_NE(now, *previous) << "round " << round;
        }
        previous = now;
        seen.insert(static_cast<int>(now));
        ASSERT_NE(Dynamics::PlanetBody::Instance(), nullptr);
        EXPECT_EQ(Dynamics::PlanetBody::Instance()->Type().archetype, now) << "the planet wears the choice";
    }
    EXPECT_EQ(seen.size(), 5u);

    // A picked archetype holds every round; the next round's forced planet only once.
    match->SetPlanetChoice(static_cast<int>(PlanetArchetype::Volcanic));
    match->StartMatch();
    EXPECT_EQ(match->CurrentPlanet().archetype, PlanetArchetype::Volcanic);
    match->StartMatch();
    EXPECT_EQ(match->CurrentPlanet().archetype, PlanetArchetype::Volcanic);
    // A forced planet wins over the picked archetype for one round and brings its own size, here
    // 4; the round after it is Volcanic again.
    match->SetNextPlanet(PlanetType(PlanetArchetype::GasGiant, 4, 4));
    match->StartMatch();
    EXPECT_EQ(match->CurrentPlanet().archetype, PlanetArchetype::GasGiant);
    EXPECT_EQ(match->CurrentPlanet().size, 4);
    match->StartMatch();
    EXPECT_EQ(match->CurrentPlanet().archetype, PlanetArchetype::Volcanic);
    // No archetype has the number 9, so the choice falls back to rotating.
    match->SetPlanetChoice(9);
    EXPECT_EQ(match->PlanetChoice(), MatchManager::RotatePlanets);
    EXPECT_EQ(MatchManager::PlanetChoiceName(-1), "ROTATE");
    EXPECT_EQ(MatchManager::PlanetChoiceName(1), "GAS GIANT");
}

// The order is planet, seed, angle, announcement. Reseeding after the planet makes the angle
// depend on the seed alone, whatever the planet's choice drew before, so whoever knows the seed
// can draw the same angle.
TEST_F(MatchFlow, TheHostReseedsAfterThePlanetAndDrawsTheAngleAfter) {
    FakeAuthority host;
    host.online = true;
    host.host = true;
    // The scope is declared after the fake and so ends before it; the other way round, a destroyed
    // fake could still be registered.
    Service<MatchAuthority>::Scope scope(&host);
    match->StartMatch();
    ASSERT_EQ(host.seeds.size(), 1u);
    const int32_t seed = host.seeds[0];
    EXPECT_GE(seed, 1);
    EXPECT_LT(seed, 2147483647);
    // A fresh generator seeded with the round's seed, drawing the angle: where the host is.
    Random::InitState(seed);
    const float angle = Random::Range(0.0f, 360.0f);
    EXPECT_EQ(host.angles[0], angle);
    EXPECT_EQ(match->StartAngle(), angle);
    // Equal states show that the angle was the one number drawn between the reseeding and the
    // announcement.
    EXPECT_EQ(host.statesAtAnnouncement[0], Random::State());

    // Offline nothing is announced and the generator is not reseeded.
    FakeAuthority offline;
    Service<MatchAuthority>::Scope offlineScope(&offline);
    Random::InitState(77);
    match->StartMatch();
    EXPECT_TRUE(offline.seeds.empty());
}

TEST_F(MatchFlow, AClientStartsARoundOnlyWhenTheHostSaysSo) {
    FakeAuthority client;
    client.online = true;
    client.replica = true;
    client.local = 1;
    Service<MatchAuthority>::Scope scope(&client);
    match->StartMatch();
    EXPECT_EQ(match->State(), MatchState::Setup);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(match->Ships().empty());

    client.allowStart = true;
    StartRound();
    client.allowStart = false;
    ASSERT_EQ(match->State(), MatchState::Running);
    // The remote seat flies from the host's records; the local one uses the first seat's keys.
    EXPECT_EQ(client.remoteInputs, (std::vector<std::string>{"Ship P1"}));
    auto* remote = Ship(0)->GetComponent<Dynamics::ShipInputReader>();
    auto* local = Ship(1)->GetComponent<Dynamics::ShipInputReader>();
    EXPECT_FALSE(remote->Enabled());
    EXPECT_TRUE(local->Enabled());
    EXPECT_EQ(local->PlayerIndex(), 0);

    // The client never ends a round nor leaves the round's end by itself.
    // A ship lost on the client (the host's kill being applied) marks the outcome, but only
    // the host's round end ends the round.
    match->HandleShipDestroyed(Ship(0));
    scene->RunFrame(0.02f);
    EXPECT_EQ(match->State(), MatchState::Running);
    // EndMatch takes effect on a client too, which is how the host's result gets applied. The four
    // seconds that follow outlast the delay of about three, and the client still waits in
    // RoundOver.
    match->EndMatch(1);  // the host's round end
    RunSeconds(4.0f);
    EXPECT_EQ(match->State(), MatchState::RoundOver);
}

TEST_F(MatchFlow, EveryShipIsFittedForItsSeat) {
    using namespace VoxelSystem;
    match->SetArmament(0, ShipArmament(PrimaryWeapon::PulseLaser, SpecialAbility::RearMissile));
    match->SetArmament(1, ShipArmament(PrimaryWeapon::FusionOrb, SpecialAbility::MicroBlink));
    match->SetAiControlled(1, true);
    match->SetAiDifficulty(Dynamics::AiDifficulty::Hard);
    match->SetArmament(2, ShipArmament(PrimaryWeapon::FocusBeam, SpecialAbility::None));  // no such seat
    StartRound();
    ASSERT_EQ(match->Ships().size(), 2u);
    for (int seat = 0; seat < 2; ++seat) {
        SCOPED_TRACE(seat);
        ShipVoxelBody* ship = Ship(seat);
        GameObject& go = ship->gameObject();
        EXPECT_EQ(go.Name(), seat == 0 ? "Ship P1" : "Ship P2");
        EXPECT_EQ(ship->TrimColor(), VoxelPalette::TrimForPlayer(seat));
        EXPECT_NE(go.GetComponent<SlaveCrewFlash>(), nullptr);
        EXPECT_NE(go.GetComponent<Dynamics::PowerGlow>(), nullptr);
        EXPECT_NE(go.GetComponent<Dynamics::ShipImpacts>(), nullptr);
        EXPECT_TRUE(go.GetComponent<Dynamics::StartOrbitHold>()->Holding());
        const PrimaryWeapon primary = seat == 0 ? PrimaryWeapon::PulseLaser : PrimaryWeapon::FusionOrb;
        EXPECT_EQ(go.GetComponent<Dynamics::ShipWeapons>()->Primary(), primary);
        // The shield is told the primary weapon as well as the guns, so both must follow the
        // armament of the same seat.
        EXPECT_EQ(go.GetComponent<Dynamics::ShipShield>()->Primary(), primary);
        auto* special = go.GetComponent<Dynamics::ShipSpecial>();
        ASSERT_NE(special, nullptr);
        EXPECT_EQ(special->Ability(), seat == 0 ? SpecialAbility::RearMissile : SpecialAbility::MicroBlink);
        EXPECT_EQ(special->Target(), Ship(1 - seat)) << "the other seat's ship";
        // Without a design the sample ship is built.
        EXPECT_EQ(ship->Grid()->Count(), TestShipBuilder::CreateSampleGrid(0)->Count());
        EXPECT_EQ(go.GetComponent<Dynamics::ShipInputReader>()->PlayerIndex(), seat);
    }
    EXPECT_EQ(Ship(0)->GetComponent<Dynamics::ShipAiPilot>(), nullptr);
    EXPECT_TRUE(Ship(0)->GetComponent<Dynamics::ShipInputReader>()->Enabled());
    // A seat flown by the AI keeps its input reader, but switched off, so that keys and pilot do
    // not steer the same ship. A player's seat has no pilot at all.
    auto* pilot = Ship(1)->GetComponent<Dynamics::ShipAiPilot>();
    ASSERT_NE(pilot, nullptr);
    EXPECT_TRUE(pilot->Enabled());
    EXPECT_EQ(pilot->Target(), Ship(0));
    EXPECT_EQ(pilot->Difficulty(), Dynamics::AiDifficulty::Hard);
    EXPECT_FALSE(Ship(1)->GetComponent<Dynamics::ShipInputReader>()->Enabled());

    // The saucer is the match's child, made once and armed each round.
    Dynamics::AlienUfo* ufo = match->Ufo();
    ASSERT_NE(ufo, nullptr);
    EXPECT_EQ(ufo->transform().Parent(), &match->transform());
    EXPECT_TRUE(ufo->IsRunning());
    match->ReturnToSetup();
    EXPECT_FALSE(ufo->IsRunning());
    match->StartMatch();
    EXPECT_EQ(match->Ufo(), ufo);
    // Switching the saucer off takes effect in the middle of a round, not just from the next one.
    match->SetUfoEnabled(false);
    EXPECT_FALSE(ufo->IsRunning());
}

TEST_F(MatchFlow, ScoopedCubesAreSalvageOfTheScoopingSeatWhileTheRoundRuns) {
    StartRound();
    std::vector<std::tuple<int, VoxelType, int>> salvaged;
    match->OnSalvaged.Subscribe([&](int seat, VoxelType type, int credits) { salvaged.emplace_back(seat, type, credits); });
    VoxelSystem::ShipBudget prices;
    prices.weaponCost = 13;
    match->SetSalvagePrices(prices);
    // The scoop event is static, so raising it by hand needs no debris in the scene. The match
    // turns the ship into its seat and the block's type into credits, here 13 for a weapon at the
    // prices set during this round. Without a ship there is no seat, and no salvage is raised.
    Dynamics::DebrisScoop::OnAnyScooped.Raise(Ship(1), VoxelType::Weapon, Vec3(0.0f));
    Dynamics::DebrisScoop::OnAnyScooped.Raise(Ship(0), VoxelType::SlaveCrew, Vec3(0.0f));
    Dynamics::DebrisScoop::OnAnyScooped.Raise(nullptr, VoxelType::Core, Vec3(0.0f));
    ASSERT_EQ(salvaged.size(), 2u);
    EXPECT_EQ(salvaged[0], std::make_tuple(1, VoxelType::Weapon, 13));
    EXPECT_EQ(salvaged[1], std::make_tuple(0, VoxelType::SlaveCrew, 80));
    EXPECT_EQ(match->Progression().GetSalvage(1), 13);
    match->ReturnToSetup();
    Dynamics::DebrisScoop::OnAnyScooped.Raise(nullptr, VoxelType::Core, Vec3(0.0f));
    EXPECT_EQ(salvaged.size(), 2u);
}

TEST_F(MatchFlow, WithoutATemplateNoRoundStarts) {
    // An empty Prefab replaces the template given in Load. StartMatch then does no more than log
    // one line: the state stays Setup and no event is raised.
    match->Configure(Prefab(), nullptr);
    LogCapture log;
    match->StartMatch();
    EXPECT_EQ(match->State(), MatchState::Setup);
    EXPECT_TRUE(trace.empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("no ship template"), std::string::npos);
}

TEST_F(MatchFlow, StartOnPlayStartsTheFirstRound) {
    // This replaces the scene made in SetUp. Activation alone leaves the match in Setup; the first
    // frame starts the round and builds its ships.
    Load(true);
    EXPECT_EQ(match->State(), MatchState::Setup);
    scene->RunFrame(0.02f);
    EXPECT_EQ(match->State(), MatchState::Running);
    ASSERT_EQ(match->Ships().size(), 2u);
    EXPECT_NE(Ship(0)->Grid(), nullptr) << "built before the first frame ends";
}

// The angle is in degrees, counterclockwise from +x. The position is centre + radius * (cos, sin),
// the velocity speed * (sin, -cos), which runs clockwise, and the rotation angle + 180 brought
// into 0 to 360. At 90 degrees round (5, -3) with radius 10 and speed 8 this gives position (5,
// 7), velocity (8, 0) and rotation 270.
TEST(MatchLayout, OrbitalStarts) {
    struct Case {
        Vec2 centre;
        float radius, angle, speed;
        Vec2 position, velocity;
        float rotation;
    };
    const Case cases[] = {
        {{0, 0}, 20, 0, 10, {20, 0}, {0, -10}, 180},
        {{5, -3}, 10, 90, 8, {5, 7}, {8, 0}, 270},
        {{0, 0}, 30, 180, 12, {-30, 0}, {0, 12}, 0},
        {{0, 0}, 10, 270, 7, {0, -10}, {-7, 0}, 90},
        {{1, 1}, 10, -90, 7, {1, -9}, {-7, 0}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        const ShipSpawn s = MatchManager::OrbitalStart(c.centre, c.radius, c.angle, c.speed);
        EXPECT_NEAR(s.position.x, c.position.x, 1e-4f);
        EXPECT_NEAR(s.position.y, c.position.y, 1e-4f);
        EXPECT_NEAR(s.velocity.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(s.velocity.y, c.velocity.y, 1e-4f);
        EXPECT_NEAR(s.rotation, c.rotation, 1e-4f);
        // The nose, +y of the ship turned by the rotation, points along the velocity.
        const float r = c.rotation * Mathf::Deg2Rad;
        const Vec2 nose(-std::sin(r), std::cos(r));
        EXPECT_NEAR(glm::dot(nose, glm::normalize(s.velocity)), 1.0f, 1e-4f);
    }
}

TEST(MatchLayout, StartRadiusFollowsThePlanet) {
    auto scene = Scene::Load(nullptr);
    auto* well = scene->CreateObject("GravityWell")->AddComponent<Dynamics::GravityWell>();
    auto* planet = Dynamics::PlanetBody::AttachTo(well);
    for (PlanetType type : {PlanetCatalog::Standard(), PlanetType(PlanetArchetype::GasGiant, 10, 10),
                            PlanetType(PlanetArchetype::NeutronStar, 1, 1), PlanetType(PlanetArchetype::Terrestrial, 1, 1),
                            PlanetType(PlanetArchetype::Volcanic, 6, 9)}) {
        SCOPED_TRACE(type.Badge());
        planet->Apply(type);
        // The formula is written out again here, so a change to it has to be made in both places.
        // If the planet's radius and its air add up to 10, the first term is 10 * 1.6 + 6 = 22.
        // Below a sum of 6.25 it falls under 16, and the lower limit holds unless the visual reach
        // asks for more.
        const float expected = std::clamp(
            std::max((planet->Radius() + Dynamics::PlanetAtmosphere::ThicknessFor(type)) * 1.6f + 6.0f,
                     Dynamics::PlanetBody::VisualReach() + 4.0f),
            16.0f, 40.0f);
        EXPECT_FLOAT_EQ(MatchManager::StartRadiusFor(planet), expected);
        EXPECT_GE(MatchManager::StartRadiusFor(planet), 16.0f);
        EXPECT_LE(MatchManager::StartRadiusFor(planet), 40.0f);
    }
}

TEST_F(MatchFlow, StartOrbitsRoundTheStandardPlanet) {
    MatchManager::PinnedPlanet = PlanetCatalog::Standard();
    match->SetStartOrbit(30.0f, false);
    StartRound();
    EXPECT_EQ(match->StartAngle(), MatchManager::FixedStartAngle);
    const float radius = match->CurrentStartRadius();
    EXPECT_GE(radius, 16.0f);
    EXPECT_LE(radius, 40.0f);
    for (int seat = 0; seat < 2; ++seat) {
        const ShipSpawn& spawn = match->GetSpawn(seat);
        const float speed = glm::length(spawn.velocity);
        EXPECT_GE(speed, 7.0f - 1e-4f);
        EXPECT_LE(speed, 14.0f + 1e-4f);
        EXPECT_NEAR(glm::length(spawn.position), radius, 1e-3f);
        // Clockwise: the position turned a quarter the other way.
        EXPECT_LT(spawn.position.x * spawn.velocity.y - spawn.position.y * spawn.velocity.x, 0.0f);
        EXPECT_EQ(Vec2(Ship(seat)->GetComponent<TestShipBuilder>()->InitialVelocity()), spawn.velocity);
    }
    EXPECT_NEAR(match->GetSpawn(0).position.x, -radius, 1e-3f) << "180 degrees";
    EXPECT_NEAR(match->GetSpawn(1).position.x, radius, 1e-3f) << "opposite side";

    // Three seats start 120 degrees apart.
    std::vector<ShipSpawn> three(3);
    // The three spawns are left at their defaults; it is their number that counts, since with a
    // start orbit the positions are worked out anew.
    match->Configure(ShipTemplate::Standard(), &three);
    match->StartMatch();
    ASSERT_EQ(match->Ships().size(), 3u);
    for (int seat = 0; seat < 3; ++seat) {
        const Vec2 a = glm::normalize(match->GetSpawn(seat).position);
        const Vec2 b = glm::normalize(match->GetSpawn((seat + 1) % 3).position);
        EXPECT_NEAR(glm::dot(a, b), std::cos(120.0f * Mathf::Deg2Rad), 1e-4f);
    }

    // A radius of 0 keeps the spawns as configured and holds no orbit.
    match->SetStartOrbit(-5.0f, true);
    // The -5 is raised to 0, and without an orbit the configured spawns are used as they stand.
    EXPECT_EQ(match->StartRadius(), 0.0f);
    std::vector<ShipSpawn> fixed{ShipSpawn{{-10, 0}, 0, {0, 5}, {}}, ShipSpawn{{10, 0}, 180, {0, -5}, {}}};
    match->Configure(ShipTemplate::Standard(), &fixed);
    StartRound();
    EXPECT_EQ(match->GetSpawn(0).position, Vec2(-10, 0));
    EXPECT_FALSE(Ship(0)->GetComponent<Dynamics::StartOrbitHold>()->Holding());
}

// The argument widens the grid by that many columns, 7 + 3 = 10, and a negative one counts as 0.
// The five kinds counted here make up 9 of the 25 blocks; the other 16 are of further kinds.
TEST(TestShipBuilder, SampleGridCounts) {
    auto grid = TestShipBuilder::CreateSampleGrid(0);
    EXPECT_EQ(grid->size, Vec3i(7, 6, 1));
    EXPECT_EQ(grid->CellsOfType(VoxelType::Core).size(), 1u);
    EXPECT_EQ(grid->CellsOfType(VoxelType::Crew).size(), 1u);
    EXPECT_EQ(grid->CellsOfType(VoxelType::Energy).size(), 2u);
    EXPECT_EQ(grid->CellsOfType(VoxelType::Weapon).size(), 1u);
    EXPECT_EQ(grid->CellsOfType(VoxelType::Thruster).size(), 4u);
    EXPECT_EQ(grid->Count(), 25);
    EXPECT_EQ(TestShipBuilder::CreateSampleGrid(3)->size.x, 10);
    EXPECT_EQ(TestShipBuilder::CreateSampleGrid(-4)->size.x, 7);
}

// The switches are moved away from their defaults before the scene loads, so the values seen
// afterwards come from the load.
TEST(MatchStatics, SwitchesAndTheInstanceResetBeforeEachScene) {
    MatchManager::CarryWinnerShip = false;
    MatchManager::ClassicPlanet = true;
    MatchManager::PinnedStartAngle = 12.0f;
    auto scene = Scene::Load(nullptr);
    auto* match = scene->CreateObject("MatchManager")->AddComponent<MatchManager>();
    EXPECT_EQ(MatchManager::Instance(), match);
    EXPECT_TRUE(MatchManager::CarryWinnerShip);
    EXPECT_FALSE(MatchManager::ClassicPlanet);
    EXPECT_FALSE(MatchManager::PinnedStartAngle.has_value());
    // The first scene and its match are still alive here, so it is the load that clears the
    // instance and not the component's destruction.
    auto next = Scene::Load(nullptr);
    EXPECT_EQ(MatchManager::Instance(), nullptr);
}

}  // namespace
