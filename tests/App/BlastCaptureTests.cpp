// A blast set off on a ship in the executable's scene: the flash shows over the hull while
// the blocks in reach are destroyed and the reactor answers the lost cells.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/Assets.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

TEST(BlastCapture, FlashOverAShipLosingBlocks) {
    const bool open = AppTesting::OpenHiddenDisplay(640, 480);
    auto scene = AppTesting::LoadArena();
    scene->RunFrame(0.02f);
    VoxelSystem::ShipVoxelBody* ship = AppTesting::SeatShips(*scene)[1];
    ASSERT_NE(ship, nullptr);
    const int before = ship->Grid()->Count();

    // A cell's blast centred on one of the ship's energy cells: the cells round it go.
    const auto& cells = ship->Grid()->CellsOfType(VoxelSystem::VoxelType::Energy);
    ASSERT_FALSE(cells.empty());
    const Vec3 at = ship->CellToWorld(*cells.begin());
    Dynamics::BlastSpec spec = Dynamics::BlastSpec::EnergyDirect();
    spec.damage = 16.0f;  // a little over a cell's health, so the centre cell goes
    Dynamics::BlastField::GetOrCreate()->Detonate(at, spec);
    for (int i = 0; i < 8; ++i) scene->RunFrame(0.02f);  // resolved in the next step; the flash fades
    auto* field = Dynamics::BlastField::Instance();
    ASSERT_NE(field, nullptr);
    EXPECT_GT(field->ActiveFlashCount(), 0) << "the flash is still showing";
    EXPECT_LT(ship->Grid()->Count(), before) << "blocks in reach were destroyed";
    EXPECT_GT(Dynamics::DebrisPool::Instance()->ActiveCount(), 0);

    if (open) {
        Camera* cam = AppTesting::HandHeldCamera(*scene);
        cam->SetOrthographicSize(8.0f);
        const Vec3 p = ship->transform().Position();
        cam->transform().SetPosition({p.x, p.y, -50});
        scene->RunFrame(0.0f);  // a frame without a step: same flash, drawn from here
        Image img = ScreenCapture::ReadScreen();
        img.WritePng("blast_flash.png");
        // The flash is additive and bright: count near-white or saturated warm pixels.
        int bright = 0;
        for (int y = 0; y < img.height; y += 2)
            for (int x = 0; x < img.width; x += 2) {
                Color c = img.AtBottomUp(x, y);
                if (c.r > 0.85f && c.g > 0.6f) ++bright;
            }
        EXPECT_GT(bright, 30);
    }
    scene.reset();
    Assets::Clear();
}

}  // namespace
