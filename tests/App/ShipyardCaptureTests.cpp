// The Shipyard's screens drawn off screen at 1920 x 1080 and 1280 x 720 and read back: the
// ship-picking page with two people, with the second seat given to the computer pilot at Hard,
// with an illegal design (its blocker line, LAUNCH DUEL inert), the pause card over a duel and
// the in-match hint. The captures are kept as shipyard_*.png beside the test run; the copies
// read by eye are in docs/screens/.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Time.h"
#include "Engine/Input/Input.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Interface/Shipyard/ShipChooserView.h"
#include "Net/NetAuthority.h"
#include "Net/NetMatchSync.h"
#include "Net/NetSession.h"
#include "VoxelSystem/ShipBlueprint.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Core::ChooserScreen;
using Core::ShipChooserView;

namespace {

struct Size {
    int w, h;
};

using Testing::MeanOf;

float Brightness(Color c) { return c.r + c.g + c.b; }

class ShipyardCapture : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        size = GetParam();
        if (!AppTesting::OpenHiddenDisplay(size.w, size.h)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        Input::Shutdown();
        scene = Scene::Load(App::ArenaScene::With(AppTesting::ShipyardFirst()));
        scene->SetRealtimeClock([this] { return now; });
        Core::MatchManager::PinnedPlanet = Dynamics::PlanetCatalog::Standard();
        view = scene->FindObjectOfType<ShipChooserView>();
        chooser = scene->FindObjectOfType<Core::ShipChooser>();
        ASSERT_TRUE(view && chooser);
    }
    void TearDown() override { AppTesting::EndScene(scene); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            now += 0.02;
            AppTesting::AppFrame(*scene);
        }
    }
    Image Capture(const std::string& name) {
        Image img = ScreenCapture::ReadScreen();
        EXPECT_FALSE(img.Empty());
        img.WritePng("shipyard_" + name + "_" + std::to_string(size.w) + "x" + std::to_string(size.h) + ".png");
        return img;
    }
    ShipChooserView::ChooserLayout Page() {
        return ShipChooserView::LayoutChooser(view->Pointer().Unit, view->Pointer().Area, 2);
    }
    void Key(SDL_Scancode key) {
        AppTesting::SendKey(key, true);
        Frames(1);
        AppTesting::SendKey(key, false);
        Frames(1);
    }
    // The pointer off every control, so no hint takes the status line.
    void PointerAway() {
        view->Pointer().Position = {2, 2};
    }

    Size size{};
    double now = 100;
    std::unique_ptr<Scene> scene;
    ShipChooserView* view = nullptr;
    Core::ShipChooser* chooser = nullptr;
};

TEST_P(ShipyardCapture, ChooserWithTwoPeopleThenTheComputerAtHard) {
    Frames(100);  // every panel revealed
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Chooser);
    Image img = Capture("two_humans");
    const auto page = Page();
    // The two cards are panels over the backdrop, each with its pilot's coloured border.
    for (const Rect& card : page.cards) EXPECT_GT(Brightness(MeanOf(img, card)), Brightness(MeanOf(img, {0, 0, 8, 8})));
    const Color launch = MeanOf(img, page.launch), randomize = MeanOf(img, page.randomize);
    EXPECT_GT(launch.b, 0.5f) << "LAUNCH DUEL in the frame colour";
    EXPECT_GT(randomize.g, 0.5f) << "RANDOMIZE in the good colour";

    chooser->SetAi(1, true);
    chooser->SetDifficulty(Dynamics::AiDifficulty::Hard);
    Frames(30);
    Image ai = Capture("computer_hard");
    const auto card = ShipChooserView::LayoutCard(view->Pointer().Unit, page.cards[1]);
    EXPECT_GT(Brightness(MeanOf(ai, card.computer)), Brightness(MeanOf(img, card.computer)) + 0.1f)
        << "COMPUTER lit once selected";
    EXPECT_GT(Brightness(MeanOf(ai, page.levels[2])), Brightness(MeanOf(img, page.levels[2])) + 0.1f) << "HARD lit";
}

TEST_P(ShipyardCapture, AnIllegalDesignNamesItsBlockerAndLaunchIsInert) {
    Frames(2);
    std::unique_ptr<VoxelSystem::ShipBlueprint> crewless = chooser->GetSelection(1)->Clone();
    Vec2i cell;
    while (crewless->TryFind(VoxelSystem::VoxelType::Crew, cell)) crewless->Set(cell, VoxelSystem::VoxelType::Shell);
    crewless->Name = "No Crew Aboard";
    chooser->SelectCustom(1, crewless.get());
    Frames(100);
    PointerAway();
    Frames(2);
    EXPECT_EQ(view->FirstBlocker(), "PLAYER 2: No Crew: place at least 1 Crew (green)");
    Image img = Capture("blocker");
    const auto page = Page();
    const Color launch = MeanOf(img, page.launch);
    EXPECT_LT(Brightness(launch), 0.5f) << "LAUNCH DUEL drawn in the disabled colour";
    // The status line above the bar is in the bad colour: reddish text.
    int red = 0;
    for (int y = static_cast<int>(page.status.y); y < static_cast<int>(page.status.YMax()); ++y)
        for (int x = static_cast<int>(page.status.x); x < static_cast<int>(page.status.XMax()); x += 2) {
            const Color c = img.At(x, y);
            if (c.r > 0.6f && c.g < 0.55f && c.b < 0.6f) ++red;
        }
    EXPECT_GT(red, 30) << "the blocker line is drawn in the bad colour";
    view->PressAt({page.launch.x + page.launch.width / 2, page.launch.y + page.launch.height / 2});
    Frames(3);
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Chooser) << "LAUNCH DUEL does nothing";
}

TEST_P(ShipyardCapture, PauseCardOverADuelAndTheHint) {
    Frames(2);
    ASSERT_TRUE(chooser->Launch());
    Frames(60);
    Image hint = Capture("match_hint");
    const float u = view->Pointer().Unit;
    const Rect safe{0, 0, static_cast<float>(size.w), static_cast<float>(size.h)};
    const Rect hintRect{safe.x + u, safe.y + safe.height - 4 * u, 12 * u, 3 * u};
    int lit = 0;
    for (int y = static_cast<int>(hintRect.y); y < static_cast<int>(hintRect.YMax()); ++y)
        for (int x = static_cast<int>(hintRect.x); x < static_cast<int>(hintRect.XMax()); ++x)
            if (Brightness(hint.At(x, y)) > 1.0f) ++lit;
    EXPECT_GT(lit, 10) << "\"Esc: pause\" in the lower left corner";

    Key(SDL_SCANCODE_ESCAPE);
    Frames(30);
    ASSERT_TRUE(view->IsPaused());
    Image card = Capture("pause_card");
    const auto layout = ShipChooserView::LayoutPause(u, view->Pointer().Area, static_cast<float>(size.w), 1);
    EXPECT_GT(MeanOf(card, layout.rows[0]).g, 0.6f) << "RESUME in the good colour";
    EXPECT_LT(Brightness(MeanOf(card, {0, 0, 30, static_cast<float>(size.h)})), 0.4f) << "the duel dimmed";
}

// Online, as the client: the online strip, the READY bar and the host's card read-only.
TEST_P(ShipyardCapture, OnlineStripReadyBarAndTheOpponentsCard) {
    // The session and the synchronisation the lobby would bring.
    chooser->gameObject().AddComponent<Net::NetSession>();
    chooser->gameObject().AddComponent<Net::NetMatchSync>();
    Frames(2);
    auto* sync = scene->FindObjectOfType<Net::NetMatchSync>();
    ASSERT_NE(sync, nullptr);
    Net::NetAuthority::SetRole(Net::NetRole::Client);
    sync->HandleConnected(Net::NetAuthority::LocalSeat());
    Frames(100);
    PointerAway();
    Frames(2);
    ASSERT_TRUE(chooser->IsOnline());
    Image img = Capture("online_client");
    const auto page = Page();
    EXPECT_GT(MeanOf(img, page.launch).b, 0.5f) << "READY in the frame colour for a legal design";
    const auto host = ShipChooserView::LayoutCard(view->Pointer().Unit, page.cards[0]);
    const auto mine = ShipChooserView::LayoutCard(view->Pointer().Unit, page.cards[1]);
    EXPECT_LT(Brightness(MeanOf(img, host.build)), Brightness(MeanOf(img, mine.build)) - 0.5f)
        << "no BUILD / EDIT on the opponent's card";
    Net::NetAuthority::SetRole(Net::NetRole::Offline);
}

// After a whole set the page comes back with what the set earned on each card.
TEST_P(ShipyardCapture, AfterASetTheCardsShowWhatItEarned) {
    if (size.w != 1920) GTEST_SKIP() << "one size is enough for a whole set";
    Frames(2);
    chooser->SetAi(1, true);
    chooser->SetDifficulty(Dynamics::AiDifficulty::Hard);
    ASSERT_TRUE(chooser->Launch());
    Core::MatchManager* match = Core::MatchManager::Instance();
    // The set is flown without drawing the arena: only the page after it is looked at.
    Camera* camera = scene->FindObjectOfType<Camera>();
    ASSERT_NE(camera, nullptr);
    camera->SetEnabled(false);
    for (int i = 0; i < 20000 && match->Progression().SetsCompleted() < 1; ++i) {
        now += 0.04;
        AppTesting::AppFrame(*scene, 0.04f);
    }
    ASSERT_EQ(match->Progression().SetsCompleted(), 1);
    camera->SetEnabled(true);
    Frames(100);
    PointerAway();
    Frames(2);
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Chooser);
    EXPECT_FALSE(chooser->GetSetNote(0).empty());
    Image img = Capture("after_set");
    // The note sits over the foot of each card's ship picture in the accent colour.
    const auto page = Page();
    for (const Rect& cardRect : page.cards) {
        const Rect picture = ShipChooserView::LayoutCard(view->Pointer().Unit, cardRect).picture;
        const float u = view->Pointer().Unit;
        int accent = 0;
        for (int y = static_cast<int>(picture.YMax() - 3.2f * u); y < static_cast<int>(picture.YMax()); ++y)
            for (int x = static_cast<int>(picture.x); x < static_cast<int>(picture.XMax()); x += 2) {
                const Color c = img.At(x, y);
                if (c.g > 0.7f && c.b > 0.6f && c.r < 0.6f) ++accent;
            }
        EXPECT_GT(accent, 30) << "the set note is drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShipyardCapture, ::testing::Values(Size{1920, 1080}, Size{1280, 720}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace
