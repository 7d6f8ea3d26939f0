// Rigid bodies: pose, mass data, velocities, forces and interpolation.
#include "Engine/Physics/PhysicsInternals.h"

namespace Tessaron::Engine {

using namespace PhysicsInternal;

// ---------------------------------------------------------------------------------------------
// RigidBody

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    if (world_ && body_) world_->DestroyBody(*this);
}

void RigidBody::SetBoxLattice(Vec2 origin, float pitch) {
    const float p = std::isfinite(pitch) && pitch > 0.0f ? pitch : 0.0f;
    if (lattice_ && lattice_->origin == origin && lattice_->pitch == p) return;
    if (!lattice_) {
        if (p == 0.0f) return;
        lattice_ = std::make_unique<BoxLattice>();
        lattice_->body = this;
    }
    if (world_)
        world_->ReLayLattice(*this, origin, p);
    else {
        lattice_->origin = origin;
        lattice_->pitch = p;
    }
}

void RigidBody::ReserveBoxLattice(int columns, int rows) {
    if (!lattice_ || lattice_->pitch <= 0.0f || columns <= 0 || rows <= 0) return;
    lattice_->Reserve(columns, rows);
    const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    colliders_.reserve(colliders_.size() + cells);
}

void RigidBody::Awake() { world_ = &gameObject().GetScene().System<PhysicsWorld>(); }
void RigidBody::OnEnable() {
    if (world_) world_->RegisterBody(*this);
}
void RigidBody::OnDisable() {
    if (world_) world_->UnregisterBody(*this);
}
void RigidBody::OnDestroy() {
    if (world_) world_->DestroyBody(*this);
}

bool RigidBody::IsSimulatedByBox2D() const { return body_ && body_->IsEnabled(); }

void RigidBody::SnapPoses() {
    currPosition_ = prevPosition_ = Position();
    currAngle_ = prevAngle_ = AngleRadians();
}

bool RigidBody::CanHoldPose() const {
    // Out of the world a body is not stepped, so nothing would write a held pose in time.
    if (!registered_ || HasColliders()) return false;
    const b2Vec2 lc = body_->GetLocalCenter();
    return lc.x == 0.0f && lc.y == 0.0f;
}

void RigidBody::MovePose(Vec2 position, float angle) {
    if (!CanHoldPose()) {
        poseHeld_ = false;  // this move replaces the held one entirely
        body_->SetTransform(ToB2(position), angle);
        return;
    }
    heldPosition_ = position;
    heldAngle_ = angle;
    poseHeld_ = true;
    // Box2D's SetTransform also asks the next step to look for new contacts; the world does
    // that for the held moves before it steps.
    if (world_) world_->heldMove_ = this;
}

Vec2 RigidBody::PosePosition() const { return poseHeld_ ? heldPosition_ : ToVec2(body_->GetPosition()); }
float RigidBody::PoseAngle() const { return poseHeld_ ? heldAngle_ : body_->GetAngle(); }

void RigidBody::FlushPose() const {
    if (!poseHeld_) return;
    poseHeld_ = false;
    body_->SetTransform(ToB2(heldPosition_), heldAngle_);
}

Vec2 RigidBody::PoseWorldCenter() const {
    // Box2D's centre is rotation times the zero local centre (a signed zero) plus the
    // position: the position itself unless a coordinate is zero, where the zero's sign
    // would depend on the rotation.
    if (poseHeld_ && heldPosition_.x != 0.0f && heldPosition_.y != 0.0f && std::isfinite(heldAngle_))
        return heldPosition_;
    FlushPose();
    return ToVec2(body_->GetWorldCenter());
}

Vec3 RigidBody::Position() const {
    if (!body_) return transform().Position();
    Vec2 p = PosePosition();
    return {p.x, p.y, z_};
}

void RigidBody::SetPosition(Vec3 position) {
    Transform& tr = transform();
    if (body_) {
        MovePose(Vec2(position), PoseAngle());
        z_ = position.z;
        tr.SetPosition(position);
        writtenVersion_ = tr.Version();
        SnapPoses();
        teleportPending_ = true;
    } else {
        tr.SetPosition(position);
    }
}

Quat RigidBody::Rotation() const { return body_ ? QuatOfAngle(PoseAngle()) : transform().Rotation(); }

Quat RigidBody::QuatOfAngle(float radians) const {
    const uint32_t bits = std::bit_cast<uint32_t>(radians);
    if (!quatMemoValid_ || bits != quatMemoAngle_) {
        quatMemo_ = QuatFromRadians(radians);
        quatMemoAngle_ = bits;
        quatMemoValid_ = true;
    }
    return quatMemo_;
}

float RigidBody::AngleOfQuat(const Quat& q) const {
    const std::array<uint32_t, 4> bits{std::bit_cast<uint32_t>(q.w), std::bit_cast<uint32_t>(q.x),
                                       std::bit_cast<uint32_t>(q.y), std::bit_cast<uint32_t>(q.z)};
    if (!angleMemoValid_ || bits != angleMemoQuat_) {
        angleMemo_ = ZRadians(q);
        angleMemoQuat_ = bits;
        angleMemoValid_ = true;
    }
    return angleMemo_;
}
void RigidBody::CosSinOf(float radians, float& c, float& s) const {
    const uint32_t bits = std::bit_cast<uint32_t>(radians);
    if (!cosSinMemoValid_ || bits != cosSinMemoAngle_) {
        cosMemo_ = std::cos(radians);
        sinMemo_ = std::sin(radians);
        cosSinMemoAngle_ = bits;
        cosSinMemoValid_ = true;
    }
    c = cosMemo_;
    s = sinMemo_;
}

float RigidBody::AngleRadians() const { return body_ ? PoseAngle() : ZRadians(transform().Rotation()); }

void RigidBody::SetRotation(Quat rotation) {
    Transform& tr = transform();
    if (body_) {
        float a = AngleOfQuat(rotation);
        MovePose(PosePosition(), a);
        tr.SetRotation(QuatOfAngle(a));
        writtenVersion_ = tr.Version();
        SnapPoses();
        teleportPending_ = true;
    } else {
        tr.SetRotation(rotation);
    }
}

void RigidBody::SetPositionAndRotation(Vec3 position, Quat rotation) {
    // Box2D moves a body's fixture proxies on every SetTransform, and two moves can leave the
    // tree other than one would; only a body without fixtures may skip the first.
    if (!body_ || HasColliders()) {
        SetPosition(position);
        SetRotation(rotation);
        return;
    }
    Transform& tr = transform();
    float a = AngleOfQuat(rotation);
    MovePose(Vec2(position), a);
    z_ = position.z;
    tr.SetPositionAndRotation(position, QuatOfAngle(a));
    writtenVersion_ = tr.Version();
    SnapPoses();
    teleportPending_ = true;
}

void RigidBody::SetMass(float mass) {
    mass_ = std::max(std::isfinite(mass) ? mass : 1.0f, MinMass);
    ApplyMassData();
}

Vec3 RigidBody::CenterOfMass() const {
    if (body_) {
        b2Vec2 c = body_->GetLocalCenter();
        return {c.x, c.y, 0.0f};
    }
    return comExplicit_ ? Vec3(com_, 0.0f) : Vec3(0.0f);
}
void RigidBody::SetCenterOfMass(Vec3 local) {
    comExplicit_ = true;
    com_ = Vec2(local);
    ApplyMassData();
}
void RigidBody::ResetCenterOfMass() {
    comExplicit_ = false;
    ApplyMassData();
}

Vec3 RigidBody::InertiaTensor() const {
    if (inertiaExplicit_) return inertia_;
    float i = body_ && !freezeRotation_ ? SolverInertia() : inertia_.z;
    return Vec3(i);
}
void RigidBody::SetInertiaTensor(Vec3 inertia) {
    inertiaExplicit_ = true;
    inertia_ = inertia;
    ApplyMassData();
}
void RigidBody::ResetInertiaTensor() {
    inertiaExplicit_ = false;
    ApplyMassData();
}

float RigidBody::SolverInertia() const {
    if (!body_) return 0.0f;
    b2Vec2 c = body_->GetLocalCenter();
    return body_->GetInertia() - body_->GetMass() * b2Dot(c, c);
}

void RigidBody::SumColliderMass() {
    // Carrying on from the sums of the colliders already counted adds the same terms in the
    // same order as a walk from the first, so the result is the same to the last bit.
    if (massSumCount_ == 0 || massSumCount_ > colliders_.size()) {
        massSumCount_ = 0;
        massSumArea_ = 0.0f;
        massSumCentroid_ = Vec2(0.0f);
        massSumInertia_ = 0.0f;
    }
    for (; massSumCount_ < colliders_.size(); ++massSumCount_) {
        Collider* c = colliders_[massSumCount_];
        if (!c || !c->Present()) continue;
        massSumArea_ += c->unitArea_;
        massSumCentroid_ += c->unitCentroid_ * c->unitArea_;
        massSumInertia_ += c->unitInertia_;
    }
}

void RigidBody::CompactColliders() const {
    if (colliderHoles_ == 0) return;
    size_t n = 0;
    for (Collider* c : colliders_) {
        if (!c) continue;
        c->bodyIndex_ = n;
        colliders_[n++] = c;
    }
    colliders_.resize(n);
    colliderHoles_ = 0;
    // The sums count list places; the places have moved (a loss has already dropped them).
    const_cast<RigidBody*>(this)->massSumCount_ = 0;
}

void RigidBody::DropCollider(Collider& c) {
    colliders_[c.bodyIndex_] = nullptr;
    ++colliderHoles_;
    if (colliderHoles_ * 2 > colliders_.size()) CompactColliders();
}

// Box2D takes inertia about the body origin and resets mass data whenever a fixture comes or
// goes; this puts the game's values back, shifting the inertia from the centre to the origin.
void RigidBody::ApplyMassData() {
    if (!body_ || kinematic_) return;
    // With centre and inertia both given, the colliders' sums feed nothing: a body losing
    // many colliders then re-applies its mass in constant time per loss.
    if (!comExplicit_ || !inertiaExplicit_) SumColliderMass();
    float area = massSumArea_;
    Vec2 centroid = massSumCentroid_;
    float inertiaOrigin = massSumInertia_;
    float autoAboutCentroid;
    if (area > 0.0f) {
        centroid /= area;
        autoAboutCentroid = (inertiaOrigin - area * glm::dot(centroid, centroid)) * (mass_ / area);
    } else {
        centroid = Vec2(0.0f);
        autoAboutCentroid = mass_ / 6.0f;  // a unit square
    }
    Vec2 com = comExplicit_ ? com_ : centroid;
    float aboutCom = inertiaExplicit_ ? inertia_.z : autoAboutCentroid + mass_ * glm::dot(centroid - com, centroid - com);
    aboutCom = std::max(std::isfinite(aboutCom) ? aboutCom : MinInertia, MinInertia);
    if (!inertiaExplicit_) inertia_ = Vec3(aboutCom);
    b2MassData md;
    md.mass = mass_;
    md.center = ToB2(com);
    md.I = aboutCom + mass_ * glm::dot(com, com);
    FlushPose();  // Box2D places the centre from the body's transform
    body_->SetMassData(&md);
}

Vec3 RigidBody::WorldCenterOfMass() const {
    if (!body_) return transform().TransformPoint(CenterOfMass());
    Vec2 c = PoseWorldCenter();
    return {c.x, c.y, z_};
}

Vec3 RigidBody::LinearVelocity() const {
    if (!body_) return Vec3(pendingVelocity_, 0.0f);
    b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y, 0.0f};
}
// Before the body exists (an object not yet active) velocities wait in the step fields.
void RigidBody::SetLinearVelocity(Vec3 v) {
    if (body_)
        body_->SetLinearVelocity(ToB2(v));
    else
        pendingVelocity_ = Vec2(v);
}
Vec3 RigidBody::AngularVelocity() const {
    if (!body_) return {0.0f, 0.0f, pendingSpin_};
    return {0.0f, 0.0f, body_->GetAngularVelocity()};
}
void RigidBody::SetAngularVelocity(Vec3 w) {
    float z = freezeRotation_ ? 0.0f : w.z;
    if (body_)
        body_->SetAngularVelocity(z);
    else
        pendingSpin_ = z;
}
Vec3 RigidBody::GetPointVelocity(Vec3 worldPoint) const {
    if (!body_) return LinearVelocity();
    FlushPose();
    b2Vec2 v = body_->GetLinearVelocityFromWorldPoint(ToB2(worldPoint));
    return {v.x, v.y, 0.0f};
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (!InWorld() || kinematic_) return;
    Vec2 f(force);
    switch (mode) {
        case ForceMode::Force: forceSum_ += f; break;
        case ForceMode::Acceleration: forceSum_ += f * mass_; break;
        case ForceMode::Impulse: body_->SetLinearVelocity(body_->GetLinearVelocity() + ToB2(f / mass_)); break;
        case ForceMode::VelocityChange: body_->SetLinearVelocity(body_->GetLinearVelocity() + ToB2(f)); break;
    }
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!InWorld() || kinematic_) return;
    Vec2 f(force);
    Vec2 r = Vec2(worldPoint) - PoseWorldCenter();
    float invI = freezeRotation_ ? 0.0f : 1.0f / std::max(SolverInertia(), MinInertia);
    switch (mode) {
        case ForceMode::Force:
            forceSum_ += f;
            torqueSum_ += Cross(r, f);
            break;
        case ForceMode::Acceleration:
            forceSum_ += f * mass_;
            torqueSum_ += Cross(r, f * mass_);
            break;
        case ForceMode::Impulse:
            body_->SetLinearVelocity(body_->GetLinearVelocity() + ToB2(f / mass_));
            if (invI > 0.0f) body_->SetAngularVelocity(body_->GetAngularVelocity() + invI * Cross(r, f));
            break;
        case ForceMode::VelocityChange:
            body_->SetLinearVelocity(body_->GetLinearVelocity() + ToB2(f));
            if (invI > 0.0f) body_->SetAngularVelocity(body_->GetAngularVelocity() + invI * Cross(r, f * mass_));
            break;
    }
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!InWorld() || kinematic_ || freezeRotation_) return;
    float t = torque.z;
    float inertia = std::max(SolverInertia(), MinInertia);
    switch (mode) {
        case ForceMode::Force: torqueSum_ += t; break;
        case ForceMode::Acceleration: torqueSum_ += t * inertia; break;
        case ForceMode::Impulse: body_->SetAngularVelocity(body_->GetAngularVelocity() + t / inertia); break;
        case ForceMode::VelocityChange: body_->SetAngularVelocity(body_->GetAngularVelocity() + t); break;
    }
}

void RigidBody::SetLinearDamping(float d) {
    linearDamping_ = std::max(d, 0.0f);
    if (body_) body_->SetLinearDamping(linearDamping_);
}
void RigidBody::SetAngularDamping(float d) {
    angularDamping_ = std::max(d, 0.0f);
    if (body_) body_->SetAngularDamping(angularDamping_);
}
void RigidBody::SetMaxAngularVelocity(float w) { maxAngularVelocity_ = std::max(w, 0.0f); }

void RigidBody::SetKinematic(bool kinematic) {
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    if (!body_) return;
    FlushPose();
    body_->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    ApplyMassData();
}

void RigidBody::SetFreezeRotation(bool freeze) {
    if (freezeRotation_ == freeze) return;
    freezeRotation_ = freeze;
    if (!body_) return;
    FlushPose();
    body_->SetFixedRotation(freeze);
    ApplyMassData();
}

Pose RigidBody::PreviousPose() const { return {prevPosition_, QuatFromRadians(prevAngle_)}; }
Pose RigidBody::CurrentPose() const { return {currPosition_, QuatFromRadians(currAngle_)}; }

Pose RigidBody::RenderPose(float alpha) const {
    const Transform& tr = transform();
    bool movedByCode = !body_ || tr.Version() != writtenVersion_;
    // A teleport made both poses the new one, so interpolating from there never streaks.
    if (interpolation_ == Interpolation::None || movedByCode)
        return {tr.Position(), tr.Rotation()};
    float t = Mathf::Clamp01(alpha);
    Vec3 p = prevPosition_ + (currPosition_ - prevPosition_) * t;
    float a = prevAngle_ + (currAngle_ - prevAngle_) * t;
    return {p, QuatFromRadians(a)};
}

}  // namespace Tessaron::Engine
