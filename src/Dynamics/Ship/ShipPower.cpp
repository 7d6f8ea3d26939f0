/*
 * Keeps a ship's energy pool and the power ratio that tells how well its active systems are
 * supplied. Recount takes block counts from each rebuilt grid, while SetDemand, the drains and
 * scooped cubes change load or supply; all of them lead to RecomputeRatio, which stores the ratio
 * and announces a brownout starting or ending. FixedUpdate refills the pool at a rate tied to that
 * ratio, then ends drains and the overcharge when they run out. TrySpend takes energy from the
 * pool without touching the ratio.
 */
#include "Dynamics/Ship/ShipPower.h"

#include <algorithm>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "VoxelSystem/PowerBudget.h"

namespace Tessaron::Dynamics {

using namespace Engine;
using VoxelSystem::PowerBudget;
using VoxelSystem::ShipVoxelBody;

namespace {
// All deadlines here are set and compared in fixed-step time, the clock of FixedUpdate.
float Now() { return Time::FixedTime(); }
}  // namespace

// ----- lifecycle -----

void ShipPower::Awake() { ship = GetComponent<ShipVoxelBody>(); }

void ShipPower::OnEnable() {
    if (ShipVoxelBody* s = ship.Get()) {
        rebuiltToken = s->OnGridRebuilt.Subscribe([this] { Recount(); }, this);
        // The grid may have been built before this subscription, so it is counted now instead of
        // at the next rebuild.
        if (s->Grid()) Recount();
    }
}

void ShipPower::OnDisable() {
    if (ShipVoxelBody* s = ship.Get()) s->OnGridRebuilt.Unsubscribe(&rebuiltToken);
    rebuiltToken = 0;
}

void ShipPower::FixedUpdate() {
    const float now = Now();
    const float capacity = PoolCapacity();
    if (pool < capacity && now >= regenPausedUntil)
        pool = std::min(capacity, pool + RegenPerSecond() * Time::FixedDeltaTime());
    // Runs only while a drain is counted, to let expired ones go.
    if (drainUnitsTotal > 0) RefreshDrains();
    if (isOvercharged && now >= overchargeUntil) {
        // Cleared before the recount, or the multiplier would be applied once more.
        isOvercharged = false;
        RecomputeRatio();
    }
}

// ----- the ratio -----

void ShipPower::RecomputeRatio() {
    const float old = powerRatio;
    float ratio = PowerBudget::Ratio(EffectiveEnergy(), ActiveSystems(), hasCore);
    if (isOvercharged) ratio *= overchargeMultiplier;
    powerRatio = ratio;
    const bool wasBrownedOut = old < 1.0f;
    const bool brownedOut = ratio < 1.0f;
    // Raised only when the ratio crosses 1: from 1 to 0.8 reports true, from 0.8 to 0.6 nothing.
    // An overcharge can lift a ship out of a brownout, as 0.8 times 1.5 is 1.2.
    if (wasBrownedOut != brownedOut) OnBrownoutChanged.Raise(brownedOut);
}

void ShipPower::SetDemand(bool isThrusting, bool isFiring) {
    // Repeating the same demand costs nothing, so it can be reported every step.
    if (isThrusting == thrusting && isFiring == firing) return;
    thrusting = isThrusting;
    firing = isFiring;
    RecomputeRatio();
}

int ShipPower::ActiveSystems() const {
    // Idle systems draw nothing, but drains always count: 3 thruster systems thrusting, 2 weapon
    // systems at rest and a drain of 1 give 4.
    return (thrusting ? thrusterSystems : 0) + (firing ? weaponSystems : 0) + drainUnitsTotal;
}

// ----- the grid -----

void ShipPower::Recount() {
    ShipVoxelBody* s = ship.Get();
    const VoxelSystem::VoxelGrid* grid = s ? s->Grid() : nullptr;
    if (!grid) return;

    energyCount = PowerBudget::EnergyCount(*grid);
    // Negative means not yet set, so a value given earlier through SetStartingEnergy is kept.
    if (startingEnergy < 0) startingEnergy = energyCount;
    thrusterSystems = PowerBudget::ThrusterSystems(*grid);
    weaponSystems = PowerBudget::WeaponSystems(*grid);

    // A new ship launches with a full pool. Afterwards a lost Energy block takes its share of
    // the pool with it, while a gained one only raises the ceiling the pool refills to.
    const bool counted = poolStarted;
    if (!poolStarted) {
        poolStarted = true;
        pool = PoolCapacity();
    } else {
        // With 80 in the pool, a ceiling falling from 100 to 75 leaves 75; with 40 in it, 40
        // stays.
        pool = std::min(pool, PoolCapacity());
    }

    const bool hadCore = hasCore;
    hasCore = PowerBudget::HasCore(*grid);
    // Comes before the event below, so listeners to OnCoreLost already read the ratio without a
    // Core.
    RecomputeRatio();
    // Only a Core that an earlier count saw can be lost: a ship built without one never
    // had a Core to lose, even though HasCore reads true before the first count.
    if (counted && hadCore && !hasCore) OnCoreLost.Raise();
}

// ----- spending -----

bool ShipPower::CanAfford(float cost) const { return cost <= 0.0f || pool >= cost - SpendTolerance; }

bool ShipPower::TrySpend(float cost) {
    if (cost <= 0.0f) return true;
    // The tolerance lets a cost pass that the pool misses only by rounding, and the max below
    // keeps the pool from going negative. A refused cost takes nothing and raises nothing.
    if (pool < cost - SpendTolerance) return false;
    pool = std::max(pool - cost, 0.0f);
    OnEnergySpent.Raise(cost);
    return true;
}

void ShipPower::FillPool() { pool = PoolCapacity(); }

// ----- drains and pauses -----

void ShipPower::AddDrain(int units, float seconds) {
    if (units <= 0 || seconds <= 0.0f) return;
    int slot = -1;
    for (int i = 0; i < MaxDrains; ++i) {
        // Zero units mark a free slot.
        if (drainUnits[static_cast<size_t>(i)] == 0) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        // Every slot is busy: the load that would end first gives way.
        slot = 0;
        for (int i = 1; i < MaxDrains; ++i)
            if (drainUntil[static_cast<size_t>(i)] < drainUntil[static_cast<size_t>(slot)]) slot = i;
    }
    drainUnits[static_cast<size_t>(slot)] = units;
    drainUntil[static_cast<size_t>(slot)] = Now() + seconds;
    RefreshDrains();
}

void ShipPower::RefreshDrains() {
    const float now = Now();
    int total = 0;
    for (size_t i = 0; i < drainUnits.size(); ++i) {
        if (drainUnits[i] > 0 && now >= drainUntil[i]) drainUnits[i] = 0;
        total += drainUnits[i];
    }
    // A drain replaced by one of equal units leaves the total, and so the ratio, as it was.
    if (total != drainUnitsTotal) {
        drainUnitsTotal = total;
        RecomputeRatio();
    }
}

void ShipPower::PauseRegen(float seconds) {
    if (seconds <= 0.0f) return;
    // Pauses overlap instead of adding up: a pause until 12 s is not shortened by one that ends at
    // 11 s.
    regenPausedUntil = std::max(regenPausedUntil, Now() + seconds);
}

// ----- scooped energy -----

bool ShipPower::AbsorbEnergyCube() {
    // Lost blocks are made good first. With 6 at the start, 4 on the hull and 1 restored, 5 is
    // below 6 and the cube restores; the next one finds 6 and counts as a bonus.
    const bool restored = energyCount + restoredEnergy < StartingEnergy();
    if (restored) {
        restoredEnergy += 1;
    } else {
        // At the bonus cap a cube still feeds the overcharge.
        if (bonusEnergy < MaxBonusEnergy) bonusEnergy += 1;
        const float now = Now();
        const float base = isOvercharged ? overchargeUntil : now;
        // Cubes extend a running overcharge up to a cap measured from now: at 5 s a cube and a cap
        // of 12 s, a cube taken with 9 s left gives 12, not 14.
        overchargeUntil = std::min(base + overchargeSeconds, now + maxOverchargeSeconds);
        isOvercharged = overchargeUntil > now;
    }
    RecomputeRatio();
    OnEnergyAbsorbed.Raise(restored);
    return restored;
}

// Only raises the notice; no count or ratio changes here.
void ShipPower::NotifyEnergyReattached() { OnEnergyAbsorbed.Raise(true); }

void ShipPower::SetStartingEnergy(int count) {
    if (count < 0) return;
    startingEnergy = count;
}

// ----- derived values -----

float ShipPower::PoolFraction() const {
    const float capacity = PoolCapacity();
    if (capacity <= 0.0f) return 0.0f;
    return std::clamp(pool / capacity, 0.0f, 1.0f);
}

float ShipPower::RegenPerSecond() const {
    // A starved ship also refills more slowly, at half speed for a ratio of 0.5, and an overcharge
    // speeds it up. Without a Core the pool does not refill.
    return hasCore ? powerRatio * RegenPerBlock * static_cast<float>(EffectiveEnergy()) : 0.0f;
}

int ShipPower::Capacity() const { return PowerBudget::Capacity(EffectiveEnergy()); }

float ShipPower::OverchargeRemaining() const {
    // The flag is cleared only in FixedUpdate, so the remaining time is held at 0 in between.
    return isOvercharged ? std::max(overchargeUntil - Now(), 0.0f) : 0.0f;
}

float ShipPower::RegenPausedRemaining() const { return std::max(regenPausedUntil - Now(), 0.0f); }

}  // namespace Tessaron::Dynamics
