#pragma once
// What the screens provide to flight below them: the chat's typing flag and the touch flight
// controls. The executable registers them once at start-up.
namespace Tessaron::Core {

struct InterfaceServices {
    InterfaceServices() = delete;
    static void Register();
};

}  // namespace Tessaron::Core
