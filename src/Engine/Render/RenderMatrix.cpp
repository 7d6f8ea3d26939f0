#include "Engine/Render/RenderMatrix.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"

namespace Tessaron::Engine {

namespace {
Mat4 PoseMatrix(Vec3 p, Quat q) {
    Mat4 m = glm::mat4_cast(q);
    m[3] = Vec4(p, 1.0f);
    return m;
}
}  // namespace

// An object under an interpolated body is drawn where the body is drawn: the body's
// interpolated pose replaces its physics pose, and everything below it follows rigidly.
Mat4 RenderMatrixOf(const GameObject& go) {
    Mat4 world = go.transform().LocalToWorldMatrix();
    const RigidBody* body = go.GetComponentInParent<RigidBody>();
    if (!body || !body->IsActiveAndEnabled() || body->GetInterpolation() != Interpolation::Interpolate) return world;
    float step = Time::FixedDeltaTime();
    float alpha = step > 0.0f ? Time::SinceFixedStep() / step : 1.0f;
    Pose drawn = body->RenderPose(alpha);
    const Transform& bt = body->transform();
    Mat4 correction = PoseMatrix(drawn.position, drawn.rotation) * glm::inverse(PoseMatrix(bt.Position(), bt.Rotation()));
    return correction * world;
}

}  // namespace Tessaron::Engine
