/*
 * Flies a ship by building one ShipInput per frame from what surrounds it and handing it to the
 * controller. Update first looks for incoming shots and a dangerous approach to the planet, then
 * aims at the target; escaping the planet overrides the chase for heading and thrust, while firing
 * is still decided from the aim. Awake has to run before Update, because it creates the trigger
 * that the aim and the fire decision both use.
 */
#include "Dynamics/Pilot/ShipAiPilot.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Pilot/AiSteering.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipShield.h"
#include "Dynamics/Weapons/ShipSpecial.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"

namespace Tessaron::Dynamics {

using Engine::Vec2;
using Engine::Vec3;
using VoxelSystem::PrimaryWeapon;
using VoxelSystem::SpecialAbility;

namespace {

// A ship without weapons still needs a shot speed to lead its aim with.
constexpr float UnarmedShotSpeed = 28.0f;
// Beyond this much shot travel to the meeting point the pilot holds fire and just closes in.
constexpr float FireRange = 90.0f;
// The bubble assumed round a ship that has no shield of its own.
constexpr float BareHullRadius = 2.0f;
// How fast the aim wander drifts through the noise field.
constexpr float WanderRate = 0.6f;

Vec2 Planar(Vec3 v) { return Vec2(v.x, v.y); }

}  // namespace

// A zero-length vector gives 0, which callers read as dead ahead. The clamp keeps a cosine rounded
// just past 1 from turning acos into not-a-number.
float ShipAiPilot::UnsignedAngle(Vec2 a, Vec2 b) {
    const float la = std::sqrt(glm::dot(a, a));
    const float lb = std::sqrt(glm::dot(b, b));
    if (la <= 0.0f || lb <= 0.0f) return 0.0f;
    const float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
    return std::acos(c) * Engine::Mathf::Rad2Deg;
}

// Angles are measured to where the target is now, not to the intercept aim, so above 150 degrees
// it sits almost straight behind. Readiness is left to the caller.
bool ShipAiPilot::WantsSpecial(SpecialAbility ability, Vec2 forward, Vec2 toTarget, Vec2 /*aim*/, float distance,
                               bool blocked, float /*preferredRange*/, bool avoidingPlanet, bool incomingFire) {
    const float angle = UnsignedAngle(forward, toTarget);
    switch (ability) {
        case SpecialAbility::RearMissile: return distance < 30.0f && !blocked && angle > 150.0f;
        case SpecialAbility::TrackerMissile: return distance < 45.0f && !blocked && angle < 100.0f;
        case SpecialAbility::MicroBlink: return incomingFire && !avoidingPlanet;
        case SpecialAbility::AegisPulse: return incomingFire;
        case SpecialAbility::MiniDrones: return distance < 40.0f;
        case SpecialAbility::None:
        default: return false;
    }
}

// Replaces the whole row, including an aim error set through SetAimError, and resets the main
// trigger so the reaction delay is waited again. The beam's trigger takes the new row when it next
// runs.
void ShipAiPilot::SetDifficulty(AiDifficulty level) {
    difficulty = level;
    profile = AiProfile::For(level);
    if (trigger) {
        trigger->SetProfile(profile);
        trigger->Reset();
    } else {
        trigger = std::make_unique<AiTrigger>(profile);
    }
}

void ShipAiPilot::SetAimError(float degrees) {
    // Lasts until the next SetDifficulty, which Awake also calls.
    profile.aimError = std::max(degrees, 0.0f);
    if (trigger) trigger->SetProfile(profile);
}

void ShipAiPilot::Awake() {
    controller = GetComponent<ShipController>();
    ship = GetComponent<VoxelSystem::ShipVoxelBody>();
    weapons = GetComponent<ShipWeapons>();
    reader = GetComponent<ShipInputReader>();
    shield = GetComponent<ShipShield>();
    special = GetComponent<ShipSpecial>();
    body = GetComponent<Engine::RigidBody>();
    // A separate place in the noise field for each pilot, so that their aims do not wander in
    // step.
    noiseSeed = Engine::Random::Range(0.0f, 100.0f);
    SetDifficulty(difficulty);
}

void ShipAiPilot::OnEnable() {
    // A human's reader would overwrite the record every frame; it stays off even after the
    // pilot hands back, since the match decides who flies a seat.
    if (!reader) reader = GetComponent<ShipInputReader>();
    if (reader) reader->SetEnabled(false);
}

void ShipAiPilot::OnDisable() {
    avoidingPlanet = false;
    lastInput = ShipInput{};
    // Update no longer replaces the record once the pilot is off, so a neutral one is left in
    // place of the last thrust, turn and fire.
    if (controller) controller->SetInput(ShipInput{});
}

float ShipAiPilot::ShotSpeed() const {
    if (!weapons) return UnarmedShotSpeed;
    if (weapons->MuzzleCount() == 0) return weapons->MuzzleSpeed();
    return weapons->MuzzleSpeedFor(weapons->GetMuzzleDepth(0));
}

// Works in the ship's frame: a shot 10 away closing head-on at a relative speed of 20 arrives in
// 0.5 s, and counts if the window is at least that long. Shots already parting come back with time
// 0 and are passed over, as are the ship's own.
bool ShipAiPilot::IncomingFire(Vec2 position, Vec2 velocity, float radius, float window) const {
    const ProjectilePool* pool = ProjectilePool::Instance();
    if (!pool) return false;
    const Vec2 half = ToroidalWrap::ArenaHalfExtents();
    const VoxelSystem::ShipVoxelBody* self = ship.Get();
    for (const Projectile* shot : pool->Active()) {
        if (!shot || shot->Owner() == self) continue;
        const Vec2 offset = Planar(ToroidalWrap::ShortestDelta(Vec3(position, 0.0f), shot->Position(), half));
        const Vec2 relative = Planar(shot->Velocity()) - velocity;
        float time = 0.0f;
        const float distance = AiSteering::ClosestApproach(offset, relative, time);
        if (time > 0.0f && time <= window && distance <= radius) return true;
    }
    return false;
}

bool ShipAiPilot::MustAvoid(const GravityWell& well, Vec2 position, Vec2 velocity, Vec2 forward,
                            Vec2& heading) const {
    // Written before any return, so the caller has a usable heading even when there is nothing to
    // avoid.
    heading = forward;
    const Vec2 offset = position - Planar(well.Center());
    const float d = std::sqrt(glm::dot(offset, offset));
    if (d > avoidRange) return false;
    const float floor = well.surfaceRadius + planetMargin;
    const float periapsis = AiSteering::Periapsis(offset, velocity, well.GravitationalParameter());
    // The offset runs from the planet to the ship, so a negative dot product means the gap is
    // shrinking. A low periapsis matters only then; below the floor the ship escapes whichever way
    // it moves.
    const bool falling = glm::dot(velocity, offset) < 0.0f;
    if (!(d < floor || (falling && periapsis < floor))) return false;
    heading = AiSteering::EscapeDirection(offset, velocity);
    return true;
}

bool ShipAiPilot::DecideFire(bool linedUp, float now, float dt) {
    // Drawn every frame whatever follows, so the global sequence does not depend on which
    // branch the pilot takes.
    const float random = Engine::Random::Range(-1.0f, 1.0f);
    bool fire;
    if (weapons && weapons->ActivePrimary() == PrimaryWeapon::FocusBeam) {
        // A beam is a stream: it wants long holds, and its own trigger so the main one keeps
        // its state for when the beam is lost.
        AiProfile stream = profile;
        // Scales a fresh copy each frame; scaling the stored profile would compound.
        stream.burstSeconds *= BeamBurstScale;
        if (!streamTrigger) streamTrigger = std::make_unique<AiTrigger>(stream);
        streamTrigger->SetProfile(stream);
        fire = streamTrigger->Update(linedUp, now, dt, random);
    } else {
        fire = trigger->Update(linedUp, now, dt, random);
    }

    // Comes after the trigger has been updated, so its timers keep advancing even while held orbs
    // override its answer.
    if (weapons && weapons->ActivePrimary() == PrimaryWeapon::FusionOrb && weapons->HeldShots() != 0) {
        // Letting go of fire bursts the held orbs, so carry them until they reach the target.
        if (orbHeldSince < 0.0f) orbHeldSince = now;
        const VoxelSystem::ShipVoxelBody* foe = target.Get();
        // The hold timer is cleared only once no shots are held, so after the limit this keeps
        // answering false until the orbs are gone, instead of starting a new hold.
        if (!foe || foe->IsDestroyed() || !foe->Body() || now - orbHeldSince > OrbHoldLimit) {
            return false;
        }
        return weapons->NearestHeldShotDistance(Planar(foe->Body()->WorldCenterOfMass())) > OrbBurstRange;
    }
    orbHeldSince = -1.0f;
    return fire;
}

void ShipAiPilot::Update() {
    const VoxelSystem::ShipVoxelBody* self = ship.Get();
    if (!self || !self->Grid() || self->IsDestroyed() || !body || !controller) return;
    // Looked up again while missing, so a shield or special added after Awake is still picked up.
    if (!shield) shield = GetComponent<ShipShield>();
    if (!special) special = GetComponent<ShipSpecial>();

    const float now = Engine::Time::GameTime();
    const float dt = Engine::Time::DeltaTime();
    const Vec2 position = Planar(body->WorldCenterOfMass());
    const Vec2 velocity = Planar(body->LinearVelocity());
    const Vec2 forward = Planar(transform().Up());
    Vec2 heading = forward;

    const EnergyShield* barrier = shield ? shield->Barrier() : nullptr;
    const float radius = barrier ? barrier->Radius() : BareHullRadius;
    incomingFire = IncomingFire(position, velocity, radius, shieldWindow);

    bool thrust = false;
    const GravityWell* well = GravityWell::Instance();
    avoidingPlanet = well && MustAvoid(*well, position, velocity, forward, heading);
    // Twice the usual cone, so the engine lights earlier in the turn away from the planet.
    if (avoidingPlanet) thrust = UnsignedAngle(forward, heading) < 2.0f * thrustCone;

    bool linedUp = false;
    bool useSpecial = false;
    const VoxelSystem::ShipVoxelBody* foe = target.Get();
    if (foe && !foe->IsDestroyed() && foe->gameObject().ActiveInHierarchy() && foe->Body()) {
        const Engine::RigidBody* foeBody = foe->Body();
        const Vec2 toTarget = Planar(ToroidalWrap::ShortestDelta(Vec3(position, 0.0f), foeBody->WorldCenterOfMass(),
                                                                 ToroidalWrap::ArenaHalfExtents()));
        const Vec2 targetVelocity = Planar(foeBody->LinearVelocity());
        const float shotSpeed = ShotSpeed();
        float interceptTime = 0.0f;
        Vec2 aim = AiSteering::Intercept(toTarget, targetVelocity, shotSpeed, interceptTime);
        const float noise = Engine::PerlinNoise(now * WanderRate, noiseSeed);
        // Noise is recentred from 0..1 to -1..1 before scaling: on Normal, with an aim error of 5,
        // a noise of 0.75 turns the aim 2.5 degrees counter-clockwise. The burst bias adds at most
        // another 2.5 either way.
        aim = AiSteering::Rotate(aim, (noise - 0.5f) * 2.0f * profile.aimError + trigger->AimBias());

        // The aim is a full offset to the meeting point, not a unit direction, so the segment ends
        // there and a planet beyond it does not block the shot.
        const bool blocked =
            well && AiSteering::SegmentHitsCircle(position, position + aim, Planar(well->Center()), well->surfaceRadius);
        // Measures the shot's travel, not the present gap: at speed 28 a meeting in 3 s is 84 and
        // in range, one in 3.5 s is 98 and is not.
        const bool inRange = !weapons || interceptTime * shotSpeed < FireRange;
        linedUp = inRange && !blocked && UnsignedAngle(forward, aim) < profile.fireCone;

        const float distance = std::sqrt(glm::dot(toTarget, toTarget));
        // While avoiding, the escape heading and thrust stand, but linedUp is kept, so the pilot
        // still fires if the nose happens to cross the aim.
        if (!avoidingPlanet) {
            heading = aim;
            thrust = distance > preferredRange && distance > tooClose && UnsignedAngle(forward, aim) < thrustCone;
        }
        const ShipSpecial* second = special.Get();
        useSpecial = second && second->IsReady() &&
                     WantsSpecial(second->Ability(), forward, toTarget, aim, distance, blocked, preferredRange,
                                  avoidingPlanet, incomingFire);
    }

    // Called without a target too: linedUp is then false, which drops any running burst and
    // restarts the reaction delay.
    const bool fire = DecideFire(linedUp, now, dt);
    // With neither a planet to avoid nor a target, heading is still forward and the turn comes out
    // as 0.
    const float turn = AiSteering::TurnInput(forward, heading, profile.fullTurnAngle);
    const bool raise = incomingFire && shield && shield->IsReady();

    lastInput = ShipInput{thrust ? 1.0f : 0.0f, turn, fire, useSpecial, raise};
    controller->SetInput(lastInput);
}

}  // namespace Tessaron::Dynamics
