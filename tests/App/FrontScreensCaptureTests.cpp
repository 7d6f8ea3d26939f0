// The way in drawn off screen and read back, as a new player meets it: a fresh data folder
// opens on the title (wordmark and stars), Enter fades into the rules crawl, the lobby opens
// with the guide over it on its own, the guide's five pages (the planet and saucer pictures on
// the third), closing it stores that it was seen and the next start does not open it; the lobby
// offline, signed in with three rooms listed, hosting, sparring with its room open, and the
// CHALLENGER card when someone joins mid-round. The captures are written beside the test run
// as front_*.png; the copies read by eye are kept in docs/screens/.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "App/AppTestSupport.h"
#include "App/ArenaScene.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Interface/Front/GuideThumbnails.h"
#include "Interface/Front/LobbyView.h"
#include "Interface/Front/SwatchGuide.h"
#include "Interface/Front/TitleSplashView.h"
#include "Interface/Shipyard/ShipChooserView.h"
#include "Interface/PointerUi.h"
#include "Match/ShipChooser.h"
#include "Net/NetSession.h"
#include "Net/OnlineServices.h"
#include "Support/ChildProcess.h"
#include "Support/ScratchDataFolders.h"
#include "Support/ServicesProcess.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Core::ChooserScreen;
using Core::SwatchGuide;
using Net::SessionState;

namespace {

// The size the first capture test of this executable opens its window at: an off-screen window
// shrinks for later tests but does not grow past it.
constexpr int W = 960, H = 540;

float Near(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

int CountNear(const Image& img, const Rect& r, Color c, float tolerance) {
    int n = 0;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(img.height, static_cast<int>(r.YMax())); ++y)
        for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(img.width, static_cast<int>(r.XMax())); ++x)
            if (Near(img.At(x, y), c) < tolerance) ++n;
    return n;
}

class FrontCapture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AppTesting::OpenHiddenDisplay(W, H)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        Settings::ResetForTests(folders.User());
    }
    void TearDown() override {
        scene.reset();
        Assets::Clear();
        Settings::ResetForTests({});
    }
    void Load() {
        scene.reset();
        scene = Scene::Load(App::ArenaScene::With({}));
        scene->SetRealtimeClock([this] { return now; });
        Core::MatchManager::PinnedPlanet = Dynamics::PlanetCatalog::Standard();
        yard = scene->Find("Shipyard");
        chooser = yard->GetComponent<Core::ShipChooser>();
        title = yard->GetComponent<Core::TitleSplashView>();
        lobby = yard->GetComponent<Core::LobbyView>();
        guide = yard->GetComponent<SwatchGuide>();
        session = yard->GetComponent<Net::NetSession>();
        ASSERT_TRUE(chooser && title && lobby && guide && session);
    }
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) {
            now += dt;
            AppTesting::AppFrame(*scene, dt);
        }
    }
    // Runs frames until `done`, at most `seconds` of the test's real time (the service thread
    // answers on the wall clock, so frames also wait a little for it).
    bool Until(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 50) && !done(); ++i) {
            Frames(1);
            usleep(20000);
        }
        return done();
    }
    static void Press(Core::PointerUi& ui, const Rect& r) { ui.SimulatePress({r.x + r.width / 2, r.y + r.height / 2}, false); }
    Image Capture(const std::string& name) {
        Image img = ScreenCapture::ReadScreen();
        EXPECT_FALSE(img.Empty());
        img.WritePng(name);
        return img;
    }
    void LeaveTitle() {
        Frames(2);
        Press(title->Pointer(), title->GoOnRect());
        Frames(1);
        ASSERT_EQ(chooser->Screen(), ChooserScreen::Lobby);
    }

    Testing::ScratchDataFolders folders;
    double now = 0;
    std::unique_ptr<Scene> scene;
    GameObject* yard = nullptr;
    Core::ShipChooser* chooser = nullptr;
    Core::TitleSplashView* title = nullptr;
    Core::LobbyView* lobby = nullptr;
    SwatchGuide* guide = nullptr;
    Net::NetSession* session = nullptr;
};

TEST_F(FrontCapture, AFreshStartShowsTheTitleTheCrawlAndTheLobbyWithTheGuideWhichThenStaysClosed) {
    Settings::SetString(Net::NetSession::ServicesPref, "127.0.0.1:1");  // no server: offline
    Load();
    Frames(30);
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Title);
    Image img = Capture("front_title.png");
    // The wordmark in its pale blue across the upper middle, stars above it.
    EXPECT_GT(CountNear(img, {0, 0.3f * H, W, 0.16f * H}, {0.78f, 0.9f, 1.0f, 1}, 0.12f), 1000) << "the wordmark";
    EXPECT_GT(CountNear(img, {0, 0, W, 0.28f * H}, {1, 1, 1, 1}, 0.9f), 20) << "the stars";

    AppTesting::SendKey(SDL_SCANCODE_RETURN, true);
    Frames(1);
    AppTesting::SendKey(SDL_SCANCODE_RETURN, false);
    Frames(400);  // the fade, then 7.6 s of the crawl
    ASSERT_EQ(title->Phase(), Core::TitlePhase::Crawl);
    img = Capture("front_crawl.png");
    EXPECT_GT(CountNear(img, {0, 0.4f * H, W, 0.6f * H}, Core::PointerUi().accentColor, 0.25f), 80) << "the headings";
    EXPECT_GT(CountNear(img, {0, 0.4f * H, W, 0.6f * H}, {0.9f, 0.95f, 1, 1}, 0.2f), 60) << "the rules' lines";
    EXPECT_LT(CountNear(img, {0, 0.1f * H, W, 0.3f * H}, Core::PointerUi().accentColor, 0.25f), 5)
        << "nothing has scrolled that far up yet";

    // Esc leaves for the lobby, where the guide opens by itself on a fresh data folder.
    AppTesting::SendKey(SDL_SCANCODE_ESCAPE, true);
    Frames(1);
    AppTesting::SendKey(SDL_SCANCODE_ESCAPE, false);
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Lobby);
    ASSERT_TRUE(SwatchGuide::IsOpen());
    EXPECT_EQ(guide->Page(), 0);
    Frames(150);  // every card has risen into place
    Capture("front_guide_1.png");
    for (int page = 2; page <= 5; ++page) {
        Press(guide->Pointer(), guide->MainButtonRect());
        Frames(40);
        ASSERT_EQ(guide->Page(), page - 1);
        img = Capture("front_guide_" + std::to_string(page) + ".png");
        if (page == 3) {
            EXPECT_NE(Core::GuideThumbnails::Planet(), nullptr) << "the planet is found as the scene names it";
            EXPECT_NE(Core::GuideThumbnails::Saucer(), nullptr);
        }
    }
    EXPECT_EQ(Settings::GetInt(SwatchGuide::SeenPref, 0), 0);
    Press(guide->Pointer(), guide->MainButtonRect());  // GOT IT
    Frames(2);
    EXPECT_FALSE(SwatchGuide::IsOpen());

    ASSERT_TRUE(Until([&] { return session->State() == SessionState::Offline; }, 20)) << session->Status();
    Frames(120);
    img = Capture("front_lobby_offline.png");
    const Rect card = lobby->LastButtons().callsign;
    const float u = lobby->Pointer().Unit;
    EXPECT_GT(CountNear(img, {card.x, card.y + 9 * u, card.width, 5 * u}, Core::PointerUi().warnColor, 0.2f), 20)
        << "OFFLINE in the warning colour";

    // The next start: title, lobby, and no guide.
    Settings::ResetForTests(folders.User());
    EXPECT_EQ(Settings::GetInt(SwatchGuide::SeenPref, 0), 1) << "stored, and read back from the file";
    Load();
    LeaveTitle();
    Frames(5);
    EXPECT_FALSE(SwatchGuide::IsOpen());
}

TEST_F(FrontCapture, SignedInHostingSparringAndTheChallengerCard) {
    Testing::ServicesProcess server;
    ASSERT_TRUE(server.Running());
    Settings::SetString(Net::NetSession::ServicesPref, server.Address());
    Settings::SetInt(SwatchGuide::SeenPref, 1);
    // Three rooms of other players, one whose host sent a name far too long for a row (our
    // server refuses control characters in a room's name and data, so those are the cleaner's
    // own tests).
    Net::ServicesAddress address;
    ASSERT_TRUE(Net::ServicesAddress::Parse(server.Address(), address));
    std::vector<std::unique_ptr<Net::OnlineServices>> others;
    std::vector<std::string> rooms;
    for (const char* name : {"VEGA-WING17", "nova-fox-with-a-name-far-too-long-for-any-row", "ECHO-BYTE42"}) {
        auto services = std::make_unique<Net::OnlineServices>(address);
        services->SignInAnonymously("");
        std::map<std::string, Net::RoomData> data{{"relay", {"ABCDEFGHJK", true}}, {"host", {name, false}},
                                                  {"ver", {std::string(Net::NetSession::AppVersion()), false}}};
        rooms.push_back(services->CreateRoom(std::string(name) + " DUEL", 2, false, false, data, name).id);
        others.push_back(std::move(services));
    }
    Load();
    LeaveTitle();
    ASSERT_TRUE(Until([&] { return session->OpenMatches().size() == 3; }, 30)) << session->Status();
    for (const auto& m : session->OpenMatches()) {
        EXPECT_LE(m.host.size(), 14u);
        EXPECT_EQ(m.host.find_first_of("\t\n\x1b"), std::string::npos);
    }
    Frames(120);
    Capture("front_lobby_rooms.png");
    ASSERT_EQ(lobby->LastButtons().join.size(), 3u);
    EXPECT_LT(lobby->LastButtons().join[1].y, lobby->LastButtons().join[2].y) << "every row in its place";
    for (size_t i = 0; i < rooms.size(); ++i) others[i]->DeleteRoom(rooms[i]);

    // HOST MATCH; Esc closes the room again.
    Press(lobby->Pointer(), lobby->LastButtons().hostMatch);
    ASSERT_TRUE(Until([&] { return session->Status() == "WAITING FOR A CHALLENGER (1/2)..."; }, 30)) << session->Status();
    AppTesting::SendKey(SDL_SCANCODE_ESCAPE, true);
    Frames(1);
    AppTesting::SendKey(SDL_SCANCODE_ESCAPE, false);
    ASSERT_TRUE(Until([&] { return session->State() == SessionState::Ready && !session->IsLeaving(); }, 20));
    EXPECT_EQ(session->Status(), "ROOM CLOSED.");

    ASSERT_TRUE(Until([&] { return !session->IsBusy(); }, 10));
    Frames(60);
    Press(lobby->Pointer(), lobby->LastButtons().hostMatch);
    ASSERT_TRUE(Until([&] { return session->Status() == "WAITING FOR A CHALLENGER (1/2)..."; }, 30)) << session->Status();
    Frames(60);
    Capture("front_lobby_hosting.png");

    // Sparring while the room waits: the round runs under the waiting line.
    Press(lobby->Pointer(), lobby->LastButtons().spar);
    Frames(1);
    ASSERT_TRUE(chooser->IsSparring());
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Chooser);
    Frames(60);  // the page's panels reveal before they take a press
    {
        auto* view = chooser->gameObject().GetComponent<Core::ShipChooserView>();
        ASSERT_NE(view, nullptr);
        Core::PointerUi& ui = view->Pointer();
        Press(ui, Core::ShipChooserView::LayoutChooser(ui.Unit, ui.Area, chooser->PlayerCount()).launch);
    }
    ASSERT_TRUE(Until([&] { return Core::MatchManager::Instance()->State() == Core::MatchState::Running; }, 10));
    Frames(60);
    Capture("front_spar_overlay.png");

    // A challenger joins mid-round: the card offers the choice.
    const auto joinData = folders.Root() / "challenger";
    std::filesystem::create_directories(joinData);
    setenv("TESSARON_DATA_DIR", joinData.c_str(), 1);
    Testing::ChildProcess challenger(TESSARON_FRONTPEER_EXE, {"joinyard", "-services", server.Address(), "-speed", "3"});
    unsetenv("TESSARON_DATA_DIR");
    ASSERT_TRUE(Until([&] { return session->ChallengerWaiting(); }, 60)) << session->Status();
    Frames(30);
    const Image img = Capture("front_challenger.png");
    const Rect join = lobby->LastButtons().joinNow;
    ASSERT_GT(join.width, 0);
    const float u = lobby->Pointer().Unit;
    EXPECT_GT(CountNear(img, {join.x - 3 * u, join.y - 12.8f * u, 72 * u, 5 * u}, Core::PointerUi().goodColor, 0.25f), 50)
        << "CHALLENGER DETECTED in green";
    // JOIN MATCH NOW takes both to the Shipyard at once.
    Press(lobby->Pointer(), join);
    ASSERT_TRUE(Until([&] { return chooser->IsOnline() && chooser->Screen() == ChooserScreen::Chooser; }, 30));
    EXPECT_EQ(chooser->OnlineSeat(), 0);
}

}  // namespace
