/*
 * Repeats marked meshes at whole arena offsets around the camera. LateUpdate merely queues this
 * object as a deferred draw; IssueDraws does the work when the frame's draws are asked for. For
 * each ghost it finds the image nearest the camera on both axes, tries the neighbours within
 * reach, and draws those that overlap the view.
 */
#include "Match/WrapGhostRenderer.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/RenderMatrix.h"
#include "Match/WrapGhost.h"

namespace Tessaron::Core {

using namespace Engine;

bool WrapGhostRenderer::IsImageVisible(Vec2 offsetFromCamera, Vec2 extents, Vec2 viewHalfSize) {
    return std::fabs(offsetFromCamera.x) <= extents.x + viewHalfSize.x &&
           std::fabs(offsetFromCamera.y) <= extents.y + viewHalfSize.y;
}

// With the object at -45, the camera at 45 and an arena 100 wide, 90 / 100 rounds to 1: the image
// at 55 is the near one, 10 away.
int WrapGhostRenderer::NearestImage(float objectCentre, float cameraCentre, float arenaSize) {
    const float images = (cameraCentre - objectCentre) / std::max(arenaSize, 0.01f);
    // Held within int range so a stray position cannot overflow the conversion.
    return Mathf::RoundToIntHalfEven(std::clamp(images, -1.0e6f, 1.0e6f));
}

// A half view of 150 and an extent of 10 in an arena of 100 give floor(1.6 + 0.5) = 2. Small views
// still get 1, since the neighbour of the nearest image can show too; the cap of 3 bounds the loop
// to 7 by 7 images per ghost.
int WrapGhostRenderer::ImageReach(float viewHalfSize, float extent, float arenaSize) {
    const float reach = std::floor((viewHalfSize + extent) / std::max(arenaSize, 0.01f) + 0.5f);
    return static_cast<int>(std::clamp(reach, 1.0f, 3.0f));
}

void WrapGhostRenderer::Awake() { cam_ = GetComponent<Camera>(); }

void WrapGhostRenderer::LateUpdate() {
    // Zeroed first, so a frame whose draws are not worked out does not keep the previous count.
    lastDrawCount_ = 0;
    Graphics::DrawWhenRead(*this, static_cast<DeferredDraw&>(*this));
}

int WrapGhostRenderer::LastDrawCount() const {
    Graphics::DrawMeshCount();  // has this frame's images worked out if they are still due
    return lastDrawCount_;
}

void WrapGhostRenderer::IssueDraws() {
    const Camera* cam = cam_.Get();
    if (!cam) {
        lastDrawCount_ = 0;
        return;
    }
    const Vec2 half = Dynamics::ToroidalWrap::ArenaHalfExtents();
    const float arenaW = 2.0f * half.x, arenaH = 2.0f * half.y;
    const float vx = cam->OrthographicSize() * cam->Aspect() + viewMargin;
    const float vy = cam->OrthographicSize() + viewMargin;
    const Vec3 camPos = transform().Position();

    int drawn = 0;
    for (WrapGhost* ghost : WrapGhost::All()) {
        const MeshRenderer* renderer = ghost->Renderer();
        Mesh* mesh = ghost->Mesh();
        if (!renderer || !renderer->Enabled() || !mesh || mesh->VertexCount() == 0) continue;
        const Bounds bounds = renderer->WorldBounds();
        const float ox = bounds.center.x, oy = bounds.center.y;
        const float ex = bounds.extents.x, ey = bounds.extents.y;
        const int nx = NearestImage(ox, camPos.x, arenaW), ny = NearestImage(oy, camPos.y, arenaH);
        const int rx = ImageReach(vx, ex, arenaW), ry = ImageReach(vy, ey, arenaH);

        bool fetched = false;
        Mat4 world{1.0f};
        const MaterialPropertyBlock* block = nullptr;
        int subMeshes = 0;
        const int layer = renderer->gameObject().Layer();
        for (int i = nx - rx; i <= nx + rx; ++i) {
            for (int j = ny - ry; j <= ny + ry; ++j) {
                if (i == 0 && j == 0) continue;  // the object itself, which its renderer draws
                const float sx = arenaW * static_cast<float>(i), sy = arenaH * static_cast<float>(j);
                if (!IsImageVisible(Vec2(ox + sx - camPos.x, oy + sy - camPos.y), Vec2(ex, ey), Vec2(vx, vy))) continue;
                if (!fetched) {
                    // Only a ghost with an image in view pays for its materials.
                    fetched = true;
                    renderer->GetSharedMaterials(materialScratch_);
                    block = renderer->HasPropertyBlock() ? &renderer->PropertyBlock() : nullptr;
                    world = RenderMatrixOf(renderer->gameObject());
                    // Submeshes without a material slot are left out: three submeshes with two
                    // materials draw two.
                    subMeshes = std::min(mesh->SubMeshCount(), static_cast<int>(materialScratch_.size()));
                }
                Mat4 image = world;
                // Column 3 holds the translation, so the image shifts in world space and keeps its
                // rotation and scale.
                image[3] += Vec4(sx, sy, 0.0f, 0.0f);
                for (int k = 0; k < subMeshes; ++k) {
                    Material* material = materialScratch_[static_cast<size_t>(k)];
                    if (material) Graphics::DrawMesh(mesh, image, material, layer, nullptr, k, block, false, false);
                }
                // Counts images, not draw calls: one image of a mesh with three submeshes adds 1.
                ++drawn;
            }
        }
    }
    lastDrawCount_ = drawn;
}

}  // namespace Tessaron::Core
