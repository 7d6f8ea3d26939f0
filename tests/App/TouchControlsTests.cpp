/*
 * Drives the on-screen touch controls with made-up mouse events inside the whole arena scene, and
 * checks both what the controls report and what seat 0's ship does. Open has to come first in a
 * test: it builds the scene, switches the controls on and fills in the hud and ships that the rest
 * relies on. Input then goes through Mouse, and at least one AppFrame runs before its effect is
 * read. The stick mode and touch mode are static settings, so they are changed on the class and
 * show up on hud after a frame. Captures are written as PNGs to look at, not compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "App/AppTestSupport.h"
#include "App/InterfaceObjects.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/Assets.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Platform/TempFolder.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Interface/MobileScreen.h"
#include "Interface/MobileTouchHUD.h"
#include "Interface/Shipyard/ShipChooserView.h"
#include "Support/RenderTesting.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Core::MobileTouchHUD;
using Core::TouchStickMode;

namespace {

// Position goes into the motion or the button half of the event, depending on type, so a press
// carries its own coordinates and needs no motion before it. Fractions are cut off: 100.7 is sent
// as 100.
void Mouse(uint32_t type, Vec2 at) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(at.x);
        e.motion.y = static_cast<int>(at.y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
    }
    Input::HandleEvent(&e);
}

Vec2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// The game's scene on a desktop with the touch controls switched On: the mouse is a finger.
class TouchOnDesktop : public ::testing::Test {
protected:
    // The settings folder is swapped before the scene loads, so that stored settings from outside
    // the test cannot shape it. The mode is switched On before the three frames, which give the
    // controls time to appear before hud is fetched.
    void Open(int w, int h) {
        if (!Testing::OpenHiddenDisplay(w, h)) GTEST_SKIP() << "no window: the touch mode reads Auto";
        Settings::ResetForTests(folder.Path());
        Input::Shutdown();
        scene = AppTesting::LoadArena();
        App::AddInterfaceObjects(*scene);
        MobileTouchHUD::SetMode(Core::TouchHudMode::On);
        ships = AppTesting::SeatShips(*scene);
        for (auto* ship : ships) ship->GetComponent<Dynamics::StartOrbitHold>()->Release();
        for (int i = 0; i < 3; ++i) AppTesting::AppFrame(*scene);
        hud = MobileTouchHUD::Instance();
    }
    void TearDown() override {
        // The scene goes before the assets are cleared, so its objects never outlive what they
        // draw with. The settings are moved off the temporary folder last, while that folder still
        // exists.
        scene.reset();
        Assets::Clear();
        Input::Shutdown();
        Core::MobileScreen::SetSimulateInsets(false);
        Settings::ResetForTests({});
    }
    // A frame of zero length draws the present state without moving game time on.
    void Capture(const std::string& name) {
        AppTesting::AppFrame(*scene, 0.0f);
        ScreenCapture::ReadScreen().WritePng(name);
    }

    TestSupport::TempFolder folder;
    std::unique_ptr<Scene> scene;
    std::array<VoxelSystem::ShipVoxelBody*, 2> ships{};
    MobileTouchHUD* hud = nullptr;
};

TEST_F(TouchOnDesktop, FireWithTheMouseShootsAndAStickDragTurnsTheShip) {
    Open(1920, 1080);
    ASSERT_NE(hud, nullptr);
    ASSERT_TRUE(hud->IsVisible()) << "seat 0's reader polls the controls";
    // With the controls on, the arena camera frames closer, as on a phone; off, it goes back.
    auto* arena = scene->FindObjectOfType<Core::ArenaCamera>();
    ASSERT_NE(arena, nullptr);
    EXPECT_TRUE(arena->MobileView());
    // The mode is static, but the camera follows it only once a frame has run.
    MobileTouchHUD::SetMode(Core::TouchHudMode::Off);
    AppTesting::AppFrame(*scene);
    EXPECT_FALSE(arena->MobileView());
    MobileTouchHUD::SetMode(Core::TouchHudMode::On);
    for (int i = 0; i < 3; ++i) AppTesting::AppFrame(*scene);
    // Counts live shots owned by seat 0's ship only, so fire from the other seat cannot pass the
    // test. Without a pool the count is 0.
    auto shotsOfSeat0 = [&] {
        int n = 0;
        if (auto* pool = Dynamics::ProjectilePool::Instance())
            for (auto* shot : pool->Active()) n += shot->Owner() == ships[0] ? 1 : 0;
        return n;
    };
    Mouse(SDL_MOUSEBUTTONDOWN, Centre(hud->FireRect()));
    // Stops at the first shot and gives up after 60 frames.
    for (int i = 0; i < 60 && shotsOfSeat0() == 0; ++i) AppTesting::AppFrame(*scene);
    EXPECT_GT(shotsOfSeat0(), 0) << "FIRE under the mouse fires seat 0's guns";
    Mouse(SDL_MOUSEBUTTONUP, Centre(hud->FireRect()));
    AppTesting::AppFrame(*scene);

    MobileTouchHUD::SetStickMode(TouchStickMode::Classic);
    AppTesting::AppFrame(*scene);
    const Vec2 home = hud->StickHome();
    // Any spin left over is removed, so the spin measured below comes from the stick.
    ships[0]->Body()->SetAngularVelocity(Vec3(0.0f));
    Mouse(SDL_MOUSEMOTION, home);
    Mouse(SDL_MOUSEBUTTONDOWN, home);
    AppTesting::AppFrame(*scene);
    // One full radius to the right is full deflection, hence a turn above 0.9 is expected.
    Mouse(SDL_MOUSEMOTION, home + Vec2{hud->StickRadius(), 0});
    for (int i = 0; i < 20; ++i) AppTesting::AppFrame(*scene);
    EXPECT_GT(hud->Current().turn, 0.9f);
    EXPECT_LT(ships[0]->Body()->AngularVelocity().z, -0.1f) << "a stick to the right turns the ship clockwise";
    Capture("touch_classic_held.png");
    Mouse(SDL_MOUSEBUTTONUP, home);
    AppTesting::AppFrame(*scene);
}

// Indexed by the number that is cast to TouchStickMode, so the order must match the enum. A
// further style needs a name here and a higher bound in both loops.
const char* const StyleNames[] = {"point", "classic", "turnthrust", "buttons"};

TEST_F(TouchOnDesktop, EveryStyleOnADesktop) {
    Open(1920, 1080);
    ASSERT_NE(hud, nullptr);
    for (int style = 0; style < 4; ++style) {
        MobileTouchHUD::SetStickMode(static_cast<TouchStickMode>(style));
        AppTesting::AppFrame(*scene);
        EXPECT_TRUE(hud->IsVisible());
        Capture(std::string("touch_") + StyleNames[style] + "_1920x1080.png");
    }
}

// A phone held sideways (2532 by 1170), its notch and home bar simulated as insets. The window
// opens at that size (a test of its own, as the suite runs every test in a process of its own).
TEST_F(TouchOnDesktop, EveryStyleOnAPhoneShapedSafeAreaAndArrangingMidDrag) {
    Open(2532, 1170);
    ASSERT_NE(hud, nullptr);
    Core::MobileScreen::SetSimulateInsets(true);
    const char* const* names = StyleNames;
    for (int style = 0; style < 4; ++style) {
        MobileTouchHUD::SetStickMode(static_cast<TouchStickMode>(style));
        AppTesting::AppFrame(*scene);
        // Read again after each style's frame, then compared with the cluster's left, right and
        // YMax edges.
        const Rect safe = Core::MobileScreen::SafeGui();
        EXPECT_GE(hud->ClusterRect().x, safe.x);
        EXPECT_LE(hud->ClusterRect().XMax(), safe.XMax());
        EXPECT_LE(hud->ClusterRect().YMax(), safe.YMax());
        Capture(std::string("touch_") + names[style] + "_phone.png");
    }
    // Arranging, the cluster half way through a drag.
    MobileTouchHUD::SetStickMode(TouchStickMode::Point);
    // From the pause card, as ARRANGE CONTROLS does; the mode lives while the card is up.
    auto* view = scene->FindObjectOfType<Core::ShipChooserView>();
    ASSERT_NE(view, nullptr);
    view->SetPaused(true);
    MobileTouchHUD::BeginArrange();
    AppTesting::AppFrame(*scene);
    // Taken once before the drag, so the target below stays relative to where the cluster started.
    const Vec2 grab = Centre(hud->ClusterRect());
    Mouse(SDL_MOUSEMOTION, grab);
    Mouse(SDL_MOUSEBUTTONDOWN, grab);
    AppTesting::AppFrame(*scene);
    Mouse(SDL_MOUSEMOTION, grab + Vec2{-300, -200});
    AppTesting::AppFrame(*scene);
    EXPECT_EQ(hud->Dragging(), 2);
    Capture("touch_arrange_drag.png");
    Mouse(SDL_MOUSEBUTTONUP, grab);
    AppTesting::AppFrame(*scene);
    MobileTouchHUD::EndArrange();
    view->SetPaused(false);
    AppTesting::AppFrame(*scene);
}

}  // namespace
