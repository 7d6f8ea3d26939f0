/*
 * Holds the weapon and special tables and derives firepower, weapon load and shield strength from
 * them. The load calculation runs from blueprint to grid to gun stacks: each stack's depth gives a
 * relative firepower, the sum is multiplied by the primary's own, and ShieldFor turns the result
 * into a shield that weakens as the load grows. The tables are built on first use and not changed
 * afterwards, so the other functions keep no state of their own.
 */
#include "VoxelSystem/Armaments.h"

#include <algorithm>
#include <cmath>

#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::VoxelSystem {

namespace {

// The numbers are positional, and int and float convert into each other silently, so two swapped
// values in a table row still compile. Check a changed row against this parameter order.
PrimaryStats MakePrimary(std::string name, std::string summary, float damage, float cooldown, float speed,
                         float lifetime, float radius, float brightness, float rangeScale, int bolts, int shrapnel,
                         float shrapnelDamage, float burstDamage, float burstRadius, int minBlocks) {
    PrimaryStats p;
    p.name = std::move(name);
    p.summary = std::move(summary);
    p.damage = damage;
    p.cooldown = cooldown;
    p.speed = speed;
    p.lifetime = lifetime;
    p.radius = radius;
    p.brightness = brightness;
    p.rangeScale = rangeScale;
    p.bolts = bolts;
    p.shrapnel = shrapnel;
    p.shrapnelDamage = shrapnelDamage;
    p.burstDamage = burstDamage;
    p.burstRadius = burstRadius;
    p.minBlocks = minBlocks;
    return p;
}

SpecialStats MakeSpecial(std::string name, std::string tag, std::string summary, float cooldown, int energyCost,
                         float drawSeconds, float damage, float range) {
    SpecialStats s;
    s.name = std::move(name);
    s.tag = std::move(tag);
    s.summary = std::move(summary);
    s.cooldown = cooldown;
    s.energyCost = energyCost;
    s.drawSeconds = drawSeconds;
    s.damage = damage;
    s.range = range;
    return s;
}

// Indexed by the enumeration value.
const std::array<PrimaryStats, 6>& PrimaryTable() {
    static const std::array<PrimaryStats, 6> table{
        MakePrimary("Standard Blaster", "The plain bolt.", 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0),
        MakePrimary("Rapid Pulse Laser", "Light bolts, twice as often.", 0.55f, 0.5f, 1.2f, 1, 0.85f, 1.1f, 0, 1, 0,
                    0, 0, 0, 0),
        MakePrimary("Twin-Linked Laser Cannons", "Two bolts side by side from every gun.", 0.6f, 1, 1, 1, 0.9f, 1, 0,
                    2, 0, 0, 0, 0, 2),
        MakePrimary("High-Velocity Plasma Lance", "A fast, hard bolt that is slow to recharge.", 1.25f, 1.3f, 1.6f,
                    0.9f, 1.1f, 1.5f, 0, 1, 0, 0, 0, 0, 2),
        MakePrimary("Detonatable Fusion Orb",
                    "A slow heavy orb. Let go of fire, or hit something, and it bursts: a huge blast that wrecks "
                    "every ship near it, and shrapnel.",
                    1.8f, 2.4f, 0.45f, 2.2f, 2.2f, 1.6f, 0, 1, 8, 1, 16, 5, 2),
        MakePrimary("Heavy Focus Beam",
                    "A near-continuous stream of fast bolts that carries further than any other gun.", 0.8f, 0.3f,
                    2.6f, 0.45f, 0.8f, 1.4f, 1.6f, 1, 0, 0, 0, 0, 2),
    };
    return table;
}

const std::array<SpecialStats, 6>& SpecialTable() {
    // Rows follow the enumeration, with None first, and not the order of Armaments::Specials,
    // where None is last.
    static const std::array<SpecialStats, 6> table{
        MakeSpecial("No Special", "NO SPECIAL", "Nothing on the second trigger.", 0, 0, 0, 0, 0),
        MakeSpecial("Rear Micro-Missile", "REAR MISSILE",
                    "Fires out of the back, then homes in on the enemy. Hits hard and cracks the plating round it, "
                    "but one shot brings it down.",
                    2.5f, 1, 0.6f, 14, Engine::Mathf::Infinity),
        MakeSpecial("Tracker Missile", "TRACKER",
                    "A heavy homing missile that curves toward the enemy and breaches the hull where it lands. Two "
                    "shots bring it down.",
                    4, 2, 0.8f, 20, Engine::Mathf::Infinity),
        MakeSpecial("Phase Micro-Blink", "BLINK",
                    "A jump to a random spot far across the arena. Speed and heading are kept; the energy pool stops "
                    "refilling for a while after.",
                    7, 2, 1, 0, 30),
        MakeSpecial("Aegis Point-Defense Pulse", "AEGIS PULSE",
                    "A ring that wipes out nearby shots, wreckage and drones, then holds as a shield for a moment.", 6,
                    3, 1, 0, 6),
        MakeSpecial("Interceptor Mini-Drones", "DRONES", "Two drones that chase and sting the enemy for 8 seconds.",
                    12, 2, 1, 0.4f, 9),
    };
    return table;
}

}  // namespace

// TwinCannons with TrackerMissile gives 2 x 31 + 2 = 64. As long as special stays below 31,
// different pairs of listed values give different results.
int32_t ShipArmament::Hash() const {
    // In unsigned arithmetic so that no enumeration value can overflow a signed int.
    return static_cast<int32_t>(static_cast<uint32_t>(primary) * 31u + static_cast<uint32_t>(special));
}

std::string ShipArmament::ToString() const {
    return Armaments::Primary(primary).name + " + " + Armaments::Special(special).name;
}

// Relative damage per unit of time, where the plain Blaster is 1. The twin cannons give 0.6 x 2 /
// 1 = 1.2 and the focus beam 0.8 / 0.3, about 2.67. Burst and shrapnel are not counted, so the
// fusion orb comes to only 1.8 / 2.4 = 0.75.
float PrimaryStats::Firepower() const {
    return damage * static_cast<float>(std::max(1, bolts)) / std::max(cooldown, 0.01f);
}

// The reference points into a static table, so it stays valid for callers that keep it.
const PrimaryStats& Armaments::Primary(PrimaryWeapon weapon) {
    const auto i = static_cast<int32_t>(weapon);
    const auto& table = PrimaryTable();
    // The index is still signed here, so a negative value is caught before the cast to size_t
    // would turn it into a huge one.
    if (i < 0 || i >= static_cast<int32_t>(table.size())) return table[0];
    return table[static_cast<size_t>(i)];
}

const SpecialStats& Armaments::Special(SpecialAbility ability) {
    const auto i = static_cast<int32_t>(ability);
    const auto& table = SpecialTable();
    if (i < 0 || i >= static_cast<int32_t>(table.size())) return table[0];
    return table[static_cast<size_t>(i)];
}

ShipArmament Armaments::ForArchetype(ShipArchetype archetype) {
    switch (archetype) {
        case ShipArchetype::Dart: return {PrimaryWeapon::PulseLaser, SpecialAbility::RearMissile};
        case ShipArchetype::Lance: return {PrimaryWeapon::TwinCannons, SpecialAbility::TrackerMissile};
        case ShipArchetype::Barge: return {PrimaryWeapon::FocusBeam, SpecialAbility::MiniDrones};
        case ShipArchetype::Manta: return {PrimaryWeapon::PlasmaLance, SpecialAbility::MicroBlink};
        case ShipArchetype::Bastion: return {PrimaryWeapon::FusionOrb, SpecialAbility::AegisPulse};
    }
    // Reached only by a value that no case names. The switch has no default, which lets a compiler
    // warn when a new class is added without a pair.
    return ShipArmament::Plain;
}

// Of the pairs above only Bastion's changes: it starts with FocusBeam and keeps AegisPulse.
ShipArmament Armaments::StarterFor(ShipArchetype archetype) {
    ShipArmament a = ForArchetype(archetype);
    if (a.primary == PrimaryWeapon::FusionOrb) a.primary = PrimaryWeapon::FocusBeam;
    return a;
}

// The table holds 0 for the Blaster and the pulse laser; raising it to 1 means that every primary
// asks for at least one block.
int Armaments::MinWeaponBlocks(PrimaryWeapon weapon) { return std::max(1, Primary(weapon).minBlocks); }

// Twin cannons with one block fall back to the Blaster and with two stay as they are. No blocks at
// all also gives the Blaster, so the result does not tell whether the ship has a gun left.
PrimaryWeapon Armaments::EffectivePrimary(PrimaryWeapon equipped, int weaponBlocks) {
    return weaponBlocks < MinWeaponBlocks(equipped) ? PrimaryWeapon::Blaster : equipped;
}

std::string Armaments::TriggerHint(PrimaryWeapon weapon) {
    switch (weapon) {
        case PrimaryWeapon::FusionOrb: return "HOLD & RELEASE TO DETONATE";
        case PrimaryWeapon::FocusBeam: return "HOLD FOR BEAM";
        default: return "TAP FIRE";
    }
}

// Each further gun adds less damage than the one before, while the cooldown grows by the same step
// each time. Depth 2 gives 1.9 / 1.3, about 1.46, and depth 3 gives 2.62 / 1.6, about 1.64. The
// gain peaks at depth 4 with about 1.68; depth 5 is already down to about 1.66, so deeper is not
// always stronger.
float Armaments::StackFirepower(int depth) {
    if (depth <= 0) return 0.0f;
    float sum = 1.0f;
    float step = StackDamageStep;
    for (int i = 1; i < depth; ++i) {
        sum += step;
        step *= StackDamageDecay;
    }
    return sum / (1.0f + StackCooldownStep * static_cast<float>(depth - 1));
}

// Two exposed single guns with twin cannons give (1 + 1) x 1.2 = 2.4. Without an exposed stack the
// load is 0, whatever the primary.
float Armaments::WeaponLoad(std::span<const WeaponStack> stacks, PrimaryWeapon primary) {
    float sum = 0.0f;
    for (const WeaponStack& s : stacks)
        if (s.exposed) sum += StackFirepower(s.depth);
    return sum * Primary(primary).Firepower();
}

float Armaments::WeaponLoad(const VoxelGrid* grid, PrimaryWeapon primary) {
    if (!grid) return 0.0f;
    return WeaponLoad(std::span<const WeaponStack>(grid->WeaponStacks()), primary);
}

// Builds a temporary grid at each call and frees it on return, so a caller that already has a grid
// should use the overload above. A null or empty blueprint counts as no load.
float Armaments::WeaponLoad(const ShipBlueprint* blueprint, PrimaryWeapon primary) {
    if (!blueprint || blueprint->Count() == 0) return 0.0f;
    const std::unique_ptr<VoxelGrid> grid = blueprint->ToGrid();
    return WeaponLoad(grid.get(), primary);
}

// The load is mapped to t, from 0 at LightLoad to 1 at HeavyLoad and clamped beyond them. A load
// of 1 or less gives rating 100, capacity 12 and cost 1; 7 or more gives rating 20, capacity 3 and
// cost 4. The values at t = 0 equal the defaults in ShieldStats, so the two need to change
// together.
ShieldStats Armaments::ShieldFor(float weaponLoad) {
    float t = Engine::Mathf::Clamp01((weaponLoad - LightLoad) / (HeavyLoad - LightLoad));
    if (std::isnan(t)) t = 0.0f;  // no load worth the name: the full shield
    ShieldStats s;
    s.rating = Engine::Mathf::RoundToIntHalfEven(100.0f - 80.0f * t);
    // Halves round to the even number: a load of 4 gives t = 0.5 and 2.5 here, which becomes a
    // cost of 2, not 3.
    s.energyCost = Engine::Mathf::RoundToIntHalfEven(1.0f + 3.0f * t);
    s.capacity = 12.0f - 9.0f * t;
    s.duration = 1.6f - t;
    s.cooldown = 2.5f + 3.5f * t;
    return s;
}

// The primary is taken as given, without the block minimum of EffectivePrimary. A null or empty
// blueprint has load 0 and so gets the full shield.
ShieldStats Armaments::ShieldFor(const ShipBlueprint* blueprint, PrimaryWeapon primary) {
    return ShieldFor(WeaponLoad(blueprint, primary));
}

}  // namespace Tessaron::VoxelSystem
