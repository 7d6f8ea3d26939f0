#include "App/StandInScene.h"

#include <cmath>
#include <vector>

#include "Dynamics/DebrisPool.h"
#include "Dynamics/DebrisScoop.h"
#include "Dynamics/EnergyShield.h"
#include "Dynamics/GravityWell.h"
#include "Dynamics/ShipController.h"
#include "Dynamics/ShipInputReader.h"
#include "Dynamics/ShipReactor.h"
#include "Dynamics/ShipShield.h"
#include "Dynamics/ShipWeapons.h"
#include "Dynamics/StartOrbitHold.h"
#include "Dynamics/ThrusterGlow.h"
#include "Dynamics/ToroidalWrap.h"
#include "Engine/Camera.h"
#include "Engine/Layers.h"
#include "Engine/Material.h"
#include "Engine/Mesh.h"
#include "Engine/MeshFilter.h"
#include "Engine/MeshRenderer.h"
#include "Engine/Physics.h"
#include "Engine/Shader.h"
#include "VoxelSystem/ShipPresets.h"
#include "VoxelSystem/ShipVoxelBody.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::App {

using namespace Engine;

namespace {

// A latitude-longitude sphere of unit radius; faces wind clockwise seen from outside.
Mesh* MakeSphere(int rings, int segments) {
    std::vector<Vec3> v, n;
    std::vector<uint32_t> tri;
    for (int r = 0; r <= rings; ++r) {
        float phi = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            float theta = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            Vec3 p(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            v.push_back(p);
            n.push_back(p);
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = r * row + s, b = a + row;
            tri.insert(tri.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    Mesh* m = Mesh::Create("StandInPlanet");
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetTriangles(std::span<const uint32_t>(tri), 0);
    return m;
}

void AddPlanet(Scene& scene) {
    GameObject* go = scene.CreateObject("GravityWell");
    go->SetLayer(Layers::NameToLayer("Planet"));
    auto* well = go->AddComponent<Dynamics::GravityWell>();
    GameObject* look = scene.CreateObject("PlanetSphere");
    look->SetLayer(go->Layer());
    look->transform().SetParent(&go->transform(), false);
    float radius = well->SurfaceRadius() * 4.0f;
    well->Configure(radius, well->GravitationalParameter());
    look->transform().SetLocalScale(Vec3(radius));
    look->AddComponent<MeshFilter>()->SetSharedMesh(MakeSphere(24, 48));
    Material* mat = Material::Create(Shader::Find(Shader::Lit), "StandInPlanet");
    mat->SetColor("_BaseColor", Color(0.32f, 0.46f, 0.62f));
    look->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
    go->AddComponent<SphereCollider>(Vec3(0.0f), radius);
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
    go->AddComponent<Dynamics::ShipInputReader>()->SetPlayer(seat);
    go->AddComponent<Dynamics::ThrusterGlow>();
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
}

}  // namespace Tessaron::App
