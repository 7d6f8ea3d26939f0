/*
 * Computes weapon and thruster sound values from weapon depth, thruster count and thrust level.
 * The functions are pure; the weapon ones share Steps, which clamps the depth first, so
 * out-of-range depths take the nearest valid value.
 */
#include "Audio/AudioTuning.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Math.h"

namespace Tessaron::Core {

using Engine::Mathf::Clamp01;

namespace {
// Depth 1 is zero steps, so it gets the plain base pitch, duration and volume.
float Steps(int depth) { return static_cast<float>(AudioTuning::ClampDepth(depth) - 1); }
}  // namespace

int AudioTuning::ClampDepth(int depth) { return std::clamp(depth, 1, MaxWeaponDepth); }

float AudioTuning::WeaponStartHz(int depth) { return WeaponBaseHz * WeaponPitch(depth); }
float AudioTuning::WeaponEndHz(int depth) { return 0.22f * WeaponStartHz(depth); }
float AudioTuning::WeaponPitch(int depth) { return std::pow(WeaponHzPerVoxel, Steps(depth)); }
float AudioTuning::WeaponDuration(int depth) {
    return std::min(WeaponMaxDuration, WeaponBaseDuration + WeaponDurationPerVoxel * Steps(depth));
}
float AudioTuning::WeaponPunch(int depth) { return Clamp01(0.25f * Steps(depth)); }
float AudioTuning::WeaponVolume(int depth) {
    return std::min(1.0f, WeaponBaseVolume + WeaponVolumePerVoxel * Steps(depth));
}

float AudioTuning::ThrusterStrength(int activeThrusters) {
    if (activeThrusters <= 0) return 0.0f;
    // 0.6931 is about ln 2: ThrustersForHalfRoar thrusters give 0.5, twice as many 0.75, and the
    // result stays below 1 in principle.
    return 1.0f - std::exp(-0.6931f * static_cast<float>(activeThrusters) / ThrustersForHalfRoar);
}

float AudioTuning::ThrusterVolume(int activeThrusters, float thrustLevel) {
    return ThrusterMaxVolume * ThrusterStrength(activeThrusters) *
           (ThrusterIdleLevel + (1.0f - ThrusterIdleLevel) * Clamp01(thrustLevel));
}

float AudioTuning::ThrusterPitch(int activeThrusters, float thrustLevel) {
    // More thrusters lower the pitch, more thrust raises it: at strength 0.5, zero thrust gives
    // 1.0 * 0.8 = 0.8 and full thrust 1.0 * 1.3 = 1.3.
    return (1.3f - 0.6f * Clamp01(ThrusterStrength(activeThrusters))) * (0.8f + 0.5f * Clamp01(thrustLevel));
}

}  // namespace Tessaron::Core
