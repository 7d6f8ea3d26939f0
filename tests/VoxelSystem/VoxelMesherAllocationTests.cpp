// A ship's block mesh is rebuilt whenever its grid changes, in the middle of a duel: once the
// mesher's and the mesh's lists are warm, a rebuild must take no memory at all.
#include <gtest/gtest.h>

#include "Engine/Render/Mesh.h"
#include "Support/AllocationProbe.h"
#include "VoxelSystem/VoxelGrid.h"
#include "VoxelSystem/VoxelMesher.h"

namespace {

using namespace Tessaron::Engine;
using namespace Tessaron::VoxelSystem;
using Tessaron::Testing::AllocationProbe;

constexpr float Cell = 0.5f;
constexpr int WarmRounds = 2;
constexpr int CountedRounds = 3;

// 400 blocks on a 20 x 20 grid, every solid kind in bands, thrusters facing aft.
void FillShip(VoxelGrid& grid) {
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) {
            const auto kind = VoxelMesher::SolidTypes[static_cast<size_t>((x / 3 + y) % VoxelMesher::SubMeshCount)];
            grid.Set({x, y, 0}, kind);
        }
}

struct RebuildCase {
    const char* name;
    float faceScale;  // below VoxelMesher::JoinedScale every block is a separate cube
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class MeshRebuildAllocationTest : public ::testing::TestWithParam<RebuildCase> {};

TEST_P(MeshRebuildAllocationTest, WarmRebuildsOfA400BlockShipAllocateNothing) {
    VoxelGrid grid({20, 20, 1});
    FillShip(grid);
    ASSERT_EQ(grid.Count(), 400);
    // Faded hull blocks are left out of the block mesh, as the ship asks.
    const std::vector<Vec3i> hidden{{0, 0, 0}, {5, 7, 0}, {19, 19, 0}};
    VoxelMesher mesher;
    Mesh mesh;

    // A cold rebuild takes memory: the count does see this process's allocations.
    {
        AllocationProbe cold;
        mesher.Rebuild(grid, Cell, mesh, GetParam().faceScale, hidden);
        EXPECT_GT(cold.Count(), 0);
    }

    // Blocks lost and put back between rebuilds, as in a duel: the lists shrink and regrow
    // within what the warm rounds made them hold. Only the rebuilds are counted; the grid's
    // own cell sets take memory for a block put back.
    const Vec3i lost[] = {{3, 10, 0}, {0, 19, 0}, {12, 4, 0}};
    long during = 0;
    auto rebuild = [&] {
        AllocationProbe probe;
        mesher.Rebuild(grid, Cell, mesh, GetParam().faceScale, hidden);
        during += probe.Count();
    };
    auto round = [&] {
        for (const Vec3i& cell : lost) {
            const VoxelType kind = grid.TypeAt(cell);
            grid.Remove(cell);
            rebuild();
            grid.Set(cell, kind);
            rebuild();
        }
    };
    for (int i = 0; i < WarmRounds; ++i) round();
    const size_t indices = mesh.IndexCount();
    const int vertices = mesh.VertexCount();

    during = 0;
    for (int i = 0; i < CountedRounds; ++i) round();
    EXPECT_EQ(during, 0);

    // Still the whole ship, not an empty mesh that allocated nothing for want of work.
    EXPECT_EQ(mesh.VertexCount(), vertices);
    EXPECT_EQ(mesh.IndexCount(), indices);
    EXPECT_EQ(mesh.SubMeshCount(), VoxelMesher::SubMeshCount);
    EXPECT_GT(mesh.VertexCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(MeshAllocation, MeshRebuildAllocationTest,
                         ::testing::Values(RebuildCase{"SeparateCubes", 0.94f}, RebuildCase{"JoinedBlocks", 1.0f}),
                         [](const ::testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.name); });

}  // namespace
