#include "App/StandInScene.h"

#include "App/EffectsSetup.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Flight/ThrusterGlow.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Planet/PlanetCatalog.h"
#include "Dynamics/Planet/PlanetContact.h"
#include "Dynamics/Planet/PlanetFlares.h"
#include "Dynamics/Planet/PlanetShader.h"
#include "Dynamics/Ship/PowerConduits.h"
#include "Dynamics/Ship/ShipImpacts.h"
#include "Dynamics/Ship/ShipReactor.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/ShipShield.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/SeededRandom.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"
#include "VoxelSystem/ShipPresets.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::App {

using namespace Engine;

namespace {

// The round's planet on the gravity well's object, with its glow as the child the planet body
// looks for. The match flow will roll one each round; until then the roll draws its seed from
// the global generator as reset for the scene, so the executable always opens on one planet.
void AddPlanet(Scene& scene) {
    GameObject* go = scene.CreateObject("GravityWell");
    go->SetLayer(Layers::NameToLayer("Planet"));
    go->AddComponent<Dynamics::GravityWell>();
    Mesh* sphere = Dynamics::MakePlanetSphereMesh(32, 64);
    go->AddComponent<MeshFilter>()->SetSharedMesh(sphere);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create(Dynamics::RegisterPlanetShader(), "Planet"));
    GameObject* halo = scene.CreateObject("AtmosphereHalo");
    halo->SetLayer(go->Layer());
    halo->transform().SetParent(&go->transform(), false);
    halo->AddComponent<MeshFilter>()->SetSharedMesh(sphere);
    halo->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create(Dynamics::RegisterPlanetHaloShader(), "Halo"));
    // Diameter 1 in the planet's own units, like the mesh: the planet's scale gives its radius.
    go->AddComponent<SphereCollider>(Vec3(0.0f), 0.5f);
    // What strikes the planet: ships crumple or glance off, chunks shatter, cubes bounce or burn.
    go->AddComponent<Dynamics::PlanetContact>();
    go->AddComponent<Dynamics::PlanetFlares>();
    auto* planet = go->AddComponent<Dynamics::PlanetBody>();
    SeededRandom roll(Random::Range(0, std::numeric_limits<int32_t>::max()));
    planet->Apply(Dynamics::PlanetCatalog::RollNext(std::nullopt, roll));
}

// Components in the order they find each other: the reader, plumes and hold look up the
// controller and the ship body when they are added.
void AddShip(Scene& scene, int seat, Vec3 position, float facingDegrees) {
    using namespace VoxelSystem;
    GameObject* go = scene.CreateObject("Ship P" + std::to_string(seat + 1));
    go->SetLayer(Layers::Ship);
    go->transform().SetPositionAndRotation(position, QuatFromZ(facingDegrees));
    go->AddComponent<RigidBody>();
    auto* ship = go->AddComponent<ShipVoxelBody>();
    const ShipArchetype archetype = seat == 0 ? ShipArchetype::Lance : ShipArchetype::Manta;
    auto design = ShipPresets::Create(archetype);
    ship->Build(design->ToGrid());
    ship->SetTrim(VoxelPalette::TrimForPlayer(seat));
    go->AddComponent<Dynamics::ToroidalWrap>();
    go->AddComponent<Dynamics::ShipController>();
    go->AddComponent<Dynamics::EnergyShield>();
    go->AddComponent<Dynamics::ShipShield>()->SetPrimary(Armaments::StarterFor(archetype).primary);
    go->AddComponent<Dynamics::DebrisScoop>();
    go->AddComponent<Dynamics::ShipImpacts>();
    go->AddComponent<Dynamics::ShipInputReader>()->SetPlayer(seat);
    go->AddComponent<Dynamics::ThrusterGlow>();
    go->AddComponent<Dynamics::PowerConduits>();
    go->AddComponent<Dynamics::ShipReactor>();
    go->AddComponent<Dynamics::ShipWeapons>()->SetPrimary(Armaments::StarterFor(archetype).primary);
    auto* hold = go->AddComponent<Dynamics::StartOrbitHold>();
    if (auto* well = Dynamics::GravityWell::Instance()) {
        Vec3 c = well->Center();
        float radius = glm::length(Vec2(position) - Vec2(c));
        hold->Begin(Vec2(c), radius, well->OrbitSpeedAt(radius) / radius);
    }
}

void AddCamera(Scene& scene) {
    GameObject* go = scene.CreateObject("Main Camera");
    go->transform().SetPosition({0, 0, -50});
    auto* cam = go->AddComponent<Camera>();
    cam->SetOrthographicSize(Dynamics::ToroidalWrap::ArenaHalfExtents().y);
    cam->SetBackgroundColor(Color(0.015f, 0.02f, 0.045f));
    cam->SetFarClip(200.0f);
}

}  // namespace

void StandInScene::Build(Scene& scene) {
    AddCamera(scene);
    AddPlanet(scene);
    scene.CreateObject("DebrisPool")->AddComponent<Dynamics::DebrisPool>();
    AddShip(scene, 0, {-30, 8, 0}, -90.0f);
    AddShip(scene, 1, {30, -8, 0}, 90.0f);
    EffectsSetup::Add(scene);
}

}  // namespace Tessaron::App
