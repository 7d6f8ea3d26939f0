/*
 * Keeps a star quad in front of the camera and turns camera travel into a scroll offset for its
 * material. Start fills in cameras the scene left unset; LateUpdate then adds the camera's step
 * since the last frame to scroll_, resizes and moves the quad, and hands scroll and centre to the
 * renderer through block_. It has to run after the camera has moved, or the quad would trail it by
 * a frame.
 */
#include "Match/StarfieldBackground.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/StarfieldShader.h"
#include "Match/ArenaCamera.h"

namespace Tessaron::Core {

using namespace Engine;

Vec2 StarfieldBackground::CoverSize(float orthographicSize, float aspect, float margin) {
    // The orthographic size is half the view's height, hence the 2: size 10, aspect 1.5 and margin
    // 1.1 give 33 by 22.
    return Vec2(orthographicSize * aspect * 2.0f * margin, 2.0f * margin * orthographicSize);
}

Mesh* StarfieldBackground::MakeQuadMesh() {
    Mesh* mesh = Mesh::Create("StarfieldQuad");
    const std::array<Vec3, 4> corners = {Vec3(-0.5f, -0.5f, 0.0f), Vec3(-0.5f, 0.5f, 0.0f), Vec3(0.5f, 0.5f, 0.0f),
                                         Vec3(0.5f, -0.5f, 0.0f)};
    const std::array<Vec2, 4> uv = {Vec2(0.0f, 0.0f), Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(1.0f, 0.0f)};
    // Clockwise as the camera sees it, looking along +z.
    const std::array<uint32_t, 6> triangles = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(corners);
    mesh->SetUv(0, uv);
    mesh->SetTriangles(std::span<const uint32_t>(triangles), 0);
    return mesh;
}

Material* StarfieldBackground::MakeMaterial() {
    Shader* shader = Shader::FindFirst({StarfieldShaderName, Shader::ParticlesAdditive});
    // Null when neither shader is found, so callers must allow for it.
    return shader ? Material::Create(shader, "Starfield") : nullptr;
}

void StarfieldBackground::Awake() { meshRenderer_ = GetComponent<MeshRenderer>(); }

void StarfieldBackground::Start() {
    if (!targetCamera) targetCamera = Camera::Main();
    if (!arenaCamera && targetCamera) arenaCamera = targetCamera->GetComponent<ArenaCamera>();
}

void StarfieldBackground::LateUpdate() {
    const Camera* cam = targetCamera.Get();
    if (!cam) return;
    const Vec3 p = cam->transform().Position();
    // Measured the short way round, a camera that re-wraps by an arena width adds nothing.
    if (hasLast_) {
        const Vec3 moved = Dynamics::ToroidalWrap::ShortestDelta(lastCameraPosition_, p,
                                                                 Dynamics::ToroidalWrap::ArenaHalfExtents());
        scroll_ += Vec2(moved.x, moved.y);
    }
    lastCameraPosition_ = p;
    // Until this is set, lastCameraPosition_ is just the zero default, and measuring from it would
    // add a false first step.
    hasLast_ = true;

    // Sized for the widest view, the quad never has to grow while the camera zooms out.
    float size = cam->OrthographicSize();
    // MaxSize can only raise the size; a camera already wider than that keeps its own.
    if (const ArenaCamera* arena = arenaCamera.Get()) size = std::max(size, arena->MaxSize());
    const Vec2 cover = CoverSize(size, cam->Aspect(), coverMargin);
    transform().SetPositionAndRotation(Vec3(p.x, p.y, p.z + depth), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    transform().SetLocalScale(Vec3(cover.x, cover.y, 1.0f));

    block_.SetVector("_Scroll", Vec4(scroll_.x, scroll_.y, 0.0f, 0.0f));
    block_.SetVector("_Center", Vec4(p.x, p.y, p.z, 0.0f));
    if (MeshRenderer* renderer = meshRenderer_.Get()) renderer->SetPropertyBlock(block_);
}

}  // namespace Tessaron::Core
