#pragma once
// The game's one scene: the arena's camera, the planet on its gravity well, the wreckage pool
// and the match, which starts the first round as soon as the scene runs and goes on round
// after round and set after set.
#include <array>
#include <functional>

#include "Dynamics/Pilot/AiProfile.h"

namespace Tessaron::Engine {
class Scene;
}

namespace Tessaron::App {

struct ArenaSceneOptions {
    // Seats flown by the computer pilot; two people share the keyboard by default.
    std::array<bool, 2> computerSeats{false, false};
    Dynamics::AiDifficulty difficulty = Dynamics::AiDifficulty::Normal;
    // The way in on the Shipyard's object: the title, the lobby (which adds the online session,
    // the match synchronisation and the guide) and so the game opens on the title. Off, the
    // Shipyard opens on its ship-picking page at once and nothing is online, as tests of the
    // match want.
    bool frontScreens = true;
};

struct ArenaScene {
    ArenaScene() = delete;
    static void Build(Engine::Scene& scene, const ArenaSceneOptions& options);
    static std::function<void(Engine::Scene&)> With(ArenaSceneOptions options);
};

}  // namespace Tessaron::App
