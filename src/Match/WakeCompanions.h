#pragma once
// The companions that components add to their own object when they wake: the match manager's
// (planet callout, banter), the arena camera's (off-screen indicators, view-loss watch) and the
// lobby's (the scripted test run, when one is asked for). Those live in the layers above, so each of those layers registers what it adds at
// start-up; a scene without them (a test of the match alone) gets no companion and no error.
// Registrations are wiring, not game state: scene loads keep them.
#include <vector>

namespace Tessaron::Engine {
class GameObject;
}

namespace Tessaron::Core {

enum class CompanionHost { MatchManager, ArenaCamera, Lobby };
inline constexpr int CompanionHostCount = 3;

class WakeCompanions {
public:
    // Finds or adds one companion on the waking object.
    using Adder = void (*)(Engine::GameObject& host);

    WakeCompanions() = delete;

    // Adders run in the order they were registered; registering one twice keeps the first place.
    static void Register(CompanionHost host, Adder add);
    static void Unregister(CompanionHost host, Adder add);
    static void AddTo(CompanionHost host, Engine::GameObject& object);

    // Swaps in another list for one test and puts the previous one back afterwards.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::vector<Adder> previous_[CompanionHostCount];
    };
};

}  // namespace Tessaron::Core
