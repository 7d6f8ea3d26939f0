/*
 * Turns registered renderers and queued Graphics draws into one sorted list per camera and hands
 * each list to GLDevice. AfterLateUpdate does this for every active camera in turn, and
 * RenderCamera does it for a single camera on request; both fill the shared scratch_, so a list
 * lasts only until the next collection. Renderers and cameras are held through handles, and
 * Compact drops the dead ones before either list is walked.
 */
#include "Engine/Render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/Time.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/GLDevice.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/RenderMatrix.h"

namespace Tessaron::Engine {

namespace {
// An orthographic view box in camera space. The test rejects a box only when it lies wholly beyond
// one side: with halfW 10, a box centred at x 11 with extent 2 still reaches in to 9 and is kept.
struct ViewVolume {
    Mat4 view;
    float halfW, halfH, nearZ, farZ;
    // Depth of the box centre ahead of the camera; false when the box is out of view.
    bool Sees(const Bounds& world, float& depth) const {
        Bounds b = world.Transformed(view);
        depth = b.center.z;
        if (std::fabs(b.center.x) - b.extents.x > halfW) return false;
        if (std::fabs(b.center.y) - b.extents.y > halfH) return false;
        if (b.center.z + b.extents.z < nearZ || b.center.z - b.extents.z > farZ) return false;
        return true;
    }
};

// Appends one sub-mesh, or nothing when its material, shader or triangles are missing; such a skip
// is not counted as culled. The list size before the push becomes `order`, a unique number that
// later settles ties in the sort.
void AddSubMeshes(std::vector<DrawItem>& out, const Mesh& mesh, int subMesh, const Material* material,
                  const Mat4& model, const PropertySheet* block, float depth) {
    if (!material) return;
    const Shader* shader = material->GetShader();
    if (!shader || mesh.Triangles(subMesh).empty()) return;
    DrawItem it;
    it.mesh = &mesh;
    it.subMesh = subMesh;
    it.material = material;
    it.shader = shader;
    it.model = model;
    it.block = block;
    it.queue = material->Queue();
    it.viewDepth = depth;
    it.order = static_cast<uint32_t>(out.size());
    out.push_back(it);
}
}  // namespace

RenderSystem::RenderSystem(Scene&) {}

void RenderSystem::Register(MeshRenderer* r) {
    if (r) renderers_.emplace_back(r);
}
void RenderSystem::Unregister(MeshRenderer* r) {
    auto it = std::find_if(renderers_.begin(), renderers_.end(), [r](const auto& h) { return h.Get() == r; });
    if (it != renderers_.end()) renderers_.erase(it);
}
void RenderSystem::Register(Camera* c) {
    if (c) cameras_.emplace_back(c);
}
void RenderSystem::Unregister(Camera* c) {
    auto it = std::find_if(cameras_.begin(), cameras_.end(), [c](const auto& h) { return h.Get() == c; });
    if (it != cameras_.end()) cameras_.erase(it);
}

// Const because the handle lists are mutable. The loops over them dereference handles without a
// null check, so this has to run first.
void RenderSystem::Compact() const {
    std::erase_if(renderers_, [](const auto& h) { return !h; });
    std::erase_if(cameras_, [](const auto& h) { return !h; });
}

void RenderSystem::CollectDraws(const Camera& camera, std::vector<DrawItem>& out, int* culled) const {
    out.clear();
    Compact();
    // Asked first: a deferred source may fill the meshes of renderers as well as queue draws.
    const std::vector<QueuedDraw>& queued = Graphics::QueuedDraws();
    int skipped = 0;
    // The orthographic size is half the view's height: size 5 at aspect 1.6 gives halfH 5 and
    // halfW 8.
    ViewVolume vol{camera.ViewMatrix(), camera.OrthographicSize() * camera.Aspect(), camera.OrthographicSize(),
                   camera.NearClip(), camera.FarClip()};
    for (const auto& h : renderers_) {
        MeshRenderer* r = h.Get();
        if (!r->Enabled() || r->IsDestroyPending()) continue;
        const GameObject& go = r->gameObject();
        if (go.IsDestroyPending() || !go.ActiveInHierarchy() || !camera.SeesLayer(go.Layer())) continue;
        const Mesh* mesh = r->DrawnMesh();
        if (!mesh || mesh->VertexCount() == 0) continue;
        Mat4 model = RenderMatrixOf(go);
        float depth = 0;
        // A sub-mesh without a material slot is not drawn: 3 sub-meshes with 2 materials give 2
        // draws, and the same 2 are added to the culled count if the box is outside.
        int subs = std::min(mesh->SubMeshCount(), r->MaterialCount());
        if (!vol.Sees(mesh->LocalBounds().Transformed(model), depth)) {
            skipped += subs;
            continue;
        }
        // Reached only when the box passed this camera's test, so collecting draws does leave a
        // mark on the renderer.
        r->seenFrame_ = Time::FrameCount() + 1;
        const PropertySheet* block = r->HasPropertyBlock() ? &r->PropertyBlock().Sheet() : nullptr;
        for (int k = 0; k < subs; ++k) AddSubMeshes(out, *mesh, k, r->MaterialAt(k), model, block, depth);
    }
    for (const QueuedDraw& d : queued) {
        const Mesh* mesh = d.mesh.Get();
        const Material* material = d.material.Get();
        if (!mesh || !material || mesh->VertexCount() == 0 || !camera.SeesLayer(d.layer)) continue;
        // A draw queued for one camera is left out of the others; without a camera it goes to each
        // one that sees its layer.
        if (d.camera.Get() && d.camera.Get() != &camera) continue;
        float depth = 0;
        if (!vol.Sees(mesh->LocalBounds().Transformed(d.matrix), depth)) {
            ++skipped;
            continue;
        }
        const MaterialPropertyBlock* block = Graphics::QueuedBlock(d);
        AddSubMeshes(out, *mesh, d.subMesh, material, d.matrix, block ? &block->Sheet() : nullptr, depth);
    }
    // std::sort is not stable, so the comparison must end in the unique `order` to give equal
    // draws a fixed sequence. Shaders and materials are ordered by serial and id rather than by
    // address, which could differ from run to run.
    std::sort(out.begin(), out.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        // The queues are equal by this point, so looking at a's alone decides for both.
        if (a.queue <= RenderQueue::LastOpaque) {
            // Grouped to spare state changes; the order keeps it deterministic.
            if (a.shader != b.shader) return a.shader->Serial() < b.shader->Serial();
            if (a.material != b.material) return a.material->InstanceId() < b.material->InstanceId();
        } else if (a.viewDepth != b.viewDepth) {
            return a.viewDepth > b.viewDepth;  // blended: farthest first
        }
        return a.order < b.order;
    });
    if (culled) *culled = skipped;
}

RenderView RenderSystem::ViewOf(const Camera& camera) {
    RenderView v;
    v.view = camera.ViewMatrix();
    v.projection = camera.ProjectionMatrix();
    Rect pr = camera.PixelRect();
    int x0 = static_cast<int>(std::lround(pr.x)), y0 = static_cast<int>(std::lround(pr.y));
    v.x = x0;
    v.y = y0;
    // Both edges are rounded and then subtracted, so views sharing an edge meet without a gap or
    // overlap. From x 100.4 with width 50.3, the edges round to 100 and 151 and the width is 51,
    // where rounding the width alone would give 50.
    v.width = static_cast<int>(std::lround(pr.XMax())) - x0;
    v.height = static_cast<int>(std::lround(pr.YMax())) - y0;
    v.clear = camera.ClearFlags();
    v.background = camera.BackgroundColor();
    v.target = camera.TargetTexture();
    return v;
}

int RenderSystem::RenderCamera(Camera& camera) {
    if (Graphics::IsBatchMode() || !GLDevice::Available()) return 0;
    int culled = 0;
    CollectDraws(camera, scratch_, &culled);
    RenderView view = ViewOf(camera);
    int issued = GLDevice::Render(view, scratch_);
    auto& stats = Graphics::MutableFrameStats();
    stats.cameras += 1;
    stats.drawCalls += issued;
    stats.culled += culled;
    // The screen is finished only when the camera drew to it; a camera with a target texture
    // leaves it alone.
    if (!view.target) GLDevice::EndScreen();
    return issued;
}

std::vector<Camera*> RenderSystem::ActiveCameras() const {
    Compact();
    std::vector<Camera*> cams;
    for (const auto& h : cameras_)
        if (h->IsActiveAndEnabled() && !h->IsDestroyPending()) cams.push_back(h.Get());
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) {
        // Cameras with a target texture go first, so that a screen camera showing such a texture
        // gets this frame's picture. Within each group lower depth draws earlier, and creation
        // order settles ties.
        bool at = a->TargetTexture() != nullptr, bt = b->TargetTexture() != nullptr;
        if (at != bt) return at;
        if (a->Depth() != b->Depth()) return a->Depth() < b->Depth();
        return a->CreationIndex() < b->CreationIndex();
    });
    return cams;
}

void RenderSystem::AfterLateUpdate(Scene&) {
    auto& stats = Graphics::MutableFrameStats();
    // Zeroed before the early return, so batch mode reports zeros instead of an older frame's
    // counts.
    stats = {};
    if (Graphics::IsBatchMode() || !GLDevice::Available()) return;
    GLDevice::BeginScreen(true);
    for (Camera* cam : ActiveCameras()) {
        int culled = 0;
        CollectDraws(*cam, scratch_, &culled);
        stats.cameras += 1;
        stats.drawCalls += GLDevice::Render(ViewOf(*cam), scratch_);
        stats.culled += culled;
    }
    GLDevice::EndScreen();
}

}  // namespace Tessaron::Engine
