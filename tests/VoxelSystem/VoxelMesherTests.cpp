#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "Engine/Render/Mesh.h"
#include "VoxelSystem/VoxelMesher.h"

namespace Tessaron::VoxelSystem {
namespace {

using Engine::Mesh;

constexpr int IndicesPerFace = 6;

size_t FaceCount(const Mesh& mesh) { return mesh.IndexCount() / IndicesPerFace; }

// The largest |coordinate| of any vertex, per axis, relative to a point.
Vec3 Extent(const Mesh& mesh, const std::vector<uint32_t>& tris, Vec3 around) {
    Vec3 e(0.0f);
    for (uint32_t i : tris) {
        const Vec3 p = mesh.Vertices()[i] - around;
        e = glm::max(e, glm::abs(p));
    }
    return e;
}

TEST(VoxelMesher, CellToLocalCentresTheGrid) {
    VoxelGrid grid({3, 2, 1});
    EXPECT_EQ(VoxelMesher::CellToLocal(grid, {0, 0, 0}, 0.5f), Vec3(-0.5f, -0.25f, 0.0f));
    EXPECT_EQ(VoxelMesher::CellToLocal(grid, {2, 1, 0}, 0.5f), Vec3(0.5f, 0.25f, 0.0f));
    EXPECT_EQ(VoxelMesher::CellToLocal(grid, {1, 0, 0}, 2.0f), Vec3(0.0f, -1.0f, 0.0f));
}

// At full scale blocks join into one solid: only faces towards empty cells are drawn.
TEST(VoxelMesher, JoinedBlocksDrawOnlyOpenFaces) {
    struct Case {
        const char* name;
        std::vector<Vec3i> cells;
        size_t faces;
    };
    const Case cases[] = {
        {"single block", {{1, 1, 0}}, 6},
        // Two blocks side by side: 12 faces less the two they share.
        {"two touching", {{1, 1, 0}, {2, 1, 0}}, 10},
        // A 3x3 ring round an empty centre: 16 front and back faces, 12 outer and 4 inner sides.
        {"3x3 ring", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoxelGrid grid({3, 3, 1});
        for (const Vec3i& cell : c.cells) grid.Set(cell, VoxelType::Shell);
        VoxelMesher mesher;
        Mesh mesh;
        mesher.Rebuild(grid, 1.0f, mesh, 1.0f);
        EXPECT_EQ(FaceCount(mesh), c.faces);
        EXPECT_EQ(mesh.VertexCount(), static_cast<int>(c.faces * 4));
        EXPECT_EQ(mesh.Normals().size(), mesh.Vertices().size());
    }
}

TEST(VoxelMesher, SharedFaceOfTouchingBlocksIsNotEmitted) {
    VoxelGrid grid({2, 1, 1});
    grid.Set({0, 0, 0}, VoxelType::Shell);
    grid.Set({1, 0, 0}, VoxelType::Crew);
    VoxelMesher mesher;
    Mesh mesh;
    mesher.Rebuild(grid, 1.0f, mesh, 1.0f);
    // The blocks meet in the plane x = 0; no x-facing face may lie there.
    for (size_t i = 0; i < mesh.Vertices().size(); ++i) {
        if (mesh.Normals()[i].x != 0.0f) {
            EXPECT_NE(mesh.Vertices()[i].x, 0.0f) << "vertex " << i;
        }
    }
    EXPECT_EQ(mesh.Triangles(0).size(), 5u * IndicesPerFace);
    EXPECT_EQ(mesh.Triangles(1).size(), 5u * IndicesPerFace);
}

// Below full scale every block is its own smaller cube, so touching blocks keep all faces.
TEST(VoxelMesher, ScaledBlocksAreSeparateCubes) {
    struct Case {
        float faceScale, drawn;
    };
    const Case cases[] = {{0.94f, 0.94f}, {0.5f, 0.5f}, {0.05f, 0.1f}, {0.998f, 0.998f}, {0.999f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faceScale);
        VoxelGrid grid({2, 1, 1});
        grid.Set({0, 0, 0}, VoxelType::Shell);
        grid.Set({1, 0, 0}, VoxelType::Shell);
        VoxelMesher mesher;
        Mesh mesh;
        const float voxelSize = 2.0f;
        mesher.Rebuild(grid, voxelSize, mesh, c.faceScale);
        EXPECT_EQ(FaceCount(mesh), c.faceScale >= 0.999f ? 10u : 12u);
        // The cells' centres are at x = -1 and +1, the grid's middle at the origin.
        const Vec3 e = Extent(mesh, mesh.Triangles(0), Vec3(0.0f));
        const float half = voxelSize * 0.5f * c.drawn;
        EXPECT_FLOAT_EQ(e.x, 1.0f + half);
        EXPECT_FLOAT_EQ(e.y, half);
        EXPECT_FLOAT_EQ(e.z, half);
    }
}

// Every face winds clockwise seen from outside: in our left-handed frame the right-handed
// cross product of a front triangle's edges points along the face's outward normal.
TEST(VoxelMesher, FacesWindClockwiseFromOutside) {
    VoxelGrid grid({1, 1, 1});
    grid.Set({0, 0, 0}, VoxelType::Core);
    VoxelMesher mesher;
    Mesh mesh;
    mesher.Rebuild(grid, 1.0f, mesh, 0.94f);
    const auto& tris = mesh.Triangles(5);
    ASSERT_EQ(tris.size(), 6u * IndicesPerFace);
    for (size_t t = 0; t < tris.size(); t += 3) {
        const Vec3 a = mesh.Vertices()[tris[t]], b = mesh.Vertices()[tris[t + 1]], c = mesh.Vertices()[tris[t + 2]];
        const Vec3 n = mesh.Normals()[tris[t]];
        const Vec3 cross = glm::cross(b - a, c - a);
        EXPECT_GT(glm::dot(cross, n), 0.0f) << "triangle " << t / 3;
        // The face lies on the side its normal names.
        EXPECT_GT(glm::dot((a + b + c) / 3.0f, n), 0.0f) << "triangle " << t / 3;
    }
    // The face towards the camera (normal -z; the camera looks along +z): its first triangle
    // must turn clockwise on screen (x right, y up), i.e. a negative signed area.
    bool found = false;
    for (size_t t = 0; t < tris.size(); t += IndicesPerFace) {
        if (mesh.Normals()[tris[t]] != Vec3(0, 0, -1)) continue;
        found = true;
        const Vec3 a = mesh.Vertices()[tris[t]], b = mesh.Vertices()[tris[t + 1]], c = mesh.Vertices()[tris[t + 2]];
        const float area2 = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_LT(area2, 0.0f);
        EXPECT_LT(glm::dot(glm::cross(b - a, c - a), Vec3(0, 0, 1)), 0.0f);
    }
    EXPECT_TRUE(found);
}

TEST(VoxelMesher, SplitsSubMeshesByKindInSolidOrder) {
    VoxelGrid grid({4, 1, 1});
    // Placed out of kind order on purpose: the sub-mesh follows the kind, not the cell.
    grid.Set({0, 0, 0}, VoxelType::SlaveCrew);
    grid.Set({1, 0, 0}, VoxelType::Core);
    grid.Set({2, 0, 0}, VoxelType::Shell);
    grid.Set({3, 0, 0}, VoxelType::Shell);
    VoxelMesher mesher;
    Mesh mesh;
    const float voxelSize = 1.0f;
    mesher.Rebuild(grid, voxelSize, mesh, 0.94f);
    ASSERT_EQ(mesh.SubMeshCount(), VoxelMesher::SubMeshCount);
    const size_t expectedFaces[] = {12, 0, 0, 0, 0, 6, 6};
    for (int i = 0; i < VoxelMesher::SubMeshCount; ++i)
        EXPECT_EQ(mesh.Triangles(i).size(), expectedFaces[i] * IndicesPerFace) << "sub-mesh " << i;
    // Each kind's triangles sit round its own cells.
    const std::pair<int, Vec3i> owners[] = {{5, {1, 0, 0}}, {6, {0, 0, 0}}};
    for (const auto& [sub, cell] : owners) {
        const Vec3 e = Extent(mesh, mesh.Triangles(sub), VoxelMesher::CellToLocal(grid, cell, voxelSize));
        EXPECT_FLOAT_EQ(e.x, 0.47f) << "sub-mesh " << sub;
    }
    EXPECT_FLOAT_EQ(mesh.LocalBounds().Max().x - mesh.LocalBounds().Min().x, 3.94f);
}

TEST(VoxelMesher, HiddenCellsAreLeftOut) {
    VoxelGrid grid({3, 1, 1});
    for (int x = 0; x < 3; ++x) grid.Set({x, 0, 0}, VoxelType::Shell);
    const CellSet hidden{{1, 0, 0}, {5, 5, 0}};
    VoxelMesher mesher;
    Mesh mesh;
    mesher.Rebuild(grid, 1.0f, mesh, 0.94f, &hidden);
    EXPECT_EQ(FaceCount(mesh), 12u);
    for (const Vec3& v : mesh.Vertices()) EXPECT_GT(std::abs(v.x), 0.5f);
}

// A mesher is reused rebuild after rebuild: nothing of the last grid may linger, and a warm
// rebuild of a grid that did not grow keeps its lists.
TEST(VoxelMesher, RebuildReplacesThePreviousMeshAndReusesItsLists) {
    VoxelGrid grid({3, 3, 1});
    for (int x = 0; x < 3; ++x) grid.Set({x, 1, 0}, VoxelType::Weapon);
    VoxelMesher mesher;
    Mesh mesh;
    mesher.Rebuild(grid, 1.0f, mesh, 0.94f);
    const Vec3* vertsData = mesher.Vertices().data();
    const uint32_t* trisData = mesher.Triangles(3).data();
    ASSERT_EQ(FaceCount(mesh), 18u);

    grid.Remove({2, 1, 0});
    mesher.Rebuild(grid, 1.0f, mesh, 0.94f);
    EXPECT_EQ(FaceCount(mesh), 12u);
    EXPECT_EQ(mesh.VertexCount(), 48);
    EXPECT_EQ(mesher.Vertices().data(), vertsData);
    EXPECT_EQ(mesher.Triangles(3).data(), trisData);

    grid.Remove({0, 1, 0});
    grid.Remove({1, 1, 0});
    mesher.Rebuild(grid, 1.0f, mesh, 0.94f);
    EXPECT_EQ(mesh.VertexCount(), 0);
    EXPECT_EQ(mesh.IndexCount(), 0u);
    EXPECT_EQ(mesh.SubMeshCount(), VoxelMesher::SubMeshCount);
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
