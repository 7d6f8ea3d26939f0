#pragma once
// Lets a ship's power blocks show what they do: Energy blocks show the pool's fill (dimming
// and, when nearly empty, flickering), thruster and weapon blocks glow with thrust and fire.
// Each ship gets its own copies of those three block materials so one ship's glow never
// lights another's. Display only.
#include <string_view>

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {
class Material;
}
namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class ShipController;
class ShipPower;
class ShipWeapons;

class PowerGlow : public Engine::Behaviour {
public:
    static constexpr std::string_view EnergyCellShaderName = "Tessaron/EnergyCell";
    static constexpr std::string_view EnergyCellMaterialName = "Voxel_Energy_Cell";

    // Scene settings.
    float energyEmptyBrightness = 0.12f;
    float idleGlow = 0.25f;
    float activeGlow = 1.7f;
    float lowPoolFlicker = 0.18f;  // pool share below which the Energy blocks flicker

    static float EnergyBrightness(float fill, float emptyBrightness);

    PowerGlow();
    ~PowerGlow() override;

    float EnergyFill() const { return shownFill; }
    float ThrusterGlow() const { return thrustLevel; }
    float WeaponGlow() const { return fireLevel; }
    Engine::Material* EnergyMaterial() const { return energyMaterial.Get(); }
    Engine::Material* ThrusterMaterial() const { return thrusterMaterial.Get(); }
    Engine::Material* WeaponMaterial() const { return weaponMaterial.Get(); }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void SetUp();
    float Lit(float level) const;
    float EnergyEmission() const;
    static void Paint(Engine::Material* material, Engine::Color role, float brightness, float emission);

    Engine::Handle<VoxelSystem::ShipVoxelBody> ship;
    Engine::Handle<ShipPower> power;
    Engine::Handle<ShipController> controller;
    Engine::Handle<ShipWeapons> weapons;
    Engine::Handle<Engine::Material> energyMaterial;
    Engine::Handle<Engine::Material> thrusterMaterial;
    Engine::Handle<Engine::Material> weaponMaterial;
    float thrustLevel = 0.0f;
    float fireLevel = 0.0f;
    float shownFill = 1.0f;
    bool setUpDone = false;
    bool energyIsCell = false;
};

}  // namespace Tessaron::Dynamics
