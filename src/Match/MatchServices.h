#pragma once
// What the match layer provides to flight and combat below it: the wrapped-image marker, the
// shot view and the match's live state. The executable registers them once at start-up.
namespace Tessaron::Core {

struct MatchServices {
    MatchServices() = delete;
    static void Register();
};

}  // namespace Tessaron::Core
