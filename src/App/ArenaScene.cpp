#include "App/ArenaScene.h"

#include <memory>

#include "App/ArenaView.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Planet/PlanetContact.h"
#include "Dynamics/Planet/PlanetFlares.h"
#include "Dynamics/Planet/PlanetShader.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"
#include "Match/MatchManager.h"
#include "Match/ShipTemplate.h"
#include "VoxelSystem/Armaments.h"
#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipBudget.h"
#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/ShipPresets.h"

namespace Tessaron::App {

using namespace Engine;

namespace {

// The round's planet on the gravity well's object, with its glow as the child the planet body
// looks for.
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
    // Its kind is the match's to choose, anew each round.
    go->AddComponent<Dynamics::PlanetBody>();
}

// What the Shipyard picks for each seat when nobody has chosen: the class's custom design with
// its own armament where the seat's budget allows it, else the class's ready-made design, else
// one generated for the budget.
void SetStartingPick(Core::MatchManager& match, int seat) {
    using namespace VoxelSystem;
    const ShipArchetype archetype = seat % 2 == 0 ? ShipArchetype::Barge : ShipArchetype::Bastion;
    ShipBudget budget = ShipBudget::Default();
    budget.credits = match.Progression().GetCredits(seat);
    std::unique_ptr<ShipBlueprint> design =
        archetype == ShipArchetype::Barge ? ShipPresets::BargeCustom() : ShipPresets::BastionCustom();
    ShipArmament armament(PrimaryWeapon::FocusBeam, archetype == ShipArchetype::Barge ? SpecialAbility::TrackerMissile
                                                                                         : SpecialAbility::MicroBlink);
    if (!BlueprintValidator::IsLegal(*design, budget)) {
        armament = Armaments::StarterFor(archetype);
        design = ShipPresets::Create(archetype);
        if (!BlueprintValidator::IsLegal(*design, budget)) design = ShipGenerator::Generate(archetype, seat + 17, &budget);
    }
    match.SetLoadout(seat, design.get());
    match.SetArmament(seat, armament);
}

void AddMatch(Scene& scene, const ArenaSceneOptions& options) {
    auto* match = scene.CreateObject("MatchManager")->AddComponent<Core::MatchManager>();
    match->Configure(Core::ShipTemplate::Standard(), nullptr);
    match->SetAiDifficulty(options.difficulty);
    for (int seat = 0; seat < match->PlayerCount(); ++seat) {
        SetStartingPick(*match, seat);
        match->SetAiControlled(seat, seat < static_cast<int>(options.computerSeats.size()) &&
                                         options.computerSeats[static_cast<size_t>(seat)]);
    }
    // With no Shipyard to visit between sets, the next set starts at once on the grown budgets.
    match->OnSetCompleted.Subscribe([match](int) {
        for (int seat = 0; seat < match->PlayerCount(); ++seat) SetStartingPick(*match, seat);
        match->StartMatch();
    });
}

}  // namespace


// The match is made last, so its first round finds the planet and the wreckage pool awake.
void ArenaScene::Build(Scene& scene, const ArenaSceneOptions& options) {
    ArenaView::Add(scene);
    AddPlanet(scene);
    scene.CreateObject("DebrisPool")->AddComponent<Dynamics::DebrisPool>();
    AddMatch(scene, options);
}

std::function<void(Scene&)> ArenaScene::With(ArenaSceneOptions options) {
    return [options](Scene& scene) { Build(scene, options); };
}

}  // namespace Tessaron::App
