#pragma once
// How a ship makes the materials it draws its blocks and overlays with when the scene gives it
// none: one plain lit material per kind, Crew and Core glowing, SlaveCrew pulsing.
#include <string>

#include "Engine/Core/Math.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Engine {
class Material;
}

namespace Tessaron::VoxelSystem {

struct BlockMaterials {
    BlockMaterials() = delete;

    static constexpr const char* OverlayShaderName = "Tessaron/HullScorch";
    static constexpr const char* OverlayMaterialName = "HullScorch_Runtime";
    static constexpr const char* EmissionKeyword = "_EMISSION";
    static constexpr const char* EmissionColorName = "_EmissionColor";

    // "Voxel_" and the kind's enumeration name ("Voxel_Shell", ..., "Voxel_SlaveCrew").
    static std::string MaterialName(VoxelType type);

    // A new plain lit material in the kind's palette colour, owned by the asset store; Crew
    // and Core glow (keyword "_EMISSION", "_EmissionColor" = crew glow x 4, core x 0.7, all four
    // channels). Null for Empty, a value outside the kinds, or when the lit shader is missing.
    static Engine::Material* CreateFallback(VoxelType type);

    // The "_BaseColor" of the material when its shader has one, else the palette colour.
    static Color ColourOf(const Engine::Material* material, VoxelType type);

    // A new overlay material, or null when the overlay shader is missing (the overlays are
    // then not drawn). One per overlay: the hull and trim overlays do not share it.
    static Engine::Material* CreateOverlayMaterial();

    // One frame of the slave-crew pulse on the ship's SlaveCrew material: false (and nothing
    // changed) when the material has no "_EmissionColor"; otherwise turns on "_EMISSION" the
    // first time (tracked in `keywordSet`) and sets the pulse colour of `gameTime`.
    static bool ApplySlaveCrewFlash(Engine::Material& material, float gameTime, bool& keywordSet);
};

}  // namespace Tessaron::VoxelSystem
