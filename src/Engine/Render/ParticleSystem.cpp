/*
 * Simulates particles on the CPU and turns them into one mesh of quads per system. Update emits,
 * ages and moves them through Simulate; LateUpdate only marks the batch as due and queues a
 * deferred draw, and IssueDraws hands the mesh to Graphics. BuildBatch writes world-space corners
 * for either simulation space, so the draw uses an identity matrix. Emission, SetParticles and
 * SetMaxParticles keep particles_ within capacity_, which also sizes the uv list. Values a writer
 * holds back are settled before particles are copied out, drifted or built into the mesh.
 */
#include "Engine/Render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/RenderMatrix.h"

namespace Tessaron::Engine {

namespace {
// Systems are seeded in the order they are made in a scene, so a scene built twice draws the
// same particles.
int32_t g_nextSeed = 1;
void ResetParticleSeeds() { g_nextSeed = 1; }
TESSARON_BEFORE_SCENE(ResetParticleSeeds);

// Rounded halves to even as RoundToIntHalfEven does, by adding and taking away 2^23: below it
// a float has no fraction bits left, so the sum rounds to the nearest whole number (ties to
// even) in the default rounding mode, without a library call.
uint8_t Channel(float v) {
    // An input of 0.5 becomes 127.5, a tie, and gives the even 128.
    const float x = Mathf::Clamp01(v) * 255.0f;
    return static_cast<uint8_t>(static_cast<int>((x + 8388608.0f) - 8388608.0f));
}
}  // namespace

Color32 Color32::From(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

LifeCurve LifeCurve::Linear(float atBirth, float atDeath) {
    LifeCurve c;
    c.keys[0] = {0.0f, atBirth};
    c.keys[1] = {1.0f, atDeath};
    c.count = 2;
    return c;
}

float LifeCurve::Evaluate(float t) const {
    if (count <= 0) return 1.0f;
    if (t <= keys[0].time) return keys[0].value;
    // Keys must be in rising time order: the first key at or after t ends the segment. Linear(1,
    // 0) at t 0.25 gives 1 + (0 - 1) * 0.25 = 0.75. Two keys at one time make a step, with the
    // earlier one holding at that exact time.
    for (int i = 1; i < count; ++i) {
        const Key& a = keys[static_cast<size_t>(i - 1)];
        const Key& b = keys[static_cast<size_t>(i)];
        if (t <= b.time) {
            const float span = b.time - a.time;
            return span > 0.0f ? a.value + (b.value - a.value) * ((t - a.time) / span) : b.value;
        }
    }
    return keys[static_cast<size_t>(count - 1)].value;
}

LifeGradient& LifeGradient::AddColor(float time, Vec3 rgb) {
    // The array holds 4 keys and a fifth is dropped without a message. Keys are not sorted here,
    // so they must be added by rising time for Sample to work.
    if (colorCount < static_cast<int>(colors.size())) colors[static_cast<size_t>(colorCount++)] = {time, rgb};
    return *this;
}

LifeGradient& LifeGradient::AddAlpha(float time, float alpha) {
    if (alphaCount < static_cast<int>(alphas.size())) alphas[static_cast<size_t>(alphaCount++)] = {time, alpha};
    return *this;
}

namespace {
// The same walk as LifeCurve::Evaluate, with get picking the member to blend, so colour and alpha
// keys can share it. An empty track gives none.
template <typename Key, typename Value, typename Get>
Value Sample(const std::array<Key, 4>& keys, int count, float t, Value none, Get get) {
    if (count <= 0) return none;
    if (t <= keys[0].time) return get(keys[0]);
    for (int i = 1; i < count; ++i) {
        const Key& a = keys[static_cast<size_t>(i - 1)];
        const Key& b = keys[static_cast<size_t>(i)];
        if (t <= b.time) {
            const float span = b.time - a.time;
            if (span <= 0.0f) return get(b);
            const float k = (t - a.time) / span;
            return get(a) + (get(b) - get(a)) * k;
        }
    }
    return get(keys[static_cast<size_t>(count - 1)]);
}
}  // namespace

Color LifeGradient::Evaluate(float t) const {
    const Vec3 rgb = Sample(colors, colorCount, t, Vec3(1.0f), [](const ColorKey& k) { return k.rgb; });
    const float a = Sample(alphas, alphaCount, t, 1.0f, [](const AlphaKey& k) { return k.alpha; });
    return {rgb.x, rgb.y, rgb.z, a};
}

ParticleSystem::ParticleSystem() : random_(g_nextSeed++) { SetMaxParticles(1000); }

ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::OnDestroy() {
    // mesh_ is only a handle and the asset store owns the mesh, so it has to be destroyed
    // explicitly.
    if (Mesh* m = mesh_.Get()) Object::Destroy(m);
}

void ParticleSystem::SetMaxParticles(int count) {
    capacity_ = std::max(count, 0);
    if (static_cast<int>(particles_.size()) > capacity_) particles_.resize(static_cast<size_t>(capacity_));
    particles_.reserve(static_cast<size_t>(capacity_));
    const size_t corners = static_cast<size_t>(capacity_) * 4;
    vertices_.reserve(corners);
    uvs_.clear();
    uvs_.reserve(corners);
    for (int i = 0; i < capacity_; ++i) {
        // The corner order matches the one BuildBatch writes: bottom left, top left, top right,
        // bottom right.
        uvs_.emplace_back(0.0f, 0.0f);
        uvs_.emplace_back(0.0f, 1.0f);
        uvs_.emplace_back(1.0f, 1.0f);
        uvs_.emplace_back(1.0f, 0.0f);
    }
    if (Mesh* m = mesh_.Get()) Object::Destroy(m);
    Mesh* mesh = Mesh::Create("ParticleBatch");
    mesh->MarkDynamic();
    // Storage for the whole capacity once; every batch after writes into it.
    mesh->ResizeVertices(corners);
    mesh->SetColors(std::span<const Color>(std::vector<Color>(corners, Color::White())));
    mesh->SetUv(0, std::span<const Vec2>(uvs_));
    // Sized in full and then cut to 0, since a vector keeps its storage when shrunk. A capacity of
    // 1000 reserves 4000 corners and 6000 indices.
    mesh->ResizeTriangles(0, static_cast<size_t>(capacity_) * 6);
    mesh->ResizeTriangles(0, 0);
    mesh->ResizeVertices(0);
    mesh->MarkChanged();
    mesh_ = mesh;
    // The new mesh has no indices yet, so BuildBatch has to write them from quad 0.
    trianglesWritten_ = 0;
}

void ParticleSystem::Clear() {
    particles_.clear();
    due_ = false;
    emitDebt_ = 0.0f;
}

void ParticleSystem::WriteDue() {
    due_ = false;
    if (writer_) writer_->WriteDue(particles_);
}

void ParticleSystem::ShapePoint(Vec3& position, Vec3& direction) {
    switch (shape.type) {
        case ParticleShape::None:
            position = Vec3(0.0f);
            direction = Vec3(0.0f, 0.0f, 1.0f);
            break;
        case ParticleShape::Cone: {
            const Vec2 disc = random_.InsideUnitCircle() * shape.radius;
            position = Vec3(disc, 0.0f);
            // The offset lies on a disc at depth 1 with radius tan(angle): at 45 degrees the
            // radius is 1. The clamp to 89 is needed because tan grows without bound towards 90.
            const float spread = std::tan(Mathf::Clamp(shape.angle, 0.0f, 89.0f) * Mathf::Deg2Rad);
            const Vec2 off = random_.InsideUnitCircle() * spread;
            direction = glm::normalize(Vec3(off, 1.0f));
            break;
        }
        case ParticleShape::Sphere: {
            direction = random_.OnUnitSphere();
            // Volume grows with the cube of the radius, so the cube root spreads points evenly: a
            // value of 0.125 maps to half the radius, which encloses an eighth of the volume.
            const float r = shape.shell ? shape.radius : shape.radius * std::cbrt(random_.Value());
            position = direction * r;
            break;
        }
    }
}

bool ParticleSystem::MakeParticle(const ParticleEmitParams* params) {
    if (static_cast<int>(particles_.size()) >= capacity_) return false;
    Particle p;
    Vec3 position, direction;
    ShapePoint(position, direction);
    // Random values are drawn even where params override them, so a particle uses up the same part
    // of the sequence either way and later ones do not shift.
    const float speed = random_.Range(startSpeed.min, startSpeed.max);
    Vec3 velocity = direction * speed;
    if (simulationSpace == ParticleSpace::World) {
        const Transform& t = transform();
        // Converted once, at birth: world-space particles do not follow the object afterwards.
        position = t.TransformPoint(position);
        velocity = t.TransformDirection(velocity);
    }
    p.position = params && params->hasPosition ? params->position : position;
    p.velocity = params && params->hasVelocity ? params->velocity : velocity;
    const float lifetime = random_.Range(startLifetime.min, startLifetime.max);
    p.startLifetime = params && params->hasLifetime ? params->startLifetime : lifetime;
    p.remainingLifetime = p.startLifetime;
    const float size = random_.Range(startSize.min, startSize.max);
    p.startSize = params && params->hasSize ? params->startSize : size;
    const float blend = random_.Value();
    p.startColor = params && params->hasColor ? params->startColor : Color32::From(Color::Lerp(startColorA, startColorB, blend));
    p.randomSeed = random_.NextUInt();
    particles_.push_back(p);
    ++emitted_;
    return true;
}

int ParticleSystem::Emit(int count) {
    int made = 0;
    // Stops at the first refusal: asking for 5 with room for 2 returns 2.
    for (int i = 0; i < count && MakeParticle(nullptr); ++i) ++made;
    return made;
}

int ParticleSystem::Emit(const ParticleEmitParams& params, int count) {
    int made = 0;
    for (int i = 0; i < count && MakeParticle(&params); ++i) ++made;
    return made;
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
    Settle();
    const size_t n = std::min(out.size(), particles_.size());
    std::copy_n(particles_.begin(), n, out.begin());
    return static_cast<int>(n);
}

void ParticleSystem::SetParticles(std::span<const Particle> in) {
    const size_t n = std::min(in.size(), static_cast<size_t>(capacity_));
    // Every value is given, so nothing held back is due any more.
    due_ = false;
    ++rewrites_;
    particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f || paused_) return;
    if (playing_ && emissionRate > 0.0f) {
        // Carries fractions between steps: at rate 30 and dt 0.02 the debt goes to 0.6, then 1.2,
        // which emits 1 and keeps 0.2. Particles refused for lack of room are not owed later.
        emitDebt_ += emissionRate * dt;
        const int n = static_cast<int>(emitDebt_);
        if (n > 0) {
            emitDebt_ -= static_cast<float>(n);
            // Runs before the ageing loop, so new particles lose dt and move in this same step.
            Emit(n);
        }
    }
    noiseTime_ += dt;
    const bool drift = noise.enabled && noise.strength != 0.0f;
    // Held-back particles do not move by themselves; drift moves them from where they are.
    if (drift) Settle();
    const float f = noise.frequency;
    const float tt = noiseTime_ * f;
    size_t kept = 0;
    const size_t n = particles_.size();
    Particle* data = particles_.data();
    for (size_t i = 0; i < n; ++i) {
        Particle& p = data[i];
        p.remainingLifetime -= dt;
        // The dead are skipped and survivors slide down in order: if 1 and 3 of five die, 2 moves
        // to 1, 4 moves to 2, and the list is cut to 3.
        if (p.remainingLifetime <= 0.0f) continue;
        p.position += p.velocity * dt;
        if (drift) {
            // Noise from 0 to 1 is mapped to -1 to 1, so 0.25 gives -0.5. The two samples are
            // taken at different places so that x and y drift differently; velocity is left alone.
            const float nx = PerlinNoise(p.position.x * f + tt, p.position.y * f) * 2.0f - 1.0f;
            const float ny = PerlinNoise(p.position.x * f + 31.7f, p.position.y * f + tt) * 2.0f - 1.0f;
            p.position += Vec3(nx, ny, 0.0f) * (noise.strength * dt);
        }
        if (kept != i) data[kept] = p;
        ++kept;
    }
    particles_.resize(kept);
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

Mesh* ParticleSystem::BuildBatch() {
    batchDue_ = false;
    Settle();
    Mesh* mesh = mesh_.Get();
    if (!mesh) return nullptr;
    const size_t n = particles_.size();
    const bool local = simulationSpace == ParticleSpace::Local;
    const Mat4 toWorld = local ? RenderMatrixOf(gameObject()) : Mat4(1.0f);
    std::span<Vec3> verts = mesh->ResizeVertices(n * 4);
    std::span<Color> colours = mesh->ResizeColors(n * 4);
    // Size and colour over life are sampled from tables of LifeSteps + 1 entries, blended
    // linearly: exact for keys on the table's steps, within a 256th of the way elsewhere.
    const bool sizing = sizeOverLifetimeEnabled, colouring = colorOverLifetimeEnabled;
    const bool resize = sizing && (!sizeTableSampled_ || !(sizeTableCurve_ == sizeOverLifetime));
    const bool recolour = colouring && (!colorTableSampled_ || !(colorTableCurve_ == colorOverLifetime));
    // Tables are refilled only when their curve differs from the one last sampled. The inclusive
    // bound puts t = 1 in the last entry.
    for (int k = 0; (resize || recolour) && k <= LifeSteps; ++k) {
        const float t = static_cast<float>(k) / LifeSteps;
        if (resize) sizeTable_[static_cast<size_t>(k)] = sizeOverLifetime.Evaluate(t);
        if (recolour) colorTable_[static_cast<size_t>(k)] = colorOverLifetime.Evaluate(t);
    }
    if (resize) {
        sizeTableCurve_ = sizeOverLifetime;
        sizeTableSampled_ = true;
    }
    if (recolour) {
        colorTableCurve_ = colorOverLifetime;
        colorTableSampled_ = true;
    }
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles_[i];
        // Runs from 0 at birth to 1 at death: 1.5 left of 2 gives 0.25. A start lifetime of 0 or
        // less counts as fully aged, which avoids dividing by zero.
        const float life = p.startLifetime > 0.0f ? Mathf::Clamp01(1.0f - p.remainingLifetime / p.startLifetime) : 1.0f;
        const float at01 = life * LifeSteps;
        // Capped so that k0 + 1 stays inside the table; at life 1 the weight is then 1 and picks
        // the last entry.
        const int k0 = std::min(static_cast<int>(at01), LifeSteps - 1);
        const float w = at01 - static_cast<float>(k0);
        float size = p.startSize;
        if (sizing) size *= sizeTable_[static_cast<size_t>(k0)] + (sizeTable_[static_cast<size_t>(k0 + 1)] - sizeTable_[static_cast<size_t>(k0)]) * w;
        Color c = p.startColor.ToColor();
        if (colouring) {
            const Color& a = colorTable_[static_cast<size_t>(k0)];
            const Color& b = colorTable_[static_cast<size_t>(k0 + 1)];
            c = {c.r * (a.r + (b.r - a.r) * w), c.g * (a.g + (b.g - a.g) * w), c.b * (a.b + (b.b - a.b) * w),
                 c.a * (a.a + (b.a - a.a) * w)};
        }
        // Only the centre is transformed: the quad stays parallel to the world's xy plane and its
        // size ignores the object's scale.
        const Vec3 at = local ? Vec3(toWorld * Vec4(p.position, 1.0f)) : p.position;
        const float h = size * 0.5f;
        verts[i * 4 + 0] = at + Vec3(-h, -h, 0.0f);
        verts[i * 4 + 1] = at + Vec3(-h, h, 0.0f);
        verts[i * 4 + 2] = at + Vec3(h, h, 0.0f);
        verts[i * 4 + 3] = at + Vec3(h, -h, 0.0f);
        for (size_t k = 0; k < 4; ++k) colours[i * 4 + k] = c;
        lo = glm::min(lo, at - Vec3(h, h, 0.0f));
        hi = glm::max(hi, at + Vec3(h, h, 0.0f));
    }
    // Every quad's corners have the same uvs, so the list is written again only when it changes
    // length.
    if (mesh->Uv(0).size() != n * 4) mesh->SetUv(0, std::span<const Vec2>(uvs_.data(), n * 4));
    std::span<uint32_t> tris = mesh->ResizeTriangles(0, n * 6);
    // Indices of earlier quads survive the resize, so only new ones are written; quad 2 gives 8,
    // 9, 10 and 8, 10, 11. Falling from 10 quads to 4 and rising to 7 writes quads 4 to 6 again.
    for (size_t q = trianglesWritten_; q < n; ++q) {
        const auto v = static_cast<uint32_t>(q * 4);
        tris[q * 6 + 0] = v;
        tris[q * 6 + 1] = v + 1;
        tris[q * 6 + 2] = v + 2;
        tris[q * 6 + 3] = v;
        tris[q * 6 + 4] = v + 2;
        tris[q * 6 + 5] = v + 3;
    }
    trianglesWritten_ = n;
    mesh->MarkChanged();
    // With no particles, lo and hi still hold their inverted start values, so a zero-size box at
    // the object is used instead.
    mesh->SetBounds(n > 0 ? Bounds::FromMinMax(lo, hi) : Bounds(transform().Position(), Vec3(0.0f)));
    return mesh;
}

// The batch is built only for a frame that is drawn, when the render asks for the draws.
void ParticleSystem::LateUpdate() {
    // BuildBatch lowers this flag, so it has to be raised again each frame.
    batchDue_ = true;
    Graphics::DrawWhenRead(*this, static_cast<DeferredDraw&>(*this));
}

void ParticleSystem::IssueDraws() {
    Mesh* mesh = BatchMesh();
    Material* material = material_.Get();
    if (!mesh || !material || particles_.empty()) return;
    Graphics::DrawMesh(mesh, Mat4(1.0f), material, gameObject().Layer(), nullptr, 0, nullptr, castShadows,
                       receiveShadows);
}

}  // namespace Tessaron::Engine
