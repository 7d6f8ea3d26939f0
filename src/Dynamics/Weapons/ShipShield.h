#pragma once
// The pilot's shield button. On the shield input it raises the ship's EnergyShield as a timed
// pulse of limited capacity, pays for it from the energy pool, loads the power ratio with a
// drain while the pulse lasts, then waits out a cooldown. The pulse's strength, length, price
// and recharge follow the ship's armament: the lighter its working guns, the stronger, longer,
// cheaper and quicker the shield, so a ship that loses guns in battle shields better.
// "Now" is always the fixed-step clock.
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"
#include "VoxelSystem/Armaments.h"

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class EnergyShield;
class ShipController;
class ShipPower;

class ShipShield : public Engine::Behaviour {
public:
    // After every successful raise. Nothing in the game listens yet.
    static Engine::Event<ShipShield*> OnAnyRaised;
    static void ResetStatics();

    // The equipped primary weapon; the stats follow it once the ship has a grid.
    void SetPrimary(VoxelSystem::PrimaryWeapon weapon);
    // Raises the pulse when ready and paid for. The component calls it on the shield input.
    bool TryRaise();

    // Not on a destroyed ship, not before the cooldown ends, not without a Core, and not
    // while the shield is up in either way.
    bool IsReady() const;
    // The pulse this ability raises is up (a scoop surge does not count).
    bool IsUp() const;
    // 0 right after a raise, rising evenly to 1 when ready by time.
    float Charge() const;
    float SecondsUntilReady() const;
    // Pool units a raise takes.
    float EnergyCost() const;

    const VoxelSystem::ShieldStats& Stats() const { return stats; }
    VoxelSystem::PrimaryWeapon Primary() const { return primary; }
    EnergyShield* Barrier() const;
    float WeaponLoad() const { return weaponLoad; }
    int Activations() const { return activations; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void Recompute();
    ShipPower* Power() const;

    Engine::Handle<VoxelSystem::ShipVoxelBody> ship;
    Engine::Handle<ShipController> controller;
    Engine::Handle<EnergyShield> barrier;
    Engine::EventToken rebuiltToken = 0;

    VoxelSystem::PrimaryWeapon primary = VoxelSystem::PrimaryWeapon::Blaster;
    VoxelSystem::ShieldStats stats = VoxelSystem::Armaments::ShieldFor(0.0f);
    float readyAt = 0.0f;
    float cycle = 1.0f;  // duration + cooldown of the last raise
    float weaponLoad = 0.0f;
    int activations = 0;
};

}  // namespace Tessaron::Dynamics
