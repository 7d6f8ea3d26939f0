#pragma once
// The one owner of every shot in the scene. Every shot is fired through it; it caps the live
// shots, keeps each shot as plain data in a slot it reuses, steps them (their flight and
// sweeps, and then their move when the physics step moves bodies), draws them all as one
// batch of bolt quads, and raises the shot events that effects and sounds turn into flashes.
// It makes itself on first use.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Dynamics/Weapons/ProjectileSpec.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {
class Material;
class Mesh;
class MeshRenderer;
}  // namespace Tessaron::Engine

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class GravityWell;
class Projectile;
class ProjectileStepper;

class ProjectilePool : public Engine::Behaviour {
public:
    // Scene settings; they count when the pool wakes, so set them on an inactive object.
    Engine::Handle<Engine::Material> material;  // none: the run-time bolt material
    int prewarm = 32;
    int maxActive = 128;
    float projectileMass = 0.02f;
    std::string projectileLayerName = "Projectile";
    std::vector<std::string> hitLayerNames{"Ship", "Planet"};

    // Position and velocity of the new shot.
    Engine::Event<Engine::Vec3, Engine::Vec3> OnProjectileFired;
    // World point and direction of an impact.
    Engine::Event<Engine::Vec3, Engine::Vec3> OnProjectileHit;
    Engine::Event<Engine::Vec3, Engine::Vec3> OnMissileHit;

    ProjectilePool();
    ~ProjectilePool() override;

    // The live pool; null before one wakes and once it is destroyed.
    static ProjectilePool* Instance();
    // The live pool, else a new "ProjectilePool" object carrying one.
    static ProjectilePool* GetOrCreate();
    static void ResetStatics();

    // Owner may be null (the saucer). Never fails: at the cap the shot at the head of the
    // active list makes room, except `spare` (a bursting shot firing its shrapnel), which the
    // next one in the list stands in for; with no other, the list runs one over the cap.
    Projectile* Fire(VoxelSystem::ShipVoxelBody* owner, Engine::Vec3 position, Engine::Vec3 velocity,
                     const ProjectileSpec& spec, const Projectile* spare = nullptr);
    // Ignored for a shot that is not on this pool's active list.
    void Release(Projectile* piece);
    void ReleaseAll();

    void NotifyHit(Engine::Vec3 point, Engine::Vec3 direction);
    void NotifyHit(Engine::Vec3 point, Engine::Vec3 direction, bool missile);

    // Live shots in list order (swap-removal gives up any age order).
    std::span<Projectile* const> Active() const { return active; }
    int ActiveCount() const { return static_cast<int>(active.size()); }
    int Evicted() const { return evicted; }
    int PeakActive() const { return peakActive; }
    int MaxActive() const { return maxActive; }
    // Active shots that were launched with hit points (the only ones another shot can hit).
    int ShootableLaunched() const { return shootableLaunched; }
    // Slots waiting for a launch.
    int SpareCount() const { return static_cast<int>(free.size()); }
    // Every slot made so far, live or spare.
    int SlotCount() const { return static_cast<int>(slots.size()); }
    // The shot of that slot while it is still on the flight `launchId` counted; else null.
    Projectile* Find(int slot, int launchId) const;
    // What each shot weighs for the planet's pull (the scene setting, kept above zero).
    float ShotMass() const { return shotMass; }

    uint32_t HitMask() const { return hitMask; }
    int ProjectileLayer() const { return projectileLayer; }
    // Every live bolt and glow layer in one mesh, rebuilt for each frame that is drawn.
    Engine::Mesh* BatchMesh() const { return batchMesh.Get(); }
    Engine::MeshRenderer* BatchRenderer() const { return batchRenderer.Get(); }
    // `material` when set, else the run-time material (made on first use).
    Engine::Material* BoltMaterial();
    // Writes the batch from the live shots now (each drawn frame does it before the cameras).
    void BuildBatch();

    // Adds the well's pull on every live shot to what it gathers this step.
    void Pull(const GravityWell& well);
    // Moves the shots now unless this fixed step already did (see LateShotMove).
    void MoveShotsIfLeft();

protected:
    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    friend class ProjectileStepper;
    friend class ProjectileMover;

    void MakeBatch();
    Projectile* CreateProjectile();
    Projectile* NewSlot();
    void AddStepper(int first, int end);
    void StepSlots(int first, int end);
    void MoveShots();
    float BaseIntensity();

    // Slots live side by side in blocks that never move (shots are reached by pointer), so a
    // step walks them through memory in order.
    struct SlotBlock;
    std::vector<std::unique_ptr<SlotBlock>> blocks;
    std::vector<Projectile*> slots;
    std::vector<Projectile*> free;
    std::vector<Projectile*> active;
    Engine::Handle<Engine::Mesh> batchMesh;
    Engine::Handle<Engine::MeshRenderer> batchRenderer;
    Engine::Handle<Engine::Material> runtimeMaterial;
    std::vector<Engine::Vec2> batchUv;
    Engine::Handle<ProjectileStepper> lastStepper;
    uint64_t lastStepperIndex = 0;
    uint32_t hitMask = 0;
    int projectileLayer = -1;
    int evicted = 0;
    int peakActive = 0;
    int shootableLaunched = 0;
    float shotMass = 0.02f;
    float movedAt = -1.0f;  // the fixed step whose move the shots made last
};

}  // namespace Tessaron::Dynamics
