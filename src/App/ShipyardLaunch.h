#pragma once
// Until the Shipyard's screens exist, the ship-picking page is passed at once: whenever it
// shows, the pilots' current picks are launched, so the game plays set after set with nothing
// to press but the pilots' keys.
#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Core {
class ShipChooser;
}

namespace Tessaron::App {

class ShipyardLaunch : public Engine::Behaviour {
protected:
    void Awake() override;
    void Update() override;

private:
    Engine::Handle<Core::ShipChooser> chooser;
    bool warned = false;
};

}  // namespace Tessaron::App
