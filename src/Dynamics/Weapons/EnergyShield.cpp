/*
 * Keeps a timed disc shield around a ship, soaks hits for it and draws it as a scaled quad.
 * Activate and ActivatePulse both end in Raise, which sets time and capacity; FixedUpdate counts
 * the time down and Deactivate drops the shield. Raised shields stand in one shared list, which
 * DeactivateAll empties. Hits enter through Absorb, which places the ripple before it settles the
 * damage, and UpdateVisuals hands ripple and blink to the shell through a property block.
 */
#include "Dynamics/Weapons/EnergyShield.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::Dynamics {

using namespace Engine;

// Static, so one subscription hears every shield; ResetStatics drops all subscribers.
Event<EnergyShield*> EnergyShield::OnAnyActivated;
Event<EnergyShield*> EnergyShield::OnAnyRaised;
Event<EnergyShield*, Vec3> EnergyShield::OnAnyAbsorbed;

namespace {

// A soft bubble: faint in the middle, bright at the rim, with a ring running out from the
// last hit while the ripple lasts. _Ripple is (hit x, hit y, seconds since the hit, on),
// the hit in disc coordinates where the rim lies at length 1.
const char* ShieldFragment = R"(#version 330 core
in vec2 vUv;
uniform vec4 _BaseColor;
uniform float _Visible;
uniform vec4 _Ripple;
out vec4 fragColor;
void main() {
    vec2 p = vUv * 2.0 - 1.0;
    float r = length(p);
    if (r > 1.0) discard;
    float rim = smoothstep(0.7, 1.0, r);
    float body = 0.12 + 0.88 * rim * rim;
    float ring = 0.0;
    if (_Ripple.w > 0.5) {
        float d = distance(p, _Ripple.xy);
        float front = _Ripple.z * 2.2;
        ring = exp(-abs(d - front) * 14.0) * max(1.0 - _Ripple.z * 1.1, 0.0);
    }
    float edge = 1.0 - smoothstep(0.96, 1.0, r);
    float a = clamp((body + ring) * edge, 0.0, 1.0) * _BaseColor.a * _Visible;
    fragColor = vec4(_BaseColor.rgb * (1.0 + 1.5 * ring), a);
}
)";

// Plain pointers that own nothing. Deactivate and OnDestroy both remove the shield, so no entry
// outlives its component.
std::vector<EnergyShield*> g_active;
// One mesh serves every shell; UnitQuad makes it again when the handle comes back empty.
Handle<Mesh> g_quad;

int VisibleId() {
    static const int id = PropertyToId("_Visible");
    return id;
}
int RippleId() {
    static const int id = PropertyToId("_Ripple");
    return id;
}

// A quad of side 1 centred on its origin, facing the viewer, with uv 0..1 over it.
Mesh* UnitQuad() {
    if (Mesh* m = g_quad.Get()) return m;
    const Vec3 vertices[] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
    const Vec3 normals[] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    const Vec2 uv[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // Wound so that the right-hand normal points to -z, in line with the normals above.
    const uint32_t triangles[] = {0, 2, 1, 0, 3, 2};
    Mesh* mesh = Mesh::Create("EnergyShieldQuad");
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetUv(0, uv);
    mesh->SetTriangles(std::span<const uint32_t>(triangles), 0);
    g_quad = mesh;
    return mesh;
}

TESSARON_BEFORE_SCENE(EnergyShield::ResetStatics);

}  // namespace

// ----- statics -----

const std::vector<EnergyShield*>& EnergyShield::Active() { return g_active; }

void EnergyShield::DeactivateAll() {
    // Deactivate takes the shield out of the list, so the back is always the next one.
    while (!g_active.empty()) g_active.back()->Deactivate();
}

// Empties the list without calling Deactivate, so shields still in it would keep their active flag
// and a visible shell. Use DeactivateAll to drop shields during play.
void EnergyShield::ResetStatics() {
    g_active.clear();
    g_quad.Reset();
    OnAnyActivated.Clear();
    OnAnyRaised.Clear();
    OnAnyAbsorbed.Clear();
    RegisterShader();
}

Shader* EnergyShield::RegisterShader() {
    if (Shader* existing = Shader::Find(ShaderName)) return existing;
    ShaderDesc d = EffectShaderDesc(std::string(ShaderName), ShieldFragment, BlendMode::Alpha);
    d.properties = {
        {"_BaseColor", PropertyType::Color, Vec4(0.35f, 0.75f, 1.0f, 0.8f), false},
        {"_Visible", PropertyType::Float, Vec4(1.0f, 0.0f, 0.0f, 0.0f), false},
        {"_Ripple", PropertyType::Vector, Vec4(0.0f), false},
    };
    return Shader::Register(std::move(d));
}

// ----- lifecycle -----

void EnergyShield::Awake() {
    // Without a ship body the shield can still be raised, but it keeps its starting radius of 1
    // and counts no scoops.
    ship_ = GetComponent<VoxelSystem::ShipVoxelBody>();
    block_.Clear();
}

void EnergyShield::OnEnable() {
    // The event reports scoops by any ship; CountScoop sorts out those of this one.
    scoopToken_ = DebrisScoop::OnAnyScooped.Subscribe(
        [this](VoxelSystem::ShipVoxelBody* taker, VoxelSystem::VoxelType type, Vec3) { CountScoop(taker, type); },
        this);
    if (VoxelSystem::ShipVoxelBody* ship = ship_.Get()) {
        rebuiltToken_ = ship->OnGridRebuilt.Subscribe([this] { RecomputeRadius(); }, this);
        // The grid may have been built before this subscription, so its size is taken at once
        // instead of waiting for the next rebuild.
        if (ship->Grid()) RecomputeRadius();
    }
}

void EnergyShield::OnDisable() {
    DebrisScoop::OnAnyScooped.Unsubscribe(&scoopToken_);
    scoopToken_ = 0;
    if (VoxelSystem::ShipVoxelBody* ship = ship_.Get()) ship->OnGridRebuilt.Unsubscribe(&rebuiltToken_);
    rebuiltToken_ = 0;
    // A disabled shield gets no FixedUpdate to run its time out, so it is dropped here.
    Deactivate();
}

void EnergyShield::OnDestroy() {
    std::erase(g_active, this);
    // Only the material made here is destroyed; the one set in the scene belongs to others.
    if (Material* m = runtimeMaterial_.Get()) Object::Destroy(m);
}

void EnergyShield::FixedUpdate() {
    if (!active_) return;
    remaining_ -= Time::FixedDeltaTime();
    if (remaining_ <= 0.0f) Deactivate();
}

void EnergyShield::Update() {
    if (active_) UpdateVisuals();
}

// ----- size and shell -----

void EnergyShield::RecomputeRadius() {
    const VoxelSystem::ShipVoxelBody* ship = ship_.Get();
    const VoxelSystem::VoxelGrid* grid = ship ? ship->Grid() : nullptr;
    if (!grid) return;
    const float w = static_cast<float>(grid->size.x), h = static_cast<float>(grid->size.y);
    // Half the grid's diagonal in world units plus the margin: 6 x 8 blocks of 0.5 give 10 x 0.5 x
    // 0.5 + 0.6 = 3.1. The quad has side 1, so its scale is the diameter, 6.2.
    radius_ = std::sqrt(w * w + h * h) * 0.5f * ship->VoxelSize() + margin;
    if (GameObject* shell = shell_.Get()) shell->transform().SetLocalScale(Vec3(2.0f * radius_, 2.0f * radius_, 1.0f));
}

// The assigned material comes first, then the run-time one already made, then a new one from the
// shield shader or, failing that, the unlit shader. Gives null when neither shader is found.
Material* EnergyShield::ResolveMaterial() {
    if (Material* m = material.Get()) return m;
    if (Material* m = runtimeMaterial_.Get()) return m;
    Shader* shader = Shader::FindFirst({ShaderName, Shader::Unlit});
    if (!shader) return nullptr;
    Material* m = Material::Create(shader, std::string(RuntimeMaterialName));
    runtimeMaterial_ = m;
    return m;
}

void EnergyShield::SetMaterial(Material* m) {
    material = m;
    // Goes through ResolveMaterial so that passing null returns the shell to the run-time
    // material.
    if (MeshRenderer* r = shellRenderer_.Get()) r->SetSharedMaterial(ResolveMaterial());
}

void EnergyShield::EnsureShell() {
    if (shell_.Get()) return;
    GameObject* go = gameObject().GetScene().CreateObject(std::string(ShellName));
    go->SetLayer(gameObject().Layer());
    go->transform().SetParent(&transform(), false);
    go->transform().SetLocalPosition(Vec3(0.0f, 0.0f, ShellDepth));
    go->transform().SetLocalScale(Vec3(2.0f * radius_, 2.0f * radius_, 1.0f));
    go->AddComponent<MeshFilter>()->SetSharedMesh(UnitQuad());
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(ResolveMaterial());
    renderer->SetCastShadows(false);
    renderer->SetReceiveShadows(false);
    // Starts hidden because Ripple may build the shell while the shield is down; Raise is what
    // shows it.
    renderer->SetEnabled(false);
    WrappedImages::MarkForWrap(*go);
    shell_ = go;
    shellRenderer_ = renderer;
}

void EnergyShield::SetShellVisible(bool visible) {
    if (MeshRenderer* r = shellRenderer_.Get()) r->SetEnabled(visible);
}

bool EnergyShield::IsWarning() const {
    // A surge of 5 s would give 1.75 s and is capped at 1 s; a pulse of 2 s warns for its last 0.7
    // s.
    return active_ && remaining_ <= std::min(0.35f * total_, WarningTime);
}

void EnergyShield::UpdateVisuals() {
    const float t = Time::GameTime();
    // The sine turns over about five times a second, and the bubble jumps between full and 0.2
    // strength.
    const float visible = IsWarning() ? (std::sin(32.0f * t) > 0.0f ? 1.0f : 0.2f) : 1.0f;
    const float since = t - rippleStart_;
    block_.SetFloat(VisibleId(), visible);
    block_.SetVector(RippleId(),
                     Vec4(rippleCentre_.x, rippleCentre_.y, since, since < rippleDuration ? 1.0f : 0.0f));
    // The block carries this shield's values on its own renderer, so shields sharing a material
    // can blink and ripple apart.
    if (MeshRenderer* r = shellRenderer_.Get()) r->SetPropertyBlock(block_);
}

// ----- raising and dropping -----

bool EnergyShield::ShipDestroyed() const {
    const VoxelSystem::ShipVoxelBody* ship = ship_.Get();
    return ship && ship->IsDestroyed();
}

void EnergyShield::Activate() {
    if (ShipDestroyed()) return;
    Raise(Duration, std::numeric_limits<float>::infinity(), true);
}

bool EnergyShield::ActivatePulse(float duration, float capacity) {
    // Written as a negated test so that a NaN duration is refused too.
    if (!(duration > 0.0f) || ShipDestroyed() || (active_ && surge_)) return false;
    Raise(duration, std::max(capacity, 0.0f), false);
    return true;
}

// A raise replaces time and capacity and never adds to them: a pulse with 1 s left, raised again
// for 3 s, has 3 s. The list entry and the shell are handled only when the shield was down, which
// keeps it in the list once. Events come last, so listeners see the finished state.
void EnergyShield::Raise(float duration, float capacity, bool surge) {
    const bool wasUp = active_;
    ++activations_;
    surge_ = surge;
    remaining_ = total_ = duration;
    capacityLeft_ = capacity;
    if (!wasUp) {
        active_ = true;
        g_active.push_back(this);
        EnsureShell();
        SetShellVisible(true);
        // Puts the last hit far in the past, so an old ripple does not show on a fresh shield.
        rippleStart_ = -100.0f;
    }
    UpdateVisuals();
    OnAnyActivated.Raise(this);
    if (!wasUp) OnAnyRaised.Raise(this);
}

void EnergyShield::Deactivate() {
    // Comes before the early return so that the scoop count is forgotten even when the shield is
    // already down.
    scoopTimes_.clear();
    if (!active_) return;
    active_ = false;
    surge_ = false;
    remaining_ = 0.0f;
    std::erase(g_active, this);
    SetShellVisible(false);
}

// Scoops at 0, 1, 2 and 2.4 s raise a surge. With the last at 2.6 s the first is too old and three
// remain. Scoops during a surge count as well, so four more refresh it.
void EnergyShield::CountScoop(const VoxelSystem::ShipVoxelBody* taker, VoxelSystem::VoxelType type) {
    if (type != VoxelSystem::VoxelType::Energy || !taker || taker != ship_.Get()) return;
    const float t = Time::GameTime();
    scoopTimes_.push_back(t);
    // Runs from the back so that erasing an entry does not shift those still to be checked.
    for (size_t i = scoopTimes_.size(); i-- > 0;)
        if (t - scoopTimes_[i] > SweepWindow) scoopTimes_.erase(scoopTimes_.begin() + static_cast<std::ptrdiff_t>(i));
    if (static_cast<int>(scoopTimes_.size()) >= CubesToTrigger) {
        scoopTimes_.clear();
        Activate();
    }
}

// ----- hits -----

void EnergyShield::Ripple(Vec3 point) {
    ++absorbed_;
    EnsureShell();
    if (GameObject* shell = shell_.Get()) {
        const Transform& st = shell->transform();
        // The hit is moved to the shell's own depth first, so only its place in the disc counts.
        // The quad's rim lies at 0.5 in local units, and doubling brings it to 1, as the shader
        // expects.
        const Vec3 local = st.InverseTransformPoint(Vec3(point.x, point.y, st.Position().z));
        rippleCentre_ = Vec2(local.x, local.y) * 2.0f;
    }
    rippleStart_ = Time::GameTime();
    OnAnyAbsorbed.Raise(this, point);
}

void EnergyShield::Absorb(Vec3 point) { Ripple(point); }

// With 10 left, a hit of 4 leaves 6 and passes nothing; a following hit of 9 drops the shield and
// passes 3. There is no check that the shield is up, so the caller must make sure of it.
float EnergyShield::Absorb(Vec3 point, float damage) {
    Ripple(point);
    if (surge_) return 0.0f;
    if (damage <= capacityLeft_) {
        capacityLeft_ -= damage;
        return 0.0f;
    }
    const float passed = damage - capacityLeft_;
    capacityLeft_ = 0.0f;
    ++collapses_;
    Deactivate();
    return passed;
}

bool EnergyShield::Intersects(Vec2 origin, Vec2 direction, float distance, float shotRadius,
                              float& hitDistance) const {
    hitDistance = 0.0f;
    if (!active_) return false;
    // Centred on the ship object's origin, not its centre of mass.
    const Vec3 centre = transform().Position();
    const Vec2 c = Vec2(centre.x, centre.y) - origin;
    if (glm::dot(c, c) < radius_ * radius_) return true;
    // The point on the path nearest the centre, kept within the distance moved. The direction must
    // have length 1 for this to be a distance.
    const float s = Mathf::Clamp(glm::dot(direction, c), 0.0f, distance);
    const Vec2 off = c - direction * s;
    const float q = glm::dot(off, off);
    const float r = radius_ + shotRadius;
    if (q > r * r) return false;
    // Steps back from the nearest point to the rim widened by the shot's radius. With the centre
    // 10 ahead, radius 3 and shot radius 0.1, a long enough shot meets it at 10 - 3.1 = 6.9.
    hitDistance = std::max(0.0f, s - std::sqrt(r * r - q));
    return true;
}

}  // namespace Tessaron::Dynamics
