#pragma once
// The scene's one directional light and ambient term for the lit shader. Reset before each
// scene loads.
#include "Engine/Core/Math.h"

namespace Tessaron::Engine {

namespace RenderSettings {
Color AmbientLight();
void SetAmbientLight(Color c);
// The direction the light travels (normalised); the default comes from the viewer's upper
// left, so faces towards the camera are lit.
Vec3 SunDirection();
void SetSunDirection(Vec3 travel);
Color SunColor();  // includes intensity
void SetSunColor(Color c);
void Reset();
}  // namespace RenderSettings

}  // namespace Tessaron::Engine
