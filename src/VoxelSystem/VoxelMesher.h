#pragma once
// Turns a grid into one block mesh with a sub-mesh per solid kind, for ships and severed chunks
// alike. Each ship owns a mesher and all chunks share one. The mesh's own lists are written in
// place and the mesher keeps its list of drawn blocks between rebuilds, so a warm rebuild of a
// grid that did not grow allocates nothing.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Engine/Core/Math.h"
#include "VoxelSystem/VoxelGrid.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Engine {
class Mesh;
}

namespace Tessaron::VoxelSystem {

class VoxelMesher {
public:
    // Sub-mesh i holds the blocks of SolidTypes[i]; material arrays follow the same order.
    static constexpr std::array<VoxelType, 7> SolidTypes = SolidVoxelTypes;
    static constexpr int SubMeshCount = static_cast<int>(SolidTypes.size());
    // At this face scale or more the blocks join into one solid and only faces towards empty
    // cells are drawn; below it every block is a separate, smaller cube with all six faces.
    static constexpr float JoinedScale = 0.999f;
    // Smaller face scales draw at this one, so a block never shrinks to nothing.
    static constexpr float MinimumFaceScale = 0.1f;

    // (cell - (grid size - 1) / 2) x voxelSize per axis: the grid sits centred on its origin.
    static Vec3 CellToLocal(const VoxelGrid& grid, Vec3i cell, float voxelSize);

    // Rebuilds `mesh` from the grid: positions and normals, seven sub-meshes, fresh bounds, no
    // colours or uvs. Cells in `hidden` (in CellLess order, as a CellSet walks) are left out;
    // the ship passes its faded hull blocks, which the hull overlay draws instead.
    void Rebuild(const VoxelGrid& grid, float voxelSize, Engine::Mesh& mesh, float faceScale,
                 std::span<const Vec3i> hidden = {});

private:
    // A block to draw: its centre and the faces it shows (FaceMask bits).
    struct Block {
        Vec3 centre;
        uint8_t faces;
    };
    std::vector<Block> blocks_;  // kind by kind, cells in order within a kind
};

}  // namespace Tessaron::VoxelSystem
