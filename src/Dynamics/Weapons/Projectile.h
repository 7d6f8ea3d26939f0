#pragma once
// One shot as plain data in its pool: where it is, how it moves, what it is (its spec) and how
// its bolt looks. The pool keeps every shot in a slot of its own for the pool's whole life, steps
// the live ones itself (flight, wrap, the end of the flight and the sweep over the path flown
// each fixed step), moves them as the physics step moves a body without colliders, and draws
// them all in one batch.
#include <array>
#include <cstdint>
#include <span>

#include "Dynamics/Weapons/ProjectileSpec.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Physics/Physics.h"

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class ProjectilePool;

// Aligned to a cache line, so the flight fields share one line (see below).
class alignas(64) Projectile {
public:
    static constexpr const char* BoltShaderName = "Tessaron/Bolt";
    static constexpr float ReferenceRadius = 0.12f;   // the radius whose bolt has VisualScale 1
    static constexpr float EdgeGraceDistance = 12.0f;  // a non-wrapping shot may still wrap once before this
    static constexpr int MaxBounces = 3;
    static constexpr float BoltLength = 1.8f;
    static constexpr float BoltWidth = 0.9f;
    static constexpr int MaxGlowLayers = 3;  // the bolt plus at most two glow layers
    static constexpr float LayerGrowth = 0.6f;
    static constexpr float LayerDim = 0.5f;
    static constexpr float ShrapnelSpeed = 18.0f;
    static constexpr float ShrapnelLifetime = 0.45f;
    static constexpr float SeamMargin = 6.0f;
    static constexpr int HitBufferSize = 16;

    // The sweep a live shot makes every fixed step over the path it flew: from `origin` along
    // the unit `direction` over `distance`, at fixed-step time `now`. It answers true when the
    // step ended in something (the shot was released, reflected or is otherwise done), which
    // stops the rest of that step's flight. The built-in one is HitSweep; NoHitSweep finds
    // nothing (for tools and tests that fly shots through an empty world).
    using SweepFunction = bool (*)(Projectile& shot, Engine::Vec3 origin, Engine::Vec3 direction, float distance,
                                   float now);
    static bool NoHitSweep(Projectile& shot, Engine::Vec3 origin, Engine::Vec3 direction, float distance, float now);
    // Replaces the sweep for every shot (tools and tests); null goes back to the built-in one.
    // The start-up reset goes back to the built-in one too.
    static void SetSweepFunction(SweepFunction fn);

    Projectile(ProjectilePool* owningPool, int slotIndex) : pool(owningPool), slot(slotIndex) {}
    Projectile(const Projectile&) = delete;
    Projectile& operator=(const Projectile&) = delete;

    // Runs the sweep for the path flown this step (see SweepFunction).
    bool SweepAcrossSeam(Engine::Vec3 origin, Engine::Vec3 direction, float distance, float now);

    // The game's sweep (ProjectileHits.cpp): the path against ships and the planet, once more
    // shifted by an arena width or height when it runs near an edge, so that a shot hits what
    // lies just across the seam.
    static bool HitSweep(Projectile& shot, Engine::Vec3 origin, Engine::Vec3 direction, float distance, float now);
    // -2 half when the span [a, b] comes within SeamMargin of the high edge, 2 half near the
    // low edge, else 0.
    static float SeamShift(float a, float b, float half);
    // Bursts a live shot where it is and ends it (a held orb let go).
    void Detonate();
    // Wears away a shootable shot; true when it has no hit points left.
    bool TakeShot(float amount);
    // Ends a live shot as shot down: it never bursts.
    void ShotDown();
    bool IsShootable() const;
    int Bounces() const { return bounces; }

    // Where the shot is and how it moves; velocities are planar.
    Engine::Vec3 Position() const { return position; }
    Engine::Vec3 Velocity() const { return {velocity.x, velocity.y, 0.0f}; }
    // A move by hand (tools and tests): the path from the last step's place is swept as flown.
    void SetPosition(Engine::Vec3 p) { position = p; }
    void SetVelocity(Engine::Vec3 v) { velocity = Engine::Vec2(v); }
    // The bolt's turn: its local +y along the velocity (the last heading when nearly still).
    Engine::Quat Rotation() const { return rotation; }

    ProjectileSpec Spec() const { return spec; }
    VoxelSystem::ShipVoxelBody* Owner() const { return owner.Get(); }
    int ActiveIndex() const { return activeIndex; }
    // The pool's slot the shot lives in, fixed for the pool's life.
    int Slot() const { return slot; }
    Engine::RigidBody* Target() const { return target.Get(); }
    void SetTarget(Engine::RigidBody* newTarget) { target = newTarget; }
    // Counts the launches from this slot: tells a flight from a later reuse of the slot.
    int LaunchId() const { return launchId; }
    bool IsLive() const { return live; }
    float VisualScale() const { return visualScale; }
    float VisualLength() const { return visualLength; }
    float VisualWidth() const { return visualWidth; }
    int GlowLayers() const { return glowLayers; }
    float GlowRadius() const { return glowRadius; }
    // Brightness and shimmer phase of the bolt (layer 0) or a glow layer, as drawn.
    float LayerIntensity(int layer) const { return look[static_cast<size_t>(ClampLayer(layer))].intensity; }
    float LayerPhase(int layer) const { return look[static_cast<size_t>(ClampLayer(layer))].phase; }
    ProjectilePool* Pool() const { return pool; }

    // The bolt plus its glow layers for a weapon stack of this depth (1 to 3).
    static int GlowLayersFor(int stackDepth);
    // Size of glow layer `layer` relative to the bolt.
    static float LayerScale(int layer);
    // Past an arena edge and still moving outward on that axis.
    static bool LeavingArena(Engine::Vec3 position, Engine::Vec3 velocity, Engine::Vec2 half);
    // The rotation that points the bolt's local +y along the velocity; the fallback when the
    // velocity is too small to give a heading.
    static Engine::Quat FacingFor(Engine::Vec3 velocity, Engine::Quat fallback);
    // Fast enough in the plane for its velocity to give a facing.
    static bool HasHeading(Engine::Vec3 velocity);

    // How the flights ended over the whole run (read by the test modes).
    static int EndedOffView();
    static int EndedByLifetime();
    static int EndedByRange();
    static int EndedAtEdge();
    static float EdgeRangeShareSum();
    static void ResetCounters();
    // The layer the sweep skips ("Debris"), looked up once; ResetLayers forgets it.
    static int DebrisLayer();
    static void ResetLayers();
    // The one result buffer every sweep shares, so no sweep allocates.
    static std::span<Engine::RaycastHit> HitBuffer();

private:
    friend class ProjectilePool;

    struct LayerLook {
        float intensity = 0.0f;
        float phase = 0.0f;
    };
    static int ClampLayer(int layer) { return layer < 0 ? 0 : (layer >= MaxGlowLayers ? MaxGlowLayers - 1 : layer); }

    // By the pool after it put the shot on its active list: starts a flight.
    void Launch(VoxelSystem::ShipVoxelBody* owner, Engine::Vec3 position, Engine::Vec3 velocity,
                const ProjectileSpec& newSpec, uint32_t mask, float baseIntensity);
    // By the pool after it took the shot off its active list: ends the flight.
    void Retire();
    // One fixed step of flight at fixed time `now` in an arena of these half extents: the end
    // of its time, homing, the sweep, range, wrap and edges.
    void Step(float now, Engine::Vec2 arena);
    // The physics step's move: the pull gathered this step (taken at dt over the shot's mass),
    // then the velocity over dt.
    void Integrate(float dt, float dtOverMass);
    void ReleaseToPool();
    bool BegunSinceLaunch() const;
    Engine::Quat Facing();
    void Home();

    // The hit tests of one sweep from one origin; ProjectileHits.cpp.
    bool Sweep(Engine::Vec3 origin, Engine::Vec3 direction, float distance, float now);
    bool TryHitMissile(Engine::Vec3 origin, Engine::Vec3 direction, float distance, float limit,
                       Projectile*& missile, float& hitDistance) const;
    bool TryReflectOffPlanet(Engine::Vec3 point);
    void Burst(Engine::Vec3 at);

    // The flight as every step reads it, in the object's first cache line, so that a full
    // pool's steps and moves stay within the first level of cache. `homes`, `wraps` and `range`
    // copy the launch settings' homing, wrapsArena and range (of those settings only the damage
    // and hit points change in flight).
    Engine::Vec3 position{0.0f};
    Engine::Vec2 velocity{0.0f};
    Engine::Vec2 force{0.0f};  // the pull gathered since the last physics step
    Engine::Vec3 lastPosition{0.0f};
    float expireTime = 0.0f;
    float launchedAt = 0.0f;  // the fixed-step clock at launch
    float travelled = 0.0f;   // only while the shot's spec has a range
    float range = 0.0f;
    bool live = false;
    // The scene steps a slot only from the first step that began with it in flight.
    bool stepped = false;
    bool launchedInStep = false;
    bool viewTracked = false;
    bool crossedEdge = false;
    bool homes = false;
    bool wraps = false;
    bool facingValid = false;  // Facing()'s last answer, for the velocity it was for
    // The bolt's turn, in the next line.
    std::array<uint32_t, 2> facingVelocity{};
    Engine::Quat facing{1.0f, 0.0f, 0.0f, 0.0f};
    Engine::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float flown = 0.0f;        // only for shots that do not wrap
    uint64_t launchFrame = 0;  // the frame count at launch
    ProjectileSpec spec;

    // What the flight reads only when something happens.
    float graceUntil = 0.0f;
    int bounces = 0;
    Engine::Vec2 viewOffset{0.0f};
    Engine::Vec2 lastViewCentre{0.0f};
    ProjectilePool* pool = nullptr;
    int slot = -1;
    int activeIndex = -1;
    uint32_t hitMask = 0;
    Engine::Handle<Engine::RigidBody> ownerBody;
    Engine::Handle<VoxelSystem::ShipVoxelBody> owner;
    Engine::Handle<Engine::RigidBody> target;
    int launchId = 0;
    bool launchedShootable = false;  // counted in the pool's ShootableLaunched

    // The look, set at launch.
    float visualScale = 1.0f;
    float visualLength = BoltLength;
    float visualWidth = BoltWidth;
    int glowLayers = 1;
    float glowRadius = BoltWidth * 0.5f;
    std::array<LayerLook, MaxGlowLayers> look{};
};

}  // namespace Tessaron::Dynamics
