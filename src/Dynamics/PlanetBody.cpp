/*
 * Keeps the planet's radius, mirror flag and bounce record, and a pointer to the planet enabled
 * last.
 */
#include "Dynamics/PlanetBody.h"

#include "Engine/StartupHooks.h"
#include "Engine/Transform.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {
PlanetBody* g_instance = nullptr;
TESSARON_BEFORE_SCENE(PlanetBody::ResetStatics);
}  // namespace

PlanetBody* PlanetBody::Instance() { return g_instance; }
void PlanetBody::ResetStatics() { g_instance = nullptr; }

void PlanetBody::OnEnable() { g_instance = this; }
void PlanetBody::OnDisable() {
    // When a newer planet has already taken over, disabling the older one must leave the pointer
    // alone.
    if (g_instance == this) g_instance = nullptr;
}

void PlanetBody::Configure(float newRadius, bool reflective) {
    radius = newRadius;
    reflects = reflective;
}

Vec3 PlanetBody::Position() const { return transform().Position(); }

void PlanetBody::Ripple(Vec3 worldPoint) {
    Vec3 d = worldPoint - Position();
    // Only the direction in the xy plane counts: an offset of (3, 4, 2) gives (0.6, 0.8, 0). A hit
    // on the centre gives zero, avoiding a division by zero, and still counts as a bounce.
    d.z = 0.0f;
    const float len = glm::length(d);
    rippleDirection = len > 1e-5f ? d / len : Vec3(0.0f);
    ++bounces;
}

}  // namespace Tessaron::Dynamics
