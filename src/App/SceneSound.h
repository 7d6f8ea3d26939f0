#pragma once
// What the arena scene carries for sound: the effects player (with the recorded sound library
// when the packaged folder holds one), the music (with whichever tracks it holds), a ship's
// own sounds for the ship template, and the Shipyard's interface sounds.
#include "Engine/Core/Prefab.h"

namespace Tessaron::Engine {
class GameObject;
class Scene;
}  // namespace Tessaron::Engine

namespace Tessaron::App {

struct SceneSound {
    SceneSound() = delete;
    static void AddPlayers(Engine::Scene& scene);
    static void AddShipSounds(Engine::GameObject& ship);
    static void AddInterfaceSounds(Engine::GameObject& shipyard);
};

}  // namespace Tessaron::App
