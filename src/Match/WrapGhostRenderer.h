#pragma once
// Draws the wrapped images: every marked mesh again at each arena-sized offset that falls in
// the camera's view, so what is near an edge shows on the far side too. Nothing is made in the
// scene; each image is a draw of the object's own mesh with its own materials and property
// block, issued after the camera has moved, and worked out only for a frame that is drawn (the
// render, or a read of the frame's draws, asks for it). It sits on the arena camera's object.
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Match/ViewOrder.h"

namespace Tessaron::Core {

class WrapGhostRenderer : public Engine::Behaviour, private Engine::DeferredDraw {
public:
    // World units added to the view's half extents when testing images.
    float viewMargin = 1.0f;

    // Whether an image this far from the camera, of these extents, reaches into a view of this
    // half size.
    static bool IsImageVisible(Engine::Vec2 offsetFromCamera, Engine::Vec2 extents, Engine::Vec2 viewHalfSize);
    // On one axis, the index of the object's image nearest the camera (halves to even).
    static int NearestImage(float objectCentre, float cameraCentre, float arenaSize);
    // How many images either side of the nearest one can reach into the view: 1 to 3.
    static int ImageReach(float viewHalfSize, float extent, float arenaSize);

    // Images drawn in the last frame (its draws are worked out first if they are still due).
    int LastDrawCount() const;

    int ExecutionOrder() const override { return ViewOrder::WrappedImages; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void IssueDraws() override;

    Engine::Handle<Engine::Camera> cam_;
    std::vector<Engine::Material*> materialScratch_;
    int lastDrawCount_ = 0;
};

}  // namespace Tessaron::Core
