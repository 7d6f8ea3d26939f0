// The hitting side of a shot: what it meets first along the path it flew this step, and what
// follows (damage and a push, a shattered chunk, a hit on the saucer, a shield soaking it, an
// enemy missile shot down, a bounce off a reflective planet), plus its burst, the detonation
// of a held orb and being shot down.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Planet/PlanetContact.h"
#include "Dynamics/Planet/PlanetFlares.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Ship/VoxelChunk.h"
#include "Dynamics/Weapons/AlienUfo.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/BlastSpec.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Physics/Physics.h"

namespace Tessaron::Dynamics {

using namespace Engine;
using VoxelSystem::ShipVoxelBody;

namespace {

constexpr float Largest = std::numeric_limits<float>::max();
// A burst goes off this far back along the path, so it is not buried in the hull it struck.
constexpr float BurstSetback = 0.3f;
constexpr float ShrapnelStart = 0.25f;
// Clearance above the surface where a reflected shot is put back.
constexpr float ReflectClearance = 0.15f;

Vec2 Planar(Vec3 v) { return Vec2(v.x, v.y); }

ProjectileSpec ShrapnelSpec(float damage, bool fromUfo) {
    ProjectileSpec s;
    s.damage = damage;
    s.splashFraction = 0.0f;
    s.lifetime = Projectile::ShrapnelLifetime;
    s.range = 0.0f;
    // Longer than it lives: shrapnel never turns on the ship that fired the orb.
    s.selfHitGrace = 1.45f;
    s.radius = 0.096f;
    s.visualScale = 0.55f;
    s.impactImpulse = 0.1f;
    s.brightness = 1.2f;
    s.stackDepth = 1;
    s.fromUfo = fromUfo;
    s.wrapsArena = false;
    return s;
}

}  // namespace

float Projectile::SeamShift(float a, float b, float half) {
    if (std::max(a, b) > half - SeamMargin) return -2.0f * half;
    if (std::min(a, b) < SeamMargin - half) return 2.0f * half;
    return 0.0f;
}

bool Projectile::HitSweep(Projectile& shot, Vec3 origin, Vec3 direction, float distance, float now) {
    if (shot.Sweep(origin, direction, distance, now) || !shot.IsLive()) return true;
    // Near an edge the same path is tried again in the frame of what lies across the seam, so
    // the point found is where that object really is.
    const Vec3 end = origin + direction * distance;
    const Vec2 half = ToroidalWrap::ArenaHalfExtents();
    const float sx = SeamShift(origin.x, end.x, half.x);
    const float sy = SeamShift(origin.y, end.y, half.y);
    if (sx != 0.0f && shot.Sweep(origin + Vec3(sx, 0.0f, 0.0f), direction, distance, now)) return true;
    if (sy != 0.0f) {
        if (shot.Sweep(origin + Vec3(0.0f, sy, 0.0f), direction, distance, now)) return true;
        if (sx != 0.0f) return shot.Sweep(origin + Vec3(sx, sy, 0.0f), direction, distance, now);
    }
    return false;
}

bool Projectile::Sweep(Vec3 origin, Vec3 dir, float dist, float now) {
    const int launch = launchId;
    std::span<RaycastHit> hits = HitBuffer();
    // The cast keeps the nearest results, so which of a crowd are seen never depends on the
    // order colliders were made in.
    const int count = Physics::SphereCast(origin, spec.radius, dir, dist, hitMask, hits);
    const RigidBody* ownBody = ownerBody.Get();
    const bool ignoreOwn = now < graceUntil && ownBody;
    const int debris = DebrisLayer();
    int chosen = -1;
    float limit = Largest;
    for (int i = 0; i < count; ++i) {
        const RaycastHit& h = hits[static_cast<size_t>(i)];
        if (ignoreOwn && h.rigidbody == ownBody) continue;
        if (h.collider && h.collider->gameObject().Layer() == debris) continue;
        if (h.distance < limit) {
            limit = h.distance;
            chosen = i;
        }
    }

    // The saucer, when it lies nearer than the nearest collider.
    AlienUfo* ufo = nullptr;
    float cap = limit;
    if (!spec.fromUfo) {
        for (AlienUfo* u : AlienUfo::Active()) {
            float d = 0.0f;
            if (u->Intersects(Planar(origin), Planar(dir), dist, spec.radius, d) && d < cap) {
                cap = d;
                ufo = u;
            }
        }
    }

    // An enemy missile in the way takes the whole shot, whatever lies behind it. Most steps
    // have no shootable shot in flight at all, and then none is looked for.
    if (!(spec.hitPoints > 0.0f) && pool && pool->ShootableLaunched() > 0) {
        Projectile* missile = nullptr;
        float d = 0.0f;
        if (TryHitMissile(origin, dir, dist, cap, missile, d)) {
            if (missile->TakeShot(spec.damage)) missile->ShotDown();
            if (pool) pool->NotifyHit(origin + dir * d, dir);
            ReleaseToPool();
            return true;
        }
    }

    // A raised enemy shield before everything else soaks the shot, or what it can of it; a
    // collapsed one lets the rest fly on to whatever lies behind it in this same step.
    {
        EnergyShield* shield = nullptr;
        float best = cap;
        const ShipVoxelBody* mine = Owner();
        for (EnergyShield* s : EnergyShield::Active()) {
            if (s->Ship() == mine) continue;
            float d = 0.0f;
            if (s->Intersects(Planar(origin), Planar(dir), dist, spec.radius, d) && d < best) {
                best = d;
                shield = s;
            }
        }
        if (shield) {
            const Vec3 point = origin + dir * best;
            const float left = shield->Absorb(point, spec.damage);
            if (left <= 0.0f) {
                if (pool) pool->NotifyHit(point, dir, spec.homing > 0.0f);
                ReleaseToPool();
                return true;
            }
            spec.damage = left;
        }
    }

    if (ufo) {
        const Vec3 point = origin + dir * cap;
        ufo->TakeHit(spec.damage, point);
        if (pool) pool->NotifyHit(point, dir, spec.homing > 0.0f);
        ReleaseToPool();
        return true;
    }

    if (chosen < 0) return false;
    const RaycastHit& hit = hits[static_cast<size_t>(chosen)];
    // A shape already touching at the start has no meaningful contact point of its own.
    const Vec3 point = hit.distance > 0.0f ? hit.point : origin;
    Collider* collider = hit.collider;
    const bool planet = collider && collider->GetComponent<PlanetContact>();
    if (planet && TryReflectOffPlanet(point)) return true;

    if (RigidBody* rb = hit.rigidbody) {
        Vec3i cell{0, 0, 0};
        if (auto* ship = rb->GetComponent<ShipVoxelBody>(); ship && ship->TryGetCell(collider, cell)) {
            ship->ApplyBlast(cell, spec.damage, spec.splashFraction, point);
            // Whatever the damage set off (a lost gun bursting its own orbs, say) may have fired
            // shots that took this one's place in the pool; then it has nothing left to do.
            if (!IsLive() || launchId != launch) return true;
            if (!ship->IsDestroyed() && spec.impactImpulse > 0.0f)
                rb->AddForceAtPosition(dir * spec.impactImpulse, point, ForceMode::Impulse);
        } else if (auto* chunk = rb->GetComponent<VoxelSystem::VoxelChunk>()) {
            chunk->Shatter();
        }
    }

    Burst(point - dir * BurstSetback);
    if (pool) pool->NotifyHit(point, dir, spec.homing > 0.0f);
    if (planet) PlanetFlares::TryRaise(point, dir, 1.0f, false);
    ReleaseToPool();
    return true;
}

bool Projectile::TryHitMissile(Vec3 origin, Vec3 dir, float dist, float limit, Projectile*& missile,
                               float& hitDistance) const {
    missile = nullptr;
    hitDistance = 0.0f;
    if (!pool) return false;
    float best = limit;
    // Most steps have no shootable shot in flight at all; then no shot needs looking at.
    if (pool->ShootableLaunched() == 0) {
        hitDistance = best;
        return false;
    }
    const ShipVoxelBody* mine = Owner();
    for (Projectile* other : pool->Active()) {
        // The cheap test on the shot itself first; the rest read other objects.
        if (!(other->spec.hitPoints > 0.0f) || other == this || !other->IsLive() || other->Owner() == mine) continue;
        const Vec3 at = other->position;
        const float t = Mathf::Clamp(glm::dot(dir, at - origin), 0.0f, dist);
        if (t >= best) continue;
        // Missiles are small and fast: they are given a generous catch radius.
        if (glm::length(origin + dir * t - at) <= spec.radius + 2.0f * other->spec.radius + 0.3f) {
            best = t;
            missile = other;
        }
    }
    hitDistance = best;
    return missile != nullptr;
}

bool Projectile::TryReflectOffPlanet(Vec3 point) {
    PlanetBody* planet = PlanetBody::Instance();
    if (!planet || !planet->Reflects() || spec.homing > 0.0f || bounces > MaxBounces - 1) return false;
    const Vec3 centre = planet->Position();
    Vec3 v = Velocity();
    Vec3 n(point.x - centre.x, point.y - centre.y, 0.0f);
    if (glm::dot(n, n) < 1e-6f) n = Vec3(-v.x, -v.y, 0.0f);
    const float len = glm::length(n);
    n = len > 1e-5f ? n / len : Vec3(0.0f);
    const float along = glm::dot(n, v);
    // A shot already moving outward keeps its velocity.
    if (along < 0.0f) v -= 2.0f * along * n;
    const Vec3 at = Vec3(centre.x, centre.y, 0.0f) + n * (planet->Radius() + spec.radius + ReflectClearance);
    position = at;
    velocity = Vec2(v);
    rotation = FacingFor(v, rotation);
    lastPosition = at;
    ++bounces;
    planet->Ripple(point);
    if (pool) pool->NotifyHit(point, n);
    return true;
}

void Projectile::Burst(Vec3 at) {
    // Everything the burst needs is read before any shrapnel leaves: firing may end other shots
    // and reuse their objects.
    const int shrapnel = spec.shrapnel;
    const float shrapnelDamage = spec.shrapnelDamage;
    const bool fromUfo = spec.fromUfo;
    const float burstDamage = spec.burstDamage;
    const float burstRadius = spec.burstRadius;
    ShipVoxelBody* burstOwner = Owner();
    ProjectilePool* p = pool;

    if (burstDamage > 0.0f && burstRadius > 0.0f) {
        // The orb's own ship is never caught in its blast; shields soak it.
        RigidBody* exclude = burstOwner ? burstOwner->Body() : nullptr;
        BlastField::GetOrCreate()->Detonate(at, BlastSpec::FusionBurst(burstDamage, burstRadius), exclude, true);
    }

    if (shrapnel >= 1 && shrapnelDamage > 0.0f && p) {
        const ProjectileSpec piece = ShrapnelSpec(shrapnelDamage, fromUfo);
        const float twoPi = 2.0f * Mathf::PI;
        const float phase = Random::Value() * twoPi;
        for (int i = 0; i < shrapnel; ++i) {
            const float a = phase + twoPi * static_cast<float>(i) / static_cast<float>(shrapnel);
            const Vec3 out(std::cos(a), std::sin(a), 0.0f);
            // This shot is never the one evicted for its own shrapnel.
            p->Fire(burstOwner, at + out * ShrapnelStart, out * ShrapnelSpeed, piece, this);
        }
    }
}

void Projectile::Detonate() {
    if (!IsLive()) return;
    const Vec3 point = position;
    const Vec3 v = Velocity();
    const Vec3 direction = glm::dot(v, v) > 1e-6f ? glm::normalize(v) : Vec3(0.0f, 1.0f, 0.0f);
    Burst(point);
    if (pool) pool->NotifyHit(point, direction);
    ReleaseToPool();
}

bool Projectile::TakeShot(float amount) {
    spec.hitPoints -= std::max(amount, 0.0f);
    return spec.hitPoints <= 0.0f;
}

void Projectile::ShotDown() {
    if (!IsLive()) return;
    const Vec3 point = position;
    if (pool) pool->NotifyHit(point, Vec3(0.0f, 1.0f, 0.0f), true);
    ReleaseToPool();
}

bool Projectile::IsShootable() const { return IsLive() && spec.hitPoints > 0.0f; }

}  // namespace Tessaron::Dynamics
