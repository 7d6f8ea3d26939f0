/*
 * Draws glowing lines over a ship's blocks from its Energy blocks to the systems they feed.
 * Whenever the ship's grid is rebuilt, the links and their routes are worked out again and turned
 * into one mesh of strips and round nodes, held by a child object. Between rebuilds the geometry
 * stays as it is, and each frame only sends brightness and activity levels to the shader. The mesh
 * carries the rest in its three uv channels, so the values written during a rebuild and the tests
 * in the fragment source must agree.
 */
#include "Dynamics/Ship/PowerConduits.h"

#include <string>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/ShipWeapons.h"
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

namespace {

// Channel 0 is the place within the quad, and for strips its y is distance along the trace.
// Channel 1 is the kind and the system fed. Channel 2 is the trace's length and, for nodes, their
// fraction of the way along it.
const char* ConduitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
in vec2 aUv0;
in vec2 aUv1;
in vec2 aUv2;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec2 vUv;
out vec2 vKind;
out vec2 vTrace;
void main() {
    gl_Position = uViewProj * (uModel * vec4(aPos, 1.0));
    vUv = aUv0;
    vKind = aUv1;
    vTrace = aUv2;
}
)";

// Strips (kind 0) are brightest along their centre line, nodes (kind 1) are round dots. A
// pulse runs from the Energy end toward the system; conduits to a working thruster or weapon
// brighten while it is in use.
const char* ConduitFragment = R"(#version 330 core
in vec2 vUv;
in vec2 vKind;
in vec2 vTrace;
uniform vec4 _BaseColor;
uniform float _Intensity;
uniform float _PulseDepth;
uniform float _ThrusterActive;
uniform float _WeaponActive;
uniform float uTime;
out vec4 fragColor;
void main() {
    float shape;
    float along;
    if (vKind.x < 0.5) {
        shape = 1.0 - abs(vUv.x * 2.0 - 1.0);
        along = vUv.y / max(vTrace.x, 0.01);
    } else {
        float r = length(vUv * 2.0 - 1.0);
        if (r > 1.0) discard;
        shape = 1.0 - r * r;
        along = vTrace.y;
    }
    float busy = vKind.y > 1.5 ? _WeaponActive : (vKind.y > 0.5 ? _ThrusterActive : 0.0);
    float pulse = 1.0 - _PulseDepth * 0.5 * (1.0 + sin((along - uTime * (0.8 + 1.6 * busy)) * 6.2831853));
    float light = _Intensity * shape * pulse * (1.0 + busy);
    fragColor = vec4(_BaseColor.rgb * light, _BaseColor.a * clamp(shape, 0.0, 1.0));
}
)";

int Id(const char* name) { return PropertyToId(name); }

void RegisterConduitShaderBeforeScene() { PowerConduits::RegisterConduitShader(); }

}  // namespace

TESSARON_BEFORE_SCENE(RegisterConduitShaderBeforeScene);

Shader* PowerConduits::RegisterConduitShader() {
    if (Shader* existing = Shader::Find(ConduitShaderName)) return existing;
    ShaderDesc d;
    d.name = std::string(ConduitShaderName);
    d.vertexSource = ConduitVertex;
    d.fragmentSource = ConduitFragment;
    d.blend = BlendMode::Additive;
    // Strip quads and node quads list their corners in opposite turning directions, so culling
    // either side would make one of the two kinds vanish.
    d.cull = CullMode::Off;
    d.depthWrite = false;
    d.queue = RenderQueue::Transparent;
    // A _PulseDepth of 0.7 lets the pulse swing the light between 1 and 0.3 of its full value.
    d.properties = {
        {"_BaseColor", PropertyType::Color, Vec4(1.0f, 0.85f, 0.25f, 1.0f), false},
        {"_Intensity", PropertyType::Float, Vec4(1.5f, 0.0f, 0.0f, 0.0f), false},
        {"_PulseDepth", PropertyType::Float, Vec4(0.7f, 0.0f, 0.0f, 0.0f), false},
        {"_ThrusterActive", PropertyType::Float, Vec4(0.0f), false},
        {"_WeaponActive", PropertyType::Float, Vec4(0.0f), false},
    };
    return Shader::Register(std::move(d));
}

PowerConduits::PowerConduits() = default;
PowerConduits::~PowerConduits() = default;

Mesh* PowerConduits::LineMesh() const { return mesh.Get(); }
MeshRenderer* PowerConduits::LineRenderer() const { return renderer.Get(); }

void PowerConduits::Awake() {
    ship = GetComponent<VoxelSystem::ShipVoxelBody>();
    power = GetComponent<ShipPower>();
    block.Clear();
}

// A grid built before this was enabled has already sent its event, so it is drawn at once;
// otherwise the first event does it. Without a ship body nothing is subscribed or drawn.
void PowerConduits::OnEnable() {
    VoxelSystem::ShipVoxelBody* s = ship.Get();
    if (!s) return;
    rebuiltToken = s->OnGridRebuilt.Subscribe([this] { Rebuild(); }, this);
    if (s->Grid()) Rebuild();
}

void PowerConduits::OnDisable() {
    // The subscribed callback holds a bare this, so it must not stay on the ship's event while
    // this component is off or gone.
    if (VoxelSystem::ShipVoxelBody* s = ship.Get()) s->OnGridRebuilt.Unsubscribe(&rebuiltToken);
    rebuiltToken = 0;
}

// Destroys only what was created here. A material assigned through the material field belongs to
// whoever set it and is left alone.
void PowerConduits::OnDestroy() {
    if (Mesh* m = mesh.Get()) Object::Destroy(m);
    mesh.Reset();
    if (Material* m = runtimeMaterial.Get()) Object::Destroy(m);
    runtimeMaterial.Reset();
}

// An assigned material wins, then the one made earlier, then a new one from the conduit shader or,
// failing that, the unlit shader. Null when neither shader is found.
Material* PowerConduits::ResolveMaterial() {
    if (Material* m = material.Get()) return m;
    if (Material* m = runtimeMaterial.Get()) return m;
    Shader* shader = Shader::FindFirst({ConduitShaderName, Shader::Unlit});
    if (!shader) return nullptr;
    Material* m = Material::Create(shader, std::string(RuntimeMaterialName));
    runtimeMaterial = m;
    return m;
}

void PowerConduits::EnsureVisual() {
    if (visual.Get() && mesh.Get() && renderer.Get()) return;
    GameObject* go = gameObject().GetScene().CreateObject(std::string(VisualName));
    go->SetLayer(gameObject().Layer());
    // The mesh corners come from CellToLocal, in the ship's own space, so the object has to hang
    // under the ship to follow it.
    go->transform().SetParent(&transform(), false);
    Mesh* m = Mesh::Create(std::string(MeshName));
    m->MarkDynamic();
    go->AddComponent<MeshFilter>()->SetSharedMesh(m);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(ResolveMaterial());
    r->SetCastShadows(false);
    r->SetReceiveShadows(false);
    WrappedImages::MarkForWrap(*go);
    visual = go;
    mesh = m;
    renderer = r;
}

// Corners go round the quad in order. The four vertex arrays must grow together, because one index
// reads all of them. The second quad starts at 4 and adds 4, 5, 6 and 4, 6, 7.
void PowerConduits::AddQuad(const Vec3 (&corners)[4], const Vec2 (&uv)[4], Vec2 kindSystem, Vec2 info) {
    const int first = static_cast<int>(vertices.size());
    for (int k = 0; k < 4; ++k) {
        vertices.push_back(corners[k]);
        uvs.push_back(uv[k]);
        kinds.push_back(kindSystem);
        traceInfo.push_back(info);
    }
    indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void PowerConduits::Rebuild() {
    VoxelSystem::ShipVoxelBody* s = ship.Get();
    const VoxelSystem::VoxelGrid* grid = s ? s->Grid() : nullptr;
    if (!grid) return;
    // Must come before the upload at the end, which uses the mesh and renderer without testing
    // them.
    EnsureVisual();

    // Routing works from the links that the assignment leaves, so the two calls cannot change
    // places.
    router.Assign(grid, links);
    traceRouter.Route(grid, links, traces);

    vertices.clear();
    uvs.clear();
    kinds.clear();
    traceInfo.clear();
    indices.clear();
    nodeCount = 0;
    // In front of the block faces (smaller z is toward the viewer); nodes a hair nearer still.
    const float h = s->VoxelSize() * 0.5f + lift;
    const float lineZ = -h;
    const float nodeZ = -h - 0.001f;
    const float hw = width * 0.5f;

    std::vector<Vec3> points;
    for (const VoxelSystem::PowerTrace& trace : traces) {
        const VoxelSystem::VoxelType target = grid->TypeAt(trace.link.systemCell);
        // These codes pair with the fragment's cuts at 0.5 and 1.5. Systems with code 0 are drawn
        // but never brighten with use.
        const float system = target == VoxelSystem::VoxelType::Thruster ? 1.0f : (target == VoxelSystem::VoxelType::Weapon ? 2.0f : 0.0f);

        points.clear();
        for (const Vec3i& c : trace.corners) points.push_back(s->CellToLocal(c));
        float total = 0.0f;
        for (size_t k = 1; k < points.size(); ++k) total += glm::length(points[k] - points[k - 1]);
        // The floor keeps the division for the nodes finite when a trace has a single corner or
        // all its corners coincide.
        const float length = std::max(total, 0.01f);

        float d = 0.0f;
        for (size_t k = 1; k < points.size(); ++k) {
            const Vec2 p(points[k - 1].x, points[k - 1].y);
            const Vec2 q(points[k].x, points[k].y);
            const float len = glm::length(q - p);
            // Two equal corners have no direction; pointing up instead avoids dividing by zero and
            // gives a small square.
            const Vec2 dir = len <= 0.00001f ? Vec2(0.0f, 1.0f) : (q - p) / len;
            const Vec2 n(-dir.y, dir.x);
            // The strip runs half a width past both corners so bends close without gaps.
            const Vec2 a = p - hw * dir - hw * n, b = p - hw * dir + hw * n;
            const Vec2 c = q + hw * dir + hw * n, e = q + hw * dir - hw * n;
            const Vec3 quad[4] = {Vec3(a, lineZ), Vec3(b, lineZ), Vec3(c, lineZ), Vec3(e, lineZ)};
            // The distance coordinate is stretched along with the strip, so the pulse crosses a
            // bend without a jump. With width 0.2 and a bend at distance 3, the first strip ends
            // at 3.1 and the next begins at 2.9, and both read 3 at the corner itself.
            const Vec2 uv[4] = {Vec2(0.0f, d - hw), Vec2(1.0f, d - hw), Vec2(1.0f, d + len + hw),
                                Vec2(0.0f, d + len + hw)};
            AddQuad(quad, uv, Vec2(0.0f, system), Vec2(length, 0.0f));
            d += len;
        }

        float along = 0.0f;
        for (size_t k = 0; k < points.size(); ++k) {
            if (k > 0) along += glm::length(points[k] - points[k - 1]);
            // The first corner is the Energy end and the last is the system. A trace of one corner
            // gets only the source node.
            const float scale = k == 0                                        ? sourceNodeScale
                                : (k + 1 == points.size() && points.size() >= 2) ? sinkNodeScale
                                                                                  : bendNodeScale;
            const float half = scale * width * 0.5f;
            const float x = points[k].x, y = points[k].y;
            const Vec3 quad[4] = {Vec3(x - half, y - half, nodeZ), Vec3(x + half, y - half, nodeZ),
                                  Vec3(x + half, y + half, nodeZ), Vec3(x - half, y + half, nodeZ)};
            const Vec2 uv[4] = {Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(1.0f, 1.0f), Vec2(0.0f, 1.0f)};
            // All four corners carry the same fraction, so a dot pulses as a whole. On a trace
            // through (0, 0), (3, 0) and (3, 1) the bend's node gets 3 / 4 = 0.75.
            AddQuad(quad, uv, Vec2(1.0f, system), Vec2(length, along / length));
            ++nodeCount;
        }
    }

    Mesh* m = mesh.Get();
    m->Clear();
    m->SetVertices(vertices);
    m->SetUv(0, uvs);
    m->SetUv(1, kinds);
    m->SetUv(2, traceInfo);
    m->SetTriangles(indices, 0, false);
    m->RecalculateBounds();
    renderer.Get()->SetEnabled(!links.empty());
    lastRatio = -1.0f;
}

void PowerConduits::Update() {
    if (!visual.Get() || !renderer.Get()) return;
    // Looked up again each frame while absent, so parts added to the ship after Awake are still
    // found.
    if (!power.Get()) power = GetComponent<ShipPower>();
    if (!controller.Get()) controller = GetComponent<ShipController>();
    if (!weapons.Get()) weapons = GetComponent<ShipWeapons>();

    const ShipPower* p = power.Get();
    // A ship without a power component counts as fully powered.
    const float ratio = p ? p->PowerRatio() : 1.0f;
    const VoxelSystem::ShipVoxelBody* s = ship.Get();
    const bool alive = s && !s->IsDestroyed();
    const ShipController* c = controller.Get();

    float thrustTarget = 0.0f;
    float fireTarget = 0.0f;
    // With no controller, no power or a destroyed ship both targets stay at zero, and the levels
    // below fade out instead of cutting off.
    if (c && ratio > 0.0f && alive) {
        const ShipInput& input = c->CurrentInput();
        if (input.thrust > 0.05f) thrustTarget = Mathf::Clamp01(input.thrust);
        const ShipWeapons* w = weapons.Get();
        // Holding fire lights the weapon conduits even between shots, but not while the weapons
        // are starved.
        if (input.fire && !(w && w->IsStarved())) fireTarget = 1.0f;
    }
    // Eight units a second takes a level from 0 to 1 in an eighth of a second, whatever the frame
    // rate.
    const float step = 8.0f * Time::DeltaTime();
    thrusterActive = Mathf::MoveTowards(thrusterActive, thrustTarget, step);
    weaponActive = Mathf::MoveTowards(weaponActive, fireTarget, step);

    // Brightness runs from the starved share at no power up to full intensity. With a starved
    // share of 0.25, half power gives 0.25 + 0.75 * 0.5 = 0.625 of it; a ratio above 1 adds
    // nothing.
    currentIntensity = intensity * (starvedBrightness + (1.0f - starvedBrightness) * Mathf::Clamp01(ratio));
    lastRatio = ratio;

    // Names are turned into ids once: a lookup by name every frame per ship adds up.
    static const int baseColorId = Id("_BaseColor"), intensityId = Id("_Intensity"), pulseDepthId = Id("_PulseDepth"),
                     thrusterActiveId = Id("_ThrusterActive"), weaponActiveId = Id("_WeaponActive");
    // The values go into this renderer's property block and not into the material, which several
    // ships may share.
    block.SetColor(baseColorId, color);
    block.SetFloat(intensityId, currentIntensity);
    block.SetFloat(pulseDepthId, pulseDepth);
    block.SetFloat(thrusterActiveId, thrusterActive);
    block.SetFloat(weaponActiveId, weaponActive);
    renderer.Get()->SetPropertyBlock(block);
}

}  // namespace Tessaron::Dynamics
