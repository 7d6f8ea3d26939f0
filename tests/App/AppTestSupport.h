#pragma once
// What the executable's tests share: a hidden window, keys pressed the way SDL delivers them,
// the app loop's frame, and the two seats' ships of the stand-in scene.
#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <memory>

#include "App/ArenaScene.h"
#include "Dynamics/Planet/PlanetCatalog.h"
#include "Match/ArenaCamera.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Net/NetAuthority.h"

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Input/Input.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Support/RenderTesting.h"

namespace Tessaron::AppTesting {

using Testing::OpenHiddenDisplay;

inline void SendKey(SDL_Scancode code, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    Engine::Input::HandleEvent(&e);
}

// The app loop's order: window events, this frame's input, then the scene.
inline void AppFrame(Engine::Scene& scene, float delta = 0.02f) {
    Engine::Display::PumpEvents();
    Engine::Input::BeginFrame();
    scene.RunFrame(delta);
}

// The executable's scene opening on the Shipyard's ship-picking page, as the match's tests
// build it: no title, no lobby and so no session.
inline App::ArenaSceneOptions ShipyardFirst(App::ArenaSceneOptions options = {}) {
    options.frontScreens = false;
    return options;
}

// The executable's scene with its first round launched (as LAUNCH DUEL would), spawned and built. The planet is pinned to the
// standard one, so that places the tests pick above it are clear of every planet's air; `setup`
// sees the Shipyard before it launches the first round.
inline std::unique_ptr<Engine::Scene> LoadArena(App::ArenaSceneOptions options = {},
                                                const std::function<void(Core::ShipChooser&)>& setup = {}) {
    auto scene = Engine::Scene::Load(App::ArenaScene::With(ShipyardFirst(options)));
    Core::MatchManager::PinnedPlanet = Dynamics::PlanetCatalog::Standard();
    Core::ShipChooser* shipyard = scene->FindObjectOfType<Core::ShipChooser>();
    if (setup) setup(*shipyard);
    scene->RunFrame(0.02f);  // the Shipyard opens on its ship-picking page
    shipyard->Launch();      // as LAUNCH DUEL does
    scene->RunFrame(0.02f);  // the ships build
    return scene;
}

// Launches the pilots' picks whenever the ship-picking page shows, as a player pressing LAUNCH
// DUEL between sets would; for tests that play set after set.
inline void LaunchWhenPicking(Engine::Scene& scene) {
    if (auto* shipyard = scene.FindObjectOfType<Core::ShipChooser>();
        shipyard && shipyard->Screen() == Core::ChooserScreen::Chooser)
        shipyard->Launch();
}

// After a test that pressed keys, paused or went online: the scene and its assets gone, no
// key left held, game time running and the machine offline again.
inline void EndScene(std::unique_ptr<Engine::Scene>& scene) {
    scene.reset();
    Engine::Assets::Clear();
    Engine::Input::Shutdown();
    Engine::Time::SetTimeScale(1);
    Net::NetAuthority::SetRole(Net::NetRole::Offline);
}

// The scene's camera for a test that places it by hand: the arena camera stops framing the
// ships (the viewport it last fitted stays).
inline Engine::Camera* HandHeldCamera(Engine::Scene& scene) {
    auto* cam = scene.FindObjectOfType<Engine::Camera>();
    if (auto* arena = cam ? cam->GetComponent<Core::ArenaCamera>() : nullptr) arena->SetEnabled(false);
    return cam;
}

// "Ship P1" first; null where a seat has no ship.
inline std::array<VoxelSystem::ShipVoxelBody*, 2> SeatShips(Engine::Scene& scene) {
    std::array<VoxelSystem::ShipVoxelBody*, 2> seats{};
    for (auto* b : scene.FindObjectsOfType<VoxelSystem::ShipVoxelBody>()) {
        if (b->gameObject().Name() == "Ship P1") seats[0] = b;
        if (b->gameObject().Name() == "Ship P2") seats[1] = b;
    }
    return seats;
}

}  // namespace Tessaron::AppTesting
