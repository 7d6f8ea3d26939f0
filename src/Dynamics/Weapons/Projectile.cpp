#include "Dynamics/Weapons/Projectile.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Services/ShotViewLink.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BoltShader.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/EffectRandom.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"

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

// The zero vector turned by `radians`, as Box2D computes it: zeros whose signs follow the turn.
Vec2 RotatedZero(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * 0.0f - s * 0.0f, s * 0.0f + c * 0.0f};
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

void Projectile::Launch(VoxelSystem::ShipVoxelBody* newOwner, Vec3 at, Vec3 v, const ProjectileSpec& newSpec,
                        uint32_t mask, float baseIntensity) {
    owner = newOwner;
    ownerBody = newOwner ? newOwner->Body() : nullptr;
    target = nullptr;
    ++launchId;
    spec = newSpec;
    homes = spec.homing > 0.0f;
    wraps = spec.wrapsArena;
    range = spec.range;
    hitMask = mask;

    if (spec.visualScale > 0.0f)
        visualScale = spec.visualScale;
    else if (spec.radius > 0.0f)
        visualScale = spec.radius / ReferenceRadius;
    else
        visualScale = 1.0f;
    visualLength = BoltLength * visualScale;
    visualWidth = BoltWidth * visualScale;
    rotation = FacingFor(v, rotation);

    const float brightness = spec.brightness > 0.0f ? spec.brightness : 1.0f;
    look[0] = {baseIntensity * brightness, g_lookRandom.Value() * TwoPi};
    const int n = GlowLayersFor(spec.stackDepth) - 1;
    glowLayers = n + 1;
    glowRadius = visualWidth * 0.5f * LayerScale(n);
    for (int d = 1; d < glowLayers; ++d)
        look[static_cast<size_t>(d)] = {std::pow(LayerDim, static_cast<float>(d)) * baseIntensity * brightness,
                                        g_lookRandom.Value() * TwoPi};

    live = true;
    position = at;
    velocity = Vec2(v);
    force = Vec2(0.0f);

    const float now = Time::FixedTime();
    launchedAt = now;
    launchedInStep = Time::InFixedStep();
    launchFrame = Time::FrameCount();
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
}

void Projectile::Retire() {
    if (BegunSinceLaunch()) stepped = true;
    velocity = Vec2(0.0f);
    force = Vec2(0.0f);
    owner = nullptr;
    ownerBody = nullptr;
    target = nullptr;
    live = false;
}

// The scene starts a behaviour at the beginning of a fixed step and of a frame's updates:
// whether one of those came since this flight was launched.
bool Projectile::BegunSinceLaunch() const {
    if (launchedInStep) return !(Time::InFixedStep() && Time::FixedTime() == launchedAt);
    return Time::InFixedStep() || Time::FixedTime() != launchedAt || Time::FrameCount() != launchFrame;
}

void Projectile::ReleaseToPool() {
    if (pool) pool->Release(this);
}

// FacingFor the velocity, with the bolt's own turn as the fallback, read only when it is the
// answer. A shot flying straight keeps its velocity from step to step, so the last answer is
// kept for the same velocity (it is a function of the velocity alone).
inline Quat Projectile::Facing() {
    const Vec3 v = Velocity();
    if (!HasHeading(v)) return rotation;
    const uint32_t x = std::bit_cast<uint32_t>(v.x), y = std::bit_cast<uint32_t>(v.y);
    if (!facingValid || x != facingVelocity[0] || y != facingVelocity[1]) {
        facing = FacingFor(v, Quat(1.0f, 0.0f, 0.0f, 0.0f));
        facingVelocity = {x, y};
        facingValid = true;
    }
    return facing;
}

void Projectile::Step(float now, Vec2 arena) {
    // A slot is stepped from the first fixed step that began with one of its flights under way.
    if (!stepped) {
        if (launchedInStep && now == launchedAt) return;
        stepped = true;
    }

    // A shot whose time is up makes no hit test in its last step.
    if (now >= expireTime) {
        ++g_endedByLifetime;
        ReleaseToPool();
        return;
    }

    if (homes) {
        RigidBody* t = target.Get();
        const bool targetGone = !t || !t->gameObject().ActiveInHierarchy();
        // Only an unlimited missile is given its orphan time; a finite lifetime stands.
        if (expireTime == Mathf::Infinity && targetGone) expireTime = now + OrphanTime;
        Home();
    }

    Vec3 at = position;
    const Vec3 step = at - lastPosition;
    const float d = glm::length(step);
    if (d > 1e-5f && SweepAcrossSeam(lastPosition, step / d, d, now)) return;

    if (range > 0.0f) {
        travelled += d;
        if (travelled >= range) {
            ++g_endedByRange;
            ReleaseToPool();
            return;
        }
    }

    if (wraps) {
        Vec2 centre, half;
        const ShotViewLink* view = viewTracked ? ShotViewLink::Current() : nullptr;
        if (view && view->TryGet(centre, half)) {
            // The view itself may have wrapped across the seam; take its short-way move.
            const Vec2 shift = view->Shift(lastViewCentre, centre, arena);
            lastViewCentre = centre;
            viewOffset += Vec2(step.x, step.y) - shift;
            if (view->HasLeft(viewOffset, velocity, half)) {
                ++g_endedOffView;
                ReleaseToPool();
                return;
            }
        }
        const Vec3 wrapped = ToroidalWrap::WrapPosition(at, arena);
        rotation = Facing();
        if (wrapped.x != at.x || wrapped.y != at.y) position = wrapped;
        lastPosition = wrapped;
        return;
    }

    flown += d;
    if (LeavingArena(at, Velocity(), arena)) {
        if (crossedEdge || flown > EdgeGraceDistance) {
            ++g_endedAtEdge;
            if (spec.range > 0.0f) g_edgeRangeShareSum += Mathf::Clamp(flown / spec.range, 0.0f, 1.0f);
            ReleaseToPool();
            return;
        }
        // Fired close to an edge and straight at it: let it through once.
        crossedEdge = true;
        at = ToroidalWrap::WrapPosition(at, arena);
        position = at;
    }
    lastPosition = at;
    rotation = Facing();
}

// As the physics step moves a body without colliders: the semi-implicit Euler step, with the
// place as Box2D keeps it. Box2D adds the rotated zero centre to the place, a signed zero that
// changes nothing unless a coordinate is zero itself, where its sign is the rotation's.
void Projectile::Integrate(float dt, float dtOverMass) {
    Vec2 v = velocity + force * dtOverMass;
    force = Vec2(0.0f);
    const Vec2 p(position);
    Vec2 c = (p.x != 0.0f && p.y != 0.0f ? p : RotatedZero(ZAngleOf(rotation) * Mathf::Deg2Rad) + p) + v * dt;
    if (c.x == 0.0f || c.y == 0.0f) c -= RotatedZero(ZAngleOf(rotation) * Mathf::Deg2Rad + 0.0f);
    position.x = c.x;
    position.y = c.y;
    velocity = v;
}

void Projectile::Home() {
    RigidBody* t = target.Get();
    if (!t || !t->gameObject().ActiveInHierarchy()) return;
    const Vec3 v = Velocity();
    const float speed = glm::length(v);
    if (speed < 0.001f) return;
    Vec3 to = ToroidalWrap::ShortestDelta(position, t->WorldCenterOfMass(), ToroidalWrap::ArenaHalfExtents());
    const float toSq = to.x * to.x + to.y * to.y;
    if (toSq < 1e-4f) return;
    const Vec2 heading(v.x / speed, v.y / speed);
    const Vec2 wanted = Vec2(to.x, to.y) / std::sqrt(toSq);
    const float maxTurn = spec.homing * (Mathf::PI / 180.0f) * Time::FixedDeltaTime();
    const Vec2 turned = RotateToward(heading, wanted, maxTurn);
    velocity = turned * speed;
}

}  // namespace Tessaron::Dynamics
