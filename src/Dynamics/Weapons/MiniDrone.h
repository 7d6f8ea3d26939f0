#pragma once
// A small escort craft launched in pairs by the drone special. It has no body or collider:
// every fixed step it steers itself round its target (or, with none, its owner) at a fixed
// radius, keeps clear of the planet, wraps at the arena edges and stings the target with a
// light bolt at a fixed interval while the target is in range. It ends when its time runs
// out or its owner is gone, when an enemy pulse clears it, or when the match clears them all.
#include <span>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {
class Material;
class Mesh;
}  // namespace Tessaron::Engine

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class MiniDrone : public Engine::Behaviour {
public:
    static constexpr float Speed = 13.0f;
    static constexpr float Acceleration = 42.0f;
    static constexpr float OrbitRadius = 5.0f;
    static constexpr float OrbitRate = 1.7f;  // radians a second
    static constexpr float FireInterval = 0.7f;
    static constexpr float FirstShotDelay = 0.42f;  // the first bolt comes sooner than the interval
    static constexpr float BoltSpeed = 24.0f;
    static constexpr float Size = 0.6f;
    static constexpr float SlotTolerance = 0.2f;    // it stops chasing this close to its slot
    static constexpr float PlanetClearance = 0.8f;  // kept this far outside the planet surface
    static constexpr float MinFireDistance = 0.5f;
    static constexpr float MuzzleOffset = 0.35f;
    static constexpr float SpinRate = 240.0f;  // degrees a second about z, looks only

    static Engine::Event<MiniDrone*> OnAnyLaunched;
    static Engine::Event<MiniDrone*, Engine::Vec3> OnAnyFired;  // the drone and where it fired from
    static Engine::Event<Engine::Vec3> OnAnyDestroyed;         // where it burst

    // The live drones, in launch order.
    static std::span<MiniDrone* const> Active();
    // A new "MiniDrone" object at (position.x, position.y, 0). A negative orbitDirection
    // starts it on the far side of the orbit circling the other way.
    static MiniDrone* Launch(VoxelSystem::ShipVoxelBody* owner, VoxelSystem::ShipVoxelBody* target,
                             Engine::Vec3 position, float damage, float range, float lifetime, float orbitDirection);
    // Bursts every drone not owned by `friendShip` within `range` (x-y) of `centre`; how many.
    static int ClearAround(Engine::Vec3 centre, float range, const VoxelSystem::ShipVoxelBody* friendShip);
    // Ends every drone silently.
    static void ClearAll();
    static void ResetStatics();
    static Engine::Material* SharedMaterial();

    VoxelSystem::ShipVoxelBody* Owner() const { return owner.Get(); }
    VoxelSystem::ShipVoxelBody* Target() const { return target.Get(); }
    Engine::Vec2 Velocity() const { return velocity; }
    int ShotsFired() const { return shotsFired; }
    float Remaining() const;
    float OrbitAngle() const { return orbitAngle; }
    float OrbitSign() const { return orbitSign; }
    float BoltDamage() const { return boltDamage; }
    float FireRange() const { return fireRange; }
    Engine::Mesh* KiteMesh() const { return mesh.Get(); }

protected:
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

private:
    void BuildVisual();
    void TryFire(Engine::Vec3 from, Engine::Vec3 enemyCentre, float now);
    void Expire(bool burst);

    Engine::Handle<VoxelSystem::ShipVoxelBody> owner;
    Engine::Handle<VoxelSystem::ShipVoxelBody> target;
    Engine::Vec2 velocity{0.0f};
    float expireAt = 0.0f;
    float nextShot = 0.0f;
    float orbitAngle = 0.0f;
    float orbitSign = 1.0f;
    float boltDamage = 0.0f;
    float fireRange = 0.0f;
    Engine::Handle<Engine::Mesh> mesh;
    int shotsFired = 0;
    bool expired = false;  // its object is on its way out; it does nothing more
};

}  // namespace Tessaron::Dynamics
