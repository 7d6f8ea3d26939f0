/*
 * Runs a ship's special from the held input to its effect on the arena. The fixed step calls
 * TryUse, which gates on readiness and energy, lets Perform pick the ability, and only then
 * charges for it. Missiles, drones and the blink ask ResolveTarget for an enemy, while the pulse
 * works on everything near the ship. The hull radius measured at each grid rebuild is shared by
 * all abilities as clearance around the ship, and the equipped stats entry supplies their damage,
 * range and cooldown.
 */
#include "Dynamics/Weapons/ShipSpecial.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Services/MatchView.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/MiniDrone.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ProjectileSpec.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"

namespace Tessaron::Dynamics {

using namespace Engine;
using VoxelSystem::Armaments;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::SpecialAbility;

Event<ShipSpecial*, SpecialAbility, Vec3> ShipSpecial::OnAnyUsed;

namespace {

void ResetShipSpecials() { ShipSpecial::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetShipSpecials);

constexpr Vec3 WorldUp{0.0f, 1.0f, 0.0f};

// Ignores both z and the arena's wrap, and stays squared so that callers compare it with a squared
// radius and need no root.
float PlanarDistanceSqr(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Measures across an arena edge when that is shorter: with a half width of 50, x = -48 and x = 48
// are 4 apart, not 96.
float WrappedDistanceSqr(Vec3 a, Vec3 b, Vec2 half) {
    const Vec3 d = ToroidalWrap::ShortestDelta(a, b, half);
    return d.x * d.x + d.y * d.y;
}

bool Flying(const ShipVoxelBody* ship) {
    return ship && !ship->IsDestroyed() && ship->gameObject().ActiveInHierarchy();
}

// The shared part of both missiles; each sets what differs.
ProjectileSpec MissileSpec(float damage) {
    ProjectileSpec spec;
    spec.damage = damage;
    spec.splashFraction = ShipSpecial::MissileSplash;
    // Neither time nor range limits a missile, so its flight ends only through something else,
    // such as a hit or being shot down.
    spec.lifetime = std::numeric_limits<float>::infinity();
    spec.range = 0.0f;
    spec.fromUfo = false;
    spec.homing = ShipSpecial::TrackerTurnRate;
    spec.shrapnel = 0;
    spec.shrapnelDamage = 0.0f;
    spec.burstDamage = 0.0f;
    spec.burstRadius = 0.0f;
    spec.wrapsArena = true;
    return spec;
}

}  // namespace

void ShipSpecial::ResetStatics() { OnAnyUsed.Clear(); }

// ----- lifecycle -----

void ShipSpecial::Awake() {
    voxelBody = GetComponent<ShipVoxelBody>();
    controller = GetComponent<ShipController>();
}

void ShipSpecial::OnEnable() {
    if (ShipVoxelBody* ship = voxelBody.Get()) {
        rebuiltToken = ship->OnGridRebuilt.Subscribe([this] { MeasureHull(); }, this);
        if (ship->Grid()) MeasureHull();
    }
}

void ShipSpecial::OnDisable() {
    if (ShipVoxelBody* ship = voxelBody.Get()) ship->OnGridRebuilt.Unsubscribe(&rebuiltToken);
    rebuiltToken = 0;
}

void ShipSpecial::FixedUpdate() {
    // A controller that was missing at Awake is looked for again each step until one is found.
    if (!controller) controller = GetComponent<ShipController>();
    if (controller && controller->CurrentInput().special) TryUse();
}

// Takes half the diagonal of the grid's width and height, so the radius covers the hull's corners
// at every heading: 6 by 8 cells give 5 cells, times the voxel size. Depth along z plays no part.
// Without a grid the last radius stays, which is 1 before the first measurement.
void ShipSpecial::MeasureHull() {
    const ShipVoxelBody* ship = voxelBody.Get();
    const VoxelSystem::VoxelGrid* grid = ship ? ship->Grid() : nullptr;
    if (!grid) return;
    const Vec3i size = grid->size;
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    hullRadius = std::sqrt(w * w + h * h) * 0.5f * ship->VoxelSize();
}

// ----- readiness -----

void ShipSpecial::SetAbility(SpecialAbility special) {
    ability = special;
    // Must change together with `ability`: Perform chooses the action by one and reads its numbers
    // through the other. The pointer starts on the entry for None, so it can be read before
    // anything is equipped.
    stats = &Armaments::Special(special);
    readyAt = 0.0f;
}

void ShipSpecial::SetTarget(ShipVoxelBody* enemy) { target = enemy; }

// Prefers the controller's power component and falls back to one on this object, so a special can
// also be paid for without a controller.
ShipPower* ShipSpecial::Power() const {
    if (controller) {
        if (ShipPower* p = controller->Power()) return p;
    }
    return GetComponent<ShipPower>();
}

float ShipSpecial::EnergyCost() const {
    return static_cast<float>(stats->energyCost * ShipPower::PoolPerPowerUnit);
}

bool ShipSpecial::IsReady() const {
    if (ability == SpecialAbility::None) return false;
    const ShipVoxelBody* ship = voxelBody.Get();
    if (!ship || ship->IsDestroyed()) return false;
    if (Time::FixedTime() < readyAt) return false;
    const ShipPower* power = Power();
    // A ship without a power component is never ready, which is why TryUse can use the pointer
    // from Power() without a check.
    return power && power->HasCore();
}

float ShipSpecial::Charge() const {
    if (ability == SpecialAbility::None) return 0.0f;
    const float now = Time::FixedTime();
    if (now >= readyAt) return 1.0f;
    // With a cooldown of 8 and 2 seconds left this gives 0.75. The floor keeps a zero cooldown
    // from dividing by zero.
    return 1.0f - std::min((readyAt - now) / std::max(stats->cooldown, 0.001f), 1.0f);
}

// ----- use -----

bool ShipSpecial::TryUse() {
    if (!IsReady()) return false;
    ShipPower* power = Power();
    const float cost = EnergyCost();
    if (!power->CanAfford(cost)) return false;

    ShipVoxelBody* ship = voxelBody.Get();
    const Vec3 centre = ship->Body() ? ship->Body()->WorldCenterOfMass() : transform().Position();
    // The ship's nose points along its local up axis, since flight takes place in the x-y plane.
    const Vec3 forward = transform().Up();
    // Copied before the ability runs, so both events name the one that was used even if another is
    // equipped meanwhile.
    const SpecialAbility used = ability;
    if (!Perform(centre, forward)) return false;

    // Payment, cooldown and drain wait until Perform has succeeded, and come before the events, so
    // a listener already sees the special paid for and cooling down.
    power->TrySpend(cost);
    readyAt = Time::FixedTime() + stats->cooldown;
    power->AddDrain(stats->energyCost, stats->drawSeconds);

    ++uses;
    OnUsed.Raise(used, centre);
    OnAnyUsed.Raise(this, used, centre);
    return true;
}

bool ShipSpecial::Perform(Vec3 centre, Vec3 forward) {
    // Start distance from the centre of mass: a hull radius of 2.7 puts a missile 3 units out,
    // ahead or behind.
    const float gap = hullRadius + MuzzleGap;
    switch (ability) {
        case SpecialAbility::RearMissile: {
            ProjectileSpec spec = MissileSpec(stats->damage);
            spec.selfHitGrace = 0.4f;
            spec.radius = 0.16f;
            spec.visualScale = 1.3f;
            spec.impactImpulse = 0.7f;
            spec.brightness = 1.3f;
            spec.stackDepth = 1;
            spec.hitPoints = 4.0f;
            FireMissile(centre - forward * gap, -forward * MissileSpeed, spec);
            return true;
        }
        case SpecialAbility::TrackerMissile: {
            ProjectileSpec spec = MissileSpec(stats->damage);
            spec.selfHitGrace = 0.5f;
            spec.radius = 0.18f;
            spec.visualScale = 1.5f;
            spec.impactImpulse = 0.9f;
            spec.brightness = 1.5f;
            spec.stackDepth = 2;
            spec.hitPoints = 8.0f;
            FireMissile(centre + forward * gap, forward * TrackerSpeed, spec);
            return true;
        }
        // This and the next two cases count as used whatever they achieve, so a pulse that finds
        // nothing to clear still costs its full price.
        case SpecialAbility::MicroBlink: Blink(forward); return true;
        case SpecialAbility::AegisPulse: AegisPulse(centre); return true;
        case SpecialAbility::MiniDrones: LaunchDrones(centre); return true;
        case SpecialAbility::None:
        default: return false;
    }
}

ShipVoxelBody* ShipSpecial::ResolveTarget() const {
    ShipVoxelBody* set = target.Get();
    // A set target that is not flying is passed over but not forgotten; it is chosen again if it
    // flies later.
    if (Flying(set)) return set;
    const MatchView* match = MatchView::Current();
    if (!match) return nullptr;
    const ShipVoxelBody* self = voxelBody.Get();
    const Vec3 here = transform().Position();
    const Vec2 half = ToroidalWrap::ArenaHalfExtents();
    ShipVoxelBody* nearest = nullptr;
    float best = 0.0f;
    for (const Handle<ShipVoxelBody>& entry : match->Ships()) {
        ShipVoxelBody* ship = entry.Get();
        if (!ship || ship == self || ship->IsDestroyed()) continue;
        const float d = WrappedDistanceSqr(here, ship->transform().Position(), half);
        if (!nearest || d < best) {
            nearest = ship;
            best = d;
        }
    }
    return nearest;
}

void ShipSpecial::FireMissile(Vec3 at, Vec3 velocity, const ProjectileSpec& spec) {
    Projectile* shot = ProjectilePool::GetOrCreate()->Fire(voxelBody.Get(), at, velocity, spec);
    ShipVoxelBody* foe = ResolveTarget();
    // The target is handed over after launch. With no foe, or one without a body, the missile
    // still flies, only with nothing to home on.
    if (shot && foe && foe->Body()) shot->SetTarget(foe->Body());
}

Vec3 ShipSpecial::ShipVelocity() const {
    const ShipVoxelBody* ship = voxelBody.Get();
    return ship && ship->Body() ? ship->Body()->LinearVelocity() : Vec3(0.0f);
}

// ----- the blink -----

Vec3 ShipSpecial::BlinkDestination(Vec3 from, Vec3 forward, float distance, Vec3 planetCentre, float keepOut,
                                   Vec2 halfExtents) {
    Vec3 p = from + forward * distance;
    if (keepOut > 0.0f) {
        // The point moves on unwrapped while a wrapped copy is tested, so the path stays straight
        // across an edge. Flying along x from 0 with distance 10, and a planet at 12 with keep-out
        // 5, the points 10 to 16 fail and 17 is taken after seven steps, as lying exactly on the
        // circle is allowed.
        for (int step = 0; step < BlinkForwardSteps; ++step) {
            const Vec3 wrapped = ToroidalWrap::WrapPosition(p, halfExtents);
            if (PlanarDistanceSqr(wrapped, planetCentre) >= keepOut * keepOut) break;
            p += forward;
        }
    }
    Vec3 result = ToroidalWrap::WrapPosition(p, halfExtents);
    // Keeps the ship at its own depth whatever the stepping and wrapping did to z.
    result.z = from.z;
    return result;
}

Vec3 ShipSpecial::RandomBlinkDestination(Vec3 from, Vec3 forward, float minDistance, Vec3 planetCentre,
                                         float keepOut, Vec2 halfExtents, std::optional<Vec3> enemy,
                                         float enemyClear, const std::function<float()>& random01) {
    for (int attempt = 0; attempt < BlinkTries; ++attempt) {
        // The two draws are separate statements because C++ leaves the order of evaluating
        // constructor arguments open, and machines sharing a seed must give the same draw to the
        // same axis. A rejected try has used up its two draws as well, so the number of tries
        // decides where the generator stands afterwards.
        const float a = random01();
        const float b = random01();
        // Maps 0..1 onto the whole arena width: a draw of 0.75 with a half extent of 40 lands at
        // 20.
        const Vec3 candidate(halfExtents.x * (2.0f * a - 1.0f), halfExtents.y * (2.0f * b - 1.0f), from.z);
        if (WrappedDistanceSqr(from, candidate, halfExtents) < minDistance * minDistance) continue;
        if (keepOut > 0.0f && PlanarDistanceSqr(candidate, planetCentre) < keepOut * keepOut) continue;
        if (enemy && WrappedDistanceSqr(candidate, *enemy, halfExtents) < enemyClear * enemyClear) continue;
        return candidate;
    }
    // The fallback draws nothing and does not look at the enemy, so a ship may land closer to it
    // than `enemyClear`.
    return BlinkDestination(from, forward, minDistance, planetCentre, keepOut, halfExtents);
}

void ShipSpecial::Blink(Vec3 forward) {
    ShipVoxelBody* ship = voxelBody.Get();
    RigidBody* body = ship->Body();
    const Vec3 from = body ? body->Position() : transform().Position();

    // Stays 0 when there is no gravity well, which switches off the planet tests in both
    // destination methods.
    float keepOut = 0.0f;
    Vec3 planetCentre(0.0f);
    if (const GravityWell* well = GravityWell::Instance()) {
        // The hull's own radius is added so that its edge, not just its centre, clears the
        // surface: 10 + 2 + 1.5 keeps the centre 13.5 away.
        keepOut = well->surfaceRadius + hullRadius + BlinkPlanetMargin;
        planetCentre = well->Center();
    }
    std::optional<Vec3> enemy;
    if (const ShipVoxelBody* foe = ResolveTarget()) {
        enemy = foe->Body() ? foe->Body()->Position() : foe->transform().Position();
    }
    // The ability's range serves here as the least distance of a random jump, and as the exact
    // starting distance of the straight fallback.
    const Vec3 destination = RandomBlinkDestination(from, forward, stats->range, planetCentre, keepOut,
                                                    ToroidalWrap::ArenaHalfExtents(), enemy, BlinkEnemyClear,
                                                    [] { return Random::Value(); });

    RigidbodyTeleport::Teleport(body, destination);
    // The transform is set along with the body, so code reading either one later in this step
    // finds the ship at its new place.
    transform().SetPosition(destination);
    if (ShipPower* power = Power()) power->PauseRegen(BlinkRegenPause);

    BlastField* field = BlastField::GetOrCreate();
    field->ShowFlash(from, BlinkColor, 3.2f, hullRadius * 5.2f, 0.5f, 0.0f, 0.0f, Vec3(0.0f), -1.0f);
    field->ShowFlash(destination, BlinkColor, 3.6f, hullRadius * 5.8f, 0.6f, 0.0f, 0.0f, ShipVelocity(), 1.0f);
}

// ----- the Aegis pulse -----

void ShipSpecial::AegisPulse(Vec3 centre) {
    const ShipVoxelBody* self = voxelBody.Get();
    // The range counts from the hull's edge, so a larger ship clears a larger circle.
    const float reach = stats->range + hullRadius;
    const float reachSqr = reach * reach;
    int cleared = 0;

    if (ProjectilePool* pool = ProjectilePool::Instance()) {
        // From the back, so the swap-removal of a release only moves shots already passed.
        for (size_t i = pool->Active().size(); i-- > 0;) {
            // One turn may shorten the list by more than one entry; an index now past the end is
            // skipped until it fits again.
            if (i >= pool->Active().size()) continue;
            Projectile* shot = pool->Active()[i];
            if (!shot || shot->Owner() == self) continue;
            const Vec3 at = shot->Position();
            if (PlanarDistanceSqr(at, centre) > reachSqr) continue;
            pool->NotifyHit(at, WorldUp);
            pool->Release(shot);
            ++cleared;
        }
    }

    if (DebrisPool* debris = DebrisPool::Instance()) {
        // Lighting pops a cube later, so the list holds still while it is walked.
        for (DebrisPiece* piece : debris->Active()) {
            // Pieces the scoop can collect are spared, so a pulse does not burn up what the ship
            // could pick up.
            if (!piece || !piece->live || DebrisScoop::IsScoopable(piece->type)) continue;
            RigidBody* body = piece->body.Get();
            if (!body || PlanarDistanceSqr(body->Position(), centre) > reachSqr) continue;
            // Spreads the explosions over eight delays from 0.02 to 0.09 seconds. The count
            // carries on from the shots: after 10 of them, the first cube gets 2 * 0.01 + 0.02 =
            // 0.04. A cube that refuses to light leaves its delay to the next one.
            const float delay = static_cast<float>(cleared % 8) * 0.01f + 0.02f;
            if (debris->TryIgnite(body, delay)) ++cleared;
        }
    }

    cleared += MiniDrone::ClearAround(centre, reach, self);
    lastCleared = cleared;

    if (EnergyShield* shield = GetComponent<EnergyShield>()) {
        // Raised directly on the EnergyShield, so the shield button's price and cooldown are not
        // touched; while this pulse is up, ShipShield reports not ready.
        shield->ActivatePulse(AegisShieldSeconds, AegisShieldCapacity);
    }
    BlastField::GetOrCreate()->ShowFlash(centre, AegisColor, 2.6f, reach * 2.0f, 0.4f, 1.0f, 0.0f, ShipVelocity(),
                                         0.0f);
}

// ----- drones -----

void ShipSpecial::LaunchDrones(Vec3 centre) {
    ShipVoxelBody* ship = voxelBody.Get();
    // Resolved once, so both drones start with the same foe, or both with none.
    ShipVoxelBody* foe = ResolveTarget();
    const Vec3 right = transform().Right();
    const float offset = hullRadius + 0.5f;
    // Each drone gets the full damage and range, not half. The final 1 or -1 matches the side it
    // starts on; a hull radius of 2.5 places them 3 units to the right and left.
    MiniDrone::Launch(ship, foe, centre + right * offset, stats->damage, stats->range, DroneLifetime, 1.0f);
    MiniDrone::Launch(ship, foe, centre - right * offset, stats->damage, stats->range, DroneLifetime, -1.0f);
}

}  // namespace Tessaron::Dynamics
