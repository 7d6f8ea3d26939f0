#include "Dynamics/Weapons/Projectile.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Services/ShotViewLink.h"
#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BoltShader.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/EffectRandom.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {

// A missile whose target is gone flies on this long, then ends.
constexpr float OrphanTime = 2.0f;
constexpr float TwoPi = 6.2832f;

int g_endedOffView = 0;
int g_endedByLifetime = 0;
int g_endedByRange = 0;
int g_endedAtEdge = 0;
float g_edgeRangeShareSum = 0.0f;
int g_debrisLayer = -2;
Projectile::SweepFunction g_sweepOverride = nullptr;
std::array<RaycastHit, Projectile::HitBufferSize> g_hits{};

void ResetSweepOverride() { g_sweepOverride = nullptr; }

TESSARON_BEFORE_SCENE(Projectile::ResetCounters);
TESSARON_BEFORE_SCENE(Projectile::ResetLayers);
TESSARON_BEFORE_SCENE(ResetSweepOverride);
// A bolt's shimmer phase is looks alone: it never draws from the generator the duel keeps in step.
EffectRandom g_lookRandom(0x5B01);
TESSARON_BEFORE_SCENE([] { g_lookRandom.Reseed(0x5B01); });
// The bolt shader is the game's own, so it joins the renderer's shaders before any scene.
TESSARON_BEFORE_SCENE([] { RegisterBoltShader(); });

int IntensityId() {
    static const int id = PropertyToId("_Intensity");
    return id;
}
int PhaseId() {
    static const int id = PropertyToId("_Phase");
    return id;
}

// Turns the unit `from` toward the unit `to` by at most maxRadians, in the plane.
Vec2 RotateToward(Vec2 from, Vec2 to, float maxRadians) {
    float angle = std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
    if (std::fabs(angle) <= maxRadians) return to;
    float turn = angle > 0.0f ? maxRadians : -maxRadians;
    float c = std::cos(turn), s = std::sin(turn);
    return {from.x * c - from.y * s, from.x * s + from.y * c};
}

}  // namespace

bool Projectile::NoHitSweep(Projectile&, Vec3, Vec3, float, float) { return false; }

void Projectile::SetSweepFunction(SweepFunction fn) { g_sweepOverride = fn; }

bool Projectile::SweepAcrossSeam(Vec3 origin, Vec3 direction, float distance, float now) {
    SweepFunction sweep = g_sweepOverride ? g_sweepOverride : &Projectile::HitSweep;
    return sweep(*this, origin, direction, distance, now);
}

int Projectile::EndedOffView() { return g_endedOffView; }
int Projectile::EndedByLifetime() { return g_endedByLifetime; }
int Projectile::EndedByRange() { return g_endedByRange; }
int Projectile::EndedAtEdge() { return g_endedAtEdge; }
float Projectile::EdgeRangeShareSum() { return g_edgeRangeShareSum; }

void Projectile::ResetCounters() {
    g_endedOffView = 0;
    g_endedByLifetime = 0;
    g_endedByRange = 0;
    g_endedAtEdge = 0;
    g_edgeRangeShareSum = 0.0f;
}

int Projectile::DebrisLayer() {
    if (g_debrisLayer == -2) g_debrisLayer = Layers::NameToLayer("Debris");
    return g_debrisLayer;
}

void Projectile::ResetLayers() { g_debrisLayer = -2; }

std::span<RaycastHit> Projectile::HitBuffer() { return g_hits; }

int Projectile::GlowLayersFor(int stackDepth) { return std::min(std::max(stackDepth, 1) / 2, 2) + 1; }

float Projectile::LayerScale(int layer) { return static_cast<float>(std::max(layer, 0)) * LayerGrowth + 1.0f; }

bool Projectile::LeavingArena(Vec3 p, Vec3 v, Vec2 half) {
    return (p.x > half.x && v.x > 0.0f) || (p.x < -half.x && v.x < 0.0f) || (p.y > half.y && v.y > 0.0f) ||
           (p.y < -half.y && v.y < 0.0f);
}

bool Projectile::HasHeading(Vec3 velocity) { return !(velocity.x * velocity.x + velocity.y * velocity.y < 1e-6f); }

Quat Projectile::FacingFor(Vec3 velocity, Quat fallback) {
    if (!HasHeading(velocity)) return fallback;
    return glm::angleAxis(std::atan2(-velocity.x, velocity.y), Vec3(0.0f, 0.0f, 1.0f));
}

bool Projectile::IsLive() const { return gameObject().ActiveSelf(); }

int Projectile::ActiveLayerObjects() const {
    int n = 0;
    for (Transform* t : layerTransforms)
        if (t && t->gameObject().ActiveSelf()) ++n;
    return n;
}

void Projectile::Initialize(ProjectilePool* owningPool) {
    pool = owningPool;
    body = GetComponent<RigidBody>();
    if (body) {
        // The planet's well pulls shots; nothing else slows or turns them.
        body->SetLinearDamping(0.0f);
        body->SetAngularDamping(0.0f);
        body->SetFreezeRotation(true);
    }
    meshRenderer = GetComponent<MeshRenderer>();
    if (meshRenderer) {
        Material* m = meshRenderer->SharedMaterial();
        if (m && m->HasProperty(IntensityId())) baseIntensity = m->GetFloat(IntensityId());
    }
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter || !meshRenderer) return;
    // The glow layers exist from the start and are only switched on and off per launch.
    for (int i = 0; i < 2; ++i) {
        GameObject* layer = gameObject().GetScene().CreateObject("GlowLayer" + std::to_string(i + 1));
        layer->SetActive(false);
        layer->SetLayer(gameObject().Layer());
        layer->transform().SetParent(&transform(), false);
        layer->AddComponent<MeshFilter>()->SetSharedMesh(filter->SharedMesh());
        auto* r = layer->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(meshRenderer->SharedMaterial());
        r->SetCastShadows(false);
        r->SetReceiveShadows(false);
        WrappedImages::MarkForWrap(*layer);
        layerTransforms[static_cast<size_t>(i)] = &layer->transform();
        layerRenderers[static_cast<size_t>(i)] = r;
    }
}

void Projectile::Launch(VoxelSystem::ShipVoxelBody* newOwner, Vec3 position, Vec3 velocity,
                        const ProjectileSpec& newSpec, uint32_t mask) {
    owner = newOwner;
    ownerBody = newOwner ? newOwner->Body() : nullptr;
    target = nullptr;
    ++launchId;
    spec = newSpec;
    hitMask = mask;

    if (spec.visualScale > 0.0f)
        visualScale = spec.visualScale;
    else if (spec.radius > 0.0f)
        visualScale = spec.radius / ReferenceRadius;
    else
        visualScale = 1.0f;
    visualLength = BoltLength * visualScale;
    visualWidth = BoltWidth * visualScale;

    Quat rotation = FacingFor(velocity, transform().Rotation());
    transform().SetPositionAndRotation(position, rotation);
    transform().SetLocalScale(Vec3(visualWidth, visualLength, 1.0f));

    const float brightness = spec.brightness > 0.0f ? spec.brightness : 1.0f;
    if (meshRenderer) {
        block.SetFloat(IntensityId(), baseIntensity * brightness);
        block.SetFloat(PhaseId(), g_lookRandom.Value() * TwoPi);
        meshRenderer->SetPropertyBlock(block);
    }

    const int n = GlowLayersFor(spec.stackDepth) - 1;
    glowLayers = n + 1;
    glowRadius = visualWidth * 0.5f * LayerScale(n);

    for (int d = 1; d <= 2; ++d) {
        Transform* lt = layerTransforms[static_cast<size_t>(d - 1)];
        if (!lt) continue;
        const bool on = d < glowLayers;
        lt->gameObject().SetActive(on);
        if (!on) continue;
        const float size = LayerScale(d);
        lt->SetLocalScale(Vec3(size, size, 1.0f));
        // Each layer sits a little toward the tail and a little behind the one before it.
        lt->SetLocalPosition(Vec3(0.0f, ReferenceRadius * static_cast<float>(d), 0.01f * static_cast<float>(d)));
        block.SetFloat(IntensityId(), std::pow(LayerDim, static_cast<float>(d)) * baseIntensity * brightness);
        block.SetFloat(PhaseId(), g_lookRandom.Value() * TwoPi);
        layerRenderers[static_cast<size_t>(d - 1)]->SetPropertyBlock(block);
    }

    gameObject().SetActive(true);
    if (body) {
        body->SetPosition(position);
        body->SetRotation(rotation);
        body->SetLinearVelocity(velocity);
    }

    const float now = Time::FixedTime();
    lastPosition = position;
    viewTracked = false;
    travelled = 0.0f;
    bounces = 0;
    flown = 0.0f;
    crossedEdge = false;
    expireTime = now + spec.lifetime;

    // Missiles chase their target round the arena, so only plain wrapping shots end at the view.
    Vec2 centre, half;
    if (spec.wrapsArena && !(spec.homing > 0.0f) && ShotViewLink::TryGetView(centre, half)) {
        viewTracked = true;
        lastViewCentre = centre;
        Vec3 delta = ToroidalWrap::ShortestDelta(Vec3(centre, 0.0f), position, ToroidalWrap::ArenaHalfExtents());
        viewOffset = Vec2(delta.x, delta.y);
    }

    graceUntil = now + spec.selfHitGrace;
    GravityWell::Register(body);
}

void Projectile::Retire() {
    GravityWell::Unregister(body);
    if (body) body->SetLinearVelocity(Vec3(0.0f));
    owner = nullptr;
    ownerBody = nullptr;
    target = nullptr;
    gameObject().SetActive(false);
}

void Projectile::ReleaseToPool() {
    if (pool) pool->Release(this);
}

void Projectile::FixedUpdate() {
    if (!body) return;
    const float now = Time::FixedTime();

    // A shot whose time is up makes no hit test in its last step.
    if (now >= expireTime) {
        ++g_endedByLifetime;
        ReleaseToPool();
        return;
    }

    if (spec.homing > 0.0f) {
        RigidBody* t = target.Get();
        const bool targetGone = !t || !t->gameObject().ActiveInHierarchy();
        // Only an unlimited missile is given its orphan time; a finite lifetime stands.
        if (expireTime == Mathf::Infinity && targetGone) expireTime = now + OrphanTime;
        Home();
    }

    Vec3 position = body->Position();
    const Vec3 step = position - lastPosition;
    const float d = glm::length(step);
    if (d > 1e-5f && SweepAcrossSeam(lastPosition, step / d, d, now)) return;

    if (spec.range > 0.0f) {
        travelled += d;
        if (travelled >= spec.range) {
            ++g_endedByRange;
            ReleaseToPool();
            return;
        }
    }

    const Vec2 arena = ToroidalWrap::ArenaHalfExtents();
    if (spec.wrapsArena) {
        Vec2 centre, half;
        const ShotViewLink* view = ShotViewLink::Current();
        if (viewTracked && view && view->TryGet(centre, half)) {
            // The view itself may have wrapped across the seam; take its short-way move.
            const Vec2 shift = view->Shift(lastViewCentre, centre, arena);
            lastViewCentre = centre;
            viewOffset += Vec2(step.x, step.y) - shift;
            Vec3 v = body->LinearVelocity();
            if (view->HasLeft(viewOffset, Vec2(v.x, v.y), half)) {
                ++g_endedOffView;
                ReleaseToPool();
                return;
            }
        }
        Vec3 wrapped = ToroidalWrap::WrapPosition(position, arena);
        // Moving the body keeps its rotation, so the facing is the same read before or after.
        const Quat facingNow = Facing();
        if (wrapped.x != position.x || wrapped.y != position.y)
            body->SetPositionAndRotation(wrapped, facingNow);
        else
            body->SetRotation(facingNow);
        lastPosition = wrapped;
        return;
    }

    flown += d;
    if (LeavingArena(position, body->LinearVelocity(), arena)) {
        if (crossedEdge || flown > EdgeGraceDistance) {
            ++g_endedAtEdge;
            if (spec.range > 0.0f) g_edgeRangeShareSum += Mathf::Clamp(flown / spec.range, 0.0f, 1.0f);
            ReleaseToPool();
            return;
        }
        // Fired close to an edge and straight at it: let it through once.
        crossedEdge = true;
        position = ToroidalWrap::WrapPosition(position, arena);
        body->SetPosition(position);
    }
    lastPosition = position;
    body->SetRotation(Facing());
}

// FacingFor the body's velocity, with the body's own rotation as the fallback, read only
// when it is the answer. A shot flying straight keeps its velocity from step to step, so the
// last answer is kept for the same velocity (it is a function of the velocity alone).
Quat Projectile::Facing() {
    const Vec3 v = body->LinearVelocity();
    if (!HasHeading(v)) return body->Rotation();
    const uint32_t x = std::bit_cast<uint32_t>(v.x), y = std::bit_cast<uint32_t>(v.y);
    if (!facingValid || x != facingVelocity[0] || y != facingVelocity[1]) {
        facing = FacingFor(v, Quat(1.0f, 0.0f, 0.0f, 0.0f));
        facingVelocity = {x, y};
        facingValid = true;
    }
    return facing;
}

void Projectile::Home() {
    RigidBody* t = target.Get();
    if (!t || !t->gameObject().ActiveInHierarchy()) return;
    const Vec3 v = body->LinearVelocity();
    const float speed = glm::length(v);
    if (speed < 0.001f) return;
    Vec3 to = ToroidalWrap::ShortestDelta(body->Position(), t->WorldCenterOfMass(), ToroidalWrap::ArenaHalfExtents());
    const float toSq = to.x * to.x + to.y * to.y;
    if (toSq < 1e-4f) return;
    const Vec2 heading(v.x / speed, v.y / speed);
    const Vec2 wanted = Vec2(to.x, to.y) / std::sqrt(toSq);
    const float maxTurn = spec.homing * (Mathf::PI / 180.0f) * Time::FixedDeltaTime();
    const Vec2 turned = RotateToward(heading, wanted, maxTurn);
    body->SetLinearVelocity(Vec3(turned * speed, 0.0f));
}

}  // namespace Tessaron::Dynamics
