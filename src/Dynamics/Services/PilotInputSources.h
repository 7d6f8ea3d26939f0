#pragma once
// What the player's input reader asks of the screens: whether a chat line is being typed (so
// the letters of the message do not fly the ship) and what the on-screen flight controls of
// phones and tablets say. The interface layer provides both and registers them at start-up;
// with none registered nobody is typing and there are no touch controls.
#include "Dynamics/Flight/ShipInput.h"
#include "Engine/Core/Service.h"

namespace Tessaron::Dynamics {

class ShipInputReader;

class ChatTyping {
public:
    virtual ~ChatTyping() = default;

    virtual bool IsTyping() const = 0;

    static bool AnyoneTyping() {
        const ChatTyping* chat = Engine::Service<ChatTyping>::Get();
        return chat && chat->IsTyping();
    }
};

class TouchFlight {
public:
    virtual ~TouchFlight() = default;

    // Sets `input` to the zero record; true, with the controls' current record in `input`,
    // only when touch controls exist and are showing. A reader's poll is what keeps them
    // showing, so readers poll even when they will ignore the answer.
    virtual bool TryRead(const ShipInputReader* reader, ShipInput& input) = 0;
    // Whether the controls are switched on (shown on a phone, a touch seen, or the mode On);
    // the arena camera then frames closer.
    virtual bool Enabled() const = 0;

    static bool ControlsEnabled() {
        const TouchFlight* touch = Engine::Service<TouchFlight>::Get();
        return touch && touch->Enabled();
    }

    static bool Poll(const ShipInputReader* reader, ShipInput& input) {
        input = ShipInput{};
        TouchFlight* touch = Engine::Service<TouchFlight>::Get();
        return touch && touch->TryRead(reader, input);
    }
};

}  // namespace Tessaron::Dynamics
