/*
 * Turns block health and position into flat coloured quads for two overlays, scorch on damaged
 * Shell blocks and trim bars along exposed sides, and loads them into a mesh. For scorch,
 * CollectFadedHull picks the cells, BuildScorch lays out their quads and LoadInto fills the mesh;
 * trim goes from BuildTrim to LoadInto. Both builders empty the buffers first, so the two overlays
 * need separate buffers or a load in between. A maximum health of zero or less counts as undamaged
 * throughout.
 */
#include "VoxelSystem/HullOverlay.h"

#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "VoxelSystem/VoxelMesher.h"

namespace Tessaron::VoxelSystem {

void OverlayBuffers::Clear() {
    vertices.clear();
    colours.clear();
    triangles.clear();
}

int HullOverlay::ScorchStage(float health, float maxHealth) {
    if (maxHealth <= 0.0f) return 0;
    const float ratio = health / maxHealth;
    // The rim threshold is tested first, so a ratio under both gives 2 rather than 1.
    if (ratio <= RimBelow) return 2;
    if (ratio <= FadeBelow) return 1;
    return 0;
}

float HullOverlay::HullOpacity(float health, float maxHealth) {
    if (maxHealth <= 0.0f) return 1.0f;
    return Engine::Mathf::Clamp(health / maxHealth, MinimumOpacity, 1.0f);
}

float HullOverlay::RimStrength(float health, float maxHealth) {
    if (maxHealth <= 0.0f) return 0.0f;
    // Zero at RimBelow, rising in a straight line to 1 once the ratio is RimRange lower.
    return Engine::Mathf::Clamp01((RimBelow - health / maxHealth) / RimRange);
}

bool HullOverlay::IsFadedHealth(float health, float maxHealth) {
    return maxHealth > 0.0f && health / maxHealth <= FadeBelow;
}

void HullOverlay::CollectFadedHull(const VoxelGrid& grid, std::vector<Vec3i>& faded) {
    faded.clear();
    const float maxHealth = grid.GetTypeDef(VoxelType::Shell).maxHealth;
    if (maxHealth <= 0.0f) return;
    for (const Vec3i& cell : grid.CellsOfType(VoxelType::Shell)) {
        if (IsFadedHealth(grid.At(cell).health, maxHealth)) faded.push_back(cell);
    }
}

Color HullOverlay::ScorchBaseColour(const Engine::Material* shellMaterial) {
    Color base = ScorchFallbackBase;
    if (shellMaterial) {
        base = shellMaterial->HasProperty("_BaseColor") ? shellMaterial->GetColor("_BaseColor")
                                                         : shellMaterial->GetMainColor();
    }
    return base * ScorchBrightness;
}

void HullOverlay::AddQuad(OverlayBuffers& out, Vec3 centre, float halfWidth, float halfHeight, Color colour) {
    // Indices start after the vertices already present: a third quad gets s = 8 and the triangles
    // 8, 9, 10 and 8, 10, 11.
    const auto s = static_cast<uint32_t>(out.vertices.size());
    const float x = centre.x, y = centre.y, z = centre.z;
    out.vertices.push_back({x - halfWidth, y - halfHeight, z});
    out.vertices.push_back({x - halfWidth, y + halfHeight, z});
    out.vertices.push_back({x + halfWidth, y + halfHeight, z});
    out.vertices.push_back({x + halfWidth, y - halfHeight, z});
    for (int k = 0; k < 4; ++k) out.colours.push_back(colour);
    // Clockwise on screen: the square faces the camera.
    out.triangles.insert(out.triangles.end(), {s, s + 1, s + 2, s, s + 2, s + 3});
}

void HullOverlay::AddFadedHull(OverlayBuffers& out, Vec2 local, float voxelSize, float visualScale, Color base,
                               float health, float maxHealth) {
    const float cx = local.x, cy = local.y;
    const float z = -(voxelSize * 0.5f + ScorchOffset);
    const float half = voxelSize * visualScale * 0.5f;
    if (maxHealth <= 0.0f) {
        AddQuad(out, {cx, cy, z}, half, half, Color(base.r, base.g, base.b, 1.0f));
        return;
    }
    const float ratio = health / maxHealth;
    AddQuad(out, {cx, cy, z}, half, half, Color(base.r, base.g, base.b, Engine::Mathf::Clamp(ratio, MinimumOpacity, 1.0f)));

    // Left unclamped so that the branches below can tell the cases apart. A strength of 0.5 gives
    // thickness 0.115 and 0.675 of RimAlpha; at exactly 1 the formulas reach 0.16 and full
    // RimAlpha, so the rim does not jump when it passes 1.
    const float rim = (RimBelow - ratio) / RimRange;
    if (rim < 0.0f) return;
    float thickness, alpha;
    if (rim > 1.0f) {
        thickness = 0.16f;
        alpha = RimAlpha;
    } else {
        if (rim <= RimMinimumStrength) return;
        thickness = 0.07f + 0.09f * rim;
        alpha = RimAlpha * (0.35f + 0.65f * rim);
    }
    // AddQuad takes half sizes, so each bar is pulled in by its own half thickness to keep its
    // outer edge on the quad's edge. With half 0.5 and thickness 0.16, th is 0.08 and the bar
    // covers 0.34 to 0.5.
    const float th = half * thickness;
    const float zr = z - RimOffset;
    const float inset = half - th;
    const Color colour(RimColour.r, RimColour.g, RimColour.b, alpha);
    AddQuad(out, {cx, cy + inset, zr}, half, th, colour);
    AddQuad(out, {cx, cy - inset, zr}, half, th, colour);
    AddQuad(out, {cx + inset, cy, zr}, th, half, colour);
    AddQuad(out, {cx - inset, cy, zr}, th, half, colour);
}

int HullOverlay::BuildScorch(OverlayBuffers& out, const VoxelGrid& grid, std::span<const Vec3i> faded, float voxelSize,
                             float visualScale, Color base) {
    out.Clear();
    const float maxHealth = grid.GetTypeDef(VoxelType::Shell).maxHealth;
    int count = 0;
    for (const Vec3i& cell : faded) {
        Voxel voxel;
        // A cell the grid cannot supply is skipped and not counted, so the result can be lower
        // than the size of faded.
        if (!grid.TryGet(cell, voxel)) continue;
        const Vec3 local = VoxelMesher::CellToLocal(grid, cell, voxelSize);
        AddFadedHull(out, {local.x, local.y}, voxelSize, visualScale, base, voxel.health, maxHealth);
        ++count;
    }
    return count;
}

Color HullOverlay::TrimBarColour(Color trim) {
    // The trim's own alpha is not carried over; BuildTrim uses it only to decide whether to draw
    // at all.
    return {trim.r * TrimBrightness, trim.g * TrimBrightness, trim.b * TrimBrightness, TrimAlpha};
}

int HullOverlay::BuildTrim(OverlayBuffers& out, const VoxelGrid& grid, float voxelSize, float visualScale,
                           Color trim) {
    out.Clear();
    if (trim.a <= 0.0f) return 0;
    const float half = voxelSize * visualScale * 0.5f;
    const float th = voxelSize * TrimHalfThickness;
    const float z = -(voxelSize * 0.5f + TrimOffset);
    const Color colour = TrimBarColour(trim);
    int segments = 0;
    for (VoxelType type : VoxelMesher::SolidTypes) {
        for (const Vec3i& cell : grid.CellsOfType(type)) {
            const Vec3 local = VoxelMesher::CellToLocal(grid, cell, voxelSize);
            for (const Vec3i& d : VoxelDirections::Planar) {
                // Only sides facing Empty get a bar, so a side shared by two blocks gets none from
                // either.
                if (grid.TypeAt(cell + d) != VoxelType::Empty) continue;
                if (d.x != 0) {
                    AddQuad(out, {local.x + (half - th) * static_cast<float>(d.x), local.y, z}, th, half, colour);
                } else {
                    AddQuad(out, {local.x, local.y + (half - th) * static_cast<float>(d.y), z}, half, th, colour);
                }
                ++segments;
            }
        }
    }
    return segments;
}

void HullOverlay::LoadInto(const OverlayBuffers& lists, Engine::Mesh& mesh) {
    // Vertices go in before the triangles that index them, and the bounds are worked out last from
    // the new geometry.
    mesh.Clear();
    mesh.SetVertices(lists.vertices);
    mesh.SetColors(lists.colours);
    mesh.SetTriangles(std::span<const uint32_t>(lists.triangles), 0, false);
    mesh.RecalculateBounds();
}

}  // namespace Tessaron::VoxelSystem
