#pragma once
// The scene's renderer. After every frame's late update it draws each enabled camera:
// every enabled MeshRenderer on an active object in a layer the camera sees, and this
// frame's Graphics::DrawMesh calls. Opaque draws go first (by queue, then grouped by
// shader and material), then blended ones back to front. In batch mode it draws nothing.
#include <vector>

#include "Engine/Core/Scene.h"
#include "Engine/Render/DrawList.h"

namespace Tessaron::Engine {

class Camera;
class MeshRenderer;

class RenderSystem final : public SceneSystem {
public:
    explicit RenderSystem(Scene& scene);

    void AfterLateUpdate(Scene& scene) override;

    void Register(MeshRenderer* r);
    void Unregister(MeshRenderer* r);
    void Register(Camera* c);
    void Unregister(Camera* c);

    // What the camera would draw now, sorted in drawing order (pure; no GL). `culled`
    // counts sub-mesh draws left out as outside the view.
    void CollectDraws(const Camera& camera, std::vector<DrawItem>& out, int* culled = nullptr) const;
    // The view the camera draws into (its target's pixels).
    static RenderView ViewOf(const Camera& camera);
    // Draws one camera now into its target; returns the draws issued (0 in batch mode).
    int RenderCamera(Camera& camera);

    // Enabled, active cameras in drawing order.
    std::vector<Camera*> ActiveCameras() const;
    size_t RendererCount() const { return renderers_.size(); }

private:
    void Compact() const;
    mutable std::vector<Handle<MeshRenderer>> renderers_;
    mutable std::vector<Handle<Camera>> cameras_;
    mutable std::vector<DrawItem> scratch_;
};

}  // namespace Tessaron::Engine
