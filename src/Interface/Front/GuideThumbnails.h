#pragma once
// The two pictures the guide shows beside its saucer and planet entries, rendered once per
// run, the first frame the guide is open: each object is staged far outside the arena on a
// layer no other camera draws, and a camera of its own renders it once into a 256 x 256
// picture.
#include "Engine/Core/Math.h"

namespace Tessaron::Engine {
class Scene;
class Texture;
}  // namespace Tessaron::Engine

namespace Tessaron::Core {

class GuideThumbnails {
public:
    GuideThumbnails() = delete;
    static constexpr int Layer = 31;
    static constexpr int Size = 256;
    static constexpr Engine::Vec3 Stage{9000, 9000, 0};
    // The scene object whose mesh and materials the planet picture copies.
    static constexpr const char* PlanetObject = "GravityWell";

    static void EnsureRendered(Engine::Scene& scene);
    static Engine::Texture* Planet();
    static Engine::Texture* Saucer();
    static bool Attempted();
    static void ResetStatics();
};

}  // namespace Tessaron::Core
