#pragma once
// Box and sphere (circle) colliders on a body's object or a child of it. A collider with no
// enabled body above it in its hierarchy is static (the planet).
#include <cstdint>

#include "Engine/Physics/PhysicsTypes.h"

class b2Body;
class b2Fixture;

namespace Tessaron::Engine {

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
    bool IsInWorld() const { return fixture_ != nullptr || latticed_; }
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
    // In the world, carried by a fixture of its own or by a rectangle of its body's lattice.
    bool Present() const { return fixture_ != nullptr || latticed_; }

    PhysicsWorld* world_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    b2Body* holder_ = nullptr;        // the Box2D body carrying the fixture
    RigidBody* attached_ = nullptr;
    uint64_t serial_ = 0;
    int layer_ = 0;
    uint64_t syncedVersion_ = ~0ull;  // of its own transform, for colliders on a child object
    bool onChild_ = false;
    bool latticed_ = false;  // one of its body's lattice boxes (no fixture of its own)
    int cellX_ = 0, cellY_ = 0;  // its lattice cell
    size_t bodyIndex_ = 0;      // its place in the body's collider list

    // Geometry in the carrying body's frame (scale applied), as last given to Box2D.
    Vec2 bodyCenter_{0.0f};
    float bodyAngle_ = 0.0f;
    Vec2 half_{0.5f};
    float radius_ = 0.5f;
    // Box2D's mass data of the fixture at unit density, taken when the fixture is made: a
    // body's mass sums are walked again after every collider loss.
    float unitArea_ = 0.0f;
    Vec2 unitCentroid_{0.0f};
    float unitInertia_ = 0.0f;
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

}  // namespace Tessaron::Engine
