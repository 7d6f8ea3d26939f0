#include "Dynamics/Planet/PlanetDust.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <utility>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Planet/PlanetRing.h"
#include "Dynamics/Services/MatchView.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {
constexpr float TwoPi = 2.0f * Mathf::PI;
constexpr float Depth = 3.2f;
// Dead grains' places are compacted away once there are more than this and an eighth of the
// list.
constexpr size_t GoneSlack = 64;

// Lanes of floats (or masks) are worked on at once; plain arithmetic on them rounds lane by
// lane exactly as on single floats.

// A frame's turn of a slot's angle with the first-order correction for the frame's few-ulp
// difference from the step's length, held on the unit circle so rounding never drifts the
// radius. One body for single floats and lanes, so a grain turned alone lands on the same bits
// as one turned with others.
template <typename T>
__attribute__((always_inline)) inline void Turn(T& cosAngle, T& sinAngle, const T& cosStep, const T& sinStep,
                                                const T& rate, float residual) {
    T ca = cosAngle * cosStep - sinAngle * sinStep;
    T sa = sinAngle * cosStep + cosAngle * sinStep;
    const T e = rate * residual;
    const T ce = ca - sa * e;
    sa += ca * e;
    ca = ce;
    const T fix = 1.5f - 0.5f * (ca * ca + sa * sa);
    cosAngle = ca * fix;
    sinAngle = sa * fix;
}

typedef float Float8 __attribute__((vector_size(32)));
typedef int32_t Mask8 __attribute__((vector_size(32)));

// The lanes of one frame's turn, each list apart from the others.
struct SlotTurn {
    float* __restrict cosAngle;
    float* __restrict sinAngle;
    float* __restrict slotX;
    float* __restrict slotY;
    float* __restrict wasX;
    float* __restrict wasY;
    int32_t* __restrict holds;
    const int32_t* __restrict resting;
    const float* __restrict cosStep;
    const float* __restrict sinStep;
    const float* __restrict rate;
    const float* __restrict axisX;
    const float* __restrict axisY;
    const float* __restrict minorX;
    const float* __restrict minorY;
    size_t count;  // a whole number of lanes of eight
    float residual, planetX, planetY, reachSq;
    int wakeCount;
    float wakeX[PlanetDust::WakeSlots], wakeY[PlanetDust::WakeSlots];
};

// Filled and written through references, which keeps wide lanes out of any call's interface.
template <typename V>
__attribute__((always_inline)) inline void LoadLanes(V& v, const void* p) {
    std::memcpy(&v, p, sizeof v);
}
template <typename V>
__attribute__((always_inline)) inline void StoreLanes(void* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

// Every slot turned, eight at a time (one instruction each where the machine has eight-wide
// floats, two of four where it has not: the same arithmetic, the same bits); a grain at rest
// holds unless the slot it turned from (where its particle would be) lies in a wake's reach.
#if defined(__x86_64__) || defined(__i386__)
#define TESSARON_EIGHT_WIDE __attribute__((target_clones("avx2", "default")))
#else
#define TESSARON_EIGHT_WIDE
#endif
TESSARON_EIGHT_WIDE void TurnAll(const SlotTurn& t) {
    for (size_t i = 0; i < t.count; i += 8) {
        Float8 ca, sa, cosStep, sinStep, rate, wasX, wasY, axisX, axisY, minorX, minorY;
        Mask8 rest;
        LoadLanes(ca, t.cosAngle + i), LoadLanes(sa, t.sinAngle + i);
        LoadLanes(cosStep, t.cosStep + i), LoadLanes(sinStep, t.sinStep + i), LoadLanes(rate, t.rate + i);
        LoadLanes(wasX, t.slotX + i), LoadLanes(wasY, t.slotY + i);
        LoadLanes(axisX, t.axisX + i), LoadLanes(axisY, t.axisY + i);
        LoadLanes(minorX, t.minorX + i), LoadLanes(minorY, t.minorY + i);
        LoadLanes(rest, t.resting + i);
        Turn(ca, sa, cosStep, sinStep, rate, t.residual);
        StoreLanes(t.wasX + i, wasX);
        StoreLanes(t.wasY + i, wasY);
        StoreLanes(t.cosAngle + i, ca);
        StoreLanes(t.sinAngle + i, sa);
        const Float8 slotX = axisX * ca + minorX * sa, slotY = axisY * ca + minorY * sa;
        StoreLanes(t.slotX + i, slotX);
        StoreLanes(t.slotY + i, slotY);
        Mask8 near = {};
        if (t.wakeCount > 0) {
            const Float8 atX = t.planetX + wasX, atY = t.planetY + wasY;
            for (int w = 0; w < t.wakeCount; ++w) {
                const Float8 dx = atX - t.wakeX[w], dy = atY - t.wakeY[w];
                near |= (dx * dx + dy * dy <= t.reachSq);
            }
        }
        const Mask8 hold = rest & ~near;
        StoreLanes(t.holds + i, hold);
    }
}
}  // namespace

// The orbits of the motes, field by field, each list padded with zeros to whole lanes of eight.
struct PlanetDust::Lanes {
    std::vector<float> axisX, axisY, minorX, minorY, rate, cosAngle, sinAngle, slotX, slotY, cosStep, sinStep;
    std::vector<float> wasX, wasY;  // the slot before this frame's turn
    // All bits set: the grain is at rest on its slot (its particle is written only when read);
    // and, of those, the ones no wake reaches this frame, which stay so untouched.
    std::vector<int32_t> resting, holds;
    std::vector<uint32_t> seeds;  // the motes' seeds again, side by side for the pass over them
    size_t size = 0;

    std::array<std::vector<float>*, 13> Fields() {
        return {&axisX, &axisY, &minorX, &minorY, &rate, &cosAngle, &sinAngle, &slotX, &slotY, &cosStep, &sinStep,
                &wasX, &wasY};
    }
    static size_t Padded(size_t n) { return (n + 7) & ~size_t{7}; }
    void Reserve(size_t n) {
        for (auto* f : Fields()) f->reserve(Padded(n));
        resting.reserve(Padded(n));
        holds.reserve(Padded(n));
        seeds.reserve(Padded(n));
    }
    void Clear() {
        for (auto* f : Fields()) f->clear();
        resting.clear();
        holds.clear();
        seeds.clear();
        size = 0;
    }
    void Resize(size_t n) {
        size = n;
        for (auto* f : Fields()) f->resize(Padded(n), 0.0f);
        resting.resize(Padded(n), 0);
        holds.resize(Padded(n), 0);
        seeds.resize(Padded(n), 0);
        // The padding of the last lane reads as nothing.
        for (size_t i = n; i < Padded(n); ++i) {
            for (auto* f : Fields()) (*f)[i] = 0.0f;
            resting[i] = holds[i] = 0;
            seeds[i] = 0;
        }
    }
    void Set(size_t i, const Orbit& o) {
        axisX[i] = o.axisX, axisY[i] = o.axisY, minorX[i] = o.minorX, minorY[i] = o.minorY, rate[i] = o.rate;
        cosAngle[i] = o.cosAngle, sinAngle[i] = o.sinAngle, slotX[i] = o.slotX, slotY[i] = o.slotY;
        cosStep[i] = o.cosStep, sinStep[i] = o.sinStep;
        wasX[i] = o.slotX, wasY[i] = o.slotY;
        resting[i] = holds[i] = 0;
    }
    void Move(size_t to, size_t from) {
        for (auto* f : Fields()) (*f)[to] = (*f)[from];
        resting[to] = resting[from];
        holds[to] = holds[from];
        seeds[to] = seeds[from];
    }
};

PlanetDust::PlanetDust() = default;
PlanetDust::~PlanetDust() = default;

float PlanetDust::Hash(uint32_t seed, uint32_t salt) {
    const uint32_t state = seed * 747796405u + salt * 2891336453u;
    const uint32_t word = ((state >> ((state >> 28u) + 4u)) ^ state) * 277803737u;
    return static_cast<float>(((word >> 22u) ^ word) & 0xFFFFFFu) / 16777216.0f;
}

void PlanetDust::Restyle(float speedScale, const std::vector<Color>& newTints, float inner) {
    if (baseOrbitSpeed < 0.0f) baseOrbitSpeed = orbitSpeed;
    orbitSpeed = std::max(speedScale, 0.05f) * baseOrbitSpeed;
    if (newTints.size() > 2) tints = newTints;
    warmed = false;
    innerRadius = std::max(inner, 0.5f);
}

namespace {
// One grain's orbit, decided by its seed: the ellipse it runs on and how its angle moves.
struct Path {
    float radius, flat, cosTilt, sinTilt, phase, rate;
    Vec3 At(float time, float& depthSign) const {
        const float angle = phase + rate * time;
        const float c = std::cos(angle), s = std::sin(angle);
        const float px = radius * c, py = radius * flat * s;
        depthSign = s > 0.0f ? 1.0f : -1.0f;
        return {cosTilt * px - sinTilt * py, sinTilt * px + cosTilt * py, depthSign * Depth};
    }
};

struct Family {
    float flat = 1.0f, cosTilt = 1.0f, sinTilt = 0.0f;
};
}  // namespace

// The orbit of a seed with the ring's two families' tilts turned into cosines and sines once.
static Path OrbitOf(const PlanetDust& dust, const PlanetRing* r, const Family& first, const Family& second,
                     uint32_t seed) {
    const int lineCount = r ? r->LineCount() : 0;
    const float reach = r ? r->Reach() : 0.0f;
    float radius;
    if (lineCount == 0 || PlanetDust::Hash(seed, 4) < 0.18f) {
        radius = dust.InnerRadius() + (reach + 0.4f - dust.InnerRadius()) * Mathf::Clamp01(PlanetDust::Hash(seed, 3));
    } else {
        const int line =
            std::min(static_cast<int>(std::floor(PlanetDust::Hash(seed, 3) * static_cast<float>(lineCount))), lineCount - 1);
        radius = r->RadiusOf(line) + (PlanetDust::Hash(seed, 6) + PlanetDust::Hash(seed, 7) - 1.0f) * dust.bandSpread * 2.0f;
    }
    const Family& f = PlanetDust::Hash(seed, 5) < dust.secondaryShare ? second : first;
    // (5 / max(r, 1)) raised to 1.5.
    const float k = 5.0f / std::max(radius, 1.0f);
    const float rate = k * std::sqrt(k) * dust.OrbitSpeed();
    return {radius, f.flat, f.cosTilt, f.sinTilt, PlanetDust::Hash(seed, 1) * TwoPi,
            (PlanetDust::Hash(seed, 2) * 0.2f + 0.9f) * rate};
}

static void Families(const PlanetRing* r, Family& first, Family& second) {
    if (!r) return;
    const float t1 = r->Tilt() * Mathf::Deg2Rad, t2 = r->SecondaryTilt() * Mathf::Deg2Rad;
    first = {r->Flatten(), std::cos(t1), std::sin(t1)};
    second = {r->SecondaryFlatten(), std::cos(t2), std::sin(t2)};
}

Vec3 PlanetDust::OrbitPoint(uint32_t seed, float time, float& depthSign) const {
    Family first, second;
    Families(ring.Get(), first, second);
    return OrbitOf(*this, ring.Get(), first, second, seed).At(time, depthSign);
}

Color PlanetDust::TintFor(uint32_t seed) const {
    if (tints.empty()) return Color::White();
    const int i = std::min(static_cast<int>(std::floor(Hash(seed, 9) * 3.0f)), 2);
    return tints[static_cast<size_t>(std::min(i, static_cast<int>(tints.size()) - 1))];
}

Vec2 PlanetDust::WakeAcceleration(const Wake& wake, Vec2 point, float dt) const {
    const Vec2 e = point - wake.position;
    const float dist = glm::length(e);
    if (dist >= wakeRadius) return Vec2(0.0f);
    const Vec2 n = dist > 0.001f ? e / dist : Vec2(0.0f, 1.0f);
    const Vec2 side(-n.y, n.x);
    const Vec2 v = wake.velocity;
    const float speed = glm::length(v);
    const float sign = n.x * v.y - v.x * n.y + 0.0001f >= 0.0f ? 1.0f : -1.0f;
    Vec2 acc = n * pushAcceleration * (std::min(speed, 12.0f) / 12.0f + 0.35f) + v * dragAlong + side * sign * speed * swirl;
    if (wake.thrust > 0.05f)
        acc += wake.astern * exhaustAcceleration * wake.thrust * Mathf::Clamp01(1.6f * glm::dot(wake.astern, n) - 0.2f);
    const float w = 1.0f - dist / wakeRadius;
    return acc * (w * w) * dt;
}

void PlanetDust::Awake() { ring = GetComponent<PlanetRing>(); }

void PlanetDust::OnEnable() {
    if (!system) BuildDust();
}

void PlanetDust::OnDestroy() {
    if (ParticleSystem* ps = system.Get()) ps->SetWriter(nullptr);
    if (Material* m = dustMaterial.Get()) Object::Destroy(m);
    if (GameObject* go = root.Get()) Object::Destroy(go);
}

void PlanetDust::BuildDust() {
    GameObject* go = GameObject::Create("PlanetDust");
    go->SetLayer(gameObject().Layer());
    go->transform().SetPosition(transform().Position());
    root = go;
    ParticleSystem* ps = go->AddComponent<ParticleSystem>();
    ps->Stop();
    ps->Clear();
    ps->simulationSpace = ParticleSpace::World;
    const int capacity = count + count / 4;
    ps->SetMaxParticles(capacity);
    ps->startLifetime = {lifetime.x, lifetime.y};
    ps->startSpeed = {0.0f, 0.0f};
    ps->startSize = {size.x, size.x};
    const float meanLife = (lifetime.x + lifetime.y) * 0.5f;
    ps->emissionRate = meanLife > 0.0f ? static_cast<float>(count) / meanLife : 0.0f;
    ps->shape.type = ParticleShape::None;
    ps->colorOverLifetimeEnabled = true;
    ps->colorOverLifetime = LifeGradient{};
    ps->colorOverLifetime.AddColor(0.0f, Vec3(1.0f)).AddColor(1.0f, Vec3(1.0f));
    ps->colorOverLifetime.AddAlpha(0.0f, 0.0f).AddAlpha(0.14f, 1.0f).AddAlpha(0.8f, 1.0f).AddAlpha(1.0f, 0.0f);
    Shader* shader = Shader::FindFirst({"Tessaron/Spark", Shader::ParticlesUnlit});
    Material* m = Material::Create(shader, "PlanetDust_Runtime");
    if (m->HasProperty("_Intensity")) m->SetFloat("_Intensity", intensity);
    dustMaterial = m;
    ps->SetMaterial(m);
    system = ps;
    ps->SetWriter(this);
    motes.clear();
    if (!lanes) lanes = std::make_unique<Lanes>();
    lanes->Clear();
    goneCount = 0;
    // Room for the places of dead grains until they are compacted away, and for grains put in
    // among the others (only a write from outside does that).
    const size_t room = static_cast<size_t>(capacity) * 2 + GoneSlack + 4;
    motes.reserve(room);
    lanes->Reserve(room);
    lastTime = Time::GameTime();
    ps->Play();
    ps->Emit(count);
}

void PlanetDust::GatherWakes() {
    wakeCount = 0;
    const MatchView* match = MatchView::Current();
    if (!match || !match->IsRunning()) return;
    const PlanetRing* r = ring.Get();
    const float reach = r ? r->Reach() : 0.0f;
    const Vec3 planet = transform().Position();
    for (const auto& handle : match->Ships()) {
        if (wakeCount >= WakeSlots) break;
        VoxelSystem::ShipVoxelBody* ship = handle.Get();
        if (!ship || ship->IsDestroyed() || !ship->Body()) continue;
        RigidBody* body = ship->Body();
        const Vec3 c = body->WorldCenterOfMass();
        const float dx = c.x - planet.x, dy = c.y - planet.y;
        if (std::sqrt(dx * dx + dy * dy) > reach + wakeRadius + 2.0f) continue;
        Wake& w = wakes[static_cast<size_t>(wakeCount++)];
        const Vec3 v = body->LinearVelocity();
        const Vec3 nose = ship->transform().Up();
        w.position = {c.x, c.y};
        w.velocity = {v.x, v.y};
        w.astern = -SafeNormalize(Vec2(nose.x, nose.y));
        const auto* controller = ship->GetComponent<ShipController>();
        w.thrust = controller ? controller->ThrustLevel() : 0.0f;
    }
}

namespace {
bool g_pauseUnseen = false;
void ResetPauseUnseen() { g_pauseUnseen = false; }
}  // namespace
TESSARON_BEFORE_SCENE(ResetPauseUnseen);

void PlanetDust::SetPausedWhileNothingDraws(bool on) { g_pauseUnseen = on; }
bool PlanetDust::PausedWhileNothingDraws() { return g_pauseUnseen; }

void PlanetDust::LateUpdate() {
    // The belt is only ever seen; it draws on no generator the duel shares, so holding it still
    // while nothing draws changes nothing but its own picture.
    const bool hold = g_pauseUnseen && Graphics::IsBatchMode();
    if (ParticleSystem* ps = system.Get()) ps->SetPaused(hold);
    if (!hold) Step();
}

bool PlanetDust::BeltChanged() {
    const PlanetRing* r = ring.Get();
    const int lines = r ? r->LineCount() : 0;
    const float reach = r ? r->Reach() : 0.0f, tilt = r ? r->Tilt() : 0.0f, flat = r ? r->Flatten() : 0.0f;
    const float tilt2 = r ? r->SecondaryTilt() : 0.0f, flat2 = r ? r->SecondaryFlatten() : 0.0f;
    bool same = shape.lineRadii.size() == static_cast<size_t>(lines) && shape.tints == tints && shape.reach == reach &&
                shape.tilt == tilt && shape.flatten == flat && shape.secondaryTilt == tilt2 &&
                shape.secondaryFlatten == flat2 && shape.inner == innerRadius && shape.speed == orbitSpeed &&
                shape.spread == bandSpread && shape.share == secondaryShare && shape.sizeMin == size.x &&
                shape.sizeMax == size.y;
    for (int i = 0; same && i < lines; ++i) same = shape.lineRadii[static_cast<size_t>(i)] == r->RadiusOf(i);
    if (same) return false;
    shape.lineRadii.clear();
    for (int i = 0; i < lines; ++i) shape.lineRadii.push_back(r->RadiusOf(i));
    shape.tints = tints;
    shape.reach = reach;
    shape.tilt = tilt;
    shape.flatten = flat;
    shape.secondaryTilt = tilt2;
    shape.secondaryFlatten = flat2;
    shape.inner = innerRadius;
    shape.speed = orbitSpeed;
    shape.spread = bandSpread;
    shape.share = secondaryShare;
    shape.sizeMin = size.x;
    shape.sizeMax = size.y;
    return true;
}

namespace {
// cos and sin of a small angle by their series (exact in floats below 0.5 rad); larger ones
// (a hitch at a fast orbit) through the library.
void CosSinOfStep(float x, float& c, float& s) {
    if (std::fabs(x) > 0.5f) {
        c = std::cos(x);
        s = std::sin(x);
        return;
    }
    const float x2 = x * x;
    c = 1.0f - x2 * (0.5f - x2 * (1.0f / 24.0f - x2 * (1.0f / 720.0f - x2 * (1.0f / 40320.0f))));
    s = x * (1.0f - x2 * (1.0f / 6.0f - x2 * (1.0f / 120.0f - x2 * (1.0f / 5040.0f))));
}
}  // namespace

PlanetDust::Orbit PlanetDust::MakeOrbit(uint32_t seed, float time) const {
    Family first, second;
    Families(ring.Get(), first, second);
    const Path o = OrbitOf(*this, ring.Get(), first, second, seed);
    PlanetDust::Orbit m;
    // As At() has it: (cosTilt px - sinTilt py, sinTilt px + cosTilt py), px = radius cos,
    // py = radius flat sin.
    m.axisX = o.cosTilt * o.radius;
    m.axisY = o.sinTilt * o.radius;
    m.minorX = -o.sinTilt * (o.radius * o.flat);
    m.minorY = o.cosTilt * (o.radius * o.flat);
    m.rate = o.rate;
    const float angle = o.phase + o.rate * time;
    m.cosAngle = std::cos(angle);
    m.sinAngle = std::sin(angle);
    m.slotX = m.axisX * m.cosAngle + m.minorX * m.sinAngle;
    m.slotY = m.axisY * m.cosAngle + m.minorY * m.sinAngle;
    CosSinOfStep(o.rate * stepDelta, m.cosStep, m.sinStep);
    return m;
}

// A mote for a grain born since the last update, at the end of the list: its slot then, turned
// on by this frame's step.
size_t PlanetDust::AddMote(uint32_t seed, float dt, float residual) {
    Orbit o = MakeOrbit(seed, lastTime);
    const float wasX = o.slotX, wasY = o.slotY;
    if (dt > 0.0f) {
        Turn(o.cosAngle, o.sinAngle, o.cosStep, o.sinStep, o.rate, residual);
        o.slotX = o.axisX * o.cosAngle + o.minorX * o.sinAngle;
        o.slotY = o.axisY * o.cosAngle + o.minorY * o.sinAngle;
    }
    Lanes& l = *lanes;
    const size_t i = l.size;
    l.Resize(i + 1);
    l.Set(i, o);
    l.seeds[i] = seed;
    l.wasX[i] = wasX;
    l.wasY[i] = wasY;
    Mote m;
    m.seed = seed;
    m.tint = TintFor(seed);
    m.brightness = Hash(seed, 8);
    Particle rest;
    Colour(rest, m.tint, m.brightness, 0.0f);
    m.restColour = rest.startColor;
    m.restSize = rest.startSize;
    motes.push_back(m);
    return i;
}

// Every slot turned on by the frame, four at a time; a grain at rest holds unless the slot it
// turned from (where its particle would be) lies in a wake's reach.
void PlanetDust::TurnSlots(float dt, float residual, bool restep) {
    Lanes& l = *lanes;
    if (restep)
        for (size_t i = 0; i < l.size; ++i) CosSinOfStep(l.rate[i] * dt, l.cosStep[i], l.sinStep[i]);
    if (dt <= 0.0f) {
        l.holds = l.resting;  // no time: every grain at rest stays so
        return;
    }
    SlotTurn t;
    t.cosAngle = l.cosAngle.data(), t.sinAngle = l.sinAngle.data();
    t.slotX = l.slotX.data(), t.slotY = l.slotY.data(), t.wasX = l.wasX.data(), t.wasY = l.wasY.data();
    t.holds = l.holds.data(), t.resting = l.resting.data();
    t.cosStep = l.cosStep.data(), t.sinStep = l.sinStep.data(), t.rate = l.rate.data();
    t.axisX = l.axisX.data(), t.axisY = l.axisY.data(), t.minorX = l.minorX.data(), t.minorY = l.minorY.data();
    t.count = Lanes::Padded(l.size);
    t.residual = residual;
    t.planetX = stepPlanet.x, t.planetY = stepPlanet.y;
    t.reachSq = wakeRadius * wakeRadius * 1.0001f;
    t.wakeCount = wakeCount;
    for (int w = 0; w < wakeCount; ++w) {
        t.wakeX[w] = wakes[static_cast<size_t>(w)].position.x;
        t.wakeY[w] = wakes[static_cast<size_t>(w)].position.y;
    }
    TurnAll(t);
}

// Compacts the dead grains' places away, keeping the order.
void PlanetDust::DropGone() {
    Lanes& l = *lanes;
    size_t kept = 0;
    for (size_t i = 0; i < motes.size(); ++i) {
        if (motes[i].gone) continue;
        if (kept != i) {
            motes[kept] = motes[i];
            l.Move(kept, i);
        }
        ++kept;
    }
    motes.resize(kept);
    l.Resize(kept);
    goneCount = 0;
}

// The brighter, larger look of a grain moving at `speed`.
void PlanetDust::Colour(Particle& p, const Color& tint, float b, float speed) const {
    const float s = Mathf::Clamp01(speed * 0.18f);
    const float w = Mathf::Clamp01(s * 0.55f + 0.25f);
    const Color colour{tint.r + (1.0f - tint.r) * w, tint.g + (1.0f - tint.g) * w, tint.b + (1.0f - tint.b) * w,
                       (1.0f + 0.9f * s) * (0.35f + 0.55f * b)};
    p.startColor = Color32::From(colour);
    p.startSize = (1.0f + 0.5f * s) * (size.x + std::min(b * b, 1.0f) * (size.y - size.x));
}

void PlanetDust::Step() {
    ParticleSystem* ps = system.Get();
    if (!ps || !ring) return;
    const float now = Time::GameTime();
    const float dt = StepDelta(now, lastTime);
    std::span<Particle> grains = ps->WriterParticles();
    const int n = static_cast<int>(grains.size());
    liveCount = n;
    const Vec3 planet = transform().Position();
    if (GameObject* go = root.Get()) {
        const Vec3 d = go->transform().Position() - planet;
        if (glm::dot(d, d) >= 1e-10f) go->transform().SetPosition(planet);
    }
    GatherWakes();
    disturbed = 0;
    const float damping = std::exp(-returnDamping * dt);
    // A changed belt (or a restyle) works every orbit out afresh. The step turns are for one
    // frame length; the few-ulp wobble of game-time differences is turned on by a first-order
    // correction (its error is below a float's), a frame of another length works them out again.
    if (BeltChanged() || !warmed) {
        motes.clear();
        lanes->Clear();
        goneCount = 0;
    }
    const bool restep = !(std::fabs(dt - stepDelta) <= 1e-3f * stepDelta);
    if (restep) stepDelta = dt;
    const float residual = dt - stepDelta;
    const float reachSq = wakeRadius * wakeRadius * 1.0001f;
    // Every grain may be new this frame: room for them all, so that no list moves while it
    // is walked.
    if (motes.size() + static_cast<size_t>(n) > motes.capacity()) {
        DropGone();
        motes.reserve(motes.size() + static_cast<size_t>(n));
        lanes->Reserve(motes.size() + static_cast<size_t>(n));
    }
    TurnSlots(dt, residual, restep);
    // Particles written from outside since the last update hold their own values: every grain
    // is worked from its particle this once.
    const bool rewritten = ps->Rewrites() != seenRewrites;
    const bool mayHold = warmed && !rewritten;
    Lanes& l = *lanes;
    int32_t* holds = l.holds.data();
    const uint32_t* moteSeeds = l.seeds.data();
    const Particle* particles = grains.data();
    // The survivors keep their order and the newborn come last, so each grain's mote is at or
    // after the last one taken; the ones passed over died.
    const size_t listed = motes.size();
    size_t next = 0;
    bool anyHeld = false;
    for (int i = 0; i < n; ++i) {
        // The long runs of grains that hold, their motes in line with their particles.
        if (mayHold) {
            const int32_t* hold = holds + next;
            const int32_t* const from = hold;
            const int32_t* const end = hold + std::min(static_cast<size_t>(n - i), listed - next);
            const uint32_t* seed = moteSeeds + next;
            const Particle* grain = particles + i;
            while (hold != end && *hold != 0 && *seed == grain->randomSeed) ++hold, ++seed, ++grain;
            const auto run = static_cast<size_t>(hold - from);
            i += static_cast<int>(run);
            next += run;
            anyHeld = anyHeld || run > 0;
            if (i == n) break;
        }
        Particle& p = grains[static_cast<size_t>(i)];
        const uint32_t seed = p.randomSeed;
        size_t k = next;
        while (k < listed && (motes[k].gone || motes[k].seed != seed)) ++k;
        if (k < listed) {
            for (size_t j = next; j < k; ++j) {
                if (motes[j].gone) continue;
                motes[j].gone = true;
                l.resting[j] = holds[j] = 0;
                ++goneCount;
            }
            next = k + 1;
        } else {
            k = AddMote(seed, dt, residual);
        }
        Mote& mote = motes[k];
        // At rest on its slot and out of every wake's reach: it stays so, and its particle is
        // written when read.
        if (mayHold && holds[k] != 0) {
            anyHeld = true;
            continue;
        }
        // A held particle still holds the place the grain had before the last update; the
        // grain is at its slot then.
        const bool held = l.resting[k] != 0 && !rewritten;
        const Vec2 was = dt > 0.0f ? Vec2(l.wasX[k], l.wasY[k]) : Vec2(l.slotX[k], l.slotY[k]);
        const float sign = l.sinAngle[k] > 0.0f ? 1.0f : -1.0f;
        const Vec2 home(planet.x + l.slotX[k], planet.y + l.slotY[k]);
        const Vec3 at3 = held ? Vec3(stepPlanet.x + was.x, stepPlanet.y + was.y, 0.0f) : p.position;
        const Vec3 v3 = p.velocity;
        Vec2 velocity(0.0f);
        Vec2 position = home;
        if (!warmed) {
            p.remainingLifetime = p.startLifetime * (0.08f + 0.92f * Hash(seed, 11));
        } else if (dt <= 0.0f || p.Age() <= 2.0f * dt + 0.001f) {
            // newborn, or no time: on its slot at rest
        } else {
            const Vec2 offset(at3.x - (planet.x + was.x), at3.y - (planet.y + was.y));
            Vec2 a(v3.x, v3.y);
            const Vec2 at(at3);
            for (int w = 0; w < wakeCount; ++w) {
                const Wake& wake = wakes[static_cast<size_t>(w)];
                const Vec2 d = at - wake.position;
                if (d.x * d.x + d.y * d.y > reachSq) continue;  // well outside the wake: no push
                a += WakeAcceleration(wake, at, dt);
            }
            position = home + offset;
            velocity = (a - offset * returnSpring * dt) * damping;
            if (glm::dot(offset, offset) > 0.01f) ++disturbed;
        }
        // A grain this slow looks, to the bit, as it does at rest (the speed's share of the
        // look is below half a float's step at every term), which most settling grains are.
        const float speed = velocity.x == 0.0f && velocity.y == 0.0f ? 0.0f : glm::length(velocity);
        if (speed * 0.18f < 0x1p-26f) {
            p.startColor = mote.restColour;
            p.startSize = mote.restSize;
        } else {
            Colour(p, mote.tint, mote.brightness, speed);
        }
        p.position = {position.x, position.y, planet.z + sign * Depth};
        p.velocity = {velocity.x, velocity.y, 0.0f};
        l.resting[k] = velocity.x == 0.0f && velocity.y == 0.0f && position == home ? -1 : 0;
    }
    for (size_t j = next; j < listed; ++j) {
        if (motes[j].gone) continue;
        motes[j].gone = true;
        l.resting[j] = l.holds[j] = 0;
        ++goneCount;
    }
    if (goneCount > GoneSlack + motes.size() / 8) DropGone();
    if (anyHeld) ps->MarkDue();
    seenRewrites = ps->Rewrites();
    stepPlanet = planet;
    warmed = true;
    lastTime = now;
}

// The places of the grains at rest, as the last update left them.
void PlanetDust::WriteDue(std::span<Particle> particles) {
    if (!lanes) return;
    const Lanes& l = *lanes;
    const size_t listed = motes.size();
    size_t next = 0;
    for (Particle& p : particles) {
        size_t k = next;
        while (k < listed && (motes[k].gone || motes[k].seed != p.randomSeed)) ++k;
        if (k == listed) continue;  // born since
        next = k + 1;
        if (l.resting[k] == 0) continue;
        const float sign = l.sinAngle[k] > 0.0f ? 1.0f : -1.0f;
        p.position = {stepPlanet.x + l.slotX[k], stepPlanet.y + l.slotY[k], stepPlanet.z + sign * Depth};
    }
}

}  // namespace Tessaron::Dynamics
