/*
 * Registers a callback that gives an arena camera the vanish watch, and skips a camera that
 * already has one, so repeated calls add no second.
 */
#include "TestModes/TestModesServices.h"

#include "Engine/Core/GameObject.h"
#include "Match/WakeCompanions.h"
#include "TestModes/ShipVanishWatch.h"

namespace Tessaron::Core {

namespace {

void AddVanishWatch(Engine::GameObject& camera) {
    if (!camera.GetComponent<ShipVanishWatch>()) camera.AddComponent<ShipVanishWatch>();
}

}  // namespace

void TestModesServices::Register() { WakeCompanions::Register(CompanionHost::ArenaCamera, &AddVanishWatch); }

}  // namespace Tessaron::Core
