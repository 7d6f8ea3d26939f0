#pragma once
// What off-screen drawing tests share: a hidden window with a GL context (SDL's offscreen
// driver with Mesa where there is no display) and a camera looking along +z at the origin.
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"

namespace Tessaron::Testing {

// False when no GL 3.3 context can be had; drawing checks then skip.
// A window left open by an earlier test in the same process is resized instead.
inline bool OpenHiddenDisplay(int width, int height) {
    if (Engine::Display::IsOpen()) {
        Engine::Display::SetWindowSize(width, height);
        Engine::Display::PumpEvents();
        return Engine::Display::Width() == width && Engine::Display::Height() == height;
    }
    Engine::DisplaySettings s;
    s.width = width;
    s.height = height;
    s.hidden = true;
    s.vsync = false;
    return Engine::Display::Open(s);
}

// A "Main Camera" at (0, 0, z), showing `halfHeight` world units above and below the centre.
inline Engine::Camera* AddTestCamera(Engine::Scene& scene, float z, float halfHeight, Engine::Color background) {
    Engine::GameObject* go = scene.CreateObject("Main Camera");
    go->transform().SetPosition({0, 0, z});
    auto* cam = go->AddComponent<Engine::Camera>();
    cam->SetOrthographicSize(halfHeight);
    cam->SetBackgroundColor(background);
    return cam;
}

}  // namespace Tessaron::Testing
