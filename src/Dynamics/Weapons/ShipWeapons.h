#pragma once
// Fires a ship's primary weapon. Every exposed weapon stack is one muzzle; a deeper stack hits
// harder (with a diminishing return), flies faster, bigger and brighter, but recharges more
// slowly and costs more. All muzzles go off together as one volley once the fire charge is
// full, fire is held and the energy pool pays the whole volley. The equipped weapon kind
// scales the base shot; a ship with fewer working gun blocks than its weapon needs fires the
// Blaster instead. Shots that carry shrapnel (the fusion orb) are held and burst when the
// pilot lets go of fire.
#include <vector>

#include "Dynamics/Weapons/ProjectileSpec.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "VoxelSystem/Armaments.h"

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class Projectile;
class ProjectilePool;
class ShipController;

class ShipWeapons : public Engine::Behaviour {
public:
    struct Muzzle {
        Engine::Vec3 localPosition{0.0f};  // launch point, ship space
        int depth = 0;                     // blocks in the stack
    };
    struct LiveShot {
        Engine::Handle<ProjectilePool> pool;
        int slot = -1;
        int launchId = 0;  // tells the shot from a later flight from the same slot
    };

    static constexpr float BoltSpacing = 0.34f;        // between bolts fired side by side
    static constexpr float BoltRange = 90.0f;          // range at range scale 1
    static constexpr float BoltSafetySeconds = 14.0f;  // the least lifetime: range ends a bolt first

    // Scene settings.
    float muzzleSpeed = 28.0f;
    float cooldown = 0.35f;
    float damage = 4.0f;
    float splashFraction = 0.5f;
    float projectileLifetime = 1.5f;
    float selfHitGrace = 0.25f;
    float projectileRadius = 0.12f;
    float impactImpulse = 0.3f;
    float energyPerShot = 1.5f;  // pool units per bolt at depth 1
    float damagePerExtraVoxel = 0.9f;
    float damageDecay = 0.8f;
    float cooldownPerExtraVoxel = 0.3f;
    float speedPerExtraVoxel = 0.25f;
    float sizePerExtraVoxel = 0.35f;
    float visualPerExtraVoxel = 0.6f;
    float brightnessPerExtraVoxel = 0.6f;
    float impactPerExtraVoxel = 1.0f;
    float recoilImpulse = 0.3f;  // per muzzle at depth 1

    // Muzzle world position and ship forward, per muzzle of every volley.
    Engine::Event<Engine::Vec3, Engine::Vec3> OnFired;
    // The same, with the stack depth; raised right after OnFired.
    Engine::Event<Engine::Vec3, Engine::Vec3, int> OnStackFired;

    // 1 + k x max(d - 1, 0).
    static float StackScale(int depth, float k);
    // 1 + step + step x decay + ... with d - 1 terms after the 1.
    static float DiminishingScale(int depth, float step, float decay);
    // The longest flight that cannot lap the arena onto its own tail.
    static float LapFreeRange();
    static float RangeFor(float rangeScale);

    void SetPrimary(VoxelSystem::PrimaryWeapon weapon);

    VoxelSystem::PrimaryWeapon Primary() const { return primary; }
    VoxelSystem::PrimaryWeapon ActivePrimary() const { return activePrimary; }
    bool IsFallback() const { return primary != activePrimary; }
    const VoxelSystem::PrimaryStats& PrimaryStats() const { return primaryStats; }
    int HeldShots() const { return static_cast<int>(held.size()); }
    int MuzzleCount() const { return static_cast<int>(muzzles.size()); }
    float FireCharge() const { return fireCharge; }
    bool IsStarved() const { return starved; }
    int ShotsSpent() const { return shotsSpent; }
    float MuzzleSpeed() const { return muzzleSpeed; }
    float Damage() const { return damage; }
    float Cooldown() const { return cooldown; }
    float ProjectileLifetime() const { return projectileLifetime; }
    float EnergyPerShot() const { return energyPerShot; }
    float RecoilImpulse() const { return recoilImpulse; }
    float EffectiveCooldown() const;
    float VolleyCost() const;
    int GetMuzzleDepth(int index) const;
    Engine::Vec3 GetMuzzleLocalPosition(int index) const;

    float DamageFor(int depth) const;
    float CooldownFor(int depth) const;
    float MuzzleSpeedFor(int depth) const;
    float RadiusFor(int depth) const;
    float VisualScaleFor(int depth) const;
    float RecoilFor(int depth) const;
    float EnergyCostFor(int depth) const;
    ProjectileSpec SpecFor(int depth) const;

    // Bursts every held shot still flying as the shot it was launched as; the count burst.
    int DetonateHeld();
    // Wrapped planar distance from the nearest live held shot; the largest float when none.
    float NearestHeldShotDistance(Engine::Vec2 point) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void RecountMuzzles();
    void FireVolley();
    static Projectile* HeldShot(const LiveShot& entry);

    Engine::Handle<VoxelSystem::ShipVoxelBody> ship;
    Engine::Handle<ShipController> controller;
    Engine::EventToken rebuiltToken = 0;

    std::vector<Muzzle> muzzles;
    std::vector<LiveShot> held;
    VoxelSystem::PrimaryWeapon primary = VoxelSystem::PrimaryWeapon::Blaster;
    VoxelSystem::PrimaryWeapon activePrimary = VoxelSystem::PrimaryWeapon::Blaster;
    VoxelSystem::PrimaryStats primaryStats = VoxelSystem::Armaments::Primary(VoxelSystem::PrimaryWeapon::Blaster);
    float fireCharge = 1.0f;
    float effectiveCooldown = 0.0f;  // 0: not counted yet
    bool starved = false;
    int shotsSpent = 0;
};

}  // namespace Tessaron::Dynamics
