/*
 * Runs small drones that circle an enemy ship and shoot at it, or circle their owner when there is
 * no enemy to fight. Launch fills in a drone and lists it; each FixedUpdate then steers it toward
 * a moving slot on the orbit, keeps it off the planet, wraps it into the arena and lets TryFire
 * shoot. Expire is the normal end: it unlists the drone and destroys its object. Movement and
 * aiming stay in the z 0 plane.
 */
#include "Dynamics/Weapons/MiniDrone.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/CombatVfx.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ProjectileSpec.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::Dynamics {

using namespace Engine;

Event<MiniDrone*> MiniDrone::OnAnyLaunched;
Event<MiniDrone*, Vec3> MiniDrone::OnAnyFired;
Event<Vec3> MiniDrone::OnAnyDestroyed;

namespace {
// Plain pointers that own nothing; Expire and OnDestroy both take the drone out.
std::vector<MiniDrone*> g_active;
Handle<Material> g_material;

// Only the mesh is shifted; the object stays at z 0. As this is above -1, the ring shader leaves
// the kite's depth as it is.
constexpr float KiteDepth = -0.3f;
constexpr float TinySqr = 1e-6f;

void ResetMiniDrones() { MiniDrone::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetMiniDrones);

// Uses the centre of mass when the ship has a body, otherwise its object's origin.
Vec3 CentreOf(const VoxelSystem::ShipVoxelBody& ship) {
    if (RigidBody* body = ship.Body()) return body->WorldCenterOfMass();
    return ship.transform().Position();
}
}  // namespace

std::span<MiniDrone* const> MiniDrone::Active() { return g_active; }

void MiniDrone::ResetStatics() {
    g_active.clear();
    g_material.Reset();
    OnAnyLaunched.Clear();
    OnAnyFired.Clear();
    OnAnyDestroyed.Clear();
}

Material* MiniDrone::SharedMaterial() {
    if (!g_material) {
        Shader* shader = Shader::FindFirst({"Tessaron/NeonRing", Shader::Unlit});
        g_material = Material::Create(shader, "MiniDrone_Runtime");
    }
    return g_material.Get();
}

MiniDrone* MiniDrone::Launch(VoxelSystem::ShipVoxelBody* owner, VoxelSystem::ShipVoxelBody* target, Vec3 position,
                             float damage, float range, float lifetime, float orbitDirection) {
    GameObject* go = GameObject::Create("MiniDrone");
    go->transform().SetPosition({position.x, position.y, 0.0f});
    auto* drone = go->AddComponent<MiniDrone>();

    const float now = Time::FixedTime();
    drone->owner = owner;
    drone->target = target;
    drone->boltDamage = damage;
    drone->fireRange = range;
    // Both times are on the fixed clock, the one FixedUpdate compares them with.
    drone->expireAt = now + lifetime;
    drone->nextShot = now + FirstShotDelay;
    // The pair starts on opposite sides of the orbit and circles in opposite senses.
    if (orbitDirection >= 0.0f) {
        drone->orbitAngle = 0.0f;
        drone->orbitSign = 1.0f;
    } else {
        drone->orbitAngle = Mathf::PI;
        drone->orbitSign = -1.0f;
    }
    // Starting with the owner's planar velocity keeps a drone launched from a fast ship from
    // beginning at a standstill.
    if (owner && owner->Body()) {
        const Vec3 v = owner->Body()->LinearVelocity();
        drone->velocity = {v.x, v.y};
    }
    drone->BuildVisual();
    // Listed and announced last, so listeners get a drone that is fully set up.
    g_active.push_back(drone);
    OnAnyLaunched.Raise(drone);
    return drone;
}

float MiniDrone::Remaining() const { return std::max(expireAt - Time::FixedTime(), 0.0f); }

void MiniDrone::FixedUpdate() {
    if (expired) return;
    const float now = Time::FixedTime();
    const float dt = Time::FixedDeltaTime();
    VoxelSystem::ShipVoxelBody* ownerShip = owner.Get();
    if (!ownerShip || ownerShip->IsDestroyed() || now >= expireAt) {
        Expire(true);
        return;
    }

    VoxelSystem::ShipVoxelBody* enemy = target.Get();
    // A lost, destroyed or inactive target sends the drone back to circling its owner, and it
    // holds fire.
    const bool onTarget = enemy && !enemy->IsDestroyed() && enemy->gameObject().ActiveInHierarchy();
    const Vec3 centre = CentreOf(onTarget ? *enemy : *ownerShip);

    // The slot moves on whether or not the drone has reached it, so the drone is always chasing a
    // point on the circle.
    orbitAngle += orbitSign * OrbitRate * dt;
    const Vec3 slot = centre + Vec3(std::cos(orbitAngle), std::sin(orbitAngle), 0.0f) * OrbitRadius;

    const Vec2 halfExtents = ToroidalWrap::ArenaHalfExtents();
    const Vec3 here = transform().Position();
    const Vec3 from{here.x, here.y, 0.0f};
    const Vec3 toSlot3 = ToroidalWrap::ShortestDelta(from, slot, halfExtents);
    const Vec2 toSlot{toSlot3.x, toSlot3.y};
    Vec2 desired{0.0f};
    // Inside the tolerance the wanted velocity stays zero and the drone brakes; this also avoids
    // normalising a zero vector.
    if (glm::dot(toSlot, toSlot) > SlotTolerance * SlotTolerance) desired = glm::normalize(toSlot) * Speed;

    // One straight step toward the wanted velocity, so a diagonal change is not faster.
    const Vec2 change = desired - velocity;
    const float maxChange = Acceleration * dt;
    const float changeLength = glm::length(change);
    // If the wanted change has length 10 and a step allows 2, a fifth of it is applied. A change
    // that fits is taken whole, so the drone does not overshoot the wanted velocity.
    velocity = changeLength <= maxChange || changeLength == 0.0f ? desired : velocity + change / changeLength * maxChange;

    Vec3 p = from + Vec3(velocity, 0.0f) * dt;
    if (GravityWell* well = GravityWell::Instance()) {
        const Vec3 wellCentre = well->Center();
        const Vec2 off{p.x - wellCentre.x, p.y - wellCentre.y};
        const float keepOut = well->surfaceRadius + PlanetClearance;
        const float distSqr = glm::dot(off, off);
        if (distSqr < keepOut * keepOut) {
            // A drone inside the limit is put straight out onto it: with a limit of 10, one at 4
            // to the right lands at 10 to the right. At the very centre there is no direction to
            // follow, so up is used.
            const Vec2 dir = distSqr <= TinySqr ? Vec2(0.0f, 1.0f) : off / std::sqrt(distSqr);
            p = {wellCentre.x + dir.x * keepOut, wellCentre.y + dir.y * keepOut, 0.0f};
        }
    }
    p = ToroidalWrap::WrapPosition(p, halfExtents);
    p.z = 0.0f;
    transform().SetPosition(p);

    if (onTarget && now >= nextShot) TryFire(p, CentreOf(*enemy), now);
}

// The next shot is put off only when a bolt is fired, so a drone out of range shoots at the first
// step that brings the enemy within reach.
void MiniDrone::TryFire(Vec3 from, Vec3 enemyCentre, float now) {
    Vec3 d = ToroidalWrap::ShortestDelta(from, enemyCentre, ToroidalWrap::ArenaHalfExtents());
    d.z = 0.0f;
    const float dist = glm::length(d);
    if (dist < MinFireDistance || dist > fireRange) return;
    nextShot = now + FireInterval;

    const Vec3 dir = d / dist;
    ProjectileSpec spec;
    spec.damage = boltDamage;
    spec.splashFraction = 0.0f;
    // Long enough to cross the full firing range, with 0.2 s to spare.
    spec.lifetime = fireRange / BoltSpeed + 0.2f;
    spec.range = 0.0f;
    spec.selfHitGrace = 10.0f;  // outlasts the bolt: a drone never stings its own owner
    spec.radius = 0.09f;
    spec.visualScale = 0.5f;
    spec.impactImpulse = 0.05f;
    spec.brightness = 1.1f;
    spec.stackDepth = 1;
    spec.fromUfo = false;
    spec.homing = 0.0f;
    spec.shrapnel = 0;
    spec.burstDamage = 0.0f;
    spec.burstRadius = 0.0f;
    spec.hitPoints = 0.0f;
    spec.wrapsArena = false;
    ProjectilePool::GetOrCreate()->Fire(owner.Get(), from + dir * MuzzleOffset, dir * BoltSpeed, spec);
    ++shotsFired;
    OnAnyFired.Raise(this, from);
}

// The flag is set and the drone unlisted before listeners run, so a call back into here does
// nothing and the list no longer holds it. Without a burst the drone goes silently, with no effect
// and no event.
void MiniDrone::Expire(bool burst) {
    if (expired) return;
    expired = true;
    std::erase(g_active, this);
    if (burst) {
        const Vec3 at = transform().Position();
        if (CombatVfx* vfx = CombatVfx::Instance())
            vfx->Burst(at, {0.0f, 1.0f, 0.0f}, 180.0f, 10, 1.5f, 5.0f, {0.5f, 0.95f, 1.0f, 1.0f}, 0.45f, 0.1f, 0.3f);
        OnAnyDestroyed.Raise(at);
    }
    Object::Destroy(&gameObject());
}

// Clears drones within a straight planar distance, the range itself included, without looking
// across the arena's edges. Walking from the back keeps the remaining indices valid as Expire
// erases entries. A null friendShip spares drones whose owner is gone, since both sides then
// compare as null.
int MiniDrone::ClearAround(Vec3 centre, float range, const VoxelSystem::ShipVoxelBody* friendShip) {
    int removed = 0;
    for (size_t i = g_active.size(); i-- > 0;) {
        if (i >= g_active.size()) continue;  // a listener may have cleared others meanwhile
        MiniDrone* drone = g_active[i];
        if (drone->owner.Get() == friendShip) continue;
        const Vec3 p = drone->transform().Position();
        const float dx = p.x - centre.x, dy = p.y - centre.y;
        if (dx * dx + dy * dy > range * range) continue;
        drone->Expire(true);
        ++removed;
    }
    return removed;
}

void MiniDrone::ClearAll() {
    for (size_t i = g_active.size(); i-- > 0;) {
        if (i >= g_active.size()) continue;
        g_active[i]->Expire(false);
    }
}

// The spin is for show: steering and aiming use positions only, so it can run on frame time.
void MiniDrone::Update() {
    transform().SetLocalRotation(transform().LocalRotation() * QuatFromZ(SpinRate * Time::DeltaTime()));
}

void MiniDrone::OnDestroy() {
    // Covers a drone destroyed without Expire. The mesh is its own and goes with it, while the
    // shared material stays for the others.
    std::erase(g_active, this);
    if (Mesh* m = mesh.Get()) Object::Destroy(m);
}

void MiniDrone::BuildVisual() {
    // A kite with its long point along local +y.
    const Vec3 vertices[] = {{-0.3f, 0.0f, KiteDepth}, {0.0f, 0.45f, KiteDepth}, {0.3f, 0.0f, KiteDepth},
                             {0.0f, -0.24f, KiteDepth}};
    const Color edge{0.45f, 0.95f, 1.0f, 1.0f};
    const Color colors[] = {edge, Color::White(), edge, edge};
    // The ring shader reads 0.5 in y as the middle of a line, its brightest part. The 1 in the
    // second set's x means no dashes, so the kite is lit evenly and its look comes from the vertex
    // colours.
    const Vec2 uv[] = {{0.0f, 0.5f}, {0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}};
    const Vec2 uv2[] = {{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}};
    const uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
    Mesh* kite = Mesh::Create("MiniDrone");
    kite->SetVertices(vertices);
    kite->SetColors(colors);
    kite->SetUv(0, uv);
    kite->SetUv(1, uv2);
    kite->SetTriangles(std::span<const uint32_t>(triangles), 0);
    kite->RecalculateBounds();
    // Kept so that OnDestroy can free it.
    mesh = kite;

    auto* filter = gameObject().AddComponent<MeshFilter>();
    filter->SetSharedMesh(kite);
    auto* renderer = gameObject().AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(SharedMaterial());
    renderer->SetCastShadows(false);
    renderer->SetReceiveShadows(false);
    WrappedImages::MarkForWrap(gameObject());
}

}  // namespace Tessaron::Dynamics
