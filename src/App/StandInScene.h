#pragma once
// The scene the executable builds until the match flow exists: a planet with its pull,
// one ship per seat from the built-in designs at two start positions, and a camera that
// sees the whole arena.
#include "Engine/Core/Scene.h"

namespace Tessaron::App {

struct StandInScene {
    static void Build(Engine::Scene& scene);
};

}  // namespace Tessaron::App
