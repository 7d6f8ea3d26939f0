#pragma once
// What the interface tests share: a screen of a chosen size (the batch size headless, the
// hidden window's when an earlier test opened one), fingers, clicks and keys delivered as the
// window would deliver them, a real-time clock the test steps, and a behaviour that samples a
// kit every frame and draws with it in the interface pass.
#include <SDL2/SDL.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>

#include "Engine/Core/Assets.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Scene.h"
#include "Engine/Input/Input.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Gui.h"
#include "Interface/PointerUi.h"
#include "Support/RenderTesting.h"

namespace Tessaron::InterfaceTesting {

inline void UseScreen(int w, int h) {
    if (Engine::Display::IsOpen())
        Testing::OpenHiddenDisplay(w, h);
    else
        Engine::Display::SetBatchSize(w, h);
}

inline void Finger(uint32_t type, int64_t id, float x, float y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / static_cast<float>(Engine::Display::Width());
    e.tfinger.y = y / static_cast<float>(Engine::Display::Height());
    Engine::Input::HandleEvent(&e);
}

// Interface coordinates: pixels from the top left (the window's own, at a pixel scale of 1).
inline void MouseMove(float x, float y, float dx = 1, float dy = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<int>(x);
    e.motion.y = static_cast<int>(y);
    e.motion.xrel = static_cast<int>(dx);
    e.motion.yrel = static_cast<int>(dy);
    Engine::Input::HandleEvent(&e);
}

inline void MouseButton(bool down, float x, float y, uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = static_cast<int>(x);
    e.button.y = static_cast<int>(y);
    Engine::Input::HandleEvent(&e);
}

inline void Key(SDL_Scancode code, bool down) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    Engine::Input::HandleEvent(&e);
}

// One text event, as the system sends what a key typed.
inline void TypeText(const char* text) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    Engine::Input::HandleEvent(&e);
}

inline Engine::Vec2 Centre(const Engine::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

class KitDriver final : public Engine::Behaviour {
public:
    Core::PointerUi ui;
    std::function<void(Core::PointerUi&)> draw;
    bool sample = true;

protected:
    void Update() override {
        if (sample) ui.Sample();
    }
    void OnGUI() override {
        ui.BeginFrame();
        if (draw) draw(ui);
        ui.EndFrame();
    }
};

// A scene whose real-time clock moves only when a frame is run.
class KitScene {
public:
    explicit KitScene(int w = 1200, int h = 800) {
        UseScreen(w, h);
        Engine::Input::Shutdown();  // no keys, buttons or fingers left over
        scene = Engine::Scene::Load({});
        scene->SetRealtimeClock([this] { return now; });
        Engine::Gui::SetGeometryWithoutDisplay(true);  // the tests count what the widgets draw
    }
    ~KitScene() {
        scene.reset();
        Engine::Assets::Clear();
        Engine::Input::Shutdown();
    }
    KitDriver* AddKit(std::function<void(Core::PointerUi&)> draw) {
        auto* k = scene->CreateObject("kit")->AddComponent<KitDriver>();
        k->draw = std::move(draw);
        return k;
    }
    void Frame(double dt = 0.02) {
        now += dt;
        Engine::Input::BeginFrame();
        scene->RunFrame(static_cast<float>(dt));
    }
    // A key pressed in one frame and let go in the next, with the keys held around it.
    void Tap(SDL_Scancode code, std::initializer_list<SDL_Scancode> held = {}) {
        for (SDL_Scancode h : held) Key(h, true);
        Key(code, true);
        Frame();
        Key(code, false);
        for (SDL_Scancode h : held) Key(h, false);
        Frame();
    }
    double now = 10;
    std::unique_ptr<Engine::Scene> scene;
};

}  // namespace Tessaron::InterfaceTesting
