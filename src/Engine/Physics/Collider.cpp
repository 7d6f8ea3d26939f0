// Box and sphere colliders: shape changes and the closest point.
#include "Engine/Physics/PhysicsInternals.h"

namespace Tessaron::Engine {

using namespace PhysicsInternal;

// ---------------------------------------------------------------------------------------------
// Colliders

Collider::~Collider() {
    // Present is false once RemoveCollider has run, so a collider already taken out by OnDisable
    // or OnDestroy is not removed twice.
    if (world_ && Present()) world_->RemoveCollider(*this);
}

void Collider::OnEnable() {
    world_ = &gameObject().GetScene().System<PhysicsWorld>();
    world_->AddCollider(*this);
}
void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}
void Collider::OnDestroy() {
    if (world_) world_->RemoveCollider(*this);
}

// Outside the world a setter just stores its value; the geometry is worked out from it when the
// collider next enters.
void Collider::ShapeChanged() {
    if (world_ && Present()) world_->RebuildCollider(*this);
}

void Collider::SetCenter(Vec3 c) {
    center_ = c;
    ShapeChanged();
}

Vec3 Collider::ClosestPoint(Vec3 point) const {
    // These are the body-frame values last given to Box2D, so a scale or child offset changed
    // since then shows here only after the next sync.
    Vec2 center = bodyCenter_, half = half_;
    float angle = bodyAngle_, radius = radius_;
    if (!Present()) {
        // Not in the world: measure it where its own transform puts it.
        Vec3 scale = transform().LossyScale();
        center = Vec2(center_.x * scale.x, center_.y * scale.y);
        angle = 0.0f;
        if (IsBox()) {
            Vec3 s = static_cast<const BoxCollider*>(this)->Size();
            half = Vec2(std::fabs(s.x * scale.x), std::fabs(s.y * scale.y)) * 0.5f;
        } else {
            // A circle cannot be stretched, so the larger scale wins: radius 0.5 under scale (2,
            // -3) gives 1.5.
            radius = static_cast<const SphereCollider*>(this)->Radius() * std::max(std::fabs(scale.x), std::fabs(scale.y));
        }
    }
    // With a null holder the shape is placed by the collider's own transform instead of a Box2D
    // body's pose.
    WorldShape s = WorldShapeOf(*this, Present() ? holder_ : nullptr, IsBox(), center, angle, half, radius);
    Vec2 q = ClosestOn(s, Vec2(point));
    // The search is flat, so z comes from the collider and not from the point asked about.
    return {q, transform().Position().z};
}

BoxCollider::BoxCollider(Vec3 center, Vec3 size) : size_(size) { center_ = center; }
SphereCollider::SphereCollider(Vec3 center, float radius) : radius_(radius) { center_ = center; }

void BoxCollider::SetSize(Vec3 s) {
    size_ = s;
    ShapeChanged();
}
void SphereCollider::SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
}

}  // namespace Tessaron::Engine
