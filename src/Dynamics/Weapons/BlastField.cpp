/*
 * Turns each detonation into flash quads at once and into pushes and damage later, on a fixed
 * step. Detonate appends to pending_, FixedUpdate drains it through ResolvePending, and Resolve
 * gathers the bodies in reach, pushes them and then hurts them. Damage may call Detonate again,
 * which only queues, so Resolve is not re-entered that way and its working lists stay intact.
 * Flashes come from a pool: ShowFlash moves one from the free list to the active list, Update
 * animates it by game time, and ReleaseFlashAt hands it back. Awake must have run before flashes
 * are made, because it builds the quad they share.
 */
#include "Dynamics/Weapons/BlastField.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Ship/VoxelChunk.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/FlashShader.h"
#include "Dynamics/Wreckage/DebrisPiece.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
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
// Set by Awake and cleared by OnDestroy or ResetStatics. It is a plain pointer that owns nothing.
BlastField* g_instance = nullptr;

// One buffer serves every blast's overlap query; what lies beyond it is not seen.
std::array<Collider*, BlastField::OverlapCapacity> g_overlap{};

constexpr float TwoPi = 6.2832f;
constexpr float TinySqr = 1e-6f;

// The flash shader stands beside the engine's stock shaders from the start, so any material
// can find it by name.
void ResetBlastField() {
    BlastField::ResetStatics();
    RegisterFlashShader();
}
TESSARON_BEFORE_SCENE(ResetBlastField);

// The extra flashes of a core blast and of a golden blast, scaled from the main one.
struct ExtraFlash {
    // The colour is used as it stands. Only intensity, size and, unless fixedDuration is set,
    // duration are multiplied by the main flash's values.
    Color color;
    float intensity, size;  // times the main flash's
    bool fixedDuration;     // duration below is seconds, else times the main flash's
    float duration, ring;
};
// With a main flash of size 2 lasting 0.5 s, the first row gives a flash of size 0.8 for 0.22 s
// and the second one of size 2.8 for 0.95 s.
constexpr ExtraFlash CoreExtras[] = {
    {{0.85f, 0.95f, 1.0f, 1.0f}, 1.9f, 0.4f, true, 0.22f, 0.0f},
    {{0.15f, 0.4f, 1.0f, 1.0f}, 0.5f, 1.4f, false, 1.9f, 0.0f},
    {{0.5f, 0.75f, 1.0f, 1.0f}, 0.45f, 2.0f, false, 1.1f, 2.0f},
    {{0.3f, 0.6f, 1.0f, 1.0f}, 0.3f, 2.8f, false, 1.5f, 1.4f},
};
constexpr ExtraFlash GoldenExtras[] = {
    {{1.0f, 0.96f, 0.75f, 1.0f}, 1.6f, 0.42f, true, 0.17f, 0.0f},
    {{1.0f, 0.7f, 0.12f, 1.0f}, 0.45f, 1.3f, false, 1.7f, 0.0f},
};

// A quad of side 1 centred on its origin, facing the viewer, with uv 0..1 over it.
Mesh* MakeUnitQuad() {
    const Vec3 vertices[] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
    const Vec3 normals[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const Vec2 uv[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // Both triangles are wound so that the cross product of their edges points along -z, in
    // agreement with the normals above.
    const uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
    Mesh* mesh = Mesh::Create("BlastFlashQuad");
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetUv(0, uv);
    mesh->SetTriangles(std::span<const uint32_t>(triangles), 0);
    return mesh;
}
}  // namespace

BlastField::BlastField() = default;
BlastField::~BlastField() = default;

BlastField* BlastField::Instance() { return g_instance; }

BlastField* BlastField::GetOrCreate() {
    if (g_instance) return g_instance;
    // g_instance is not assigned here; the new component's Awake does that.
    return GameObject::Create("BlastField")->AddComponent<BlastField>();
}

void BlastField::ResetStatics() { g_instance = nullptr; }

int BlastField::BaseColorId() {
    // The name is looked up on the first call only and the id is kept for the run, as in the id
    // functions below.
    static const int id = PropertyToId("_BaseColor");
    return id;
}
int BlastField::IntensityId() {
    static const int id = PropertyToId("_Intensity");
    return id;
}
int BlastField::ProgressId() {
    static const int id = PropertyToId("_Progress");
    return id;
}
int BlastField::RingId() {
    static const int id = PropertyToId("_Ring");
    return id;
}
int BlastField::RaysId() {
    static const int id = PropertyToId("_Rays");
    return id;
}
int BlastField::SwirlId() {
    static const int id = PropertyToId("_Swirl");
    return id;
}
int BlastField::SeedId() {
    static const int id = PropertyToId("_Seed");
    return id;
}

void BlastField::Awake() {
    // The field that woke last is the instance, even if another was there before.
    g_instance = this;
    block_.Clear();
    // The quad must exist before the first MakeFlash, which hands it to the mesh filter.
    quad_ = MakeUnitQuad();
    for (int i = 0; i < prewarmFlashes; ++i) freeFlashes_.push_back(MakeFlash());
}

void BlastField::OnDestroy() {
    // An older field that goes away must not clear the pointer to a newer one.
    if (g_instance == this) g_instance = nullptr;
    // Only the material made at run time is destroyed. One assigned through flashMaterial belongs
    // to whoever set it.
    Object::Destroy(runtimeMaterial_.Get());
    Object::Destroy(quad_.Get());
}

Material* BlastField::FlashMaterial() {
    // An assigned material wins over the run-time one. If no shader is found nothing is stored, so
    // the next call tries again.
    if (Material* m = flashMaterial.Get()) return m;
    if (Material* m = runtimeMaterial_.Get()) return m;
    Shader* shader = Shader::FindFirst({FlashShaderName, Shader::Unlit});
    if (!shader) return nullptr;
    Material* m = Material::Create(shader, FlashMaterialName);
    runtimeMaterial_ = m;
    return m;
}

// ----- blasts -----

void BlastField::Detonate(Vec3 position, const BlastSpec& spec) { Detonate(position, spec, nullptr, false); }

// The blast is queued with its own copy of the spec, so the caller's may go out of scope before
// the fixed step. Height is dropped: the blast lies in the plane z = 0.
void BlastField::Detonate(Vec3 position, const BlastSpec& spec, RigidBody* exclude, bool shieldSoaks) {
    const Vec3 at(position.x, position.y, 0.0f);
    ++detonationCount_;
    pending_.push_back(Pending{at, spec, exclude, shieldSoaks});

    const float intensity = spec.flashIntensity, size = spec.flashSize, duration = spec.flashDuration;
    ShowFlash(at, spec.flashColor, intensity, size, duration, spec.flashRing, spec.flashRays, Vec3(0.0f), 0.0f);
    // Extras scale with the main flash, so a flashSize of 0 hides them as well. A flashDuration of
    // 0 hides the main flash but not the rows with a fixed duration.
    auto showExtras = [&](std::span<const ExtraFlash> extras) {
        for (const ExtraFlash& e : extras)
            ShowFlash(at, e.color, e.intensity * intensity, e.size * size,
                      e.fixedDuration ? e.duration : e.duration * duration, e.ring, 0.0f, Vec3(0.0f), 0.0f);
    };
    if (spec.coreBlast) showExtras(CoreExtras);
    if (spec.golden) showExtras(GoldenExtras);

    // Listeners hear of the blast while it is still queued, before it has pushed or damaged
    // anything.
    OnDetonated.Raise(at, spec);
}

void BlastField::FixedUpdate() { ResolvePending(); }

// With 20 blasts queued and none added, one call resolves 16 and leaves 4 for the next step.
// Resolved entries stay at the front until the erase below, so PendingCount still includes them
// during a resolution.
int BlastField::ResolvePending() {
    size_t resolved = 0;
    // The size is read again before every blast: blasts that a resolution sets off join this
    // step while there is room. The entry is copied because those blasts grow the list.
    while (resolved < static_cast<size_t>(MaxBlastsPerStep) && resolved < pending_.size()) {
        const Pending blast = pending_[resolved];
        ++resolved;
        Resolve(blast);
    }
    // A listener that cleared the queue mid-step leaves fewer entries than were resolved.
    const size_t drop = std::min(resolved, pending_.size());
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(drop));
    return static_cast<int>(resolved);
}

void BlastField::Resolve(const Pending& blast) {
    const BlastSpec& spec = blast.spec;
    const float r = spec.radius;
    // Written as a negated comparison so that a NaN radius is turned away too. This also keeps the
    // division by r below valid.
    if (!(r > 0.0f)) return;
    const Vec3 c = blast.position;
    const RigidBody* excluded = blast.exclude.Get();

    // The three lists run in parallel: index k means the same body in each. They are members so
    // that their storage is reused between blasts.
    bodies_.clear();
    nearestPoints_.clear();
    nearestSqr_.clear();
    const int found = Physics::OverlapSphere(c, r, Physics::AllLayers, g_overlap);
    for (int i = 0; i < found; ++i) {
        const Collider* collider = g_overlap[static_cast<size_t>(i)];
        RigidBody* body = collider ? collider->AttachedRigidBody() : nullptr;
        // Bodies skipped here are neither pushed nor damaged. A null exclude matches nothing,
        // since null bodies are already rejected.
        if (!body || body->IsKinematic() || body == excluded) continue;
        const Vec3 p = collider->ClosestPoint(c);
        const Vec3 offset = p - c;
        const float d2 = glm::dot(offset, offset);
        // A body of many colliders (a ship) is met once, at its collider nearest the centre.
        const auto it = std::find(bodies_.begin(), bodies_.end(), body);
        if (it == bodies_.end()) {
            bodies_.push_back(body);
            nearestPoints_.push_back(p);
            nearestSqr_.push_back(d2);
        } else {
            const size_t k = static_cast<size_t>(it - bodies_.begin());
            if (d2 < nearestSqr_[k]) {
                nearestPoints_[k] = p;
                nearestSqr_[k] = d2;
            }
        }
    }

    // The push comes first, so a ship is shoved by the blast that kills it.
    if (spec.impulse > 0.0f) {
        DebrisPool* pool = DebrisPool::Instance();
        const float now = Time::FixedTime();
        for (size_t k = 0; k < bodies_.size(); ++k) {
            RigidBody* body = bodies_[k];
            const Vec3 p = nearestPoints_[k];
            // Distance as a share of the radius, which sets a linear falloff. With radius 4 and a
            // nearest point 1 away, a is 0.25 and the body gets 0.75 of the impulse; at the rim it
            // gets none.
            const float a = Mathf::Clamp(std::sqrt(nearestSqr_[k]) / r, 0.0f, 1.0f);
            if (1.0f - a <= 0.0f) continue;

            const Vec3 com = body->WorldCenterOfMass();
            Vec3 dir(com.x - c.x, com.y - c.y, 0.0f);
            // A cube just thrown out by the same destruction sits on the centre; pushing it
            // away from there would turn it about at random, so it keeps its outward course.
            if (dir.x * dir.x + dir.y * dir.y < FreshCubeReach * FreshCubeReach && pool) {
                DebrisPiece* piece = nullptr;
                if (pool->TryGetPiece(body, piece) && piece->live && now - piece->spawnTime < FreshCubeSeconds &&
                    glm::dot(piece->launchDirection, piece->launchDirection) > TinySqr)
                    dir = piece->launchDirection;
            }
            // Fallbacks for when the centre of mass sits on the blast centre: first the direction
            // to the nearest point, then a random one, because a near-zero vector gives no
            // direction to push in.
            if (glm::dot(dir, dir) < TinySqr) dir = Vec3(p.x - c.x, p.y - c.y, 0.0f);
            if (glm::dot(dir, dir) < TinySqr) {
                const Vec2 v = SafeNormalize(Random::InsideUnitCircle());
                dir = Vec3(v.x, v.y, 0.0f);
            }
            // Below lightBodyMass the impulse shrinks with the mass, which caps the change in
            // speed. At the default 0.5, a mass of 0.1 gets 0.2 of the push; bodies of 0.5 or more
            // get all of it.
            const float massScale = lightBodyMass > 0.0f ? std::min(body->Mass() / lightBodyMass, 1.0f) : 1.0f;
            // Applied at the nearest point rather than the centre of mass, so an off-centre hit
            // also spins the body.
            body->AddForceAtPosition(SafeNormalize(dir) * (massScale * (1.0f - a) * spec.impulse), p, ForceMode::Impulse);
        }
    }

    // A blast without damage still pushes, but leaves ships and chunks whole.
    if (spec.damage > 0.0f) {
        for (RigidBody* body : bodies_) {
            GameObject& go = body->gameObject();
            if (auto* ship = go.GetComponent<VoxelSystem::ShipVoxelBody>()) {
                float amount = spec.damage;
                if (blast.shieldSoaks) {
                    auto* shield = go.GetComponent<EnergyShield>();
                    // Absorb returns what the shield let through, and only that remainder reaches
                    // the blocks.
                    if (shield && shield->IsActive()) amount = shield->Absorb(c, amount);
                }
                if (!ship->IsDestroyed() && amount > 0.0f)
                    ship->ApplyDamageInSphere(c, r, amount, true, spec.coreResist, spec.sparesCrew, spec.sparesSystems);
            } else if (auto* chunk = go.GetComponent<VoxelSystem::VoxelChunk>()) {
                // A chunk breaks up whatever the amount of damage, with no falloff by distance.
                chunk->Shatter();
            }
        }
    }
}

void BlastField::Clear() {
    pending_.clear();
    // Runs from the back because ReleaseFlashAt fills the gap with the last entry. The detonation
    // and flash counters are left as they are.
    for (size_t i = activeFlashes_.size(); i-- > 0;) ReleaseFlashAt(i);
}

// ----- flashes -----

BlastField::Flash* BlastField::MakeFlash() {
    // Builds an inactive quad and records it in flashes_. The caller must put the returned pointer
    // in the free or active list.
    GameObject* go = gameObject().GetScene().CreateObject(FlashObjectName);
    go->SetActive(false);
    go->transform().SetParent(&transform(), false);
    go->AddComponent<MeshFilter>()->SetSharedMesh(quad_.Get());
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(FlashMaterial());
    renderer->SetCastShadows(false);
    renderer->SetReceiveShadows(false);
    WrappedImages::MarkForWrap(*go);

    auto flash = std::make_unique<Flash>();
    flash->gameObject = go;
    flash->transform = &go->transform();
    flash->renderer = renderer;
    // Each Flash is held by unique_ptr, so the raw pointers in the other two lists stay valid when
    // this vector grows.
    flashes_.push_back(std::move(flash));
    return flashes_.back().get();
}

BlastField::Flash* BlastField::TakeFlash() {
    // The pool has no upper limit: when the free list is empty it grows by one.
    if (freeFlashes_.empty()) return MakeFlash();
    Flash* flash = freeFlashes_.back();
    freeFlashes_.pop_back();
    return flash;
}

void BlastField::ShowFlash(Vec3 position, Color color, float intensity, float size, float duration, float ring,
                           float rays, Vec3 velocity, float swirl) {
    if (!(size > 0.0f) || !(duration > 0.0f)) return;
    Flash* flash = TakeFlash();
    flash->color = color;
    flash->intensity = intensity;
    flash->size = size;
    flash->duration = duration;
    flash->ring = ring;
    flash->rays = rays;
    flash->swirl = swirl;
    // A cosmetic draw from the field's own generator: flashes are shown per frame and per
    // effect, which must not move the global generator that both machines keep in step.
    flash->seed = flashRandom_.Value() * TwoPi;
    flash->velocity = Vec3(velocity.x, velocity.y, 0.0f);
    flash->startTime = Time::GameTime();

    // The z passed in is ignored; every flash is placed at flashDepth.
    flash->transform->SetPosition(Vec3(position.x, position.y, flashDepth));
    flash->transform->SetLocalScale(Vec3(size, size, 1.0f));
    flash->gameObject->SetActive(true);
    activeFlashes_.push_back(flash);
    ++flashesShown_;
    // Writes the new values at once, so a reused quad does not show its previous flash's
    // properties until the next Update.
    ApplyFlash(*flash, 0.0f);
}

void BlastField::Update() {
    const float now = Time::GameTime();
    const float dt = Time::DeltaTime();
    // Going backwards makes the swap in ReleaseFlashAt harmless. If entry 1 of 3 ends, entry 2
    // moves into its place, and it was already updated this frame.
    for (size_t i = activeFlashes_.size(); i-- > 0;) {
        Flash& flash = *activeFlashes_[i];
        const float t = (now - flash.startTime) / flash.duration;
        if (flash.duration <= 0.0f || t >= 1.0f) {
            ReleaseFlashAt(i);
            continue;
        }
        flash.transform->SetPosition(flash.transform->Position() + flash.velocity * dt);
        ApplyFlash(flash, t);
    }
}

// Removal takes constant time but does not keep the order of activeFlashes_, so an index held
// across this call may mean another flash.
void BlastField::ReleaseFlashAt(size_t index) {
    Flash* flash = activeFlashes_[index];
    activeFlashes_[index] = activeFlashes_.back();
    activeFlashes_.pop_back();
    flash->gameObject->SetActive(false);
    freeFlashes_.push_back(flash);
}

// One block serves all flashes, so every property is written on each call; one left out would
// carry over from the flash applied before.
void BlastField::ApplyFlash(Flash& flash, float progress) {
    block_.SetColor(BaseColorId(), flash.color);
    block_.SetFloat(IntensityId(), flash.intensity);
    block_.SetFloat(ProgressId(), progress);
    block_.SetFloat(RingId(), flash.ring);
    block_.SetFloat(RaysId(), flash.rays);
    block_.SetFloat(SwirlId(), flash.swirl);
    block_.SetFloat(SeedId(), flash.seed);
    flash.renderer->SetPropertyBlock(block_);
}

}  // namespace Tessaron::Dynamics
