#include "VoxelSystem/VoxelMesher.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "Engine/Render/Mesh.h"

namespace Tessaron::VoxelSystem {

namespace {

// What every face of one direction shares, worked out once per rebuild rather than per face.
struct FaceShape {
    uint8_t bit;        // the direction's FaceMask bit
    Vec3 normal;
    Vec3 out;           // normal x half: from the block's centre to the face's
    Vec3 a, b;          // the face's edge directions x half
    uint32_t order[6];  // the two triangles, relative to the face's first vertex
};

std::array<FaceShape, 6> FaceShapes(float half) {
    std::array<FaceShape, 6> shapes{};
    for (size_t k = 0; k < VoxelDirections::All.size(); ++k) {
        const Vec3i d = VoxelDirections::All[k];
        // Edge directions chosen so that, with the index orders below, every face winds
        // clockwise seen from outside the block (our front-face convention).
        Vec3 a, b;
        if (d.x != 0) {
            a = {0, 1, 0};
            b = {0, 0, 1};
        } else if (d.y != 0) {
            a = {0, 0, 1};
            b = {1, 0, 0};
        } else {
            a = {1, 0, 0};
            b = {0, 1, 0};
        }
        FaceShape& s = shapes[k];
        s.bit = static_cast<uint8_t>(VoxelDirections::ToMask(d));
        s.normal = Vec3(static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z));
        s.out = s.normal * half;
        s.a = a * half;
        s.b = b * half;
        const bool positive = d.x + d.y + d.z == 1;
        const uint32_t forward[6] = {0, 1, 2, 0, 2, 3}, backward[6] = {0, 2, 1, 0, 3, 2};
        std::copy_n(positive ? forward : backward, 6, s.order);
    }
    return shapes;
}

}  // namespace

Vec3 VoxelMesher::CellToLocal(const VoxelGrid& grid, Vec3i cell, float voxelSize) {
    const Vec3i& s = grid.size;
    return {(static_cast<float>(cell.x) - static_cast<float>(s.x - 1) * 0.5f) * voxelSize,
            (static_cast<float>(cell.y) - static_cast<float>(s.y - 1) * 0.5f) * voxelSize,
            (static_cast<float>(cell.z) - static_cast<float>(s.z - 1) * 0.5f) * voxelSize};
}

void VoxelMesher::Rebuild(const VoxelGrid& grid, float voxelSize, Engine::Mesh& mesh, float faceScale,
                          std::span<const Vec3i> hidden) {
    const bool joined = faceScale >= JoinedScale;
    const float scale = joined ? 1.0f : std::max(faceScale, MinimumFaceScale);
    const float half = voxelSize * 0.5f * scale;

    // First the blocks and their faces, walking the cell sets once, so that every list of the
    // mesh is sized once and then written straight through.
    blocks_.clear();
    std::array<size_t, SubMeshCount + 1> firstBlock{};
    std::array<size_t, SubMeshCount> faceCount{};
    constexpr auto allFaces = static_cast<uint8_t>(FaceMask::All);
    for (size_t i = 0; i < SolidTypes.size(); ++i) {
        firstBlock[i] = blocks_.size();
        // Both lists are in cell order: one walk of the hidden cells per kind.
        auto h = hidden.begin();
        size_t faces = 0;
        for (const Vec3i& cell : grid.CellsOfType(SolidTypes[i])) {
            while (h != hidden.end() && Engine::CellLess{}(*h, cell)) ++h;
            if (h != hidden.end() && *h == cell) continue;
            // Joined blocks hide the faces they share; separate cubes show gaps between them,
            // so every face of theirs can be seen.
            const uint8_t shown = joined ? static_cast<uint8_t>(grid.At(cell).exposedFaces) & allFaces : allFaces;
            if (shown == 0) continue;
            blocks_.push_back({CellToLocal(grid, cell, voxelSize), shown});
            faces += static_cast<size_t>(std::popcount(shown));
        }
        faceCount[i] = faces;
    }
    firstBlock[SubMeshCount] = blocks_.size();
    size_t totalFaces = 0;
    for (size_t faces : faceCount) totalFaces += faces;

    mesh.SetSubMeshCount(SubMeshCount);
    mesh.SetColors({});
    for (int set = 0; set < Engine::Mesh::MaxUvSets; ++set) mesh.SetUv(set, {});
    // Faces in direction order, corners in winding order: the block mesh's layout, unchanged
    // by writing it in place.
    const std::array<FaceShape, 6> shapes = FaceShapes(half);
    // The bounds come from each face's first and third corner, its lowest and highest, taken
    // as they are written. That is exact for a positive finite half size: per axis a face's
    // corners take two values only, the centre plus and minus half or the centre itself, and
    // no corner is ever -0, so the smallest and largest come out bit for bit as a walk over
    // every vertex finds them.
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    // The lists grow without being filled first (Mesh::List), so all of them are sized and
    // then written in one walk.
    Vec3* vertex = mesh.ResizeVertices(totalFaces * 4).data();
    Vec3* normal = mesh.ResizeNormals(totalFaces * 4).data();
    uint32_t first = 0;  // the next face's first vertex
    for (size_t i = 0; i < SolidTypes.size(); ++i) {
        uint32_t* index = mesh.ResizeTriangles(static_cast<int>(i), faceCount[i] * 6).data();
        for (size_t k = firstBlock[i]; k < firstBlock[i + 1]; ++k) {
            const Block& block = blocks_[k];
            for (const FaceShape& s : shapes) {
                if (!(block.faces & s.bit)) continue;
                const Vec3 c = block.centre + s.out;
                vertex[0] = c - s.a - s.b;
                vertex[1] = c + s.a - s.b;
                vertex[2] = c + s.a + s.b;
                vertex[3] = c - s.a + s.b;
                lo = glm::min(lo, vertex[0]);
                hi = glm::max(hi, vertex[2]);
                for (int v = 0; v < 4; ++v) normal[v] = s.normal;
                for (int t = 0; t < 6; ++t) index[t] = first + s.order[t];
                vertex += 4;
                normal += 4;
                index += 6;
                first += 4;
            }
        }
    }
    mesh.MarkChanged();

    if (!(half > 0.0f && std::isfinite(half))) {
        mesh.RecalculateBounds();
        return;
    }
    mesh.SetBounds(totalFaces == 0 ? Engine::Bounds{} : Engine::Bounds::FromMinMax(lo, hi));
}

}  // namespace Tessaron::VoxelSystem
