#pragma once
// The disc shield around a ship. It comes up two ways: an energy surge (the ship scoops its
// fourth Energy cube inside a short window) holds it up for Duration with unlimited capacity;
// a pulse (the shield button, the Aegis special) holds it up for a given time soaking at most
// a given damage. While up, shots stop at its rim, blasts are soaked first, the planet
// deflects the ship and the atmosphere leaves its blocks alone.
//
// It is drawn as a flat quad just behind the ship's plane; the shell shader shows a ripple
// where the last hit landed and blinks the bubble in the last moments before it drops.
#include <limits>
#include <string_view>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/MaterialProperties.h"
#include "VoxelSystem/VoxelTypes.h"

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

class EnergyShield : public Engine::Behaviour {
public:
    static constexpr int CubesToTrigger = 4;
    static constexpr float SweepWindow = 2.5f;  // seconds the scooped Energy cubes must fall in
    static constexpr float Duration = 5.0f;     // seconds of a surge
    static constexpr float WarningTime = 1.0f;  // longest warning blink, seconds
    static constexpr std::string_view ShaderName = "Tessaron/Shield";
    static constexpr std::string_view RuntimeMaterialName = "EnergyShield_Runtime";
    static constexpr std::string_view ShellName = "EnergyShield";
    // The shell sits this far behind the ship's plane so it never cuts through the blocks.
    static constexpr float ShellDepth = -0.4f;

    // Scene settings.
    Engine::Handle<Engine::Material> material;  // none: a run-time one is made
    float margin = 0.6f;                        // radius beyond the grid's half diagonal
    float rippleDuration = 0.9f;                // seconds a hit ripple shows

    // Every raise, new or refreshing, after the visuals are updated.
    static Engine::Event<EnergyShield*> OnAnyActivated;
    // Only when the shield was down, after OnAnyActivated.
    static Engine::Event<EnergyShield*> OnAnyRaised;
    // Every hit shown (world point), before the capacity is checked.
    static Engine::Event<EnergyShield*, Engine::Vec3> OnAnyAbsorbed;

    // The shields that are up, in the order they came up.
    static const std::vector<EnergyShield*>& Active();
    // Drops every raised shield, the last raised first.
    static void DeactivateAll();
    static void ResetStatics();
    // Registers the shell shader unless one of that name exists; returns the one found.
    static Engine::Shader* RegisterShader();

    // Energy surge: up for Duration with unlimited capacity, overriding a pulse that is up;
    // nothing on a destroyed ship.
    void Activate();
    // Up for `duration` seconds soaking at most `capacity` (negative counts as 0). Refused
    // (false) for a duration of 0 or less, on a destroyed ship, or while a surge is up; a
    // pulse that is up is refreshed.
    bool ActivatePulse(float duration, float capacity);
    // Forgets the scooped Energy cubes counted so far and drops the shield when it is up.
    void Deactivate();

    // A hit that does no damage: the ripple only.
    void Absorb(Engine::Vec3 point);
    // A hit of `damage` at a world point on a raised shield: returns what passes through.
    // A surge passes nothing; a pulse passes nothing while the hit fits in what it has left
    // (an exact fit included), otherwise it collapses and passes the overflow.
    float Absorb(Engine::Vec3 point, float damage);

    // Whether a shot of `shotRadius` moving `distance` along the planar unit `direction` from
    // `origin` meets the raised shield, and how far along (0 from inside it).
    bool Intersects(Engine::Vec2 origin, Engine::Vec2 direction, float distance, float shotRadius,
                    float& hitDistance) const;

    // Stores the material and, once the shell exists, draws it with it (or the run-time one).
    void SetMaterial(Engine::Material* m);

    bool IsActive() const { return active_; }
    bool IsSurge() const { return surge_; }
    // Up and inside the last min(0.35 x the raise's time, WarningTime) seconds.
    bool IsWarning() const;
    float Remaining() const { return remaining_; }
    float Radius() const { return radius_; }
    float CapacityLeft() const { return active_ ? capacityLeft_ : 0.0f; }
    int Absorbed() const { return absorbed_; }
    int Activations() const { return activations_; }
    int Collapses() const { return collapses_; }
    VoxelSystem::ShipVoxelBody* Ship() const { return ship_.Get(); }
    Engine::MeshRenderer* ShellRenderer() const { return shellRenderer_.Get(); }
    // The last hit in shell coordinates, the rim at length 1.
    Engine::Vec2 RippleCentre() const { return rippleCentre_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void Update() override;

private:
    // A scooped cube: an Energy cube taken by this shield's own ship counts toward a surge
    // (wherever the cube came from); CubesToTrigger of them inside SweepWindow raise it.
    void CountScoop(const VoxelSystem::ShipVoxelBody* taker, VoxelSystem::VoxelType type);
    void Raise(float duration, float capacity, bool surge);
    bool ShipDestroyed() const;
    void RecomputeRadius();
    void EnsureShell();
    void SetShellVisible(bool visible);
    void UpdateVisuals();
    void Ripple(Engine::Vec3 point);
    Engine::Material* ResolveMaterial();

    Engine::Handle<VoxelSystem::ShipVoxelBody> ship_;
    Engine::Handle<Engine::GameObject> shell_;
    Engine::Handle<Engine::MeshRenderer> shellRenderer_;
    Engine::Handle<Engine::Material> runtimeMaterial_;
    Engine::MaterialPropertyBlock block_;
    std::vector<float> scoopTimes_;  // game times of this ship's recent Energy scoops
    Engine::Vec2 rippleCentre_{0.0f};
    float rippleStart_ = -100.0f;
    bool active_ = false;
    bool surge_ = false;
    float remaining_ = 0.0f;
    float total_ = Duration;
    float capacityLeft_ = std::numeric_limits<float>::infinity();
    int absorbed_ = 0;
    int activations_ = 0;
    int collapses_ = 0;
    float radius_ = 1.0f;
    Engine::EventToken rebuiltToken_ = 0;
    Engine::EventToken scoopToken_ = 0;
};

}  // namespace Tessaron::Dynamics
