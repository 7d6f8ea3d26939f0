#include "VoxelSystem/VoxelMesher.h"

#include <algorithm>

#include "Engine/Render/Mesh.h"

namespace Tessaron::VoxelSystem {

Vec3 VoxelMesher::CellToLocal(const VoxelGrid& grid, Vec3i cell, float voxelSize) {
    const Vec3i& s = grid.size;
    return {(static_cast<float>(cell.x) - static_cast<float>(s.x - 1) * 0.5f) * voxelSize,
            (static_cast<float>(cell.y) - static_cast<float>(s.y - 1) * 0.5f) * voxelSize,
            (static_cast<float>(cell.z) - static_cast<float>(s.z - 1) * 0.5f) * voxelSize};
}

void VoxelMesher::Rebuild(const VoxelGrid& grid, float voxelSize, Engine::Mesh& mesh, float faceScale,
                          const CellSet* hidden) {
    verts_.clear();
    normals_.clear();
    for (auto& list : tris_) list.clear();

    const bool joined = faceScale >= JoinedScale;
    const float scale = joined ? 1.0f : std::max(faceScale, MinimumFaceScale);
    const float half = voxelSize * 0.5f * scale;

    for (int i = 0; i < SubMeshCount; ++i) {
        for (const Vec3i& cell : grid.CellsOfType(SolidTypes[static_cast<size_t>(i)])) {
            if (hidden && hidden->contains(cell)) continue;
            const Vec3 centre = CellToLocal(grid, cell, voxelSize);
            const FaceMask exposed = grid.At(cell).exposedFaces;
            for (const Vec3i& d : VoxelDirections::All) {
                // Joined blocks hide the faces they share; separate cubes show gaps between
                // them, so every face of theirs can be seen.
                if (joined && !HasAny(exposed, VoxelDirections::ToMask(d))) continue;
                AddQuad(centre, d, half, tris_[static_cast<size_t>(i)]);
            }
        }
    }

    mesh.Clear();
    mesh.SetVertices(verts_);
    mesh.SetNormals(normals_);
    mesh.SetSubMeshCount(SubMeshCount);
    for (int i = 0; i < SubMeshCount; ++i)
        mesh.SetTriangles(std::span<const uint32_t>(tris_[static_cast<size_t>(i)]), i, false);
    mesh.RecalculateBounds();
}

void VoxelMesher::AddQuad(Vec3 centre, Vec3i direction, float half, std::vector<uint32_t>& list) {
    // Edge directions chosen so that, with the index orders below, every face winds clockwise
    // seen from outside the block (our front-face convention).
    Vec3 a, b;
    if (direction.x != 0) {
        a = {0, 1, 0};
        b = {0, 0, 1};
    } else if (direction.y != 0) {
        a = {0, 0, 1};
        b = {1, 0, 0};
    } else {
        a = {1, 0, 0};
        b = {0, 1, 0};
    }
    const Vec3 n(static_cast<float>(direction.x), static_cast<float>(direction.y), static_cast<float>(direction.z));
    const Vec3 c = centre + n * half;
    const Vec3 ah = a * half, bh = b * half;
    const auto s = static_cast<uint32_t>(verts_.size());
    verts_.push_back(c - ah - bh);
    verts_.push_back(c + ah - bh);
    verts_.push_back(c + ah + bh);
    verts_.push_back(c - ah + bh);
    for (int k = 0; k < 4; ++k) normals_.push_back(n);
    if (direction.x + direction.y + direction.z == 1) {
        list.insert(list.end(), {s, s + 1, s + 2, s, s + 2, s + 3});
    } else {
        list.insert(list.end(), {s, s + 2, s + 1, s, s + 3, s + 2});
    }
}

}  // namespace Tessaron::VoxelSystem
