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
#include <cstdint>
#include <span>

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/PhysicsTypes.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"

namespace Tessaron::Engine {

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

}  // namespace Tessaron::Engine
