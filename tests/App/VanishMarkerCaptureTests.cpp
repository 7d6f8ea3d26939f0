#include <gtest/gtest.h>

#include "App/AppTestSupport.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Engine/Core/Assets.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ScreenCapture.h"
#include "Support/RenderTesting.h"
#include "Support/ScratchDataFolders.h"
#include "TestModes/ShipVanishWatch.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

// The marker of a ship nobody can see (here one whose renderers are all off): a pulsing magenta square where the ship should be, with
// the reason beneath it, drawn over the game's own view.
TEST(VanishMarkerCapture, AShipWithNothingDrawnIsMarkedWhereItShouldBe) {
    if (!Testing::OpenHiddenDisplay(960, 540)) GTEST_SKIP() << "no GL context";
    Testing::ScratchDataFolders folders;
    double now = 100.0;
    // The game's scene with real time in the test's hand from its first frame, so a slow first
    // frame (shaders compiling) counts for nothing.
    auto scene = Scene::Load(App::ArenaScene::With(AppTesting::ShipyardFirst()));
    scene->SetRealtimeClock([&] { return now; });
    Core::MatchManager::PinnedPlanet = Dynamics::PlanetCatalog::Standard();
    AppTesting::AppFrame(*scene, 0.02f);
    AppTesting::LaunchWhenPicking(*scene);
    for (int i = 0; i < 2; ++i) AppTesting::AppFrame(*scene, 0.02f);
    Camera* cam = AppTesting::HandHeldCamera(*scene);
    ASSERT_NE(cam, nullptr);
    auto* watch = cam->GetComponent<Core::ShipVanishWatch>();
    ASSERT_NE(watch, nullptr);
    cam->SetOrthographicSize(20.0f);
    cam->transform().SetPosition({0.0f, 0.0f, -50.0f});
    auto ships = AppTesting::SeatShips(*scene);
    ASSERT_NE(ships[1], nullptr);
    for (auto* ship : ships) ship->GetComponent<Dynamics::StartOrbitHold>()->Release();
    // In the view, right of the planet, with nothing drawn for it.
    for (auto* r : ships[1]->gameObject().GetComponentsInChildren<MeshRenderer>(true)) r->SetEnabled(false);
    for (int i = 0; i < 12; ++i) {
        ships[1]->Body()->SetPosition({22.0f, 8.0f, 0.0f});
        ships[1]->Body()->SetLinearVelocity(Vec3(0.0f));
        now += 0.05;
        AppTesting::AppFrame(*scene, 0.001f);
    }
    ASSERT_EQ(watch->Reports(), 1) << watch->LastReport();
    AppTesting::AppFrame(*scene, 0.0f);
    Image img = ScreenCapture::ReadScreen();
    img.WritePng("vanish_marker.png");
    // The marker's square and label sit right of the planet, where the ship should be.
    int magenta = 0;
    for (int y = img.height / 2; y < img.height; ++y)
        for (int px = img.width * 5 / 8; px < img.width * 7 / 8; ++px) {
            const Color c = img.AtBottomUp(px, y);
            if (c.r > 0.6f && c.g < 0.3f && c.b > 0.5f) ++magenta;
        }
    EXPECT_GT(magenta, 100);
    scene.reset();
    Assets::Clear();
}

}  // namespace
