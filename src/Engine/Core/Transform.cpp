/*
 * Stores a local pose per node and works out world values through the chain of parents. Setters
 * write local values and then call Touch, which raises the version of the node and everything
 * below it. The cached matrices remember the version they were built at and are rebuilt on the
 * next read once it differs. Code that changes a local value or the parent must therefore end in
 * Touch, or the subtree keeps serving old matrices.
 */
#include "Engine/Core/Transform.h"

#include <algorithm>
#include <bit>

#include "Engine/Core/GameObject.h"

namespace Tessaron::Engine {

namespace {
// Scaling the rotation's columns equals T * R * S: a point is scaled first, then rotated, then
// moved.
Mat4 Trs(Vec3 p, Quat q, Vec3 s) {
    Mat4 m = glm::mat4_cast(q);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1.0f);
    return m;
}
}  // namespace

Quat Transform::LocalRotationFor(const Quat& world) {
    const std::array<uint32_t, 4> bits{std::bit_cast<uint32_t>(world.w), std::bit_cast<uint32_t>(world.x),
                                       std::bit_cast<uint32_t>(world.y), std::bit_cast<uint32_t>(world.z)};
    const uint64_t parentVersion = parent_ ? parent_->version_ : 0;
    // The input is compared bit for bit, so 0 and -0 count as different and a NaN matches itself.
    // The parent's version stands for its ancestors too, because Touch runs down the tree.
    if (!rotationMemoValid_ || bits != rotationMemoIn_ || parent_ != rotationMemoParent_ ||
        parentVersion != rotationMemoParentVersion_) {
        const Quat q = glm::normalize(world);
        rotationMemoOut_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * q) : q;
        rotationMemoIn_ = bits;
        rotationMemoParent_ = parent_;
        rotationMemoParentVersion_ = parentVersion;
        rotationMemoValid_ = true;
    }
    return rotationMemoOut_;
}

void Transform::Touch() {
    ++version_;
    for (Transform* c : children_) c->Touch();
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    Touch();
}
void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    Touch();
}

Vec3 Transform::Position() const {
    if (!parent_) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

void Transform::SetPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

Quat Transform::Rotation() const {
    if (!parent_) return localRotation_;
    return parent_->Rotation() * localRotation_;
}

void Transform::SetRotation(Quat q) {
    localRotation_ = LocalRotationFor(q);
    Touch();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = LocalRotationFor(q);
    // One Touch covers both writes, so the version rises by one rather than two.
    Touch();
}

// Multiplies axis by axis: a local scale of (3, 1, 1) under a parent of (2, 1, 1) gives (6, 1, 1),
// whatever the rotations.
Vec3 Transform::LossyScale() const {
    if (!parent_) return localScale_;
    return parent_->LossyScale() * localScale_;
}

Mat4 Transform::LocalToWorldMatrix() const {
    // The version starts at 0 and the cached one at the highest uint64, so the first read builds
    // the matrix.
    if (localToWorldVersion_ != version_) {
        Mat4 local = Trs(localPosition_, localRotation_, localScale_);
        localToWorld_ = parent_ ? parent_->LocalToWorldMatrix() * local : local;
        localToWorldVersion_ = version_;
    }
    return localToWorld_;
}

Mat4 Transform::WorldToLocalMatrix() const {
    if (worldToLocalVersion_ != version_) {
        worldToLocal_ = glm::inverse(LocalToWorldMatrix());
        worldToLocalVersion_ = version_;
    }
    return worldToLocal_;
}

// A w of 1 takes in the matrix's translation; TransformVector passes 0 to leave it out.
Vec3 Transform::TransformPoint(Vec3 local) const { return Vec3(LocalToWorldMatrix() * Vec4(local, 1.0f)); }
Vec3 Transform::InverseTransformPoint(Vec3 world) const { return Vec3(WorldToLocalMatrix() * Vec4(world, 1.0f)); }
Vec3 Transform::TransformDirection(Vec3 local) const { return Rotation() * local; }
Vec3 Transform::InverseTransformDirection(Vec3 world) const { return glm::inverse(Rotation()) * world; }
Vec3 Transform::TransformVector(Vec3 local) const { return Vec3(LocalToWorldMatrix() * Vec4(local, 0.0f)); }
Vec3 Transform::InverseTransformVector(Vec3 world) const { return Vec3(WorldToLocalMatrix() * Vec4(world, 0.0f)); }

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->gameObject().Name() == childName) return c;
    return nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    bool wasActive = owner_.ActiveInHierarchy();
    // The world pose must be read before parent_ changes, since all three getters go through it.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    rotationMemoValid_ = false;  // a new parent may take the old one's place in memory
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(wp);
            localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * wr);
            Vec3 ps = parent_->LossyScale();
            // Divides the parent's scale out: world 6 under a parent of 2 gives local 3. An axis
            // where the parent's scale is 0 gets 0 instead of a division by zero.
            localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed even when the local values are kept, because the new parent changes the world pose of
    // the whole subtree.
    Touch();
    owner_.HierarchyActivityMayHaveChanged(wasActive);
}

}  // namespace Tessaron::Engine
