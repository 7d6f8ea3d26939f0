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

struct QueuedDraw {
    Handle<Mesh> mesh;
    int subMesh = 0;
    Handle<Material> material;
    Mat4 matrix{1.0f};
    int layer = 0;
    Handle<Camera> camera;  // null: every camera that sees the layer
    int blockIndex = -1;    // into the frame's copied property blocks
    bool castShadows = false, receiveShadows = false;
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
// DrawMesh calls accepted so far in the current frame.
int DrawMeshCount();
// This frame's queue (older frames' entries are dropped when the frame changes).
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
