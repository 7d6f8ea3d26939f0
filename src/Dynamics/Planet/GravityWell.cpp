/*
 * Keeps one process-wide set of bodies and pulls each non-kinematic member toward the well on
 * every fixed step. Bodies enter and leave through the static calls, while each enabled well walks
 * the shared set itself and then passes itself to the shot hook. The set holds handles, so a body
 * destroyed without unregistering is swept out at the next step.
 */
#include "Dynamics/Planet/GravityWell.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Physics/Physics.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {
GravityWell* g_instance = nullptr;
// Registration order; a vector keeps the walk order fixed from run to run.
std::vector<Handle<RigidBody>> g_bodies;
GravityWell::ShotPull g_shotPull = nullptr;

void ResetGravity() {
    g_instance = nullptr;
    g_bodies.clear();
}
TESSARON_BEFORE_SCENE(ResetGravity);
}  // namespace

GravityWell* GravityWell::Instance() { return g_instance; }

void GravityWell::Register(RigidBody* body) {
    if (!body || IsRegistered(body)) return;
    g_bodies.emplace_back(body);
}

void GravityWell::Unregister(RigidBody* body) {
    if (!body) return;
    std::erase_if(g_bodies, [body](const Handle<RigidBody>& h) { return h.Get() == body; });
}

void GravityWell::SetShotPull(ShotPull pull) { g_shotPull = pull; }

bool GravityWell::IsRegistered(const RigidBody* body) {
    if (!body) return false;
    return std::any_of(g_bodies.begin(), g_bodies.end(), [body](const Handle<RigidBody>& h) { return h.Get() == body; });
}

Vec3 GravityWell::Center() const { return transform().Position() + centerOffset; }

// Solves mass from the requested product G * mass: with G at 10, a request of 900 stores mass 90.
void GravityWell::Configure(float newSurfaceRadius, float gravitationalParameter) {
    mass = std::max(gravitationalParameter, 0.0f) / std::max(gravitationalConstant, 0.0001f);
    surfaceRadius = std::max(newSurfaceRadius, 0.1f);
}

Vec3 GravityWell::AccelerationAt(Vec3 p) const {
    Vec3 c = Center();
    float dx = c.x - p.x;
    float dy = c.y - p.y;
    float r2 = dx * dx + dy * dy;
    if (r2 < 1e-8f) return Vec3(0.0f);
    // With the default 900 and surface radius 2, the pull is 9 at distance 10 and stays at 225
    // from distance 2 inward.
    float a = gravitationalConstant * mass / std::max(r2, surfaceRadius * surfaceRadius);
    float r = std::sqrt(r2);
    return {dx / r * a, dy / r * a, 0.0f};
}

float GravityWell::OrbitSpeedAt(float radius) const {
    return std::sqrt(gravitationalConstant * mass / std::max({radius, surfaceRadius, 0.001f}));
}

void GravityWell::OnEnable() { g_instance = this; }

void GravityWell::OnDisable() {
    // Disabling an older well must not drop a newer one that has taken its place.
    if (g_instance == this) g_instance = nullptr;
}

void GravityWell::FixedUpdate() {
    // Destroyed bodies drop out of the set here; they would be skipped anyway.
    std::erase_if(g_bodies, [](const Handle<RigidBody>& h) { return !h; });
    // The sweep above leaves live handles only, so body is used without a null check.
    for (auto& h : g_bodies) {
        RigidBody* body = h.Get();
        if (body->IsKinematic()) continue;
        body->AddForce(body->Mass() * AccelerationAt(body->Position()), ForceMode::Force);
    }
    if (g_shotPull) g_shotPull(*this);
}

}  // namespace Tessaron::Dynamics
