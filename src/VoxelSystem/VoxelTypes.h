#pragma once
// The vocabulary of blocks: kinds, the record of one grid cell, open-face flags, per-kind
// defaults, the palette and the six grid directions. Constant tables and pure functions only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {
class Material;  // defined by the renderer
}

namespace Tessaron::VoxelSystem {

using Engine::Color;
using Engine::Vec2i;
using Engine::Vec3;
using Engine::Vec3i;

enum class VoxelType : uint8_t {
    Empty = 0,
    Shell = 1,
    Crew = 2,
    Energy = 3,
    Weapon = 4,
    Thruster = 5,
    Core = 6,
    SlaveCrew = 7,
};

// Number of values of VoxelType, Empty included.
inline constexpr int VoxelTypeCount = 8;

// The seven solid kinds in value order; every walk over the kinds uses this order.
inline constexpr std::array<VoxelType, 7> SolidVoxelTypes{
    VoxelType::Shell,  VoxelType::Crew, VoxelType::Energy,   VoxelType::Weapon,
    VoxelType::Thruster, VoxelType::Core, VoxelType::SlaveCrew};

constexpr int ToIndex(VoxelType t) { return static_cast<int>(t); }
// True for the values 0..7.
constexpr bool IsValidVoxelType(VoxelType t) { return static_cast<uint8_t>(t) < VoxelTypeCount; }
constexpr bool IsSolid(VoxelType t) { return t != VoxelType::Empty && IsValidVoxelType(t); }

// The enumeration name ("Empty", "Shell", ..., "SlaveCrew"); the decimal value for a value
// outside the enumeration.
std::string VoxelTypeName(VoxelType type);

// Open faces of a cell: a face is open when the neighbouring cell is empty or outside.
enum class FaceMask : uint8_t {
    None = 0,
    PosX = 1,
    NegX = 2,
    PosY = 4,
    NegY = 8,
    PosZ = 16,
    NegZ = 32,
    All = 63,
};

constexpr FaceMask operator|(FaceMask a, FaceMask b) {
    return static_cast<FaceMask>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr FaceMask operator&(FaceMask a, FaceMask b) {
    return static_cast<FaceMask>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr FaceMask operator^(FaceMask a, FaceMask b) {
    return static_cast<FaceMask>(static_cast<uint8_t>(a) ^ static_cast<uint8_t>(b));
}
constexpr FaceMask operator~(FaceMask a) { return static_cast<FaceMask>(~static_cast<uint8_t>(a) & 63u); }
constexpr FaceMask& operator|=(FaceMask& a, FaceMask b) { return a = a | b; }
constexpr FaceMask& operator&=(FaceMask& a, FaceMask b) { return a = a & b; }
constexpr bool HasAny(FaceMask mask, FaceMask bits) { return (mask & bits) != FaceMask::None; }

// One cell of a live ship. An empty cell is all zero.
struct Voxel {
    VoxelType type = VoxelType::Empty;
    float health = 0.0f;
    FaceMask exposedFaces = FaceMask::None;
    // Exhaust direction for a Thruster (one of the six axis directions); zero otherwise.
    Vec3i facing{0, 0, 0};

    // Destroying a pressurized block decompresses the hull.
    bool IsPressurized() const { return type == VoxelType::Crew || type == VoxelType::Energy; }
    bool IsEmpty() const { return type == VoxelType::Empty; }
    bool operator==(const Voxel&) const = default;
};

// The physical definition of one kind, held by every grid.
struct VoxelTypeDef {
    VoxelType type = VoxelType::Empty;
    float maxHealth = 0.0f;
    float mass = 0.0f;
    float thrust = 0.0f;
    float energyCapacity = 0.0f;
    // Left empty by the defaults; the live ship body fills it in.
    Engine::Handle<Engine::Material> material;
};

struct VoxelTypeDefaults {
    VoxelTypeDefaults() = delete;

    static constexpr float StandardShotDamage = 4.0f;
    static constexpr float ShellHealth = 30.0f;
    static constexpr int HullHitsToBreak = 8;
    static constexpr float CoreHealth = 8.0f;
    static constexpr float EnergyHealth = 12.0f;
    static constexpr int EnergyHitsToBreak = 3;
    static constexpr float ShellMass = 0.3f;

    // A fresh table of seven definitions, one per solid kind in value order, no material.
    static std::vector<VoxelTypeDef> Create();
    static bool IsHull(VoxelType type);
    // "LightHull" or "HeavyHull", any letter case: older designs name hull blocks so.
    static bool IsLegacyHullName(std::string_view name);
    // "Hull" for Shell, "Slave Crew" for SlaveCrew, else the enumeration name.
    static std::string DisplayName(VoxelType type);
    static Color ColorOf(VoxelType type);
};

struct VoxelPalette {
    VoxelPalette() = delete;

    static constexpr Color Shell{0.24f, 0.27f, 0.31f, 1.0f};
    static constexpr Color Crew{0.2f, 0.8f, 0.35f, 1.0f};
    static constexpr Color SlaveCrew{0.16f, 0.62f, 0.26f, 1.0f};
    static constexpr Color SlaveCrewFlashOrange{1.0f, 0.5f, 0.05f, 1.0f};
    static constexpr Color Energy{0.98f, 0.8f, 0.12f, 1.0f};
    static constexpr Color Weapon{0.9f, 0.15f, 0.15f, 1.0f};
    static constexpr Color Thruster{0.56f, 0.16f, 0.95f, 1.0f};
    static constexpr Color Core{0.1f, 0.38f, 1.0f, 1.0f};
    static constexpr Color CrewGlow{0.15f, 1.0f, 0.3f, 1.0f};

    static constexpr float CrewEmission = 4.0f;
    static constexpr float CoreEmission = 0.7f;
    static constexpr float SlaveCrewEmission = 1.7f;
    static constexpr float SlaveCrewFlashSpeed = 11.0f;  // radians per second

    // Per seat (0 and 1).
    static constexpr std::array<Color, 2> PlayerShells{Shell, Shell};
    static constexpr std::array<Color, 2> PlayerTrims{Color{0.3f, 0.85f, 1.0f, 1.0f},
                                                      Color{1.0f, 0.66f, 0.16f, 1.0f}};
    static constexpr int PlayerShellCount = static_cast<int>(PlayerShells.size());

    // Magenta for Empty and for values outside the enumeration.
    static Color ColorOf(VoxelType type);
    // The pulsing emission of a slave-crew block; time in seconds, phase in radians.
    static Color SlaveCrewGlowAt(float time, float phase);
    // Seat clamped into the table.
    static Color TrimForPlayer(int seat);
    // The Shell colour for a seat outside the table.
    static Color ShellForPlayer(int seat);
    static Color HullForPlayer(int seat);
};

struct VoxelDirections {
    VoxelDirections() = delete;

    // +X, -X, +Y, -Y, +Z, -Z: the order of the FaceMask bits and of every neighbour walk.
    static constexpr std::array<Vec3i, 6> All{Vec3i(1, 0, 0),  Vec3i(-1, 0, 0), Vec3i(0, 1, 0),
                                              Vec3i(0, -1, 0), Vec3i(0, 0, 1),  Vec3i(0, 0, -1)};
    // The neighbours within a ship's one layer.
    static constexpr std::array<Vec3i, 4> Planar{Vec3i(1, 0, 0), Vec3i(-1, 0, 0), Vec3i(0, 1, 0),
                                                 Vec3i(0, -1, 0)};
    static constexpr Vec3i Forward{0, 1, 0};
    static constexpr FaceMask PlanarMask = FaceMask::PosX | FaceMask::NegX | FaceMask::PosY | FaceMask::NegY;

    // The bit of the first non-zero component (x, then y, then z) by its sign.
    static FaceMask ToMask(Vec3i direction);
    // Exactly one component non-zero, and that one is +1 or -1.
    static bool IsAxisAligned(Vec3i direction);
};

}  // namespace Tessaron::VoxelSystem
