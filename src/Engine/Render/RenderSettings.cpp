/*
 * Keeps the ambient colour, sun direction and sun colour as process-wide values, which a startup
 * hook puts back to their defaults.
 */
#include "Engine/Render/RenderSettings.h"

#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Engine {

namespace {
// Must stay above g_sun, which copies it during start-up initialisation.
const Vec3 DefaultSun = glm::normalize(Vec3(0.35f, -0.5f, 0.8f));
Color g_ambient{0.35f, 0.35f, 0.38f, 1.0f};
Vec3 g_sun = DefaultSun;
Color g_sunColor{0.8f, 0.8f, 0.78f, 1.0f};
}  // namespace

Color RenderSettings::AmbientLight() { return g_ambient; }
void RenderSettings::SetAmbientLight(Color c) { g_ambient = c; }
Vec3 RenderSettings::SunDirection() { return g_sun; }
void RenderSettings::SetSunDirection(Vec3 travel) { g_sun = SafeNormalize(travel); }
Color RenderSettings::SunColor() { return g_sunColor; }
void RenderSettings::SetSunColor(Color c) { g_sunColor = c; }
void RenderSettings::Reset() {
    // Both colours repeat their initialisers above, so a new default has to go in both places.
    g_ambient = {0.35f, 0.35f, 0.38f, 1.0f};
    g_sun = DefaultSun;
    g_sunColor = {0.8f, 0.8f, 0.78f, 1.0f};
}

TESSARON_BEFORE_SCENE(RenderSettings::Reset);

}  // namespace Tessaron::Engine
