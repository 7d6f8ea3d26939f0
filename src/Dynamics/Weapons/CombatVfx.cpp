/*
 * Turns combat events into flashes and sparks. Start subscribes the handlers to the projectile
 * pool, the blast field, the static ship and scoop events and, if there is one, the debris pool.
 * Handlers ask the blast field for flashes and call Spray, which hands its sparks one by one to
 * Emit and so to the single particle system that Awake builds. The three kinds of pop share Pop. A
 * ship's death also queues later flashes, which Update shows when game time reaches them, while
 * FixedUpdate lays trail sparks behind the active shots.
 */
#include "Dynamics/Weapons/CombatVfx.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/BlastSpec.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Shader.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Dynamics {

using namespace Engine;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;

namespace {
CombatVfx* g_instance = nullptr;
// The instance is a raw pointer, so it is cleared here as well as in OnDestroy; a stale value
// would make GetOrCreate hand out a dead object.
TESSARON_BEFORE_SCENE(CombatVfx::ResetStatics);

constexpr Vec3 WorldUp{0.0f, 1.0f, 0.0f};
constexpr Color White{1.0f, 1.0f, 1.0f, 1.0f};
}  // namespace

CombatVfx::CombatVfx() = default;
CombatVfx::~CombatVfx() = default;

CombatVfx* CombatVfx::Instance() { return g_instance; }
void CombatVfx::ResetStatics() { g_instance = nullptr; }

CombatVfx* CombatVfx::GetOrCreate() {
    if (g_instance) return g_instance;
    // Returns the new component itself, so the result does not depend on Awake having set
    // g_instance yet.
    return GameObject::Create("CombatVfx")->AddComponent<CombatVfx>();
}

// A material set in the scene wins. Otherwise one is made on first use and kept in its own handle,
// so that OnDestroy can destroy it without touching the scene's material.
Material* CombatVfx::SparkMaterial() {
    if (Material* m = sparkMaterial.Get()) return m;
    if (!runtimeMaterial) {
        Shader* shader = Shader::FindFirst({SparkShaderName, Shader::ParticlesUnlit});
        runtimeMaterial = Material::Create(shader, "Spark_Runtime");
    }
    return runtimeMaterial.Get();
}

void CombatVfx::Awake() {
    g_instance = this;
    GameObject* go = GameObject::Create("Sparks");
    go->SetLayer(gameObject().Layer());
    go->transform().SetParent(&transform(), false);
    ParticleSystem* ps = go->AddComponent<ParticleSystem>();
    // The system is stopped and emptied before it is configured, and started once the settings and
    // material are in place.
    ps->Stop();
    ps->Clear();
    // World space leaves sparks where they were emitted even if this object moves.
    ps->simulationSpace = ParticleSpace::World;
    ps->SetMaxParticles(maxSparks);
    ps->startSpeed = {0.0f, 0.0f};
    // No rate, start speed or shape: position, velocity, colour, lifetime and size are all given
    // per spark by Emit.
    ps->emissionRate = 0.0f;
    ps->shape.type = ParticleShape::None;
    ps->sizeOverLifetimeEnabled = true;
    ps->sizeOverLifetime = LifeCurve::Linear(1.0f, 0.2f);
    ps->colorOverLifetimeEnabled = true;
    ps->colorOverLifetime = LifeGradient{};
    // The colour keys stay white so that each spark keeps its own tint; the alpha keys fade it out
    // over its life.
    ps->colorOverLifetime.AddColor(0.0f, Vec3(1.0f)).AddColor(1.0f, Vec3(1.0f)).AddAlpha(0.0f, 1.0f).AddAlpha(1.0f, 0.0f);
    ps->SetMaterial(SparkMaterial());
    ps->castShadows = false;
    ps->receiveShadows = false;
    ps->Play();
    sparks = ps;
}

void CombatVfx::Start() {
    ProjectilePool* p = ProjectilePool::GetOrCreate();
    BlastField* b = BlastField::GetOrCreate();
    pool = p;
    blasts = b;
    // Events of pool objects are held by token, the static ones below by owner. The lambdas
    // capture this, so a subscription added here needs its counterpart in OnDestroy.
    firedToken = p->OnProjectileFired.Subscribe([this](Vec3 at, Vec3 v) { HandleFired(at, v); });
    hitToken = p->OnProjectileHit.Subscribe([this](Vec3 at, Vec3 d) { HandleHit(at, d); });
    missileToken = p->OnMissileHit.Subscribe([this](Vec3 at, Vec3 d) { HandleMissileHit(at, d); });
    detonatedToken = b->OnDetonated.Subscribe([this](Vec3 at, BlastSpec spec) { HandleDetonated(at, spec); });
    ShipVoxelBody::OnVoxelPopped.Subscribe([this](Vec3 at, VoxelType t, Color c) { HandleVoxelPopped(at, t, c); },
                                           this);
    ShipVoxelBody::OnAnyShipDestroyed.Subscribe(
        [this](ShipVoxelBody* s, Vec3 c, Vec3 v, float r) { HandleShipDestroyed(s, c, v, r); }, this);
    DebrisScoop::OnAnyScooped.Subscribe([this](ShipVoxelBody* s, VoxelType t, Vec3 at) { HandleScooped(s, t, at); },
                                        this);
    // A pool that appears later is not heard: cube pops at the planet then make no effect.
    if (DebrisPool* d = DebrisPool::Instance()) {
        debris = d;
        debrisToken = d->OnDebrisPopped.Subscribe([this](Vec3 at, Color c) { HandleDebrisPopped(at, c); });
    }
}

void CombatVfx::OnDestroy() {
    // Another instance may have taken the pointer over in its Awake, so it is cleared only if it
    // still names this one.
    if (g_instance == this) g_instance = nullptr;
    if (ProjectilePool* p = pool.Get()) {
        p->OnProjectileFired.Unsubscribe(&firedToken);
        p->OnProjectileHit.Unsubscribe(&hitToken);
        p->OnMissileHit.Unsubscribe(&missileToken);
    }
    if (BlastField* b = blasts.Get()) b->OnDetonated.Unsubscribe(&detonatedToken);
    if (DebrisPool* d = debris.Get()) d->OnDebrisPopped.Unsubscribe(&debrisToken);
    ShipVoxelBody::OnVoxelPopped.UnsubscribeOwner(this);
    ShipVoxelBody::OnAnyShipDestroyed.UnsubscribeOwner(this);
    DebrisScoop::OnAnyScooped.UnsubscribeOwner(this);
    if (Material* m = runtimeMaterial.Get()) Object::Destroy(m);
}

int CombatVfx::LiveSparks() const {
    const ParticleSystem* ps = sparks.Get();
    return ps ? ps->ParticleCount() : 0;
}

// Flattens the spark onto the plane z = sparkDepth and drops any z velocity. Without a particle
// system it returns before counting.
void CombatVfx::Emit(Vec3 position, Vec3 velocity, Color color, float lifetime, float size) {
    ParticleSystem* ps = sparks.Get();
    if (!ps) return;
    emitParams.Clear();
    emitParams.SetPosition({position.x, position.y, sparkDepth});
    emitParams.SetVelocity({velocity.x, velocity.y, 0.0f});
    emitParams.SetColor(Color32::From(color));
    emitParams.SetLifetime(lifetime);
    emitParams.SetSize(size);
    ps->Emit(emitParams, 1);
    ++sparksEmitted;
}

// Sends count sparks into a fan in the XY plane, halfAngle degrees to either side of direction;
// 180 covers the full circle, whatever the direction. The carried velocity is added to each spark
// so that a spray can move along with its source. A count of 0 or less does nothing.
void CombatVfx::Spray(Vec3 origin, Vec3 direction, float halfAngle, int count, float minSpeed, float maxSpeed,
                      Color color, float lifetime, float size, float whiteMix, Vec3 carried) {
    if (count <= 0) return;
    const float base = std::atan2(direction.y, direction.x);
    for (int i = 0; i < count; ++i) {
        const float angle = base + random.Range(-halfAngle, halfAngle) * Mathf::Deg2Rad;
        const float speed = random.Range(minSpeed, maxSpeed);
        // Each spark draws its own share of white, up to whiteMix. At 0.6, a green of 0.55 ends
        // between 0.55 and 0.82.
        const float w = Mathf::Clamp(random.Range(0.0f, whiteMix), 0.0f, 1.0f);
        const Color c{color.r + (1.0f - color.r) * w, color.g + (1.0f - color.g) * w, color.b + (1.0f - color.b) * w,
                      color.a + (1.0f - color.a) * w};
        const Vec3 velocity = carried + speed * Vec3(std::cos(angle), std::sin(angle), 0.0f);
        const float life = lifetime * random.Range(0.5f, 1.0f);
        const float s = size * random.Range(0.5f, 1.0f);
        Emit(origin, velocity, c, life, s);
    }
}

void CombatVfx::Burst(Vec3 origin, Vec3 direction, float halfAngle, int count, float minSpeed, float maxSpeed,
                      Color color, float lifetime, float size, float whiteMix) {
    Spray(origin, direction, halfAngle, count, minSpeed, maxSpeed, color, lifetime, size, whiteMix, Vec3(0.0f));
}

// Scales the three channels by one factor, which keeps the hue. With popBrighten 0.75, {0.2, 0.4,
// 0.1} has its peak at 0.4 and becomes about {0.43, 0.85, 0.21}. The floor of 0.05 avoids a
// division by zero: black stays black.
Color CombatVfx::Brighten(Color c) const {
    const float b = Mathf::Clamp(popBrighten, 0.0f, 1.0f);
    const float m = std::max({c.r, c.g, c.b, 0.05f});
    auto lift = [&](float x) { return x + (x / m - x) * b; };
    return {lift(c.r), lift(c.g), lift(c.b), c.a + (1.0f - c.a) * b};
}

void CombatVfx::FixedUpdate() {
    ProjectilePool* p = pool.Get();
    if (!p || trailColors.empty()) return;
    // Fractions of a spark carry over between steps. At 24 per second and a step of 0.02 s the
    // debt grows by 0.48, so the third step reaches 1.44, emits one spark per shot and keeps 0.44.
    // The debt is paid even with no shots in flight, so none builds up for the next one.
    trailDebt += trailSparksPerSecond * Time::FixedDeltaTime();
    const int n = static_cast<int>(trailDebt);
    if (n <= 0) return;
    trailDebt -= static_cast<float>(n);
    for (Projectile* shot : p->Active()) {
        const Vec3 v = shot->Velocity();
        const float speed = glm::length(v);
        // A shot that hardly moves has no usable direction, and dividing by its speed would give
        // invalid values.
        if (speed < 0.001f) continue;
        const Vec3 u = v / speed;
        const Vec3 side(-u.y, u.x, 0.0f);
        const Vec3 at = shot->Position();
        for (int k = 0; k < n; ++k) {
            // Places the spark behind the shot's position, between 35 % and 100 % of its visual
            // length, and up to 30 % of its width to either side.
            const Vec3 position = at - u * shot->VisualLength() * random.Range(0.35f, 1.0f) +
                                  side * shot->VisualWidth() * random.Range(-0.3f, 0.3f);
            const Vec2 disc = random.InsideUnitCircle();
            const Vec3 velocity = v * 0.06f + Vec3(disc, 0.0f) * trailSpread;
            const Color color = trailColors[static_cast<size_t>(random.Range(0, static_cast<int>(trailColors.size())))];
            const float life = trailLifetime * random.Range(0.6f, 1.0f);
            const float size = trailSize * random.Range(0.5f, 1.0f);
            Emit(position, velocity, color, life, size);
        }
    }
}

void CombatVfx::HandleFired(Vec3 position, Vec3 velocity) {
    ++muzzleBursts;
    Vec3 carried(0.0f);
    float s = 1.0f;
    if (ProjectilePool* p = pool.Get(); p && p->ActiveCount() > 0) {
        // The last active shot is taken to be the one just fired, which holds only if the pool
        // appends a shot before raising the event. Its owner's velocity makes flash and sparks
        // travel with the ship; with no owner or body they stay at zero carry.
        const Projectile* last = p->Active().back();
        if (ShipVoxelBody* owner = last->Owner())
            if (RigidBody* body = owner->Body()) carried = body->LinearVelocity();
        s = Mathf::Clamp(last->VisualScale(), 0.4f, 3.6f);
    }
    lastMuzzleVelocity = carried;
    // Maps the scale range 0.4 to 3.6 onto 0.7 to 2.2. A scale of 2 gives 1.45, so the flash is
    // 3.48 units wide at the default size, while its intensity grows by the square root, about 1.2
    // times.
    const float f = 0.7f + 1.5f * Mathf::Clamp((s - 0.4f) / 3.2f, 0.0f, 1.0f);
    if (BlastField* b = blasts.Get())
        b->ShowFlash(position, muzzleColor, std::sqrt(f) * muzzleIntensity, f * muzzleSize, muzzleDuration, 0.0f, 1.0f,
                     carried, 0.0f);
    // Normalizing a zero velocity would give NaN, so the spray then points up.
    const Vec3 direction = glm::dot(velocity, velocity) <= 1e-6f ? WorldUp : glm::normalize(velocity);
    Spray(position, direction, 35.0f, muzzleSparks, 2.0f, 6.0f, muzzleColor, 0.25f, 0.09f, 0.6f, carried);
}

void CombatVfx::HandleHit(Vec3 point, Vec3 direction) {
    ++impactBursts;
    if (BlastField* b = blasts.Get())
        b->ShowFlash(point, impactColor, impactIntensity, impactSize, impactDuration, 0.4f, 1.0f, Vec3(0.0f), 0.0f);
    // Sparks are thrown back against the given direction, coloured ones first and then a wider fan
    // of white ones. SparksPerImpact adds up the same two counts.
    Spray(point, -direction, 80.0f, impactSparks, 2.0f, 7.0f, impactColor, 0.45f, 0.11f, 0.6f, Vec3(0.0f));
    Spray(point, -direction, 110.0f, impactWhiteSparks, 3.0f, impactWhiteSparkSpeed, White, 0.5f,
          impactWhiteSparkSize, 0.0f, Vec3(0.0f));
}

void CombatVfx::HandleMissileHit(Vec3 point, Vec3 direction) {
    ++missileBursts;
    // Without a blast field the flashes are skipped, but the sparks below still fly.
    if (BlastField* b = blasts.Get()) {
        b->ShowFlash(point, MissileFireColor, 16.0f, 5.0f, 0.4f, 1.2f, 1.0f, Vec3(0.0f), 0.0f);
        b->ShowFlash(point, MissileCoreColor, 28.0f, 2.6f, 0.16f, 0.0f, 1.4f, Vec3(0.0f), 0.0f);
        b->ShowFlash(point, MissileGlowColor, 6.0f, 9.0f, 0.7f, 0.8f, 0.0f, Vec3(0.0f), 0.0f);
    }
    Spray(point, WorldUp, 180.0f, 28, 3.0f, 11.0f, {1.0f, 0.7f, 0.2f, 1.0f}, 0.8f, 0.14f, 0.5f, Vec3(0.0f));
    Spray(point, -direction, 120.0f, 10, 5.0f, 14.0f, White, 0.45f, 0.11f, 0.0f, Vec3(0.0f));
}

// Adds sparks but shows no flash of its own. Their number, top speed and lifetime follow the
// flash: CoreDefault has size 11 and duration 0.8, so at 6 sparks per unit it throws 66 with
// speeds up to 14 and lifetimes up to 1.2 s, before the extra core sprays.
void CombatVfx::HandleDetonated(Vec3 position, const BlastSpec& spec) {
    ++explosionBursts;
    const int n = Mathf::RoundToIntHalfEven(spec.flashSize * sparksPerFlashSize);
    Spray(position, WorldUp, 180.0f, n, 1.5f, spec.flashSize + 3.0f, Brighten(spec.flashColor),
          spec.flashDuration + 0.4f, 0.14f, 0.3f, Vec3(0.0f));
    if (spec.coreBlast) {
        Spray(position, WorldUp, 180.0f, 46, 3.0f, 15.0f, {0.3f, 0.6f, 1.0f, 1.0f}, 1.1f, 0.16f, 0.45f, Vec3(0.0f));
        Spray(position, WorldUp, 180.0f, 18, 5.0f, 19.0f, White, 0.65f, 0.12f, 0.0f, Vec3(0.0f));
    }
    if (spec.golden) {
        Spray(position, WorldUp, 180.0f, 22, 2.5f, 8.5f, {1.0f, 0.78f, 0.2f, 1.0f}, 0.9f, 0.13f, 0.5f, Vec3(0.0f));
        Spray(position, WorldUp, 180.0f, 8, 4.0f, 11.0f, White, 0.5f, 0.1f, 0.0f, Vec3(0.0f));
    }
}

void CombatVfx::Pop(Vec3 position, Color colour, Vec2 sizeRange) {
    const float s = random.Range(sizeRange.x, sizeRange.y);
    const Color c = Brighten(colour);
    lastPopColor = c;
    lastPopSize = s * popSize;
    // Bigger pops last longer, from 0.7 to 1.5 times popDuration. In the range 0.55 to 1.7 a draw
    // of 1.125 lies halfway and gives 1.1. Equal bounds are handled apart because the division
    // would be by zero.
    const float k = sizeRange.x == sizeRange.y
                        ? 0.7f
                        : 0.7f + 0.8f * Mathf::Clamp((s - sizeRange.x) / (sizeRange.y - sizeRange.x), 0.0f, 1.0f);
    const float v = random.Range(0.0f, 1.0f);
    if (BlastField* b = blasts.Get())
        b->ShowFlash(position, c, popIntensity * (0.8f + 0.5f * v), lastPopSize, popDuration * k, s * 0.35f, 0.5f,
                     Vec3(0.0f), 0.0f);
    // At least two sparks, however small the pop. A draw of 0.5 gives 2.5 at the default
    // popSparks, which rounds half to even, to 2.
    const int n = std::max(Mathf::RoundToIntHalfEven(s * static_cast<float>(popSparks)), 2);
    Spray(position, WorldUp, 180.0f, n, 1.0f, 2.0f * s + 3.0f, c, 0.4f, 0.11f, 0.15f, Vec3(0.0f));
}

void CombatVfx::HandleVoxelPopped(Vec3 position, VoxelType, Color color) {
    // Unlike hits, pops need the blast field: without it there are no sparks, no random draws and
    // no count.
    if (!blasts) return;
    ++voxelPops;
    Pop(position, color, popSizeRange);
}

void CombatVfx::HandleScooped(ShipVoxelBody*, VoxelType type, Vec3 position) {
    if (!blasts) return;
    ++scoopPops;
    Pop(position, VoxelSystem::VoxelPalette::ColorOf(type), scoopPopSizeRange);
}

void CombatVfx::HandleDebrisPopped(Vec3 position, Color color) {
    if (!blasts) return;
    ++debrisPops;
    Pop(position, color, planetPopSizeRange);
}

void CombatVfx::HandleShipDestroyed(ShipVoxelBody*, Vec3 centre, Vec3 velocity, float radius) {
    BlastField* b = blasts.Get();
    if (!b) return;
    ++shipDeathBursts;
    // Flash sizes follow half the ship's radius within limits: radius 3 gives 1.5, anything below
    // 1.6 gives 0.8 and anything above 4 gives 2.
    const float a = Mathf::Clamp(radius * 0.5f, 0.8f, 2.0f);
    b->ShowFlash(centre, DeathCoreColor, 34.0f, 3.5f * a, 0.24f, 0.0f, 1.6f, velocity, 0.0f);
    b->ShowFlash(centre, DeathFireColor, 15.0f, 6.0f * a, 0.65f, 1.4f, 1.0f, velocity, 0.0f);
    b->ShowFlash(centre, DeathWaveColor, 8.0f, 11.0f * a, 1.0f, 1.6f, 0.0f, velocity, 0.0f);
    Spray(centre, WorldUp, 180.0f, 60, 1.5f, 8.0f, {1.0f, 0.72f, 0.22f, 1.0f}, 1.2f, 0.16f, 0.5f, velocity);
    Spray(centre, WorldUp, 180.0f, 26, 4.0f, 12.0f, White, 0.6f, 0.12f, 0.0f, velocity);
    Spray(centre, WorldUp, 180.0f, 30, 2.0f, 7.0f, DeathWaveColor, 1.0f, 0.14f, 0.4f, velocity);
    const float t = Time::GameTime();
    for (int i = 0; i < DeathAftershocks; ++i) {
        const Vec2 u = random.InsideUnitCircle();
        const float r = random.Range(0.06f, 0.11f);
        // The spacing is drawn anew for each flash, so the first comes after 0.08 s and the fifth
        // after 0.32 to 0.52 s. Neighbours can swap order, which Update allows for by checking
        // each entry's own time.
        const float delay = r * static_cast<float>(i) + 0.08f;
        // Scatters the flash within 60 % of the radius and moves it to where the drifting wreck
        // will be when it shows.
        const Vec3 at = centre + Vec3(u, 0.0f) * radius * 0.6f + velocity * delay;
        const float intensity = random.Range(14.0f, 22.0f);
        const float size = a * random.Range(1.75f, 2.75f);
        Queue(t + delay, at, velocity, i % 2 == 1 ? DeathCoreColor : DeathFireColor, intensity, size, 0.32f, 0.8f, 1.0f,
              12);
    }
    // One wide, dim afterglow without sparks ends the series, which makes six queue entries per
    // death.
    Queue(t + 0.28f, centre + velocity * 0.28f, velocity, DeathEmberColor, 5.0f, 13.0f * a, 1.5f, 0.0f, 0.0f, 0);
}

void CombatVfx::Queue(float at, Vec3 position, Vec3 velocity, Color color, float intensity, float size,
                      float duration, float ring, float rays, int sparkCount) {
    // A full queue drops the new entry silently. Five deaths at once fill 30 of the 32 slots, so a
    // sixth would get two of its six flashes.
    if (pendingCount >= PendingSlots) return;
    pending[static_cast<size_t>(pendingCount++)] =
        PendingFlash{at, position, velocity, color, intensity, size, duration, ring, rays, sparkCount};
}

void CombatVfx::Update() {
    BlastField* b = blasts.Get();
    if (pendingCount == 0 || !b) return;
    const float t = Time::GameTime();
    // Runs backwards because a shown entry is replaced by the last one, which this pass has
    // already checked. Going forwards, the moved entry would be skipped for a frame. The queue
    // therefore keeps no order.
    for (int i = pendingCount - 1; i >= 0; --i) {
        const PendingFlash f = pending[static_cast<size_t>(i)];
        if (t < f.at) continue;
        b->ShowFlash(f.position, f.color, f.intensity, f.size, f.duration, f.ring, f.rays, f.velocity, 0.0f);
        if (f.sparks > 0)
            Spray(f.position, WorldUp, 180.0f, f.sparks, 1.5f, 5.5f, f.color, 0.7f, 0.13f, 0.5f, f.velocity);
        pending[static_cast<size_t>(i)] = pending[static_cast<size_t>(pendingCount - 1)];
        --pendingCount;
    }
}

}  // namespace Tessaron::Dynamics
