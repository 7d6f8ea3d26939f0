/*
 * Checks the squares and bars laid over hull blocks: the fade, scorch and rim that follow lost
 * health, and the trim along open block edges. Health over maximum health gives a stage, an
 * opacity and a rim strength. CollectFadedHull lists the faded Shell cells; the mesher leaves
 * those cells out, and BuildScorch draws overlay squares for the same list. The builders write
 * into OverlayBuffers, and LoadInto moves that content into an Engine::Mesh. Expected sizes and
 * positions are worked out here by hand and compared through SquareAt, which relies on AddQuad's
 * vertex order.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Shader.h"
#include "VoxelSystem/HullOverlay.h"
#include "VoxelSystem/VoxelMesher.h"

namespace Tessaron::VoxelSystem {
namespace {

// The health literals and the divisions by 30 below assume this value, so a new default means
// reworking those rows.
constexpr float ShellMax = VoxelTypeDefaults::ShellHealth;  // 30

// Opacity equals the health fraction down to a floor of 0.18, even above the fade limit: 28 of 30
// gives 0.933 yet is not faded, so IsFadedHealth decides, not an opacity below 1. Rim strength is
// (0.6 - fraction) / 0.4 clamped to 0..1: 17 of 30 gives 0.0333 / 0.4 = 0.083, and 6 of 30 reaches
// 1.
TEST(HullOverlay, ThresholdsFollowTheHealthFraction) {
    struct Case {
        float health, maxHealth;
        int stage;
        float opacity, rim;
        bool faded;
    };
    const Case cases[] = {
        {30, ShellMax, 0, 1.0f, 0.0f, false},
        {28, ShellMax, 0, 28.0f / 30.0f, 0.0f, false},  // 0.933: still a normal block
        {27, ShellMax, 1, 0.9f, 0.0f, true},            // exactly 0.9 fades
        {18, ShellMax, 2, 0.6f, 0.0f, true},            // exactly 0.6: stage 2, no rim yet
        {17, ShellMax, 2, 17.0f / 30.0f, (0.6f - 17.0f / 30.0f) / 0.4f, true},
        {6, ShellMax, 2, 0.2f, 1.0f, true},
        {3, ShellMax, 2, 0.18f, 1.0f, true},  // 0.1: the minimum opacity, rim clamped to 1
        {0, ShellMax, 2, 0.18f, 1.0f, true},
        {5, 0, 0, 1.0f, 0.0f, false},  // no maximum: drawn as a plain solid block
        {5, -1, 0, 1.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.health << " of " << c.maxHealth);
        EXPECT_EQ(HullOverlay::ScorchStage(c.health, c.maxHealth), c.stage);
        EXPECT_FLOAT_EQ(HullOverlay::HullOpacity(c.health, c.maxHealth), c.opacity);
        // An absolute tolerance, because subtracting two nearly equal fractions loses relative
        // precision that EXPECT_FLOAT_EQ would insist on.
        EXPECT_NEAR(HullOverlay::RimStrength(c.health, c.maxHealth), c.rim, 1e-6f);
        EXPECT_EQ(HullOverlay::IsFadedHealth(c.health, c.maxHealth), c.faded);
    }
}

TEST(HullOverlay, CollectsOnlyFadedShellBlocks) {
    VoxelGrid grid({4, 2, 1});
    // As fractions 1, 0.933, 0.9 and 0.133: only x = 2 and x = 3 of this row fade.
    const float healths[] = {30, 28, 27, 4};
    for (int x = 0; x < 4; ++x) {
        grid.Set({x, 0, 0}, VoxelType::Shell);
        grid.At({x, 0, 0}).health = healths[x];
    }
    // Placed last but first in cell order (x before y): the list comes out in cell order.
    grid.Set({1, 1, 0}, VoxelType::Shell);
    grid.At({1, 1, 0}).health = 4;
    // Other kinds never fade, however hurt.
    grid.Set({0, 1, 0}, VoxelType::Crew);
    grid.At({0, 1, 0}).health = 0.1f;
    std::vector<Vec3i> faded{{3, 1, 0}};  // stale contents are dropped
    HullOverlay::CollectFadedHull(grid, faded);
    EXPECT_EQ(faded, (std::vector<Vec3i>{{1, 1, 0}, {2, 0, 0}, {3, 0, 0}}));

    // Faded blocks leave the block mesh.
    VoxelMesher mesher;
    Engine::Mesh mesh;
    mesher.Rebuild(grid, 1.0f, mesh, 0.94f, faded);
    // At scale 0.94 a block keeps all six faces, so it takes 36 indices. Three of the five Shell
    // blocks are hidden, leaving two in list 0; the hurt Crew block stays whole in list 1.
    EXPECT_EQ(mesh.Triangles(0).size(), 2u * 36u);
    EXPECT_EQ(mesh.Triangles(1).size(), 36u);
}

// A quad as centre and half sizes, so tests can compare placement without naming corners.
struct Square {
    Vec3 centre;
    float halfWidth, halfHeight;
    Color colour;
};

// Reads back quad q of the lists (the vertex order of AddQuad).
Square SquareAt(const OverlayBuffers& b, int q) {
    // A quad has four vertices; 0 and 2 are its low and high opposite corners. Only the first
    // vertex's colour is read.
    const size_t s = static_cast<size_t>(q) * 4;
    const Vec3 lo = b.vertices[s], hi = b.vertices[s + 2];
    return {(lo + hi) * 0.5f, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, b.colours[s]};
}

TEST(HullOverlay, FadedSquareAndRimByHealth) {
    struct Case {
        float ratio;
        float opacity;
        bool rim;
        float thickness, rimAlpha;
    };
    auto partial = [](float ratio) {
        // Holds only for ratios from 0.2 to 0.6, as nothing is clamped here. For 0.59 the strength
        // is 0.025, the thickness 0.07225 and the bar alpha about 0.348.
        const float rim = (0.6f - ratio) / 0.4f;
        return Case{ratio, ratio, true, 0.07f + 0.09f * rim, 0.95f * (0.35f + 0.65f * rim)};
    };
    const Case cases[] = {
        {0.9f, 0.9f, false, 0, 0},
        {0.6f, 0.6f, false, 0, 0},
        {0.595f, 0.595f, false, 0, 0},  // strength 0.0125: too weak to draw
        partial(0.59f),                 // strength 0.025: drawn
        partial(17.0f / 30.0f),
        {0.1f, 0.18f, true, 0.16f, 0.95f},  // beyond full strength: fixed bars
    };
    const float voxelSize = 0.5f, scale = 0.94f;
    const float half = voxelSize * scale * 0.5f;
    // The camera looks along +z, so a smaller z is nearer. The square sits 0.012 in front of the
    // unscaled cell's near side, at -0.262, and the bars a further 0.003 in front of it, at
    // -0.265.
    const float z = -(voxelSize * 0.5f + 0.012f);
    const Color base{0.2f, 0.3f, 0.4f, 0.7f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        OverlayBuffers b;
        HullOverlay::AddFadedHull(b, {1.0f, -2.0f}, voxelSize, scale, base, c.ratio * 30.0f, 30.0f);
        ASSERT_EQ(b.vertices.size(), c.rim ? 20u : 4u);
        ASSERT_EQ(b.colours.size(), b.vertices.size());
        ASSERT_EQ(b.triangles.size(), c.rim ? 30u : 6u);
        const Square sq = SquareAt(b, 0);
        EXPECT_FLOAT_EQ(sq.centre.x, 1.0f);
        EXPECT_FLOAT_EQ(sq.centre.y, -2.0f);
        EXPECT_FLOAT_EQ(sq.centre.z, z);
        EXPECT_FLOAT_EQ(sq.halfWidth, half);
        EXPECT_FLOAT_EQ(sq.halfHeight, half);
        EXPECT_EQ(sq.colour.r, base.r);
        EXPECT_EQ(sq.colour.b, base.b);
        EXPECT_NEAR(sq.colour.a, c.opacity, 1e-6f);
        if (!c.rim) continue;
        // Thickness is a share of the square's half size, and th is half of the bar's width. With
        // half = 0.235 and 0.16 this gives th = 0.0376 and inset = 0.1974, which puts the bar's
        // outer edge level with the square's.
        const float th = half * c.thickness;
        const float inset = half - th;
        // Order is top, bottom, right, left. Each bar runs the full length of its side, so bars
        // overlap in the corners. The z and colour here are fillers; both are checked against
        // other values below.
        const Square expected[] = {{{1.0f, -2.0f + inset, 0}, half, th, {}},
                                   {{1.0f, -2.0f - inset, 0}, half, th, {}},
                                   {{1.0f + inset, -2.0f, 0}, th, half, {}},
                                   {{1.0f - inset, -2.0f, 0}, th, half, {}}};
        for (int q = 0; q < 4; ++q) {
            SCOPED_TRACE(q);
            const Square bar = SquareAt(b, q + 1);
            EXPECT_NEAR(bar.centre.x, expected[q].centre.x, 1e-6f);
            EXPECT_NEAR(bar.centre.y, expected[q].centre.y, 1e-6f);
            EXPECT_FLOAT_EQ(bar.centre.z, z - 0.003f);
            EXPECT_NEAR(bar.halfWidth, expected[q].halfWidth, 1e-6f);
            EXPECT_NEAR(bar.halfHeight, expected[q].halfHeight, 1e-6f);
            EXPECT_EQ(bar.colour.r, 2.4f);
            EXPECT_EQ(bar.colour.g, 0.06f);
            EXPECT_EQ(bar.colour.b, 0.12f);
            EXPECT_NEAR(bar.colour.a, c.rimAlpha, 1e-6f);
        }
    }
}

// With no maximum there is no fraction to take: opacity is 1 in place of the base alpha of 0.4,
// and no rim is added.
TEST(HullOverlay, WithoutMaximumHealthTheSquareIsOpaque) {
    OverlayBuffers b;
    HullOverlay::AddFadedHull(b, {0, 0}, 1.0f, 0.94f, {0.1f, 0.2f, 0.3f, 0.4f}, 0.0f, 0.0f);
    ASSERT_EQ(b.vertices.size(), 4u);
    EXPECT_EQ(b.colours[0], Color(0.1f, 0.2f, 0.3f, 1.0f));
}

// Overlay squares face the camera (which looks along +z): clockwise on screen, x right, y up.
TEST(HullOverlay, QuadsWindClockwiseOnScreen) {
    OverlayBuffers b;
    HullOverlay::AddQuad(b, {0, 0, -1}, 2.0f, 1.0f, Color::White());
    ASSERT_EQ(b.triangles.size(), 6u);
    for (size_t t = 0; t < 6; t += 3) {
        const Vec3 p = b.vertices[b.triangles[t]], q = b.vertices[b.triangles[t + 1]], r = b.vertices[b.triangles[t + 2]];
        // Twice the signed area with y up: negative means clockwise, and a triangle collapsed to a
        // line would give 0 and fail too.
        EXPECT_LT((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x), 0.0f);
    }
}

// The faded list can be older than the grid. BuildScorch has to look each listed cell up again,
// and it returns the number of blocks drawn, not the length of the list.
TEST(HullOverlay, ScorchSkipsCellsThatLostTheirBlock) {
    VoxelGrid grid({3, 1, 1});
    for (int x = 0; x < 3; ++x) {
        grid.Set({x, 0, 0}, VoxelType::Shell);
        grid.At({x, 0, 0}).health = 15.0f;
    }
    std::vector<Vec3i> faded;
    HullOverlay::CollectFadedHull(grid, faded);
    grid.Remove({1, 0, 0});
    OverlayBuffers b;
    b.vertices.resize(7);  // leftovers of the last build must go
    const Color base = HullOverlay::ScorchBaseColour(nullptr);
    EXPECT_EQ(HullOverlay::BuildScorch(b, grid, faded, 1.0f, 0.94f, base), 2);
    // 0.5 of health: square and rim for each of the two blocks.
    EXPECT_EQ(b.vertices.size(), 2u * 5u * 4u);
    // Each block adds five quads, square first, so quad 5 is the second block's square. It lies at
    // x = 1 because the middle cell was skipped.
    EXPECT_FLOAT_EQ(SquareAt(b, 0).centre.x, -1.0f);
    EXPECT_FLOAT_EQ(SquareAt(b, 5).centre.x, 1.0f);
    EXPECT_FLOAT_EQ(b.colours[0].r, 0.5f * 1.35f);
    EXPECT_FLOAT_EQ(b.colours[0].a, 0.5f);

    // An empty list still clears the buffers, so the last scorch does not stay behind.
    EXPECT_EQ(HullOverlay::BuildScorch(b, grid, {}, 1.0f, 0.94f, base), 0);
    EXPECT_TRUE(b.vertices.empty());
    EXPECT_TRUE(b.triangles.empty());
}

TEST(HullOverlay, ScorchBaseColourComesFromTheShellMaterial) {
    EXPECT_EQ(HullOverlay::ScorchBaseColour(nullptr), Color(0.5f, 0.5f, 0.5f, 1.0f) * 1.35f);
    Engine::Shader* lit = Engine::Shader::Find(Engine::Shader::Lit);
    ASSERT_NE(lit, nullptr);
    Engine::Material shell(lit, "Shell");
    shell.SetColor("_BaseColor", {0.2f, 0.4f, 0.6f, 1.0f});
    const Color c = HullOverlay::ScorchBaseColour(&shell);
    // Alpha is not compared, since AddFadedHull puts the health's opacity in its place.
    EXPECT_FLOAT_EQ(c.r, 0.2f * 1.35f);
    EXPECT_FLOAT_EQ(c.g, 0.4f * 1.35f);
    EXPECT_FLOAT_EQ(c.b, 0.6f * 1.35f);
}

// One bar for each x or y side without a neighbour; the z sides do not count. Two touching blocks
// have 8 sides less the 2 they share, and the ring has 12 outer and 4 inner ones.
TEST(HullOverlay, TrimFramesTheOuterEdges) {
    struct Case {
        const char* name;
        std::vector<Vec3i> cells;
        int segments;
    };
    const Case cases[] = {
        {"single block", {{1, 1, 0}}, 4},
        {"two touching", {{1, 1, 0}, {2, 1, 0}}, 6},
        {"3x3 ring", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}}, 16},
        {"edge of the grid counts as open", {{0, 0, 0}, {2, 2, 0}}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoxelGrid grid({3, 3, 1});
        for (const Vec3i& cell : c.cells) grid.Set(cell, VoxelType::Energy);
        OverlayBuffers b;
        EXPECT_EQ(HullOverlay::BuildTrim(b, grid, 1.0f, 0.94f, {1, 1, 1, 1}), c.segments);
        EXPECT_EQ(b.vertices.size(), static_cast<size_t>(c.segments) * 4u);
        EXPECT_EQ(b.triangles.size(), static_cast<size_t>(c.segments) * 6u);
    }
}

TEST(HullOverlay, TrimBarsOfASingleBlock) {
    VoxelGrid grid({1, 1, 1});
    grid.Set({0, 0, 0}, VoxelType::Core);
    const float voxelSize = 0.5f;
    // Unlike the rim, the half thickness is a share of the cell size, not of the scaled square: th
    // = 0.02, half = 0.235, inset = 0.215.
    const float half = voxelSize * 0.94f * 0.5f, th = voxelSize * 0.04f, inset = half - th;
    OverlayBuffers b;
    ASSERT_EQ(HullOverlay::BuildTrim(b, grid, voxelSize, 0.94f, {0.5f, 0.6f, 0.2f, 0.01f}), 4);
    // +x, -x, +y, -y.
    const Square expected[] = {{{inset, 0, 0}, th, half, {}},
                               {{-inset, 0, 0}, th, half, {}},
                               {{0, inset, 0}, half, th, {}},
                               {{0, -inset, 0}, half, th, {}}};
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        const Square bar = SquareAt(b, q);
        EXPECT_NEAR(bar.centre.x, expected[q].centre.x, 1e-6f);
        EXPECT_NEAR(bar.centre.y, expected[q].centre.y, 1e-6f);
        // At -0.27 the trim lies in front of both the faded square and its rim bars for the same
        // cell size.
        EXPECT_FLOAT_EQ(bar.centre.z, -(voxelSize * 0.5f + 0.02f));
        EXPECT_NEAR(bar.halfWidth, expected[q].halfWidth, 1e-6f);
        EXPECT_NEAR(bar.halfHeight, expected[q].halfHeight, 1e-6f);
        // Any alpha above 0 draws at 0.95, brightened.
        EXPECT_FLOAT_EQ(bar.colour.r, 0.5f * 1.3f);
        EXPECT_FLOAT_EQ(bar.colour.g, 0.6f * 1.3f);
        EXPECT_FLOAT_EQ(bar.colour.b, 0.2f * 1.3f);
        EXPECT_FLOAT_EQ(bar.colour.a, 0.95f);
    }
}

// The first build fills the buffers, so finding them empty at the end shows that a build with
// alpha 0 or less also clears them.
TEST(HullOverlay, TransparentTrimDrawsNothing) {
    VoxelGrid grid({1, 1, 1});
    grid.Set({0, 0, 0}, VoxelType::Shell);
    OverlayBuffers b;
    HullOverlay::BuildTrim(b, grid, 1.0f, 0.94f, {1, 1, 1, 1});
    ASSERT_FALSE(b.vertices.empty());
    EXPECT_EQ(HullOverlay::BuildTrim(b, grid, 1.0f, 0.94f, {1, 1, 1, 0}), 0);
    EXPECT_EQ(HullOverlay::BuildTrim(b, grid, 1.0f, 0.94f, {1, 1, 1, -0.5f}), 0);
    EXPECT_TRUE(b.vertices.empty());
}

TEST(HullOverlay, LoadIntoGivesAColouredSingleListMesh) {
    OverlayBuffers b;
    HullOverlay::AddQuad(b, {1, 2, -0.5f}, 0.5f, 0.25f, {1, 0, 0, 0.5f});
    HullOverlay::AddQuad(b, {-1, 0, -0.5f}, 0.5f, 0.25f, {0, 1, 0, 0.5f});
    Engine::Mesh mesh;
    // Starting from three sub-meshes shows that LoadInto brings the count down to one.
    mesh.SetSubMeshCount(3);
    HullOverlay::LoadInto(b, mesh);
    EXPECT_EQ(mesh.VertexCount(), 8);
    EXPECT_EQ(mesh.Colors(), Engine::Mesh::List<Color>(b.colours.begin(), b.colours.end()));
    EXPECT_EQ(mesh.SubMeshCount(), 1);
    EXPECT_EQ(mesh.Triangles(0), Engine::Mesh::List<uint32_t>(b.triangles.begin(), b.triangles.end()));
    // The bounds join both quads: x from -1 - 0.5 to 1 + 0.5, y from 0 - 0.25 to 2 + 0.25. These
    // numbers are exact in binary, so plain equality works.
    EXPECT_EQ(mesh.LocalBounds().Min(), Vec3(-1.5f, -0.25f, -0.5f));
    EXPECT_EQ(mesh.LocalBounds().Max(), Vec3(1.5f, 2.25f, -0.5f));
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
