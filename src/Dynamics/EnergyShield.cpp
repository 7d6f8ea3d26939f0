#include "Dynamics/EnergyShield.h"

#include <algorithm>

#include "Engine/GameObject.h"
#include "Engine/Time.h"
#include "VoxelSystem/ShipVoxelBody.h"

namespace Tessaron::Dynamics {

using namespace Engine;

void EnergyShield::Awake() { ship_ = GetComponent<VoxelSystem::ShipVoxelBody>(); }

bool EnergyShield::ShipDestroyed() const {
    const VoxelSystem::ShipVoxelBody* ship = ship_.Get();
    return ship && ship->IsDestroyed();
}

void EnergyShield::Activate() {
    if (ShipDestroyed()) return;
    Raise(Duration, std::numeric_limits<float>::infinity(), true);
}

bool EnergyShield::ActivatePulse(float duration, float capacity) {
    if (!(duration > 0.0f) || ShipDestroyed() || (active_ && surge_)) return false;
    Raise(duration, std::max(capacity, 0.0f), false);
    return true;
}

void EnergyShield::Raise(float duration, float capacity, bool surge) {
    ++activations_;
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
}

float EnergyShield::Absorb(Vec3, float damage) {
    ++absorbed_;
    if (surge_) return 0.0f;
    if (damage <= capacityLeft_) {
        capacityLeft_ -= damage;
        return 0.0f;
    }
    const float passed = damage - capacityLeft_;
    capacityLeft_ = 0.0f;
    ++collapses_;
    Deactivate();
    return passed;
}

void EnergyShield::OnDisable() { Deactivate(); }

void EnergyShield::FixedUpdate() {
    if (!active_) return;
    remaining_ -= Time::FixedDeltaTime();
    if (remaining_ <= 0.0f) Deactivate();
}

}  // namespace Tessaron::Dynamics
