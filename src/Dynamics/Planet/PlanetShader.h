#pragma once
// How the planet is drawn. "Tessaron/Planet" paints the surface from the look's colours by
// "_Style" (0 terrestrial, 1 banded gas, 2 glowing star, 3 iridescent mirror, 4 cracked lava),
// lit by the sun with a rim glow and haze toward the limb, and shows the bounce ripple given by
// "_RippleDir" (in the planet's own space) and "_RippleAge" (seconds, negative for none).
// "Tessaron/PlanetHalo" is the additive glow of the air round it, brightest just outside the
// planet's edge when the halo sphere is the look's halo scale times the planet.
namespace Tessaron::Engine {
class Mesh;
class Shader;
}  // namespace Tessaron::Engine

namespace Tessaron::Dynamics {

inline constexpr const char* PlanetShaderName = "Tessaron/Planet";
inline constexpr const char* PlanetHaloShaderName = "Tessaron/PlanetHalo";

// Each registers its shader unless one of that name exists already; returns the one found.
Engine::Shader* RegisterPlanetShader();
Engine::Shader* RegisterPlanetHaloShader();

// A latitude-longitude sphere of diameter 1 with outward normals; faces wind clockwise seen
// from outside.
Engine::Mesh* MakePlanetSphereMesh(int rings, int segments);

}  // namespace Tessaron::Dynamics
