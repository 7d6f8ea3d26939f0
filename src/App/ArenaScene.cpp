#include "App/ArenaScene.h"

#include "App/EffectsSetup.h"
#include "App/SceneSound.h"

#include <memory>

#include "App/ArenaView.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Planet/PlanetContact.h"
#include "Dynamics/Planet/PlanetDust.h"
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
#include "Interface/InMatch/SidePanelHud.h"
#include "Interface/Portraits/PilotPortraitController.h"
#include "Interface/Shipyard/ShipChooserView.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Match/ShipTemplate.h"
#include "Interface/Front/LobbyView.h"
#include "Interface/Front/TitleSplashView.h"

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

void AddMatch(Scene& scene) {
    auto* match = scene.CreateObject("MatchManager")->AddComponent<Core::MatchManager>();
    match->Configure(Core::ShipTemplate::Standard(&SceneSound::AddShipSounds), nullptr);
    // The Shipyard launches each set's first round; the match starts nothing by itself.
    match->startOnPlay = false;
}

// The in-match display with each seat's portrait beneath it; made before the Shipyard, so it
// hears the first round start.
void AddSidePanel(Scene& scene) {
    GameObject* go = scene.CreateObject("SidePanel");
    go->AddComponent<Core::SidePanelHud>();
    for (int seat = 0; seat < 2; ++seat) {
        GameObject* child = scene.CreateObject(seat == 0 ? "Portrait P1" : "Portrait P2");
        child->transform().SetParent(&go->transform(), false);
        child->AddComponent<Core::PilotPortraitController>()->player = seat;
    }
}

void AddShipyard(Scene& scene, const ArenaSceneOptions& options) {
    GameObject* go = scene.CreateObject("Shipyard");
    auto* chooser = go->AddComponent<Core::ShipChooser>();
    chooser->aiByDefault.assign(options.computerSeats.begin(), options.computerSeats.end());
    chooser->SetDifficulty(options.difficulty);
    // Its screens: the ship-picking page, the build grid, the pause card; and the way in,
    // the title and the lobby (which brings the session, the match synchronisation, the chat
    // and the guide).
    go->AddComponent<Core::ShipChooserView>();
    if (options.frontScreens) {
        go->AddComponent<Core::TitleSplashView>();
        go->AddComponent<Core::LobbyView>();
    }
    SceneSound::AddInterfaceSounds(*go);
}

}  // namespace


// The match and then the Shipyard come last, so the first round finds the planet and the
// wreckage pool awake, and the Shipyard finds the match.
void ArenaScene::Build(Scene& scene, const ArenaSceneOptions& options) {
    // Nobody sees the dust of a match played with no display (the test modes, a soak without a
    // window): it stands still there rather than cost a fifth of every frame.
    Dynamics::PlanetDust::SetPausedWhileNothingDraws(true);
    ArenaView::Add(scene);
    AddPlanet(scene);
    scene.CreateObject("DebrisPool")->AddComponent<Dynamics::DebrisPool>();
    EffectsSetup::Add(scene);
    // The sound player (every cue of the game goes through it) and the music.
    SceneSound::AddPlayers(scene);
    AddMatch(scene);
    AddSidePanel(scene);
    AddShipyard(scene, options);
}

std::function<void(Scene&)> ArenaScene::With(ArenaSceneOptions options) {
    return [options](Scene& scene) { Build(scene, options); };
}

}  // namespace Tessaron::App
