#pragma once
// The input layer: SDL events in, per-frame device states and action maps out.
//
// The frame cycle. Events are handed over as they arrive (HandleEvent, which the app hooks
// to Display's event pump; tests may feed SDL_Event structs directly). Nothing a game reads
// changes until BeginFrame, which the app loop calls once per frame after pumping events and
// before Scene::RunFrame: it fixes every device's held / pressed / released states, mouse
// motion and wheel, gamepad axes, and then re-evaluates every enabled action map. So a press
// reads as "pressed this frame" through the whole of that frame, in every FixedUpdate (none,
// one or several) and in Update and LateUpdate alike, and is gone the frame after.
//
// Devices: Keyboard.h, Mouse.h, Gamepad.h. Actions: InputAction.h, InputActionMap.h.
#include <string>
#include <vector>

namespace Tessaron::Engine::Input {

// Opens SDL's game-controller subsystem (pads already plugged in then arrive as
// connection events). False, logged, when SDL refuses; keyboard and mouse work regardless.
bool Init();
// Closes every pad and forgets all device state (keys up, mouse at the origin).
void Shutdown();

// One SDL event (a const SDL_Event*). Events the layer does not use are ignored.
void HandleEvent(const void* sdlEvent);

// Fixes this frame's device states and updates the enabled action maps.
void BeginFrame();

// Touch points: Touchscreen.h. The on-screen keyboard: ScreenKeyboard.h.

// ---- Typed text ------------------------------------------------------------------------
// The text typed since the previous frame, as the system composed it (UTF-8 pieces, one per
// text event, in order); fixed by BeginFrame like the keys.
const std::vector<std::string>& TypedTextThisFrame();
// Whether the system turns key presses into text events now (SDL's text input is on, as it
// is on desktop machines once the window's video starts). Where it is off, a text owner
// reads the keys themselves.
bool TextInputActive();

}  // namespace Tessaron::Engine::Input
