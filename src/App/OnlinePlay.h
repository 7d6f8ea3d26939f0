#pragma once
// The online session and the match synchronisation on the Shipyard's object, where the lobby
// will add them once it exists; until then the scene carries them from the start.
namespace Tessaron::Engine {
class Scene;
}

namespace Tessaron::App {

struct OnlinePlay {
    OnlinePlay() = delete;
    // Adds both to the object named "Shipyard"; nothing when the scene has none.
    static void Add(Engine::Scene& scene);
};

}  // namespace Tessaron::App
