#include "App/ShipyardLaunch.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Match/ShipChooser.h"

namespace Tessaron::App {

void ShipyardLaunch::Awake() { chooser = GetComponent<Core::ShipChooser>(); }

void ShipyardLaunch::Update() {
    Core::ShipChooser* c = chooser.Get();
    // Online the two pilots' READY starts the round, through the host's match synchronisation.
    if (!c || c->Screen() != Core::ChooserScreen::Chooser || c->IsOnline()) return;
    if (c->Launch()) {
        warned = false;
        return;
    }
    // A pick that no longer fits its budget: with no screen to change it, say why once.
    if (!warned) Engine::Log::Warning("The Shipyard cannot launch: a pilot's design breaks its budget.", this);
    warned = true;
}

}  // namespace Tessaron::App
