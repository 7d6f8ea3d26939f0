#pragma once
// A dynamic (or kinematic) planar body on a game object. The object's transform is the
// physics pose: the step writes it, and a transform moved by code is pushed into the body at
// the next step (or SyncTransforms).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/Physics/PhysicsTypes.h"

class b2Body;

namespace Tessaron::Engine {

struct BoxLattice;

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
    // SetPosition, then SetRotation, with the same result; a body without colliders moves
    // once instead of twice.
    void SetPositionAndRotation(Vec3 position, Quat rotation);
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

    int ColliderCount() const { return static_cast<int>(colliders_.size() - colliderHoles_); }
    const std::vector<Collider*>& Colliders() const {
        CompactColliders();
        return colliders_;
    }
    // Box colliders on this body's own object whose size is (pitch, pitch), unrotated, with
    // centres on origin + (i, j) * pitch, form a lattice: Box2D carries rectangles of
    // neighbouring boxes as one fixture each, while queries, contacts and mass still see every
    // box. Contacts are made against the rectangles, so points along a flat face of boxes are
    // those of one face. A pitch of 0 (the default) keeps one fixture per box. Changing it
    // re-lays the boxes present.
    void SetBoxLattice(Vec2 origin, float pitch);
    // Room, made at once, for the lattice cells (0..columns-1, 0..rows-1) and for as many
    // colliders more on the body, so that a hull laid box by box grows no list on the way.
    // Boxes outside still join, by growing. Nothing without a lattice pitch.
    void ReserveBoxLattice(int columns, int rows);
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
    void SumColliderMass();
    void SnapPoses();
    // QuatFromRadians and ZRadians with a one-entry memory each: a shot's angle goes through
    // both several times a step, mostly with the same value. Exactly the plain results.
    Quat QuatOfAngle(float radians) const;
    float AngleOfQuat(const Quat& q) const;
    // std::cos and std::sin of the angle, remembered for the last angle (a body that does not
    // turn asks for the same one every step).
    void CosSinOf(float radians, float& c, float& s) const;
    bool InWorld() const { return body_ != nullptr && registered_; }
    // Removed colliders leave a hole in colliders_ (their order is the mass sums' order);
    // the holes are closed when the list is read from outside or grows mostly hollow.
    void CompactColliders() const;
    void DropCollider(Collider& c);
    bool HasColliders() const { return colliders_.size() > colliderHoles_; }

    // A body without fixtures is invisible to Box2D's step, contacts and queries, so a new
    // pose for it is held here and reaches the b2Body only when Box2D is about to read it
    // (FlushPose): the same SetTransform, only later. Held only while the local centre is the
    // origin, so that the world centre is the position itself (exactly, when no coordinate
    // is zero).
    bool CanHoldPose() const;
    void MovePose(Vec2 position, float angle);
    Vec2 PosePosition() const;
    float PoseAngle() const;
    void FlushPose() const;
    // The world centre of mass as Box2D has it (flushing a held pose when it has to).
    Vec2 PoseWorldCenter() const;

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    detail::BodyTag tag_;
    bool registered_ = false;
    mutable std::vector<Collider*> colliders_;
    mutable size_t colliderHoles_ = 0;
    std::unique_ptr<BoxLattice> lattice_;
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
    mutable bool poseHeld_ = false;
    Vec2 heldPosition_{0.0f};
    float heldAngle_ = 0.0f;
    mutable bool cosSinMemoValid_ = false;
    mutable uint32_t cosSinMemoAngle_ = 0;
    mutable float cosMemo_ = 1.0f, sinMemo_ = 0.0f;
};

}  // namespace Tessaron::Engine
