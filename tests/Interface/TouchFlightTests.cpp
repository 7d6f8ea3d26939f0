#include <gtest/gtest.h>

#include <cmath>

#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Services/PilotInputSources.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Service.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Platform/TempFolder.h"
#include "Interface/ChatView.h"
#include "Interface/InterfaceTestSupport.h"
#include "Interface/MobileScreen.h"
#include "Interface/MobileTouchHUD.h"
#include "Interface/TouchInput.h"
#include "Match/ArenaMatch.h"
#include "Match/ShipChooser.h"

using namespace Tessaron;
using namespace Tessaron::InterfaceTesting;
using Tessaron::Core::MobileTouchHUD;
using Tessaron::Core::TouchStickMode;
using Engine::Vec2;

namespace {

struct SteerCase {
    TouchStickMode style;
    Vec2 offset;
    float turn, thrust;
};

TEST(TouchSteer, EachStyleTurnsAndThrustsAsItsStickIsPushed) {
    const Vec2 noseUp{0, 1};
    const SteerCase cases[] = {
        {TouchStickMode::Point, {1, 0}, 1, 0},            // fully right: hard right, outside the thrust cone
        {TouchStickMode::Point, {0, -1}, 0, 1},           // fully up: straight ahead at full thrust
        {TouchStickMode::Point, {0, -0.7f}, 0, 0.4286f},  // (0.7 - 0.55) / 0.35
        {TouchStickMode::Point, {0, -0.17f}, 0, 0},       // inside the dead zone
        {TouchStickMode::Point, {-0.5f, -0.5f}, -1, 0.4489f},  // 45 degrees left: past the 25 degree band
        {TouchStickMode::Classic, {0.5f, 0}, 0.5614f, 0},
        {TouchStickMode::Classic, {0, -0.75f}, 0, 1},
        {TouchStickMode::Classic, {-0.18f, -0.2f}, 0, 0},  // not beyond 0.18 sideways, not beyond 0.3 up
        {TouchStickMode::Classic, {-0.75f, 0}, -1, 0},
        {TouchStickMode::TurnThrust, {0.5f, -0.75f}, 0.5614f, 0},  // the THRUST button thrusts, not the stick
    };
    for (const SteerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << static_cast<int>(c.style) << " offset " << c.offset.x << ","
                                        << c.offset.y);
        float turn = 9, thrust = 9;
        MobileTouchHUD::Steer(c.style, c.offset, noseUp, turn, thrust);
        EXPECT_NEAR(turn, c.turn, 1e-3f);
        EXPECT_NEAR(thrust, c.thrust, 1e-3f);
    }
    // The nose pointing right: a stick pushed up lies 90 degrees left of it.
    float turn = 0, thrust = 0;
    MobileTouchHUD::Steer(TouchStickMode::Point, {0, -1}, {1, 0}, turn, thrust);
    EXPECT_FLOAT_EQ(turn, -1);
    EXPECT_FLOAT_EQ(thrust, 0);
}

TEST(TouchSteer, APadTurnStartsAtATapAndRampsToFull) {
    EXPECT_FLOAT_EQ(MobileTouchHUD::PadTurnShare(0), 0.35f);
    EXPECT_FLOAT_EQ(MobileTouchHUD::PadTurnShare(0.15f), 0.675f);
    EXPECT_FLOAT_EQ(MobileTouchHUD::PadTurnShare(0.3f), 1.0f);
    EXPECT_FLOAT_EQ(MobileTouchHUD::PadTurnShare(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(MobileTouchHUD::PadTurnShare(-1.0f), 0.35f);
    EXPECT_STREQ(MobileTouchHUD::StickName(9), "BUTTONS");
    EXPECT_STREQ(MobileTouchHUD::StickName(2), "TURN + THRUST");
}

// Stored values that nobody could have chosen read as the defaults.
TEST(TouchSettings, OutOfRangeOrNonNumericStoredValuesReadAsDefaults) {
    Engine::TestSupport::TempFolder folder;
    Engine::Settings::ResetForTests(folder.Path());
    auto scene = Engine::Scene::Load(nullptr);  // the cached values are read afresh
    Engine::Settings::SetInt(MobileTouchHUD::StickPref, -4);
    Engine::Settings::SetString("orlevan.touchhud.stickshift.x", "far");
    Engine::Settings::SetFloat("orlevan.touchhud.stickshift.y", 1e30f);
    Engine::Settings::SetFloat("orlevan.touchhud.clustershift.x", -3.5f);
    EXPECT_EQ(MobileTouchHUD::StickMode(), TouchStickMode::Buttons);
    Engine::Settings::SetInt(MobileTouchHUD::StickPref, 1);
    EXPECT_EQ(MobileTouchHUD::StickMode(), TouchStickMode::Buttons) << "read once";
    scene = Engine::Scene::Load(nullptr);
    EXPECT_EQ(MobileTouchHUD::StickMode(), TouchStickMode::Classic);
    Engine::Settings::ResetForTests({});
}

// A running round with seat 0's reader polling the controls every frame as the game's does,
// and a finger seen once, which switches the controls on in the Auto mode that a run without
// a window always reads.
class TouchHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Settings::ResetForTests(folder.Path());
        UseScreen(1600, 900);
        Engine::Input::Shutdown();
        arena = std::make_unique<Testing::ArenaMatch>();
        arena->scene->SetRealtimeClock([this] { return now; });
        MobileTouchHUD::Create(*arena->scene);
        hud = MobileTouchHUD::Instance();
        ASSERT_NE(hud, nullptr);
        reader = arena->Ship(0)->GetComponent<Dynamics::ShipInputReader>();
        ASSERT_NE(reader.Get(), nullptr);
        SeeAFinger();
    }
    void SeeAFinger() {
        Finger(SDL_FINGERDOWN, 90, 5, 5);
        Frame();
        Finger(SDL_FINGERUP, 90, 5, 5);
        Frame();
        Frame();
    }
    void TearDown() override {
        arena.reset();
        Engine::Assets::Clear();
        Engine::Input::Shutdown();
        Engine::Settings::ResetForTests({});
    }
    // One frame; the reader's poll comes after the controls have stepped, as in the game.
    void Frame(bool poll = true) {
        now += 0.02;
        Engine::Input::BeginFrame();
        arena->scene->RunFrame(0.02f);
        // A reader polls while its ship lives; a ship gone with its round polls no more.
        if (poll && reader) shown = MobileTouchHUD::TryRead(reader.Get(), last);
        if (!reader) shown = false;
    }
    static Vec2 Centre(const Engine::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

    // The test polls for the reader (see Frame), so the reader's own route to the controls is
    // closed: a registration left by another test in this process would poll every frame.
    Engine::Service<Dynamics::TouchFlight>::Scope pollsOnlyByTheTest{nullptr};
    Engine::TestSupport::TempFolder folder;
    double now = 10;
    std::unique_ptr<Testing::ArenaMatch> arena;
    MobileTouchHUD* hud = nullptr;
    Engine::Handle<Dynamics::ShipInputReader> reader;
    Dynamics::ShipInput last{};
    bool shown = false;
};

TEST_F(TouchHudTest, TheControlsShowOnlyInARunningRoundThatARecentReaderPolls) {
    EXPECT_TRUE(hud->IsVisible());
    EXPECT_TRUE(shown);

    // Unpolled for three frames, they go.
    Frame(false);
    Frame(false);
    EXPECT_TRUE(hud->IsVisible()) << "polled within the last two frames";
    Frame(false);
    Frame(false);
    EXPECT_FALSE(hud->IsVisible());
    Frame();
    Frame();
    EXPECT_TRUE(hud->IsVisible());

    // A chat line being typed hides them (the chat itself lets go of a line during a duel,
    // after the controls have stepped).
    auto* chat = arena->scene->CreateObject("Chat")->AddComponent<Core::ChatView>();
    chat->OpenLine();
    Frame();
    EXPECT_FALSE(hud->IsVisible());
    chat->Close();
    Frame();
    EXPECT_TRUE(hud->IsVisible());

    // So does the Shipyard.
    arena->match->ReturnToSetup();
    Frame();
    EXPECT_FALSE(hud->IsVisible());
    EXPECT_FALSE(shown);
    EXPECT_EQ(MobileTouchHUD::PanelReserve(), 0.0f);
}

TEST_F(TouchHudTest, TouchesOnTheControlsAreTheirsAndOthersAreNot) {
    const Core::TouchPoint onFire{1, Centre(hud->FireRect()), Centre(hud->FireRect()), true, true, false};
    const Core::TouchPoint inZone{2, {40, 880}, {40, 880}, true, true, false};
    const Core::TouchPoint freeSpace{3, {800, 300}, {800, 300}, true, true, false};
    const Core::TouchPoint slidOn{4, Centre(hud->ShieldRect()), {800, 300}, false, true, false};
    EXPECT_TRUE(MobileTouchHUD::Claims(onFire));
    EXPECT_TRUE(MobileTouchHUD::Claims(inZone));
    EXPECT_FALSE(MobileTouchHUD::Claims(freeSpace));
    EXPECT_TRUE(MobileTouchHUD::Claims(slidOn)) << "a finger now on a button";
    EXPECT_TRUE(MobileTouchHUD::Claims(Centre(hud->FireRect())));
    EXPECT_FALSE(MobileTouchHUD::Claims(Vec2{800, 300}));
    arena->match->ReturnToSetup();
    Frame();
    EXPECT_FALSE(MobileTouchHUD::Claims(onFire)) << "hidden controls own nothing";
}

TEST_F(TouchHudTest, ButtonsFollowTheFingerAndThePadRampsItsTurnOnGameTime) {
    ASSERT_EQ(MobileTouchHUD::StickMode(), TouchStickMode::Buttons) << "the default style";
    // FIRE, then the same finger slides onto SHIELD.
    Finger(SDL_FINGERDOWN, 1, Centre(hud->FireRect()).x, Centre(hud->FireRect()).y);
    Frame();
    EXPECT_TRUE(last.fire);
    EXPECT_FALSE(last.shield);
    Finger(SDL_FINGERMOTION, 1, Centre(hud->ShieldRect()).x, Centre(hud->ShieldRect()).y);
    Frame();
    EXPECT_FALSE(last.fire);
    EXPECT_TRUE(last.shield);
    Finger(SDL_FINGERUP, 1, Centre(hud->ShieldRect()).x, Centre(hud->ShieldRect()).y);
    Frame();
    EXPECT_FALSE(last.shield);

    // RIGHT: a tap's share at once, full after 0.3 s; sliding to LEFT starts over.
    Finger(SDL_FINGERDOWN, 2, Centre(hud->RightRect()).x, Centre(hud->RightRect()).y);
    Frame();
    EXPECT_FLOAT_EQ(last.turn, 0.35f);
    for (int i = 0; i < 16; ++i) Frame();
    EXPECT_FLOAT_EQ(last.turn, 1.0f);
    Finger(SDL_FINGERMOTION, 2, Centre(hud->LeftRect()).x, Centre(hud->LeftRect()).y);
    Frame();
    EXPECT_FLOAT_EQ(last.turn, -0.35f);
    EXPECT_FALSE(last.fire) << "a finger from the pad never presses a button";
    // Ten units above and to the left of the home: UP and LEFT together.
    const float u = hud->Unit();
    Finger(SDL_FINGERMOTION, 2, hud->StickHome().x - 10 * u, hud->StickHome().y - 10 * u);
    Frame();
    EXPECT_FLOAT_EQ(last.thrust, 1.0f);
    EXPECT_LT(last.turn, 0.0f);
    Finger(SDL_FINGERUP, 2, 0, 0);
    Frame();
    EXPECT_EQ(last, Dynamics::ShipInput{});
}

TEST_F(TouchHudTest, AStickGrabbedWhereTheThumbLandsSteersTheShip) {
    MobileTouchHUD::SetStickMode(TouchStickMode::Classic);
    Frame();
    const Vec2 home = hud->StickHome();
    const float R = hud->StickRadius();
    Finger(SDL_FINGERDOWN, 3, home.x, home.y);
    Frame();
    Finger(SDL_FINGERMOTION, 3, home.x + 0.5f * R, home.y);
    Frame();
    EXPECT_NEAR(last.turn, 0.5614f, 2e-3f);
    Finger(SDL_FINGERMOTION, 3, home.x, home.y - 2 * R);  // past the ring: held to full length
    Frame();
    EXPECT_FLOAT_EQ(last.thrust, 1.0f);
    Finger(SDL_FINGERUP, 3, 0, 0);
    Frame();
    EXPECT_EQ(last, Dynamics::ShipInput{});
}

TEST_F(TouchHudTest, ArrangingClampsADragPastTheEdgeAndDoneSavesItEvenMidDrag) {
    MobileTouchHUD::BeginArrange();
    Frame();
    ASSERT_TRUE(MobileTouchHUD::Arranging());
    EXPECT_TRUE(Core::PointerUi::InputBlocked());
    const Engine::Rect safe = Core::MobileScreen::SafeGui();
    const float u = hud->Unit();
    const Vec2 grab = Centre(hud->ClusterRect());
    Finger(SDL_FINGERDOWN, 5, grab.x, grab.y);
    Frame();
    EXPECT_EQ(hud->Dragging(), 2);
    Finger(SDL_FINGERMOTION, 5, grab.x + 1500, grab.y);
    Frame();
    EXPECT_NEAR(hud->ClusterRect().XMax(), safe.XMax() - u, 0.01f) << "held one unit inside the safe area";
    const float clamped = MobileTouchHUD::ClusterShift().x;
    // No dead travel: a step back moves the cluster at once.
    const float right = hud->ClusterRect().XMax();
    Finger(SDL_FINGERMOTION, 5, grab.x + 1500 - 2 * u, grab.y);
    Frame();
    EXPECT_NEAR(hud->ClusterRect().XMax(), right - 2 * u, 0.01f);
    EXPECT_NEAR(MobileTouchHUD::ClusterShift().x, clamped - 2, 1e-3f);

    // DONE with another finger while the drag goes on.
    Finger(SDL_FINGERDOWN, 6, Centre(hud->DoneRect()).x, Centre(hud->DoneRect()).y);
    Frame();
    EXPECT_FALSE(MobileTouchHUD::Arranging());
    EXPECT_FLOAT_EQ(Engine::Settings::GetFloat("orlevan.touchhud.clustershift.x", 99), MobileTouchHUD::ClusterShift().x);
    EXPECT_TRUE(Core::PointerUi::InputBlocked()) << "until every finger is up";
    Finger(SDL_FINGERUP, 5, 0, 0);
    Finger(SDL_FINGERUP, 6, 0, 0);
    Frame();
    EXPECT_FALSE(Core::PointerUi::InputBlocked());

    // The offset is read back by the next run from the file.
    const float saved = MobileTouchHUD::ClusterShift().x;
    Engine::Settings::ResetForTests(folder.Path());
    arena.reset();
    arena = std::make_unique<Testing::ArenaMatch>();
    MobileTouchHUD::Create(*arena->scene);
    hud = MobileTouchHUD::Instance();
    reader = arena->Ship(0)->GetComponent<Dynamics::ShipInputReader>();
    SeeAFinger();
    EXPECT_FLOAT_EQ(MobileTouchHUD::ClusterShift().x, saved);

    // RESET, then DONE, stores no offset at all.
    MobileTouchHUD::BeginArrange();
    Frame();
    Finger(SDL_FINGERDOWN, 7, Centre(hud->ResetRect()).x, Centre(hud->ResetRect()).y);
    Frame();
    Finger(SDL_FINGERUP, 7, 0, 0);
    Frame();
    Finger(SDL_FINGERDOWN, 8, Centre(hud->DoneRect()).x, Centre(hud->DoneRect()).y);
    Frame();
    Finger(SDL_FINGERUP, 8, 0, 0);
    Frame();
    EXPECT_FLOAT_EQ(Engine::Settings::GetFloat("orlevan.touchhud.clustershift.x", 99), 0.0f);
    EXPECT_FLOAT_EQ(Engine::Settings::GetFloat("orlevan.touchhud.stickshift.y", 99), 0.0f);
}

}  // namespace
