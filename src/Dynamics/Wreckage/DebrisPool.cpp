/*
 * Recycles wreckage cubes between a free list and an active list. Spawn takes a free cube or
 * builds one, then sizes, lights and throws it and registers it with the gravity well; every
 * removal goes through ReleaseAt, which undoes that and puts the cube back on the free list.
 * Spawn, TryIgnite and ReleaseAt keep running counts of scoopable, Energy and lit cubes, which let
 * the loops stop early. The fixed step bounces Energy cubes off the planet, then pops or expires
 * cubes that are due; the frame update only drives glow and breathing.
 */
#include "Dynamics/Wreckage/DebrisPool.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetAtmosphere.h"
#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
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
using VoxelSystem::VoxelPalette;
using VoxelSystem::VoxelType;

namespace {
DebrisPool* g_instance = nullptr;

void ResetDebrisPool() { g_instance = nullptr; }
TESSARON_BEFORE_SCENE(ResetDebrisPool);

constexpr float TwoPi = 6.2832f;

int BaseColorId() {
    static const int id = PropertyToId("_BaseColor");
    return id;
}
int EmissionColorId() {
    static const int id = PropertyToId("_EmissionColor");
    return id;
}

// A unit cube centred on its origin, every face wound clockwise seen from outside (the
// engine's front-face rule), one sub-mesh.
Mesh* MakeUnitCube() {
    std::vector<Vec3> verts, normals;
    std::vector<uint32_t> tris;
    // Each face gets four vertices of its own, because a corner shared between faces would need a
    // different normal for each.
    for (const Vec3i& d : VoxelSystem::VoxelDirections::All) {
        // The in-plane axes are picked so that a cross b is the positive axis for x, y and z
        // alike. A face on the negative side therefore needs the opposite triangle order, which
        // the sign test below chooses.
        Vec3 a = d.x != 0 ? Vec3(0, 1, 0) : d.y != 0 ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
        Vec3 b = d.x != 0 ? Vec3(0, 0, 1) : d.y != 0 ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        Vec3 n(static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z));
        Vec3 c = n * 0.5f;
        a *= 0.5f;
        b *= 0.5f;
        auto s = static_cast<uint32_t>(verts.size());
        for (Vec3 p : {c - a - b, c + a - b, c + a + b, c - a + b}) {
            verts.push_back(p);
            normals.push_back(n);
        }
        if (d.x + d.y + d.z > 0)
            tris.insert(tris.end(), {s, s + 1, s + 2, s, s + 2, s + 3});
        else
            tris.insert(tris.end(), {s, s + 2, s + 1, s, s + 3, s + 2});
    }
    Mesh* mesh = Mesh::Create("DebrisCube");
    mesh->SetVertices(verts);
    mesh->SetNormals(normals);
    mesh->SetTriangles(std::span<const uint32_t>(tris), 0);
    return mesh;
}

void SetLayerRecursively(GameObject& go, int layer) {
    go.SetLayer(layer);
    for (Transform* child : go.transform().Children()) SetLayerRecursively(child->gameObject(), layer);
}
}  // namespace

DebrisPool::DebrisPool() = default;
DebrisPool::~DebrisPool() = default;

DebrisPool* DebrisPool::Instance() { return g_instance; }

// Kept kinds never expire and are passed over when the pool is full. They are not immune to
// popping: Weapon and Thruster cubes can still be ignited.
bool DebrisPool::IsKept(VoxelType type) {
    return type == VoxelType::Energy || type == VoxelType::Weapon || type == VoxelType::Thruster;
}

// Only TryIgnite asks this; Collect and ReleaseAll take Energy cubes like others.
bool DebrisPool::IsIndestructible(VoxelType type) { return type == VoxelType::Energy; }

// Squaring the 0..1 sine makes the pulse linger near dark and peak briefly: at the sine's midpoint
// the result is 0.25, not 0.5.
float DebrisPool::CrewPulse(float time, float speed, float phase) {
    float s = std::sin(time * speed + phase) * 0.5f + 0.5f;
    return s * s;
}

// Must follow Spawn, which clears the origin of the cube it hands out. With a null ship, hasSocket
// is false and the stored socket means nothing.
void DebrisPool::TagOrigin(DebrisPiece* piece, VoxelSystem::ShipVoxelBody* ship, Vec3i socket) {
    if (!piece) return;
    piece->originShip = ship;
    piece->originSocket = socket;
    piece->hasSocket = ship != nullptr;
}

void DebrisPool::Awake() {
    g_instance = this;
    debrisLayer_ = Layers::NameToLayer(debrisLayerName);
    int shipLayer = Layers::NameToLayer(shipLayerName);
    // Cubes pass through each other and through ships: ships take them by scooping, and a
    // hull shoving cubes about would make them unreachable.
    if (debrisLayer_ >= 0) {
        Physics::IgnoreLayerCollision(debrisLayer_, debrisLayer_);
        if (shipLayer >= 0) Physics::IgnoreLayerCollision(debrisLayer_, shipLayer);
    }
    // The mesh and material must exist before the prewarm loop, since MakePiece hands them to each
    // cube it builds.
    cubeMesh_ = MakeUnitCube();
    if (Shader* lit = Shader::Find(Shader::Lit)) cubeMaterial_ = Material::Create(lit, "Debris_Default");

    std::vector<DebrisPiece*> made;
    // The clamp matters for a negative prewarm, which would turn into a huge size in the cast.
    made.reserve(static_cast<size_t>(std::max(prewarm, 0)));
    for (int i = 0; i < prewarm; ++i) made.push_back(MakePiece());
    for (DebrisPiece* p : made) free_.push_back(p);
}

void DebrisPool::OnDestroy() {
    // A pool that has since taken over the instance pointer is left in place.
    if (g_instance == this) g_instance = nullptr;
    for (auto& [key, material] : glowMaterials_) Object::Destroy(material.Get());
    glowMaterials_.clear();
    Object::Destroy(cubeMaterial_.Get());
    Object::Destroy(cubeMesh_.Get());
}

// Builds one cube and records it in pieces_, which owns it, and in byBody_. The caller decides
// whether it goes on the free list or straight into use. Pieces are held by unique_ptr, so the raw
// pointers in the other lists stay valid when pieces_ grows.
DebrisPiece* DebrisPool::MakePiece() {
    Scene& scene = gameObject().GetScene();
    // Made inactive, so its components wake at the first spawn and a prewarmed cube costs
    // the physics world nothing until then.
    GameObject* go = scene.CreateObject("Debris");
    go->SetActive(false);
    go->transform().SetParent(&transform(), false);

    auto* body = go->AddComponent<RigidBody>();
    body->SetMass(debrisMass);
    body->SetLinearDamping(0.0f);
    body->SetAngularDamping(0.0f);
    // Collider and mesh both start at edge length 1; Spawn gives them the real size through the
    // box size and the child's scale, leaving the root's scale alone.
    auto* collider = go->AddComponent<BoxCollider>(Vec3(0.0f), Vec3(1.0f));
    if (!go->GetComponent<ToroidalWrap>()) go->AddComponent<ToroidalWrap>();

    // The drawn cube is a child so that its breathing scale never reaches the collider.
    GameObject* visual = scene.CreateObject("DebrisVisual");
    visual->transform().SetParent(&go->transform(), false);
    visual->AddComponent<MeshFilter>()->SetSharedMesh(cubeMesh_.Get());
    auto* cubeRenderer = visual->AddComponent<MeshRenderer>();
    if (cubeMaterial_) cubeRenderer->SetSharedMaterial(cubeMaterial_.Get());

    // Runs after the visual child is attached, so that the child gets the layer too.
    if (debrisLayer_ >= 0) SetLayerRecursively(*go, debrisLayer_);

    MeshRenderer* renderer = go->GetComponentInChildren<MeshRenderer>(true);
    if (renderer) {
        auto* filter = renderer->gameObject().GetComponent<MeshFilter>();
        if (filter && filter->SharedMesh()) WrappedImages::MarkForWrap(renderer->gameObject());
    }

    auto piece = std::make_unique<DebrisPiece>();
    piece->gameObject = go;
    piece->transform = &go->transform();
    piece->body = body;
    piece->renderer = renderer;
    // Remembered now, before a glow copy can replace it, so that a later spawn without a material
    // can go back to it.
    piece->defaultMaterial = renderer ? renderer->SharedMaterial() : nullptr;
    piece->collider = collider;
    piece->visual = renderer ? &renderer->transform() : nullptr;
    DebrisPiece* raw = piece.get();
    byBody_[body] = raw;
    pieces_.push_back(std::move(piece));
    return raw;
}

// Returns a live cube, building one when none is free. The material falls back from the argument
// to fallbackMaterial to the cube's own default.
DebrisPiece* DebrisPool::Spawn(Vec3 position, Quat rotation, float size, Material* material, Vec3 linearVelocity,
                               Vec3 angularVelocity, Vec3 outward, float scatterScale, VoxelType type,
                               RigidBody* source) {
    if (ActiveCount() >= maxActive) {
        // New cubes are appended and removals keep the order, so the first cube that is not kept
        // is also the oldest such cube. If all active cubes are kept kinds, nothing is released
        // and the count goes past maxActive.
        for (size_t i = 0; i < active_.size(); ++i) {
            if (IsKept(active_[i]->type)) continue;
            ReleaseAt(i);
            break;
        }
    }

    DebrisPiece* piece;
    if (!free_.empty()) {
        piece = free_.back();
        free_.pop_back();
    } else {
        piece = MakePiece();
    }

    piece->transform->SetPositionAndRotation(position, rotation);
    if (BoxCollider* box = piece->collider.Get(); box && box->Size() != Vec3(size)) box->SetSize(Vec3(size));
    if (piece->visual) piece->visual->SetLocalScale(Vec3(size));
    // Every cube knows its size, lit or not: the energy bounce measures its reach with it.
    piece->baseSize = size;

    MeshRenderer* renderer = piece->renderer.Get();
    if (renderer) {
        Material* chosen = material ? material : fallbackMaterial ? fallbackMaterial.Get() : piece->defaultMaterial.Get();
        if (chosen) renderer->SetSharedMaterial(chosen);
    }

    // Has to come after the material is chosen, because the glow material is a copy of whatever
    // the renderer holds at this point.
    ApplyGlow(*piece, size, type);

    Vec2 direction(outward.x, outward.y);
    // An outward vector with almost no planar length gives no usable direction, so a random one is
    // drawn.
    if (glm::dot(direction, direction) > 1e-6f)
        direction = SafeNormalize(direction);
    else
        direction = SafeNormalize(Random::InsideUnitCircle());
    Vec2 jitter = Random::InsideUnitCircle();
    float k = Random::Range(0.6f, 1.2f);

    piece->gameObject->SetActive(true);
    piece->launchDirection = Vec3(direction.x, direction.y, 0.0f);

    RigidBody* body = piece->body.Get();
    // The jitter bends the throw and changes its length to between 0.5 and 1.5, and k scales that
    // again, so the throw speed runs from 0.3 to 1.8 times scatterSpeed x scatterScale. It is
    // added in the plane only, on top of the inherited velocity.
    Vec2 throwVelocity = (direction + 0.5f * jitter) * scatterSpeed * scatterScale * k;
    body->SetLinearVelocity(Vec3(linearVelocity.x + throwVelocity.x, linearVelocity.y + throwVelocity.y, linearVelocity.z));
    body->SetAngularVelocity(angularVelocity);

    piece->spawnTime = Time::FixedTime();
    // An infinite expiry never compares as due, so kept kinds, and all kinds when lifetime is zero
    // or less, stay until something releases them.
    piece->expireTime = lifetime > 0.0f && !IsKept(type) ? piece->spawnTime + lifetime : Mathf::Infinity;
    piece->popTime = 0.0f;
    piece->type = type;
    piece->source = source;
    piece->originShip = nullptr;
    piece->hasSocket = false;
    piece->live = true;

    // These counts are taken back in ReleaseAt by looking at piece->type again, so the type must
    // not change while the cube is live.
    if (DebrisScoop::IsScoopable(type)) ++scoopableCount_;
    if (type == VoxelType::Energy) ++energyCount_;
    GravityWell::Register(body);
    active_.push_back(piece);
    return piece;
}

// Clears what the last use left on the renderer, then sets up the pulse for scoopable kinds.
// Without a renderer, or with a material that has no emission colour, the cube stays unlit.
void DebrisPool::ApplyGlow(DebrisPiece& piece, float size, VoxelType type) {
    piece.glowing = false;
    MeshRenderer* renderer = piece.renderer.Get();
    if (renderer) renderer->ClearPropertyBlock();
    if (!renderer || !DebrisScoop::IsScoopable(type)) return;
    Material* glow = GlowMaterialFor(renderer->SharedMaterial(), type);
    if (!glow) return;

    renderer->SetSharedMaterial(glow);
    piece.glowing = true;
    piece.isCorePickup = type == VoxelType::Core;
    // Halfway from the block's colour to its hue at full brightness, so dark kinds still glow.
    Color c = VoxelPalette::ColorOf(type);
    // The 0.05 floor avoids dividing by zero for black. A colour of (0.2, 0.1, 0) has m = 0.2 and
    // a full-bright hue of (1, 0.5, 0), so the glow becomes (0.6, 0.3, 0).
    float m = std::max({c.r, c.g, c.b, 0.05f});
    piece.glowColor = c + (Color(c.r / m, c.g / m, c.b / m, 1.0f) - c) * 0.5f;
    piece.glowStrength = piece.isCorePickup ? corePulseBoost : 1.0f;
    piece.breathe = piece.isCorePickup ? breatheAmount * 1.25f : breatheAmount;
    piece.baseSize = size;
    // A random phase keeps cubes spawned together from pulsing in unison.
    piece.glowPhase = Random::Value() * TwoPi;
}

// Makes one emissive copy per source material and kind, and reuses it while it exists. The copy's
// own emission is black; Update supplies each cube's brightness through a property block, so cubes
// can share the copy and still pulse separately.
Material* DebrisPool::GlowMaterialFor(Material* source, VoxelType type) {
    if (!source || !source->HasProperty(EmissionColorId())) return nullptr;
    auto key = std::make_pair(source->InstanceId(), type);
    auto it = glowMaterials_.find(key);
    if (it != glowMaterials_.end() && it->second) return it->second.Get();
    Material* glow = Material::Copy(*source, source->Name() + "_Pickup");
    glow->EnableKeyword("_EMISSION");
    glow->SetColor(EmissionColorId(), Color(0.0f, 0.0f, 0.0f, 1.0f));
    glowMaterials_[key] = glow;
    return glow;
}

// Takes the cube at this index out of play. Cubes behind it move down one place, so indices above
// it held by a caller are stale afterwards.
void DebrisPool::ReleaseAt(size_t index) {
    DebrisPiece* piece = active_[index];
    active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(index));
    piece->live = false;
    // The counts are lowered before popTime and type are cleared below, because both are needed to
    // tell which counts this cube was in.
    if (piece->popTime > 0.0f) --litCount_;
    if (DebrisScoop::IsScoopable(piece->type)) --scoopableCount_;
    if (piece->type == VoxelType::Energy) --energyCount_;
    piece->popTime = 0.0f;
    piece->type = VoxelType::Empty;
    piece->source = nullptr;
    piece->originShip = nullptr;
    piece->hasSocket = false;
    if (piece->glowing) {
        piece->glowing = false;
        if (MeshRenderer* renderer = piece->renderer.Get()) renderer->ClearPropertyBlock();
        // Breathing may have left the drawn cube at any point of its swing, so its scale is set
        // back to the spawn size.
        if (piece->visual) piece->visual->SetLocalScale(Vec3(piece->baseSize));
    }
    if (RigidBody* body = piece->body.Get()) {
        GravityWell::Unregister(body);
        body->SetLinearVelocity(Vec3(0.0f));
        body->SetAngularVelocity(Vec3(0.0f));
    }
    if (GameObject* go = piece->gameObject.Get()) go->SetActive(false);
    free_.push_back(piece);
}

// Bodies stay in the map while their cubes are free, so a hit does not mean the cube is in play;
// callers here check live as well.
bool DebrisPool::TryGetPiece(const RigidBody* body, DebrisPiece*& piece) const {
    piece = nullptr;
    if (!body) return false;
    auto it = byBody_.find(body);
    if (it == byBody_.end()) return false;
    piece = it->second;
    return true;
}

// Lights a fuse that FixedUpdate acts on. A cube already lit keeps its first pop time, and free or
// Energy cubes are refused.
bool DebrisPool::TryIgnite(RigidBody* body, float delay) {
    DebrisPiece* piece = nullptr;
    if (!TryGetPiece(body, piece)) return false;
    if (!piece->live || piece->popTime > 0.0f || IsIndestructible(piece->type)) return false;
    // Zero means unlit, so the minimum delay keeps popTime positive even at time 0: a delay of 0
    // there gives 0.01.
    piece->popTime = Time::FixedTime() + std::max(delay, 0.01f);
    ++litCount_;
    return true;
}

// Finds the nearest live cube of one kind by shrinking the squared search radius with each hit.
// Distance is measured straight, not across the arena's wrap.
bool DebrisPool::TryFindNear(VoxelType type, Vec3 position, float radius, DebrisPiece*& piece) const {
    piece = nullptr;
    float best = radius * radius;
    for (DebrisPiece* p : active_) {
        if (!p->live || p->type != type) continue;
        RigidBody* body = p->body.Get();
        if (!body) continue;
        Vec3 d = body->Position() - position;
        float d2 = glm::dot(d, d);
        // "<=" lets a later cube at the same distance win, and takes one exactly at the radius.
        if (d2 <= best) {
            best = d2;
            piece = p;
        }
    }
    return piece != nullptr;
}

// Returns false for a cube that was already released, so of two attempts to take the same cube
// only the first succeeds.
bool DebrisPool::Collect(DebrisPiece* piece) {
    if (!piece || !piece->live) return false;
    auto it = std::find(active_.begin(), active_.end(), piece);
    if (it == active_.end()) return false;
    ReleaseAt(static_cast<size_t>(it - active_.begin()));
    return true;
}

// Releasing from the back means no remaining cube has to shift.
void DebrisPool::ReleaseAll() {
    while (!active_.empty()) ReleaseAt(active_.size() - 1);
}

// Bounces a live Energy cube whichever way it is moving, so one that is leaving slowly is brought
// up to the minimum speed. Any other body gives false and is left untouched.
bool DebrisPool::BounceOffPlanet(RigidBody* body, Vec3 planetCenter) {
    DebrisPiece* piece = nullptr;
    if (!TryGetPiece(body, piece) || !piece->live || piece->type != VoxelType::Energy) return false;
    Vec3 p = body->Position();
    Vec3 normal(p.x - planetCenter.x, p.y - planetCenter.y, 0.0f);
    // A cube at the planet's very centre has no outward direction, so up is used.
    if (glm::dot(normal, normal) < 1e-6f) normal = Vec3(0.0f, 1.0f, 0.0f);
    Reflect(*piece, SafeNormalize(normal));
    return true;
}

void DebrisPool::Reflect(DebrisPiece& piece, Vec3 normal) {
    RigidBody* body = piece.body.Get();
    if (!body) return;
    Vec3 v = body->LinearVelocity();
    float d = glm::dot(v, normal);
    // Reverses only the speed into the surface and keeps the sideways part. With a restitution of
    // 0.5, d = -4 adds 6 along the normal and leaves 2 outward; the minimum below then lifts that
    // if it is too slow.
    if (d < 0.0f) v -= (1.0f + EnergyBounceRestitution) * d * normal;
    float out = glm::dot(v, normal);
    if (out < EnergyBounceMinSpeed) v += (EnergyBounceMinSpeed - out) * normal;
    v.z = 0.0f;
    body->SetLinearVelocity(v);
    ++energyBounces_;
}

void DebrisPool::BounceEnergy() {
    GravityWell* well = GravityWell::Instance();
    if (!well) return;
    // The atmosphere is looked up again only when the well itself changes.
    if (well != well_.Get()) {
        well_ = well;
        atmosphere_ = well->GetComponent<PlanetAtmosphere>();
    }
    float radius = well->SurfaceRadius();
    PlanetAtmosphere* atmosphere = atmosphere_.Get();
    // An active atmosphere that reaches beyond the surface becomes the bounce boundary.
    if (atmosphere && atmosphere->IsActiveAndEnabled() && atmosphere->OuterRadius() > radius)
        radius = atmosphere->OuterRadius();
    Vec3 centre = well->Center();

    for (DebrisPiece* p : active_) {
        if (!p->live || p->type != VoxelType::Energy) continue;
        RigidBody* body = p->body.Get();
        if (!body) continue;
        Vec3 pos = body->Position();
        float dx = pos.x - centre.x, dy = pos.y - centre.y;
        float dist = std::sqrt(dx * dx + dy * dy);
        // The cube bounces when its near side reaches the boundary: with radius 10 and size 1, at
        // any centre distance below 10.5. Its spawn size is used, so breathing has no effect.
        if (dist >= radius + 0.5f * p->baseSize) continue;
        Vec3 normal = dist > 1e-4f ? Vec3(dx / dist, dy / dist, 0.0f) : Vec3(0.0f, 1.0f, 0.0f);
        // A cube already on its way out is left alone, however slow.
        if (glm::dot(body->LinearVelocity(), normal) < 0.0f) Reflect(*p, normal);
    }
}

void DebrisPool::FixedUpdate() {
    if (energyCount_ > 0) BounceEnergy();
    // With no fuse lit and no lifetime set, the scan has nothing to look for.
    if (litCount_ <= 0 && lifetime <= 0.0f) return;

    float now = Time::FixedTime();
    // Walking backwards means a release at i shifts only cubes already visited.
    for (size_t i = active_.size(); i-- > 0;) {
        // A pop's listeners may take cubes themselves; an index past the end is skipped, and
        // cubes seen twice are only checked twice.
        if (i >= active_.size()) continue;
        DebrisPiece* p = active_[i];
        // The fuse is tested first, so a cube that is both lit and expired pops and raises the
        // event instead of vanishing quietly.
        if (p->popTime > 0.0f && now >= p->popTime) {
            ++poppedCount_;
            Color colour = Color::White();
            MeshRenderer* renderer = p->renderer.Get();
            Material* material = renderer ? renderer->SharedMaterial() : nullptr;
            if (material && material->HasProperty(BaseColorId())) colour = material->GetColor(BaseColorId());
            RigidBody* body = p->body.Get();
            Vec3 position = body ? body->Position() : p->transform->Position();
            // Colour and position are read before the release, and the event is raised after it,
            // so listeners find the cube already out of the active list.
            ReleaseAt(i);
            OnDebrisPopped.Raise(position, colour);
        } else if (now >= p->expireTime) {
            ReleaseAt(i);
        }
    }
}

void DebrisPool::Update() {
    if (scoopableCount_ <= 0) return;
    float t = Time::GameTime();
    for (DebrisPiece* p : active_) {
        if (!p->live || !p->glowing) continue;
        MeshRenderer* renderer = p->renderer.Get();
        if (!renderer) continue;

        float w = std::sin(p->glowPhase + t * pulseSpeed * (p->isCorePickup ? 1.25f : 1.0f)) * 0.5f + 0.5f;
        float wc = Mathf::Clamp01(w);
        float intensity, wave;
        if (p->type == VoxelType::Crew) {
            // Crew cubes use the squared pulse for both brightness and size, so they stay small
            // and dim for longer than they swell.
            float pulse = CrewPulse(t, crewPulseSpeed, p->glowPhase);
            intensity = crewGlowLow + std::min(pulse, 1.0f) * (crewGlowHigh - crewGlowLow);
            wave = pulse;
        } else {
            intensity = p->glowStrength * (glowLow + (glowHigh - glowLow) * wc);
            wave = w;
        }
        Color emission;
        if (p->type == VoxelType::SlaveCrew) {
            emission = VoxelPalette::SlaveCrewGlowAt(t, p->glowPhase);
            // The size wave takes the same time and phase as the colour call above.
            wave = std::sin(t * VoxelPalette::SlaveCrewFlashSpeed + p->glowPhase) * 0.5f + 0.5f;
        } else {
            emission = p->glowColor * intensity;
        }

        glowBlock_.SetColor(EmissionColorId(), emission);
        renderer->SetPropertyBlock(glowBlock_);
        // The wave is centred on 0.5, so the size swings evenly about the spawn size: a breathe of
        // 0.1 gives 0.9 to 1.1 times baseSize.
        if (p->visual) p->visual->SetLocalScale(Vec3(p->baseSize * (1.0f + 2.0f * p->breathe * (wave - 0.5f))));
    }
}

}  // namespace Tessaron::Dynamics
