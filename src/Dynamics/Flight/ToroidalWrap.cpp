/*
 * Keeps the one arena size that all callers share, put back to its default by the before-scene
 * hook, and teleports a body that has left the arena to the opposite edge each fixed step.
 */
#include "Dynamics/Flight/ToroidalWrap.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Physics/Physics.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {
Vec2 g_arenaHalfExtents = ToroidalWrap::DefaultHalfExtents;

void ResetArena() { g_arenaHalfExtents = ToroidalWrap::DefaultHalfExtents; }
TESSARON_BEFORE_SCENE(ResetArena);

}  // namespace

Vec2 ToroidalWrap::ArenaHalfExtents() { return g_arenaHalfExtents; }

void ToroidalWrap::SetArena(Vec2 halfExtents) {
    // The floor keeps the length that Repeat divides by above zero.
    g_arenaHalfExtents = Vec2(std::max(halfExtents.x, 0.01f), std::max(halfExtents.y, 0.01f));
}

float ToroidalWrap::Repeat(float t, float length) {
    if (t > 0.0f && t < length * 0.99f) return t;  // see WrapAxis
    const float r = t - std::floor(t / length) * length;
    return Mathf::Clamp(r, 0.0f, length);
}

// Shifting by h before the repeat picks the short way: with h.x = 90, going from 85 to -85 gives
// -170 + 90 = -80, repeated to 100, less 90 = 10.
Vec3 ToroidalWrap::ShortestDelta(Vec3 from, Vec3 to, Vec2 h) {
    return {Repeat((to.x - from.x) + h.x, 2.0f * h.x) - h.x, Repeat((to.y - from.y) + h.y, 2.0f * h.y) - h.y,
            to.z - from.z};
}

void ToroidalWrap::Awake() { body_ = GetComponent<RigidBody>(); }

void ToroidalWrap::FixedUpdate() {
    if (!body_) return;
    Vec2 h = g_arenaHalfExtents;
    Vec3 p = body_->Position();
    bool outside = p.x < -h.x || p.x >= h.x || p.y < -h.y || p.y >= h.y;
    if (outside) RigidbodyTeleport::Teleport(body_, WrapPosition(p, h));
}

}  // namespace Tessaron::Dynamics
