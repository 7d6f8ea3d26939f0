/*
 * Puts the game display and then the touch HUD into the given scene.
 */
#include "App/InterfaceObjects.h"

#include "Interface/GameDisplay.h"
#include "Interface/MobileTouchHUD.h"

namespace Tessaron::App {

void AddInterfaceObjects(Engine::Scene& scene) {
    Core::GameDisplay::Create(scene);
    Core::MobileTouchHUD::Create(scene);
}

}  // namespace Tessaron::App
