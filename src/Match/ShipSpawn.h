#pragma once
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {
class Material;
}

namespace Tessaron::Core {

// Where a seat's ship is made. With a start radius the round's start-orbit layout overwrites
// the placement and velocity each round; the velocity's length still sets the orbit speed
// when there is no gravity well.
struct ShipSpawn {
    Engine::Vec2 position{0.0f};
    float rotation = 0.0f;  // degrees about z
    Engine::Vec2 velocity{0.0f};
    Engine::Handle<Engine::Material> shellMaterial;  // none: the ship's own Shell material
};

}  // namespace Tessaron::Core
