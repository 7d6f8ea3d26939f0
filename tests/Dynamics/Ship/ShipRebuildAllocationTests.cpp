// A ship is redrawn many times in a duel: every hit that fades a hull block, every block lost
// or grafted. Once its lists are warm, redrawing its blocks, hull overlay and trim must take
// no memory at all.
#include <gtest/gtest.h>

#include <memory>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Support/AllocationProbe.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::VoxelSystem;
using Tessaron::Testing::AllocationProbe;
using Tessaron::Testing::MakeShip;

namespace {

constexpr int Side = 20;
constexpr int WarmRounds = 2;
constexpr int CountedRounds = 3;

// 400 blocks: a hull round a crewed core, guns at the nose (+y) and thrusters aft.
std::unique_ptr<VoxelGrid> BigShipGrid() {
    auto grid = std::make_unique<VoxelGrid>(Vec3i(Side, Side, 1));
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y) grid->Set({x, y, 0}, VoxelType::Shell);
    grid->Set({10, 10, 0}, VoxelType::Core);
    grid->Set({9, 10, 0}, VoxelType::Crew);
    grid->Set({11, 10, 0}, VoxelType::Crew);
    grid->Set({10, 11, 0}, VoxelType::Energy);
    for (int x = 8; x < 12; ++x) {
        grid->Set({x, Side - 1, 0}, VoxelType::Weapon);
        grid->Set({x, 0, 0}, VoxelType::Thruster, Vec3i(0, -1, 0));
    }
    return grid;
}

TEST(ShipRebuildAllocation, WarmRedrawsOfA400BlockShipAllocateNothing) {
    auto scene = Scene::Load(nullptr);
    ShipVoxelBody* ship = MakeShip(*scene, BigShipGrid());
    ASSERT_EQ(ship->Grid()->Count(), Side * Side);
    ship->SetTrim(Color(0.9f, 0.6f, 0.1f, 1.0f));
    scene->RunFrame(0.0f);

    const Mesh* block = ship->transform().Children().front()->gameObject().GetComponent<MeshFilter>()->SharedMesh();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->Name(), "ShipVoxelMesh");

    const Vec3i hits[] = {{0, 5, 0}, {19, 12, 0}, {4, 19, 0}};
    const Vec3i lost[] = {{0, 0, 0}, {19, 19, 0}, {3, 0, 0}};
    long during = 0;
    auto counted = [&](auto&& redraw) {
        AllocationProbe probe;
        redraw();
        during += probe.Count();
    };
    auto frame = [&] { counted([&] { scene->RunFrame(0.0f); }); };
    // The change itself (collider out or in, the grid's own sets) is not the redraw: only
    // closing the batch, which marks the blocks, and the frame after it, which redraws them and
    // the overlays once, are counted.
    auto change = [&](auto&& edit) {
        ship->BeginBatch();
        edit();
        counted([&] { ship->EndBatch(); });
        frame();
    };
    // Each step must really have redrawn what it stands for: a warm redraw that skipped its
    // work would allocate nothing too.
    auto redrewBlocks = [&](auto&& step) {
        const uint64_t before = block->Version();
        step();
        EXPECT_GT(block->Version(), before);
    };
    auto redrewOverlays = [&](auto&& step) {
        const uint64_t scorch = ship->ScorchRenderer() ? ship->ScorchRenderer()->DrawnMesh()->Version() : 0;
        const uint64_t trim = ship->TrimRenderer()->DrawnMesh()->Version();
        step();
        ASSERT_NE(ship->ScorchRenderer(), nullptr);
        EXPECT_GT(ship->ScorchRenderer()->DrawnMesh()->Version(), scorch);
        EXPECT_GT(ship->TrimRenderer()->DrawnMesh()->Version(), trim);
    };
    auto round = [&] {
        for (const Vec3i& cell : hits) {
            // The first hit fades the block out of the block mesh, the second grows its rim.
            ship->ApplyDamage(cell, 4.0f, ship->CellToWorld(cell));
            redrewBlocks(frame);
            EXPECT_TRUE(ship->IsFaded(cell));
            ship->ApplyDamage(cell, 10.0f, ship->CellToWorld(cell));
            const uint64_t blocks = block->Version();
            ship->SetTrim(Color(0.2f, 0.5f, 0.9f, 1.0f));  // a seat change, as at a rematch
            redrewOverlays(frame);
            EXPECT_EQ(block->Version(), blocks);
        }
        EXPECT_EQ(ship->ScorchedCount(), 3);
        for (const Vec3i& cell : lost) {
            redrewBlocks([&] { redrewOverlays([&] { change([&] { ship->Grid()->Remove(cell); }); }); });
            redrewBlocks([&] { redrewOverlays([&] { change([&] { ship->Grid()->Set(cell, VoxelType::Shell); }); }); });
        }
        EXPECT_EQ(ship->Grid()->Count(), Side * Side);
        EXPECT_GT(ship->TrimSegmentCount(), 0);
        // Repaired, so that the next round's hits fade them afresh.
        const float full = ship->Grid()->GetTypeDef(VoxelType::Shell).maxHealth;
        for (const Vec3i& cell : hits) ship->Grid()->At(cell).health = full;
    };
    for (int i = 0; i < WarmRounds; ++i) round();
    during = 0;
    for (int i = 0; i < CountedRounds; ++i) round();
    EXPECT_EQ(during, 0);
}

}  // namespace
