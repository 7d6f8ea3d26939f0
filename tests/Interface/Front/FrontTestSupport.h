#pragma once
// A Shipyard object with the title, the lobby (and so the session, the match synchronisation
// and the guide) over a match in Setup, with scratch data folders, a real-time clock the test
// steps, and keys and typed text delivered as the window would.
#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <memory>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Input/Input.h"
#include "Engine/Platform/Settings.h"
#include "Interface/Front/LobbyView.h"
#include "Interface/Front/SwatchGuide.h"
#include "Interface/Front/TitleSplashView.h"
#include "Interface/InterfaceServices.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Match/ShipTemplate.h"
#include "Net/NetSession.h"
#include "Support/ScratchDataFolders.h"

namespace Tessaron::FrontTesting {

inline void KeyPress(SDL_Scancode code) {
    for (bool down : {true, false}) {
        SDL_Event e;
        SDL_zero(e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        Engine::Input::HandleEvent(&e);
    }
}

inline void Type(const char* piece) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, piece, sizeof e.text.text);
    Engine::Input::HandleEvent(&e);
}

class FrontScreens : public ::testing::Test {
protected:
    void SetUp() override {
        Core::InterfaceServices::Register();
        Engine::Settings::ResetForTests(folders.User());
        // Nothing listens there: signing in fails at once, as on a machine with no network.
        Engine::Settings::SetString(Net::NetSession::ServicesPref, "127.0.0.1:1");
    }
    void TearDown() override {
        scene.reset();
        Engine::Settings::ResetForTests({});
    }
    void Build(bool withLobby = true) {
        scene = Engine::Scene::Load([&](Engine::Scene& s) {
            match = s.CreateObject("MatchManager")->AddComponent<Core::MatchManager>();
            match->Configure(Core::ShipTemplate::Standard(), nullptr);
            match->startOnPlay = false;
            Engine::GameObject* go = s.CreateObject("Shipyard");
            chooser = go->AddComponent<Core::ShipChooser>();
            title = go->AddComponent<Core::TitleSplashView>();
            if (withLobby) lobby = go->AddComponent<Core::LobbyView>();
            guide = go->GetComponent<Core::SwatchGuide>();
        });
        scene->SetRealtimeClock([this] { return now; });
    }
    // One frame of the app loop: this frame's input, then the scene, `dt` of real time later.
    void Frame(float dt = 0.02f) {
        now += dt;
        Engine::Input::BeginFrame();
        scene->RunFrame(dt);
    }
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Presses the kit at the centre of a rectangle; the press lands in the next pass.
    static void Press(Core::PointerUi& ui, const Engine::Rect& r) {
        ui.SimulatePress({r.x + r.width / 2, r.y + r.height / 2}, false);
    }

    Testing::ScratchDataFolders folders;
    double now = 0;
    std::unique_ptr<Engine::Scene> scene;
    Core::MatchManager* match = nullptr;
    Core::ShipChooser* chooser = nullptr;
    Core::TitleSplashView* title = nullptr;
    Core::LobbyView* lobby = nullptr;
    Core::SwatchGuide* guide = nullptr;
};

}  // namespace Tessaron::FrontTesting
