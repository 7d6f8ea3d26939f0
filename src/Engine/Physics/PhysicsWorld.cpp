// The world and its step: bodies and colliders entering and leaving Box2D, transforms
// pushed in, bodies without colliders integrated here, poses written back.
#include "Engine/Physics/PhysicsInternals.h"

#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Engine {

using namespace PhysicsInternal;

namespace {
void ResetPhysicsStatics() {
    g_ignore.fill(0);
    // The number moves on instead of returning to zero, so a world holding an earlier copy still
    // notices that the table was cleared.
    ++g_ignoreGeneration;
    g_worldScene = nullptr;
    g_world = nullptr;
}
TESSARON_BEFORE_SCENE(ResetPhysicsStatics);
}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), world_(new b2World(b2Vec2(0.0f, 0.0f))), impl_(std::make_unique<Impl>()) {
    // Box2D stops simulating bodies it has put to sleep; with this off, resting bodies keep being
    // stepped and their contacts keep being updated.
    world_->SetAllowSleeping(false);
    // Box2D keeps just a pointer to the filter, so impl_ has to outlive world_. The destructor
    // sees to that by deleting world_ in its body, before the members go.
    world_->SetContactFilter(&impl_->filter);
    impl_->ignoreGeneration = g_ignoreGeneration;
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world; any still holding Box2D pointers lose them.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            // Reaches colliders that own a fixture, static ones included. Lattice boxes have no
            // fixture of their own and are reached through their body's list below.
            if (Collider* c = ColliderOf(f)) {
                c->fixture_ = nullptr;
                c->holder_ = nullptr;
                c->attached_ = nullptr;
                c->world_ = nullptr;
            }
        }
        if (detail::BodyTag* t = TagOf(b); t && t->rigidBody) {
            RigidBody* rb = t->rigidBody;
            for (Collider* c : rb->colliders_) {
                if (!c) continue;
                c->fixture_ = nullptr;
                c->latticed_ = false;
                c->holder_ = nullptr;
                c->attached_ = nullptr;
                c->world_ = nullptr;
            }
            if (rb->lattice_) {
                BoxLattice& l = *rb->lattice_;
                const float pitch = l.pitch;
                const Vec2 origin = l.origin;
                // Cells and patches are dropped because the fixtures behind them are about to be
                // freed. The body, pitch and origin are carried over, so the layout itself
                // survives the world.
                l = BoxLattice{};
                l.body = rb;
                l.pitch = pitch;
                l.origin = origin;
            }
            rb->body_ = nullptr;
            rb->registered_ = false;
            rb->colliders_.clear();
            rb->colliderHoles_ = 0;
            rb->world_ = nullptr;
        }
    }
    delete world_;
    // The cached pair is cleared just when it names this world, so tearing down one scene does not
    // disturb the cache of another.
    if (g_world == this) {
        g_world = nullptr;
        g_worldScene = nullptr;
    }
}

// Walks from the collider's own object up through its parents, so the nearest registered body
// wins. Null means that the collider is static.
RigidBody* PhysicsWorld::ResolveBody(Collider& c) {
    for (Transform* t = &c.transform(); t; t = t->Parent()) {
        RigidBody* rb = t->gameObject().GetComponent<RigidBody>();
        // Only a body that has entered the world can carry colliders; others are passed over.
        if (rb && rb->registered_) return rb;
    }
    return nullptr;
}

void PhysicsWorld::RegisterBody(RigidBody& rb) {
    Transform& tr = rb.transform();
    if (!rb.body_) {
        b2BodyDef def;
        def.type = rb.kinematic_ ? b2_kinematicBody : b2_dynamicBody;
        def.position = ToB2(tr.Position());
        def.angle = ZRadians(tr.Rotation());
        def.allowSleep = false;
        def.awake = true;
        def.fixedRotation = rb.freezeRotation_;
        // The body starts disabled and UpdateSimulated below switches it on if it has colliders.
        // Until then Box2D skips it and IntegrateFree moves it.
        def.enabled = false;
        def.linearDamping = rb.linearDamping_;
        def.angularDamping = rb.angularDamping_;
        rb.tag_.rigidBody = &rb;
        rb.tag_.object = &rb.gameObject();
        rb.tag_.serial = ++nextSerial_;
        // Box2D stores the bare address of the tag, which lives inside the RigidBody, so the
        // component must not move in memory while its Box2D body exists.
        def.userData.pointer = reinterpret_cast<uintptr_t>(&rb.tag_);
        rb.body_ = world_->CreateBody(&def);
        rb.body_->SetLinearVelocity(ToB2(rb.pendingVelocity_));
        rb.body_->SetAngularVelocity(rb.freezeRotation_ ? 0.0f : rb.pendingSpin_);
        rb.z_ = tr.Position().z;
        rb.writtenVersion_ = tr.Version();
        rb.SnapPoses();
    } else if (tr.Version() != rb.writtenVersion_) {
        // UnregisterBody keeps the Box2D body, so a returning one still has its velocity. Its pose
        // is replaced only if the transform changed while it was away, and that counts as a
        // teleport.
        rb.MovePose(Vec2(tr.Position()), ZRadians(tr.Rotation()));
        rb.z_ = tr.Position().z;
        rb.writtenVersion_ = tr.Version();
        rb.SnapPoses();
        rb.teleportPending_ = true;
    }
    rb.forceSum_ = Vec2(0.0f);
    rb.torqueSum_ = 0.0f;
    // Must be set before the collider loop below, because ResolveBody passes over bodies that are
    // not registered.
    rb.registered_ = true;
    bodies_.push_back(&rb);
    rb.ApplyMassData();

    // Colliders already in the world that now belong to this body move onto it.
    for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(false)) {
        if (!c->Present() || c->attached_ == &rb) continue;
        // A collider beneath a nearer body resolves to that one and is left where it is.
        if (ResolveBody(*c) != &rb) continue;
        RemoveCollider(*c);
        AddCollider(*c);
    }
    UpdateSimulated(rb);
}

void PhysicsWorld::UnregisterBody(RigidBody& rb) {
    if (!rb.registered_) return;
    rb.FlushPose();
    // Cleared before any collider is added again, so that ResolveBody no longer finds this body
    // and looks further up.
    rb.registered_ = false;
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), &rb));
    // Empty slots have to go first, as the loops below use each entry without a null check. The
    // list is then copied, because RemoveCollider changes the original while it runs.
    rb.CompactColliders();
    std::vector<Collider*> moved = rb.colliders_;
    for (Collider* c : moved) RemoveCollider(*c);
    // The rectangles go with their boxes, before Box2D stops seeing the body.
    if (rb.lattice_ && rb.body_) FlushLattice(rb);
    rb.forceSum_ = Vec2(0.0f);
    rb.torqueSum_ = 0.0f;
    if (rb.body_) rb.body_->SetEnabled(false);
    // Colliders that stay enabled fall back to another body above them, or become static.
    for (Collider* c : moved)
        if (c->IsActiveAndEnabled() && !c->IsDestroyPending() && !c->gameObject().IsDestroyPending()) AddCollider(*c);
}

void PhysicsWorld::DestroyBody(RigidBody& rb) {
    UnregisterBody(rb);
    // Step flushes the pose of the held body, so a pointer left here would reach a body that has
    // been destroyed.
    if (heldMove_ == &rb) heldMove_ = nullptr;
    if (rb.body_) {
        rb.FlushPose();
        world_->DestroyBody(rb.body_);
        rb.body_ = nullptr;
    }
}

void PhysicsWorld::UpdateSimulated(RigidBody& rb) {
    if (!rb.body_) return;
    bool on = rb.registered_ && rb.HasColliders();
    if (rb.body_->IsEnabled() != on) {
        // Box2D places the collision proxies by the body's transform when it is enabled, so a held
        // pose has to be written first.
        rb.FlushPose();
        rb.body_->SetEnabled(on);
    }
}

// Computes the shape in the frame of its Box2D body and tells whether it differs from what the
// collider has stored. CreateFixture passes the stored fields themselves as outputs, so the return
// value has no meaning there.
bool PhysicsWorld::ComputeGeometry(Collider& c, Vec2& center, float& angle, Vec2& half, float& radius) const {
    Transform& ct = c.transform();
    Vec3 scale = ct.LossyScale();
    if (c.attached_ && &c.attached_->gameObject() != &c.gameObject()) {
        Transform& bt = c.attached_->transform();
        Vec3 world = ct.TransformPoint(c.center_);
        float ba = ZRadians(bt.Rotation());
        // The world offset is turned back by the body's angle. For a body at (10, 0) rotated by 90
        // degrees, a centre at (10, 2) has the offset (0, 2) and ends up at (2, 0).
        center = Rot(-ba, Vec2(world) - Vec2(bt.Position()));
        angle = ZRadians(ct.Rotation()) - ba;
    } else {
        // The collider sits on the body's own object or on a static one, so position and rotation
        // are already in the Box2D body and just the scale is left to apply.
        center = Vec2(c.center_.x * scale.x, c.center_.y * scale.y);
        angle = 0.0f;
    }
    if (c.IsBox()) {
        Vec3 size = static_cast<BoxCollider&>(c).size_;
        // A negative scale mirrors the object but must not give negative extents: size 2 at scale
        // -3 gives a half extent of 3. The floor of MinExtent then keeps flat boxes from
        // collapsing to a degenerate polygon.
        half = Vec2(std::fabs(size.x * scale.x), std::fabs(size.y * scale.y)) * 0.5f;
        half = glm::max(half, Vec2(MinExtent));
        radius = 0.0f;
    } else {
        // A circle cannot be stretched, so the larger axis decides: radius 0.5 at scale (2, -3)
        // gives 1.5.
        radius = std::fabs(static_cast<SphereCollider&>(c).radius_) * std::max(std::fabs(scale.x), std::fabs(scale.y));
        radius = std::max(radius, MinExtent);
        half = Vec2(radius);
    }
    return center != c.bodyCenter_ || angle != c.bodyAngle_ || half != c.half_ || radius != c.radius_;
}

void PhysicsWorld::CreateFixture(Collider& c) {
    ComputeGeometry(c, c.bodyCenter_, c.bodyAngle_, c.half_, c.radius_);
    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    if (c.IsBox()) {
        box.SetAsBox(c.half_.x, c.half_.y, ToB2(c.bodyCenter_), c.bodyAngle_);
        def.shape = &box;
    } else {
        circle.m_p = ToB2(c.bodyCenter_);
        circle.m_radius = c.radius_;
        def.shape = &circle;
    }
    // The fixture's shape is a copy of this one, so its mass data is this one's.
    b2MassData md;
    // At density 1 the mass equals the area, 6 for a box of 2 by 3, so these values describe the
    // shape apart from the body's real mass. Box2D gives the inertia about the body's origin, not
    // about the centroid.
    def.shape->ComputeMass(&md, 1.0f);
    c.unitArea_ = md.mass;
    c.unitCentroid_ = ToVec2(md.center);
    c.unitInertia_ = md.I;
    c.layer_ = c.gameObject().Layer();
    // Recording layer and version here marks the collider as up to date, so the next
    // SyncTransforms does not process it again.
    c.syncedVersion_ = c.transform().Version();
    c.onChild_ = c.attached_ && &c.attached_->gameObject() != &c.gameObject();
    // A box taken into the lattice gets no fixture of its own. This stands after the mass values
    // and sync marks, which such a box needs as well.
    if (c.attached_ && c.attached_->lattice_ && JoinLattice(c)) return;
    def.friction = Friction;
    def.restitution = Restitution;
    def.density = 0.0f;  // mass comes from the rigid body, never from Box2D's densities
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    if (c.attached_) c.attached_->FlushPose();  // Box2D places the fixture and the centre by it
    c.fixture_ = c.holder_->CreateFixture(&def);
}

void PhysicsWorld::DropFixture(Collider& c) {
    if (c.latticed_) {
        LeaveLattice(c);
        // Destroying a fixture resets the body's mass data: its centre goes to the origin (until
        // the mass is re-applied) and its velocity shifts with it. A box leaving a lattice does
        // the same to the body, so the body moves as it would with one fixture per box.
        b2Body* b = c.holder_;
        // Box2D ignores SetMassData on bodies that are not dynamic, so the other types go through
        // ResetMassData.
        if (b->GetType() == b2_dynamicBody) {
            b2MassData reset;
            reset.mass = 1.0f;
            reset.center.SetZero();
            reset.I = 0.0f;
            b->SetMassData(&reset);
        } else {
            b->ResetMassData();
        }
        return;
    }
    c.holder_->DestroyFixture(c.fixture_);
    c.fixture_ = nullptr;
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.Present()) return;
    // The serial is given on first entry and kept when the collider leaves and returns, so moving
    // between bodies does not change its place in query results.
    if (c.serial_ == 0) c.serial_ = ++nextSerial_;
    RigidBody* rb = ResolveBody(c);
    if (rb && !rb->registered_) rb = nullptr;
    // Has to be set before CreateFixture, which reads it to choose the frame of the geometry and
    // to look for a lattice.
    c.attached_ = rb;
    if (rb) {
        c.holder_ = rb->body_;
        c.bodyIndex_ = rb->colliders_.size();
        rb->colliders_.push_back(&c);
        CreateFixture(c);
        UpdateSimulated(*rb);
        rb->ApplyMassData();
        return;
    }
    GameObject& go = c.gameObject();
    // Static colliders on one object share a single Box2D body. The holder is allocated on its
    // own, so the tag address given to Box2D stays valid when the map grows.
    auto& slot = impl_->statics[go.InstanceId()];
    if (!slot) {
        slot = std::make_unique<StaticHolder>();
        Transform& t = go.transform();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ToB2(t.Position());
        def.angle = ZRadians(t.Rotation());
        slot->tag.object = &go;
        slot->tag.serial = ++nextSerial_;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&slot->tag);
        slot->body = world_->CreateBody(&def);
        slot->syncedVersion = t.Version();
    }
    c.holder_ = slot->body;
    CreateFixture(c);
    slot->colliders.push_back(&c);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (!c.Present()) return;
    // Comes first, because dropping the fixture still needs holder_, which is cleared at the end.
    DropFixture(c);
    if (RigidBody* rb = c.attached_) {
        rb->DropCollider(c);
        rb->ForgetMassSums();
        UpdateSimulated(*rb);
        rb->ApplyMassData();
    } else {
        auto it = impl_->statics.find(c.gameObject().InstanceId());
        if (it != impl_->statics.end()) {
            auto& list = it->second->colliders;
            list.erase(std::find(list.begin(), list.end(), &c));
            if (list.empty()) {
                // The last collider takes the static body with it. The body goes before the
                // holder, since its user data points at the tag inside the holder.
                world_->DestroyBody(it->second->body);
                impl_->statics.erase(it);
            }
        }
    }
    c.attached_ = nullptr;
    c.holder_ = nullptr;
}

void PhysicsWorld::RebuildCollider(Collider& c) {
    if (!c.Present()) return;
    DropFixture(c);
    CreateFixture(c);
    if (c.attached_) {
        c.attached_->ForgetMassSums();
        c.attached_->ApplyMassData();
    }
}

void PhysicsWorld::SyncTransforms() {
    bool refilterAll = impl_->ignoreGeneration != g_ignoreGeneration;
    impl_->ignoreGeneration = g_ignoreGeneration;
    bool refilterPatches = false;
    auto checkCollider = [&](Collider& c, bool moved) {
        int layer = c.gameObject().Layer();
        // A changed layer affects one collider, a changed ignore table all of them. A lattice box
        // cannot be refiltered alone, so it asks for its body's rectangles to be refiltered after
        // the loop.
        if (layer != c.layer_ || refilterAll) {
            c.layer_ = layer;
            if (c.fixture_)
                c.fixture_->Refilter();
            else
                refilterPatches = true;
        }
        if (moved || (c.onChild_ && c.transform().Version() != c.syncedVersion_)) {
            Vec2 center, half;
            float angle, radius;
            // A move alone is no reason to rebuild: the fixture is replaced only when scale,
            // offset or angle relative to the body really changed the shape.
            if (ComputeGeometry(c, center, angle, half, radius)) {
                DropFixture(c);
                CreateFixture(c);
                return true;
            }
            c.syncedVersion_ = c.transform().Version();
        }
        return false;
    };
    for (RigidBody* rb : bodies_) {
        Transform& tr = rb->transform();
        // WriteBack records the version it leaves behind, so a difference means that something
        // else has changed the transform since, and it is taken over as a teleport.
        bool moved = tr.Version() != rb->writtenVersion_;
        if (moved) {
            rb->MovePose(Vec2(tr.Position()), ZRadians(tr.Rotation()));
            rb->z_ = tr.Position().z;
            rb->writtenVersion_ = tr.Version();
            rb->SnapPoses();
            rb->teleportPending_ = true;
        }
        bool rebuilt = false;
        refilterPatches = false;
        for (Collider* c : rb->colliders_)
            if (c) rebuilt |= checkCollider(*c, moved);
        // Mass is applied once per body after all its colliders have been checked, not after each
        // rebuilt one.
        if (rebuilt) {
            rb->ForgetMassSums();
            rb->ApplyMassData();
        }
        if (refilterPatches && rb->lattice_)
            for (PhysicsInternal::BoxPatch& p : rb->lattice_->patches)
                if (p.fixture) p.fixture->Refilter();
    }
    for (auto& [id, holder] : impl_->statics) {
        Transform& t = holder->tag.object->transform();
        bool moved = t.Version() != holder->syncedVersion;
        if (moved) {
            holder->body->SetTransform(ToB2(t.Position()), ZRadians(t.Rotation()));
            holder->syncedVersion = t.Version();
        }
        // The result is not needed here, as a static body has no mass to apply again.
        for (Collider* c : holder->colliders) checkCollider(*c, moved);
    }
}

// Moves a body that Box2D skips because it is disabled for want of colliders. A kinematic one
// keeps its velocities and takes neither forces nor damping.
void PhysicsWorld::IntegrateFree(RigidBody& rb, float dt) {
    b2Body* b = rb.body_;
    Vec2 v = ToVec2(b->GetLinearVelocity());
    float w = b->GetAngularVelocity();
    if (!rb.kinematic_) {
        float invI = rb.freezeRotation_ ? 0.0f : 1.0f / std::max(rb.SolverInertia(), MinInertia);
        // The same semi-implicit Euler as Box2D's solver, without its per-step travel cap.
        v += rb.forceSum_ * (dt / rb.mass_);
        w += dt * invI * rb.torqueSum_;
        v *= 1.0f / (1.0f + dt * rb.linearDamping_);
        w *= 1.0f / (1.0f + dt * rb.angularDamping_);
    }
    if (rb.freezeRotation_) w = 0.0f;
    // Box2D's linear velocity is that of the centre of mass, so the centre is moved and the origin
    // worked out from it. Moving the origin directly would be wrong for a spinning body with an
    // offset centre.
    Vec2 c = rb.PoseWorldCenter() + v * dt;
    float a = rb.PoseAngle() + w * dt;
    Vec2 lc = ToVec2(b->GetLocalCenter());
    Vec2 origin;
    // A non-finite angle must take the long way, so that it reaches the position as NaN instead of
    // being hidden by the shortcut.
    if (lc.x == 0.0f && lc.y == 0.0f && c.x != 0.0f && c.y != 0.0f && std::isfinite(a)) {
        // The rotated zero centre is a signed zero, which takes nothing from a non-zero c.
        origin = c;
    } else {
        float cosA, sinA;
        rb.CosSinOf(a, cosA, sinA);
        origin = c - Vec2(cosA * lc.x - sinA * lc.y, sinA * lc.x + cosA * lc.y);
    }
    rb.MovePose(origin, a);
    b->SetLinearVelocity(ToB2(v));
    b->SetAngularVelocity(w);
}

void PhysicsWorld::WriteBack(RigidBody& rb) {
    b2Body* b = rb.body_;
    float w = b->GetAngularVelocity();
    float maxW = rb.maxAngularVelocity_;
    // The limit is applied after the step, so it bounds the spin carried into the next step and
    // not the turn just made.
    if (w > maxW) b->SetAngularVelocity(maxW);
    if (w < -maxW) b->SetAngularVelocity(-maxW);
    rb.prevPosition_ = rb.currPosition_;
    rb.prevAngle_ = rb.currAngle_;
    Vec2 p = rb.PosePosition();
    // The simulation is flat, so depth is kept in z_ and put back unchanged.
    rb.currPosition_ = Vec3(p.x, p.y, rb.z_);
    rb.currAngle_ = rb.PoseAngle();
    Transform& tr = rb.transform();
    tr.SetPositionAndRotation(rb.currPosition_, rb.QuatOfAngle(rb.currAngle_));
    // Read after the write, so that SyncTransforms does not mistake the world's own update for a
    // move by game code.
    rb.writtenVersion_ = tr.Version();
    for (Collider* c : rb.colliders_)
        if (c && c->onChild_) c->syncedVersion_ = c->transform().Version();
    // Hands the mark on for one step: a teleport noted before this step shows until the next write
    // back.
    rb.teleportShown_ = rb.teleportPending_;
    rb.teleportPending_ = false;
}

b2World& PhysicsWorld::Native() {
    FlushLattices();
    for (RigidBody* rb : bodies_) rb->FlushPose();
    return *world_;
}

void PhysicsWorld::AfterFixedUpdate(Scene&) { Step(Time::FixedDeltaTime()); }

void PhysicsWorld::Step(float dt) {
    // Syncing can rebuild lattice boxes and so queue rectangles, which is why the flush follows it
    // and not the other way round.
    SyncTransforms();
    FlushLattices();
    for (RigidBody* rb : bodies_) {
        b2Body* b = rb->body_;
        // Taken before forces, free integration and contact solving change it, as collisions
        // report velocities from the start of the step.
        rb->stepStartVelocity_ = ToVec2(b->GetLinearVelocity());
        if (b->IsEnabled()) {
            if (!rb->kinematic_) {
                b->ApplyForceToCenter(ToB2(rb->forceSum_), true);
                b->ApplyTorque(rb->torqueSum_, true);
            }
        } else if (dt > 0.0f) {
            IntegrateFree(*rb, dt);
        }
        // Sums last for one step and are cleared for every body, even when kinematic ones or a dt
        // of zero left them unused.
        rb->forceSum_ = Vec2(0.0f);
        rb->torqueSum_ = 0.0f;
    }
    // Every move held back would have had Box2D look for new contacts in this step; writing
    // the last one asks for that as each of them would have.
    if (heldMove_) {
        heldMove_->FlushPose();
        heldMove_ = nullptr;
    }
    // With a dt of zero nothing advances, but poses are still written back and collisions still
    // dispatched.
    if (dt > 0.0f) world_->Step(dt, VelocityIterations, PositionIterations);
    for (RigidBody* rb : bodies_) WriteBack(*rb);
    // Runs last, when every body's transform has been written, so collision listeners see the
    // poses after the step.
    Dispatch();
}

}  // namespace Tessaron::Engine
