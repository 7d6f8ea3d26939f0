#include "Dynamics/PlanetAtmosphere.h"

#include "Engine/GameObject.h"

namespace Tessaron::Dynamics {

PlanetAtmosphere* PlanetAtmosphere::AttachTo(Engine::GameObject& planet) {
    if (auto* existing = planet.GetComponent<PlanetAtmosphere>()) return existing;
    return planet.AddComponent<PlanetAtmosphere>();
}

}  // namespace Tessaron::Dynamics
