#pragma once
// Drawing without scene objects, and the renderer's per-frame figures.
#include <cstdint>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/MaterialProperties.h"

namespace Tessaron::Engine {

class Mesh;
class Material;
class Camera;

// Something whose drawing data is worth building only for a frame that is drawn. It queues
// itself with Graphics::DrawWhenRead in its late update; the first time the frame's queue is
// read (a camera collecting its draws, or anyone asking for the queue or its count) its
// IssueDraws runs once, and the draws it issues take its place in the queue, so the order is
// the one an immediate draw would have had. A frame nobody reads costs it nothing.
class DeferredDraw {
public:
    virtual void IssueDraws() = 0;

protected:
    ~DeferredDraw() = default;
};

struct QueuedDraw {
    Handle<Mesh> mesh;
    int subMesh = 0;
    Handle<Material> material;
    Mat4 matrix{1.0f};
    int layer = 0;
    Handle<Camera> camera;  // null: every camera that sees the layer
    int blockIndex = -1;    // into the frame's copied property blocks
    bool castShadows = false, receiveShadows = false;
    // A place held for a deferred source (its owner's lifetime guards the pointer).
    Handle<Object> deferredOwner;
    DeferredDraw* deferred = nullptr;
};

namespace Graphics {
// No GL context (no display open): scenes run fully, cameras and renderers keep their
// state, and nothing is drawn.
bool IsBatchMode();

// Draws `subMesh` of `mesh` with `material` at `matrix` in this frame's render, by every
// camera that sees `layer` (or by `camera` alone). The block is copied, so one block may be
// reused for many calls. Null meshes or materials, or a sub-mesh out of range, draw nothing.
void DrawMesh(Mesh* mesh, const Mat4& matrix, Material* material, int layer, Camera* camera = nullptr,
              int subMesh = 0, const MaterialPropertyBlock* block = nullptr, bool castShadows = false,
              bool receiveShadows = false);
// Holds `source`'s place in this frame's queue until the queue is read (see DeferredDraw).
// A source whose owner is gone by then draws nothing.
void DrawWhenRead(Object& owner, DeferredDraw& source);
// DrawMesh calls accepted so far in the current frame (deferred sources asked first).
int DrawMeshCount();
// This frame's queue, deferred sources' draws in their places (older frames' entries are
// dropped when the frame changes).
const std::vector<QueuedDraw>& QueuedDraws();
const MaterialPropertyBlock* QueuedBlock(const QueuedDraw& d);
void ClearQueue();

// Blocks until the GPU has finished every command so far (timing, tests).
void WaitForGpu();

// Figures of the last rendered frame (zero in batch mode).
struct FrameStats {
    int cameras = 0;
    int drawCalls = 0;  // sub-mesh draws issued to GL
    int culled = 0;     // sub-mesh draws skipped as outside the view
};
const FrameStats& LastFrameStats();
FrameStats& MutableFrameStats();
}  // namespace Graphics

}  // namespace Tessaron::Engine
