#pragma once
// The planet's answer to something striking it: a flash at the point, a five-coloured spray of
// sparks thrown outward along the surface normal, an optional impact sound, and a glow on the
// planet (its shader reads "_FlareDir", "_FlareGlow" and "_FlareColor") fading over
// `glowSeconds`. Rate-limited to `maxPerSecond`; wreckage cubes popping within
// `cubeFlareRadius` of the centre raise a silent one tinted with their colour.
#include <array>
#include <optional>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/MaterialProperties.h"

namespace Tessaron::Engine {
class GameObject;
class MeshRenderer;
}  // namespace Tessaron::Engine

namespace Tessaron::Dynamics {

class DebrisPool;

class PlanetFlares : public Engine::Behaviour {
public:
    // Settings (scene values; the defaults are the game's).
    Engine::Handle<Engine::MeshRenderer> planetRenderer;  // none: this object's own
    Engine::Handle<Engine::GameObject> centre;            // none: this object
    float flashSize = 2.6f;
    float flashDuration = 0.2f;
    int sparksPerFlare = 16;
    float glowSeconds = 0.35f;
    float maxPerSecond = 30.0f;
    float cubeFlareRadius = 4.0f;

    // The spark palette of an untinted flare, in spray order.
    static constexpr std::array<Engine::Color, 5> Palette{{{1.0f, 1.0f, 0.92f, 1.0f},
                                                           {1.0f, 0.88f, 0.25f, 1.0f},
                                                           {1.0f, 0.52f, 0.12f, 1.0f},
                                                           {1.0f, 0.28f, 0.55f, 1.0f},
                                                           {0.3f, 0.9f, 1.0f, 1.0f}}};
    static const std::array<Engine::Color, 5>& FlarePalette() { return Palette; }

    // At the end of every flare: world point (z = 0), the incoming direction as given, power.
    Engine::Event<Engine::Vec3, Engine::Vec3, float> OnFlare;

    static PlanetFlares* Instance();
    static void ResetStatics();
    // False without an instance; otherwise the instance raises the flare.
    static bool TryRaise(Engine::Vec3 point, Engine::Vec3 direction, float power, bool playSound,
                         std::optional<Engine::Color> tint = std::nullopt);
    // The colour pushed toward full brightness (three quarters of the way).
    static Engine::Color Lift(Engine::Color k);
    // Sparks per palette colour for a power: max(1, max(N, 4) / 5), N = round(clamp(power,
    // 0.4, 2.5) x sparksPerFlare) with halves to even.
    int SparksPerColour(float power) const;
    // The spray colour of palette entry i (0..4) for a flare of this tint (none: the palette).
    static Engine::Color SprayColour(int i, std::optional<Engine::Color> tint);

    // False when rate-limited (then nothing at all happens); else the flare, and true.
    bool Raise(Engine::Vec3 point, Engine::Vec3 direction, float power, bool playSound,
               std::optional<Engine::Color> tint);
    void Configure(Engine::MeshRenderer* renderer, Engine::GameObject* planetCentre);

    int FlareCount() const { return flareCount; }
    int Raised() const { return flareCount; }
    Engine::Vec3 LastPoint() const { return lastPoint; }
    Engine::Vec3 LastNormal() const { return lastNormal; }
    float LastPower() const { return lastPower; }
    Engine::Color LastTint() const { return lastTint; }
    bool LastWasTinted() const { return lastWasTinted; }
    float GlowSeconds() const { return glowSeconds; }
    float CurrentGlow() const { return currentGlow; }
    float GlowPower() const { return glowPower; }
    Engine::Color GlowTint() const { return glowTint; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Hook(DebrisPool* next);
    Engine::Vec3 Centre() const;

    Engine::MaterialPropertyBlock block;
    Engine::Handle<DebrisPool> hooked;
    Engine::EventToken popToken = 0;
    float glowStart = -100.0f;
    Engine::Color glowTint{1.0f, 0.82f, 0.45f, 1.0f};
    float glowPower = 0.0f;
    float lastFlareTime = -100.0f;
    float currentGlow = 0.0f;
    int flareCount = 0;
    Engine::Vec3 lastPoint{0.0f}, lastNormal{0.0f};
    float lastPower = 0.0f;
    Engine::Color lastTint = Engine::Color::White();
    bool lastWasTinted = false;
};

}  // namespace Tessaron::Dynamics
