#include "App/InterfaceObjects.h"

#include "Interface/GameDisplay.h"

namespace Tessaron::App {

void AddInterfaceObjects(Engine::Scene& scene) { Core::GameDisplay::Create(scene); }

}  // namespace Tessaron::App
