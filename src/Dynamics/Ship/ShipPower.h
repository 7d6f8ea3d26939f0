#pragma once
// A ship's energy: the pool that weapons, the shield and specials pay from, and the power
// ratio that says how well the Energy blocks keep up with the systems running right now.
// Each effective Energy block holds PoolPerBlock units, refills RegenPerBlock units a second
// at ratio 1 and runs two system units at full strength. Thrusters and guns load the ratio
// while in use; abilities load it through timed drains. Scooped Energy cubes first give back
// blocks lost since the round began (virtual blocks), then bonus blocks with an overcharge.
// "Now" is always the fixed-step clock.
#include <array>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class ShipPower : public Engine::Behaviour {
public:
    static constexpr float PoolPerBlock = 10.0f;
    static constexpr float RegenPerBlock = 1.0f;
    // Abilities price themselves in power units; one unit takes this much from the pool.
    static constexpr int PoolPerPowerUnit = 6;
    static constexpr int MaxDrains = 4;
    static constexpr int MaxBonusEnergy = 6;
    // Spending forgives a pool this far short of the cost, so a pool refilled to exactly the
    // cost in floats is not refused for a rounding crumb.
    static constexpr float SpendTolerance = 0.0001f;

    // Scene settings.
    float overchargeSeconds = 6.0f;      // added per bonus cube
    float maxOverchargeSeconds = 12.0f;  // how far ahead the overcharge may reach
    float overchargeMultiplier = 1.3f;

    // Nothing in the game listens to these; the interface polls the properties.
    Engine::Event<float> OnEnergySpent;     // cost, after a successful spend of a positive cost
    Engine::Event<bool> OnBrownoutChanged;  // browned out, when the ratio crosses 1 either way
    Engine::Event<> OnCoreLost;             // a recount found the Core gone
    Engine::Event<bool> OnEnergyAbsorbed;   // restored (true) or bonus (false)

    // Demand from flight, every fixed step; the ratio is recomputed only when it changes.
    void SetDemand(bool isThrusting, bool isFiring);
    bool CanAfford(float cost) const;
    bool TrySpend(float cost);
    // A timed load of `units` on the ratio. Ignored unless both are positive.
    void AddDrain(int units, float seconds);
    void PauseRegen(float seconds);
    // A scooped Energy cube: true when it gave back a lost block, false for a bonus block.
    bool AbsorbEnergyCube();
    // The ship's own Energy cube went back into its socket; the grid rebuild counts it.
    void NotifyEnergyReattached();
    // A carried-over ship's Energy count at its first round. Ignored when negative.
    void SetStartingEnergy(int count);
    void FillPool();

    // Properties.
    int EnergyCount() const { return energyCount; }
    int RestoredEnergy() const { return restoredEnergy; }
    int BonusEnergy() const { return bonusEnergy; }
    int EffectiveEnergy() const { return energyCount + restoredEnergy + bonusEnergy; }
    float PoolCapacity() const { return PoolPerBlock * static_cast<float>(EffectiveEnergy()); }
    float Pool() const { return pool; }
    float PoolFraction() const;
    float RegenPerSecond() const;
    int Capacity() const;
    int StartingEnergy() const { return startingEnergy < 0 ? 0 : startingEnergy; }
    int ThrusterSystems() const { return thrusterSystems; }
    int WeaponSystems() const { return weaponSystems; }
    int DrainUnits() const { return drainUnitsTotal; }
    int ActiveSystems() const;
    float PowerRatio() const { return powerRatio; }
    bool IsBrownedOut() const { return powerRatio < 1.0f; }
    bool HasCore() const { return hasCore; }
    bool IsOvercharged() const { return isOvercharged; }
    float OverchargeRemaining() const;
    float OverchargeMultiplier() const { return overchargeMultiplier; }
    float OverchargeSeconds() const { return overchargeSeconds; }
    void SetOverchargeSeconds(float seconds) { overchargeSeconds = seconds < 0.0f ? 0.0f : seconds; }
    float RegenPausedRemaining() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void Recount();
    void RecomputeRatio();
    void RefreshDrains();

    Engine::Handle<VoxelSystem::ShipVoxelBody> ship;
    Engine::EventToken rebuiltToken = 0;

    float pool = 0.0f;
    bool poolStarted = false;
    int energyCount = 0;
    int startingEnergy = -1;  // -1: not yet set
    int restoredEnergy = 0;
    int bonusEnergy = 0;
    bool isOvercharged = false;
    float overchargeUntil = 0.0f;
    int thrusterSystems = 0;
    int weaponSystems = 0;
    bool thrusting = false;
    bool firing = false;
    std::array<int, MaxDrains> drainUnits{};
    std::array<float, MaxDrains> drainUntil{};
    int drainUnitsTotal = 0;
    float powerRatio = 1.0f;
    bool hasCore = true;
    float regenPausedUntil = 0.0f;
};

}  // namespace Tessaron::Dynamics
