#pragma once
// What the test modes hand the layers below at start-up: the view-loss watch that the arena
// camera carries in every run.
namespace Tessaron::Core {

class TestModesServices {
public:
    TestModesServices() = delete;
    static void Register();
};

}  // namespace Tessaron::Core
