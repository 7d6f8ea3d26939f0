/*
 * Keeps the ring as plain arrays of segments and motes and copies them into two dynamic meshes.
 * Build fills the arrays and meshes, FixedUpdate and the blast subscription feed whatever passes
 * through into Disturb, and Disturb only changes fades, velocities and return times. Update then
 * advances those values by game time and marks the meshes as due, and WriteDue uploads them when a
 * draw or a reader asks. Segment data is indexed by line * LineSegments + segment throughout, with
 * four vertices to a segment. Mote positions and segment midpoints are in world space, mesh
 * vertices relative to the ring.
 */
#include "Dynamics/Planet/PlanetRing.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Planet/PlanetDust.h"
#include "Dynamics/Services/MatchView.h"
#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/BlastSpec.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/EffectRandom.h"
#include "Engine/Core/GameObject.h"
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
constexpr float TwoPi = 2.0f * Mathf::PI;
}

PlanetRing::PlanetRing() = default;
PlanetRing::~PlanetRing() = default;

// The last flag picks the family: five lines take the primary tilt and flatten, two the secondary.
// Order is free as far as reach goes, since Build takes the largest radius, here 8.
std::vector<PlanetRing::RingLine> PlanetRing::DefaultLines() {
    return {
        {4.6f, {0.05f, 0.8f, 1.0f, 1.0f}, 0.0f, 1.0f, 0.0f, false},
        {5.3f, {0.08f, 1.0f, 0.28f, 1.0f}, 7.0f, 0.9f, 0.05f, false},
        {5.9f, {0.62f, 0.18f, 1.0f, 1.0f}, 11.0f, 0.82f, -0.04f, false},
        {6.6f, {0.08f, 1.0f, 0.28f, 1.0f}, 46.0f, 0.55f, 0.35f, false},
        {7.3f, {0.62f, 0.18f, 1.0f, 1.0f}, 64.0f, 0.42f, -0.3f, false},
        {6.2f, {0.15f, 0.3f, 1.0f, 0.6f}, 0.0f, 1.0f, 0.0f, true},
        {8.0f, {0.15f, 0.3f, 1.0f, 0.6f}, 0.0f, 1.0f, 0.0f, true},
    };
}

// The angle is the ellipse's parameter in radians, not the direction seen from the centre, while
// the tilt is in degrees. Radius 10 with flatten 0.3 at a quarter turn gives (0, 3) untilted and
// (-3, 0) with a 90 degree tilt.
Vec2 PlanetRing::EllipsePoint(float radius, float flatten, float tiltDegrees, float angle) {
    const float px = radius * std::cos(angle);
    const float py = radius * flatten * std::sin(angle);
    const float t = tiltDegrees * Mathf::Deg2Rad;
    const float c = std::cos(t), s = std::sin(t);
    return {c * px - s * py, s * px + c * py};
}

// Adds only the object's position; its rotation and scale don't enter. The line index is not
// checked, so it must be below lines.size().
Vec3 PlanetRing::PointOn(int line, float angle) const {
    const RingLine& l = lines[static_cast<size_t>(line)];
    const Vec2 p = EllipsePoint(l.radius, FlattenOf(l), TiltOf(l), angle);
    const Vec3 at = transform().Position();
    return {at.x + p.x, at.y + p.y, at.z};
}

// An assigned material wins. Otherwise one is created on first need and kept, and this object owns
// that one.
Material* PlanetRing::RingMaterial() {
    if (Material* m = material.Get()) return m;
    if (!runtimeMaterial) {
        Shader* shader = Shader::FindFirst({RingShaderName, Shader::Unlit});
        runtimeMaterial = Material::Create(shader, "NeonRing_Runtime");
    }
    return runtimeMaterial.Get();
}

// Null goes back to the runtime material. Renderers that don't exist yet pick up the choice in
// EnsureRenderers.
void PlanetRing::SetMaterial(Material* ringMaterial) {
    material = ringMaterial;
    Material* m = RingMaterial();
    if (MeshRenderer* r = lineRenderer.Get()) r->SetSharedMaterial(m);
    if (MeshRenderer* r = moteRenderer.Get()) r->SetSharedMaterial(m);
}

void PlanetRing::Awake() {
    Build();
    if (!GetComponent<PlanetDust>()) gameObject().AddComponent<PlanetDust>();
}

void PlanetRing::OnEnable() {
    Build();
    EnsureRenderers();
}

// Destroys only what this object created; an assigned material is left to its owner. The blast
// callback captures this, so it is dropped here as well.
void PlanetRing::OnDestroy() {
    if (Mesh* m = lineMesh.Get()) Object::Destroy(m);
    if (Mesh* m = moteMesh.Get()) Object::Destroy(m);
    if (Material* m = runtimeMaterial.Get()) Object::Destroy(m);
    ListenTo(nullptr);
}

// A live lineMesh marks the ring as built, which makes the second call from OnEnable do nothing.
// Reach has to be known before BuildMotes, which sizes its bounds from it.
void PlanetRing::Build() {
    if (lineMesh) return;
    reach = 0.0f;
    for (const RingLine& l : lines) reach = std::max(reach, l.radius);
    BuildLines();
    BuildMotes();
}

// Each segment is its own quad with no shared vertices, so depth, alpha and dash coordinates can
// change sharply from one to the next. The seven default lines make 672 segments and 2688
// vertices.
void PlanetRing::BuildLines() {
    const size_t segments = lines.size() * LineSegments;
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv0, uv1;
    std::vector<uint32_t> triangles;
    vertices.reserve(segments * 4);
    uv0.reserve(segments * 4);
    uv1.reserve(segments * 4);
    triangles.reserve(segments * 6);
    lineColours.clear();
    lineColours.reserve(segments * 4);
    segmentFade.assign(segments, 1.0f);
    segmentReturn.assign(segments, 0.0f);
    segmentMid.assign(segments, Vec2(0.0f));
    const Vec3 at = transform().Position();
    size_t k = 0;
    for (const RingLine& l : lines) {
        const float fl = FlattenOf(l), ti = TiltOf(l);
        const float d = std::max(l.dashes, 0.0f);
        for (int j = 0; j < LineSegments; ++j, ++k) {
            const float a0 = TwoPi * static_cast<float>(j) / LineSegments;
            const float a1 = TwoPi * static_cast<float>(j + 1) / LineSegments;
            const Vec2 p0 = EllipsePoint(l.radius, fl, ti, a0);
            const Vec2 p1 = EllipsePoint(l.radius, fl, ti, a1);
            // The midpoint angle decides for the whole segment, so none is stretched between the
            // two depths: segments 0 to 47 lie far, 48 to 95 near.
            const float z = std::sin((a0 + a1) * 0.5f) > 0.0f ? FarDepth : NearDepth;
            const Vec2 dir = SafeNormalize(p1 - p0);
            // The segment's direction turned a quarter and scaled to half the line width.
            const Vec2 m = Vec2(-dir.y, dir.x) * (lineWidth * 0.5f);
            const auto base = static_cast<uint32_t>(vertices.size());
            vertices.emplace_back(p0 - m, z);
            vertices.emplace_back(p0 + m, z);
            vertices.emplace_back(p1 + m, z);
            vertices.emplace_back(p1 - m, z);
            // u counts dash periods: a line with 7 dashes runs from 0 to 7 over the full turn, and
            // a solid one stays at 0.
            const float u0 = d * static_cast<float>(j) / LineSegments, u1 = d * static_cast<float>(j + 1) / LineSegments;
            uv0.insert(uv0.end(), {{u0, 0.0f}, {u0, 1.0f}, {u1, 1.0f}, {u1, 0.0f}});
            // A solid line is given a lit share of 1 whatever its fill says.
            const Vec2 second(d > 0.0f ? l.fill : 1.0f, l.drift);
            for (int c = 0; c < 4; ++c) {
                uv1.push_back(second);
                lineColours.push_back(l.colour);
            }
            triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            // Stored in world space because Disturb compares it with world points.
            segmentMid[k] = (p0 + p1) * 0.5f + Vec2(at.x, at.y);
        }
    }
    // The untouched copy is what Update scales from; scaling the faded colours again would
    // compound the loss and they could not return to full.
    baseColours = lineColours;
    Mesh* mesh = Mesh::Create("PlanetRingLines");
    mesh->MarkDynamic();
    mesh->SetVertices(vertices);
    mesh->SetColors(lineColours);
    mesh->SetUv(0, uv0);
    mesh->SetUv(1, uv1);
    mesh->SetTriangles(std::span<const uint32_t>(triangles), 0);
    mesh->RecalculateBounds();
    lineMesh = mesh;
}

// Without lines there are no motes, which also avoids a remainder by zero when lines are dealt
// out. The fixed seed gives the same layout at every build, as long as the order of the draws is
// kept: angle, then speed.
void PlanetRing::BuildMotes() {
    const int count = lines.empty() ? 0 : std::max(moteCount, 0);
    motes.assign(static_cast<size_t>(count), Mote{});
    EffectRandom draw(MoteSeed);
    for (int i = 0; i < count; ++i) {
        Mote& m = motes[static_cast<size_t>(i)];
        m.angle = draw.Value() * TwoPi;
        m.speed = draw.Value() * 0.09f + 0.05f;
        if (i % 2 == 1) m.speed = -m.speed;
        m.line = i % static_cast<int>(lines.size());
        m.fade = 1.0f;
        m.free = false;
        const Vec3 p = PointOn(m.line, m.angle);
        m.position = {p.x, p.y};
    }
    moteVertices.assign(static_cast<size_t>(count) * 4, Vec3(0.0f));
    moteColours.assign(static_cast<size_t>(count) * 4, Color::White());
    // The second set holds what a solid line without drift carries, a lit share of 1 and drift 0,
    // since motes and lines share one material.
    std::vector<Vec2> uv0(moteVertices.size(), Vec2(0.0f)), uv1(moteVertices.size(), Vec2(1.0f, 0.0f));
    std::vector<uint32_t> triangles;
    triangles.reserve(static_cast<size_t>(count) * 6);
    for (uint32_t q = 0; q < static_cast<uint32_t>(count); ++q) {
        const uint32_t b = q * 4;
        triangles.insert(triangles.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    Mesh* mesh = Mesh::Create("PlanetRingMotes");
    mesh->MarkDynamic();
    mesh->SetVertices(moteVertices);
    mesh->SetColors(moteColours);
    mesh->SetUv(0, uv0);
    mesh->SetUv(1, uv1);
    mesh->SetTriangles(std::span<const uint32_t>(triangles), 0, false);
    const float side = 2.0f * reach + 12.0f;
    // Set by hand with 12 units to spare beyond the ring's diameter, because loose motes drift off
    // the lines. A reach of 8 gives a side of 28.
    mesh->SetBounds(Bounds(Vec3(0.0f), Vec3(side * 0.5f, side * 0.5f, 4.0f)));
    moteMesh = mesh;
    // Has to follow the handle assignment, as WriteMotes returns at once without a mesh.
    WriteMotes();
}

// Cancels the object's own scale on the children, so that mesh units match the world units used
// for motes and midpoints: a scale of 2 gives 0.5. The 0.0001 floor avoids dividing by zero.
void PlanetRing::EnsureRenderers() {
    const Vec3 scale = transform().LossyScale();
    const Vec3 inverse(1.0f / std::max(std::fabs(scale.x), 0.0001f), 1.0f / std::max(std::fabs(scale.y), 0.0001f),
                       1.0f / std::max(std::fabs(scale.z), 0.0001f));
    // Finds the child by name before creating one, so enabling again or reshaping reuses the same
    // objects and only swaps the mesh and material. Wrap marking happens just once, when the
    // renderer is added.
    auto child = [&](const char* name, Mesh* mesh, Handle<MeshRenderer>& renderer) {
        Transform* t = transform().Find(name);
        GameObject* go = t ? &t->gameObject() : nullptr;
        if (!go) {
            go = GameObject::Create(name);
            go->SetLayer(gameObject().Layer());
            go->transform().SetParent(&transform(), false);
        }
        go->transform().SetLocalPosition(Vec3(0.0f));
        go->transform().SetLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
        go->transform().SetLocalScale(inverse);
        auto* filter = go->GetComponent<MeshFilter>();
        if (!filter) filter = go->AddComponent<MeshFilter>();
        filter->SetSharedMesh(mesh);
        auto* r = go->GetComponent<MeshRenderer>();
        if (!r) {
            r = go->AddComponent<MeshRenderer>();
            WrappedImages::MarkForWrap(*go);
        }
        r->SetSharedMaterial(RingMaterial());
        r->SetCastShadows(false);
        r->SetReceiveShadows(false);
        renderer = r;
    };
    child("RingLines", lineMesh.Get(), lineRenderer);
    child("RingMotes", moteMesh.Get(), moteRenderer);
}

// An empty list leaves the present ring as it is. Otherwise everything is rebuilt, which also
// drops current blackouts and loose motes.
void PlanetRing::Reshape(const std::vector<RingLine>& newLines, float newFlatten, float newSecondaryFlatten,
                         float moteSpeedScale) {
    if (newLines.empty()) return;
    lines = newLines;
    flatten = Mathf::Clamp(newFlatten, 0.05f, 1.0f);
    secondaryFlatten = Mathf::Clamp(newSecondaryFlatten, 0.05f, 1.0f);
    if (Mesh* m = lineMesh.Get()) Object::Destroy(m);
    if (Mesh* m = moteMesh.Get()) Object::Destroy(m);
    // Build returns early while lineMesh is set, so the handles must be cleared first.
    lineMesh.Reset();
    moteMesh.Reset();
    Build();
    // Build has just drawn fresh speeds, so the scale applies to those and does not pile up over
    // repeated calls.
    for (Mote& m : motes) m.speed *= moteSpeedScale;
    EnsureRenderers();
}

// Update divides by the fade time, hence the 0.01 floor; a return time of zero is allowed.
void PlanetRing::Configure(float fadeSeconds, float returnSeconds) {
    moteFadeSeconds = std::max(fadeSeconds, 0.01f);
    moteReturnSeconds = std::max(returnSeconds, 0.0f);
}

// The recovery time is a divisor in Update too, so it gets the same floor, while the delay may be
// zero.
void PlanetRing::ConfigureRecovery(float delay, float seconds) {
    ringRecoverDelay = std::max(delay, 0.0f);
    ringRecoverSeconds = std::max(seconds, 0.01f);
}

// The outputs are left untouched when the index is out of range.
bool PlanetRing::TryGetMote(int index, Vec3& position, float& fade, bool& free) const {
    if (index < 0 || index >= static_cast<int>(motes.size())) return false;
    const Mote& m = motes[static_cast<size_t>(index)];
    position = {m.position.x, m.position.y, 0.0f};
    fade = m.fade;
    free = m.free;
    return true;
}

// Motes still fading back in are not counted here or in LooseMotes, so the two can add up to less
// than the capacity.
int PlanetRing::RidingMotes() const {
    return static_cast<int>(std::count_if(motes.begin(), motes.end(), [](const Mote& m) { return !m.free && m.fade >= 1.0f; }));
}

// A mote that has faded out and is waiting for its return time is still free but is not counted.
int PlanetRing::LooseMotes() const {
    return static_cast<int>(std::count_if(motes.begin(), motes.end(), [](const Mote& m) { return m.free && m.fade > 0.0f; }));
}

// Motes go back to the angle at which they were knocked off, since angles stand still while loose.
// Return times can stay, because Update skips segments at full fade. The disturbance count is
// kept.
void PlanetRing::Restore() {
    std::fill(segmentFade.begin(), segmentFade.end(), 1.0f);
    lineColours = baseColours;
    if (Mesh* m = lineMesh.Get()) m->SetColors(lineColours);
    disruptedSegments = 0;
    for (Mote& m : motes) {
        m.free = false;
        m.fade = 1.0f;
        const Vec3 p = PointOn(m.line, m.angle);
        m.position = {p.x, p.y};
    }
    WriteMotes();
}

// A coarse circle test against the largest radius that spares callers the full pass over segments
// and motes; the slack is the disturbing object's own radius.
bool PlanetRing::InReach(Vec3 p, float slack) const {
    const Vec3 at = transform().Position();
    const float dx = p.x - at.x, dy = p.y - at.y;
    return std::sqrt(dx * dx + dy * dy) <= reach + slack;
}

// Returns at once for an unchanged field, so FixedUpdate can call it every step and still follow a
// replaced instance.
void PlanetRing::ListenTo(BlastField* field) {
    if (listened.Get() == field) return;
    if (BlastField* old = listened.Get()) old->OnDetonated.Unsubscribe(&blastToken);
    blastToken = 0;
    listened = field;
    if (!field) return;
    blastToken = field->OnDetonated.Subscribe([this](Vec3 position, BlastSpec spec) {
        // A large flash counts even when the blast radius is small: radius 1 with flash size 6
        // disturbs within 1.8.
        const float r = std::max(spec.radius, spec.flashSize * 0.3f);
        if (InReach(position, r)) Disturb(position, r, Vec3(0.0f));
    });
}

int PlanetRing::Disturb(Vec3 world, float radius, Vec3 push) {
    // Without motes the segments are left alone too. Update stops on the same condition and would
    // not fade them back in.
    if (motes.empty()) return 0;
    const float now = Time::GameTime();
    const float r2 = radius * radius;
    bool blacked = false;
    for (size_t i = 0; i < segmentMid.size(); ++i) {
        const float dx = segmentMid[i].x - world.x, dy = segmentMid[i].y - world.y;
        if (dx * dx + dy * dy > r2) continue;
        segmentFade[i] = 0.0f;
        // Every hit restarts the delay, so a segment stays dark for as long as something lingers
        // over it.
        segmentReturn[i] = now + ringRecoverDelay;
        blacked = true;
    }
    int knocked = 0;
    for (Mote& m : motes) {
        // Motes already loose are not pushed again, and returning ones can be knocked off only
        // once they are at least half visible.
        if (m.free || m.fade < 0.5f) continue;
        const Vec2 e(m.position.x - world.x, m.position.y - world.y);
        const float sq = glm::dot(e, e);
        if (sq > r2) continue;
        const Vec2 n = sq <= 1e-6f ? Vec2(0.0f, 1.0f) : e / std::sqrt(sq);
        m.free = true;
        // A quarter of the push plus 1.6 units a second away from the point. A shot moving at 20
        // along x adds 5 along x; a blast passes no push, so only the outward part remains.
        m.velocity = Vec2(push.x, push.y) * 0.25f + n * 1.6f;
        // The wait starts after the fade: with the defaults, 1.4 + 5 = 6.4 seconds from the hit.
        m.returnAt = now + moteFadeSeconds + moteReturnSeconds;
        ++knocked;
    }
    // A call counts as one disturbance at most, however much it touches. The event is raised only
    // when motes came loose; blacked segments alone just raise the count.
    if (knocked > 0) {
        ++disturbances;
        OnDisturbed.Raise({world.x, world.y, 0.0f}, knocked);
        return knocked;
    }
    if (blacked) ++disturbances;
    return 0;
}

// Shots disturb the ring whether or not a match is running, ships only while one is. Each passes
// its velocity as the push, so motes are partly dragged along.
void PlanetRing::FixedUpdate() {
    ListenTo(BlastField::Instance());
    if (ProjectilePool* pool = ProjectilePool::Instance()) {
        for (Projectile* shot : pool->Active()) {
            const Vec3 p = shot->Position();
            if (InReach(p, projectileRadius)) Disturb(p, projectileRadius, shot->Velocity());
        }
    }
    const MatchView* match = MatchView::Current();
    if (!match || !match->IsRunning()) return;
    for (const auto& handle : match->Ships()) {
        VoxelSystem::ShipVoxelBody* ship = handle.Get();
        if (!ship || ship->IsDestroyed() || !ship->Body()) continue;
        const Vec3 c = ship->Body()->WorldCenterOfMass();
        if (InReach(c, shipRadius)) Disturb(c, shipRadius, ship->Body()->LinearVelocity());
    }
}

void PlanetRing::Update() {
    if (motes.empty()) return;
    const float now = Time::GameTime();
    const float dt = Time::DeltaTime();
    bool anyBelow = false;
    int still = 0;
    for (size_t i = 0; i < segmentFade.size(); ++i) {
        if (segmentFade[i] >= 1.0f) continue;
        anyBelow = true;
        // After the delay the fade rises in a straight line; with the defaults a segment is full
        // again about 0.5 + 2.2 = 2.7 seconds after its last hit.
        if (now >= segmentReturn[i]) segmentFade[i] = std::min(1.0f, segmentFade[i] + dt / ringRecoverSeconds);
        // Also runs in the frame the fade reaches 1, which puts the full colour back before the
        // segment is skipped from then on.
        for (size_t c = 0; c < 4; ++c) {
            Color col = baseColours[i * 4 + c];
            col.a *= segmentFade[i];
            lineColours[i * 4 + c] = col;
        }
        if (segmentFade[i] < 1.0f) ++still;
    }
    disruptedSegments = still;
    // Keeps an earlier mark, as a frame may pass without being drawn and its colours would
    // otherwise go unwritten.
    coloursDue = coloursDue || anyBelow;

    // Exponential drag makes the speed loss independent of the frame rate: about 45% of the speed
    // is left after one second.
    const float k = std::exp(-0.8f * dt);
    for (Mote& m : motes) {
        if (m.free) {
            m.position += m.velocity * dt;
            m.velocity *= k;
            m.fade = std::max(0.0f, m.fade - dt / moteFadeSeconds);
            // Needs both a full fade and the return time, so a mote's jump back to its line
            // happens while it is invisible.
            if (m.fade <= 0.0f && now >= m.returnAt) m.free = false;
        } else {
            m.angle += m.speed * dt;
            // Wraps into one turn in both directions, which the backward motes need: -0.1 has a
            // floor of -1 and becomes about 6.18.
            m.angle -= TwoPi * std::floor(m.angle / TwoPi);
            const Vec3 p = PointOn(m.line, m.angle);
            m.position = {p.x, p.y};
            if (m.fade < 1.0f) m.fade = std::min(1.0f, m.fade + dt / 0.8f);
        }
    }
    motesDue = true;
    // Only registers for drawing; the mesh upload waits for IssueDraws or a mesh getter.
    Graphics::DrawWhenRead(*this, static_cast<DeferredDraw&>(*this));
}

void PlanetRing::IssueDraws() { WriteDue(); }

// Each flag is cleared as its data is written, so a second call in the same frame costs nothing.
void PlanetRing::WriteDue() {
    if (coloursDue) {
        coloursDue = false;
        if (Mesh* m = lineMesh.Get()) m->SetColors(lineColours);
    }
    if (motesDue) {
        motesDue = false;
        WriteMotes();
    }
}

// Reading the meshes writes what is due; the ring's state is unchanged by it.
Mesh* PlanetRing::LineMesh() const {
    const_cast<PlanetRing*>(this)->WriteDue();
    return lineMesh.Get();
}

Mesh* PlanetRing::MoteMesh() const {
    const_cast<PlanetRing*>(this)->WriteDue();
    return moteMesh.Get();
}

// Draws each mote as a diamond with corners left, top, right and bottom, half of moteSize from its
// centre, after moving it from world space to the ring's.
void PlanetRing::WriteMotes() {
    Mesh* mesh = moteMesh.Get();
    if (!mesh) return;
    const Vec3 at = transform().Position();
    const float s = moteSize * 0.5f;
    for (size_t i = 0; i < motes.size(); ++i) {
        const Mote& m = motes[i];
        const Vec2 c(m.position.x - at.x, m.position.y - at.y);
        // Loose motes take the near depth wherever they came off; riding ones follow their half of
        // the ellipse.
        const float z = m.free ? NearDepth : (IsFarSide(m.angle) ? FarDepth : NearDepth);
        moteVertices[i * 4 + 0] = {c.x - s, c.y, z};
        moteVertices[i * 4 + 1] = {c.x, c.y + s, z};
        moteVertices[i * 4 + 2] = {c.x + s, c.y, z};
        moteVertices[i * 4 + 3] = {c.x, c.y - s, z};
        Color col = lines[static_cast<size_t>(m.line)].colour;
        // Replaces the line's alpha rather than scaling it, so motes on the 0.6 alpha lines still
        // reach full opacity.
        col.a = m.fade;
        for (size_t q = 0; q < 4; ++q) moteColours[i * 4 + q] = col;
    }
    // The vertices are copied straight into the mesh's own storage, so the mesh has to be told of
    // the change afterwards.
    std::span<Vec3> v = mesh->ResizeVertices(moteVertices.size());
    std::copy(moteVertices.begin(), moteVertices.end(), v.begin());
    mesh->SetColors(moteColours);
    mesh->MarkChanged();
}

}  // namespace Tessaron::Dynamics
