#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "Engine/Render/Mesh.h"
#include "VoxelSystem/VoxelMesher.h"

namespace Tessaron::VoxelSystem {
namespace {

using Engine::Mesh;
using Engine::Vec2;

constexpr int IndicesPerFace = 6;

size_t FaceCount(const Mesh& mesh) { return mesh.IndexCount() / IndicesPerFace; }

// The largest |coordinate| of any vertex, per axis, relative to a point.
Vec3 Extent(const Mesh& mesh, const Mesh::List<uint32_t>& tris, Vec3 around) {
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
    const std::vector<Vec3i> hidden{{1, 0, 0}, {5, 5, 0}};
    VoxelMesher mesher;
    Mesh mesh;
    mesher.Rebuild(grid, 1.0f, mesh, 0.94f, hidden);
    EXPECT_EQ(FaceCount(mesh), 12u);
    for (const Vec3& v : mesh.Vertices()) EXPECT_GT(std::abs(v.x), 0.5f);
}

// A mesher is reused rebuild after rebuild: nothing of the last grid may linger, and a warm
// rebuild of a grid that did not grow writes into the lists the mesh already has.
TEST(VoxelMesher, RebuildReplacesThePreviousMeshAndReusesItsLists) {
    VoxelGrid grid({3, 3, 1});
    for (int x = 0; x < 3; ++x) grid.Set({x, 1, 0}, VoxelType::Weapon);
    VoxelMesher mesher;
    Mesh mesh;
    mesher.Rebuild(grid, 1.0f, mesh, 0.94f);
    const Vec3* vertsData = mesh.Vertices().data();
    const Vec3* normalsData = mesh.Normals().data();
    const uint32_t* trisData = mesh.Triangles(3).data();
    ASSERT_EQ(FaceCount(mesh), 18u);

    grid.Remove({2, 1, 0});
    mesher.Rebuild(grid, 1.0f, mesh, 0.94f);
    EXPECT_EQ(FaceCount(mesh), 12u);
    EXPECT_EQ(mesh.VertexCount(), 48);
    EXPECT_EQ(mesh.Vertices().data(), vertsData);
    EXPECT_EQ(mesh.Normals().data(), normalsData);
    EXPECT_EQ(mesh.Triangles(3).data(), trisData);

    grid.Remove({0, 1, 0});
    grid.Remove({1, 1, 0});
    mesher.Rebuild(grid, 1.0f, mesh, 0.94f);
    EXPECT_EQ(mesh.VertexCount(), 0);
    EXPECT_EQ(mesh.IndexCount(), 0u);
    EXPECT_EQ(mesh.SubMeshCount(), VoxelMesher::SubMeshCount);

    // Grown back to its first size, within what the lists held: still the same storage.
    for (int x = 0; x < 3; ++x) grid.Set({x, 1, 0}, VoxelType::Weapon);
    mesher.Rebuild(grid, 1.0f, mesh, 0.94f);
    EXPECT_EQ(FaceCount(mesh), 18u);
    EXPECT_EQ(mesh.Vertices().data(), vertsData);
    EXPECT_EQ(mesh.Triangles(3).data(), trisData);
}

// The mesh as it was built before the mesher wrote in place: lists gathered face by face and
// handed to the mesh through its setters. The mesher must produce exactly this, bit for bit.
void ReferenceRebuild(const VoxelGrid& grid, float voxelSize, Mesh& mesh, float faceScale,
                      const std::vector<Vec3i>& hidden) {
    std::vector<Vec3> verts, normals;
    std::vector<uint32_t> tris[VoxelMesher::SubMeshCount];
    const bool joined = faceScale >= VoxelMesher::JoinedScale;
    const float half = voxelSize * 0.5f * (joined ? 1.0f : std::max(faceScale, VoxelMesher::MinimumFaceScale));
    for (int i = 0; i < VoxelMesher::SubMeshCount; ++i) {
        for (const Vec3i& cell : grid.CellsOfType(VoxelMesher::SolidTypes[static_cast<size_t>(i)])) {
            if (std::find(hidden.begin(), hidden.end(), cell) != hidden.end()) continue;
            const Vec3 centre = VoxelMesher::CellToLocal(grid, cell, voxelSize);
            for (const Vec3i& d : VoxelDirections::All) {
                if (joined && !HasAny(grid.At(cell).exposedFaces, VoxelDirections::ToMask(d))) continue;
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
                const Vec3 n(static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z));
                const Vec3 c = centre + n * half;
                const Vec3 ah = a * half, bh = b * half;
                const auto s = static_cast<uint32_t>(verts.size());
                verts.insert(verts.end(), {c - ah - bh, c + ah - bh, c + ah + bh, c - ah + bh});
                normals.insert(normals.end(), {n, n, n, n});
                auto& list = tris[i];
                if (d.x + d.y + d.z == 1)
                    list.insert(list.end(), {s, s + 1, s + 2, s, s + 2, s + 3});
                else
                    list.insert(list.end(), {s, s + 2, s + 1, s, s + 3, s + 2});
            }
        }
    }
    mesh.Clear();
    mesh.SetVertices(verts);
    mesh.SetNormals(normals);
    mesh.SetSubMeshCount(VoxelMesher::SubMeshCount);
    for (int i = 0; i < VoxelMesher::SubMeshCount; ++i) mesh.SetTriangles(std::span<const uint32_t>(tris[i]), i, false);
    mesh.RecalculateBounds();
}

template <class T>
::testing::AssertionResult SameBits(const char* what, const Mesh::List<T>& got, const Mesh::List<T>& want) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << what << ": " << got.size() << " elements, want " << want.size();
    if (!got.empty() && std::memcmp(got.data(), want.data(), got.size() * sizeof(T)) != 0)
        return ::testing::AssertionFailure() << what << " differ";
    return ::testing::AssertionSuccess();
}

void ExpectSameMesh(const Mesh& got, const Mesh& want) {
    EXPECT_TRUE(SameBits("vertices", got.Vertices(), want.Vertices()));
    EXPECT_TRUE(SameBits("normals", got.Normals(), want.Normals()));
    EXPECT_TRUE(SameBits("colours", got.Colors(), want.Colors()));
    for (int set = 0; set < Mesh::MaxUvSets; ++set) EXPECT_TRUE(SameBits("uvs", got.Uv(set), want.Uv(set)));
    ASSERT_EQ(got.SubMeshCount(), want.SubMeshCount());
    for (int i = 0; i < want.SubMeshCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameBits("indices", got.Triangles(i), want.Triangles(i)));
    }
    const Vec3 bounds[] = {got.LocalBounds().Min(), got.LocalBounds().Max()};
    const Vec3 wantBounds[] = {want.LocalBounds().Min(), want.LocalBounds().Max()};
    EXPECT_EQ(std::memcmp(bounds, wantBounds, sizeof(bounds)), 0) << "bounds differ";
}

// A ship-like grid with every kind in bands, gaps cut through it and an odd size, so that
// centres fall on no round numbers and joined blocks show faces inside as well as outside.
std::unique_ptr<VoxelGrid> BandedGrid(Vec3i size) {
    auto grid = std::make_unique<VoxelGrid>(size);
    for (int x = 0; x < size.x; ++x)
        for (int y = 0; y < size.y; ++y)
            for (int z = 0; z < size.z; ++z) {
                if ((x * 7 + y * 3 + z) % 11 == 0) continue;
                const auto band = static_cast<size_t>((x / 3 + y + z) % VoxelMesher::SubMeshCount);
                grid->Set({x, y, z}, VoxelMesher::SolidTypes[band]);
            }
    return grid;
}

TEST(VoxelMesher, WritesTheSameMeshAsListsHandedToTheMesh) {
    struct Case {
        const char* name;
        Vec3i size;
        float voxelSize, faceScale;
        std::vector<Vec3i> hidden;  // in cell order
    };
    const Case cases[] = {
        {"separate cubes", {17, 21, 1}, 0.5f, 0.94f, {}},
        {"joined blocks", {17, 21, 1}, 0.5f, 1.0f, {}},
        // The last one lies outside the grid: it hides nothing.
        {"hidden cells", {17, 21, 1}, 0.5f, 0.94f,
         {{0, 0, 0}, {0, 5, 0}, {4, 2, 0}, {9, 9, 0}, {16, 20, 0}, {30, 1, 0}}},
        {"hidden and joined", {17, 21, 1}, 0.5f, 1.0f, {{1, 1, 0}, {3, 7, 0}, {8, 0, 0}}},
        {"odd cell size", {9, 13, 1}, 0.37f, 0.81f, {}},
        {"below the smallest scale", {9, 13, 1}, 0.37f, 0.02f, {}},
        {"several layers", {6, 5, 3}, 0.3f, 1.0f, {{2, 2, 1}}},
        // Mirrored blocks: their bounds cannot be read off the faces' corners.
        {"negative cell size", {5, 4, 1}, -0.5f, 0.94f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = BandedGrid(c.size);
        Mesh want;
        ReferenceRebuild(*grid, c.voxelSize, want, c.faceScale, c.hidden);
        ASSERT_GT(want.VertexCount(), 0);

        VoxelMesher mesher;
        Mesh got;
        mesher.Rebuild(*grid, c.voxelSize, got, c.faceScale, c.hidden);
        ExpectSameMesh(got, want);

        // Rebuilt into a mesh that held something else, bigger and with more channels and
        // sub-meshes than the block mesh has: none of it may survive.
        Mesh reused;
        auto bigger = BandedGrid(c.size + Vec3i(3, 3, 0));
        mesher.Rebuild(*bigger, c.voxelSize, reused, 0.5f);
        reused.SetSubMeshCount(VoxelMesher::SubMeshCount + 2);
        reused.SetTriangles(std::span<const uint32_t>(want.Triangles(0)), VoxelMesher::SubMeshCount + 1, false);
        reused.SetColors(std::vector<Color>(static_cast<size_t>(reused.VertexCount()), Color(1, 0, 0, 1)));
        reused.SetUv(1, std::vector<Vec2>(static_cast<size_t>(reused.VertexCount()), Vec2(0.5f)));
        mesher.Rebuild(*grid, c.voxelSize, reused, c.faceScale, c.hidden);
        ExpectSameMesh(reused, want);
    }
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
