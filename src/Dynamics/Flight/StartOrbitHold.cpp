/*
 * Flies the ship round a circle by acceleration alone once it has been placed there. Begin only
 * stores the circle; the first FixedUpdate that gets past the checks teleports the ship onto it
 * with matching velocity, and later steps correct the errors that remain. Steering or thrust is
 * tested before the placement, so input already held at that moment releases the ship where it
 * stands.
 */
#include "Dynamics/Flight/StartOrbitHold.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Physics/Physics.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::Dynamics {

using namespace Engine;

void StartOrbitHold::Awake() {
    ship = GetComponent<VoxelSystem::ShipVoxelBody>();
    controller = GetComponent<ShipController>();
}

void StartOrbitHold::Begin(Vec2 planetCentre, float startRadius, float rate) {
    centre = planetCentre;
    baseRadius = startRadius;
    omega = rate;
    placed = false;
    holding = rate > 0.0f && startRadius > 0.0f;
}

void StartOrbitHold::FixedUpdate() {
    if (!holding) return;
    VoxelSystem::ShipVoxelBody* s = ship.Get();
    if (!s || s->IsDestroyed()) return;
    RigidBody* body = s->Body();
    const VoxelSystem::VoxelGrid* grid = s->Grid();
    if (!body || !grid) return;

    // The pilot takes over as soon as they steer or thrust.
    if (const ShipController* c = controller.Get()) {
        const ShipInput& input = c->CurrentInput();
        if (std::fabs(input.thrust) > InputDeadzone || std::fabs(input.turn) > InputDeadzone) {
            holding = false;
            return;
        }
    }

    const Vec3 position = body->Position();
    const Vec2 rel = Vec2(position.x, position.y) - centre;
    float r = glm::length(rel);
    // At the centre there is no outward direction, and the division below would be by nearly zero.
    if (r < 0.001f) return;
    const Vec2 n = rel / r;
    // With the ship straight above the centre, n is (0, 1) and t is (1, 0), so it moves right.
    const Vec2 t(n.y, -n.x);  // clockwise

    if (!placed) {
        placed = true;
        // The hull clears the start circle by half its larger extent.
        const Vec3i size = grid->size;
        // With a start radius of 20, voxels of 0.5 and a 9 by 5 grid, this gives 20 + 0.5 x 9 x
        // 0.5 = 22.25.
        radius = baseRadius + s->VoxelSize() * static_cast<float>(std::max(size.x, size.y)) * 0.5f;
        const Vec2 at = centre + n * radius;
        RigidbodyTeleport::Teleport(body, Vec3(at.x, at.y, 0.0f));
        const Vec2 v = omega * radius * t;
        body->SetLinearVelocity(Vec3(v.x, v.y, 0.0f));
        // The terms below must use the new distance, or the spring would act on an error the
        // teleport has just removed.
        r = radius;
    }

    const GravityWell* well = GravityWell::Instance();
    const float mu = well ? well->GravitationalParameter() : 0.0f;
    const Vec3 velocity = body->LinearVelocity();
    const Vec2 v(velocity.x, velocity.y);
    const float vr = glm::dot(v, n);
    const float vt = glm::dot(v, t);

    // mu / r² cancels the well's own pull; r omega² is the circle's centripetal acceleration.
    const float radial = r * omega * omega - mu / (r * r) + RadialDamping * vr + RadialSpring * (r - radius);
    // A positive radial value pulls inward, hence the minus. Being 0.5 too far out adds 4 x 0.5 =
    // 2 of inward pull; flying slower than omega x radius adds push along t.
    const Vec2 a = t * (SpeedDamping * (omega * radius - vt)) - n * radial;
    body->AddForce(Vec3(a.x, a.y, 0.0f), ForceMode::Acceleration);

    // Nose along the motion; at rest, along the tangent.
    float heading;
    const float speedSq = glm::dot(v, v);
    if (speedSq > 0.0001f) {
        const Vec2 u = v / std::sqrt(speedSq);
        heading = std::atan2(-u.x, u.y);
    } else {
        // The same formula as above with t in place of u, since t is (n.y, -n.x).
        heading = std::atan2(-n.y, -n.x);
    }
    body->SetRotation(glm::angleAxis(heading, Vec3(0.0f, 0.0f, 1.0f)));
}

}  // namespace Tessaron::Dynamics
