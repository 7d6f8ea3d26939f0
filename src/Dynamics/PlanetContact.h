#pragma once
// Marks the planet's collider. Shots that meet a collider carrying it may reflect off the
// planet and raise a flare there; ships, cubes and shields meeting it belong here too.
#include "Engine/Component.h"

namespace Tessaron::Dynamics {

class PlanetContact : public Engine::Behaviour {};

}  // namespace Tessaron::Dynamics
