#pragma once
// Turns a ship's destroyed blocks into explosions. Energy, Weapon and Core blocks always
// blast, whatever destroyed them, so losses can ripple through a ship: cells pop, weapons
// burst, a lost Core detonates. The block a shot struck directly blasts with a stronger
// variant for those three kinds; any other kind struck directly shows a flash-only burst
// tinted like the block.
//
// Only the two Weapon specs and burstBrighten keep values set on the component before it
// wakes: the Core and Energy blasts are part of the game's balance and are reset to their
// presets when it wakes.
#include "Dynamics/Weapons/BlastSpec.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class ShipReactor : public Engine::Behaviour {
public:
    // Settings.
    BlastSpec coreBlast = BlastSpec::CoreDefault();        // a Core lost other than by a direct hit
    BlastSpec energyPop = BlastSpec::EnergyDefault();      // an Energy block likewise
    BlastSpec weaponBurst = BlastSpec::WeaponDefault();    // a Weapon block likewise
    BlastSpec coreDirect = BlastSpec::CoreDirect();        // a Core struck directly
    BlastSpec energyDirect = BlastSpec::EnergyDirect();    // an Energy block struck directly
    BlastSpec weaponDirect = BlastSpec::WeaponDirect();    // a Weapon block struck directly
    float burstBrighten = 0.6f;  // how far a burst's colour moves toward full brightness, 0..1

    // World position of the block, raised after its blast.
    Engine::Event<Engine::Vec3> OnEnergyPopped;
    Engine::Event<Engine::Vec3> OnWeaponBurst;
    Engine::Event<Engine::Vec3> OnCoreDetonated;
    // After any blast of a directly struck block (after the event above for the three
    // reactor kinds), with the BlastSpec that was detonated.
    Engine::Event<Engine::Vec3, VoxelSystem::VoxelType, BlastSpec> OnDirectHitBlast;

    // The blast of a block of that type struck directly; `hullTint` colours the burst of a
    // hull block.
    BlastSpec DirectSpecFor(VoxelSystem::VoxelType type, Engine::Color hullTint) const;
    void Configure(const BlastSpec& core, const BlastSpec& energy, const BlastSpec& weapon);

    // A colour moved `amount` (clamped to 0..1) of the way toward the same hue at full
    // brightness, and as far toward opaque.
    static Engine::Color Brighten(Engine::Color color, float amount);

    BlastSpec CoreBlast() const { return coreBlast; }
    BlastSpec EnergyPop() const { return energyPop; }
    BlastSpec WeaponBurst() const { return weaponBurst; }
    BlastSpec CoreDirectBlast() const { return coreDirect; }
    BlastSpec EnergyDirectBlast() const { return energyDirect; }
    BlastSpec WeaponDirectBlast() const { return weaponDirect; }
    // True from the ship's first Core blast on; every round builds a new ship.
    bool CoreDetonated() const { return coreDetonated_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void HandleVoxelDestroyed(Engine::Vec3i cell, VoxelSystem::Voxel voxel);
    Engine::Color HullTintOf(VoxelSystem::VoxelType type) const;

    Engine::Handle<VoxelSystem::ShipVoxelBody> ship_;
    Engine::EventToken destroyedToken_ = 0;
    bool coreDetonated_ = false;
};

}  // namespace Tessaron::Dynamics
