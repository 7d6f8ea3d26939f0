/*
 * Works out an orthographic camera's pixel rectangle, matrices and point conversions, and leaves
 * drawing to the scene's RenderSystem. Awake registers the camera there and OnDestroy removes it;
 * Main searches that system's active cameras. Sizes flow from the target texture or Display
 * through PixelRect and Aspect into the projection and conversions, computed afresh on each call,
 * so a resized target takes effect without notice.
 */
#include "Engine/Render/Camera.h"

#include <algorithm>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/RenderSystem.h"

namespace Tessaron::Engine {

Camera::~Camera() = default;

void Camera::Awake() {
    gameObject().GetScene().System<RenderSystem>().Register(this);
    registered_ = true;
}

void Camera::OnDestroy() {
    // Without a completed Awake there is nothing to remove.
    if (!registered_) return;
    if (auto* rs = gameObject().GetScene().FindSystem<RenderSystem>()) rs->Unregister(this);
    registered_ = false;
}

Camera* Camera::Main() {
    Scene* scene = Scene::Active();
    RenderSystem* rs = scene ? scene->FindSystem<RenderSystem>() : nullptr;
    if (!rs) return nullptr;
    Camera* main = nullptr;
    for (Camera* cam : rs->ActiveCameras())
        if (!cam->TargetTexture() && (!main || cam->CreationIndex() < main->CreationIndex())) main = cam;
    return main;
}

int Camera::TargetWidth() const {
    RenderTexture* t = target_.Get();
    return t ? t->Width() : Display::Width();
}
int Camera::TargetHeight() const {
    RenderTexture* t = target_.Get();
    return t ? t->Height() : Display::Height();
}

Rect Camera::PixelRect() const {
    float w = static_cast<float>(TargetWidth()), h = static_cast<float>(TargetHeight());
    // Clamps the edges, not the size, so an overhanging part is cut off: x = -0.5 with width 1 on
    // a 1920-pixel target gives 0 to 960.
    float x0 = std::clamp(rect_.x, 0.0f, 1.0f) * w, y0 = std::clamp(rect_.y, 0.0f, 1.0f) * h;
    float x1 = std::clamp(rect_.XMax(), 0.0f, 1.0f) * w, y1 = std::clamp(rect_.YMax(), 0.0f, 1.0f) * h;
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

void Camera::SetPixelRect(Rect px) {
    // At least one pixel, so an empty target does not divide by zero. The stored rectangle is not
    // clipped; PixelRect does that when read.
    float w = static_cast<float>(std::max(TargetWidth(), 1)), h = static_cast<float>(std::max(TargetHeight(), 1));
    rect_ = {px.x / w, px.y / h, px.width / w, px.height / h};
}

float Camera::Aspect() const {
    if (aspect_ > 0.0f) return aspect_;
    Rect pr = PixelRect();
    // An empty rectangle has no ratio, so 16:9 stands in and keeps the projection finite.
    return pr.height > 0.0f && pr.width > 0.0f ? pr.width / pr.height : 16.0f / 9.0f;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    Mat4 m = glm::mat4_cast(glm::inverse(t.Rotation()));
    // glm::translate multiplies on the right, so a point is moved by -position first and then
    // rotated. Object scale plays no part.
    return glm::translate(m, -t.Position());
}

Mat4 Camera::ProjectionMatrix() const {
    // Left-handed: the camera looks along +z, so depth grows with z.
    float s = std::max(orthoSize_, 1e-6f), a = Aspect();
    // A far plane not beyond the near one is replaced, since f - n is a divisor below.
    float n = near_, f = far_ > near_ ? far_ : near_ + 1e-3f;
    Mat4 p(1.0f);
    p[0][0] = 1.0f / (s * a);
    p[1][1] = 1.0f / s;
    // With the offset below, maps z = n to -1 and z = f to 1.
    p[2][2] = 2.0f / (f - n);
    p[3][2] = -(f + n) / (f - n);
    return p;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec3 v = Vec3(ViewMatrix() * Vec4(world, 1.0f));
    // Must use the same size floor and aspect as ProjectionMatrix, or points would drift from the
    // drawn image. With size 5 and aspect 2, a camera-space x of 5 gives 5 / 10 * 0.5 + 0.5 =
    // 0.75.
    float s = std::max(orthoSize_, 1e-6f), a = Aspect();
    return {v.x / (s * a) * 0.5f + 0.5f, v.y / s * 0.5f + 0.5f, v.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 vp = WorldToViewportPoint(world);
    Rect pr = PixelRect();
    return {pr.x + vp.x * pr.width, pr.y + vp.y * pr.height, vp.z};
}

// Undoes WorldToViewportPoint: with size 5 and aspect 2, 0.75 gives 0.25 * 2 * 5 * 2 = 5 in camera
// space.
Vec3 Camera::ViewportToWorldPoint(Vec3 vp) const {
    float s = std::max(orthoSize_, 1e-6f), a = Aspect();
    Vec4 local((vp.x - 0.5f) * 2.0f * s * a, (vp.y - 0.5f) * 2.0f * s, vp.z, 1.0f);
    return Vec3(glm::inverse(ViewMatrix()) * local);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Rect pr = PixelRect();
    // A rectangle without width or height maps to the view's centre on that axis.
    float vx = pr.width > 0 ? (screen.x - pr.x) / pr.width : 0.5f;
    float vy = pr.height > 0 ? (screen.y - pr.y) / pr.height : 0.5f;
    return ViewportToWorldPoint({vx, vy, screen.z});
}

void Camera::Render() { gameObject().GetScene().System<RenderSystem>().RenderCamera(*this); }

}  // namespace Tessaron::Engine
