// The executable's scene with its in-match display, drawn off screen at 1920 x 1080 and 1280 x
// 720 and read back: the side panel beside the narrowed arena, the round banners, a ship out of
// view with its arrow and tag, the planet line in the band or the callout over the view, and
// the touch layout's corner readouts. The captures are kept as hud_*.png beside the test run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AppTestSupport.h"
#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Engine/Core/Assets.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Platform/TempFolder.h"
#include "Engine/Render/Gui.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Interface/InMatch/OffscreenIndicators.h"
#include "Interface/InMatch/PlanetCallout.h"
#include "Interface/InMatch/SidePanelHud.h"
#include "Interface/MobileTouchHUD.h"
#include "Interface/PointerUi.h"
#include "VoxelSystem/VoxelTypes.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Core::SidePanelHud;

namespace {

// Pixels in the rectangle (interface coordinates) near a colour.
int CountNear(const Image& img, const Rect& r, Color c, float tolerance = 0.12f) {
    int n = 0;
    // The rectangle is clipped to the image, so one lying wholly outside counts zero. Edges are
    // truncated and the far one is left out: x 10.6 with width 5 covers columns 10 to 14.
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(img.height, static_cast<int>(r.YMax())); ++y)
        for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(img.width, static_cast<int>(r.XMax())); ++x) {
            const Color p = img.At(x, y);
            // The tolerance bounds the sum of the three channel differences, and alpha is ignored.
            // With the default 0.12, a pixel off by 0.03 in each channel (0.09) counts and one off
            // by 0.05 in each (0.15) does not.
            if (std::fabs(p.r - c.r) + std::fabs(p.g - c.g) + std::fabs(p.b - c.b) < tolerance) ++n;
        }
    return n;
}

// Lets a test draw marks of its own during the interface pass by handing over a callable; while
// `draw` is empty nothing is drawn.
class Overlay final : public Behaviour {
public:
    std::function<void()> draw;

protected:
    void OnGUI() override {
        Gui::SetDepth(-1000);
        if (draw) draw();
    }
};

// Shared by the sized test and the fixed-size ones. Only the TEST_P body has a parameter to read;
// the TEST_F bodies pass their size to Open themselves and must not call GetParam.
class InMatchCapture : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void Open(int w, int h, Core::TouchHudMode mode = Core::TouchHudMode::Off) {
        // A hidden window grown from a smaller one keeps its smaller drawable: open it afresh.
        if (Display::IsOpen() && (Display::Width() != w || Display::Height() != h)) Display::Close();
        if (!AppTesting::OpenHiddenDisplay(w, h)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        // Comes before the scene is loaded, so that start-up already works with this test's
        // temporary folder.
        Settings::ResetForTests(settings.Path());
        Core::MobileTouchHUD::SetMode(mode);
        scene = AppTesting::LoadArena({});
        if (mode != Core::TouchHudMode::Off) Core::MobileTouchHUD::SetMode(mode);  // the start-up reset forgot it
        hud = scene->FindObjectOfType<SidePanelHud>();
        match = Core::MatchManager::Instance();
        ASSERT_NE(hud, nullptr);
    }
    // Destroys the scene before the assets its objects draw with, then drops the test's settings
    // folder. The display stays open, and the next Open reuses it if the size is the same.
    void TearDown() override {
        scene.reset();
        Assets::Clear();
        Settings::ResetForTests({});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) AppTesting::AppFrame(*scene);
    }
    // Reads what was drawn last and runs no frame itself, so a caller that changes something must
    // call Frames first.
    Image Capture(const std::string& name) {
        Image img = ScreenCapture::ReadScreen();
        EXPECT_FALSE(img.Empty());
        img.WritePng(name);
        return img;
    }
    std::string Size() const { return std::to_string(Display::Width()) + "x" + std::to_string(Display::Height()); }
    // Camera rectangles measure y from the bottom, interface ones from the top. On a 1080-pixel
    // screen a camera rectangle with y 0 and height 1058 becomes one with y 22, so the result's y
    // is also the height of the band above the view.
    Rect View() const {
        const Rect px = scene->FindObjectOfType<Camera>()->PixelRect();
        return {px.x, static_cast<float>(Display::Height()) - (px.y + px.height), px.width, px.height};
    }

    TestSupport::TempFolder settings;
    std::unique_ptr<Scene> scene;
    // Both pointers are borrowed from the loaded scene and dangle once it is reset.
    SidePanelHud* hud = nullptr;
    Core::MatchManager* match = nullptr;
};

// Takes one match through a fight, a win, the automatic reset and a draw, capturing along the way.
// It runs once per listed size, and Size() in the file names keeps one run from overwriting the
// other's pictures.
TEST_P(InMatchCapture, DuelWithThePanelAndTheRoundBanners) {
    const auto [w, h] = GetParam();
    Open(w, h);
    // Both fire for a while, so the energy and the hull bars move.
    AppTesting::SendKey(SDL_SCANCODE_SPACE, true);
    AppTesting::SendKey(SDL_SCANCODE_RCTRL, true);
    Frames(90);
    AppTesting::SendKey(SDL_SCANCODE_SPACE, false);
    AppTesting::SendKey(SDL_SCANCODE_RCTRL, false);
    Frames(5);
    Image img = Capture("hud_duel_" + Size() + ".png");

    // PanelWidth is a fraction of the screen's width. A fraction of 0.18 at 1920 would put the
    // edge at 1574.4, which the check below floors to the whole pixel 1574.
    const float panelLeft = static_cast<float>(w) * (1 - hud->PanelWidth());
    const Rect view = View();
    EXPECT_NEAR(view.XMax(), std::floor(panelLeft), 1.0f) << "the arena ends where the panel begins";
    // Starts 8 pixels in to stay clear of the edge stripe. The threshold grows with the screen:
    // 51840 pixels at 1920 x 1080, 23040 at 1280 x 720.
    EXPECT_GT(CountNear(img, {panelLeft + 8, 0, static_cast<float>(w) - panelLeft - 8, static_cast<float>(h)}, hud->panelColor, 0.05f),
              w * h / 40) << "the panel's ground";
    // The strip is 4 pixels wide and h high, so more than h matches means over a quarter of it has
    // the frame colour.
    EXPECT_GT(CountNear(img, {panelLeft, 0, 4, static_cast<float>(h)}, hud->frameColor), h) << "its edge stripe";
    for (int seat = 0; seat < 2; ++seat) {
        const Rect r = hud->GetPortraitRect(seat);
        EXPECT_GT(r.width, 20.0f);
        EXPECT_GT(CountNear(img, {r.x - 40, r.y - 60, r.width + 80, 60}, VoxelSystem::VoxelPalette::TrimForPlayer(seat)), 10)
            << "seat " << seat << "'s swatch above its portrait";
    }
    EXPECT_EQ(CountNear(img, {0, 0, view.width, view.y}, {0, 0, 0, 1}, 0.01f) > 0, true) << "a black band above";
    const Core::PlanetCallout* callout = match->GetComponent<Core::PlanetCallout>();
    ASSERT_NE(callout, nullptr);
    // Looks for the accent at 0.7 of its brightness, with a wide tolerance; the scaling cannot
    // upset the match through alpha, which CountNear ignores.
    EXPECT_GT(CountNear(img, {0, 0, view.width, view.y}, callout->AccentOf(match->CurrentPlanet().archetype) * 0.7f, 0.3f), 30)
        << "the planet's line in the band";

    // Seats count from 0 and the banner's players from 1, so seat 0's win reads PLAYER 1.
    match->EndMatch(0);
    Frames(2);
    img = Capture("hud_banner_win_" + Size() + ".png");
    EXPECT_EQ(hud->Banner(), "PLAYER 1 WINS");
    // Begins 18% down the screen and stops at the panel, so the panel's own text cannot add to the
    // count. The draw banner is looked for in the same place.
    const Rect banner{0, 0.18f * static_cast<float>(h), panelLeft, 3.0f * static_cast<float>(hud->FontSize())};
    EXPECT_GT(CountNear(img, banner, hud->headingColor), 40) << "the banner's letters";

    // Turns the delay in seconds into frames of 0.02 s; 2.5 s would give 125. The three extra
    // frames cover truncation and the start of the new round.
    Frames(static_cast<int>(match->resetDelay / 0.02f) + 3);
    ASSERT_EQ(match->State(), Core::MatchState::Running);
    EXPECT_EQ(hud->Banner(), "");
    auto ships = AppTesting::SeatShips(*scene);
    ASSERT_TRUE(ships[0] && ships[1]);
    // No frame may run between the two kills, or the first death could decide the round alone.
    ships[0]->Kill();
    ships[1]->Kill();  // both in one frame
    Frames(3);
    EXPECT_EQ(hud->Banner(), "DRAW");
    img = Capture("hud_banner_draw_" + Size() + ".png");
    EXPECT_GT(CountNear(img, banner, hud->headingColor), 20);
}

// A further size needs only another pair here, but the thresholds for swatches, planet line and
// banners are fixed pixel counts and must still hold at it.
INSTANTIATE_TEST_SUITE_P(Sizes, InMatchCapture, ::testing::Values(std::pair{1920, 1080}, std::pair{1280, 720}));

// Puts seat 1 at a known offset outside the view and compares the marker's angle, place and text
// with values worked out here from the ships' positions.
TEST_F(InMatchCapture, AShipOutOfViewUpAndToTheRight) {
    Open(1920, 1080);
    auto ships = AppTesting::SeatShips(*scene);
    for (int seat = 0; seat < 2; ++seat) {
        // The hold goes first, since a ship still held would be kept on its start circle instead
        // of staying where it is put.
        ships[seat]->GetComponent<Dynamics::StartOrbitHold>()->Release();
        // Seat 1 lies 60 right and 30 up of seat 0, nearer than any of its wrapped images.
        Dynamics::RigidbodyTeleport::Teleport(ships[seat]->Body(), {seat == 0 ? -40.0f : 20.0f, seat == 0 ? -20.0f : 10.0f, 0},
                                              QuatFromZ(0));
        // Leftover orbital speed would change the distance that the tag is expected to show.
        ships[seat]->Body()->SetLinearVelocity(Vec3(0.0f));
    }
    Camera* cam = AppTesting::HandHeldCamera(*scene);
    cam->SetOrthographicSize(14);
    // Centred on seat 0, which therefore needs no marker; seat 1 is the only one expected.
    cam->transform().SetPosition({-40, -20, -50});
    Frames(2);
    auto* marks = cam->GetComponent<Core::OffscreenIndicators>();
    ASSERT_NE(marks, nullptr) << "the arena camera added them when it woke";
    // Has room for more than the one marker expected, so a surplus one shows up in the returned
    // count.
    Core::OffscreenIndicators::Marker m[4];
    ASSERT_EQ(marks->Collect(m, 4), 1);
    EXPECT_EQ(m[0].seat, 1);
    // The projected point lies beyond the view; its y is then flipped to the interface's downward
    // axis, as the markers use.
    const Vec3 ship = cam->WorldToScreenPoint(ships[1]->transform().Position());
    const Vec2 shipGui{ship.x, static_cast<float>(Display::Height()) - ship.y};
    const Rect view = View();
    const Vec2 centre{view.x + view.width / 2, view.y + view.height / 2};
    // The test's own mark: a line from the view's centre to where the ship lies beyond the view.
    auto* overlay = scene->CreateObject("Overlay")->AddComponent<Overlay>();
    // Captures locals by reference, which holds because the last frame runs inside this body and
    // TearDown only destroys the scene.
    overlay->draw = [&] {
        const Vec2 d = shipGui - centre;
        for (int i = 0; i <= 200; ++i) {
            const Vec2 p = centre + d * (static_cast<float>(i) / 200.0f);
            Core::PointerUi::Fill({p.x - 1, p.y - 1, 2, 2}, {1, 1, 1, 0.35f});
        }
    };
    Frames(1);
    const Image img = Capture("hud_offscreen_" + Size() + ".png");
    // The vertical difference is reversed because interface y grows downwards, so 0 degrees is
    // right and 90 is up. Going 60 right and 30 up gives about 26.6 degrees.
    const float toShip = std::atan2(centre.y - shipGui.y, shipGui.x - centre.x) * Mathf::Rad2Deg;
    EXPECT_NEAR(m[0].degrees, toShip, 0.5f) << "the arrow points where the ship lies";
    // Checked apart from the arrow's own angle: an arrow could point the right way and still sit
    // at the wrong place on the border.
    const Vec2 a = m[0].centre - centre;
    EXPECT_NEAR(std::atan2(-a.y, a.x) * Mathf::Rad2Deg, toShip, 0.5f) << "and sits on the line to it";
    // The distance is about 67.08, so the expected text is P2, two spaces and 67m.
    EXPECT_EQ(m[0].text, "P2  " + std::to_string(Mathf::RoundToIntHalfEven(std::hypot(60.0f, 30.0f))) + "m");
    EXPECT_GT(CountNear(img, {m[0].centre.x - 20, m[0].centre.y - 20, 40, 40}, VoxelSystem::VoxelPalette::TrimForPlayer(1)), 60)
        << "the arrow in seat 2's colour";
    EXPECT_GT(CountNear(img, m[0].tag, VoxelSystem::VoxelPalette::TrimForPlayer(1), 0.3f), 10) << "its tag";
}

// Tries the heights on either side of the limit and expects the planet's line in exactly one place
// each time: in the band, or as the callout over the view.
TEST_F(InMatchCapture, ThePlanetLineNeedsABandOf22Pixels) {
    Open(1920, 1080);
    Camera* cam = AppTesting::HandHeldCamera(*scene);
    const Core::PlanetCallout* callout = match->GetComponent<Core::PlanetCallout>();
    const Color accent = Core::PlanetCallout::AccentOf(match->CurrentPlanet().archetype);
    // The viewport starts at the bottom, so shortening its height leaves the band at the top: with
    // 22 it is 1058/1080 high and the view begins at y 22.
    for (int band : {21, 22}) {
        // A view 1500 wide whose top edge lies `band` pixels below the screen's top.
        cam->SetViewportRect({0.0f, 0.0f, 1500.0f / 1920.0f, (1080.0f - static_cast<float>(band)) / 1080.0f});
        Frames(1);
        const Image img = Capture("hud_band_" + std::to_string(band) + "px_" + Size() + ".png");
        // The tolerance is loose on purpose for thin letters, which makes the zero expected at 21
        // pixels a strict check.
        const int inBand = CountNear(img, {0, 0, 1500, static_cast<float>(band)}, accent, 0.6f);
        const int inView = CountNear(img, {0, static_cast<float>(band), 1500, 60}, accent, 0.5f);
        if (band == 22) {
            EXPECT_GT(inBand, 20) << "the line in the band";
            EXPECT_EQ(callout->AlphaFor(static_cast<float>(band)), 0.0f);
            EXPECT_LT(inView, 5) << "and no callout";
        } else {
            EXPECT_EQ(inBand, 0) << "no line in a 21-pixel band";
            EXPECT_GT(callout->AlphaFor(static_cast<float>(band)), 0.9f);
            EXPECT_GT(inView, 20) << "the callout shows it over the view";
        }
    }
}

TEST_F(InMatchCapture, TouchLayoutCornerReadoutsAndTheCalloutFading) {
    Open(1920, 1080, Core::TouchHudMode::On);
    ASSERT_TRUE(SidePanelHud::MobileLayout());
    Frames(2);
    const Rect view = View();
    // No panel, and the touch zoom set frames inside the whole free area: the whole screen.
    EXPECT_NEAR(view.width, 1920, 1) << "no panel: the arena camera has the whole screen";
    EXPECT_NEAR(view.y, 0, 0.5f) << "no band above";
    const Core::PlanetCallout* callout = match->GetComponent<Core::PlanetCallout>();
    const Color accent = Core::PlanetCallout::AccentOf(match->CurrentPlanet().archetype);
    Frames(45);  // about a second in
    Image img = Capture("hud_touch_callout_" + Size() + ".png");
    const Rect line{view.x, 0, view.width, 120};
    // Kept as the yardstick for the later capture, which must have fewer matching pixels in the
    // same strip.
    const int bright = CountNear(img, line, accent, 0.35f);
    EXPECT_GT(bright, 30) << "the callout's line";
    for (int seat = 0; seat < 2; ++seat) {
        // Seat 0's readout is sought at the view's left edge and seat 1's at its right, x 1220 to
        // 1920 on the full-width view.
        const Rect corner = seat == 0 ? Rect{view.x, 0, 700, 200} : Rect{view.XMax() - 700, 0, 700, 200};
        EXPECT_GT(CountNear(img, corner, VoxelSystem::VoxelPalette::TrimForPlayer(seat)), 30) << "seat " << seat << "'s readout";
    }
    Frames(87);  // 2.75 s since the round started
    EXPECT_NEAR(callout->AlphaFor(0), 0.5f, 0.1f);
    img = Capture("hud_touch_callout_fading_" + Size() + ".png");
    EXPECT_LT(CountNear(img, line, accent, 0.35f), bright) << "dimmer";
    // Adds 0.4 s at 0.02 s a frame, enough to pass the 3 s mark.
    Frames(20);
    EXPECT_EQ(callout->AlphaFor(0), 0.0f) << "gone after 3 s";

    // Off again: the panel takes its share back in the next frame.
    Core::MobileTouchHUD::SetMode(Core::TouchHudMode::Off);
    Frames(2);
    // Pins the panel's share at this size: 1920 less 1574 leaves 346 pixels, about 18% of the
    // width.
    EXPECT_NEAR(View().XMax(), 1574, 1);
}

}  // namespace
