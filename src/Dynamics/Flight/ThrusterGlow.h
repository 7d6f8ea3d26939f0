#pragma once
// The glowing exhaust behind every exposed thruster stack of a ship that still has its Core.
// Each plume is a small additive pyramid, a block wide at the stack's outer face and pointing
// out along the exhaust; its length grows with the stack's thrust multiplier and the ship's
// thrust level, and its colour and brightness move from an idle violet to a bright one. The
// level eases toward the flight's ThrustLevel each frame, so a tap of thrust flares and fades
// rather than blinking. Plumes are child objects of the ship, drawn across the arena edges.
#include <string_view>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/MaterialProperties.h"

namespace Tessaron::Engine {
class GameObject;
class Material;
class Mesh;
class MeshRenderer;
class Shader;
class Transform;
}  // namespace Tessaron::Engine
namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class ShipController;

class ThrusterGlow : public Engine::Behaviour {
public:
    static constexpr std::string_view GlowShaderName = "Tessaron/AdditiveGlow";
    static constexpr std::string_view PlumeMeshName = "ThrusterPlume";
    static constexpr std::string_view RuntimeMaterialName = "ThrusterGlow_Runtime";

    struct Plume {
        Engine::Handle<Engine::GameObject> object;
        Engine::Handle<Engine::MeshRenderer> renderer;
        float multiplier = 0.0f;  // the stack's thrust multiplier
        float length = 0.0f;      // the last length applied
    };

    // Scene settings.
    Engine::Handle<Engine::Material> material;  // none: a run-time one is made
    Engine::Color idleColor{0.3f, 0.08f, 0.62f, 1.0f};
    Engine::Color fullColor{0.58f, 0.18f, 1.0f, 1.0f};
    float idleIntensity = 1.4f;
    float fullIntensity = 4.5f;
    float width = 0.95f;               // in voxel sizes
    float idleLength = 0.35f;          // in voxel sizes
    float lengthPerMultiplier = 0.6f;  // in voxel sizes, per unit of multiplier at full thrust
    float rampSpeed = 6.0f;            // level change per second

    // The additive glow that plumes and other glowing bits draw with: _BaseColor scaled by
    // _Intensity, fading toward the tip. Registered once, before the first scene.
    static Engine::Shader* RegisterGlowShader();
    // One pyramid for every plume of the game, made on first use.
    static Engine::Mesh* PlumeMesh();

    ThrusterGlow();
    ~ThrusterGlow() override;

    float LengthFor(float multiplier, float thrustLevel) const;

    int ActivePlumeCount() const { return activeCount; }
    float Level() const { return level; }
    float Width() const { return width; }
    Engine::Color CurrentColor() const { return currentColor; }
    float CurrentIntensity() const { return currentIntensity; }
    // Null outside 0 .. ActivePlumeCount - 1.
    Engine::Transform* GetPlume(int index) const;
    // 0 outside that range.
    float GetPlumeLength(int index) const;
    // The material the first active plume draws with; null while none is active.
    Engine::Material* GlowMaterial() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Rebuild();
    void ApplyLevel();
    Plume& CreatePlume();
    Engine::Material* ResolveMaterial();
    float VoxelSize() const;

    Engine::Handle<VoxelSystem::ShipVoxelBody> ship;
    Engine::Handle<ShipController> controller;
    std::vector<Plume> plumes;
    Engine::MaterialPropertyBlock block;
    Engine::Handle<Engine::Material> runtimeMaterial;
    Engine::EventToken rebuiltToken = 0;
    int activeCount = 0;
    float level = 0.0f;
    bool dirty = true;
    Engine::Color currentColor{0.0f, 0.0f, 0.0f, 0.0f};
    float currentIntensity = 0.0f;
};

}  // namespace Tessaron::Dynamics
