#include "Net/RemoteShipInput.h"

#include "Dynamics/Flight/ShipController.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Net {

Dynamics::ShipInput RemoteShipInput::Latest{};

namespace {
void ResetRemoteInput() { RemoteShipInput::Latest = Dynamics::ShipInput{}; }
TESSARON_BEFORE_SCENE(ResetRemoteInput);
}  // namespace

void RemoteShipInput::Awake() { controller = GetComponent<Dynamics::ShipController>(); }

// The remote ship gets no thrust and no buttons until the first record for it arrives.
void RemoteShipInput::OnEnable() { Latest = Dynamics::ShipInput{}; }

void RemoteShipInput::Update() {
    if (Dynamics::ShipController* c = controller.Get()) c->SetInput(Latest);
}

}  // namespace Tessaron::Net
