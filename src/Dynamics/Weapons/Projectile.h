#pragma once
// One pooled shot: a small collider-less rigid body, a flat bolt mesh and up to two glow
// layers. The pool owns every shot object; a shot is launched from a ProjectileSpec, flies
// (pulled by the planet, maybe turning toward a target), looks for hits along the path it
// covered each fixed step, and goes back to its pool when its flight ends.
#include <array>
#include <cstdint>
#include <span>

#include "Dynamics/Weapons/ProjectileSpec.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/MaterialProperties.h"

namespace Tessaron::Engine {
class MeshRenderer;
class Transform;
}  // namespace Tessaron::Engine

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class ProjectilePool;

class Projectile : public Engine::Behaviour {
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

    // Once, by the pool, right after it added the component to a new shot object.
    void Initialize(ProjectilePool* owningPool);
    // By the pool after it put the shot on its active list: starts a flight.
    void Launch(VoxelSystem::ShipVoxelBody* owner, Engine::Vec3 position, Engine::Vec3 velocity,
                const ProjectileSpec& newSpec, uint32_t mask);
    // By the pool after it took the shot off its active list: ends the flight.
    void Retire();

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

    ProjectileSpec Spec() const { return spec; }
    Engine::RigidBody* Body() const { return body; }
    VoxelSystem::ShipVoxelBody* Owner() const { return owner.Get(); }
    int ActiveIndex() const { return activeIndex; }
    Engine::RigidBody* Target() const { return target.Get(); }
    void SetTarget(Engine::RigidBody* newTarget) { target = newTarget; }
    int LaunchId() const { return launchId; }
    bool IsLive() const;
    float VisualScale() const { return visualScale; }
    float VisualLength() const { return visualLength; }
    float VisualWidth() const { return visualWidth; }
    int GlowLayers() const { return glowLayers; }
    float GlowRadius() const { return glowRadius; }
    int ActiveLayerObjects() const;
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

protected:
    void FixedUpdate() override;

private:
    friend class ProjectilePool;

    void Home();
    void ReleaseToPool();
    Engine::Quat Facing();

    // The hit tests of one sweep from one origin; ProjectileHits.cpp.
    bool Sweep(Engine::Vec3 origin, Engine::Vec3 direction, float distance, float now);
    bool TryHitMissile(Engine::Vec3 origin, Engine::Vec3 direction, float distance, float limit,
                       Projectile*& missile, float& hitDistance) const;
    bool TryReflectOffPlanet(Engine::Vec3 point);
    void Burst(Engine::Vec3 at);

    float visualScale = 1.0f;
    float travelled = 0.0f;  // only while the shot's spec has a range
    int bounces = 0;
    float flown = 0.0f;  // only for shots that do not wrap
    bool crossedEdge = false;
    Engine::Vec2 viewOffset{0.0f};
    Engine::Vec2 lastViewCentre{0.0f};
    bool viewTracked = false;
    ProjectilePool* pool = nullptr;
    Engine::Handle<Engine::RigidBody> ownerBody;
    ProjectileSpec spec;
    uint32_t hitMask = 0;
    Engine::Vec3 lastPosition{0.0f};
    float expireTime = 0.0f;
    float graceUntil = 0.0f;
    Engine::MeshRenderer* meshRenderer = nullptr;
    Engine::MaterialPropertyBlock block;
    float baseIntensity = 5.0f;
    std::array<Engine::Transform*, 2> layerTransforms{};
    std::array<Engine::MeshRenderer*, 2> layerRenderers{};
    Engine::RigidBody* body = nullptr;
    Engine::Handle<VoxelSystem::ShipVoxelBody> owner;
    int activeIndex = -1;
    bool launchedShootable = false;  // counted in the pool's ShootableLaunched
    bool facingValid = false;        // Facing()'s last answer, for the velocity it was for
    std::array<uint32_t, 2> facingVelocity{};
    Engine::Quat facing{1.0f, 0.0f, 0.0f, 0.0f};
    Engine::Handle<Engine::RigidBody> target;
    int launchId = 0;
    float visualLength = BoltLength;
    float visualWidth = BoltWidth;
    int glowLayers = 1;
    float glowRadius = BoltWidth * 0.5f;
};

}  // namespace Tessaron::Dynamics
