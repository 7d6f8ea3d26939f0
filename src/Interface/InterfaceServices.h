#pragma once
// What the screens provide to the layers below them: the chat's typing flag, the touch flight
// controls, and the companions the match manager (the planet callout) and the arena camera
// (the off-screen indicators) add when they wake. The executable registers them once at
// start-up.
namespace Tessaron::Core {

struct InterfaceServices {
    InterfaceServices() = delete;
    static void Register();
};

}  // namespace Tessaron::Core
