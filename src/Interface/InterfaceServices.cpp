#include "Interface/InterfaceServices.h"

#include "Dynamics/Services/PilotInputSources.h"
#include "Engine/Core/GameObject.h"
#include "Interface/ChatView.h"
#include "Interface/Front/LobbyView.h"
#include "Interface/Front/TitleSplashView.h"
#include "Interface/InMatch/OffscreenIndicators.h"
#include "Interface/InMatch/PlanetCallout.h"
#include "Interface/MobileTouchHUD.h"
#include "Match/ShipyardScreens.h"
#include "Match/WakeCompanions.h"

namespace Tessaron::Core {

namespace {

class ChatViewTyping final : public Dynamics::ChatTyping {
public:
    bool IsTyping() const override { return ChatView::IsTyping(); }
};

class TouchHudFlight final : public Dynamics::TouchFlight {
public:
    bool TryRead(const Dynamics::ShipInputReader* reader, Dynamics::ShipInput& input) override {
        return MobileTouchHUD::TryRead(reader, input);
    }
    bool Enabled() const override { return MobileTouchHUD::Enabled(); }
};

// The title and the lobby are components on the Shipyard's object; the chat's typing lines are
// the only text focus.
class InterfaceShipyardScreens final : public ShipyardScreens {
public:
    bool HasTitle(const Engine::GameObject& shipyard) const override {
        return shipyard.GetComponent<TitleSplashView>() != nullptr;
    }
    bool HasLobby(const Engine::GameObject& shipyard) const override { return shipyard.GetComponent<LobbyView>() != nullptr; }
    void ReleaseTextFocus() override { ChatView::ForceCloseAll(); }
};

ChatViewTyping g_typing;
TouchHudFlight g_touch;
InterfaceShipyardScreens g_shipyard;

}  // namespace

void InterfaceServices::Register() {
    Engine::Service<Dynamics::ChatTyping>::Register(&g_typing);
    Engine::Service<Dynamics::TouchFlight>::Register(&g_touch);
    Engine::Service<ShipyardScreens>::Register(&g_shipyard);
    // What the match manager and the arena camera add to themselves when they wake.
    WakeCompanions::Register(CompanionHost::MatchManager, &PlanetCallout::AddTo);
    WakeCompanions::Register(CompanionHost::ArenaCamera, &OffscreenIndicators::AddTo);
}

}  // namespace Tessaron::Core
