#pragma once
// The interface's own objects that every run has beside the scene's: the full-screen switch.
#include "Engine/Core/Scene.h"

namespace Tessaron::App {

void AddInterfaceObjects(Engine::Scene& scene);

}  // namespace Tessaron::App
