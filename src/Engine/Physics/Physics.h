#pragma once
// Planar rigid-body physics over Box2D. Every body moves in x-y and turns about z only; the
// game keeps Vec3 positions with z = 0 and rotations about z, and this layer maps them to 2D.
//
// Components:
//   RigidBody      a dynamic (or kinematic) body on a game object. The object's transform is
//                  the physics pose: the step writes it, and a transform moved by code is
//                  pushed into the body at the next step (or SyncTransforms).
//   BoxCollider    a box (centre, size) on the body's object or a child of it;
//   SphereCollider a circle (centre, radius) likewise. A collider with no body above it in
//                  its hierarchy is static (the planet).
// The world (PhysicsWorld) is a scene system: scene.System<PhysicsWorld>(). Its step runs in
// AfterFixedUpdate, after every FixedUpdate: the Box2D step, then the collision dispatch.
//
// Material: every collider has friction 0.6 and restitution 0 (the game names none).
//
// Collision callbacks are aggregated per pair of bodies (a static collider's object counts as
// one body): OnCollisionEnter in the first step a pair touches, OnCollisionStay in every later
// step it keeps touching, to every active and enabled Behaviour on each body's object (for a
// static collider, on the collider's object). They run after the Box2D step, so handlers may
// destroy colliders, make bodies and deactivate objects.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Scene.h"

class b2Body;
class b2Fixture;
class b2World;

namespace Tessaron::Engine {

class RigidBody;
class Collider;
class PhysicsWorld;

struct ContactPoint {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};        // unit, pointing from the other collider towards this one
    float separation = 0.0f;  // negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What one body learns of a touching pair, seen from its own side.
struct Collision {
    RigidBody* rigidbody = nullptr;    // the other body; null when the other side is static
    Collider* collider = nullptr;      // the other collider of the first contact point
    GameObject* gameObject = nullptr;  // the other body's object, or the static collider's object
    // The other body's linear velocity minus this one's, both taken at the start of the step
    // (before the contact was resolved), so it is the closing speed of an impact. Seen from
    // the planet (static) it is the ship's own velocity.
    Vec3 relativeVelocity{0.0f};
    Vec3 normal{0.0f};  // the first contact point's normal
    std::vector<ContactPoint> contacts;  // every contact point of every touching collider pair

    int ContactCount() const { return static_cast<int>(contacts.size()); }
};

enum class ForceMode {
    Force,           // continuous, mass-dependent: integrated over the step
    Acceleration,    // continuous, ignores mass
    Impulse,         // instantaneous, mass-dependent: velocity changes at once
    VelocityChange,  // instantaneous, ignores mass
};

enum class Interpolation { None, Interpolate };

struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct RaycastHit {
    float distance = 0.0f;
    Vec3 point{0.0f};   // on the collider's surface (for a start overlap: its point nearest the origin)
    Vec3 normal{0.0f};  // the surface normal at the point (for a start overlap: minus the direction)
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;  // null for a static collider
};

namespace detail {
// What the Box2D body's user data points at: either a rigid body or a static holder.
struct BodyTag {
    RigidBody* rigidBody = nullptr;
    GameObject* object = nullptr;  // whose behaviours hear collisions
    uint64_t serial = 0;           // fixed order of pairs and results
    // The object's behaviours that hear collisions, re-listed only when its components change.
    std::vector<uint64_t> seenComponents;  // creation indices, in order
    std::vector<Behaviour*> listeners;
};
}  // namespace detail

class RigidBody final : public Behaviour {
public:
    RigidBody();
    ~RigidBody() override;

    // Physics pose. Setting it moves the body at once (and its transform with it) and counts
    // as a teleport: the drawn pose jumps there too.
    Vec3 Position() const;
    void SetPosition(Vec3 position);
    Quat Rotation() const;
    void SetRotation(Quat rotation);
    float AngleRadians() const;

    // Mass, centre of mass (local to the body's object) and inertia are explicit once set.
    // Until then the centre and inertia follow the colliders (uniform density scaled to the
    // mass; no colliders: the origin and the inertia of a unit square). They are re-applied
    // to Box2D after every collider change, which would otherwise reset them.
    float Mass() const { return mass_; }
    void SetMass(float mass);  // values below 1e-7 are raised to it
    Vec3 CenterOfMass() const;
    void SetCenterOfMass(Vec3 local);
    void ResetCenterOfMass();
    // Principal inertia (the game's 3D form); the planar solver uses z, about the centre of mass.
    Vec3 InertiaTensor() const;
    void SetInertiaTensor(Vec3 inertia);
    void ResetInertiaTensor();
    // The inertia about the centre of mass that Box2D integrates with (0 with frozen rotation).
    float SolverInertia() const;
    Vec3 WorldCenterOfMass() const;

    Vec3 LinearVelocity() const;
    void SetLinearVelocity(Vec3 v);
    Vec3 AngularVelocity() const;  // (0, 0, spin about z) in rad/s
    void SetAngularVelocity(Vec3 w);
    Vec3 GetPointVelocity(Vec3 worldPoint) const;

    // Ignored while the body is out of the world (inactive object) or kinematic.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    float LinearDamping() const { return linearDamping_; }
    void SetLinearDamping(float d);
    float AngularDamping() const { return angularDamping_; }
    void SetAngularDamping(float d);
    // Spin above this is clamped after every step (rad/s).
    float MaxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float w);

    // Kinematic bodies move by their velocity only: no forces, no impulses, no contact response.
    bool IsKinematic() const { return kinematic_; }
    void SetKinematic(bool kinematic);
    bool FreezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);

    // Drawing. The transform holds the pose after the last step; with Interpolate the renderer
    // draws RenderPose(alpha) between the last two steps' poses (alpha = time since the last
    // step / step length). A teleport makes both poses the new one, so it is drawn there at once.
    Interpolation GetInterpolation() const { return interpolation_; }
    void SetInterpolation(Interpolation mode) { interpolation_ = mode; }
    Pose RenderPose(float alpha) const;
    Pose PreviousPose() const;
    Pose CurrentPose() const;
    // The pose was set directly since the start of the last physics step (for effects that
    // must not draw a trail across the jump).
    bool TeleportedThisStep() const { return teleportPending_ || teleportShown_; }

    int ColliderCount() const { return static_cast<int>(colliders_.size()); }
    const std::vector<Collider*>& Colliders() const { return colliders_; }
    // True when Box2D simulates the body (it has colliders); false when this layer moves it.
    bool IsSimulatedByBox2D() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    void ApplyMassData();
    // After a collider was removed or reshaped: the next ApplyMassData sums them all again.
    void ForgetMassSums() { massSumCount_ = 0; }
    void SnapPoses();
    // QuatFromRadians and ZRadians with a one-entry memory each: a shot's angle goes through
    // both several times a step, mostly with the same value. Exactly the plain results.
    Quat QuatOfAngle(float radians) const;
    float AngleOfQuat(const Quat& q) const;
    bool InWorld() const { return body_ != nullptr && registered_; }

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    detail::BodyTag tag_;
    bool registered_ = false;
    std::vector<Collider*> colliders_;
    // The colliders' unit-density mass summed over the first massSumCount_ of colliders_, in
    // their order. A collider added at the end adds one term to the same sums a full walk
    // would make, so a body built from n colliders costs n, not n squared.
    size_t massSumCount_ = 0;
    float massSumArea_ = 0.0f;
    Vec2 massSumCentroid_{0.0f};
    float massSumInertia_ = 0.0f;

    float mass_ = 1.0f;
    bool comExplicit_ = false;
    Vec2 com_{0.0f};
    bool inertiaExplicit_ = false;
    Vec3 inertia_{1.0f};
    float linearDamping_ = 0.0f;
    float angularDamping_ = 0.0f;
    float maxAngularVelocity_ = 7.0f;
    bool kinematic_ = false;
    bool freezeRotation_ = false;
    Interpolation interpolation_ = Interpolation::None;

    Vec2 forceSum_{0.0f};  // continuous forces since the last step
    float torqueSum_ = 0.0f;
    Vec2 stepStartVelocity_{0.0f};
    Vec2 pendingVelocity_{0.0f};  // set before the Box2D body exists
    float pendingSpin_ = 0.0f;
    float z_ = 0.0f;
    uint64_t writtenVersion_ = ~0ull;
    Vec3 prevPosition_{0.0f}, currPosition_{0.0f};
    float prevAngle_ = 0.0f, currAngle_ = 0.0f;
    bool teleportPending_ = false;
    bool teleportShown_ = false;
    mutable bool quatMemoValid_ = false;
    mutable uint32_t quatMemoAngle_ = 0;
    mutable Quat quatMemo_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool angleMemoValid_ = false;
    mutable std::array<uint32_t, 4> angleMemoQuat_{};
    mutable float angleMemo_ = 0.0f;
};

class Collider : public Behaviour {
public:
    ~Collider() override;

    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 c);
    // The body the collider is attached to (null while static or disabled).
    RigidBody* AttachedRigidBody() const { return attached_; }
    // The point of the collider nearest to `point` (the point itself when inside), in the
    // collider's plane.
    Vec3 ClosestPoint(Vec3 point) const;
    bool IsInWorld() const { return fixture_ != nullptr; }
    uint64_t Serial() const { return serial_; }

protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void ShapeChanged();
    Vec3 center_{0.0f};

private:
    friend class PhysicsWorld;
    friend class RigidBody;
    virtual bool IsBox() const = 0;

    PhysicsWorld* world_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    b2Body* holder_ = nullptr;        // the Box2D body carrying the fixture
    RigidBody* attached_ = nullptr;
    uint64_t serial_ = 0;
    int layer_ = 0;
    uint64_t syncedVersion_ = ~0ull;  // of its own transform, for colliders on a child object
    bool onChild_ = false;

    // Geometry in the carrying body's frame (scale applied), as last given to Box2D.
    Vec2 bodyCenter_{0.0f};
    float bodyAngle_ = 0.0f;
    Vec2 half_{0.5f};
    float radius_ = 0.5f;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() = default;
    BoxCollider(Vec3 center, Vec3 size);
    Vec3 Size() const { return size_; }
    void SetSize(Vec3 s);

private:
    bool IsBox() const override { return true; }
    friend class PhysicsWorld;
    Vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() = default;
    SphereCollider(Vec3 center, float radius);
    float Radius() const { return radius_; }
    void SetRadius(float r);

private:
    bool IsBox() const override { return false; }
    friend class PhysicsWorld;
    float radius_ = 0.5f;
};

// Layer-pair collision ignoring, process-wide (reset before each scene), and queries against
// the active scene's world.
namespace Physics {
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
bool GetIgnoreLayerCollision(int layerA, int layerB);
inline constexpr uint32_t AllLayers = 0xFFFFFFFFu;

int SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t layerMask,
               std::span<RaycastHit> hits);
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit);
int OverlapSphere(Vec3 center, float radius, uint32_t layerMask, std::span<Collider*> results);
}  // namespace Physics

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

    b2World& Native() { return *world_; }
    int BodyCount() const { return static_cast<int>(bodies_.size()); }

private:
    friend class RigidBody;
    friend class Collider;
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
    template <class F>
    void ForEachCandidate(Vec2 lo, Vec2 hi, uint32_t mask, F&& f);

    Scene& scene_;
    b2World* world_;
    std::unique_ptr<Impl> impl_;
    std::vector<RigidBody*> bodies_;  // in the order they entered the world
    std::vector<Collider*> staticColliders_;
    uint64_t nextSerial_ = 0;
};

}  // namespace Tessaron::Engine
