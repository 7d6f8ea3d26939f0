#include "Interface/InterfaceServices.h"

#include "Dynamics/Services/PilotInputSources.h"
#include "Interface/ChatView.h"
#include "Interface/MobileTouchHUD.h"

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
};

ChatViewTyping g_typing;
TouchHudFlight g_touch;

}  // namespace

void InterfaceServices::Register() {
    Engine::Service<Dynamics::ChatTyping>::Register(&g_typing);
    Engine::Service<Dynamics::TouchFlight>::Register(&g_touch);
}

}  // namespace Tessaron::Core
