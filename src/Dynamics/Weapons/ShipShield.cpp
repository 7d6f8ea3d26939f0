/*
 * Keeps the shield's strength and price matched to the guns the ship still has, and turns a held
 * button into paid pulses. Each grid rebuild or change of primary recomputes the stored stats, and
 * the cost, pulse and cooldown of the next raise are read from them. The fixed step tries a raise
 * while the input is held; a successful one moves `readyAt` forward, and readiness, charge and
 * remaining seconds all follow from that one time.
 */
#include "Dynamics/Weapons/ShipShield.h"

#include <algorithm>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"

namespace Tessaron::Dynamics {

using namespace Engine;
using VoxelSystem::Armaments;

Event<ShipShield*> ShipShield::OnAnyRaised;

void ShipShield::ResetStatics() { OnAnyRaised.Clear(); }
TESSARON_BEFORE_SCENE(ShipShield::ResetStatics);

void ShipShield::Awake() {
    ship = GetComponent<VoxelSystem::ShipVoxelBody>();
    controller = GetComponent<ShipController>();
    barrier = GetComponent<EnergyShield>();
}

void ShipShield::OnEnable() {
    VoxelSystem::ShipVoxelBody* s = ship.Get();
    if (!s) return;
    rebuiltToken = s->OnGridRebuilt.Subscribe([this] { Recompute(); }, this);
    // A grid built before this component was enabled raised its event unheard, so the stats are
    // brought up to date here.
    if (s->Grid()) Recompute();
}

void ShipShield::OnDisable() {
    if (VoxelSystem::ShipVoxelBody* s = ship.Get()) s->OnGridRebuilt.Unsubscribe(&rebuiltToken);
    rebuiltToken = 0;
}

void ShipShield::SetPrimary(VoxelSystem::PrimaryWeapon weapon) {
    primary = weapon;
    const VoxelSystem::ShipVoxelBody* s = ship.Get();
    if (s && s->Grid()) Recompute();
}

void ShipShield::Recompute() {
    const VoxelSystem::ShipVoxelBody* s = ship.Get();
    if (!s || !s->Grid()) return;
    // `primary` keeps the equipped weapon and only the local value is swapped, so each rebuild
    // judges afresh from the equipped one.
    const VoxelSystem::PrimaryWeapon effective = Armaments::EffectivePrimary(primary, s->WorkingWeaponCount());
    weaponLoad = Armaments::WeaponLoad(s->Grid(), effective);
    stats = Armaments::ShieldFor(weaponLoad);
}

ShipPower* ShipShield::Power() const {
    const ShipController* c = controller.Get();
    return c ? c->Power() : nullptr;
}

EnergyShield* ShipShield::Barrier() const { return barrier.Get(); }

bool ShipShield::IsReady() const {
    const VoxelSystem::ShipVoxelBody* s = ship.Get();
    if (!s || s->IsDestroyed()) return false;
    if (Time::FixedTime() < readyAt) return false;
    // Without a power component there is no Core to feed the shield.
    const ShipPower* p = Power();
    if (!p || !p->HasCore()) return false;
    const EnergyShield* b = barrier.Get();
    return !(b && b->IsActive());
}

bool ShipShield::IsUp() const {
    const EnergyShield* b = barrier.Get();
    return b && b->IsActive() && !b->IsSurge();
}

float ShipShield::Charge() const {
    const float now = Time::FixedTime();
    if (now >= readyAt) return 1.0f;
    // With a cycle of 10 and 4 seconds left this gives 0.6. The floor of 0.001 keeps the division
    // defined for a zero cycle.
    return 1.0f - std::min((readyAt - now) / std::max(cycle, 0.001f), 1.0f);
}

float ShipShield::SecondsUntilReady() const { return std::max(readyAt - Time::FixedTime(), 0.0f); }

float ShipShield::EnergyCost() const {
    return static_cast<float>(stats.energyCost * ShipPower::PoolPerPowerUnit);
}

bool ShipShield::TryRaise() {
    if (!IsReady()) return false;
    ShipPower* p = Power();
    EnergyShield* b = barrier.Get();
    if (!p || !b) return false;
    const float cost = EnergyCost();
    if (!p->CanAfford(cost)) return false;
    // The shield may still refuse (a destroyed ship, a zero-length pulse): nothing is paid then.
    if (!b->ActivatePulse(stats.duration, stats.capacity)) return false;
    p->TrySpend(cost);
    cycle = stats.duration + stats.cooldown;
    // The wait is counted from the raise, not from the pulse's end: a 3-second pulse with a
    // 7-second cooldown can be raised again after 10 seconds.
    readyAt = Time::FixedTime() + cycle;
    p->AddDrain(stats.energyCost, stats.duration);
    ++activations;
    OnAnyRaised.Raise(this);
    return true;
}

void ShipShield::FixedUpdate() {
    const ShipController* c = controller.Get();
    // Holding the button raises again as soon as the ability is ready.
    if (c && c->CurrentInput().shield) TryRaise();
}

}  // namespace Tessaron::Dynamics
