/*
 * Keeps a ship's shield state and answers shot tests against it as a circle in the XY plane. Both
 * activation paths go through Raise, which puts the shield on the shared active list; running out
 * of time, overflowing or being disabled goes through Deactivate, which takes it off.
 */
#include "Dynamics/EnergyShield.h"

#include <algorithm>
#include <cmath>

#include "Engine/GameObject.h"
#include "Engine/StartupHooks.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"
#include "VoxelSystem/ShipVoxelBody.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {
std::vector<EnergyShield*> g_active;
TESSARON_BEFORE_SCENE(EnergyShield::ResetStatics);
}  // namespace

const std::vector<EnergyShield*>& EnergyShield::Active() { return g_active; }
void EnergyShield::ResetStatics() { g_active.clear(); }

void EnergyShield::Awake() { ship_ = GetComponent<VoxelSystem::ShipVoxelBody>(); }

void EnergyShield::OnEnable() {
    if (VoxelSystem::ShipVoxelBody* ship = ship_.Get()) {
        rebuiltToken_ = ship->OnGridRebuilt.Subscribe([this] { RecomputeRadius(); }, this);
        // Covers a grid built before the subscription, whose event was missed.
        if (ship->Grid()) RecomputeRadius();
    }
}

void EnergyShield::RecomputeRadius() {
    const VoxelSystem::ShipVoxelBody* ship = ship_.Get();
    const VoxelSystem::VoxelGrid* grid = ship ? ship->Grid() : nullptr;
    if (!grid) return;
    const float w = static_cast<float>(grid->size.x), h = static_cast<float>(grid->size.y);
    // Half the grid's diagonal in world units plus the margin: 6 by 8 cells of size 1 with margin
    // 0.6 give 5.6.
    radius_ = std::sqrt(w * w + h * h) * 0.5f * ship->VoxelSize() + margin;
}

bool EnergyShield::Intersects(Vec2 origin, Vec2 direction, float distance, float shotRadius,
                              float& hitDistance) const {
    hitDistance = 0.0f;
    if (!active_) return false;
    // Centred on the ship object's origin, not its centre of mass.
    const Vec3 centre = transform().Position();
    const Vec2 c = Vec2(centre.x, centre.y) - origin;
    if (glm::dot(c, c) < radius_ * radius_) return true;
    // The point of the shot's path nearest the centre, kept within the distance travelled.
    const float s = Mathf::Clamp(glm::dot(direction, c), 0.0f, distance);
    const Vec2 off = c - direction * s;
    const float q = glm::dot(off, off);
    const float r = radius_ + shotRadius;
    if (q > r * r) return false;
    // Steps back from the nearest point by half the chord. With a combined radius of 5, a centre
    // 10 ahead and 3 aside, and a travel of 20, the hit is at 10 - 4 = 6.
    hitDistance = std::max(0.0f, s - std::sqrt(r * r - q));
    return true;
}

bool EnergyShield::ShipDestroyed() const {
    const VoxelSystem::ShipVoxelBody* ship = ship_.Get();
    return ship && ship->IsDestroyed();
}

void EnergyShield::Activate() {
    if (ShipDestroyed()) return;
    Raise(Duration, std::numeric_limits<float>::infinity(), true);
}

bool EnergyShield::ActivatePulse(float duration, float capacity) {
    // Written as a negation so that a NaN duration is refused too.
    if (!(duration > 0.0f) || ShipDestroyed() || (active_ && surge_)) return false;
    Raise(duration, std::max(capacity, 0.0f), false);
    return true;
}

void EnergyShield::Raise(float duration, float capacity, bool surge) {
    ++activations_;
    // Refreshing a raised shield must not list it twice; its time and capacity are replaced, not
    // added to.
    if (!active_) g_active.push_back(this);
    active_ = true;
    surge_ = surge;
    remaining_ = total_ = duration;
    capacityLeft_ = capacity;
}

void EnergyShield::Deactivate() {
    if (!active_) return;
    active_ = false;
    surge_ = false;
    remaining_ = 0.0f;
    std::erase(g_active, this);
}

float EnergyShield::Absorb(Vec3, float damage) {
    ++absorbed_;
    if (surge_) return 0.0f;
    if (damage <= capacityLeft_) {
        capacityLeft_ -= damage;
        return 0.0f;
    }
    // With 4 left, a hit of 10 passes 6. The collapse also shrinks the list behind Active(), so
    // callers must not be iterating it directly.
    const float passed = damage - capacityLeft_;
    capacityLeft_ = 0.0f;
    ++collapses_;
    Deactivate();
    return passed;
}

void EnergyShield::OnDisable() {
    if (VoxelSystem::ShipVoxelBody* ship = ship_.Get()) ship->OnGridRebuilt.Unsubscribe(&rebuiltToken_);
    rebuiltToken_ = 0;
    Deactivate();
}

// The list holds raw pointers, so none may outlive its shield.
void EnergyShield::OnDestroy() { std::erase(g_active, this); }

void EnergyShield::FixedUpdate() {
    if (!active_) return;
    remaining_ -= Time::FixedDeltaTime();
    if (remaining_ <= 0.0f) Deactivate();
}

}  // namespace Tessaron::Dynamics
