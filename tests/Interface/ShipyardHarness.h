#pragma once
// What the Shipyard screen does for the pages these tests drive: one kit sampled every frame,
// the Assembly page's frame step, and in the interface pass the Assembly page (a plain backdrop
// on the other pages) with the chat drawn over it at the end.
#include "Engine/Core/Component.h"
#include "Engine/Core/GameObject.h"
#include "Interface/ChatView.h"
#include "Interface/PointerUi.h"
#include "Interface/Shipyard/AssemblyPage.h"
#include "Match/ShipChooser.h"

namespace Tessaron::Testing {

class ShipyardHarness final : public Engine::Behaviour {
public:
    Core::PointerUi ui;
    Core::AssemblyPage page;

protected:
    void Start() override {
        if (auto* chooser = gameObject().GetComponent<Core::ShipChooser>()) page.Attach(ui, *chooser);
    }
    void OnDestroy() override { page.Detach(); }
    void Update() override {
        ui.Sample();
        page.FrameStep();
    }
    void OnGUI() override {
        auto* chooser = gameObject().GetComponent<Core::ShipChooser>();
        ui.BeginFrame();
        if (chooser && chooser->Screen() == Core::ChooserScreen::Assembly)
            page.Draw();
        else
            ui.Backdrop();
        ui.EndFrame();
        if (auto* chat = gameObject().GetComponent<Core::ChatView>()) chat->DrawOverlay();
    }
};

}  // namespace Tessaron::Testing
