/*
 * Sorts each touch on the planet by what hit it, and runs the crumple of an unshielded ship from
 * first contact to its end. Touch starts a crumple through Begin and then bites at intervals,
 * while FixedUpdate ends those that have run out or lost their ship. Active records sit in one
 * list and idle ones in another, and Release moves them between the two. Damage, kills and the
 * start event can run outside code that changes these lists, so records are looked up again
 * afterwards.
 */
#include "Dynamics/Planet/PlanetContact.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Dynamics/Planet/PlanetFlares.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Ship/VoxelChunk.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"

namespace Tessaron::Dynamics {

using Engine::Vec3;
using VoxelSystem::ShipVoxelBody;

namespace {
// Needs at least one contact, or it divides by zero; Touch turns away collisions without contacts
// before any caller gets here.
Vec3 AverageContact(const Engine::Collision& collision) {
    Vec3 sum(0.0f);
    for (const Engine::ContactPoint& c : collision.contacts) sum += c.point;
    return sum / static_cast<float>(collision.contacts.size());
}
}  // namespace

// Null is refused first because Find compares raw pointers, and a null ship would match a record
// whose handle reads null.
bool PlanetContact::IsCrumpling(const ShipVoxelBody* ship) const { return ship && Find(ship); }

PlanetContact::Crumple* PlanetContact::Find(const ShipVoxelBody* ship) const {
    for (const auto& c : crumples)
        if (c->ship.Get() == ship) return c.get();
    return nullptr;
}

void PlanetContact::Touch(const Engine::Collision& collision) {
    Engine::RigidBody* body = collision.rigidbody;
    if (!body || collision.contacts.empty()) return;
    auto* ship = body->GetComponent<ShipVoxelBody>();
    if (!ship) {
        if (auto* chunk = body->GetComponent<VoxelSystem::VoxelChunk>()) {
            PlanetFlares::TryRaise(collision.contacts.front().point, -collision.relativeVelocity, 1.4f, true);
            chunk->Shatter();
            return;
        }
        // The bounce is tried first; only a body it refuses gets a fuse, of random length within
        // debrisFuse.
        if (DebrisPool* pool = DebrisPool::Instance()) {
            if (!pool->BounceOffPlanet(body, transform().Position()))
                pool->TryIgnite(body, Engine::Random::Range(debrisFuse.first, debrisFuse.second));
        }
        return;
    }
    if (ship->IsDestroyed()) return;

    // The shield is looked at only when no crumple is running, so raising one midway does not stop
    // the crumple.
    Crumple* crumple = Find(ship);
    if (!crumple) {
        const auto* shield = ship->GetComponent<EnergyShield>();
        if (shield && shield->IsActive()) {
            Deflect(*ship, collision);
            return;
        }
        crumple = Begin(*ship, collision);
        // A listener may have destroyed the ship or released its crumple.
        if (!Find(ship)) return;
    }

    const float t = Engine::Time::FixedTime();
    // Touch may run more often than the bites are due; between bites it leaves the ship's velocity
    // alone.
    if (t < crumple->nextBiteTime) return;
    crumple->nextBiteTime = t + biteInterval;
    const Vec3 p = AverageContact(collision);
    // The first bite already slows the ship: a travel speed of 20 becomes 17, then 14.45. Setting
    // the velocity outright replaces whatever the collision left on the body.
    crumple->travel *= momentumKeptPerBite;
    if (Engine::RigidBody* shipBody = ship->Body()) shipBody->SetLinearVelocity(crumple->travel);
    PlanetFlares::TryRaise(p, crumple->travel, 2.0f, true);
    // On a replica the ship body ignores the damage; the host's block records follow.
    ship->ApplyDamageInSphere(p, biteRadius, std::numeric_limits<float>::max(), false, 0.0f, false, false);
    if (ship->IsDestroyed()) {
        // Looked up afresh, since the ship's destruction may already have released the record, and
        // a spare record can be handed to another ship.
        if (Crumple* still = Find(ship)) Release(still);
    }
}

PlanetContact::Crumple* PlanetContact::Begin(ShipVoxelBody& ship, const Engine::Collision& collision) {
    Vec3 u = collision.relativeVelocity;
    u.z = 0.0f;
    const Vec3 com = ship.Body() ? ship.Body()->WorldCenterOfMass() : ship.transform().Position();
    // Picks the sign that points from the ship towards the planet. With the planet at the origin,
    // the ship at (10, 0, 0) and a relative velocity of (6, 2, 0), the dot product is -60, so the
    // travel becomes (-6, -2, 0).
    if (glm::dot(transform().Position() - com, collision.relativeVelocity) < 0.0f) u = -u;

    std::unique_ptr<Crumple> record;
    if (spare.empty()) {
        record = std::make_unique<Crumple>();
    } else {
        record = std::move(spare.back());
        spare.pop_back();
    }
    record->ship = &ship;
    record->travel = u;
    record->startTime = Engine::Time::FixedTime();
    // Zero makes the first bite due within the same touch, also for a reused record.
    record->nextBiteTime = 0.0f;
    Crumple* raw = record.get();
    // Listed before the event is raised, so listeners already find the ship crumpling. The raw
    // pointer survives growth of the list, which moves the owning pointers and not the records.
    crumples.push_back(std::move(record));
    ship.SetDeathScatter(popScatter);
    OnCrumpleStarted.Raise(&ship);
    return raw;
}

void PlanetContact::Deflect(ShipVoxelBody& ship, const Engine::Collision& collision) {
    Engine::RigidBody* body = ship.Body();
    if (!body) return;
    const Vec3 centre = transform().Position();
    const Vec3 com = body->WorldCenterOfMass();
    Vec3 n(com.x - centre.x, com.y - centre.y, 0.0f);
    // With the ship's centre practically on the planet's, there is no outward direction, so the
    // contact normal stands in.
    if (n.x * n.x + n.y * n.y < 1e-6f) n = -collision.contacts.front().normal;
    const float length = glm::length(n);
    n = length > 0.00001f ? n / length : Vec3(0.0f);

    const Vec3 p = AverageContact(collision);
    const Vec3 v = body->LinearVelocity();
    const float vn = glm::dot(v, n);
    const float out = std::max(bounceSpeed, std::max(glm::length(collision.relativeVelocity), std::fabs(vn)) *
                                                bounceRestitution);
    // Only the part along n is replaced; sliding along the surface is kept. With n = (1, 0, 0),
    // velocity (-12, 5, 0) and a relative speed of 13, the ship leaves at (13, 5, 0).
    body->SetLinearVelocity(v - n * vn + n * out);

    const float t = Engine::Time::FixedTime();
    // The push above happens on every touch; only the count, the shield's reaction and the flare
    // are held to one per 0.12 seconds.
    if (t - lastDeflectTime < 0.12f) return;
    lastDeflectTime = t;
    ++deflections;
    if (auto* shield = ship.GetComponent<EnergyShield>()) shield->Absorb(p, 0.0f);
    PlanetFlares::TryRaise(p, n * out, 1.8f, true);
}

void PlanetContact::Release(Crumple* crumple) {
    auto it = std::find_if(crumples.begin(), crumples.end(), [&](const auto& c) { return c.get() == crumple; });
    if (it == crumples.end()) return;
    // Ownership is taken out before the erase, which would otherwise destroy the record. A record
    // no longer listed was turned away above, so releasing twice does nothing.
    std::unique_ptr<Crumple> record = std::move(*it);
    crumples.erase(it);
    record->ship = nullptr;
    spare.push_back(std::move(record));
}

void PlanetContact::FixedUpdate() {
    const float t = Engine::Time::FixedTime();
    // Walks backwards, so that erasing an entry shifts only those already visited.
    for (int i = static_cast<int>(crumples.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(crumples.size())) continue;  // a kill's listeners may release others
        Crumple* crumple = crumples[static_cast<size_t>(i)].get();
        ShipVoxelBody* ship = crumple->ship.Get();
        if (!ship || ship->IsDestroyed()) {
            Release(crumple);
        } else if (t - crumple->startTime >= maxCrumpleDuration) {
            // The time runs from first contact whether or not the ship still touches the planet,
            // so sliding off does not save it.
            ship->Kill();
            Release(crumple);
        }
    }
}

}  // namespace Tessaron::Dynamics
