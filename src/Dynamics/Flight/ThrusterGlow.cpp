/*
 * Shows a flame pyramid on each exposed thruster stack and drives its look from the controller's
 * thrust level. A grid rebuild leads to Rebuild, which takes plumes from a pool, places them on
 * the stacks and hides the rest. Update moves a smoothed level toward the target, and ApplyLevel
 * turns that level into colour, intensity and length. The first activeCount entries of the pool
 * are the ones in use, and the plume getters answer only for those. The mesh is shared by all
 * ships, while the fallback material belongs to one component.
 */
#include "Dynamics/Flight/ThrusterGlow.h"

#include <array>
#include <cmath>
#include <string>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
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
#include "VoxelSystem/PowerBudget.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {

// Brightest at the nozzle, dying out toward the tip, so the pyramid reads as a flame rather
// than a solid wedge. Added onto what is behind; values above 1 saturate into glow.
const char* GlowFragment = R"(#version 330 core
in vec2 vUv;
uniform vec4 _BaseColor;
uniform float _Intensity;
out vec4 fragColor;
void main() {
    float fade = clamp(1.0 - vUv.y, 0.0, 1.0);
    fade *= fade;
    fragColor = vec4(_BaseColor.rgb * _Intensity, _BaseColor.a * fade);
}
)";

// One mesh serves every plume of every ship; size and length come from each plume's own scale.
Handle<Mesh> g_plumeMesh;

int BaseColorId() {
    static const int id = PropertyToId("_BaseColor");
    return id;
}
int IntensityId() {
    static const int id = PropertyToId("_Intensity");
    return id;
}

// Runs before the scene through the hook below: the shader is registered by then, and the emptied
// handle makes the next PlumeMesh call build a new mesh.
void ResetThrusterGlowStatics() {
    ThrusterGlow::RegisterGlowShader();
    g_plumeMesh.Reset();
}

// Local +y onto the exhaust direction: about z in the play plane, about x for the depth axis.
Quat PlumeRotation(Vec3i axis) {
    // The depth axis needs its own case, since x and y are both 0 there and atan2 would give no
    // useful angle. In the plane, axis (1, 0, 0) gives -90 degrees, which turns +y onto +x.
    if (axis.z != 0) return glm::angleAxis(axis.z > 0 ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f, Vec3(1, 0, 0));
    return glm::angleAxis(std::atan2(-static_cast<float>(axis.x), static_cast<float>(axis.y)), Vec3(0, 0, 1));
}

}  // namespace

TESSARON_BEFORE_SCENE(ResetThrusterGlowStatics);

// ----- shared assets -----

Shader* ThrusterGlow::RegisterGlowShader() {
    // Returning the registered shader first makes repeated calls harmless.
    if (Shader* existing = Shader::Find(GlowShaderName)) return existing;
    ShaderDesc d = EffectShaderDesc(std::string(GlowShaderName), GlowFragment, BlendMode::Additive);
    d.properties = {
        {"_BaseColor", PropertyType::Color, Vec4(1.0f), false},
        {"_Intensity", PropertyType::Float, Vec4(1.0f, 0.0f, 0.0f, 0.0f), false},
    };
    return Shader::Register(std::move(d));
}

// Builds a pyramid one unit wide and one unit high with its base at the origin and open, so a
// plume's local scale is directly its width and length and it grows away from the nozzle.
Mesh* ThrusterGlow::PlumeMesh() {
    if (Mesh* m = g_plumeMesh.Get()) return m;
    const Vec3 apex(0.0f, 1.0f, 0.0f);
    const std::array<Vec3, 4> corners{Vec3(-0.5f, 0.0f, -0.5f), Vec3(0.5f, 0.0f, -0.5f), Vec3(0.5f, 0.0f, 0.5f),
                                      Vec3(-0.5f, 0.0f, 0.5f)};
    std::vector<Vec3> vertices;
    std::vector<Vec2> uv;
    std::vector<int> triangles;
    for (size_t k = 0; k < 4; ++k) {
        const int first = static_cast<int>(vertices.size());
        // Each side has its own three vertices, twelve in all, so the recalculated normals stay
        // flat per side and each side gets its own uv. The v coordinate runs from 0 at the base to
        // 1 at the apex, which the shader's fade relies on.
        vertices.insert(vertices.end(), {corners[k], apex, corners[(k + 1) % 4]});
        uv.insert(uv.end(), {Vec2(0.0f, 0.0f), Vec2(0.5f, 1.0f), Vec2(1.0f, 0.0f)});
        triangles.insert(triangles.end(), {first, first + 1, first + 2});
    }
    Mesh* m = Mesh::Create(std::string(PlumeMeshName));
    m->SetVertices(vertices);
    m->SetUv(0, uv);
    m->SetTriangles(triangles, 0);
    m->RecalculateNormals();
    m->RecalculateBounds();
    g_plumeMesh = m;
    return m;
}

// ----- lifecycle -----

ThrusterGlow::ThrusterGlow() = default;
ThrusterGlow::~ThrusterGlow() = default;

void ThrusterGlow::Awake() {
    ship = GetComponent<VoxelSystem::ShipVoxelBody>();
    controller = GetComponent<ShipController>();
    block.Clear();
}

void ThrusterGlow::OnEnable() {
    VoxelSystem::ShipVoxelBody* s = ship.Get();
    if (!s) return;
    rebuiltToken = s->OnGridRebuilt.Subscribe([this] { Rebuild(); }, this);
    // A grid that already exists may have sent its event before this subscription, so the plumes
    // are built at once.
    if (s->Grid()) Rebuild();
}

void ThrusterGlow::OnDisable() {
    if (VoxelSystem::ShipVoxelBody* s = ship.Get()) s->OnGridRebuilt.Unsubscribe(&rebuiltToken);
    rebuiltToken = 0;
}

void ThrusterGlow::OnDestroy() {
    // Only the material created here is destroyed; one assigned through the material field is left
    // alone.
    if (Material* m = runtimeMaterial.Get()) Object::Destroy(m);
    runtimeMaterial.Reset();
}

// ----- properties -----

float ThrusterGlow::VoxelSize() const {
    const VoxelSystem::ShipVoxelBody* s = ship.Get();
    return s ? s->VoxelSize() : 0.5f;
}

// The clamp keeps an overcharged ship's flames at their full-thrust length. At multiplier 2 and
// level 0.5 the part added to idleLength is 2 x 0.5 = 1 times lengthPerMultiplier, all scaled by
// the voxel size.
float ThrusterGlow::LengthFor(float multiplier, float thrustLevel) const {
    return VoxelSize() * (idleLength + lengthPerMultiplier * multiplier * Mathf::Clamp01(thrustLevel));
}

Transform* ThrusterGlow::GetPlume(int index) const {
    // Entries from activeCount on are hidden spares, so they count as out of range.
    if (index < 0 || index >= activeCount) return nullptr;
    GameObject* go = plumes[static_cast<size_t>(index)].object.Get();
    return go ? &go->transform() : nullptr;
}

float ThrusterGlow::GetPlumeLength(int index) const {
    if (index < 0 || index >= activeCount) return 0.0f;
    return plumes[static_cast<size_t>(index)].length;
}

Material* ThrusterGlow::GlowMaterial() const {
    if (activeCount <= 0) return nullptr;
    const MeshRenderer* r = plumes[0].renderer.Get();
    return r ? r->SharedMaterial() : nullptr;
}

// ----- plumes -----

Material* ThrusterGlow::ResolveMaterial() {
    // An assigned material wins, then the one made earlier; only when both are empty is a new one
    // created. The result is null when no shader is found.
    if (Material* m = material.Get()) return m;
    if (Material* m = runtimeMaterial.Get()) return m;
    Shader* shader = Shader::FindFirst({GlowShaderName, Shader::Unlit});
    if (!shader) return nullptr;
    Material* m = Material::Create(shader, std::string(RuntimeMaterialName));
    m->SetColor(BaseColorId(), fullColor);
    runtimeMaterial = m;
    return m;
}

ThrusterGlow::Plume& ThrusterGlow::CreatePlume() {
    GameObject* go = gameObject().GetScene().CreateObject("ThrusterGlow");
    go->SetLayer(gameObject().Layer());
    go->transform().SetParent(&transform(), false);
    auto* filter = go->AddComponent<MeshFilter>();
    filter->SetSharedMesh(PlumeMesh());
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(ResolveMaterial());
    renderer->SetCastShadows(false);
    renderer->SetReceiveShadows(false);
    WrappedImages::MarkForWrap(*go);
    Plume plume;
    plume.object = go;
    plume.renderer = renderer;
    plumes.push_back(plume);
    // The reference lasts only until the next push_back, which may move the vector's storage.
    // Rebuild uses it within one pass of its loop.
    return plumes.back();
}

void ThrusterGlow::Rebuild() {
    VoxelSystem::ShipVoxelBody* s = ship.Get();
    const VoxelSystem::VoxelGrid* grid = s ? s->Grid() : nullptr;
    if (!grid) return;
    // A ship without its Core has no power to burn: every plume goes out.
    const bool hasCore = VoxelSystem::PowerBudget::HasCore(*grid);
    // Slots are handed out again from the front, so plume i may belong to a different stack after
    // a rebuild.
    activeCount = 0;
    if (hasCore) {
        const float half = s->VoxelSize() * 0.5f;
        for (const VoxelSystem::ThrusterStack& stack : grid->ThrusterStacks()) {
            if (!stack.exposed) continue;
            Plume* plume = static_cast<size_t>(activeCount) < plumes.size()
                               ? &plumes[static_cast<size_t>(activeCount)]
                               : &CreatePlume();
            GameObject* go = plume->object.Get();
            if (!go) continue;
            plume->multiplier = stack.multiplier;
            // The middle of the stack's outer face.
            go->transform().SetLocalPosition(s->CellToLocal(stack.outermostCell) + Vec3(stack.axis) * half);
            go->transform().SetLocalRotation(PlumeRotation(stack.axis));
            if (!go->ActiveSelf()) go->SetActive(true);
            ++activeCount;
        }
    }
    // With five plumes in the pool and three exposed stacks, the last two are switched off and
    // kept for a later rebuild.
    for (size_t i = static_cast<size_t>(activeCount); i < plumes.size(); ++i)
        if (GameObject* go = plumes[i].object.Get()) go->SetActive(false);
    dirty = true;
    // Applied here rather than left to Update, so newly placed plumes have their length and colour
    // at once, even when the level is steady.
    ApplyLevel();
}

void ThrusterGlow::Update() {
    const ShipController* c = controller.Get();
    const float target = c ? c->ThrustLevel() : 0.0f;
    const float next = Mathf::MoveTowards(level, target, rampSpeed * Time::DeltaTime());
    // A steady level costs no renderer updates; dirty forces one through regardless.
    if (!dirty && Mathf::Approximately(next, level)) return;
    level = next;
    ApplyLevel();
}

void ThrusterGlow::ApplyLevel() {
    dirty = false;
    // An overcharged ship's level runs above 1, but the look stops at full thrust.
    const float t = Mathf::Clamp01(level);
    currentColor = idleColor + (fullColor - idleColor) * t;
    currentIntensity = idleIntensity + (fullIntensity - idleIntensity) * t;
    // One property block carries the look to all plumes, so the shared material itself is never
    // changed by the level.
    block.SetColor(BaseColorId(), currentColor);
    block.SetFloat(IntensityId(), currentIntensity);
    const float size = VoxelSize();
    for (int i = 0; i < activeCount; ++i) {
        Plume& plume = plumes[static_cast<size_t>(i)];
        // The unclamped level can go in because LengthFor clamps it itself.
        plume.length = LengthFor(plume.multiplier, level);
        if (GameObject* go = plume.object.Get())
            go->transform().SetLocalScale(Vec3(size * width, plume.length, size * width));
        if (MeshRenderer* r = plume.renderer.Get()) r->SetPropertyBlock(block);
    }
}

}  // namespace Tessaron::Dynamics
