/*
 * Turns the exposed weapon stacks of the ship's grid into muzzles and fires them together as one
 * volley. A grid rebuild or change of primary recounts the muzzles and settles which weapon is in
 * effect; the per-depth rules then derive each bolt from that weapon's stats and the stack's
 * depth. The fixed step fills a charge at the pace of the power ratio and fires once it is full
 * and the pool can pay. Shots that carry shrapnel are remembered and burst when the trigger is let
 * go.
 */
#include "Dynamics/Weapons/ShipWeapons.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::Dynamics {

using namespace Engine;
using VoxelSystem::Armaments;
using VoxelSystem::PrimaryWeapon;
using VoxelSystem::ShipVoxelBody;

// ----- per-depth rules -----

float ShipWeapons::StackScale(int depth, float k) {
    // Linear growth from the second voxel on: k = 0.1 gives 1.3 at depth 4, and depth 1 or less
    // gives 1.
    return 1.0f + k * static_cast<float>(std::max(depth - 1, 0));
}

float ShipWeapons::DiminishingScale(int depth, float step, float decay) {
    float scale = 1.0f;
    float term = step;
    for (int i = 1; i < depth; ++i) {
        scale += term;
        term *= decay;
    }
    return scale;
}

float ShipWeapons::LapFreeRange() {
    const Vec2 half = ToroidalWrap::ArenaHalfExtents();
    // Ten units less than the arena's shorter side, so a wrapping bolt flying straight along an
    // axis ends before it comes round to where it was fired. Half extents of 60 and 40 give 70.
    return 2.0f * std::min(half.x, half.y) - 10.0f;
}

float ShipWeapons::RangeFor(float rangeScale) {
    const float wanted = rangeScale > 0.0f ? BoltRange * rangeScale : BoltRange;
    // The cap applies to every weapon, so a large range scale stops having an effect in a small
    // arena.
    return std::min(wanted, LapFreeRange());
}

float ShipWeapons::DamageFor(int depth) const {
    return damage * DiminishingScale(depth, damagePerExtraVoxel, damageDecay) * primaryStats.damage;
}

float ShipWeapons::CooldownFor(int depth) const {
    return primaryStats.cooldown * cooldown * StackScale(depth, cooldownPerExtraVoxel);
}

float ShipWeapons::MuzzleSpeedFor(int depth) const {
    return primaryStats.speed * muzzleSpeed * StackScale(depth, speedPerExtraVoxel);
}

float ShipWeapons::RadiusFor(int depth) const {
    return primaryStats.radius * projectileRadius * StackScale(depth, sizePerExtraVoxel);
}

float ShipWeapons::VisualScaleFor(int depth) const {
    return primaryStats.radius * StackScale(depth, visualPerExtraVoxel);
}

float ShipWeapons::RecoilFor(int depth) const { return recoilImpulse * static_cast<float>(std::max(depth, 1)); }

float ShipWeapons::EnergyCostFor(int depth) const {
    const float bolts = static_cast<float>(std::max(primaryStats.bolts, 1));
    // Dividing by the base damage cancels it out, so the price follows only the stack and weapon
    // factors: 2 energy per shot, a stack scale of 1.5, a weapon factor of 1 and 3 bolts cost 9.
    // The price never drops below 0.25 per muzzle.
    return std::max(0.25f, energyPerShot * DamageFor(depth) / std::max(damage, 0.0001f) * bolts);
}

ProjectileSpec ShipWeapons::SpecFor(int depth) const {
    const float e = static_cast<float>(std::max(depth - 1, 0));
    ProjectileSpec s;
    s.damage = DamageFor(depth);
    s.splashFraction = splashFraction;
    s.lifetime = std::max(projectileLifetime * primaryStats.lifetime, BoltSafetySeconds);
    s.range = RangeFor(primaryStats.rangeScale);
    s.selfHitGrace = selfHitGrace;
    s.radius = RadiusFor(depth);
    s.visualScale = primaryStats.radius * (1.0f + visualPerExtraVoxel * e);
    s.impactImpulse = impactImpulse * (1.0f + impactPerExtraVoxel * e);
    s.brightness = primaryStats.brightness * (1.0f + brightnessPerExtraVoxel * e);
    s.stackDepth = depth;
    s.fromUfo = false;
    s.homing = 0.0f;
    s.shrapnel = primaryStats.shrapnel;
    // The burst is a property of the weapon kind: the base damage, not the stack's.
    s.shrapnelDamage = primaryStats.shrapnelDamage * damage;
    s.burstDamage = primaryStats.burstDamage * damage;
    s.burstRadius = primaryStats.burstRadius;
    s.hitPoints = 0.0f;
    s.wrapsArena = true;
    return s;
}

// ----- properties -----

float ShipWeapons::EffectiveCooldown() const {
    // The stored value is 0 while no stack is exposed; the cooldown of a single-voxel stack then
    // stands in.
    return effectiveCooldown > 0.0f ? effectiveCooldown : cooldown * primaryStats.cooldown;
}

float ShipWeapons::VolleyCost() const {
    float cost = 0.0f;
    for (const Muzzle& m : muzzles) cost += EnergyCostFor(m.depth);
    return cost;
}

int ShipWeapons::GetMuzzleDepth(int index) const {
    if (index < 0 || index >= MuzzleCount()) return 0;
    return muzzles[static_cast<size_t>(index)].depth;
}

Vec3 ShipWeapons::GetMuzzleLocalPosition(int index) const {
    if (index < 0 || index >= MuzzleCount()) return Vec3(0.0f);
    return muzzles[static_cast<size_t>(index)].localPosition;
}

// ----- lifecycle -----

void ShipWeapons::Awake() {
    ship = GetComponent<ShipVoxelBody>();
    controller = GetComponent<ShipController>();
}

void ShipWeapons::OnEnable() {
    if (ShipVoxelBody* s = ship.Get()) {
        rebuiltToken = s->OnGridRebuilt.Subscribe([this] { RecountMuzzles(); }, this);
        if (s->Grid()) RecountMuzzles();
    }
}

void ShipWeapons::OnDisable() {
    if (ShipVoxelBody* s = ship.Get()) s->OnGridRebuilt.Unsubscribe(&rebuiltToken);
    rebuiltToken = 0;
}

void ShipWeapons::SetPrimary(PrimaryWeapon weapon) {
    primary = weapon;
    // Taken as active at once, though the recount below may replace it straight away if the
    // working guns call for another weapon.
    activePrimary = weapon;
    primaryStats = Armaments::Primary(weapon);
    ShipVoxelBody* s = ship.Get();
    if (s && s->Grid()) RecountMuzzles();
}

void ShipWeapons::RecountMuzzles() {
    ShipVoxelBody* s = ship.Get();
    const VoxelSystem::VoxelGrid* grid = s ? s->Grid() : nullptr;
    if (!grid) return;
    muzzles.clear();

    // A pass of its own, because the weapon in effect must be known before any cooldown or radius
    // is worked out from its stats. Depths are summed, not stacks: exposed stacks of 3 and 2 count
    // as 5.
    int working = 0;
    for (const VoxelSystem::WeaponStack& stack : grid->WeaponStacks())
        if (stack.exposed) working += stack.depth;
    const PrimaryWeapon effective = Armaments::EffectivePrimary(primary, working);
    if (effective != activePrimary) {
        // Orbs of the weapon being given up burst before its stats go.
        if (!held.empty()) DetonateHeld();
        activePrimary = effective;
        primaryStats = Armaments::Primary(effective);
    }

    effectiveCooldown = 0.0f;
    for (const VoxelSystem::WeaponStack& stack : grid->WeaponStacks()) {
        if (!stack.exposed) continue;
        // All muzzles fire together, so the slowest stack sets the pace: cooldowns of 0.3 and 0.45
        // give 0.45.
        effectiveCooldown = std::max(effectiveCooldown, CooldownFor(stack.depth));
        // Just clear of the front face, so the bolt does not start inside its own gun.
        const float ahead = s->VoxelSize() * 0.5f + RadiusFor(stack.depth) + 0.02f;
        muzzles.push_back(Muzzle{s->CellToLocal(stack.frontCell) + ShipVoxelBody::LocalForward * ahead, stack.depth});
    }
}

// ----- the fixed step -----

void ShipWeapons::FixedUpdate() {
    ShipController* c = controller.Get();
    ShipPower* power = c ? c->Power() : nullptr;
    const float ratio = power ? power->PowerRatio() : 1.0f;

    // The charge is a share of the cooldown, not a time, so a cooldown that changes midway keeps
    // the progress made. At ratio 0.5, a step of 0.02 and a cooldown of 0.2, each step adds 0.05
    // and a volley takes 0.4 seconds, twice the cooldown.
    if (fireCharge < 1.0f)
        fireCharge = std::min(1.0f, fireCharge + ratio * Time::FixedDeltaTime() / std::max(EffectiveCooldown(), 0.0001f));

    const bool fire = c && c->CurrentInput().fire;
    // Runs ahead of the firing checks, so letting go bursts the orbs even when the ship could not
    // fire. A missing controller counts as letting go.
    if (!held.empty() && !fire) DetonateHeld();

    starved = false;
    ShipVoxelBody* s = ship.Get();
    // Written as a negated comparison so that a ratio that is not a number also blocks firing.
    // Without a power component the ratio is 1 and the volley is free.
    if (!fire || muzzles.empty() || !s || s->IsDestroyed() || fireCharge < 1.0f || !(ratio > 0.0f)) return;
    // The charge stays full, so the volley leaves as soon as the pool can pay it whole.
    if (power && !power->TrySpend(VolleyCost())) {
        starved = true;
        return;
    }
    fireCharge = 0.0f;
    ++shotsSpent;
    FireVolley();
}

void ShipWeapons::FireVolley() {
    ShipVoxelBody* s = ship.Get();
    RigidBody* b = s ? s->Body() : nullptr;
    if (!b) return;
    ProjectilePool* pool = ProjectilePool::GetOrCreate();
    const Quat rotation = b->Rotation();
    const Vec3 position = b->Position();
    const Vec3 forward = rotation * Vec3(0.0f, 1.0f, 0.0f);
    const Vec3 right = rotation * Vec3(1.0f, 0.0f, 0.0f);

    for (const Muzzle& muzzle : muzzles) {
        const Vec3 m = position + rotation * muzzle.localPosition;
        const ProjectileSpec spec = SpecFor(muzzle.depth);
        // The same floor of one bolt as in EnergyCostFor; the two must agree, or the price would
        // not match what is fired.
        const int n = std::max(primaryStats.bolts, 1);
        const float speed = MuzzleSpeedFor(muzzle.depth);
        for (int i = 0; i < n; ++i) {
            // Centres the row on the muzzle: two bolts sit at -0.5 and 0.5 spacings, three at -1,
            // 0 and 1.
            const float offset = BoltSpacing * (static_cast<float>(i) - static_cast<float>(n - 1) * 0.5f);
            // The ship's own velocity is not added: bolts leave at the same speed whatever the ship does.
            Projectile* shot = pool->Fire(s, m + right * offset, forward * speed, spec);
            // Keeps slot and launch id instead of the pointer, because the pool reuses its
            // projectiles and a stale pointer could mean a later shot.
            if (shot && spec.shrapnel > 0) held.push_back(LiveShot{pool, shot->Slot(), shot->LaunchId()});
        }
        const float recoil = RecoilFor(muzzle.depth);
        // One kick per muzzle, however many bolts it fired. It acts at the muzzle, so a gun off
        // the centre line also turns the ship.
        if (recoil > 0.0f) b->AddForceAtPosition(-forward * recoil, m, ForceMode::Impulse);
        OnFired.Raise(m, forward);
        OnStackFired.Raise(m, forward, muzzle.depth);
    }
}

// ----- held shots -----

Projectile* ShipWeapons::HeldShot(const LiveShot& entry) {
    const ProjectilePool* pool = entry.pool.Get();
    return pool ? pool->Find(entry.slot, entry.launchId) : nullptr;
}

int ShipWeapons::DetonateHeld() {
    // Taken out first: a burst may fire shrapnel that ends other shots, never touching this list.
    std::vector<LiveShot> entries;
    entries.swap(held);
    int count = 0;
    for (const LiveShot& entry : entries) {
        Projectile* shot = HeldShot(entry);
        // Shots that ended on their own are no longer found; they are skipped and left out of the
        // count.
        if (!shot) continue;
        shot->Detonate();
        ++count;
    }
    return count;
}

float ShipWeapons::NearestHeldShotDistance(Vec2 point) const {
    // Stays at the largest float when no held shot is alive, so a caller's test for "near enough"
    // simply fails.
    float best = std::numeric_limits<float>::max();
    const Vec2 half = ToroidalWrap::ArenaHalfExtents();
    for (const LiveShot& entry : held) {
        const Projectile* shot = HeldShot(entry);
        if (!shot) continue;
        const Vec3 at = shot->Position();
        const Vec3 d = ToroidalWrap::ShortestDelta(at, Vec3(point, 0.0f), half);
        best = std::min(best, std::sqrt(d.x * d.x + d.y * d.y));
    }
    return best;
}

}  // namespace Tessaron::Dynamics
