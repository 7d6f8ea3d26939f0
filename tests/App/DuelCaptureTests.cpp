// Both seats of the executable's scene fire their starting primaries at each other (fire keys
// pressed through the input layer): bolts fly and a ship loses blocks.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/Assets.h"
#include "Engine/Input/Input.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "VoxelSystem/Armaments.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

TEST(DuelCapture, BothSeatsFireAndAShipLosesBlocks) {
    const bool open = AppTesting::OpenHiddenDisplay(800, 450);
    ASSERT_TRUE(Input::Init());
    // The armaments the Shipyard launches and the match hands each seat's ship at its spawn.
    auto scene = AppTesting::LoadArena({}, [](Core::ShipChooser& shipyard) {
        using namespace VoxelSystem;
        shipyard.SetArmament(0, ShipArmament(PrimaryWeapon::TwinCannons, SpecialAbility::None));
        shipyard.SetArmament(1, ShipArmament(PrimaryWeapon::PlasmaLance, SpecialAbility::None));
    });
    auto frame = [&] { AppTesting::AppFrame(*scene); };
    auto ship = AppTesting::SeatShips(*scene);
    ASSERT_TRUE(ship[0] && ship[1]);
    for (int seat = 0; seat < 2; ++seat) {
        auto* weapons = ship[seat]->GetComponent<Dynamics::ShipWeapons>();
        ASSERT_NE(weapons, nullptr);
        EXPECT_EQ(weapons->Primary(), seat == 0 ? VoxelSystem::PrimaryWeapon::TwinCannons : VoxelSystem::PrimaryWeapon::PlasmaLance);
        // Face each other above the planet, noses along x, out of their start orbits.
        ship[seat]->GetComponent<Dynamics::StartOrbitHold>()->Release();
        Dynamics::RigidbodyTeleport::Teleport(ship[seat]->Body(), {seat == 0 ? -9.0f : 9.0f, 24.0f, 0.0f},
                                              QuatFromZ(seat == 0 ? -90.0f : 90.0f));
        ship[seat]->Body()->SetLinearVelocity(Vec3(0.0f));
        ship[seat]->Body()->SetAngularVelocity(Vec3(0.0f));
    }
    const int blocksBefore[2] = {ship[0]->Grid()->Count(), ship[1]->Grid()->Count()};
    AppTesting::SendKey(SDL_SCANCODE_SPACE, true);   // seat 0 fires
    AppTesting::SendKey(SDL_SCANCODE_RCTRL, true);   // seat 1 fires
    auto lost = [&] { return ship[0]->Grid()->Count() < blocksBefore[0] || ship[1]->Grid()->Count() < blocksBefore[1]; };
    // Hull blocks take several bolts each; give the guns up to ten seconds.
    for (int i = 0; i < 500 && !lost(); ++i) frame();
    EXPECT_TRUE(lost()) << "a ship lost blocks";
    auto* pool = Dynamics::ProjectilePool::Instance();
    ASSERT_NE(pool, nullptr);
    // Then wait for a moment with a bolt half way between the ships.
    auto boltBetween = [&] {
        for (auto* shot : pool->Active())
            if (std::fabs(shot->Position().x) < 3.0f && std::fabs(shot->Position().y - 24.0f) < 4.0f)
                return true;
        return false;
    };
    for (int i = 0; i < 200 && !boltBetween(); ++i) frame();
    EXPECT_TRUE(boltBetween()) << "bolts in flight between the ships";

    if (open) {
        Camera* cam = AppTesting::HandHeldCamera(*scene);
        cam->SetOrthographicSize(9.0f);
        cam->transform().SetPosition({0.0f, 24.0f, -50.0f});
        scene->RunFrame(0.0f);  // draw this very moment from the new camera place
        Image img = ScreenCapture::ReadScreen();
        img.WritePng("duel_bolts.png");
        // Bolts glow additively over the dark arena between the ships.
        int glow = 0;
        for (int y = 0; y < img.height; y += 2)
            for (int x = img.width / 3; x < 2 * img.width / 3; x += 2) {
                Color c = img.AtBottomUp(x, y);
                if (c.r + c.g + c.b > 1.2f) ++glow;
            }
        EXPECT_GT(glow, 5);
    }
    AppTesting::SendKey(SDL_SCANCODE_SPACE, false);
    AppTesting::SendKey(SDL_SCANCODE_RCTRL, false);
    scene.reset();
    Assets::Clear();
    Input::Shutdown();
}

}  // namespace
