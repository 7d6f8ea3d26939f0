#pragma once
// The formulas that tie a weapon shot to its stack depth and the thruster hum to how many
// thrusters work and how hard they push. The synthesiser renders by them, the sound player
// and the ship sounds play by them, so a deeper stack always sounds lower, longer and louder.
namespace Tessaron::Core {

struct AudioTuning {
    AudioTuning() = delete;

    static constexpr int MaxWeaponDepth = 8;
    static constexpr float WeaponBaseHz = 1500.0f;
    static constexpr float WeaponHzPerVoxel = 0.68f;  // frequency ratio per extra block
    static constexpr float WeaponBaseDuration = 0.1f;
    static constexpr float WeaponDurationPerVoxel = 0.085f;
    static constexpr float WeaponMaxDuration = 0.7f;
    static constexpr float WeaponBaseVolume = 0.45f;
    static constexpr float WeaponVolumePerVoxel = 0.11f;
    static constexpr float ThrusterMaxVolume = 0.5f;
    static constexpr float ThrusterIdleLevel = 0.15f;
    static constexpr float ThrustersForHalfRoar = 2.8f;

    static int ClampDepth(int depth);
    static float WeaponStartHz(int depth);
    static float WeaponEndHz(int depth);
    static float WeaponPitch(int depth);
    static float WeaponDuration(int depth);
    static float WeaponPunch(int depth);
    static float WeaponVolume(int depth);
    static float ThrusterStrength(int activeThrusters);
    static float ThrusterVolume(int activeThrusters, float thrustLevel);
    static float ThrusterPitch(int activeThrusters, float thrustLevel);
};

}  // namespace Tessaron::Core
