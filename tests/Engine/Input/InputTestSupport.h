#pragma once
// Drives the input layer the way the app loop does: SDL events in, one BeginFrame per frame.
// Keyboard and mouse events are made by hand; gamepads are SDL virtual joysticks, which run
// headless and send the real controller events through SDL's queue.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Input/Gamepad.h"
#include "Engine/Input/Input.h"
#include "Engine/Render/Display.h"

namespace InputTesting {

// One virtual pad. Triggers of a virtual pad rest at the middle of SDL's raw range, so they
// are pulled back to released as soon as it is attached.
class VirtualPad {
public:
    explicit VirtualPad(std::string name) : name_(std::move(name)) {
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = name_.c_str();
        int index = SDL_JoystickAttachVirtualEx(&d);
        if (index < 0) {
            ADD_FAILURE() << "virtual gamepad refused: " << SDL_GetError();
            return;
        }
        joystick_ = SDL_JoystickOpen(index);
        instance_ = SDL_JoystickInstanceID(joystick_);
        SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
        SetTrigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    }
    ~VirtualPad() { Unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void Unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_) SDL_JoystickDetachVirtual(i);
    }
    void SetButton(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    void SetAxis(SDL_GameControllerAxis a, int16_t raw) { SDL_JoystickSetVirtualAxis(joystick_, a, raw); }
    // 0..1 onto the virtual pad's full raw range.
    void SetTrigger(SDL_GameControllerAxis a, float t) {
        SetAxis(a, static_cast<int16_t>(-32768 + static_cast<int>(t * 65535.0f)));
    }
    const std::string& Name() const { return name_; }
    int32_t Instance() const { return instance_; }

private:
    std::string name_;
    SDL_Joystick* joystick_ = nullptr;
    int32_t instance_ = -1;
};

// Everything SDL has queued goes to the layer.
inline void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Tessaron::Engine::Input::HandleEvent(&e);
}

// The app loop's order: pump, then fix the frame.
inline void Frame() {
    Pump();
    Tessaron::Engine::Input::BeginFrame();
}

inline void SendKey(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    Tessaron::Engine::Input::HandleEvent(&e);
}

inline std::vector<std::string> PadNames() {
    std::vector<std::string> names;
    for (auto* p : Tessaron::Engine::Gamepad::All()) names.push_back(p->Name());
    return names;
}

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A drawing test earlier in the process leaves its hidden window open for the next
        // one; while a window exists and none has the keyboard focus, SDL drops every pad
        // event. Input is tested as the game meets it at start-up: with no window yet.
        Tessaron::Engine::Display::Close();
        ASSERT_TRUE(Tessaron::Engine::Input::Init());
        Frame();
    }
    void TearDown() override {
        pads.clear();
        Pump();
        Tessaron::Engine::Input::Shutdown();
    }
    VirtualPad& Plug(const std::string& name) {
        pads.push_back(std::make_unique<VirtualPad>(name));
        return *pads.back();
    }
    std::vector<std::unique_ptr<VirtualPad>> pads;
};

}  // namespace InputTesting
