#pragma once
// Flies the ship of the seat this machine does not fly, from the last control record received
// over the network. The record is held between packets; nothing smooths or predicts it.
#include "Dynamics/Flight/ShipInput.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Dynamics {
class ShipController;
}

namespace Tessaron::Net {

class RemoteShipInput : public Engine::Behaviour {
public:
    // The last record received for the remote seat, written by the match synchronisation;
    // shared by every instance (there is one per round). Zero at a round start, whenever a
    // remote input is enabled, when the link is lost and after the start-up reset.
    static Dynamics::ShipInput Latest;

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    Engine::Handle<Dynamics::ShipController> controller;
};

}  // namespace Tessaron::Net
