#include "Dynamics/Flight/RigidbodyTeleport.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {
// Returns the hold component when interpolation must be held for this move, else null.
InterpolationResume* HoldIfNeeded(RigidBody& body) {
    GameObject& go = body.gameObject();
    InterpolationResume* resume = go.GetComponent<InterpolationResume>();
    bool needed = (resume && resume->Pending()) || body.GetInterpolation() != Interpolation::None;
    if (!needed) return nullptr;
    if (!resume) resume = go.AddComponent<InterpolationResume>();
    resume->Hold(&body);
    return resume;
}
}  // namespace

void RigidbodyTeleport::Teleport(RigidBody* body, Vec3 position) {
    if (!body) return;
    bool held = HoldIfNeeded(*body) != nullptr;
    body->SetPosition(position);
    if (held) body->transform().SetPosition(position);
}

void RigidbodyTeleport::Teleport(RigidBody* body, Vec3 position, Quat rotation) {
    if (!body) return;
    bool held = HoldIfNeeded(*body) != nullptr;
    body->SetPosition(position);
    body->SetRotation(rotation);
    if (held) body->transform().SetPositionAndRotation(position, rotation);
}

void InterpolationResume::Hold(RigidBody* body) {
    body_ = body;
    // A second hold before the restore keeps the mode the first one saved, not its None.
    if (!pending_ && body) mode_ = body->GetInterpolation();
    pending_ = true;
    heldAt_ = Time::FixedTime();
    if (body) body->SetInterpolation(Interpolation::None);
}

void InterpolationResume::FixedUpdate() {
    if (!pending_ || !(Time::FixedTime() > heldAt_)) return;
    pending_ = false;
    if (RigidBody* b = body_.Get()) b->SetInterpolation(mode_);
}

}  // namespace Tessaron::Dynamics
