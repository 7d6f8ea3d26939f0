/*
 * Holds the fixed knowledge about voxel kinds and directions: names, default definitions, colours
 * and face bits. The functions keep no state and answer from their arguments and constants.
 * VoxelGrid loads the default definitions when constructed, builds its exposure masks with ToMask
 * and checks thruster facings with IsAxisAligned. Values outside the enumeration get a fallback
 * name or colour instead of failing.
 */
#include "VoxelSystem/VoxelTypes.h"

#include <cmath>

#include "Engine/Platform/Text.h"

namespace Tessaron::VoxelSystem {

std::string VoxelTypeName(VoxelType type) {
    switch (type) {
        case VoxelType::Empty: return "Empty";
        case VoxelType::Shell: return "Shell";
        case VoxelType::Crew: return "Crew";
        case VoxelType::Energy: return "Energy";
        case VoxelType::Weapon: return "Weapon";
        case VoxelType::Thruster: return "Thruster";
        case VoxelType::Core: return "Core";
        case VoxelType::SlaveCrew: return "SlaveCrew";
    }
    // The switch has no default, so a value outside the enumeration arrives here and is named by
    // its number, 42 as "42".
    return std::to_string(static_cast<int>(type));
}

std::vector<VoxelTypeDef> VoxelTypeDefaults::Create() {
    auto def = [](VoxelType t, float health, float mass, float thrust, float capacity) {
        VoxelTypeDef d;
        d.type = t;
        d.maxHealth = health;
        d.mass = mass;
        d.thrust = thrust;
        d.energyCapacity = capacity;
        return d;
    };
    // The numbers are health, mass, thrust and energy capacity, in that order. Empty has no entry.
    return {
        def(VoxelType::Shell, ShellHealth, ShellMass, 0.0f, 0.0f),
        def(VoxelType::Crew, 1.0f, 0.3f, 0.0f, 0.0f),
        def(VoxelType::Energy, EnergyHealth, 0.3f, 0.0f, 10.0f),
        def(VoxelType::Weapon, 1.0f, 0.3f, 0.0f, 0.0f),
        def(VoxelType::Thruster, 1.0f, 0.3f, 8.0f, 0.0f),
        def(VoxelType::Core, CoreHealth, 0.3f, 0.0f, 0.0f),
        def(VoxelType::SlaveCrew, 1.0f, 0.3f, 0.0f, 0.0f),
    };
}

bool VoxelTypeDefaults::IsHull(VoxelType type) { return type == VoxelType::Shell; }

bool VoxelTypeDefaults::IsLegacyHullName(std::string_view name) {
    return Engine::Text::EqualsIgnoreCaseAscii(name, "LightHull") || Engine::Text::EqualsIgnoreCaseAscii(name, "HeavyHull");
}

// Only the kinds whose shown name differs from their VoxelTypeName are listed here.
std::string VoxelTypeDefaults::DisplayName(VoxelType type) {
    switch (type) {
        case VoxelType::Shell: return "Hull";
        case VoxelType::SlaveCrew: return "Slave Crew";
        default: return VoxelTypeName(type);
    }
}

Color VoxelTypeDefaults::ColorOf(VoxelType type) { return VoxelPalette::ColorOf(type); }

Color VoxelPalette::ColorOf(VoxelType type) {
    switch (type) {
        case VoxelType::Shell: return Shell;
        case VoxelType::Crew: return Crew;
        case VoxelType::Energy: return Energy;
        case VoxelType::Weapon: return Weapon;
        case VoxelType::Thruster: return Thruster;
        case VoxelType::Core: return Core;
        case VoxelType::SlaveCrew: return SlaveCrew;
        case VoxelType::Empty: break;
    }
    // Reached for Empty and for unknown values, where the loud colour makes a wrong lookup easy to
    // spot.
    return Color::Magenta();
}

Color VoxelPalette::SlaveCrewGlowAt(float time, float phase) {
    // Maps the sine from -1..1 to 0..1: at time 0 and phase 0 the blend is 0.5, halfway between
    // CrewGlow and the flash orange. Different phases put blocks out of step.
    float t = Engine::Mathf::Clamp01(0.5f + 0.5f * std::sin(SlaveCrewFlashSpeed * time + phase));
    Color c = CrewGlow + (SlaveCrewFlashOrange - CrewGlow) * t;
    return c * SlaveCrewEmission;
}

Color VoxelPalette::TrimForPlayer(int seat) {
    int last = static_cast<int>(PlayerTrims.size()) - 1;
    // A seat out of range takes the nearest trim, the first for -1, whereas ShellForPlayer falls
    // back to the common Shell colour.
    return PlayerTrims[static_cast<size_t>(Engine::Mathf::Clamp(seat, 0, last))];
}

Color VoxelPalette::ShellForPlayer(int seat) {
    if (seat < 0 || seat >= PlayerShellCount) return Shell;
    return PlayerShells[static_cast<size_t>(seat)];
}

Color VoxelPalette::HullForPlayer(int seat) {
    Color c = ShellForPlayer(seat);
    // Forces the hull opaque whatever alpha the shell colour carries.
    c.a = 1.0f;
    return c;
}

// Looks at signs only, and the first non-zero axis in x, y, z order wins: (0, -3, 0) gives NegY
// and (1, 1, 0) gives PosX.
FaceMask VoxelDirections::ToMask(Vec3i d) {
    if (d.x > 0) return FaceMask::PosX;
    if (d.x < 0) return FaceMask::NegX;
    if (d.y > 0) return FaceMask::PosY;
    if (d.y < 0) return FaceMask::NegY;
    if (d.z > 0) return FaceMask::PosZ;
    if (d.z < 0) return FaceMask::NegZ;
    return FaceMask::None;
}

bool VoxelDirections::IsAxisAligned(Vec3i d) {
    int nonZero = (d.x != 0) + (d.y != 0) + (d.z != 0);
    if (nonZero != 1) return false;
    // Exactly one component is non-zero here, and this picks it. (0, -1, 0) passes; (0, 2, 0)
    // fails on its length.
    int v = d.x != 0 ? d.x : (d.y != 0 ? d.y : d.z);
    return v == 1 || v == -1;
}

}  // namespace Tessaron::VoxelSystem
