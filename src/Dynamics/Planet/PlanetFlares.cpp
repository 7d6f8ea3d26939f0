/*
 * Turns impacts on the planet into one rate-limited effect. Callers come in through the static
 * entry point or through a subscription to the current debris pool, and both end in Raise, which
 * shows the flash and sparks at once and stores a start time, strength and tint. Update reads
 * those stored values each frame to fade the glow through the renderer's property block. It also
 * moves the subscription when the pool instance changes, so no cube flares are raised until an
 * Update has seen a pool.
 */
#include "Dynamics/Planet/PlanetFlares.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Services/GameSounds.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/CombatVfx.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/MeshRenderer.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {
PlanetFlares* g_instance = nullptr;
TESSARON_BEFORE_SCENE(PlanetFlares::ResetStatics);

const int FlareDirId = PropertyToId("_FlareDir");
const int FlareGlowId = PropertyToId("_FlareGlow");
const int FlareColorId = PropertyToId("_FlareColor");

Color Towards(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

PlanetFlares* PlanetFlares::Instance() { return g_instance; }
void PlanetFlares::ResetStatics() { g_instance = nullptr; }

bool PlanetFlares::TryRaise(Vec3 point, Vec3 direction, float power, bool playSound, std::optional<Color> tint) {
    return g_instance ? g_instance->Raise(point, direction, power, playSound, tint) : false;
}

// Divides by the strongest channel, so the ratios between channels survive: (0.4, 0.2, 0) becomes
// (0.85, 0.425, 0). The 0.05 floor keeps black from dividing by zero, and black stays black.
Color PlanetFlares::Lift(Color k) {
    const float m = std::max({k.r, k.g, k.b, 0.05f});
    auto lift = [m](float x) { return x + (x / m - x) * 0.75f; };
    return {lift(k.r), lift(k.g), lift(k.b), k.a + (1.0f - k.a) * 0.75f};
}

// With 16 sparks, power 1 gives 16 / 5 = 3 per colour, 15 in all; power 2.5 or more gives 40 / 5 =
// 8. The outer max matters because 4 / 5 is 0 in integer division.
int PlanetFlares::SparksPerColour(float power) const {
    const int n = Mathf::RoundToIntHalfEven(Mathf::Clamp(power, 0.4f, 2.5f) * static_cast<float>(sparksPerFlare));
    return std::max(1, std::max(n, 4) / 5);
}

// A tinted spray runs from pale to dim: entry 0 is the lifted tint 60% of the way to white, entry
// 1 the lifted tint itself, and entries 2 to 4 step by thirds down to 0.6 of the raw tint.
Color PlanetFlares::SprayColour(int i, std::optional<Color> tint) {
    if (!tint) return Palette[static_cast<size_t>(std::clamp(i, 0, 4))];
    const Color l = Lift(*tint);
    const float s = static_cast<float>(i) / 4.0f;
    if (s < 0.25f) return Towards(l, Color::White(), 0.6f);
    const Color dim{tint->r * 0.6f, tint->g * 0.6f, tint->b * 0.6f, tint->a * 0.6f};
    return Towards(l, dim, Mathf::Clamp01((s - 0.25f) / 0.75f));
}

void PlanetFlares::Awake() {
    g_instance = this;
    block = MaterialPropertyBlock();
    if (!centre) centre = &gameObject();
    if (!planetRenderer) planetRenderer = gameObject().GetComponent<MeshRenderer>();
}

void PlanetFlares::OnDestroy() {
    // A newer instance may have taken the slot in its own Awake, so only the current holder clears
    // it.
    if (g_instance == this) g_instance = nullptr;
    Hook(nullptr);
}

void PlanetFlares::Configure(MeshRenderer* renderer, GameObject* planetCentre) {
    planetRenderer = renderer;
    centre = planetCentre;
}

Vec3 PlanetFlares::Centre() const {
    if (const GameObject* c = centre.Get()) return c->transform().Position();
    return transform().Position();
}

// The callback captures this, so the old subscription has to be dropped before the handle moves
// on; OnDestroy passes null for the same reason.
void PlanetFlares::Hook(DebrisPool* next) {
    if (DebrisPool* old = hooked.Get()) old->OnDebrisPopped.Unsubscribe(&popToken);
    popToken = 0;
    hooked = next;
    if (!next) return;
    popToken = next->OnDebrisPopped.Subscribe([this](Vec3 at, Color colour) {
        const Vec3 c = Centre();
        const float dx = at.x - c.x, dy = at.y - c.y;
        if (std::sqrt(dx * dx + dy * dy) <= cubeFlareRadius) Raise({at.x, at.y, 0.0f}, Vec3(0.0f), 0.9f, false, colour);
    });
}

bool PlanetFlares::Raise(Vec3 point, Vec3 direction, float power, bool playSound, std::optional<Color> tint) {
    const float t = Time::GameTime();
    // One limit covers direct hits and cube pops alike. At 30 a second, a call within about 0.033
    // s of the last accepted one is dropped before any state changes.
    if (t - lastFlareTime < 1.0f / std::max(maxPerSecond, 1.0f)) return false;
    lastFlareTime = t;

    const Vec3 c = Centre();
    Vec3 normal(point.x - c.x, point.y - c.y, 0.0f);
    const float sq = normal.x * normal.x + normal.y * normal.y;
    const float len = std::sqrt(sq);
    // A hit on the centre has no outward direction, so up is used instead of dividing by zero.
    if (sq <= 1e-6f) normal = {0.0f, 1.0f, 0.0f};
    else if (len <= 1e-5f) normal = Vec3(0.0f);
    else normal /= len;

    const Vec3 at(point.x, point.y, 0.0f);
    lastPoint = at;
    lastNormal = normal;
    ++flareCount;
    lastPower = power;
    lastWasTinted = tint.has_value();
    lastTint = tint.value_or(Color::White());

    const Color flare = tint ? Lift(*tint) : Color{1.0f, 0.9f, 0.55f, 1.0f};
    // The flash scale runs from 0.6 at power 0 to 1.4 at power 2 and above; power 1 gives exactly
    // flashSize.
    BlastField::GetOrCreate()->ShowFlash(at, flare, 6.0f, flashSize * (0.6f + 0.8f * Mathf::Clamp01(power / 2.0f)),
                                         flashDuration, 0.9f, 1.3f, Vec3(0.0f), 0.0f);

    const int perColour = SparksPerColour(power);
    CombatVfx* vfx = CombatVfx::GetOrCreate();
    const float white = tint ? 0.05f : 0.1f;
    for (int i = 0; i < static_cast<int>(Palette.size()); ++i)
        vfx->Burst(at, normal, 75.0f, perColour, 2.5f, 7.0f + 2.0f * power, SprayColour(i, tint), 0.45f, 0.13f, white);

    // A new flare replaces the glow in progress rather than adding to it.
    glowTint = flare;
    glowStart = t;
    glowPower = Mathf::Clamp(power, 0.3f, 2.0f);
    // A dropped flare (above) stays silent too: the rate limit is what keeps a burst of
    // impacts from drumming.
    if (playSound) GameSounds::Play(SoundCue::Impact);
    OnFlare.Raise(at, direction, power);
    return true;
}

void PlanetFlares::Update() {
    if (DebrisPool::Instance() != hooked.Get()) Hook(DebrisPool::Instance());
    MeshRenderer* renderer = planetRenderer.Get();
    if (!renderer || glowPower <= 0.0f) return;
    const float t = Time::GameTime();
    currentGlow = glowPower * Mathf::Clamp01(1.0f - (t - glowStart) / std::max(glowSeconds, 0.001f));
    // Reading the current block first keeps the properties others have set on this renderer when
    // it is written back.
    renderer->GetPropertyBlock(block);
    // Writes a single zero, then glowPower = 0 makes later frames return early.
    if (currentGlow <= 0.0f) {
        glowPower = 0.0f;
        currentGlow = 0.0f;
        block.SetFloat(FlareGlowId, 0.0f);
    } else {
        // The normal is kept in world space and turned into the renderer's space each frame, so
        // the lit spot stays at the impact side while the planet rotates.
        const Vec3 local = glm::inverse(renderer->transform().Rotation()) * lastNormal;
        block.SetVector(FlareDirId, Vec4(local, 0.0f));
        // Squaring makes the fade drop quickly at first: at power 1 it starts at 2.2 and is down
        // to 0.55 halfway through.
        block.SetFloat(FlareGlowId, currentGlow * currentGlow * 2.2f);
        block.SetColor(FlareColorId, glowTint);
    }
    renderer->SetPropertyBlock(block);
}

}  // namespace Tessaron::Dynamics
