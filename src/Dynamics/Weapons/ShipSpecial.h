#pragma once
// A ship's second trigger: one special ability used on the special input. A use checks that
// the special is ready and affordable, performs the ability (a rear missile that turns round
// and homes, a heavy tracker fired forward, a random jump across the arena, a point-defence
// pulse that clears what is near and then holds a short shield, or a pair of escort drones),
// pays for it, starts the cooldown, loads the power ratio with a timed drain and raises the
// use events. Every fixed step a held special input tries again, so holding it fires each
// time the cooldown ends.
//
// Specials have no network gate: each machine performs them from the ship's control record
// and the blink draws its destination from the global generator, which both machines of an
// online duel seed alike.
#include <functional>
#include <optional>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "VoxelSystem/Armaments.h"

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class ShipController;
class ShipPower;
struct ProjectileSpec;

class ShipSpecial : public Engine::Behaviour {
public:
    static constexpr float MissileSpeed = 24.0f;
    static constexpr float TrackerSpeed = 17.0f;
    static constexpr float TrackerTurnRate = 150.0f;  // degrees a second, both missiles
    static constexpr float MissileSplash = 0.75f;
    static constexpr float BlinkRegenPause = 3.0f;
    static constexpr int DroneCount = 2;
    static constexpr float DroneLifetime = 8.0f;
    static constexpr float AegisShieldSeconds = 2.5f;
    static constexpr float AegisShieldCapacity = 40.0f;
    // How far outside the hull the missiles leave, and the blink's margins.
    static constexpr float MuzzleGap = 0.3f;
    static constexpr float BlinkPlanetMargin = 1.5f;
    static constexpr float BlinkEnemyClear = 12.0f;
    static constexpr int BlinkTries = 48;
    static constexpr int BlinkForwardSteps = 23;

    static inline const Engine::Color BlinkColor{0.55f, 0.75f, 1.0f, 1.0f};
    static inline const Engine::Color AegisColor{0.35f, 0.95f, 1.0f, 1.0f};

    // Raised after every use, with the ship's world centre of mass at the moment of use.
    Engine::Event<VoxelSystem::SpecialAbility, Engine::Vec3> OnUsed;
    static Engine::Event<ShipSpecial*, VoxelSystem::SpecialAbility, Engine::Vec3> OnAnyUsed;
    static void ResetStatics();

    // Equips the ability and makes it ready at once, whatever the cooldown was.
    void SetAbility(VoxelSystem::SpecialAbility special);
    void SetTarget(VoxelSystem::ShipVoxelBody* enemy);
    // Whether the special was used; a use that is not ready or not affordable costs nothing.
    bool TryUse();

    VoxelSystem::SpecialAbility Ability() const { return ability; }
    const VoxelSystem::SpecialStats& Stats() const { return *stats; }
    // The target the match set, not the one a use would resolve.
    VoxelSystem::ShipVoxelBody* Target() const { return target.Get(); }
    int Uses() const { return uses; }
    // What the last Aegis pulse removed or lit: shots, cubes and drones together.
    int LastCleared() const { return lastCleared; }
    float HullRadius() const { return hullRadius; }
    // The cost in pool energy.
    float EnergyCost() const;
    float ReadyAt() const { return readyAt; }
    bool IsReady() const;
    // 0..1 over the cooldown, for the interface; 0 without an ability.
    float Charge() const;

    // The set target while it flies; else the match's nearest other living ship, by wrapped
    // distance, ties to the earlier seat; else none.
    VoxelSystem::ShipVoxelBody* ResolveTarget() const;

    // Straight ahead by `distance`, pushed on one unit at a time (at most 23 steps) while it
    // lies inside the planet's keep-out circle, then wrapped into the arena; z from `from`.
    static Engine::Vec3 BlinkDestination(Engine::Vec3 from, Engine::Vec3 forward, float distance,
                                         Engine::Vec3 planetCentre, float keepOut, Engine::Vec2 halfExtents);
    // Up to 48 points drawn uniformly over the arena, the first at least `minDistance` (wrapped)
    // from `from`, outside the keep-out circle (plain distance, when keepOut > 0) and at least
    // `enemyClear` (wrapped) from the enemy when there is one; else BlinkDestination.
    static Engine::Vec3 RandomBlinkDestination(Engine::Vec3 from, Engine::Vec3 forward, float minDistance,
                                               Engine::Vec3 planetCentre, float keepOut, Engine::Vec2 halfExtents,
                                               std::optional<Engine::Vec3> enemy, float enemyClear,
                                               const std::function<float()>& random01);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    ShipPower* Power() const;
    void MeasureHull();
    bool Perform(Engine::Vec3 centre, Engine::Vec3 forward);
    void FireMissile(Engine::Vec3 at, Engine::Vec3 velocity, const ProjectileSpec& spec);
    void Blink(Engine::Vec3 forward);
    void AegisPulse(Engine::Vec3 centre);
    void LaunchDrones(Engine::Vec3 centre);
    Engine::Vec3 ShipVelocity() const;

    Engine::Handle<VoxelSystem::ShipVoxelBody> voxelBody;
    Engine::Handle<ShipController> controller;
    Engine::Handle<VoxelSystem::ShipVoxelBody> target;
    VoxelSystem::SpecialAbility ability = VoxelSystem::SpecialAbility::None;
    const VoxelSystem::SpecialStats* stats = &VoxelSystem::Armaments::Special(VoxelSystem::SpecialAbility::None);
    float readyAt = 0.0f;
    float hullRadius = 1.0f;
    int uses = 0;
    int lastCleared = 0;
    Engine::EventToken rebuiltToken = 0;
};

}  // namespace Tessaron::Dynamics
