#pragma once
// What the Shipyard controller asks of the screens drawn over it: whether a title or a lobby
// screen sits on its object, and letting go of typed text when a page closes. The interface
// layer provides it and registers at start-up; with none registered there are no screens and
// nothing holds the keyboard.
#include "Engine/Core/Service.h"

namespace Tessaron::Engine {
class GameObject;
}

namespace Tessaron::Core {

class ShipyardScreens {
public:
    virtual ~ShipyardScreens() = default;

    virtual bool HasTitle(const Engine::GameObject& shipyard) const = 0;
    virtual bool HasLobby(const Engine::GameObject& shipyard) const = 0;
    // Closes every chat line being typed and clears the interface's keyboard focus.
    virtual void ReleaseTextFocus() = 0;

    static ShipyardScreens* Current() { return Engine::Service<ShipyardScreens>::Get(); }
};

}  // namespace Tessaron::Core
