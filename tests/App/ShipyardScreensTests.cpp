// The executable's scene driven through the Shipyard's screens only, headless: presses on the
// ship-picking page pick classes, armaments, the computer pilot and its level and launch; a
// whole set is flown, paused and resumed on the way; the page comes back with the set's notes
// and the new credits. Then the pause's effect on game time, offline, online and sparring.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Time.h"
#include "Engine/Input/Input.h"
#include "Engine/Render/Gui.h"
#include "Interface/Shipyard/ShipChooserView.h"
#include "Dynamics/Flight/ShipController.h"
#include "Net/ByteStream.h"
#include "Net/NetAuthority.h"
#include "Net/NetMatchSync.h"
#include "Net/NetSession.h"
#include "Net/Packets.h"
#include "Support/ScratchDataFolders.h"
#include "VoxelSystem/ShipBlueprint.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Core::ChooserScreen;
using Core::ShipChooserView;

namespace {

Vec2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// The scene on a 1920 x 1080 batch screen with a real-time clock that moves with each frame.
class ShipyardScreens : public ::testing::Test {
protected:
    void SetUp() override {
        if (Display::IsOpen()) GTEST_SKIP() << "this process has a display open";
        Display::SetBatchSize(1920, 1080);
        Input::Shutdown();
    }
    void Load(App::ArenaSceneOptions options = {}) {
        options.frontScreens = false;  // straight to the ship-picking page
        scene = Scene::Load(App::ArenaScene::With(options));
        scene->SetRealtimeClock([this] { return now; });
        Core::MatchManager::PinnedPlanet = Dynamics::PlanetCatalog::Standard();
        view = scene->FindObjectOfType<ShipChooserView>();
        chooser = scene->FindObjectOfType<Core::ShipChooser>();
        match = Core::MatchManager::Instance();
        ASSERT_TRUE(view && chooser && match);
    }
    void TearDown() override { AppTesting::EndScene(scene); }
    void Frame(float dt = 0.02f) {
        now += dt;
        Input::BeginFrame();
        scene->RunFrame(dt);
    }
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Presses the centre of a rectangle in the next pass, then lets a little real time pass.
    void Press(const Rect& r) {
        view->PressAt(Centre(r));
        Frames(3);
    }
    void Key(SDL_Scancode key) {
        AppTesting::SendKey(key, true);
        Frame();
        AppTesting::SendKey(key, false);
        Frame();
    }
    ShipChooserView::ChooserLayout Page() {
        return ShipChooserView::LayoutChooser(view->Pointer().Unit, view->Pointer().Area, 2);
    }
    ShipChooserView::CardLayout Card(int pilot) {
        return ShipChooserView::LayoutCard(view->Pointer().Unit, Page().cards[static_cast<size_t>(pilot)]);
    }
    Rect ResumeRect() {
        return ShipChooserView::LayoutPause(view->Pointer().Unit, view->Pointer().Area, 1920, 1).rows[0];
    }
    Rect LeaveRect() {
        return ShipChooserView::LayoutPause(view->Pointer().Unit, view->Pointer().Area, 1920, 2).rows[1];
    }
    // Up to the first round's ships, launched as LAUNCH DUEL would.
    void LoadLaunched(const std::function<void()>& before = {}) {
        Load();
        Frames(2);
        if (before) before();
        ASSERT_TRUE(chooser->Launch());
        Frames(2);
        ASSERT_EQ(chooser->Screen(), ChooserScreen::Hidden);
    }

    double now = 100;
    std::unique_ptr<Scene> scene;
    ShipChooserView* view = nullptr;
    Core::ShipChooser* chooser = nullptr;
    Core::MatchManager* match = nullptr;
};

TEST_F(ShipyardScreens, PressesPickLaunchFlyASetPauseResumeAndComeBack) {
    Testing::ScratchDataFolders folders;  // no saved or packaged designs in the roster
    Load();
    Frames(100);  // the page's panels have revealed
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Chooser) << "the game opens on the ship-picking page";
    ASSERT_FALSE(chooser->IsAi(0));
    ASSERT_FALSE(chooser->IsAi(1));
    const auto primaries = std::array{chooser->GetArmament(0).primary, chooser->GetArmament(1).primary};

    // A class for each seat. The seats start on custom designs, so the right arrow steps to the
    // roster's first class and the left one to its last.
    ASSERT_LT(chooser->GetRosterIndex(0), 0);
    ASSERT_LT(chooser->GetRosterIndex(1), 0);
    Press(Card(0).rosterRight);
    Press(Card(1).rosterLeft);
    // An armament for each: the right arrow of one primary, the middle of the other.
    const Rect row0 = Card(0).primaryRow;
    Press({row0.XMax() + 0.6f * view->Pointer().Unit, row0.y, 4 * view->Pointer().Unit, row0.height});
    Press(Card(1).primaryRow);
    // Seat 2 to the computer pilot, at Hard.
    Press(Card(1).computer);
    Press(Page().levels[2]);

    EXPECT_EQ(chooser->RosterName(chooser->GetRosterIndex(0)), "Dart");
    EXPECT_EQ(chooser->RosterName(chooser->GetRosterIndex(1)), "Bastion");
    EXPECT_NE(chooser->GetArmament(0).primary, primaries[0]);
    EXPECT_NE(chooser->GetArmament(1).primary, primaries[1]);
    EXPECT_FALSE(chooser->IsAi(0));
    EXPECT_TRUE(chooser->IsAi(1));
    EXPECT_EQ(chooser->Difficulty(), Dynamics::AiDifficulty::Hard);
    EXPECT_EQ(view->FirstBlocker(), "");

    Press(Page().launch);
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Hidden);
    ASSERT_EQ(match->State(), Core::MatchState::Running);
    EXPECT_EQ(match->GetLoadout(0)->Name, "Dart");
    EXPECT_TRUE(match->IsAiControlled(1));

    // Two seconds into the duel: Esc pauses it and game time stands still, RESUME goes on.
    Frames(100);
    Key(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(view->IsPaused());
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    const double frozen = Time::GameTime();
    Frames(50);
    EXPECT_EQ(Time::GameTime(), frozen) << "no game time passes under the card";
    Press(ResumeRect());
    EXPECT_FALSE(view->IsPaused());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    Frames(5);
    EXPECT_GT(Time::GameTime(), frozen);

    // The computer pilot finishes the idle one three times; the set ends.
    for (int i = 0; i < 60000 && match->Progression().SetsCompleted() < 1; ++i) Frame(0.04f);
    ASSERT_EQ(match->Progression().SetsCompleted(), 1) << "the set ended within the limit";
    Frames(2);
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Chooser) << "back on the ship-picking page";
    for (int pilot = 0; pilot < 2; ++pilot) {
        const int credits = match->Progression().GetCredits(pilot);
        EXPECT_EQ(chooser->GetSetNote(pilot).rfind("Set 1 done:", 0), 0u) << chooser->GetSetNote(pilot);
        const ShipChooserView::PilotTexts* texts = view->Texts(pilot);
        ASSERT_NE(texts, nullptr);
        EXPECT_NE(texts->summary.find(" / " + std::to_string(credits) + "   LEFT "), std::string::npos)
            << texts->summary << " shows the new credits " << credits;
    }
}

TEST_F(ShipyardScreens, PausingStopsGameTimeOnlyOfflineAndNotWhileSparring) {
    LoadLaunched();
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(view->IsPaused());
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "offline";
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(view->IsPaused()) << "Esc also resumes";
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    // RETURN TO SHIPYARD: back on the page, the pause left, the match in setup.
    Key(SDL_SCANCODE_ESCAPE);
    Frames(50);
    Press(LeaveRect());
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Chooser);
    EXPECT_FALSE(view->IsPaused());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(match->State(), Core::MatchState::Setup);
    // Esc on the desktop's ship-picking page does nothing, and nothing there toggles the pause.
    Key(SDL_SCANCODE_ESCAPE);
    view->TogglePause();
    EXPECT_FALSE(view->IsPaused());
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Chooser);
    // Esc on the build grid closes it, back to the ship-picking page.
    chooser->OpenAssembly(0);
    Frames(2);
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Chooser);

    scene.reset();
    Assets::Clear();
    LoadLaunched([this] { chooser->StartSparring(Dynamics::AiDifficulty::Easy); });
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(view->IsPaused());
    EXPECT_EQ(Time::TimeScale(), 1.0f) << "sparring with the room open";
    const double before = Time::GameTime();
    Frames(10);
    EXPECT_GT(Time::GameTime(), before) << "the duel runs on under the card";

    scene.reset();
    Assets::Clear();
    LoadLaunched([this] { chooser->BeginOnline(0); });
    ASSERT_TRUE(chooser->IsOnline());
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(view->IsPaused());
    EXPECT_EQ(Time::TimeScale(), 1.0f) << "online";
}

// A card's texts follow the ship they describe even when the screen missed the controller's
// news (it was disabled meanwhile), and are not rebuilt while nothing they show changes.
TEST_F(ShipyardScreens, CardTextsNeverOutliveTheirShip) {
    Load();
    Frames(3);
    const ShipChooserView::PilotTexts* texts = view->Texts(0);
    ASSERT_NE(texts, nullptr);
    const std::string before = texts->summary, stats = texts->statLine;
    const int rebuilds = view->Rebuilds(0);
    Frames(5);
    EXPECT_EQ(view->Rebuilds(0), rebuilds) << "nothing changed, nothing rebuilt";

    view->SetEnabled(false);
    chooser->SetStartTier(Core::StartTier::Tier3);
    chooser->CycleRoster(0, 1);  // the first class, a new design
    chooser->CyclePrimary(0, 1);
    view->SetEnabled(true);
    texts = view->Texts(0);
    EXPECT_NE(texts->summary, before);
    EXPECT_NE(texts->summary.find(" / 1000   LEFT "), std::string::npos) << texts->summary;
    const VoxelSystem::BlueprintReport* report = chooser->GetReport(0);
    EXPECT_NE(texts->statLine.find("BLOCKS " + std::to_string(report->voxelCount) + " "), std::string::npos)
        << texts->statLine;
    EXPECT_EQ(texts->primaryStats,
              ShipChooserView::PrimaryLine(VoxelSystem::Armaments::Primary(chooser->GetArmament(0).primary)));
}

// The build grid's editing session belongs to the controller: when the controller goes first,
// the screen lets go of it without touching it.
TEST_F(ShipyardScreens, TheEditingSessionIsNotTouchedAfterTheControllerHasGone) {
    Load();
    Frames(3);
    chooser->OpenAssembly(0);
    Frames(2);
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Assembly);
    Object::DestroyImmediate(chooser);
    chooser = nullptr;
    Frames(2);  // the screen draws nothing without its controller
    view->SetEnabled(false);
    view->SetEnabled(true);
    EXPECT_FALSE(view->IsPaused());
}

// Counts the READY packets the screen's button sends instead of sending them.
class ReadyRecorder final : public Net::MatchChannel {
public:
    std::vector<bool> ready;
    bool IsConnected() const override { return true; }
    bool Send(Net::PacketType type, const std::function<void(Net::ByteWriter&)>& body, bool) override {
        if (type != Net::PacketType::Ready) return true;
        Net::ByteWriter w;
        body(w);
        Net::ByteReader r(w.Bytes());
        ready.push_back(Net::Packets::ReadReady(r).ready);
        return true;
    }
};

// Online, the bar's READY tells the other side, and while waiting RANDOMIZE rests and the
// button withdraws; an illegal design cannot be declared ready.
TEST_F(ShipyardScreens, OnlineReadyBarSendsReadyAndWithdrawsIt) {
    Load();
    // The session and the synchronisation the lobby would bring.
    chooser->gameObject().AddComponent<Net::NetSession>();
    chooser->gameObject().AddComponent<Net::NetMatchSync>();
    Frames(3);
    auto* sync = scene->FindObjectOfType<Net::NetMatchSync>();
    ASSERT_NE(sync, nullptr);
    ReadyRecorder channel;
    sync->UseChannel(&channel);
    Net::NetAuthority::SetRole(Net::NetRole::Client);
    sync->HandleConnected(Net::NetAuthority::LocalSeat());
    Frames(100);
    ASSERT_TRUE(chooser->IsOnline());
    ASSERT_EQ(chooser->OnlineSeat(), 1);
    const auto bar = Page();  // READY takes LAUNCH DUEL's place, RANDOMIZE its own

    Press(bar.launch);
    EXPECT_TRUE(sync->LocalReady());
    EXPECT_EQ(channel.ready, std::vector<bool>{true});
    const int seed = chooser->LastRandomSeed();
    Press(bar.randomize);
    EXPECT_EQ(chooser->LastRandomSeed(), seed) << "RANDOMIZE rests while waiting";
    Press(bar.launch);
    EXPECT_FALSE(sync->LocalReady()) << "READY - WAITING (CLICK TO CANCEL) withdraws";
    EXPECT_EQ(channel.ready, (std::vector<bool>{true, false}));
    // The opponent's card (seat 1's is ours) has no controls: its COMPUTER spot presses nothing.
    Press(Card(0).computer);
    EXPECT_FALSE(chooser->IsAi(0));

    std::unique_ptr<VoxelSystem::ShipBlueprint> empty = chooser->GetSelection(1)->Clone();
    empty->Clear();
    chooser->SelectCustom(1, empty.get());
    Frames(2);
    Press(bar.launch);
    EXPECT_FALSE(sync->LocalReady()) << "an illegal design is not declared ready";
    EXPECT_EQ(channel.ready.size(), 2u);
    sync->UseChannel(nullptr);
    Net::NetAuthority::SetRole(Net::NetRole::Offline);
}

// A real click on RESUME resumes, and neither the duel nor the screen takes that click again.
TEST_F(ShipyardScreens, ResumeKeepsItsPressToItself) {
    LoadLaunched();
    Key(SDL_SCANCODE_ESCAPE);
    Frames(50);
    ASSERT_TRUE(view->IsPaused());
    const Vec2 p = Centre(ResumeRect());
    auto mouse = [&](uint32_t type, uint8_t button) {
        SDL_Event e;
        SDL_zero(e);
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = static_cast<int>(p.x);
            e.motion.y = static_cast<int>(p.y);
            e.motion.xrel = 1;
        } else {
            e.button.button = button;
            e.button.x = static_cast<int>(p.x);
            e.button.y = static_cast<int>(p.y);
        }
        Input::HandleEvent(&e);
    };
    mouse(SDL_MOUSEMOTION, 0);
    Frames(3);
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    Frame();
    EXPECT_FALSE(view->IsPaused()) << "the click resumed";
    // Held on into the duel and clicked again at once: the press went to RESUME alone.
    auto* ship = AppTesting::SeatShips(*scene)[0];
    ASSERT_NE(ship, nullptr);
    const Dynamics::ShipInput& input = ship->GetComponent<Dynamics::ShipController>()->CurrentInput();
    for (int i = 0; i < 5; ++i) {
        Frame();
        EXPECT_FALSE(input.fire || input.special || input.shield);
        EXPECT_FALSE(view->IsPaused());
    }
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    Frame();
    EXPECT_FALSE(view->IsPaused());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}

}  // namespace
