#pragma once
// What the network layer provides to flight and combat below it: the authority gate on
// damage and scooping. The executable registers it once at start-up.
namespace Tessaron::Net {

struct NetServices {
    NetServices() = delete;
    static void Register();
};

}  // namespace Tessaron::Net
