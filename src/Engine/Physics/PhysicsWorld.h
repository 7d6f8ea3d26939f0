#pragma once
// The scene's physics world, a scene system: scene.System<PhysicsWorld>(). Its step runs in
// AfterFixedUpdate, after every FixedUpdate: the Box2D step, then the collision dispatch.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Engine/Core/Scene.h"
#include "Engine/Physics/PhysicsTypes.h"

class b2Body;
class b2Fixture;
class b2World;

namespace Tessaron::Engine {

class PhysicsWorld final : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One physics step of Time::FixedDeltaTime(), then the collision dispatch.
    void AfterFixedUpdate(Scene&) override;
    void Step(float dt);
    // Pushes transforms moved by code into the bodies and colliders (the step does this first).
    void SyncTransforms();

    // Sphere (circle) cast along `direction` (normalised here) over maxDistance. Shapes that
    // already overlap the circle at the origin are hits at distance 0. Keeps the nearest
    // hits.size() hits, nearest first (ties by collider creation). Returns the count.
    int SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t layerMask,
                   std::span<RaycastHit> hits);
    // The nearest collider the ray enters (a ray starting inside a shape does not hit it).
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit);
    // Colliders touching the circle: the nearest results.size() of them, returned in the order
    // the colliders were created. Returns the count.
    int OverlapSphere(Vec3 center, float radius, uint32_t layerMask, std::span<Collider*> results);

    // Box2D's world, with every body's pose written into it (see RigidBody::MovePose).
    b2World& Native();
    int BodyCount() const { return static_cast<int>(bodies_.size()); }

private:
    friend class RigidBody;
    friend class Collider;
    friend struct BoxLattice;
    struct StaticHolder;
    struct Impl;

    static RigidBody* ResolveBody(Collider& c);
    void RegisterBody(RigidBody& rb);
    void UnregisterBody(RigidBody& rb);
    void DestroyBody(RigidBody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void RebuildCollider(Collider& c);
    void UpdateSimulated(RigidBody& rb);
    bool ComputeGeometry(Collider& c, Vec2& center, float& angle, Vec2& half, float& radius) const;
    void CreateFixture(Collider& c);
    void Forget(RigidBody& rb);
    void Forget(Collider& c);
    void IntegrateFree(RigidBody& rb, float dt);
    void WriteBack(RigidBody& rb);
    void Dispatch();
    // Lattice boxes (see RigidBody::SetBoxLattice).
    bool JoinLattice(Collider& c);
    void LeaveLattice(Collider& c);
    void ReLayLattice(RigidBody& rb, Vec2 origin, float pitch);
    // Gives Box2D the rectangles of every lattice changed since the last flush.
    void FlushLattices() {
        if (latticesWaiting_) FlushQueuedLattices();
    }
    void FlushQueuedLattices();
    void FlushLattice(RigidBody& rb);
    // Takes the collider out of Box2D as destroying its own fixture would, mass reset included.
    void DropFixture(Collider& c);
    template <class F>
    void ForEachCandidate(Vec2 lo, Vec2 hi, uint32_t mask, F&& f);

    Scene& scene_;
    b2World* world_;
    std::unique_ptr<Impl> impl_;
    std::vector<RigidBody*> bodies_;  // in the order they entered the world
    std::vector<Collider*> staticColliders_;
    uint64_t nextSerial_ = 0;
    // The last body whose move was held back from Box2D since the last step, if any.
    RigidBody* heldMove_ = nullptr;
    bool latticesWaiting_ = false;  // the lattice queue is not empty
};

}  // namespace Tessaron::Engine
