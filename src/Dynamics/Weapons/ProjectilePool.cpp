#include "Dynamics/Weapons/ProjectilePool.h"

#include <algorithm>

#include "Dynamics/Services/ShotViewLink.h"
#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {
ProjectilePool* g_instance = nullptr;
TESSARON_BEFORE_SCENE(ProjectilePool::ResetStatics);
}  // namespace

ProjectilePool* ProjectilePool::Instance() { return g_instance; }

ProjectilePool* ProjectilePool::GetOrCreate() {
    if (g_instance) return g_instance;
    return GameObject::Create("ProjectilePool")->AddComponent<ProjectilePool>();
}

void ProjectilePool::ResetStatics() { g_instance = nullptr; }

void ProjectilePool::Awake() {
    g_instance = this;
    projectileLayer = Layers::NameToLayer(projectileLayerName);
    hitMask = 0;
    for (const std::string& name : hitLayerNames) {
        int layer = Layers::NameToLayer(name);
        if (layer >= 0) hitMask |= 1u << static_cast<unsigned>(layer);
    }
    // A project without the named layers still gets shots that hit something.
    if (hitMask == 0) hitMask = Physics::AllLayers;
    BuildBoltMesh();
    if (ShotViewLink* view = ShotViewLink::Current()) view->Attach(gameObject());
    for (int i = 0; i < prewarm; ++i) free.push_back(CreateProjectile());
}

void ProjectilePool::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
    Object::Destroy(runtimeMaterial.Get());
    Object::Destroy(boltMesh.Get());
}

void ProjectilePool::BuildBoltMesh() {
    Mesh* mesh = Mesh::Create("ProjectileBolt");
    // The shot's position is the nose: the quad trails behind it along local -y.
    const Vec3 vertices[] = {{-0.5f, -1.0f, 0.0f}, {0.5f, -1.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}};
    const Vec2 uv[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    const uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
    mesh->SetVertices(vertices);
    mesh->SetUv(0, uv);
    mesh->SetTriangles(std::span<const uint32_t>(triangles), 0);
    mesh->RecalculateBounds();
    boltMesh = mesh;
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

Projectile* ProjectilePool::CreateProjectile() {
    GameObject* go = gameObject().GetScene().CreateObject("Projectile");
    // Built inactive, so nothing wakes until its first launch.
    go->SetActive(false);
    go->transform().SetParent(&transform(), false);
    if (projectileLayer >= 0) go->SetLayer(projectileLayer);
    go->AddComponent<MeshFilter>()->SetSharedMesh(boltMesh.Get());
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(BoltMaterial());
    renderer->SetCastShadows(false);
    renderer->SetReceiveShadows(false);
    WrappedImages::MarkForWrap(*go);
    // No collider: shots never collide, they sweep.
    go->AddComponent<RigidBody>()->SetMass(projectileMass);
    auto* shot = go->AddComponent<Projectile>();
    shot->Initialize(this);
    return shot;
}

Projectile* ProjectilePool::Fire(VoxelSystem::ShipVoxelBody* owner, Vec3 position, Vec3 velocity,
                                 const ProjectileSpec& spec, const Projectile* spare) {
    // The list is checked for emptiness too: a cap of 0 or less would otherwise ask for the
    // head of an empty list.
    if (!active.empty() && static_cast<int>(active.size()) >= maxActive) {
        // Reusing the spare's object would hand its caller a different shot mid-burst.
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
    shot->Launch(owner, position, velocity, spec, hitMask);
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

}  // namespace Tessaron::Dynamics
