/*
 * Derives the size, density and tint of a planet's air from its type and stores them on a
 * component of the planet's object, where other code reads them.
 */
#include "Dynamics/PlanetAtmosphere.h"

#include <algorithm>

#include "Engine/GameObject.h"

namespace Tessaron::Dynamics {

PlanetAtmosphere* PlanetAtmosphere::AttachTo(Engine::GameObject& planet) {
    if (auto* existing = planet.GetComponent<PlanetAtmosphere>()) return existing;
    return planet.AddComponent<PlanetAtmosphere>();
}

// The floor of 1.5 takes over below a radius of about 6.8: radius 10 gives 2.2, while radius 5
// would give 1.1 and gets 1.5.
float PlanetAtmosphere::ThicknessFor(const PlanetType& type) {
    switch (type.archetype) {
        case PlanetArchetype::NeutronStar: return 1.2f;
        case PlanetArchetype::GasGiant: return 0.35f * type.Radius();
        default: return std::max(0.22f * type.Radius(), 1.5f);
    }
}

Engine::Color PlanetAtmosphere::HeatColourFor(PlanetArchetype archetype) {
    switch (archetype) {
        case PlanetArchetype::GasGiant: return {1.0f, 0.7f, 0.35f, 1.0f};
        case PlanetArchetype::NeutronStar: return {0.7f, 0.85f, 1.0f, 1.0f};
        case PlanetArchetype::Reflective: return {0.5f, 1.0f, 1.0f, 1.0f};
        default: return {1.0f, 0.55f, 0.18f, 1.0f};
    }
}

// The values are copied out of the type, so a planet that changes type needs another call.
void PlanetAtmosphere::Configure(const PlanetType& type) {
    surfaceRadius = type.Radius();
    thickness = ThicknessFor(type);
    dense = type.archetype == PlanetArchetype::GasGiant;
    heatColour = HeatColourFor(type.archetype);
}

}  // namespace Tessaron::Dynamics
