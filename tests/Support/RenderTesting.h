#pragma once
// What off-screen drawing tests share: a hidden window with a GL context (SDL's offscreen
// driver with Mesa where there is no display) and a camera looking along +z at the origin.
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Image.h"

#include <algorithm>

namespace Tessaron::Testing {

// False when no GL 3.3 context can be had; drawing checks then skip.
// A window left open by an earlier test in the same process is kept at its size, else opened
// afresh at this one.
inline bool OpenHiddenDisplay(int width, int height) {
    if (Engine::Display::IsOpen()) {
        if (Engine::Display::Width() == width && Engine::Display::Height() == height) return true;
        // Opened afresh rather than resized: SDL's offscreen driver keeps the first size's
        // drawing surface behind a resized window while reporting the new size, so a capture
        // at a larger size came back partly blank.
        Engine::Display::Close();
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

// The mean colour of a rectangle of a capture (top-left coordinates), 2 pixels in from its edges.
inline Engine::Color MeanOf(const Engine::Image& img, const Engine::Rect& r) {
    double s[3] = {0, 0, 0};
    int n = 0;
    for (int y = static_cast<int>(r.y) + 2; y < static_cast<int>(r.YMax()) - 2; ++y)
        for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.XMax()) - 2; ++x) {
            const Engine::Color c = img.At(x, y);
            s[0] += c.r;
            s[1] += c.g;
            s[2] += c.b;
            ++n;
        }
    n = std::max(n, 1);
    return {static_cast<float>(s[0] / n), static_cast<float>(s[1] / n), static_cast<float>(s[2] / n), 1};
}

}  // namespace Tessaron::Testing
