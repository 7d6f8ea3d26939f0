/*
 * Each frame turns the pool's fill, the power ratio and the pilot's input into eased levels and
 * writes them into the ship's block materials. Update waits for a grid, then calls SetUp once to
 * give this ship materials of its own; those handles are what Paint writes to afterwards and what
 * OnDestroy destroys. SetUp also fixes which of two paths the Energy blocks take: a cell shader
 * driven by one fill number, or a plain copy painted through base colour and emission.
 */
#include "Dynamics/Ship/PowerGlow.h"

#include <cmath>
#include <string>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Shader.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Dynamics {

using namespace Engine;
using VoxelSystem::VoxelType;

namespace {

// A copy of the ship's current material of a kind, set as its own, so the glow stays on
// this ship. Null when the kind has no material.
Material* OwnCopy(VoxelSystem::ShipVoxelBody& ship, VoxelType type) {
    Material* current = ship.MaterialOf(type);
    if (!current) return nullptr;
    Material* copy = Material::Copy(*current, current->Name() + "_Ship");
    // Paint only sets the emission colour, so the keyword is switched on here, once per copy.
    copy->EnableKeyword("_EMISSION");
    ship.SetTypeMaterial(type, copy);
    return copy;
}

}  // namespace

PowerGlow::PowerGlow() = default;
PowerGlow::~PowerGlow() = default;

float PowerGlow::EnergyBrightness(float fill, float emptyBrightness) {
    // Runs linearly from emptyBrightness at an empty pool to 1 at a full one: with 0.12, a
    // half-full pool gives 0.12 + 0.88 * 0.5 = 0.56.
    return emptyBrightness + (1.0f - emptyBrightness) * Mathf::Clamp01(fill);
}

float PowerGlow::Lit(float level) const { return idleGlow + (activeGlow - idleGlow) * Mathf::Clamp01(level); }

float PowerGlow::EnergyEmission() const {
    float e = 1.3f * Mathf::Clamp01(shownFill);
    // The factor swings between 0.1 and 1, so at fill 0.1 the emission moves between 0.013 and
    // 0.13.
    if (shownFill > 0.0f && shownFill < lowPoolFlicker) e *= 0.55f + 0.45f * std::sin(14.0f * Time::GameTime());
    return e;
}

void PowerGlow::Paint(Material* material, Color role, float brightness, float emission) {
    if (!material) return;
    // Ids once, not a name lookup for every material of every ship each frame.
    static const int baseColorId = Engine::PropertyToId("_BaseColor"), emissionId = Engine::PropertyToId("_EmissionColor");
    const float b = Mathf::Clamp01(brightness);
    if (material->HasProperty(baseColorId)) {
        // The base colour keeps at least 0.55 of the role colour, so a dark block stays
        // recognisable; brightness 0.56 gives about 0.8. Emission below is not clamped and may
        // exceed 1.
        const float k = 0.55f + 0.45f * b;
        material->SetColor(baseColorId, Color(role.r * k, role.g * k, role.b * k, 1.0f));
    }
    if (material->HasProperty(emissionId))
        material->SetColor(emissionId, Color(role.r * emission, role.g * emission, role.b * emission,
                                             role.a * emission));
}

void PowerGlow::Awake() {
    ship = GetComponent<VoxelSystem::ShipVoxelBody>();
    power = GetComponent<ShipPower>();
    controller = GetComponent<ShipController>();
    weapons = GetComponent<ShipWeapons>();
}

void PowerGlow::OnDestroy() {
    // SetUp made these materials for this ship alone, so they end with it. The debris material is
    // not among them, as it was the ship's before.
    for (Handle<Material>* h : {&energyMaterial, &thrusterMaterial, &weaponMaterial}) {
        if (Material* m = h->Get()) Object::Destroy(m);
        h->Reset();
    }
}

void PowerGlow::SetUp() {
    // Set before the work, so a kind without a material is not tried again each frame; its handle
    // stays null and Paint skips it.
    setUpDone = true;
    VoxelSystem::ShipVoxelBody& s = *ship.Get();
    Material* currentEnergy = s.MaterialOf(VoxelType::Energy);
    Shader* cellShader = Shader::Find(EnergyCellShaderName);
    if (currentEnergy && cellShader) {
        // The wreckage cubes keep the plain block look; only the hull shows the cell.
        s.SetDebrisMaterial(VoxelType::Energy, currentEnergy);
        Material* cell = Material::Create(cellShader, std::string(EnergyCellMaterialName));
        cell->SetColor("_BaseColor", VoxelSystem::VoxelPalette::ColorOf(VoxelType::Energy));
        cell->SetFloat("_Glow", 4.0f);
        cell->SetFloat("_MinAlpha", 0.0f);
        s.SetTypeMaterial(VoxelType::Energy, cell);
        energyMaterial = cell;
        energyIsCell = true;
    } else {
        energyMaterial = OwnCopy(s, VoxelType::Energy);
    }
    thrusterMaterial = OwnCopy(s, VoxelType::Thruster);
    weaponMaterial = OwnCopy(s, VoxelType::Weapon);
}

void PowerGlow::Update() {
    VoxelSystem::ShipVoxelBody* s = ship.Get();
    // Also guards SetUp, which uses the ship without a test of its own.
    if (!s || !s->Grid()) return;
    if (!setUpDone) SetUp();
    if (!power.Get()) power = GetComponent<ShipPower>();
    if (!controller.Get()) controller = GetComponent<ShipController>();
    if (!weapons.Get()) weapons = GetComponent<ShipWeapons>();

    const ShipPower* p = power.Get();
    // A ship without a power component counts as fully powered.
    const float ratio = p ? p->PowerRatio() : 1.0f;
    const ShipController* c = controller.Get();
    const ShipWeapons* w = weapons.Get();
    const bool alive = !s->IsDestroyed();

    float thrustTarget = 0.0f;
    float fireTarget = 0.0f;
    // When the ship is destroyed or has no controller, both targets stay 0 and the glow fades out
    // instead of stopping at once.
    if (alive && c) {
        const ShipInput& input = c->CurrentInput();
        const float t = Mathf::Clamp01(input.thrust);
        // Thrust up to 0.05 is ignored. The ratio is clamped because an overcharge can lift it
        // above 1: thrust 0.8 at ratio 0.5 aims for 0.4.
        if (t > 0.05f && ratio > 0.0f && s->WorkingThrusterCount() > 0) thrustTarget = t * Mathf::Clamp01(ratio);
        if (ratio > 0.0f && input.fire && s->WorkingWeaponCount() > 0 && !(w && w->IsStarved())) fireTarget = 1.0f;
    }
    const float dt = Time::DeltaTime();
    // The steps are per second, so thrust goes from dark to full in 0.1 s and fire in about 0.07 s
    // at any frame rate.
    thrustLevel = Mathf::MoveTowards(thrustLevel, thrustTarget, 10.0f * dt);
    fireLevel = Mathf::MoveTowards(fireLevel, fireTarget, 14.0f * dt);

    float fillTarget = 0.0f;
    // Without a Core the blocks drain to empty whatever the pool holds, and the capacity test
    // avoids a division by zero.
    if (p && p->HasCore() && p->PoolCapacity() > 0.0f) fillTarget = Mathf::Clamp01(p->Pool() / p->PoolCapacity());
    shownFill = Mathf::MoveTowards(shownFill, fillTarget, 2.0f * dt);

    const Color energyColor = VoxelSystem::VoxelPalette::ColorOf(VoxelType::Energy);
    if (energyIsCell) {
        if (Material* m = energyMaterial.Get()) {
            // The flicker works on a local value, so shownFill keeps easing smoothly and
            // EnergyFill reports no flicker.
            float fill = shownFill;
            if (shownFill > 0.0f && shownFill < lowPoolFlicker) fill *= 0.6f + 0.4f * std::sin(14.0f * Time::GameTime());
            m->SetFloat("_Fill", fill);
        }
    } else {
        Paint(energyMaterial.Get(), energyColor, EnergyBrightness(shownFill, energyEmptyBrightness),
              EnergyEmission());
    }
    Paint(thrusterMaterial.Get(), VoxelSystem::VoxelPalette::ColorOf(VoxelType::Thruster), 1.0f, Lit(thrustLevel));
    Paint(weaponMaterial.Get(), VoxelSystem::VoxelPalette::ColorOf(VoxelType::Weapon), 1.0f, Lit(fireLevel));
}

}  // namespace Tessaron::Dynamics
