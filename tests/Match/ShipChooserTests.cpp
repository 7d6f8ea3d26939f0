/*
 * Drives the Shipyard controller, ShipChooser, through a real scene with a MatchManager beside it
 * and design files in a scratch folder. Load builds the scene and runs one frame, which starts the
 * components and makes the default picks. From there the usual path is pick or edit a design,
 * Launch to hand the picks to the match, then EndSet to play until the progression closes a set
 * and the controller shows its ship-picking page again. The scene owns both components, so the
 * fixture's raw pointers are good only until the scene is replaced.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Platform/Paths.h"
#include "Match/DesignName.h"
#include "Match/MatchAuthority.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Match/ShipLibrary.h"
#include "Match/ShipTemplate.h"
#include "Support/ScratchDataFolders.h"
#include "VoxelSystem/Armaments.h"
#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/ShipPresets.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Core;
using namespace Tessaron::VoxelSystem;
namespace fs = std::filesystem;

namespace {

// A match that waits in Setup and a Shipyard over it, with every file in a fresh folder.
class Shipyard : public ::testing::Test {
protected:
    // The screen handler writes into screens, which is declared after scene and would be destroyed
    // before it. Dropping the scene here keeps the vector alive for as long as the handler can
    // run.
    void TearDown() override { scene.reset(); }

    // `before` sees the controller before it starts.
    void Load(const std::function<void(ShipChooser&)>& before = {}) {
        // A second Load in the same test ends the old scene first, so references taken from the
        // earlier chooser or match must not be used afterwards.
        scene.reset();
        scene = Scene::Load(nullptr);
        scene->CreateObject("GravityWell")->AddComponent<Dynamics::GravityWell>();
        scene->CreateObject("DebrisPool")->AddComponent<Dynamics::DebrisPool>();
        match = scene->CreateObject("MatchManager")->AddComponent<MatchManager>();
        match->Configure(ShipTemplate::Standard(), nullptr);
        // This has to be set before the first frame, since a match left at its default goes to
        // Running in that frame.
        match->startOnPlay = false;
        chooser = scene->CreateObject("Shipyard")->AddComponent<ShipChooser>();
        chooser->aiByDefault = {false, false};
        // The match already exists at this point, so the callback can also change its rules before
        // the default picks are made from them.
        if (before) before(*chooser);
        screens.clear();
        // Subscribing before the first frame lets screens record the page that the controller
        // opens with.
        chooser->OnScreenChanged.Subscribe([this] { screens.push_back(chooser->Screen()); });
        scene->RunFrame(0.02f);
    }
    // Pilot 0 wins every round of the set; returns once the set's end has been handled.
    void EndSet() {
        const int sets = match->Progression().SetsCompleted();
        // The frame limit, 2000 steps of 0.02 s or 40 s of game time, turns a set that never ends
        // into a failed assertion instead of an endless loop.
        for (int frame = 0; frame < 2000 && match->Progression().SetsCompleted() == sets; ++frame) {
            // Pilot 1 is killed only in a running round and while alive. In between, the loop just
            // steps frames so that the match can move on to its next round.
            if (match->State() == MatchState::Running && match->IsAlive(1)) match->Ships()[1].Get()->Kill();
            scene->RunFrame(0.02f);
        }
        ASSERT_GT(match->Progression().SetsCompleted(), sets);
    }

    Testing::ScratchDataFolders folders;
    // This refers into folders, so folders must be declared before it.
    const fs::path& root = folders.Root();
    std::unique_ptr<Scene> scene;
    MatchManager* match = nullptr;
    ShipChooser* chooser = nullptr;
    std::vector<ChooserScreen> screens;
};

using Screens = std::vector<ChooserScreen>;
using CS = ChooserScreen;

// One controller is walked through the pages in sequence, and each step starts from the page,
// picks and set count that the previous one left. Moving a block changes what the later ones test.
TEST_F(Shipyard, PagesFollowOneAnother) {
    Load();
    EXPECT_EQ(chooser->Screen(), CS::Chooser) << "no title: the ship-picking page";
    EXPECT_EQ(screens, (Screens{CS::Chooser}));
    EXPECT_EQ(match->SalvagePrices().crewCost, chooser->budget.crewCost);

    chooser->LeaveTitle();  // only on the title
    // This is ignored as well when the ship-picking page already shows: screens still holds just
    // the entry from Load.
    chooser->EnterShipYard();
    chooser->CloseAssembly();  // only on the build grid
    EXPECT_EQ(screens.size(), 1u);

    chooser->OpenAssembly(1);
    EXPECT_EQ(chooser->Screen(), CS::Assembly);
    EXPECT_EQ(chooser->EditingPlayer(), 1);
    ASSERT_NE(chooser->Assembly(), nullptr);
    EXPECT_EQ(chooser->Assembly()->Blueprint().Count(), chooser->GetSelection(1)->Count()) << "the pick, loaded";
    chooser->Assembly()->Clear();
    chooser->Assembly()->Brush = VoxelType::Core;
    chooser->Assembly()->Place({0, 0});
    // Closing the grid is what turns the edited design into the pilot's pick. It also ends the
    // editing, so EditingPlayer goes back to -1.
    chooser->CloseAssembly();
    EXPECT_EQ(chooser->Screen(), CS::Chooser);
    EXPECT_EQ(chooser->EditingPlayer(), -1);
    EXPECT_EQ(chooser->GetSelection(1)->Count(), 1) << "the edited design is the pilot's pick";
    EXPECT_FALSE(chooser->CanLaunch()) << "a lone core is no ship";
    // Launch refuses an illegal pick by returning false, and neither the match nor the page moves.
    EXPECT_FALSE(chooser->Launch());
    EXPECT_EQ(match->State(), MatchState::Setup);
    EXPECT_EQ(chooser->Screen(), CS::Chooser);

    chooser->SelectPreset(1, ShipArchetype::Dart);
    ASSERT_TRUE(chooser->CanLaunch());
    std::vector<std::string> order;
    // The number is the match state at the time of the event. OnLaunching still sees 0, which is
    // Setup, and OnLaunched comes after the state has moved to 1.
    chooser->OnLaunching.Subscribe([&] { order.push_back("launching " + std::to_string(static_cast<int>(match->State()))); });
    chooser->OnLaunched.Subscribe([&] { order.push_back("launched " + std::to_string(static_cast<int>(match->State()))); });
    EXPECT_TRUE(chooser->Launch());
    EXPECT_EQ(order, (std::vector<std::string>{"launching 0", "launched 1"}));
    EXPECT_EQ(chooser->Screen(), CS::Hidden);
    ASSERT_NE(match->GetLoadout(1), nullptr);
    EXPECT_TRUE(match->GetLoadout(1)->ContentEquals(chooser->GetSelection(1)));
    EXPECT_NE(match->GetLoadout(1), chooser->GetSelection(1)) << "the match flies a copy";

    // Back to the lobby in the middle of a duel: the match returns to Setup, the set holds.
    scene->RunFrame(0.02f);  // the ships build
    match->Ships()[1].Get()->Kill();
    scene->RunFrame(0.02f);
    ASSERT_EQ(match->Progression().RoundsInSet(), 1);
    chooser->ShowLobby("ROOM CLOSED.");
    EXPECT_EQ(chooser->Screen(), CS::Lobby);
    EXPECT_EQ(chooser->LobbyNotice(), "ROOM CLOSED.");
    EXPECT_EQ(match->State(), MatchState::Setup);
    EXPECT_EQ(match->Progression().SetsCompleted(), 0);
    EXPECT_EQ(match->Progression().RoundsInSet(), 1);

    // The computer as opponent from the lobby.
    chooser->StartVersusAi(Dynamics::AiDifficulty::Hard);
    // Starting against the computer does three things at once: it opens the ship-picking page,
    // gives seat 1 to the AI and passes the difficulty on to the match.
    EXPECT_EQ(chooser->Screen(), CS::Chooser);
    EXPECT_FALSE(chooser->IsAi(0));
    EXPECT_TRUE(chooser->IsAi(1));
    EXPECT_EQ(chooser->Difficulty(), Dynamics::AiDifficulty::Hard);
    EXPECT_EQ(match->AiDifficulty(), Dynamics::AiDifficulty::Hard);

    // Going online while the ship-picking page shows raises the page event once anyway.
    screens.clear();
    chooser->BeginOnline(1);
    EXPECT_EQ(screens, (Screens{CS::Chooser}));
    EXPECT_TRUE(chooser->IsOnline());
    EXPECT_FALSE(chooser->IsAi(1));
    // Seat 1 was an AI before going online. Leaving does not bring that back but applies
    // aiByDefault, which Load set to false for both seats.
    chooser->EndOnline();
    EXPECT_FALSE(chooser->IsOnline());
    EXPECT_FALSE(chooser->IsAi(1)) << "as the scene's default says for pilot 1";

    // The pause card's return to the Shipyard.
    ASSERT_TRUE(chooser->Launch());
    chooser->Open();
    EXPECT_EQ(chooser->Screen(), CS::Chooser);
    EXPECT_EQ(match->State(), MatchState::Setup);
}

// Load would turn startOnPlay off, so this test builds its own scene. The match is created first
// and is already running when the controller starts, which therefore opens no page but still
// counts as started.
TEST_F(Shipyard, ARoundAlreadyRunningKeepsEveryPageHidden) {
    scene = Scene::Load(nullptr);
    scene->CreateObject("GravityWell")->AddComponent<Dynamics::GravityWell>();
    match = scene->CreateObject("MatchManager")->AddComponent<MatchManager>();
    match->Configure(ShipTemplate::Standard(), nullptr);  // starts on play, before the Shipyard
    chooser = scene->CreateObject("Shipyard")->AddComponent<ShipChooser>();
    scene->RunFrame(0.02f);
    EXPECT_EQ(match->State(), MatchState::Running);
    EXPECT_EQ(chooser->Screen(), CS::Hidden);
    EXPECT_TRUE(chooser->Started());
}

// A default pick takes the class's custom design if the credits cover it, otherwise the preset,
// otherwise a generated ship. The three budgets sit on the edges: the exact price of the custom
// design still buys it, one credit less gives the preset, and one credit below the preset's price
// gives the generator.
TEST_F(Shipyard, DefaultPicksFallBackByBudget) {
    struct Class {
        ShipArchetype archetype;
        std::unique_ptr<ShipBlueprint> custom;
        ShipArmament customArmament;
    };
    Class classes[] = {
        {ShipArchetype::Barge, ShipPresets::BargeCustom(), {PrimaryWeapon::FocusBeam, SpecialAbility::TrackerMissile}},
        {ShipArchetype::Bastion, ShipPresets::BastionCustom(), {PrimaryWeapon::FocusBeam, SpecialAbility::MicroBlink}},
    };
    for (const Class& k : classes) {
        const int custom = ShipBudget().CostOf(*k.custom);
        const int preset = ShipBudget().CostOf(*ShipPresets::Create(k.archetype));
        // The middle case needs this gap. If the preset cost as much as the custom design, custom
        // - 1 credits could not buy it either.
        ASSERT_LT(preset, custom);
        const ShipArmament starter = Armaments::StarterFor(k.archetype);
        struct Case {
            const char* what;
            int credits;
            ShipArmament armament;
            bool ready, generated;
        };
        const Case cases[] = {
            {"the custom design", custom, k.customArmament, false, false},
            {"the ready-made design", custom - 1, starter, true, false},
            {"a generated design", preset - 1, starter, false, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ArchetypeName(k.archetype)) + ": " + c.what);
            // Both pilots default to the class, so the generated ones show their seeds 17 and 18.
            Load([&](ShipChooser& shipyard) {
                shipyard.defaultShips = {k.archetype};
                // The tier starts as Open, so openCredits is the amount that reaches both pilots'
                // budgets.
                match->progressionRules.openCredits = c.credits;
            });
            for (int pilot = 0; pilot < 2; ++pilot) {
                SCOPED_TRACE(pilot);
                ASSERT_EQ(chooser->GetBudget(pilot).credits, c.credits);
                EXPECT_EQ(chooser->GetArmament(pilot), c.armament);
                EXPECT_EQ(chooser->GetRandomClass(pilot), k.archetype);
                // Only the ready-made design has a preset index; custom and generated ships read
                // -1. With no saved ships, the roster index follows the preset index.
                EXPECT_EQ(chooser->GetPresetIndex(pilot), c.ready ? static_cast<int>(k.archetype) : -1);
                EXPECT_EQ(chooser->GetRosterIndex(pilot), chooser->GetPresetIndex(pilot));
                EXPECT_TRUE(chooser->GetReport(pilot)->IsLegal());
                if (!c.ready && !c.generated) {
                    EXPECT_TRUE(chooser->GetSelection(pilot)->ContentEquals(k.custom.get()));
                }
                if (c.generated) {
                    const ShipBudget& b = chooser->GetBudget(pilot);
                    // The generator takes the budget as an input, so the expected ship is built
                    // with the pilot's own budget as well as its seed.
                    EXPECT_TRUE(chooser->GetSelection(pilot)->ContentEquals(
                        ShipGenerator::Generate(k.archetype, ShipChooser::DefaultSeed + pilot, &b).get()));
                }
            }
        }
    }
}

// A tier change checks both picks against the new credits. A preset that no longer fits is
// replaced by a generated ship with its class's starter armament, while a custom design stays and
// is reported as over budget, which blocks the launch until the pilot changes something.
TEST_F(Shipyard, ATierChangeRefitsPicksThatNoLongerFitButKeepsCustomDesigns) {
    Load();
    ASSERT_EQ(chooser->Tier(), StartTier::Open);
    // Pilot 0 picks the Bastion (costing more than 400); pilot 1 flies a custom design.
    chooser->SelectPreset(0, ShipArchetype::Bastion);
    ASSERT_GT(ShipBudget().CostOf(*chooser->GetSelection(0)), 400);
    auto custom = ShipPresets::BastionCustom();
    chooser->SelectCustom(1, custom.get());
    int tierEvents = 0;
    chooser->OnTierChanged.Subscribe([&] { ++tierEvents; });
    std::vector<int> changed;
    chooser->OnSelectionChanged.Subscribe([&](int pilot) { changed.push_back(pilot); });

    chooser->SetStartTier(StartTier::Tier1);
    EXPECT_EQ(tierEvents, 1);
    // Pilot 1 is told too, although its design is the same, because its budget and its legality
    // have changed.
    EXPECT_EQ(changed, (std::vector<int>{0, 1}));
    EXPECT_EQ(chooser->GetBudget(0).credits, 400);
    EXPECT_EQ(chooser->GetPresetIndex(0), -1) << "regenerated";
    EXPECT_TRUE(chooser->GetReport(0)->IsLegal());
    EXPECT_EQ(chooser->GetArmament(0), Armaments::StarterFor(chooser->GetRandomClass(0))) << "of its roll's class";
    EXPECT_TRUE(chooser->GetSelection(1)->ContentEquals(custom.get())) << "custom designs stay";
    EXPECT_TRUE(chooser->GetReport(1)->Has(BlueprintIssue::OverCredits));
    EXPECT_FALSE(chooser->CanLaunch());

    // A pilot that never picked gets its default for the new budget.
    Load();
    chooser->SetStartTier(StartTier::Tier1);
    EXPECT_TRUE(chooser->GetReport(0)->IsLegal());
    EXPECT_TRUE(chooser->GetReport(1)->IsLegal());
    EXPECT_TRUE(chooser->CanLaunch());
}

TEST_F(Shipyard, RosterArmamentPlanetAndFlags) {
    Load();
    std::vector<int> changed;
    chooser->OnSelectionChanged.Subscribe([&](int pilot) { changed.push_back(pilot); });
    // With nothing saved yet, the roster is just the five classes, at indices 0 to 4.
    EXPECT_EQ(chooser->RosterCount(), 5);
    EXPECT_EQ(chooser->RosterName(3), "Manta");
    EXPECT_EQ(chooser->RosterName(7), "");
    // From no roster index: forward lands on the first class, backward on the last.
    chooser->CycleRoster(0, 1);
    EXPECT_EQ(chooser->GetRosterIndex(0), 0);
    chooser->CycleRoster(1, -1);
    EXPECT_EQ(chooser->GetRosterIndex(1), 4);
    chooser->CycleRoster(1, 1);
    EXPECT_EQ(chooser->GetRosterIndex(1), 0) << "wraps to Dart";
    // A step may be longer than the roster and negative: 0 - 6 = -6, which wraps over five entries
    // to 4.
    chooser->CycleRoster(0, -6);
    EXPECT_EQ(chooser->GetRosterIndex(0), 4);
    // One event came from each of the four CycleRoster calls.
    EXPECT_EQ(changed.size(), 4u);

    changed.clear();
    chooser->SetArmament(0, chooser->GetArmament(0));
    chooser->SetAi(0, false);
    EXPECT_TRUE(changed.empty()) << "nothing changed, nothing raised";
    chooser->SetArmament(0, ShipArmament(PrimaryWeapon::FocusBeam, SpecialAbility::None));
    chooser->CyclePrimary(0, 1);
    EXPECT_EQ(chooser->GetArmament(0).primary, PrimaryWeapon::Blaster) << "wraps forward";
    chooser->CyclePrimary(0, -1);
    EXPECT_EQ(chooser->GetArmament(0).primary, PrimaryWeapon::FocusBeam) << "and backward";
    chooser->CycleSpecial(0, 1);
    EXPECT_EQ(chooser->GetArmament(0).special, SpecialAbility::RearMissile) << "after None comes the first";
    EXPECT_EQ(chooser->GetArmament(0).primary, PrimaryWeapon::FocusBeam);
    chooser->SetAi(0, true);
    // The five events are SetArmament, two CyclePrimary calls, CycleSpecial and SetAi. The two
    // calls above that set the current values again are not among them.
    EXPECT_EQ(changed.size(), 5u);

    // Planet choice: rotate, then the five kinds, wrapping both ways.
    EXPECT_EQ(chooser->PlanetChoice(), -1);
    // The choices form a ring of six, -1 for rotation and 0 to 4 for the kinds. One step back from
    // -1 is 4, and three steps forward from -1 reach 2.
    chooser->CyclePlanet(-1);
    EXPECT_EQ(chooser->PlanetChoice(), 4);
    chooser->CyclePlanet(1);
    EXPECT_EQ(chooser->PlanetChoice(), -1);
    chooser->CyclePlanet(3);
    EXPECT_EQ(chooser->PlanetChoice(), 2);

    // Random rolls: the seed decides the design and, for any class, the armament's class.
    chooser->RandomizeFromSeed(0, 4242);
    EXPECT_EQ(chooser->LastRandomSeed(), 4242);
    const ShipBudget& b0 = chooser->GetBudget(0);
    EXPECT_TRUE(chooser->GetSelection(0)->ContentEquals(ShipGenerator::GenerateAny(4242, &b0).get()));
    // The armament's class is rolled from the same seed as the design, so the seed alone
    // reproduces both.
    EXPECT_EQ(chooser->GetArmament(0), Armaments::StarterFor(ShipGenerator::RollArchetype(4242)));
    // Naming a class also switches off the any-class roll for this pilot, so the next seed varies
    // a Lance only.
    chooser->SetRandomClass(1, ShipArchetype::Lance);
    EXPECT_FALSE(chooser->IsRandomAny(1));
    chooser->RandomizeFromSeed(1, 99);
    const ShipBudget& b1 = chooser->GetBudget(1);
    EXPECT_TRUE(chooser->GetSelection(1)->ContentEquals(ShipGenerator::GenerateVaried(ShipArchetype::Lance, 99, &b1).get()));
    EXPECT_EQ(chooser->GetArmament(1), Armaments::StarterFor(ShipArchetype::Lance));
    for (int i = 0; i < 50; ++i) {
        const int seed = chooser->NextSeed();
        EXPECT_GE(seed, 0);
        EXPECT_LE(seed, 999999);
    }

    // Pilots out of range change nothing and read neutral values.
    chooser->SelectPreset(5, ShipArchetype::Dart);
    chooser->SetAi(-1, true);
    EXPECT_EQ(chooser->GetSelection(5), nullptr);
    EXPECT_EQ(chooser->GetArmament(-1), ShipArmament::Plain);
    EXPECT_EQ(chooser->GetRandomClass(9), ShipArchetype::Dart);
    // A pilot out of range gets the controller's own budget field, not a tier's credits.
    EXPECT_EQ(chooser->GetBudget(9).credits, chooser->budget.credits);
}

TEST_F(Shipyard, ASetsEndWritesItsNotesAndOpensTheShipyard) {
    Load();
    chooser->SetStartTier(StartTier::Tier1);
    // With one round per set, the first win ends the set, and EndSet needs a single kill.
    match->progressionRules.roundsPerSet = 1;
    chooser->OpenAssembly(0);
    ASSERT_TRUE(chooser->Assembly());
    chooser->CloseAssembly();
    ASSERT_TRUE(chooser->Launch());
    // 60 credits of salvage for pilot 0 during the round.
    VoxelSystem::ShipBudget prices;
    // One crew voxel at this price makes up the whole salvage, so the note's sum is easy to
    // follow: 400 from tier 1, + 200 for the set, + 60 = 660.
    prices.crewCost = 60;
    match->SetSalvagePrices(prices);
    // Raising the scoop event directly replaces flying through debris. The match credits the seat
    // whose ship is passed, so pilot 1 ends with 400 + 200 + 0 = 600.
    Dynamics::DebrisScoop::OnAnyScooped.Raise(match->Ships()[0].Get(), VoxelType::Crew, Vec3(0.0f));
    int setEvents = 0;
    std::vector<int> changed;
    // The handlers are attached after the tier change and the launch, so that they count only what
    // the set's end raises.
    chooser->OnSetCompleted.Subscribe([&] { ++setEvents; });
    chooser->OnSelectionChanged.Subscribe([&](int pilot) { changed.push_back(pilot); });
    EndSet();
    EXPECT_EQ(setEvents, 1);
    EXPECT_EQ(chooser->Screen(), CS::Chooser);
    EXPECT_EQ(changed, (std::vector<int>{0, 1}));
    EXPECT_EQ(chooser->GetSetNote(0), "Set 1 done:  +200 credits, +60 salvage  =  660 credits");
    EXPECT_EQ(chooser->GetSetNote(1), "Set 1 done:  +200 credits, +0 salvage  =  600 credits");
    EXPECT_EQ(chooser->GetSetNote(2), "");
    EXPECT_EQ(chooser->GetBudget(0).credits, 660);
    // A tier change clears the notes.
    chooser->SetStartTier(StartTier::Tier2);
    EXPECT_EQ(chooser->GetSetNote(0), "");
}

// The build grid's file operations through the controller, reported in its status line.
TEST_F(Shipyard, DesignsAreSavedListedLoadedAndDeletedWithTheirStatusLines) {
    Load();
    chooser->OpenAssembly(0);
    VoxelSystem::ShipAssembly* assembly = chooser->Assembly();
    assembly->Load(*ShipPresets::Create(ShipArchetype::Dart));
    // The spaces and lower case are deliberate: the name must still be recognised as the Bastion
    // class's and be saved under the built-in design's name.
    assembly->Rename("  bastion ");
    const auto saved = chooser->SaveDesign();
    ASSERT_TRUE(saved.has_value()) << chooser->StatusMessage();
    EXPECT_EQ(assembly->Blueprint().Name, "Bastion Custom") << "a class's name stands for the built-in design";
    EXPECT_EQ(chooser->StatusMessage(), "Saved Bastion_Custom.json");
    EXPECT_TRUE(chooser->IsSavedName("Bastion Custom"));
    ASSERT_EQ(chooser->SavedShips().size(), 1u);
    EXPECT_EQ(chooser->RosterCount(), 6);
    EXPECT_EQ(chooser->RosterName(5), "Bastion Custom");

    // The roster runs from the saved design back to the first class.
    chooser->SelectSaved(1, 0);
    EXPECT_EQ(chooser->GetRosterIndex(1), 5);
    chooser->CycleRoster(1, 1);
    EXPECT_EQ(chooser->GetRosterIndex(1), 0);
    chooser->CycleSaved(1);
    EXPECT_EQ(chooser->GetSavedIndex(1), 0);

    // A random roll may pick a saved design that fits; the armament then stays.
    const ShipArmament kept(PrimaryWeapon::PulseLaser, SpecialAbility::AegisPulse);
    // This armament is set so that the check below can tell whether the roll left it alone, since
    // generator rolls bring their class's starter armament.
    chooser->SetArmament(0, kept);
    chooser->RandomizeFromSeed(0, 11);  // 11 mod (5 classes + 1 saved) = 5: the saved design
    EXPECT_EQ(chooser->GetSavedIndex(0), 0);
    EXPECT_EQ(chooser->GetArmament(0), kept);
    chooser->RandomizeFromSeed(0, 12);  // 0: the generator
    EXPECT_EQ(chooser->GetSavedIndex(0), -1);

    const auto listed = chooser->ListDesigns();
    ASSERT_EQ(listed.size(), 1u);
    // The grid is emptied first, so the load has something to restore.
    assembly->Clear();
    EXPECT_TRUE(chooser->LoadDesign(listed[0]));
    EXPECT_EQ(chooser->StatusMessage(), "Loaded Bastion Custom");
    // A failed load leaves the design's name on the grid, and the delete below still finds its
    // file by that name.
    EXPECT_FALSE(chooser->LoadDesign(root / "user" / "Ships" / "Nothing_Here.json"));
    EXPECT_EQ(chooser->StatusMessage(), "Could not load Nothing_Here.json");

    EXPECT_TRUE(chooser->DeleteDesign());
    EXPECT_EQ(chooser->StatusMessage(), "Deleted Bastion Custom");
    EXPECT_TRUE(chooser->SavedShips().empty());
    // Pilot 1 held saved index 0, which points past the end of the list once it is empty, so it
    // reads -1.
    EXPECT_EQ(chooser->GetSavedIndex(1), -1) << "no longer inside the list";
    // The grid keeps its name after the delete, but no file matches it any more, so the second
    // call fails with its own message.
    EXPECT_FALSE(chooser->DeleteDesign());
    EXPECT_EQ(chooser->StatusMessage(), "No saved ship called Bastion Custom");
}

TEST_F(Shipyard, ASaveThatCannotBeWrittenSaysSoAndLosesNothing) {
    // The save folder's parent is a regular file: no folder can be made there, even as root.
    std::ofstream(root / "blocker") << "not a folder";
    Load([&](ShipChooser& shipyard) { shipyard.SaveFolder = root / "blocker" / "Ships"; });
    chooser->OpenAssembly(0);
    chooser->Assembly()->Rename("Kept Safe");
    EXPECT_FALSE(chooser->SaveDesign().has_value());
    // Searching with rfind from position 0 tests for a prefix only. The next check asks for some
    // text after it, since the cause of the failure belongs in the message.
    EXPECT_EQ(chooser->StatusMessage().rfind("Could not save: ", 0), 0u) << chooser->StatusMessage();
    EXPECT_GT(chooser->StatusMessage().size(), std::string("Could not save: ").size());
    EXPECT_EQ(chooser->Assembly()->Blueprint().Name, "Kept Safe");
    std::ifstream blocker(root / "blocker");
    std::string text((std::istreambuf_iterator<char>(blocker)), std::istreambuf_iterator<char>());
    // The file in the way must still hold its text: a failed save may not overwrite or remove it.
    EXPECT_EQ(text, "not a folder");
}

TEST_F(Shipyard, SurvivorsAreKeptUnderNamesOfTheirOwn) {
    Load();
    match->progressionRules.roundsPerSet = 1;
    auto kelvo = ShipPresets::Create(ShipArchetype::Dart);
    kelvo->Name = "Kelvo";
    // The same design wins twice. The second survivor finds the first one's file name taken and
    // gets the suffix _2 instead of replacing it.
    for (int set = 0; set < 2; ++set) {
        chooser->SelectCustom(0, kelvo.get());
        ASSERT_TRUE(chooser->Launch());
        EndSet();
        ASSERT_NE(chooser->SurvivorOf(0), nullptr);
        const auto path = chooser->SaveSurvivor(0);
        ASSERT_TRUE(path.has_value()) << chooser->StatusMessage();
        EXPECT_EQ(path->filename(), set == 0 ? "Kelvo_Survivor.json" : "Kelvo_Survivor_2.json");
        EXPECT_EQ(chooser->StatusMessage(), "Saved " + path->filename().string());
        EXPECT_EQ(chooser->SurvivorOf(0), nullptr) << "kept once";
        // Saving uses the survivor up, so a second save in the same set has nothing to write and
        // returns no path.
        EXPECT_FALSE(chooser->SaveSurvivor(0).has_value());
    }
    EXPECT_EQ(chooser->SavedShips().size(), 2u);
}

// A survivor's name runs past what a player may type. Loaded back, it is still the name of
// its own file: a save goes back into that file and a delete removes it and nothing else,
// not even the design that the name cut to the typing limit would stand for.
TEST_F(Shipyard, ALongSurvivorLoadsUnderItsOwnNameAndDeletesOnlyItsOwnFile) {
    Load();
    match->progressionRules.roundsPerSet = 1;
    const fs::path ships = root / "user" / "Ships";
    auto flown = ShipPresets::Create(ShipArchetype::Dart);
    flown->Name = "Abcdefghij Klmnopqrstu";
    const std::string survivorName = flown->Name + " Survivor";
    // The name is 22 + 9 = 31 characters long. The test means something only while that exceeds
    // the typing limit, so a raised limit fails here.
    ASSERT_GT(survivorName.size(), static_cast<size_t>(DesignName::MaxLength));
    // The neighbours are the flown design's own name, the survivor's name cut to the limit, and an
    // unrelated one. The first two are the files that a shortened name could hit by mistake.
    for (const std::string& other : {flown->Name, survivorName.substr(0, DesignName::MaxLength), std::string("Wren")}) {
        auto design = ShipPresets::Create(ShipArchetype::Lance);
        design->Name = other;
        ShipLibrary::Save(*design, std::nullopt);
    }
    auto readAll = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(ships)) {
            std::ifstream in(entry.path(), std::ios::binary);
            // Whole file contents are kept under each file name, so comparing two maps finds
            // changed bytes as well as missing or extra files.
            files[entry.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    };
    const auto others = readAll();
    ASSERT_EQ(others.size(), 3u);

    chooser->SelectCustom(0, flown.get());
    ASSERT_TRUE(chooser->Launch());
    EndSet();
    const auto path = chooser->SaveSurvivor(0);
    ASSERT_TRUE(path.has_value()) << chooser->StatusMessage();
    EXPECT_EQ(path->filename(), "Abcdefghij_Klmnopqrstu_Survivor.json");

    chooser->OpenAssembly(0);
    ASSERT_TRUE(chooser->LoadDesign(*path));
    EXPECT_EQ(chooser->Assembly()->Blueprint().Name, survivorName);
    EXPECT_EQ(chooser->StatusMessage(), "Loaded " + survivorName);
    // The save must return the path that was loaded. A name cut on the way would lead to another
    // file, and the count below would not be the three others plus this one.
    ASSERT_EQ(chooser->SaveDesign(), *path) << chooser->StatusMessage();
    EXPECT_EQ(readAll().size(), 4u) << "saved back into its own file";

    EXPECT_TRUE(chooser->DeleteDesign());
    EXPECT_EQ(chooser->StatusMessage(), "Deleted " + survivorName);
    EXPECT_FALSE(fs::exists(*path));
    EXPECT_EQ(readAll(), others) << "every other design file untouched";
}

TEST_F(Shipyard, AnOnlineLaunchKeepsTheOpponentsDesignOnce) {
    // This minimal authority reports an online host in seat 0, which leaves seat 1 to the
    // opponent. Its round and input hooks do nothing.
    struct Online final : MatchAuthority {
        bool IsOnline() const override { return true; }
        bool IsHost() const override { return true; }
        bool IsReplica() const override { return false; }
        bool AllowRoundStart() const override { return false; }
        int LocalSeat() const override { return 0; }
        void RaiseRoundStarting(int32_t, float, const Dynamics::PlanetType&) override {}
        void AddRemoteInput(GameObject&) override {}
    } online;
    // The scope is opened before Load so that the controller starts with the authority in place.
    // online is declared first and so outlives the scope.
    Service<MatchAuthority>::Scope scope(&online);
    Load();
    auto visitor = ShipPresets::Create(ShipArchetype::Lance);
    // Outer spaces, angle brackets, the slash and the question mark are dropped, but the letters
    // inside the tags stay: b + Raider + b gives bRaiderb.
    visitor->Name = "  <b>Raider</b>?  ";
    chooser->ApplyRemote(1, visitor->Clone(), ShipArmament(PrimaryWeapon::TwinCannons, SpecialAbility::RearMissile));
    EXPECT_EQ(chooser->GetSelection(1)->Name, "bRaiderb") << "only the characters a player could type";
    EXPECT_EQ(chooser->GetArmament(1), ShipArmament(PrimaryWeapon::TwinCannons, SpecialAbility::RearMissile));
    EXPECT_TRUE(chooser->GetReport(1)->IsLegal());
    ASSERT_TRUE(chooser->Launch());
    // Launching online writes the opponent's design to the ship folder; the local pilot's pick
    // adds no file.
    ASSERT_EQ(chooser->ListDesigns().size(), 1u);
    EXPECT_EQ(chooser->SavedShips().size(), 1u);
    // The match has to be back in Setup for a second launch, which then flies the same remote pick
    // again.
    match->ReturnToSetup();
    ASSERT_TRUE(chooser->Launch());
    EXPECT_EQ(chooser->ListDesigns().size(), 1u) << "the same design again adds no file";
}

// The controller must start and answer without a MatchManager in the scene: it reports two
// players, keeps its pages hidden even when Open is called, and refuses to launch.
TEST_F(Shipyard, WithoutAMatchNothingLaunches) {
    scene = Scene::Load(nullptr);
    chooser = scene->CreateObject("Shipyard")->AddComponent<ShipChooser>();
    scene->RunFrame(0.02f);
    EXPECT_EQ(chooser->Screen(), CS::Hidden);
    EXPECT_EQ(chooser->PlayerCount(), 2);
    EXPECT_FALSE(chooser->CanLaunch());
    EXPECT_FALSE(chooser->Launch());
    chooser->Open();
    EXPECT_EQ(chooser->Screen(), CS::Hidden);
    EXPECT_EQ(chooser->Tier(), StartTier::Open);
    chooser->SetStartTier(StartTier::Tier1);
    // With no match to take the new tier, SetStartTier has no effect and the tier still reads
    // Open.
    EXPECT_EQ(chooser->Tier(), StartTier::Open);
}

}  // namespace
