#pragma once
// The shell of air round the planet. So far it only carries its size: the wreckage pool
// bounces energy cubes off its outer edge so that energy is not lost to the planet. The
// ship skims, heat trail and block stripping join it later.
#include "Engine/Component.h"

namespace Tessaron::Engine {
class GameObject;
}

namespace Tessaron::Dynamics {

class PlanetAtmosphere : public Engine::Behaviour {
public:
    float surfaceRadius = 7.5f;
    float thickness = 1.6f;
    bool dense = false;

    // The atmosphere on the planet's object, added when it has none.
    static PlanetAtmosphere* AttachTo(Engine::GameObject& planet);

    float SurfaceRadius() const { return surfaceRadius; }
    float Thickness() const { return thickness; }
    float OuterRadius() const { return surfaceRadius + thickness; }
    bool Dense() const { return dense; }
};

}  // namespace Tessaron::Dynamics
