#pragma once
// Flies a ship for a computer seat. Every frame it reads its own ship, the planet, the shots
// in flight and its target, and writes one whole control record into the ship's
// ShipController, exactly where a human's input reader would: it aims along the shot
// intercept (wandering slowly and biased per burst so it misses like a person), fires in
// bursts timed by its difficulty's profile, climbs out of orbits that dip into the planet,
// raises the shield against shots about to hit, and asks for its special by simple rules.
// While enabled it keeps the ship's input reader switched off.
#include <memory>

#include "Dynamics/Flight/ShipInput.h"
#include "Dynamics/Pilot/AiProfile.h"
#include "Dynamics/Pilot/AiTrigger.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "VoxelSystem/Armaments.h"

namespace Tessaron::Engine {
class RigidBody;
}
namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class GravityWell;
class ShipController;
class ShipInputReader;
class ShipShield;
class ShipSpecial;
class ShipWeapons;

class ShipAiPilot : public Engine::Behaviour {
public:
    static constexpr float OrbBurstRange = 6.0f;  // a held orb bursts this close to the target
    static constexpr float OrbHoldLimit = 3.2f;   // s a held orb is carried at most
    static constexpr float BeamBurstScale = 4.0f; // a beam holds its bursts this much longer

    // Settings; the match adds the component in code, so these defaults are the ones in play.
    Engine::Handle<VoxelSystem::ShipVoxelBody> target;
    float preferredRange = 24.0f;  // thrusts toward the target only while farther than this
    float tooClose = 8.0f;         // and farther than this
    float thrustCone = 35.0f;      // degrees of nose error within which it thrusts (x2 escaping)
    AiDifficulty difficulty = AiDifficulty::Normal;
    float planetMargin = 4.5f;     // clearance kept above the planet's surface
    float avoidRange = 30.0f;      // the planet matters only this close to its centre
    float shieldWindow = 0.35f;    // s of look-ahead for shots about to hit

    void SetDifficulty(AiDifficulty level);
    void SetTarget(VoxelSystem::ShipVoxelBody* newTarget) { target = newTarget; }

    AiDifficulty Difficulty() const { return difficulty; }
    const AiProfile& Profile() const { return profile; }
    // The main trigger; null before the pilot woke.
    const AiTrigger* Trigger() const { return trigger.get(); }
    VoxelSystem::ShipVoxelBody* Target() const { return target.Get(); }
    bool IsAvoidingPlanet() const { return avoidingPlanet; }
    const ShipInput& LastInput() const { return lastInput; }
    bool SeesIncomingFire() const { return incomingFire; }
    float NoiseSeed() const { return noiseSeed; }

    float AimError() const { return profile.aimError; }
    // Negative values are taken as 0; a burst under way keeps running.
    void SetAimError(float degrees);

    // Whether the special ability is wanted this frame; the flag is held every frame the rule
    // holds and the special decides what a held flag does. `aim` and `preferredRange` are part
    // of the rule's inputs but no ability looks at them.
    static bool WantsSpecial(VoxelSystem::SpecialAbility ability, Engine::Vec2 forward, Engine::Vec2 toTarget,
                             Engine::Vec2 aim, float distance, bool blocked, float preferredRange,
                             bool avoidingPlanet, bool incomingFire);

    // The unsigned angle between two planar directions in degrees, 0 when either is zero.
    static float UnsignedAngle(Engine::Vec2 a, Engine::Vec2 b);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool IncomingFire(Engine::Vec2 position, Engine::Vec2 velocity, float radius, float window) const;
    bool MustAvoid(const GravityWell& well, Engine::Vec2 position, Engine::Vec2 velocity, Engine::Vec2 forward,
                   Engine::Vec2& heading) const;
    bool DecideFire(bool linedUp, float now, float dt);
    float ShotSpeed() const;

    Engine::Handle<ShipController> controller;
    Engine::Handle<VoxelSystem::ShipVoxelBody> ship;
    Engine::Handle<ShipWeapons> weapons;
    Engine::Handle<ShipInputReader> reader;
    Engine::Handle<ShipShield> shield;
    Engine::Handle<ShipSpecial> special;
    Engine::Handle<Engine::RigidBody> body;

    float noiseSeed = 0.0f;
    AiProfile profile = AiProfile::For(AiDifficulty::Normal);
    std::unique_ptr<AiTrigger> trigger;
    std::unique_ptr<AiTrigger> streamTrigger;  // made on first need, for the beam
    float orbHeldSince = -1.0f;

    bool avoidingPlanet = false;
    bool incomingFire = false;
    ShipInput lastInput;
};

}  // namespace Tessaron::Dynamics
