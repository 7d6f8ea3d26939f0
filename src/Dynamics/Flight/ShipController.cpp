#include "Dynamics/Flight/ShipController.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::Dynamics {

using namespace Engine;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;

// ----- rules -----

float ShipController::TurnRampScale(float heldSeconds, float start, float rampTime) {
    if (rampTime <= 0.0f) return 1.0f;
    const float s = Mathf::Clamp01(start);
    return s + (1.0f - s) * Mathf::Clamp01(heldSeconds / rampTime);
}

float ShipController::TurnScaleFor(float averageVoxelMass, float reference, Vec2 limits) {
    if (averageVoxelMass <= 0.0f || reference <= 0.0f) return 1.0f;
    const float r = Mathf::Clamp(reference / averageVoxelMass, limits.x, limits.y);
    // An average of many equal masses lands a hair off the reference in floats.
    return std::fabs(r - 1.0f) < 0.001f ? 1.0f : r;
}

// ----- lifecycle -----

void ShipController::Awake() {
    body = GetComponent<RigidBody>();
    ship = GetComponent<ShipVoxelBody>();
    ShipPower* p = GetComponent<ShipPower>();
    if (!p) p = gameObject().AddComponent<ShipPower>();
    power = p;
    if (RigidBody* b = body.Get()) {
        // The fastest turn plus the hardest knock must not be cut by the physics' own clamp.
        const float needed = turnRate * turnScaleLimits.y + maxKnockSpin;
        if (b->MaxAngularVelocity() < needed) b->SetMaxAngularVelocity(needed);
    }
}

void ShipController::OnEnable() {
    if (ShipVoxelBody* s = ship.Get()) {
        breachToken = s->OnDecompression.Subscribe(
            [this](VoxelSystem::BreachInfo breach) { pendingBreaches.push_back(breach); }, this);
        rebuiltToken = s->OnGridRebuilt.Subscribe([this] { RecountThrust(); }, this);
        if (s->Grid()) RecountThrust();
    }
    turnHeld = 0.0f;
    turnSign = 0;
    RigidBody* b = body.Get();
    commandedSpin = b ? b->AngularVelocity().z : 0.0f;
    knockSpin = 0.0f;
}

void ShipController::OnDisable() {
    if (ShipVoxelBody* s = ship.Get()) {
        s->OnDecompression.Unsubscribe(&breachToken);
        s->OnGridRebuilt.Unsubscribe(&rebuiltToken);
    }
    breachToken = 0;
    rebuiltToken = 0;
}

// ----- the grid -----

void ShipController::RecountThrust() {
    ShipVoxelBody* s = ship.Get();
    const VoxelSystem::VoxelGrid* grid = s ? s->Grid() : nullptr;
    if (!grid) return;

    turnScale = grid->Count() > 0
                    ? TurnScaleFor(grid->TotalMass() / static_cast<float>(grid->Count()), referenceVoxelMass,
                                   turnScaleLimits)
                    : 1.0f;

    localThrust = Vec3(0.0f);
    thrustPoints.clear();
    for (const VoxelSystem::ThrusterStack& stack : grid->ThrusterStacks()) {
        // A covered exhaust pushes nothing.
        if (!stack.exposed) continue;
        localThrust += stack.thrustVector;
        thrustPoints.push_back(ThrustPoint{s->CellToLocal(stack.outermostCell), stack.thrustVector});
    }
}

// ----- properties -----

ShipPower* ShipController::Power() const { return power.Get(); }

float ShipController::CurrentRatio() const {
    const ShipPower* p = power.Get();
    return p ? p->PowerRatio() : 1.0f;
}

float ShipController::ThrustLevel() const {
    if (thrustPoints.empty()) return 0.0f;
    return Mathf::Clamp01(input.thrust) * CurrentRatio();
}

// ----- the fixed step -----

void ShipController::FixedUpdate() {
    RigidBody* b = body.Get();
    if (!b) return;
    const float dt = Time::FixedDeltaTime();

    // 1. Energy demand, first, so the ratio below already reflects this step.
    if (ShipPower* p = power.Get()) p->SetDemand(input.thrust > 0.0f && !thrustPoints.empty(), input.fire);

    // 2. Whatever spin the body has beyond what we commanded last step came from outside.
    knockSpin += b->AngularVelocity().z - commandedSpin;
    knockSpin = knockDecayTime > 0.0f ? knockSpin * std::exp(-dt / knockDecayTime) : 0.0f;
    knockSpin = Mathf::Clamp(knockSpin, -maxKnockSpin, maxKnockSpin);

    // 3. Thrust. Above the cap only the part of this step's thrust along the motion is taken
    // back: sideways and braking thrust still act, and nothing ever slows the ship.
    const float level = Mathf::Clamp01(input.thrust) * CurrentRatio();
    if (level > 0.0f && !thrustPoints.empty()) {
        const Quat rotation = b->Rotation();
        const Vec3 position = b->Position();
        Vec3 total(0.0f);
        for (const ThrustPoint& point : thrustPoints) {
            const Vec3 force = level * (rotation * point.localForce);
            b->AddForceAtPosition(force, position + rotation * point.localPosition, ForceMode::Force);
            total += force;
        }
        const Vec3 velocity = b->LinearVelocity();
        const float speed = glm::length(velocity);
        if (maxThrustSpeed > 0.0f && speed > maxThrustSpeed) {
            const Vec3 direction = velocity / speed;
            const float along = glm::dot(total, direction);
            if (along > 0.0f) b->AddForce(-along * direction, ForceMode::Force);
        }
    }

    // 4. Breaches queued since the last step: escaping air pushes the hull away from the hole.
    // Our impulses change the velocities at once, so the spin they give would be wiped by the
    // turn below; it is carried over the turn instead, for the next step's knock to absorb.
    const float spinBeforeBreaches = b->AngularVelocity().z;
    const Quat objectRotation = transform().Rotation();
    while (!pendingBreaches.empty()) {
        const VoxelSystem::BreachInfo breach = pendingBreaches.front();
        pendingBreaches.pop_front();
        const float impulse =
            breach.type == VoxelType::Energy ? energyDecompressionImpulse : crewDecompressionImpulse;
        const Vec3 outward = objectRotation * breach.localNormal;
        b->AddForceAtPosition(-impulse * outward, breach.worldPosition, ForceMode::Impulse);
    }
    const float breachSpin = b->AngularVelocity().z - spinBeforeBreaches;

    // 5. Turn, ramped in over the first moments of a held direction; a reversal starts over.
    const float t = Mathf::Clamp(input.turn, -1.0f, 1.0f);
    const int sign = t > 0.001f ? 1 : (t < -0.001f ? -1 : 0);
    if (sign != turnSign) {
        turnHeld = 0.0f;
        turnSign = sign;
    }
    float ramp = 1.0f;
    if (sign != 0) {
        if (turnRampTime > 0.0f) ramp = TurnRampScale(turnHeld, turnRampStart, turnRampTime);
        turnHeld = std::min(turnHeld + dt, turnRampTime + 1.0f);
    }
    // A positive turn is a negative spin about z: the nose swings toward local +x.
    commandedSpin = knockSpin - ramp * t * turnRate * turnScale;
    b->SetAngularVelocity(Vec3(0.0f, 0.0f, commandedSpin + breachSpin));
}

}  // namespace Tessaron::Dynamics
