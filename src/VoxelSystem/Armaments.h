#pragma once
// Every ship's primary weapon and special: their stat tables, each class's pair, the gun
// blocks heavy weapons need, stacked-gun firepower and the shield a weapon load buys.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "VoxelSystem/ShipArchetype.h"
#include "VoxelSystem/VoxelStacks.h"

namespace Tessaron::VoxelSystem {

class VoxelGrid;
class ShipBlueprint;

enum class PrimaryWeapon : int32_t {
    Blaster = 0,
    PulseLaser = 1,
    TwinCannons = 2,
    PlasmaLance = 3,
    FusionOrb = 4,
    FocusBeam = 5,
};

enum class SpecialAbility : int32_t {
    None = 0,
    RearMissile = 1,
    TrackerMissile = 2,
    MicroBlink = 3,
    AegisPulse = 4,
    MiniDrones = 5,
};

struct ShipArmament {
    PrimaryWeapon primary = PrimaryWeapon::Blaster;
    SpecialAbility special = SpecialAbility::None;

    constexpr ShipArmament() = default;
    constexpr ShipArmament(PrimaryWeapon p, SpecialAbility s) : primary(p), special(s) {}

    // Blaster with no special: a seat that chose nothing.
    static const ShipArmament Plain;

    bool operator==(const ShipArmament&) const = default;
    // primary x 31 + special.
    int32_t Hash() const;
    // The primary's name, " + ", the special's name.
    std::string ToString() const;
};

inline constexpr ShipArmament ShipArmament::Plain{PrimaryWeapon::Blaster, SpecialAbility::None};

// Multipliers on the ship's own base shot.
struct PrimaryStats {
    std::string name;
    std::string summary;
    float damage = 1.0f;
    float cooldown = 1.0f;
    float speed = 1.0f;
    float lifetime = 1.0f;
    float radius = 1.0f;
    float brightness = 1.0f;
    float rangeScale = 0.0f;  // 0: the standard range
    int bolts = 1;
    int shrapnel = 0;
    float shrapnelDamage = 0.0f;
    float burstDamage = 0.0f;
    float burstRadius = 0.0f;  // world units
    int minBlocks = 0;

    // damage x max(1, bolts) / max(cooldown, 0.01).
    float Firepower() const;
};

struct SpecialStats {
    std::string name;
    std::string tag;
    std::string summary;
    float cooldown = 0.0f;
    int energyCost = 0;
    float drawSeconds = 0.0f;
    float damage = 0.0f;
    float range = 0.0f;  // world units; infinity means no limit
};

struct ShieldStats {
    int rating = 100;
    float capacity = 12.0f;
    float duration = 1.6f;
    float cooldown = 2.5f;
    int energyCost = 1;
    bool operator==(const ShieldStats&) const = default;
};

struct Armaments {
    Armaments() = delete;

    static constexpr float StackDamageStep = 0.9f;
    static constexpr float StackDamageDecay = 0.8f;
    static constexpr float StackCooldownStep = 0.3f;
    static constexpr float LightLoad = 1.0f;
    static constexpr float HeavyLoad = 7.0f;

    static constexpr std::array<PrimaryWeapon, 6> Primaries{
        PrimaryWeapon::Blaster,     PrimaryWeapon::PulseLaser, PrimaryWeapon::TwinCannons,
        PrimaryWeapon::PlasmaLance, PrimaryWeapon::FusionOrb,  PrimaryWeapon::FocusBeam};
    // The Shipyard's order, no special last.
    static constexpr std::array<SpecialAbility, 6> Specials{
        SpecialAbility::RearMissile, SpecialAbility::TrackerMissile, SpecialAbility::MicroBlink,
        SpecialAbility::AegisPulse,  SpecialAbility::MiniDrones,     SpecialAbility::None};

    // A value outside the enumeration gives the Blaster's record.
    static const PrimaryStats& Primary(PrimaryWeapon weapon);
    // A value outside the enumeration gives the None record.
    static const SpecialStats& Special(SpecialAbility ability);
    // The class's signature pair.
    static ShipArmament ForArchetype(ShipArchetype archetype);
    // The signature pair with a FusionOrb primary replaced by FocusBeam.
    static ShipArmament StarterFor(ShipArchetype archetype);
    static int MinWeaponBlocks(PrimaryWeapon weapon);
    // Blaster when the ship has fewer working gun blocks than the weapon needs.
    static PrimaryWeapon EffectivePrimary(PrimaryWeapon equipped, int weaponBlocks);
    static std::string TriggerHint(PrimaryWeapon weapon);
    // Firepower of a stack of `depth` guns relative to one gun; 0 for depth <= 0.
    static float StackFirepower(int depth);
    // Exposed stacks only, times the primary's firepower.
    static float WeaponLoad(std::span<const WeaponStack> stacks, PrimaryWeapon primary);
    static float WeaponLoad(const VoxelGrid* grid, PrimaryWeapon primary);
    static float WeaponLoad(const ShipBlueprint* blueprint, PrimaryWeapon primary);
    static ShieldStats ShieldFor(float weaponLoad);
    static ShieldStats ShieldFor(const ShipBlueprint* blueprint, PrimaryWeapon primary);
};

}  // namespace Tessaron::VoxelSystem

template <>
struct std::hash<Tessaron::VoxelSystem::ShipArmament> {
    size_t operator()(const Tessaron::VoxelSystem::ShipArmament& a) const noexcept {
        return static_cast<size_t>(static_cast<uint32_t>(a.Hash()));
    }
};
