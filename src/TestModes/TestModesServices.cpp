#include "TestModes/TestModesServices.h"

#include "Engine/Core/GameObject.h"
#include "Match/WakeCompanions.h"
#include "TestModes/NetAutoTest.h"
#include "TestModes/ShipVanishWatch.h"

namespace Tessaron::Core {

namespace {

void AddVanishWatch(Engine::GameObject& camera) {
    if (!camera.GetComponent<ShipVanishWatch>()) camera.AddComponent<ShipVanishWatch>();
}

void AddTestRun(Engine::GameObject& shipyard) { NetAutoTest::AddIfAsked(shipyard); }

}  // namespace

void TestModesServices::Register() {
    WakeCompanions::Register(CompanionHost::ArenaCamera, &AddVanishWatch);
    WakeCompanions::Register(CompanionHost::Lobby, &AddTestRun);
}

}  // namespace Tessaron::Core
