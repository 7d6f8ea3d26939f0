#pragma once
// The stars behind the arena, on a quad that follows the camera after it has moved: kept at the
// camera's x and y, `depth` further along its view, large enough for the widest view the arena
// camera can take. Its material is handed the camera's accumulated motion, measured the short
// way round the arena, so the stars scroll smoothly and do not jump when the camera re-wraps.
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/MaterialProperties.h"
#include "Engine/Render/MeshRenderer.h"
#include "Match/ViewOrder.h"

namespace Tessaron::Engine {
class Material;
class Mesh;
}  // namespace Tessaron::Engine

namespace Tessaron::Core {

class ArenaCamera;

class StarfieldBackground : public Engine::Behaviour {
public:
    // Scene values; unset cameras are found at start (the main camera and its arena camera).
    Engine::Handle<Engine::Camera> targetCamera;
    Engine::Handle<ArenaCamera> arenaCamera;
    float depth = 60.0f;        // from the camera to the quad along its view
    float coverMargin = 1.1f;   // factor on the view's size

    // The quad size that covers a view of this size and aspect.
    static Engine::Vec2 CoverSize(float orthographicSize, float aspect, float margin);

    // The camera's motion so far.
    Engine::Vec2 Scroll() const { return scroll_; }

    // A unit quad facing the camera and the star material, for the scene's starfield object.
    static Engine::Mesh* MakeQuadMesh();
    static Engine::Material* MakeMaterial();

    int ExecutionOrder() const override { return ViewOrder::Starfield; }

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    Engine::Handle<Engine::MeshRenderer> meshRenderer_;
    Engine::MaterialPropertyBlock block_;
    Engine::Vec3 lastCameraPosition_{0.0f};
    Engine::Vec2 scroll_{0.0f};
    bool hasLast_ = false;
};

}  // namespace Tessaron::Core
