#pragma once
// The arena's view in the game's scene: the camera that frames the ships and draws the wrapped
// images, and the starfield behind it.
namespace Tessaron::Engine {
class Camera;
class Scene;
}  // namespace Tessaron::Engine

namespace Tessaron::App {

struct ArenaView {
    ArenaView() = delete;
    // Made first in the scene, so the arena camera is the main camera.
    static Engine::Camera* Add(Engine::Scene& scene);
};

}  // namespace Tessaron::App
