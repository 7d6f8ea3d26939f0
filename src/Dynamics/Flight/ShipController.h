#pragma once
// Flies a ship. Holds its current control record and, every fixed step, turns it into forces
// on the rigid body, in this order: the energy demand, absorbing spin that came from outside,
// thrust from every exposed thruster stack (with the forward-speed cap), the pushes of queued
// hull breaches, and the turn, which sets the spin directly.
//
// Spin the physics adds from outside (collisions, off-centre thrust, blasts, breaches) is
// kept apart as the knock spin: it decays over knockDecayTime and is bounded by maxKnockSpin,
// and the turn is laid over it.
#include <deque>
#include <vector>

#include "Dynamics/Flight/ShipInput.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "VoxelSystem/VoxelStacks.h"

namespace Tessaron::Engine {
class RigidBody;
}
namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class ShipPower;

class ShipController : public Engine::Behaviour {
public:
    struct ThrustPoint {
        Engine::Vec3 localPosition{0.0f};  // where the force acts, ship space
        Engine::Vec3 localForce{0.0f};     // force at full thrust, ship space
    };

    // Scene settings.
    float turnRate = 4.0f;         // rad/s at full turn and full ramp, before the mass scale
    float turnRampStart = 0.15f;   // ramp on the first step of a turn
    float turnRampTime = 0.15f;    // s of held turn to reach the full ramp
    float referenceVoxelMass = 0.3f;                  // block mass that turns at scale 1
    Engine::Vec2 turnScaleLimits{0.6f, 1.25f};        // bounds of the turn scale
    float maxKnockSpin = 6.0f;     // rad/s either way
    float knockDecayTime = 0.35f;  // s
    float maxThrustSpeed = 14.0f;  // units/s above which forward thrust is cancelled
    float crewDecompressionImpulse = 4.0f;
    float energyDecompressionImpulse = 6.0f;

    // 1 when rampTime <= 0; else s + (1 - s) x clamp01(held / rampTime), s = clamp01(start).
    static float TurnRampScale(float heldSeconds, float start, float rampTime);
    // Lighter blocks turn faster, heavier ones slower, within the limits; 1 when either mass
    // is not positive, and exactly 1 within 0.001 of it.
    static float TurnScaleFor(float averageVoxelMass, float referenceVoxelMass, Engine::Vec2 limits);

    // Writers replace the whole record every frame.
    void SetInput(const ShipInput& record) { input = record; }
    const ShipInput& CurrentInput() const { return input; }

    // clamp01(thrust) x the power ratio (up to the overcharge above 1); 0 without thrust points.
    float ThrustLevel() const;
    Engine::Vec3 LocalThrust() const { return localThrust; }
    float KnockSpin() const { return knockSpin; }
    ShipPower* Power() const;
    float MaxThrustSpeed() const { return maxThrustSpeed; }
    float TurnScale() const { return turnScale; }
    float TurnRate() const { return turnRate * turnScale; }
    float TurnRamp() const { return TurnRampScale(turnHeld, turnRampStart, turnRampTime); }
    const std::vector<ThrustPoint>& ThrustPoints() const { return thrustPoints; }
    // Breaches waiting for the next fixed step.
    int PendingBreachCount() const { return static_cast<int>(pendingBreaches.size()); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void RecountThrust();
    float CurrentRatio() const;

    Engine::Handle<Engine::RigidBody> body;
    Engine::Handle<VoxelSystem::ShipVoxelBody> ship;
    Engine::Handle<ShipPower> power;
    Engine::EventToken breachToken = 0;
    Engine::EventToken rebuiltToken = 0;

    ShipInput input;
    Engine::Vec3 localThrust{0.0f};
    float knockSpin = 0.0f;
    float commandedSpin = 0.0f;
    float turnHeld = 0.0f;
    int turnSign = 0;
    std::vector<ThrustPoint> thrustPoints;
    std::deque<VoxelSystem::BreachInfo> pendingBreaches;
    float turnScale = 1.0f;
};

}  // namespace Tessaron::Dynamics
