#pragma once
// Glowing conduits drawn over a ship's hull from each Energy block to the thruster and weapon
// blocks it feeds: one mesh of flat strips and corner nodes, rebuilt whenever the grid
// changes. Every frame the conduit material hears the power ratio and the eased thrust and
// fire activity, so a starved ship's conduits dim and active systems light up. Display only.
#include <string_view>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/MaterialProperties.h"
#include "VoxelSystem/PowerBudget.h"
#include "VoxelSystem/PowerTrace.h"

namespace Tessaron::Engine {
class GameObject;
class Material;
class Mesh;
class MeshRenderer;
class Shader;
}  // namespace Tessaron::Engine
namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class ShipController;
class ShipPower;
class ShipWeapons;

class PowerConduits : public Engine::Behaviour {
public:
    static constexpr std::string_view ConduitShaderName = "Tessaron/Conduit";
    static constexpr std::string_view RuntimeMaterialName = "PowerConduit_Runtime";
    static constexpr std::string_view VisualName = "PowerConduits";
    static constexpr std::string_view MeshName = "PowerConduitMesh";

    // Scene settings.
    Engine::Handle<Engine::Material> material;  // none: a run-time one is made
    Engine::Color color{1.0f, 0.85f, 0.25f, 1.0f};
    float width = 0.07f;
    float intensity = 1.5f;
    float starvedBrightness = 0.3f;  // share of intensity left at power ratio 0
    float lift = 0.02f;              // in front of the block faces
    float pulseDepth = 0.7f;
    float sourceNodeScale = 3.6f;  // node sizes, in conduit widths
    float sinkNodeScale = 2.8f;
    float bendNodeScale = 1.9f;

    // Strips and nodes: uv0 the surface coordinate, uv1 (kind, system), uv2 (trace length,
    // position along it). Registered once, before the first scene.
    static Engine::Shader* RegisterConduitShader();

    PowerConduits();
    ~PowerConduits() override;

    int LinkCount() const { return static_cast<int>(links.size()); }
    const std::vector<VoxelSystem::PowerLink>& Links() const { return links; }
    const std::vector<VoxelSystem::PowerTrace>& Traces() const { return traces; }
    int NodeCount() const { return nodeCount; }
    Engine::Mesh* LineMesh() const;
    Engine::MeshRenderer* LineRenderer() const;
    float CurrentIntensity() const { return currentIntensity; }
    float ThrusterActivity() const { return thrusterActive; }
    float WeaponActivity() const { return weaponActive; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Rebuild();
    void EnsureVisual();
    Engine::Material* ResolveMaterial();
    void AddQuad(const Engine::Vec3 (&corners)[4], const Engine::Vec2 (&uv)[4], Engine::Vec2 kindSystem,
                 Engine::Vec2 traceInfo);

    VoxelSystem::PowerRouter router;
    VoxelSystem::PowerTraceRouter traceRouter;
    std::vector<VoxelSystem::PowerLink> links;
    std::vector<VoxelSystem::PowerTrace> traces;
    std::vector<Engine::Vec3> vertices;
    std::vector<Engine::Vec2> uvs;
    std::vector<Engine::Vec2> kinds;
    std::vector<Engine::Vec2> traceInfo;
    std::vector<int> indices;

    Engine::Handle<VoxelSystem::ShipVoxelBody> ship;
    Engine::Handle<ShipPower> power;
    Engine::Handle<ShipController> controller;
    Engine::Handle<ShipWeapons> weapons;
    Engine::Handle<Engine::GameObject> visual;
    Engine::Handle<Engine::MeshRenderer> renderer;
    Engine::Handle<Engine::Mesh> mesh;
    Engine::MaterialPropertyBlock block;
    Engine::Handle<Engine::Material> runtimeMaterial;
    Engine::EventToken rebuiltToken = 0;
    float lastRatio = -1.0f;  // -1: nothing shown yet
    float thrusterActive = 0.0f;
    float weaponActive = 0.0f;
    int nodeCount = 0;
    float currentIntensity = 0.0f;
};

}  // namespace Tessaron::Dynamics
