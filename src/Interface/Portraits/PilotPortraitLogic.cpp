/*
 * Turns a ship's hull fraction, lost voxel count and event flags into the values that drive a
 * pilot's portrait. A mood comes first, then FxFor maps it to a light effect, and HasLights,
 * LightColor and LightRate describe that effect. Crack stage, damage glow, shake and the
 * collapsing screen are worked out separately from the mood. Everything here is a pure function
 * with no stored state, so calls may come in any order.
 */
#include "Interface/Portraits/PilotPortraitLogic.h"

namespace Tessaron::Core {

using Engine::Color;
using Engine::Mathf::Clamp01;

// The lowest threshold is tested first, so each later test can rely on the earlier ones having
// failed. Comparisons are strict: a hull of exactly 0.5 is Focused, and 0.49 is Stressed.
PilotMood PilotPortraitLogic::BaseMood(float hull) {
    if (hull < PanickedBelow) return PilotMood::Panicked;
    if (hull < StressedBelow) return PilotMood::Stressed;
    if (hull < FocusedBelow) return PilotMood::Focused;
    return PilotMood::Healthy;
}

PilotMood PilotPortraitLogic::BaseMood(float hull, int voxelsLost) {
    if (hull < PanickedBelow) return PilotMood::Panicked;
    // Panicked has already been ruled out, so a lost voxel can worsen the mood but not soften it:
    // hull 0.9 with one voxel lost is Stressed, hull 0.2 stays Panicked.
    if (hull < StressedBelow || voxelsLost > 0) return PilotMood::Stressed;
    if (hull < FocusedBelow) return PilotMood::Focused;
    return PilotMood::Healthy;
}

// Victory outranks a flinch, and both hide the hull's mood while they last.
PilotMood PilotPortraitLogic::Resolve(float hull, bool flinching, bool victorious) {
    if (victorious) return PilotMood::Victory;
    if (flinching) return PilotMood::Flinch;
    return BaseMood(hull);
}

PilotMood PilotPortraitLogic::Resolve(float hull, int voxelsLost, bool flinching, bool victorious) {
    if (victorious) return PilotMood::Victory;
    if (flinching) return PilotMood::Flinch;
    return BaseMood(hull, voxelsLost);
}

int PilotPortraitLogic::CrackStage(float hull) {
    if (hull < PanickedBelow) return 3;
    if (hull < StressedBelow) return 2;
    if (hull < FocusedBelow) return 1;
    return 0;
}

int PilotPortraitLogic::CrackStage(float hull, int voxelsLost) {
    if (hull < PanickedBelow) return 3;
    if (hull < StressedBelow) return 2;
    // A lost voxel guarantees only the lightest crack here, though it makes the mood Stressed:
    // hull 0.9 with one voxel lost gives stage 1.
    if (hull < FocusedBelow || voxelsLost > 0) return 1;
    return 0;
}

float PilotPortraitLogic::DamageGlow(float hull, int voxelsLost) {
    if (voxelsLost <= 0) return 0.0f;
    const float glow = 1.0f - hull;
    // The floor keeps the first lost voxel visible on a nearly full hull: hull 0.9 glows at 0.35
    // instead of 0.1, while hull 0.4 glows at 0.6.
    return Clamp01(glow > 0.35f ? glow : 0.35f);
}

PortraitFx PilotPortraitLogic::FxFor(PilotMood mood) {
    switch (mood) {
        case PilotMood::Healthy: return PortraitFx::GreenLights;
        case PilotMood::Focused: return PortraitFx::YellowLights;
        case PilotMood::Stressed: return PortraitFx::RedLights;
        case PilotMood::Panicked: return PortraitFx::RedLightsSparksAndArcs;
        case PilotMood::Flinch: return PortraitFx::ParticleBurst;
        default: return PortraitFx::None;
    }
}

bool PilotPortraitLogic::HasLights(PortraitFx fx) {
    return fx == PortraitFx::GreenLights || fx == PortraitFx::YellowLights || fx == PortraitFx::RedLights ||
           fx == PortraitFx::RedLightsSparksAndArcs;
}

Color PilotPortraitLogic::LightColor(PortraitFx fx) {
    switch (fx) {
        case PortraitFx::GreenLights: return {0.25f, 1.0f, 0.45f, 1.0f};
        case PortraitFx::YellowLights: return {1.0f, 0.85f, 0.2f, 1.0f};
        case PortraitFx::RedLights:
        case PortraitFx::RedLightsSparksAndArcs: return {1.0f, 0.15f, 0.12f, 1.0f};
        default: return {0, 0, 0, 0};
    }
}

float PilotPortraitLogic::LightRate(PortraitFx fx) {
    switch (fx) {
        case PortraitFx::GreenLights: return 0.8f;
        case PortraitFx::YellowLights: return 1.6f;
        case PortraitFx::RedLights: return 2.6f;
        case PortraitFx::RedLightsSparksAndArcs: return 4.5f;
        default: return 0.0f;
    }
}

float PilotPortraitLogic::ShakeForDamage(float damage, float fullShakeDamage) {
    // The negated test also turns away NaN, which a plain "<= 0" would let through to the
    // division.
    if (!(fullShakeDamage > 0.0f)) return 0.0f;
    return Clamp01(damage / fullShakeDamage);
}

void PilotPortraitLogic::SignalCollapse(float age, Engine::Vec2& size, float& brightness) {
    brightness = 1.0f;
    if (age < SignalFlashEnd) {
        size = {1.0f, 1.0f};
    } else if (age < SignalLineEnd) {
        const float a = (age - SignalFlashEnd) / (SignalLineEnd - SignalFlashEnd);
        // Squaring makes the height shrink slowly, then fast: at age 0.21, a is 0.5 and the height
        // is still about 0.76. It ends at 0.025, the height the next phase holds, so there is no
        // jump.
        size = {1.0f, 1.0f - 0.975f * a * a};
    } else if (age < SignalDotEnd) {
        const float a = (age - SignalLineEnd) / (SignalDotEnd - SignalLineEnd);
        size = {1.0f - 0.975f * a, 0.025f};
    } else {
        size = {0.025f, 0.025f};
        // The factor of 2 spreads the fade over half a second, so brightness reaches 0 at age
        // 0.95, which is SignalFadeEnd.
        brightness = 1.0f - Clamp01(2.0f * (age - SignalDotEnd));
    }
}

}  // namespace Tessaron::Core
