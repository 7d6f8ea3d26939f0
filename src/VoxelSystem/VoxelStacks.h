#pragma once
// Records read off a grid: thruster and weapon stacks, the breach rules and one breach.
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::VoxelSystem {

// A maximal straight run of thrusters sharing one facing, lying one after another along it.
struct ThrusterStack {
    Vec3i axis{0, 0, 0};           // common exhaust direction
    int depth = 0;                 // blocks in the stack
    Vec3i rootCell{0, 0, 0};       // innermost block, opposite the exhaust
    Vec3i outermostCell{0, 0, 0};  // block at the exhaust end
    bool exposed = false;          // the cell past the exhaust end is free
    float baseThrust = 0.0f;
    float multiplier = 0.0f;
    Vec3 thrustVector{0.0f, 0.0f, 0.0f};  // push in grid axes; zero when not exposed

    float TotalThrust() const { return baseThrust * multiplier; }
    bool operator==(const ThrusterStack&) const = default;
};

// A maximal run of gun blocks along the nose axis.
struct WeaponStack {
    int depth = 0;
    Vec3i rearCell{0, 0, 0};
    Vec3i frontCell{0, 0, 0};  // the muzzle
    bool exposed = false;      // the cell in front of the muzzle is free
    bool operator==(const WeaponStack&) const = default;
};

struct BreachRules {
    bool breachOnAnyNeighbor = true;
    bool cascadeCrewBreach = false;

    static const BreachRules Default;
    bool operator==(const BreachRules&) const = default;
};

inline constexpr BreachRules BreachRules::Default{true, false};

// One hull decompression, as the ship body reports it.
struct BreachInfo {
    Vec3i cell{0, 0, 0};
    Vec3 localNormal{0.0f, 0.0f, 0.0f};    // outward unit normal of the opened face, ship axes
    Vec3 worldPosition{0.0f, 0.0f, 0.0f};  // centre of that face
    VoxelType type = VoxelType::Empty;
};

}  // namespace Tessaron::VoxelSystem
