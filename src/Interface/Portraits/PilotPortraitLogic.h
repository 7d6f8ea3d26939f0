#pragma once
// The rules a pilot portrait follows, shared by its live state (PilotPortraitController) and
// its drawing (PilotPortraitView): which mood a hull earns, how cracked the glass is, the
// light each mood blinks in, how hard a hit shakes the picture and how the screen collapses
// when the ship is lost.
#include "Engine/Core/Math.h"

namespace Tessaron::Core {

// The expression of a pilot portrait.
enum class PilotMood : int { Healthy = 0, Focused = 1, Stressed = 2, Panicked = 3, Flinch = 4, Victory = 5 };

// The light effect of a mood.
enum class PortraitFx : int {
    None = 0,
    GreenLights = 1,
    YellowLights = 2,
    RedLights = 3,
    RedLightsSparksAndArcs = 4,
    ParticleBurst = 5,
};

// One spark; positions in portrait units, 0..1 across and down the picture.
struct PortraitParticle {
    Engine::Vec2 position{0, 0};
    Engine::Vec2 velocity{0, 0};  // portrait units a second
    float life = 0;               // seconds left; 0 or less is a free slot
    float maxLife = 0;
    float size = 0;
    Engine::Color color{1, 1, 1, 1};
};

class PilotPortraitLogic {
public:
    PilotPortraitLogic() = delete;

    static constexpr float FocusedBelow = 0.75f;
    static constexpr float StressedBelow = 0.5f;
    static constexpr float PanickedBelow = 0.25f;
    static constexpr int CrackStages = 3;
    static constexpr int MoodCount = 6;
    static constexpr float SignalFlashEnd = 0.12f;
    static constexpr float SignalLineEnd = 0.3f;
    static constexpr float SignalDotEnd = 0.45f;
    static constexpr float SignalFadeEnd = 0.95f;

    static PilotMood BaseMood(float hull);
    // Any block lost already makes the pilot Stressed.
    static PilotMood BaseMood(float hull, int voxelsLost);
    static PilotMood Resolve(float hull, bool flinching, bool victorious);
    static PilotMood Resolve(float hull, int voxelsLost, bool flinching, bool victorious);
    static int CrackStage(float hull);
    static int CrackStage(float hull, int voxelsLost);
    static float DamageGlow(float hull, int voxelsLost);
    static PortraitFx FxFor(PilotMood mood);
    static bool HasLights(PortraitFx fx);
    static Engine::Color LightColor(PortraitFx fx);
    static float LightRate(PortraitFx fx);  // blinks a second
    static float ShakeForDamage(float damage, float fullShakeDamage);
    // The lost signal's screen at `age` seconds: its size as fractions of the picture's width
    // and height, and its brightness.
    static void SignalCollapse(float age, Engine::Vec2& size, float& brightness);
};

}  // namespace Tessaron::Core
