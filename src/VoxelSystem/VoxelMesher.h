#pragma once
// Turns a grid into one block mesh with a sub-mesh per solid kind, for ships and severed chunks
// alike. Each ship owns a mesher and all chunks share one; the mesher keeps its lists between
// rebuilds so a warm rebuild of a grid that did not grow allocates nothing of its own.
#include <array>
#include <cstdint>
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

    // Rebuilds `mesh` from the grid: positions and normals, seven sub-meshes, fresh bounds.
    // Cells in `hidden` (null for none) are left out; the ship passes its faded hull blocks,
    // which the hull overlay draws instead.
    void Rebuild(const VoxelGrid& grid, float voxelSize, Engine::Mesh& mesh, float faceScale,
                 const CellSet* hidden = nullptr);

    // The lists of the last rebuild.
    const std::vector<Vec3>& Vertices() const { return verts_; }
    const std::vector<Vec3>& Normals() const { return normals_; }
    const std::vector<uint32_t>& Triangles(int subMesh) const { return tris_.at(static_cast<size_t>(subMesh)); }

private:
    void AddQuad(Vec3 centre, Vec3i direction, float half, std::vector<uint32_t>& list);

    std::vector<Vec3> verts_;
    std::vector<Vec3> normals_;
    std::array<std::vector<uint32_t>, SubMeshCount> tris_;
};

}  // namespace Tessaron::VoxelSystem
