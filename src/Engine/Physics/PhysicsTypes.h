#pragma once
// What bodies, contacts and queries hand out: contact points and collisions, force modes,
// poses and query hits.
#include <cstdint>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Math.h"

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

}  // namespace Tessaron::Engine
