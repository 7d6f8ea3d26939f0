#include "Dynamics/Weapons/ProjectilePool.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Services/ShotViewLink.h"
#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::Dynamics {

using namespace Engine;

// Steps the flights of a run of slots. Each run of slots made together has one, made with them,
// so the scene steps a shot where its place in the scene's order of steps always was: a slot
// made while the match runs steps after what was made before it.
class ProjectileStepper final : public Behaviour {
public:
    ProjectileStepper(ProjectilePool* owner, int firstSlot, int endSlot) : pool(owner), first(firstSlot), end(endSlot) {}
    int End() const { return end; }
    void Extend(int newEnd) { end = newEnd; }

protected:
    void FixedUpdate() override {
        if (ProjectilePool* p = pool.Get()) p->StepSlots(first, end);
    }

private:
    Handle<ProjectilePool> pool;  // a pool removed from its object leaves its steppers idle
    int first, end;
};

// Moves every live shot after every other step of the scene has run, where the physics step
// moves the bodies.
class ProjectileMover final : public Behaviour {
public:
    explicit ProjectileMover(ProjectilePool* owner) : pool(owner) {}
    int ExecutionOrder() const override { return std::numeric_limits<int>::max(); }

protected:
    void FixedUpdate() override {
        if (ProjectilePool* p = pool.Get()) p->MoveShots();
    }

private:
    Handle<ProjectilePool> pool;
};

namespace {

ProjectilePool* g_instance = nullptr;
// Every awake pool, in waking order: each pool's shots take the planet's pull.
std::vector<ProjectilePool*> g_pools;
TESSARON_BEFORE_SCENE(ProjectilePool::ResetStatics);

// The scene starts stepping a behaviour made during a step only from the next one. A pool made
// mid-step (by the first volley of a scene that had none) has shots in flight that the physics
// step would still have moved: this moves them at the end of that step.
class LateShotMove final : public SceneSystem {
public:
    explicit LateShotMove(Scene&) {}
    void AfterFixedUpdate(Scene&) override {
        for (ProjectilePool* pool : g_pools) pool->MoveShotsIfLeft();
    }
};

// The bolt's quad: the shot's position is the nose and the quad trails behind it along local
// -y, a unit wide and a unit long before the bolt's size; every quad of the batch is laid from
// these corners.
constexpr float BoltCornerX[4] = {-0.5f, 0.5f, 0.5f, -0.5f};
constexpr float BoltCornerY[4] = {-1.0f, -1.0f, 0.0f, 0.0f};
constexpr uint32_t BoltCorners[6] = {0, 2, 1, 0, 3, 2};
Vec2 BoltUv(size_t k) { return Vec2(BoltCornerX[k] + 0.5f, BoltCornerY[k] + 1.0f); }

void PullShots(const GravityWell& well) {
    for (ProjectilePool* pool : g_pools) pool->Pull(well);
}
TESSARON_BEFORE_SCENE([] { GravityWell::SetShotPull(&PullShots); });

}  // namespace

// A block's slots are made in place, one by one, and never move; the block ends them.
struct ProjectilePool::SlotBlock {
    static constexpr int Capacity = 32;
    alignas(Projectile) std::byte bytes[Capacity * sizeof(Projectile)];
    int count = 0;

    SlotBlock() = default;
    SlotBlock(const SlotBlock&) = delete;
    SlotBlock& operator=(const SlotBlock&) = delete;
    ~SlotBlock() {
        for (int i = count - 1; i >= 0; --i) At(i)->~Projectile();
    }
    Projectile* At(int i) {
        return std::launder(reinterpret_cast<Projectile*>(bytes + static_cast<size_t>(i) * sizeof(Projectile)));
    }
    bool Full() const { return count == Capacity; }
    Projectile* Add(ProjectilePool* pool, int slot) {
        Projectile* shot = new (bytes + static_cast<size_t>(count) * sizeof(Projectile)) Projectile(pool, slot);
        ++count;
        return shot;
    }
};

ProjectilePool::ProjectilePool() = default;
ProjectilePool::~ProjectilePool() = default;

ProjectilePool* ProjectilePool::Instance() { return g_instance; }

ProjectilePool* ProjectilePool::GetOrCreate() {
    if (g_instance) return g_instance;
    return GameObject::Create("ProjectilePool")->AddComponent<ProjectilePool>();
}

void ProjectilePool::ResetStatics() {
    g_instance = nullptr;
    g_pools.clear();
}

void ProjectilePool::Awake() {
    g_instance = this;
    g_pools.push_back(this);
    projectileLayer = Layers::NameToLayer(projectileLayerName);
    hitMask = 0;
    for (const std::string& name : hitLayerNames) {
        int layer = Layers::NameToLayer(name);
        if (layer >= 0) hitMask |= 1u << static_cast<unsigned>(layer);
    }
    // A project without the named layers still gets shots that hit something.
    if (hitMask == 0) hitMask = Physics::AllLayers;
    shotMass = std::max(std::isfinite(projectileMass) ? projectileMass : 1.0f, 1e-7f);
    MakeBatch();
    if (ShotViewLink* view = ShotViewLink::Current()) view->Attach(gameObject());
    gameObject().AddComponent<ProjectileMover>(this);
    gameObject().GetScene().System<LateShotMove>();
    const int first = static_cast<int>(slots.size());
    for (int i = 0; i < prewarm; ++i) {
        free.push_back(NewSlot());
    }
    if (prewarm > 0) AddStepper(first, static_cast<int>(slots.size()));
}

void ProjectilePool::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
    std::erase(g_pools, this);
    Object::Destroy(runtimeMaterial.Get());
    Object::Destroy(batchMesh.Get());
}

void ProjectilePool::MakeBatch() {
    Mesh* mesh = Mesh::Create("ProjectileBolts");
    mesh->MarkDynamic();
    batchMesh = mesh;
    GameObject* go = gameObject().GetScene().CreateObject("Bolts");
    go->transform().SetParent(&transform(), false);
    if (projectileLayer >= 0) go->SetLayer(projectileLayer);
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(BoltMaterial());
    renderer->SetCastShadows(false);
    renderer->SetReceiveShadows(false);
    batchRenderer = renderer;
    WrappedImages::MarkForWrap(*go);
}

Material* ProjectilePool::BoltMaterial() {
    if (Material* m = material.Get()) return m;
    if (Material* m = runtimeMaterial.Get()) return m;
    Shader* shader = Shader::FindFirst({Projectile::BoltShaderName, Shader::Unlit});
    if (!shader) return nullptr;
    Material* m = Material::Create(shader, "Projectile_Runtime");
    runtimeMaterial = m;
    return m;
}

float ProjectilePool::BaseIntensity() {
    static const int id = PropertyToId("_Intensity");
    Material* m = BoltMaterial();
    return m && m->HasProperty(id) ? m->GetFloat(id) : 5.0f;
}

Projectile* ProjectilePool::CreateProjectile() {
    const int slot = static_cast<int>(slots.size());
    Projectile* shot = NewSlot();
    AddStepper(slot, slot + 1);
    return shot;
}

Projectile* ProjectilePool::NewSlot() {
    if (blocks.empty() || blocks.back()->Full()) blocks.push_back(std::make_unique<SlotBlock>());
    Projectile* shot = blocks.back()->Add(this, static_cast<int>(slots.size()));
    slots.push_back(shot);
    return shot;
}

void ProjectilePool::AddStepper(int first, int end) {
    auto* stepper = gameObject().AddComponent<ProjectileStepper>(this, first, end);
    const uint64_t index = stepper->CreationIndex();
    // Nothing made since the last stepper: this one would step right after it, so the last one
    // takes its slots on and the scene keeps one stepper to call.
    ProjectileStepper* last = lastStepper.Get();
    if (last && index == lastStepperIndex + 1 && last->End() == first) {
        last->Extend(end);
        Object::DestroyImmediate(stepper);
    } else {
        lastStepper = stepper;
    }
    lastStepperIndex = index;
}

Projectile* ProjectilePool::Find(int slot, int launchId) const {
    if (slot < 0 || slot >= static_cast<int>(slots.size())) return nullptr;
    Projectile* shot = slots[static_cast<size_t>(slot)];
    return shot->IsLive() && shot->LaunchId() == launchId ? shot : nullptr;
}

Projectile* ProjectilePool::Fire(VoxelSystem::ShipVoxelBody* owner, Vec3 position, Vec3 velocity,
                                 const ProjectileSpec& spec, const Projectile* spare) {
    // The list is checked for emptiness too: a cap of 0 or less would otherwise ask for the
    // head of an empty list.
    if (!active.empty() && static_cast<int>(active.size()) >= maxActive) {
        // Reusing the spare's slot would hand its caller a different shot mid-burst.
        const size_t victim = active[0] == spare ? 1 : 0;
        if (victim < active.size()) {
            ++evicted;
            Release(active[victim]);
        }
    }
    peakActive = std::max(peakActive, static_cast<int>(active.size()) + 1);
    Projectile* shot = nullptr;
    if (!free.empty()) {
        shot = free.back();
        free.pop_back();
    } else {
        shot = CreateProjectile();
    }
    shot->activeIndex = static_cast<int>(active.size());
    active.push_back(shot);
    shot->Launch(owner, position, velocity, spec, hitMask, BaseIntensity());
    shot->launchedShootable = spec.hitPoints > 0.0f;
    if (shot->launchedShootable) ++shootableLaunched;
    OnProjectileFired.Raise(position, velocity);
    return shot;
}

void ProjectilePool::Release(Projectile* piece) {
    if (!piece) return;
    const int i = piece->activeIndex;
    if (i < 0 || i >= static_cast<int>(active.size()) || active[static_cast<size_t>(i)] != piece) return;
    Projectile* last = active.back();
    active[static_cast<size_t>(i)] = last;
    last->activeIndex = i;
    active.pop_back();
    piece->activeIndex = -1;
    if (piece->launchedShootable) {
        piece->launchedShootable = false;
        --shootableLaunched;
    }
    piece->Retire();
    free.push_back(piece);
}

void ProjectilePool::ReleaseAll() {
    // From the back: releasing the last entry moves nothing, so every index below stays put.
    for (int i = static_cast<int>(active.size()) - 1; i >= 0; --i) Release(active[static_cast<size_t>(i)]);
}

void ProjectilePool::NotifyHit(Vec3 point, Vec3 direction) { OnProjectileHit.Raise(point, direction); }

void ProjectilePool::NotifyHit(Vec3 point, Vec3 direction, bool missile) {
    OnProjectileHit.Raise(point, direction);
    if (missile) OnMissileHit.Raise(point, direction);
}

void ProjectilePool::StepSlots(int first, int end) {
    const float now = Time::FixedTime();
    const Vec2 arena = ToroidalWrap::ArenaHalfExtents();
    // A shot's step may fire others (shrapnel) and so add slots: the list is read by index.
    for (int i = first; i < end; ++i) {
        Projectile& shot = *slots[static_cast<size_t>(i)];
        if (shot.live) shot.Step(now, arena);
    }
}

void ProjectilePool::MoveShotsIfLeft() {
    if (movedAt != Time::FixedTime() && gameObject().ActiveInHierarchy()) MoveShots();
}

void ProjectilePool::MoveShots() {
    movedAt = Time::FixedTime();
    const float dt = Time::FixedDeltaTime();
    if (dt > 0.0f) {
        const float dtOverMass = dt / shotMass;
        for (Projectile* shot : active) shot->Integrate(dt, dtOverMass);
    } else {
        for (Projectile* shot : active) shot->force = Vec2(0.0f);
    }
}

void ProjectilePool::Pull(const GravityWell& well) {
    // A pool switched off holds its shots where they are, as their bodies left the world.
    if (!gameObject().ActiveInHierarchy()) return;
    for (Projectile* shot : active) shot->force += Vec2(shotMass * well.AccelerationAt(shot->position));
}

void ProjectilePool::LateUpdate() {
    if (Graphics::IsBatchMode()) return;
    BuildBatch();
}

void ProjectilePool::BuildBatch() {
    Mesh* mesh = batchMesh.Get();
    if (!mesh) return;
    size_t quads = 0;
    for (const Projectile* shot : active) quads += static_cast<size_t>(shot->glowLayers);
    std::span<Vec3> vertices = mesh->ResizeVertices(quads * 4);
    std::span<Color> looks = mesh->ResizeColors(quads * 4);
    std::span<uint32_t> triangles = mesh->ResizeTriangles(0, quads * 6);
    batchUv.resize(quads * 4);
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    size_t q = 0;
    for (const Projectile* shot : active) {
        const Quat r = shot->rotation;
        const Vec3 across = r * Vec3(1.0f, 0.0f, 0.0f);
        const Vec3 along = r * Vec3(0.0f, 1.0f, 0.0f);
        const float w = shot->visualWidth, l = shot->visualLength;
        for (int d = 0; d < shot->glowLayers; ++d, ++q) {
            // Each glow layer is the bolt grown, a little toward the tail and a little behind
            // the one before it.
            const float size = Projectile::LayerScale(d);
            const float lift = Projectile::ReferenceRadius * static_cast<float>(d);
            const float depth = 0.01f * static_cast<float>(d);
            const Projectile::LayerLook& look = shot->look[static_cast<size_t>(d)];
            for (size_t k = 0; k < 4; ++k) {
                const Vec3 v = shot->position + across * (w * size * BoltCornerX[k]) +
                               along * (l * (lift + size * BoltCornerY[k])) + Vec3(0.0f, 0.0f, depth);
                vertices[q * 4 + k] = v;
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
                looks[q * 4 + k] = Color(look.intensity, look.phase, 0.0f, 1.0f);
                batchUv[q * 4 + k] = BoltUv(k);
            }
            for (size_t k = 0; k < 6; ++k) triangles[q * 6 + k] = static_cast<uint32_t>(q * 4) + BoltCorners[k];
        }
    }
    mesh->SetUv(0, batchUv);
    if (quads == 0) lo = hi = Vec3(0.0f);
    mesh->SetBounds(Bounds::FromMinMax(lo, hi));
    mesh->MarkChanged();
}

}  // namespace Tessaron::Dynamics
