// Flown in the executable's scene: both ships start held in orbit; seat 0's pilot presses
// thrust (synthetic key events through the input layer) and flies off with its plumes lit.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Flight/ThrusterGlow.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Assets.h"
#include "Engine/Input/Input.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

// Flies the loaded arena twice, 50 frames without input and then 60 with W held, and compares seat
// 0's distance from the origin with the radius read in between. The flight checks run with or
// without a window, since only the block under `open` reads pixels.
TEST(FlightCapture, ThrustReleasesTheStartOrbitAndLightsThePlumes) {
    const bool open = AppTesting::OpenHiddenDisplay(640, 480);
    ASSERT_TRUE(Input::Init());
    auto scene = AppTesting::LoadArena();
    auto frame = [&] { AppTesting::AppFrame(*scene); };
    auto [p1, p2] = AppTesting::SeatShips(*scene);
    ASSERT_TRUE(p1 && p2);
    auto* hold1 = p1->GetComponent<Dynamics::StartOrbitHold>();
    auto* hold2 = p2->GetComponent<Dynamics::StartOrbitHold>();
    auto* glow1 = p1->GetComponent<Dynamics::ThrusterGlow>();
    ASSERT_TRUE(hold1 && hold2 && glow1);

    for (int i = 0; i < 50; ++i) frame();
    EXPECT_TRUE(hold1->Holding());
    EXPECT_TRUE(hold2->Holding());
    // Kept from the time the hold is still on, so the later check has the circle the ship really
    // left. Distances use x and y alone and are measured from the world's origin.
    const float radius = hold1->Radius();
    EXPECT_NEAR(glm::length(Vec2(p1->transform().Position())), radius, 0.3f) << "held on its circle";

    // The key stays down until the capture is done, so the plumes are still lit in the picture.
    AppTesting::SendKey(SDL_SCANCODE_W, true);  // seat 0's thrust
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_FALSE(hold1->Holding()) << "thrust releases the hold";
    EXPECT_TRUE(hold2->Holding()) << "the other seat is still held";
    EXPECT_GT(glow1->Level(), 0.5f);
    EXPECT_GT(glow1->ActivePlumeCount(), 0);
    EXPECT_GT(std::fabs(glm::length(Vec2(p1->transform().Position())) - radius), 0.5f) << "left its circle";

    if (open) {
        Camera* cam = AppTesting::HandHeldCamera(*scene);
        cam->SetOrthographicSize(8.0f);
        Vec3 at = p1->transform().Position();
        cam->transform().SetPosition({at.x, at.y, -50});
        // Draws once more with the moved camera, as the readback would otherwise show the earlier
        // view.
        frame();
        Image img = ScreenCapture::ReadScreen();
        img.WritePng("flight_thrust.png");
        // The plumes are violet and additive: look for strongly blue-and-red, weakly green pixels.
        int plume = 0;
        // Steps by two both ways, so a 640 x 480 image gives 320 x 240 samples and the threshold
        // below counts samples, not pixels.
        for (int y = 0; y < img.height; y += 2)
            for (int x = 0; x < img.width; x += 2) {
                Color c = img.AtBottomUp(x, y);
                // Blue must lead green by more than 0.25: (0.5, 0.3, 0.8) counts, while white
                // fails because 1 is not below 0.75.
                if (c.b > 0.5f && c.r > 0.35f && c.g < c.b - 0.25f) ++plume;
            }
        EXPECT_GT(plume, 20);
    }
    AppTesting::SendKey(SDL_SCANCODE_W, false);
    scene.reset();
    Assets::Clear();
    Input::Shutdown();
}

}  // namespace
