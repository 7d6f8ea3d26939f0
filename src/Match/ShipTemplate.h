#pragma once
// The ship every seat flies, as the arena scene gives it to the match: a rigid body with the
// ship body and everything that flies, fights and scoops with it, and the builder that makes
// its blocks from what the match hands it at spawn.
#include "Engine/Core/Prefab.h"

namespace Tessaron::Core {

struct ShipTemplate {
    ShipTemplate() = delete;
    // `extra` adds what the layers above give every ship (its sounds), after the rest.
    static Engine::Prefab Standard(Engine::Prefab::Recipe extra = {});
};

}  // namespace Tessaron::Core
