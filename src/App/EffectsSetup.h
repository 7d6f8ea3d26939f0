#pragma once
// The scene's effects: the effect shaders, the combat effects (sparks and delayed flashes),
// and the planet's ring and dust on the gravity well's object (the planet body is applied
// again so that they take the round planet's look). Call once the planet is in the scene.
// The planet's flares, jets, embers and heat trail come with the planet's own components.
#include "Engine/Core/Scene.h"

namespace Tessaron::App {

struct EffectsSetup {
    static void Add(Engine::Scene& scene);
};

}  // namespace Tessaron::App
