/*
 * Collects the mesh draws requested during a frame in one shared queue. DrawMesh appends a
 * finished entry and DrawWhenRead a placeholder; the first read through QueuedDraws or
 * DrawMeshCount swaps the list out and refills it, letting each placeholder's source call DrawMesh
 * at its own position. Adding and reading both first drop what an older frame left, so nothing has
 * to be called when a frame ends.
 */
#include "Engine/Render/Graphics.h"

#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/GLDevice.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"

namespace Tessaron::Engine {

namespace {
struct Queue {
    std::vector<QueuedDraw> draws;
    std::vector<QueuedDraw> spare;  // the other list while deferred sources are asked
    int deferredPending = 0;
    bool expanding = false;
    std::vector<MaterialPropertyBlock> blocks;  // kept for reuse; `blocksUsed` are live
    size_t blocksUsed = 0;
    uint64_t frame = ~uint64_t{0};
};
Queue& Q() {
    static Queue q;
    return q;
}
Graphics::FrameStats g_stats;

// The stored frame number starts at the largest value, so the first call resets too. Only the live
// count of blocks drops to zero; their storage stays.
void DropStaleFrame() {
    Queue& q = Q();
    uint64_t now = Time::FrameCount();
    if (q.frame != now) {
        q.draws.clear();
        q.blocksUsed = 0;
        q.deferredPending = 0;
        q.frame = now;
    }
}

// Asks every deferred source of the frame for its draws, in its place. The two lists swap,
// so that a warm frame allocates nothing.
void ExpandDeferred() {
    DropStaleFrame();
    Queue& q = Q();
    // A source that reads the queue from inside IssueDraws gets the part built so far, not a
    // second expansion.
    if (q.deferredPending == 0 || q.expanding) return;
    q.expanding = true;
    q.deferredPending = 0;
    q.spare.clear();
    // New draws land in `draws` while the loop walks `spare`, so a source's DrawMesh calls cannot
    // disturb the iteration. With A, a source issuing X and Y, then B queued, the result is A, X,
    // Y, B.
    std::swap(q.draws, q.spare);
    for (QueuedDraw& d : q.spare) {
        if (!d.deferred) {
            q.draws.push_back(std::move(d));
        } else if (d.deferredOwner.Get()) {
            d.deferred->IssueDraws();
        }
    }
    q.spare.clear();
    q.expanding = false;
}

void ResetGraphics() {
    Graphics::ClearQueue();
    g_stats = {};
}
}  // namespace

bool Graphics::IsBatchMode() { return !Display::IsOpen(); }

void Graphics::DrawMesh(Mesh* mesh, const Mat4& matrix, Material* material, int layer, Camera* camera,
                        int subMesh, const MaterialPropertyBlock* block, bool castShadows, bool receiveShadows) {
    if (!mesh || !material || subMesh < 0 || subMesh >= mesh->SubMeshCount()) return;
    DropStaleFrame();
    Queue& q = Q();
    QueuedDraw d;
    d.mesh = mesh;
    d.subMesh = subMesh;
    d.material = material;
    d.matrix = matrix;
    d.layer = layer;
    d.camera = camera;
    d.castShadows = castShadows;
    d.receiveShadows = receiveShadows;
    if (block && !block->IsEmpty()) {
        // Old slots are overwritten before new ones are added: with 3 stored and 2 live, the copy
        // goes to slot 2. Entries hold an index because growing the vector moves the blocks.
        if (q.blocksUsed == q.blocks.size()) q.blocks.emplace_back();
        q.blocks[q.blocksUsed] = *block;
        d.blockIndex = static_cast<int>(q.blocksUsed++);
    }
    q.draws.push_back(std::move(d));
}

void Graphics::DrawWhenRead(Object& owner, DeferredDraw& source) {
    DropStaleFrame();
    Queue& q = Q();
    if (q.expanding) {
        // Asked while the queue is being read: its place is now.
        source.IssueDraws();
        return;
    }
    QueuedDraw d;
    d.deferredOwner = &owner;
    d.deferred = &source;
    q.draws.push_back(std::move(d));
    ++q.deferredPending;
}

int Graphics::DrawMeshCount() {
    ExpandDeferred();
    return static_cast<int>(Q().draws.size());
}

const std::vector<QueuedDraw>& Graphics::QueuedDraws() {
    ExpandDeferred();
    return Q().draws;
}

const MaterialPropertyBlock* Graphics::QueuedBlock(const QueuedDraw& d) {
    Queue& q = Q();
    return (d.blockIndex >= 0 && static_cast<size_t>(d.blockIndex) < q.blocksUsed)
               ? &q.blocks[static_cast<size_t>(d.blockIndex)]
               : nullptr;
}

void Graphics::ClearQueue() {
    Queue& q = Q();
    q.draws.clear();
    q.blocksUsed = 0;
    q.deferredPending = 0;
}

void Graphics::WaitForGpu() { GLDevice::Finish(); }

const Graphics::FrameStats& Graphics::LastFrameStats() { return g_stats; }
Graphics::FrameStats& Graphics::MutableFrameStats() { return g_stats; }

TESSARON_BEFORE_SCENE(ResetGraphics);

}  // namespace Tessaron::Engine
