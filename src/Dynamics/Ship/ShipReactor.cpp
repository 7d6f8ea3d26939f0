/*
 * Answers block losses reported by the ship with explosions at the lost block's place. While the
 * component is enabled, the ship's destroy event leads to one handler that picks a blast by block
 * type and by the ship's direct-hit flag, detonates it through the shared BlastField, and then
 * raises the matching events. Awake must run before the subscription, since it finds the ship that
 * OnEnable needs.
 */
#include "Dynamics/Ship/ShipReactor.h"

#include <algorithm>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Engine/Core/GameObject.h"
#include "VoxelSystem/BlockMaterials.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::Dynamics {

using namespace Engine;
using VoxelSystem::VoxelPalette;
using VoxelSystem::VoxelType;

void ShipReactor::Awake() {
    ship_ = GetComponent<VoxelSystem::ShipVoxelBody>();
    coreBlast = BlastSpec::CoreDefault();
    coreDirect = BlastSpec::CoreDirect();
    energyPop = BlastSpec::EnergyDefault();
    energyDirect = BlastSpec::EnergyDirect();
}

void ShipReactor::OnEnable() {
    VoxelSystem::ShipVoxelBody* ship = ship_.Get();
    // A token other than 0 means the handler is already subscribed; a second subscription would
    // blast each lost block twice.
    if (!ship || destroyedToken_ != 0) return;
    destroyedToken_ = ship->OnVoxelDestroyed.Subscribe(
        [this](Vec3i cell, VoxelSystem::Voxel voxel) { HandleVoxelDestroyed(cell, voxel); }, this);
}

void ShipReactor::OnDisable() {
    if (VoxelSystem::ShipVoxelBody* ship = ship_.Get()) ship->OnVoxelDestroyed.Unsubscribe(&destroyedToken_);
    destroyedToken_ = 0;
}

// Replaces only the blasts of blocks lost indirectly; the direct-hit variants keep their values.
// If called before Awake, the core and energy specs are overwritten there, while the weapon spec
// stays.
void ShipReactor::Configure(const BlastSpec& core, const BlastSpec& energy, const BlastSpec& weapon) {
    coreBlast = core;
    energyPop = energy;
    weaponBurst = weapon;
}

// Dividing by the largest channel brings that channel to 1 and keeps the hue. At amount 0.5, (0.2,
// 0.4, 0.1) heads for (0.5, 1, 0.25) and ends at (0.35, 0.7, 0.175). The floor of 0.05 prevents a
// division by zero, so black stays black.
Color ShipReactor::Brighten(Color color, float amount) {
    const float a = Mathf::Clamp01(amount);
    const float m = std::max({color.r, color.g, color.b, 0.05f});
    auto lift = [&](float c) { return c + (c / m - c) * a; };
    return {lift(color.r), lift(color.g), lift(color.b), color.a + (1.0f - color.a) * a};
}

BlastSpec ShipReactor::DirectSpecFor(VoxelType type, Color hullTint) const {
    switch (type) {
        case VoxelType::Energy: return energyDirect;
        case VoxelType::Weapon: return weaponDirect;
        case VoxelType::Core: return coreDirect;
        case VoxelType::Crew:
        case VoxelType::SlaveCrew:
            return BlastSpec::Burst(Brighten(VoxelPalette::ColorOf(type), burstBrighten), 3.4f, 5.0f, 0.32f, 0.7f, 0.6f);
        case VoxelType::Thruster:
            return BlastSpec::Burst(Brighten(VoxelPalette::ColorOf(type), burstBrighten), 3.8f, 5.5f, 0.34f, 0.8f, 0.9f);
        case VoxelType::Shell:
        case VoxelType::Empty: break;
    }
    return BlastSpec::Burst(Brighten(hullTint, burstBrighten), 1.7f, 3.5f, 0.2f, 0.3f, 1.4f);
}

// The colour the ship draws the block kind with: its material's base colour, else the palette.
Color ShipReactor::HullTintOf(VoxelType type) const {
    VoxelSystem::ShipVoxelBody* ship = ship_.Get();
    return ship ? ship->ColorOf(type) : VoxelSystem::VoxelPalette::ColorOf(type);
}

void ShipReactor::HandleVoxelDestroyed(Vec3i cell, VoxelSystem::Voxel voxel) {
    VoxelSystem::ShipVoxelBody* ship = ship_.Get();
    if (!ship) return;
    const bool direct = ship->LastDestroyWasDirect();
    const VoxelType type = voxel.type;
    const bool reactorKind = type == VoxelType::Energy || type == VoxelType::Weapon || type == VoxelType::Core;
    // A hull, crew or thruster block lost to anything but a direct hit makes no blast.
    if (!reactorKind && !direct) return;

    const Vec3 position = ship->CellToWorld(cell);
    BlastSpec spec;
    switch (type) {
        case VoxelType::Energy: spec = direct ? energyDirect : energyPop; break;
        case VoxelType::Weapon: spec = direct ? weaponDirect : weaponBurst; break;
        case VoxelType::Core:
            spec = direct ? coreDirect : coreBlast;
            // Set before Detonate, so code that runs during the blast already sees the Core as
            // detonated.
            coreDetonated_ = true;
            break;
        default: spec = DirectSpecFor(type, HullTintOf(type)); break;
    }

    BlastField::GetOrCreate()->Detonate(position, spec);

    switch (type) {
        case VoxelType::Energy: OnEnergyPopped.Raise(position); break;
        case VoxelType::Weapon: OnWeaponBurst.Raise(position); break;
        case VoxelType::Core: OnCoreDetonated.Raise(position); break;
        default: break;
    }
    if (direct) OnDirectHitBlast.Raise(position, type, spec);
}

}  // namespace Tessaron::Dynamics
