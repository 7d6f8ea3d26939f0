#pragma once
// The look of a damaged hull and of the seat trim, as pure rules on a grid: which Shell blocks
// have faded out of the block mesh, how opaque their overlay square is, when a glowing red rim
// frames it, and the thin bars in the seat's colour along the ship's outer edges. The ship body
// owns the overlay objects and hands its scratch lists in; nothing here needs a ship.
#include <cstdint>
#include <span>
#include <vector>

#include "Engine/Core/Math.h"
#include "VoxelSystem/VoxelGrid.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Engine {
class Material;
class Mesh;
}  // namespace Tessaron::Engine

namespace Tessaron::VoxelSystem {

// The scratch lists both overlays of a ship share: one coloured triangle list.
using Engine::Vec2;

struct OverlayBuffers {
    std::vector<Vec3> vertices;
    std::vector<Color> colours;
    std::vector<uint32_t> triangles;

    void Clear();
};

struct HullOverlay {
    HullOverlay() = delete;

    // A Shell block at or below this health fraction leaves the block mesh for the overlay.
    static constexpr float FadeBelow = 0.9f;
    // Below this fraction the overlay square grows a red rim, full strength RimRange lower.
    static constexpr float RimBelow = 0.6f;
    static constexpr float RimRange = 0.4f;
    // A rim this weak or weaker would be a flicker of a line: it is not drawn.
    static constexpr float RimMinimumStrength = 0.02f;
    // Even a nearly dead block stays faintly visible.
    static constexpr float MinimumOpacity = 0.18f;
    // Overlay squares sit just in front of the block (the camera looks along +z), rims a touch
    // nearer still, the trim nearer than both.
    static constexpr float ScorchOffset = 0.012f;
    static constexpr float RimOffset = 0.003f;
    static constexpr float TrimOffset = 0.02f;
    static constexpr float ScorchBrightness = 1.35f;
    static constexpr Color ScorchFallbackBase{0.5f, 0.5f, 0.5f, 1.0f};
    static constexpr Color RimColour{2.4f, 0.06f, 0.12f, 1.0f};  // above 1: reads as glow
    static constexpr float RimAlpha = 0.95f;
    static constexpr float TrimBrightness = 1.3f;
    static constexpr float TrimAlpha = 0.95f;
    static constexpr float TrimHalfThickness = 0.04f;  // of a cell: bars 8 % of a cell wide

    // 0 when maxHealth <= 0; 2 at a fraction <= RimBelow; 1 at <= FadeBelow; else 0.
    static int ScorchStage(float health, float maxHealth);
    // 1 when maxHealth <= 0, else the fraction clamped to MinimumOpacity..1.
    static float HullOpacity(float health, float maxHealth);
    // 0 when maxHealth <= 0, else clamp01((RimBelow - fraction) / RimRange).
    static float RimStrength(float health, float maxHealth);
    // maxHealth > 0 and health / maxHealth <= FadeBelow.
    static bool IsFadedHealth(float health, float maxHealth);

    // Empties `faded`, then adds every Shell block of the grid at a faded health (against the
    // grid's Shell maxHealth), in cell order: a sorted list, which keeps its storage from one
    // rebuild to the next where a set would take a node per block.
    static void CollectFadedHull(const VoxelGrid& grid, std::vector<Vec3i>& faded);

    // The overlay squares' colour: the Shell material's "_BaseColor" when its shader has one,
    // else its main colour, grey without a material; times ScorchBrightness.
    static Color ScorchBaseColour(const Engine::Material* shellMaterial);

    // One square in a plane of constant z facing the camera: (x - hw, y - hh), (x - hw, y + hh),
    // (x + hw, y + hh), (x + hw, y - hh), all in `colour`.
    static void AddQuad(OverlayBuffers& out, Vec3 centre, float halfWidth, float halfHeight, Color colour);

    // The square of one faded block centred at `local` (x and y of its cell's centre) and, when
    // weak enough, the four rim bars framing its edge.
    static void AddFadedHull(OverlayBuffers& out, Vec2 local, float voxelSize, float visualScale, Color base,
                             float health, float maxHealth);

    // Empties `out` and adds every cell of `faded` that still holds a block; returns their
    // number (the ship's ScorchedCount).
    static int BuildScorch(OverlayBuffers& out, const VoxelGrid& grid, std::span<const Vec3i> faded, float voxelSize,
                           float visualScale, Color base);

    // (trim.rgb x TrimBrightness, TrimAlpha), whatever the trim's own alpha.
    static Color TrimBarColour(Color trim);

    // Empties `out`; with a trim alpha above 0 adds a bar along every side (+x, -x, +y, -y) of
    // every block that faces an empty cell or the grid's edge, kinds in solid order. Returns the
    // number of bars (the ship's TrimSegmentCount); 0 means nothing is to be drawn.
    static int BuildTrim(OverlayBuffers& out, const VoxelGrid& grid, float voxelSize, float visualScale, Color trim);

    // Clears the mesh and loads the lists: vertices, colours, one triangle list, fresh bounds.
    static void LoadInto(const OverlayBuffers& lists, Engine::Mesh& mesh);
};

}  // namespace Tessaron::VoxelSystem
