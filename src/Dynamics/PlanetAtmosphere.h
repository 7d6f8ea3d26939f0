#pragma once
// The shell of air round the planet. So far it carries its size and kind, set from the round's
// planet by the planet body: the wreckage pool bounces energy cubes off its outer edge so that
// energy is not lost to the planet. The ship skims, heat trail and block stripping join it
// later.
#include "Dynamics/PlanetCatalog.h"
#include "Engine/Component.h"
#include "Engine/Math.h"

namespace Tessaron::Engine {
class GameObject;
}

namespace Tessaron::Dynamics {

class PlanetAtmosphere : public Engine::Behaviour {
public:
    float surfaceRadius = 7.5f;
    float thickness = 1.6f;
    bool dense = false;
    // Tint of the heat trail and of the air's flares.
    Engine::Color heatColour{1.0f, 0.55f, 0.18f, 1.0f};

    // The atmosphere on the planet's object, added when it has none.
    static PlanetAtmosphere* AttachTo(Engine::GameObject& planet);
    // A neutron star's air is a fixed 1.2; a gas giant's a third of its radius and more;
    // everything else a little over a fifth of its radius, never under 1.5.
    static float ThicknessFor(const PlanetType& type);
    static Engine::Color HeatColourFor(PlanetArchetype archetype);

    // Takes the round's planet: its radius, the thickness and kind of its air.
    void Configure(const PlanetType& type);

    float SurfaceRadius() const { return surfaceRadius; }
    float Thickness() const { return thickness; }
    float OuterRadius() const { return surfaceRadius + thickness; }
    bool Dense() const { return dense; }
};

}  // namespace Tessaron::Dynamics
