#pragma once
// Position, rotation and scale of a game object, with a parent and children. World values
// are derived from the parent chain on demand. Every change bumps Version(), which the
// physics layer reads to tell a moved object from one it moved itself.
#include <array>
#include <cstdint>
#include <vector>

#include "Engine/Core/Math.h"

namespace Tessaron::Engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    Vec3 Position() const;  // world
    void SetPosition(Vec3 p);
    Quat Rotation() const;  // world
    void SetRotation(Quat q);
    void SetPositionAndRotation(Vec3 p, Quat q);
    Vec3 LossyScale() const;  // world scale, ignoring rotation skew

    Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
    Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }

    Vec3 TransformPoint(Vec3 local) const;         // scale, rotation, position
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const;     // rotation only
    Vec3 InverseTransformDirection(Vec3 world) const;
    Vec3 TransformVector(Vec3 local) const;        // scale and rotation
    Vec3 InverseTransformVector(Vec3 world) const;
    Mat4 LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const;

    Transform* Parent() const { return parent_; }
    // With worldPositionStays the object keeps its world placement; otherwise its local
    // values are kept and its world placement follows the new parent. Null unparents.
    // Parenting to a descendant of itself is refused.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    Transform* Find(std::string_view childName) const;  // direct children only
    bool IsChildOf(const Transform* other) const;       // true for itself too

    uint64_t Version() const { return version_; }

private:
    void Touch();  // bumps this and every descendant's version
    // The local rotation that gives this world rotation, remembered for the last one asked for
    // under the same parent pose: a body's pose is written with the same rotation step after
    // step, and this is the costly part of the write.
    Quat LocalRotationFor(const Quat& world);
    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    uint64_t version_ = 0;
    // The matrices as of a version, so an unmoved parent is not multiplied out and inverted
    // again for every child placed under it (the same arithmetic, done once).
    mutable uint64_t localToWorldVersion_ = ~0ull;
    mutable uint64_t worldToLocalVersion_ = ~0ull;
    mutable Mat4 localToWorld_{1.0f};
    mutable Mat4 worldToLocal_{1.0f};
    bool rotationMemoValid_ = false;
    std::array<uint32_t, 4> rotationMemoIn_{};
    const Transform* rotationMemoParent_ = nullptr;
    uint64_t rotationMemoParentVersion_ = 0;
    Quat rotationMemoOut_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Tessaron::Engine
