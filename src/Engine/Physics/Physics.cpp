/*
 * Runs a scene's 2D rigid-body simulation on a Box2D world and answers its casts and overlap
 * queries. After a fixed update, Step carries moved transforms into Box2D, hands over the forces
 * gathered on the bodies, steps, writes the poses back and then tells behaviours which pairs
 * touch. A collider hangs on the nearest registered body at or above its object, or else on a
 * static body shared by that object's colliders. Fixtures have zero density, so mass data is put
 * back from the rigid body whenever fixtures change. Transform versions tell physics' own writes
 * from those of other code.
 */
#include "Engine/Physics/Physics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <memory>

#include <box2d/box2d.h>

#include "Engine/Core/Layers.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"

namespace Tessaron::Engine {

namespace {

// Friction and restitution are the same for the fixtures made here; colliders carry no material of
// their own.
constexpr float Friction = 0.6f;
constexpr float Restitution = 0.0f;
constexpr int VelocityIterations = 8;
constexpr int PositionIterations = 3;
// The floors for mass and inertia keep the divisions by them finite.
constexpr float MinMass = 1e-7f;
constexpr float MinInertia = 1e-7f;
// Smallest half extent or radius handed to Box2D, so a collider scaled to zero still makes a shape
// with some area.
constexpr float MinExtent = 0.001f;

// Bit b of ignore[a] set: layers a and b pass through each other.
std::array<uint32_t, Layers::Count> g_ignore{};
// Counts changes to g_ignore. A world compares it with the number it last saw to learn that its
// existing contacts must be filtered again.
uint64_t g_ignoreGeneration = 1;

// The active scene's world as last looked up, so a query does not search the scene's systems
// every time. A world clears it when it goes, so it never names a world that is gone.
Scene* g_worldScene = nullptr;
PhysicsWorld* g_world = nullptr;

// The generation moves on instead of going back to 1, so a world that remembers an older number
// still notices the cleared table.
void ResetPhysicsStatics() {
    g_ignore.fill(0);
    ++g_ignoreGeneration;
    g_worldScene = nullptr;
    g_world = nullptr;
}
TESSARON_BEFORE_SCENE(ResetPhysicsStatics);

// A layer outside 0..31 is not ignored by anything; the range check also keeps the index and the
// shift below valid.
bool LayersIgnore(int a, int b) {
    if (a < 0 || b < 0 || a >= Layers::Count || b >= Layers::Count) return false;
    // With layers 3 and 7 ignored, g_ignore[3] has bit 7 set, so shifting it right by 7 leaves a 1
    // in the lowest bit.
    return ((g_ignore[static_cast<size_t>(a)] >> b) & 1u) != 0;
}

// Dropping z is deliberate: the simulation lives in the XY plane, and each body keeps its depth
// apart in z_.
b2Vec2 ToB2(Vec3 v) { return {v.x, v.y}; }
b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 ToVec2(const b2Vec2& v) { return {v.x, v.y}; }
// The z part of the 3D cross product, positive when b lies counter-clockwise of a: (1, 0) and (0,
// 1) give 1.
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// Turns v counter-clockwise by an angle in radians: a quarter turn takes (1, 0) to (0, 1).
Vec2 Rot(float angle, Vec2 v) {
    float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}
float ZRadians(const Quat& q) { return ZAngleOf(q) * Mathf::Deg2Rad; }
Quat QuatFromRadians(float a) { return glm::angleAxis(a, Vec3(0, 0, 1)); }

// The pointer is the one CreateFixture stored, so it holds good only while the collider outlives
// its fixture.
Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }
// The tag sits inside the RigidBody or the StaticHolder that owns the Box2D body, so neither may
// move in memory while that body exists.
detail::BodyTag* TagOf(b2Body* b) { return reinterpret_cast<detail::BodyTag*>(b->GetUserData().pointer); }

// A collider's shape in world space, for the queries.
struct WorldShape {
    // The axes are unit length and perpendicular. A box reads half and the axes, a circle reads
    // radius, and both read center.
    bool box = true;
    Vec2 center{0.0f};
    Vec2 axisX{1.0f, 0.0f}, axisY{0.0f, 1.0f};
    Vec2 half{0.0f};
    float radius = 0.0f;
};

// For a box, the offset is measured along its axes, clamped to the half extents and turned back.
// An upright box of half (1, 1) at the origin maps (3, 0.5) to (1, 0.5). A point inside comes back
// as the answer.
Vec2 ClosestOn(const WorldShape& s, Vec2 p) {
    if (s.box) {
        Vec2 d = p - s.center;
        float lx = Mathf::Clamp(glm::dot(d, s.axisX), -s.half.x, s.half.x);
        float ly = Mathf::Clamp(glm::dot(d, s.axisY), -s.half.y, s.half.y);
        return s.center + s.axisX * lx + s.axisY * ly;
    }
    Vec2 d = p - s.center;
    float len2 = glm::dot(d, d);
    // Past this test len2 is above zero, so the division below cannot be by zero even for a circle
    // of radius 0.
    if (len2 <= s.radius * s.radius) return p;
    return s.center + d * (s.radius / std::sqrt(len2));
}

// Earliest t >= 0 at which a circle (radius r) moving from o along unit d touches circle (c, R).
bool CastCircle(Vec2 o, Vec2 d, float r, Vec2 c, float R, float& t) {
    // Solves |m + d*t| = r + R for t, which as d has unit length is t*t + 2*b*t + cc = 0. Moving
    // from (0, 0) along (1, 0) with r 0.5 towards a circle of radius 1 at (5, 0): b is -5, cc is
    // 22.75, the discriminant is 2.25 and t is 5 - 1.5 = 3.5.
    Vec2 m = o - c;
    float rr = R + r;
    float b = glm::dot(m, d);
    float cc = glm::dot(m, m) - rr * rr;
    // The circles already touch or overlap, which counts as a touch at the start.
    if (cc <= 0.0f) {
        t = 0.0f;
        return true;
    }
    // Starting outside and heading away from the centre, the distance only grows.
    if (b > 0.0f) return false;
    float disc = b * b - cc;
    // The line of travel passes the circle without reaching it.
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    return t >= 0.0f;
}

// Circle cast against one shape that does not overlap the circle at the start: the first
// touch of the shape grown by r (faces pushed out, corners rounded). Exact, no iteration.
bool CastShape(const WorldShape& s, Vec2 o, Vec2 d, float r, float maxT, float& outT, Vec2& outPoint, Vec2& outNormal) {
    float best = Mathf::Infinity;
    Vec2 bestNormal{0.0f};
    if (!s.box) {
        float t;
        if (!CastCircle(o, d, r, s.center, s.radius, t)) return false;
        best = t;
        Vec2 c = o + d * t - s.center;
        float len = glm::length(c);
        // The line from the shape's centre to the moving circle's has length r + R, which vanishes
        // only when both are near zero; the reverse of the motion then stands in as the normal.
        bestNormal = len > 1e-12f ? c / len : -d;
    } else {
        // In the box's own frame the faces are axis-aligned, so each one can be tested with a
        // single division.
        Vec2 lo{glm::dot(o - s.center, s.axisX), glm::dot(o - s.center, s.axisY)};
        Vec2 ld{glm::dot(d, s.axisX), glm::dot(d, s.axisY)};
        for (int axis = 0; axis < 2; ++axis) {
            int other = 1 - axis;
            for (float sign : {1.0f, -1.0f}) {
                // The part of the motion along the face's outward normal; only a negative value
                // brings the circle closer to that face.
                float dn = ld[axis] * sign;
                if (dn >= 0.0f) continue;  // the ray does not approach this face
                // Time for the centre to reach the face pushed out by r. With half 1, r 0.5, a
                // start at -4 and motion +1, the face with sign -1 gives (1 + 0.5 - 4) / -1 = 2.5,
                // which puts the centre at -1.5.
                float t = (s.half[axis] + r - lo[axis] * sign) / dn;
                if (t < 0.0f || t >= best) continue;
                float tangent = lo[other] + ld[other] * t;
                // A pushed-out face is no longer than the original one. What lies past its ends
                // belongs to the rounded corners tested below.
                if (std::fabs(tangent) > s.half[other]) continue;
                best = t;
                Vec2 n{0.0f};
                n[axis] = sign;
                bestNormal = s.axisX * n.x + s.axisY * n.y;
            }
        }
        // A plain ray has no rounded corners to meet, and the normal below divides by r.
        if (r > 0.0f) {
            for (float sx : {1.0f, -1.0f})
                for (float sy : {1.0f, -1.0f}) {
                    Vec2 corner{sx * s.half.x, sy * s.half.y};
                    float t;
                    // A corner is a circle of radius 0, so at the touch the centre is r away from
                    // it and dividing by r gives a unit normal.
                    if (!CastCircle(lo, ld, r, corner, 0.0f, t) || t >= best) continue;
                    best = t;
                    Vec2 n = (lo + ld * t - corner) / r;
                    bestNormal = s.axisX * n.x + s.axisY * n.y;
                }
        }
        if (best == Mathf::Infinity) return false;
    }
    // The shape lies on the line of travel but beyond the distance allowed.
    if (best > maxT) return false;
    outT = best;
    // At time best the moving circle's centre is still r away from the shape, so the contact point
    // is the shape's nearest point to it.
    outPoint = ClosestOn(s, o + d * best);
    outNormal = bestNormal;
    return true;
}

// Box2D asks this when two fixtures' bounds come together and remembers the answer for a contact,
// so a later layer change needs the Refilter call in SyncTransforms to take effect.
class LayerFilter final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        Collider* ca = ColliderOf(a);
        Collider* cb = ColliderOf(b);
        // A fixture without a collider has no layer to test and collides with anything.
        if (!ca || !cb) return true;
        return !LayersIgnore(ca->gameObject().Layer(), cb->gameObject().Layer());
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Layer table and the active scene's queries

namespace {
// Null when no scene is active, which the functions in Physics turn into no hits. The lookup in
// the scene is repeated only after the active scene changed or the cached world went away.
PhysicsWorld* ActiveWorld() {
    Scene* s = Scene::Active();
    if (!s) return nullptr;
    if (s != g_worldScene || !g_world) {
        g_world = &s->System<PhysicsWorld>();
        g_worldScene = s;
    }
    return g_world;
}
}  // namespace

namespace Physics {
// Both rows of the table are written so that LayersIgnore may be asked in either order. Giving the
// same layer twice makes that layer pass through itself. Contacts that already exist follow at the
// next SyncTransforms.
void IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || b < 0 || a >= Layers::Count || b >= Layers::Count) return;
    auto set = [ignore](uint32_t& bits, int bit) {
        if (ignore)
            bits |= 1u << bit;
        else
            bits &= ~(1u << bit);
    };
    set(g_ignore[static_cast<size_t>(a)], b);
    set(g_ignore[static_cast<size_t>(b)], a);
    ++g_ignoreGeneration;
}
bool GetIgnoreLayerCollision(int a, int b) { return LayersIgnore(a, b); }

int SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t layerMask,
               std::span<RaycastHit> hits) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->SphereCast(origin, radius, direction, maxDistance, layerMask, hits) : 0;
}
bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit) {
    PhysicsWorld* w = ActiveWorld();
    return w && w->Raycast(origin, direction, maxDistance, layerMask, hit);
}
int OverlapSphere(Vec3 center, float radius, uint32_t layerMask, std::span<Collider*> results) {
    PhysicsWorld* w = ActiveWorld();
    return w ? w->OverlapSphere(center, radius, layerMask, results) : 0;
}
}  // namespace Physics

// ---------------------------------------------------------------------------------------------
// World

struct PhysicsWorld::StaticHolder {
    // The Box2D body's user data points at tag, so the holder is kept by unique_ptr and its
    // address stays put while the map changes. It lives as long as it has colliders.
    b2Body* body = nullptr;
    detail::BodyTag tag;
    std::vector<Collider*> colliders;
    // Version of the object's transform last copied to the Box2D body.
    uint64_t syncedVersion = 0;
};

struct PhysicsWorld::Impl {
    LayerFilter filter;
    // One static Box2D body per object that carries colliders but no rigid body.
    std::map<uint64_t, std::unique_ptr<StaticHolder>> statics;
    // The g_ignoreGeneration that this world's contacts were last filtered under.
    uint64_t ignoreGeneration = 0;

    // Collision gathering, reused every step.
    struct RawContact {
        // One pair of touching fixtures. Ordering the sides by body serial makes the result
        // independent of which fixture Box2D happens to call A.
        uint64_t lo, hi;          // body serials, lo < hi
        uint64_t colLo, colHi;    // collider serials on the lo and hi side
        b2Contact* contact;
        bool aIsLo;
    };
    // Held as handles because a collision handler may destroy a collider before later handlers are
    // given the same point.
    struct Point {
        Vec2 point;
        Vec2 normalLoToHi;
        float separation;
        Handle<Collider> lo, hi;
    };
    // What a handler on the other side is told about this body. For a static object isBody stays
    // false and the velocity zero.
    struct Side {
        Handle<GameObject> object;
        Handle<RigidBody> body;
        bool isBody = false;
        Vec2 velocity{0.0f};
    };
    // Two bodies in contact, with the points of all their touching fixtures merged. The points are
    // named by index because the shared list may still grow and move.
    struct Pair {
        uint64_t lo, hi;
        bool enter;
        Side sideLo, sideHi;
        size_t firstPoint, pointCount;
    };
    std::vector<RawContact> raw;
    std::vector<Point> points;
    std::vector<Pair> pairs;
    std::vector<std::pair<uint64_t, uint64_t>> touching;  // pairs of the last step, sorted
    std::vector<b2Fixture*> candidates;
    std::vector<Handle<Behaviour>> listeners;
    // One Collision is refilled for call after call, so a handler that wants to keep its contents
    // must copy them.
    Collision scratch;
    // The queries' result lists, reused (no query runs a callback, so none nests).
    struct CastFound {
        RaycastHit hit;
        uint64_t serial;
    };
    struct OverlapFound {
        float d2;
        uint64_t serial;
        Collider* c;
    };
    std::vector<CastFound> castFound;
    std::vector<OverlapFound> overlapFound;
};

// There is no gravity, so a dynamic body is moved by what game code and contacts do to it. Box2D
// keeps a pointer to the filter inside impl_, and the destructor deletes the world before impl_
// goes.
PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), world_(new b2World(b2Vec2(0.0f, 0.0f))), impl_(std::make_unique<Impl>()) {
    world_->SetAllowSleeping(false);
    world_->SetContactFilter(&impl_->filter);
    impl_->ignoreGeneration = g_ignoreGeneration;
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave before the world; any still holding Box2D pointers lose them.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            if (Collider* c = ColliderOf(f)) {
                c->fixture_ = nullptr;
                c->holder_ = nullptr;
                c->attached_ = nullptr;
                c->world_ = nullptr;
            }
        }
        // Only tags of real rigid bodies name one; the tags of static holders are passed over.
        if (detail::BodyTag* t = TagOf(b); t && t->rigidBody) {
            t->rigidBody->body_ = nullptr;
            t->rigidBody->registered_ = false;
            t->rigidBody->colliders_.clear();
            t->rigidBody->world_ = nullptr;
        }
    }
    delete world_;
    // Otherwise ActiveWorld would go on handing out this world after its end.
    if (g_world == this) {
        g_world = nullptr;
        g_worldScene = nullptr;
    }
}

// Walks from the collider's own object towards the root and takes the first registered body. A gun
// under a turret whose body is disabled, itself under a ship, lands on the ship.
RigidBody* PhysicsWorld::ResolveBody(Collider& c) {
    for (Transform* t = &c.transform(); t; t = t->Parent()) {
        RigidBody* rb = t->gameObject().GetComponent<RigidBody>();
        // Only a body that has entered the world can carry colliders; others are passed over.
        if (rb && rb->registered_) return rb;
    }
    return nullptr;
}

// The Box2D body is made the first time and kept across disabling, since UnregisterBody only
// switches it off. Registering again reuses it, with the velocities it had.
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
        // It starts switched off; UpdateSimulated turns it on once it carries a collider.
        def.enabled = false;
        def.linearDamping = rb.linearDamping_;
        def.angularDamping = rb.angularDamping_;
        rb.tag_.rigidBody = &rb;
        rb.tag_.object = &rb.gameObject();
        // Serials only grow, so they give bodies and colliders a fixed order that contact sorting
        // and tie-breaks rely on.
        rb.tag_.serial = ++nextSerial_;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&rb.tag_);
        rb.body_ = world_->CreateBody(&def);
        // Velocities set before the body existed were kept aside and take effect here.
        rb.body_->SetLinearVelocity(ToB2(rb.pendingVelocity_));
        rb.body_->SetAngularVelocity(rb.freezeRotation_ ? 0.0f : rb.pendingSpin_);
        rb.z_ = tr.Position().z;
        // From here on a different transform version means that something other than physics moved
        // the object.
        rb.writtenVersion_ = tr.Version();
        rb.SnapPoses();
    } else if (tr.Version() != rb.writtenVersion_) {
        // The object was moved while its body was out of the world, which is treated as a teleport
        // and not as motion to blend.
        rb.body_->SetTransform(ToB2(tr.Position()), ZRadians(tr.Rotation()));
        rb.z_ = tr.Position().z;
        rb.writtenVersion_ = tr.Version();
        rb.SnapPoses();
        rb.teleportPending_ = true;
    }
    rb.forceSum_ = Vec2(0.0f);
    rb.torqueSum_ = 0.0f;
    // This must come before the colliders are moved over, because ResolveBody passes unregistered
    // bodies by.
    rb.registered_ = true;
    bodies_.push_back(&rb);
    rb.ApplyMassData();

    // Colliders already in the world that now belong to this body move onto it.
    for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(false)) {
        // Colliders outside the world find their body when they enter, and those already on this
        // one stay put.
        if (!c->fixture_ || c->attached_ == &rb) continue;
        // A nearer body between the collider and this object keeps its claim.
        if (ResolveBody(*c) != &rb) continue;
        RemoveCollider(*c);
        AddCollider(*c);
    }
    UpdateSimulated(rb);
}

void PhysicsWorld::UnregisterBody(RigidBody& rb) {
    if (!rb.registered_) return;
    // Cleared first, so that AddCollider below cannot resolve the same body again.
    rb.registered_ = false;
    bodies_.erase(std::find(bodies_.begin(), bodies_.end(), &rb));
    // A copy is walked because RemoveCollider erases from the body's own list.
    std::vector<Collider*> moved = rb.colliders_;
    for (Collider* c : moved) RemoveCollider(*c);
    rb.forceSum_ = Vec2(0.0f);
    rb.torqueSum_ = 0.0f;
    // The Box2D body stays, switched off, so its pose and velocity can still be read and are there
    // when the body is registered again.
    if (rb.body_) rb.body_->SetEnabled(false);
    // Colliders that stay enabled fall back to another body above them, or become static.
    for (Collider* c : moved)
        if (c->IsActiveAndEnabled() && !c->IsDestroyPending() && !c->gameObject().IsDestroyPending()) AddCollider(*c);
}

void PhysicsWorld::DestroyBody(RigidBody& rb) {
    // Taking the colliders off first matters: destroying the Box2D body frees its fixtures, and
    // the colliders would be left pointing at them.
    UnregisterBody(rb);
    if (rb.body_) {
        world_->DestroyBody(rb.body_);
        rb.body_ = nullptr;
    }
}

// A body without colliders is switched off in Box2D, and Step moves it through IntegrateFree
// instead.
void PhysicsWorld::UpdateSimulated(RigidBody& rb) {
    if (!rb.body_) return;
    bool on = rb.registered_ && !rb.colliders_.empty();
    if (rb.body_->IsEnabled() != on) rb.body_->SetEnabled(on);
}

// Works out the shape in the carrying body's frame and reports whether it differs from what the
// collider has stored. It reads attached_, which must be set beforehand. CreateFixture passes the
// collider's own fields as outputs and so ignores the result.
bool PhysicsWorld::ComputeGeometry(Collider& c, Vec2& center, float& angle, Vec2& half, float& radius) const {
    Transform& ct = c.transform();
    Vec3 scale = ct.LossyScale();
    if (c.attached_ && &c.attached_->gameObject() != &c.gameObject()) {
        Transform& bt = c.attached_->transform();
        Vec3 world = ct.TransformPoint(c.center_);
        float ba = ZRadians(bt.Rotation());
        // Undoing the body's pose puts the centre in its frame. With the body at (10, 0) turned 90
        // degrees, a world centre of (10, 2) differs by (0, 2) and becomes (2, 0).
        center = Rot(-ba, Vec2(world) - Vec2(bt.Position()));
        angle = ZRadians(ct.Rotation()) - ba;
    } else {
        // On the carrying body's own object, position and rotation are already the body's, leaving
        // only the scale to apply.
        center = Vec2(c.center_.x * scale.x, c.center_.y * scale.y);
        angle = 0.0f;
    }
    if (c.IsBox()) {
        Vec3 size = static_cast<BoxCollider&>(c).size_;
        // The absolute value lets a mirrored scale through: size (2, 1) under scale (-3, 2) gives
        // half extents (3, 1).
        half = Vec2(std::fabs(size.x * scale.x), std::fabs(size.y * scale.y)) * 0.5f;
        half = glm::max(half, Vec2(MinExtent));
        radius = 0.0f;
    } else {
        // The larger scale is used because the circle must stay round.
        radius = std::fabs(static_cast<SphereCollider&>(c).radius_) * std::max(std::fabs(scale.x), std::fabs(scale.y));
        radius = std::max(radius, MinExtent);
        half = Vec2(radius);
    }
    return center != c.bodyCenter_ || angle != c.bodyAngle_ || half != c.half_ || radius != c.radius_;
}

// Needs holder_ and attached_ to be set. It overwrites fixture_, so an old fixture has to be
// destroyed before the call.
void PhysicsWorld::CreateFixture(Collider& c) {
    ComputeGeometry(c, c.bodyCenter_, c.bodyAngle_, c.half_, c.radius_);
    // Box2D clones the shape it is given, so these may live on the stack.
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
    def.friction = Friction;
    def.restitution = Restitution;
    def.density = 0.0f;  // mass comes from the rigid body, never from Box2D's densities
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    // Layer and transform version are noted as the baseline that SyncTransforms compares with
    // later.
    c.layer_ = c.gameObject().Layer();
    c.fixture_ = c.holder_->CreateFixture(&def);
    c.syncedVersion_ = c.transform().Version();
    // A collider on a child object can move relative to its body, so its own transform has to be
    // watched as well.
    c.onChild_ = c.attached_ && &c.attached_->gameObject() != &c.gameObject();
}

void PhysicsWorld::AddCollider(Collider& c) {
    // Adding a collider that is already in the world changes nothing.
    if (c.fixture_) return;
    // The serial is given at the first entry and kept when the collider leaves and returns, so its
    // place in sorted results does not shift.
    if (c.serial_ == 0) c.serial_ = ++nextSerial_;
    RigidBody* rb = ResolveBody(c);
    if (rb && !rb->registered_) rb = nullptr;
    c.attached_ = rb;
    if (rb) {
        c.holder_ = rb->body_;
        CreateFixture(c);
        rb->colliders_.push_back(&c);
        UpdateSimulated(*rb);
        rb->ApplyMassData();
        return;
    }
    GameObject& go = c.gameObject();
    // Keyed by object, so several static colliders on one object share a single Box2D body.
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
        // The body was just made from this pose, so the next sync has nothing to carry over.
        slot->syncedVersion = t.Version();
    }
    c.holder_ = slot->body;
    CreateFixture(c);
    slot->colliders.push_back(&c);
}

// With fixture_ already null the call does nothing, which lets OnDisable, OnDestroy and the
// destructor each make it.
void PhysicsWorld::RemoveCollider(Collider& c) {
    if (!c.fixture_) return;
    c.holder_->DestroyFixture(c.fixture_);
    c.fixture_ = nullptr;
    if (RigidBody* rb = c.attached_) {
        rb->colliders_.erase(std::find(rb->colliders_.begin(), rb->colliders_.end(), &c));
        // The running sums still include the lost collider, and positions in the list have
        // shifted, so they cannot be carried on from.
        rb->ForgetMassSums();
        UpdateSimulated(*rb);
        rb->ApplyMassData();
    } else {
        auto it = impl_->statics.find(c.gameObject().InstanceId());
        if (it != impl_->statics.end()) {
            auto& list = it->second->colliders;
            list.erase(std::find(list.begin(), list.end(), &c));
            // The static body goes with its last collider; a later one on the same object makes a
            // new body with a new serial.
            if (list.empty()) {
                world_->DestroyBody(it->second->body);
                impl_->statics.erase(it);
            }
        }
    }
    // Cleared at the end because the branch above needs attached_ to know whose list the collider
    // was in.
    c.attached_ = nullptr;
    c.holder_ = nullptr;
}

// Swaps the fixture but keeps the collider's body and its place in the list, so its order among
// the others holds.
void PhysicsWorld::RebuildCollider(Collider& c) {
    if (!c.fixture_) return;
    c.holder_->DestroyFixture(c.fixture_);
    c.fixture_ = nullptr;
    CreateFixture(c);
    if (c.attached_) {
        // The shape's area may have changed, and destroying the old fixture also made Box2D reset
        // the body's mass data.
        c.attached_->ForgetMassSums();
        c.attached_->ApplyMassData();
    }
}

// Brings Box2D up to date with transforms, layers and the ignore table as game code left them. It
// runs first in Step, so the solver starts from the poses the scene shows.
void PhysicsWorld::SyncTransforms() {
    bool refilterAll = impl_->ignoreGeneration != g_ignoreGeneration;
    impl_->ignoreGeneration = g_ignoreGeneration;
    auto checkCollider = [&](Collider& c, bool moved) {
        int layer = c.gameObject().Layer();
        if (layer != c.layer_ || refilterAll) {
            c.layer_ = layer;
            // Refilter makes Box2D ask LayerFilter again about contacts that exist already.
            c.fixture_->Refilter();
        }
        // A collider on the body's own object is rechecked only when that object moved; one on a
        // child also when its own version changed.
        if (moved || (c.onChild_ && c.transform().Version() != c.syncedVersion_)) {
            Vec2 center, half;
            float angle, radius;
            // A mere move usually leaves the shape as it was in the body's frame, and then the
            // fixture and its contacts are kept.
            if (ComputeGeometry(c, center, angle, half, radius)) {
                c.holder_->DestroyFixture(c.fixture_);
                CreateFixture(c);
                return true;
            }
            // Noted even though nothing changed, or the same comparison would be made again at
            // each step.
            c.syncedVersion_ = c.transform().Version();
        }
        return false;
    };
    for (RigidBody* rb : bodies_) {
        Transform& tr = rb->transform();
        // WriteBack records the version after its own write, so a difference means other code has
        // moved the object since.
        bool moved = tr.Version() != rb->writtenVersion_;
        if (moved) {
            rb->body_->SetTransform(ToB2(tr.Position()), ZRadians(tr.Rotation()));
            rb->z_ = tr.Position().z;
            rb->writtenVersion_ = tr.Version();
            rb->SnapPoses();
            rb->teleportPending_ = true;
        }
        bool rebuilt = false;
        // The |= runs the check for each collider even after one was rebuilt, where || would skip
        // the rest.
        for (Collider* c : rb->colliders_) rebuilt |= checkCollider(*c, moved);
        if (rebuilt) {
            // Done once after all the colliders, since the sums need walking again however many
            // were replaced.
            rb->ForgetMassSums();
            rb->ApplyMassData();
        }
    }
    for (auto& [id, holder] : impl_->statics) {
        Transform& t = holder->tag.object->transform();
        bool moved = t.Version() != holder->syncedVersion;
        if (moved) {
            holder->body->SetTransform(ToB2(t.Position()), ZRadians(t.Rotation()));
            holder->syncedVersion = t.Version();
        }
        // Static bodies have no mass, so a rebuilt fixture needs nothing further.
        for (Collider* c : holder->colliders) checkCollider(*c, moved);
    }
}

// Moves a body that is switched off in Box2D for want of colliders, so that a free body still
// follows its forces, velocity and damping.
void PhysicsWorld::IntegrateFree(RigidBody& rb, float dt) {
    b2Body* b = rb.body_;
    Vec2 v = ToVec2(b->GetLinearVelocity());
    float w = b->GetAngularVelocity();
    if (!rb.kinematic_) {
        float invI = rb.freezeRotation_ ? 0.0f : 1.0f / std::max(rb.SolverInertia(), MinInertia);
        // The same semi-implicit Euler as Box2D's solver, without its per-step travel cap.
        v += rb.forceSum_ * (dt / rb.mass_);
        w += dt * invI * rb.torqueSum_;
        // Dividing keeps the damped velocity from changing sign however strong the damping: with
        // dt 0.02 and damping 0.5 the factor is 1 / 1.01.
        v *= 1.0f / (1.0f + dt * rb.linearDamping_);
        w *= 1.0f / (1.0f + dt * rb.angularDamping_);
    }
    if (rb.freezeRotation_) w = 0.0f;
    // The centre of mass travels in a straight line and the body turns about it, so the centre is
    // advanced first.
    Vec2 c = ToVec2(b->GetWorldCenter()) + v * dt;
    float a = b->GetAngle() + w * dt;
    // The body origin follows from the centre. With a local centre of (1, 0) and an angle of 90
    // degrees, the origin lies (0, 1) below the centre.
    Vec2 origin = c - Rot(a, ToVec2(b->GetLocalCenter()));
    b->SetTransform(ToB2(origin), a);
    b->SetLinearVelocity(ToB2(v));
    b->SetAngularVelocity(w);
}

// Runs for each body after the step: caps the spin, shifts the current pose to the previous one
// for RenderPose and copies the new pose to the transform.
void PhysicsWorld::WriteBack(RigidBody& rb) {
    b2Body* b = rb.body_;
    float w = b->GetAngularVelocity();
    float maxW = rb.maxAngularVelocity_;
    // The cap applies to the velocity carried into the next step; the angle reached in this one
    // stays as it is.
    if (w > maxW) b->SetAngularVelocity(maxW);
    if (w < -maxW) b->SetAngularVelocity(-maxW);
    rb.prevPosition_ = rb.currPosition_;
    rb.prevAngle_ = rb.currAngle_;
    b2Vec2 p = b->GetPosition();
    // Box2D knows no depth, so the z remembered from the transform is put back.
    rb.currPosition_ = Vec3(p.x, p.y, rb.z_);
    rb.currAngle_ = b->GetAngle();
    Transform& tr = rb.transform();
    tr.SetPositionAndRotation(rb.currPosition_, rb.QuatOfAngle(rb.currAngle_));
    // Without this the next SyncTransforms would take physics' own write for a teleport.
    rb.writtenVersion_ = tr.Version();
    // Versions of child objects are read again after the parent's write, so that they do not look
    // moved by other code at the next sync.
    for (Collider* c : rb.colliders_)
        if (c->onChild_) c->syncedVersion_ = c->transform().Version();
    // The mark moves from pending to shown and stays there until the next write-back, then drops
    // unless a new teleport came in between.
    rb.teleportShown_ = rb.teleportPending_;
    rb.teleportPending_ = false;
}

void PhysicsWorld::AfterFixedUpdate(Scene&) { Step(Time::FixedDeltaTime()); }

void PhysicsWorld::Step(float dt) {
    SyncTransforms();
    for (RigidBody* rb : bodies_) {
        b2Body* b = rb->body_;
        // Taken before forces and contacts act, so handlers learn the velocity bodies met with and
        // not the one left after the bounce.
        rb->stepStartVelocity_ = ToVec2(b->GetLinearVelocity());
        if (b->IsEnabled()) {
            if (!rb->kinematic_) {
                // Box2D bodies get the sums as force and torque to integrate; kinematic bodies
                // ignore forces, so theirs are not passed on.
                b->ApplyForceToCenter(ToB2(rb->forceSum_), true);
                b->ApplyTorque(rb->torqueSum_, true);
            }
        } else if (dt > 0.0f) {
            IntegrateFree(*rb, dt);
        }
        // Forces last for one step and have to be added again to go on pushing.
        rb->forceSum_ = Vec2(0.0f);
        rb->torqueSum_ = 0.0f;
    }
    // With dt at zero nothing is moved, yet poses are still written back and contacts reported.
    if (dt > 0.0f) world_->Step(dt, VelocityIterations, PositionIterations);
    for (RigidBody* rb : bodies_) WriteBack(*rb);
    // Comes last and outside Box2D's own step, when its world is unlocked and handlers may create
    // or destroy bodies and see final poses.
    Dispatch();
}

void PhysicsWorld::Dispatch() {
    Impl& im = *impl_;
    im.raw.clear();
    for (b2Contact* k = world_->GetContactList(); k; k = k->GetNext()) {
        // Box2D also lists contacts whose bounds overlap without the shapes touching.
        if (!k->IsTouching() || !k->IsEnabled()) continue;
        b2Fixture* fa = k->GetFixtureA();
        b2Fixture* fb = k->GetFixtureB();
        detail::BodyTag* ta = TagOf(fa->GetBody());
        detail::BodyTag* tb = TagOf(fb->GetBody());
        bool aIsLo = ta->serial < tb->serial;
        Impl::RawContact r;
        r.lo = aIsLo ? ta->serial : tb->serial;
        r.hi = aIsLo ? tb->serial : ta->serial;
        r.colLo = ColliderOf(aIsLo ? fa : fb)->serial_;
        r.colHi = ColliderOf(aIsLo ? fb : fa)->serial_;
        r.contact = k;
        r.aIsLo = aIsLo;
        im.raw.push_back(r);
    }
    // Sorting by serials frees the order of calls from Box2D's list order, and it brings contacts
    // of the same two bodies together for the loop below.
    std::sort(im.raw.begin(), im.raw.end(), [](const Impl::RawContact& a, const Impl::RawContact& b) {
        if (a.lo != b.lo) return a.lo < b.lo;
        if (a.hi != b.hi) return a.hi < b.hi;
        if (a.colLo != b.colLo) return a.colLo < b.colLo;
        return a.colHi < b.colHi;
    });

    im.points.clear();
    im.pairs.clear();
    auto sideOf = [](detail::BodyTag* t) {
        Impl::Side s;
        s.object = t->object;
        if (t->rigidBody) {
            s.isBody = true;
            s.body = t->rigidBody;
            s.velocity = t->rigidBody->stepStartVelocity_;
        }
        return s;
    };
    // Each pass takes one run of equal body pairs. If bodies 1 and 5 touch through two fixture
    // pairs, the run has two entries and becomes one Pair holding the points of both.
    for (size_t i = 0; i < im.raw.size();) {
        size_t j = i;
        Impl::Pair pair;
        pair.lo = im.raw[i].lo;
        pair.hi = im.raw[i].hi;
        pair.firstPoint = im.points.size();
        {
            b2Contact* k = im.raw[i].contact;
            b2Body* lo = im.raw[i].aIsLo ? k->GetFixtureA()->GetBody() : k->GetFixtureB()->GetBody();
            b2Body* hi = im.raw[i].aIsLo ? k->GetFixtureB()->GetBody() : k->GetFixtureA()->GetBody();
            pair.sideLo = sideOf(TagOf(lo));
            pair.sideHi = sideOf(TagOf(hi));
        }
        for (; j < im.raw.size() && im.raw[j].lo == pair.lo && im.raw[j].hi == pair.hi; ++j) {
            const Impl::RawContact& r = im.raw[j];
            b2WorldManifold wm;
            r.contact->GetWorldManifold(&wm);
            int n = r.contact->GetManifold()->pointCount;
            // Box2D's normal points from A to B; turning it here makes it run from the lower
            // serial to the higher.
            Vec2 normal = ToVec2(wm.normal) * (r.aIsLo ? 1.0f : -1.0f);
            Collider* cLo = ColliderOf(r.aIsLo ? r.contact->GetFixtureA() : r.contact->GetFixtureB());
            Collider* cHi = ColliderOf(r.aIsLo ? r.contact->GetFixtureB() : r.contact->GetFixtureA());
            for (int p = 0; p < n; ++p)
                im.points.push_back({ToVec2(wm.points[p]), normal, wm.separations[p], cLo, cHi});
        }
        pair.pointCount = im.points.size() - pair.firstPoint;
        // A pair that was not touching in the last step is an enter, otherwise a stay. Two bodies
        // that part for one step and meet again get a new enter.
        pair.enter = !std::binary_search(im.touching.begin(), im.touching.end(), std::make_pair(pair.lo, pair.hi));
        im.pairs.push_back(std::move(pair));
        i = j;
    }
    // Pairs were built in sorted order, so the list is ready for the next step's binary search. It
    // is replaced before handlers run, and what they destroy does not alter it.
    im.touching.clear();
    for (auto& p : im.pairs) im.touching.emplace_back(p.lo, p.hi);

    // Handlers may destroy colliders, bodies and objects: everything is re-checked per call.
    std::vector<Handle<Behaviour>>& listeners = im.listeners;
    auto deliver = [&](const Impl::Pair& pair, bool selfIsLo) {
        const Impl::Side& self = selfIsLo ? pair.sideLo : pair.sideHi;
        const Impl::Side& other = selfIsLo ? pair.sideHi : pair.sideLo;
        GameObject* go = self.object.Get();
        if (!go || go->IsDestroyPending()) return;
        // An earlier handler may have destroyed the body or the static holder: look it up again.
        detail::BodyTag* live = nullptr;
        if (self.isBody) {
            if (RigidBody* rb = self.body.Get()) live = &rb->tag_;
        } else if (auto it = im.statics.find(go->InstanceId()); it != im.statics.end()) {
            live = &it->second->tag;
        }
        // When the body or holder is gone but its object remains, an empty tag is used, and the
        // listeners are found afresh without being remembered.
        detail::BodyTag fallback;
        detail::BodyTag& tag = live ? *live : fallback;
        const auto& comps = go->Components();
        // The list of listeners is kept on the tag as long as the object's components have the
        // same creation indices in the same order, which avoids the casts in most steps.
        bool same = tag.seenComponents.size() == comps.size();
        for (size_t i = 0; same && i < comps.size(); ++i) same = tag.seenComponents[i] == comps[i]->CreationIndex();
        if (!same) {
            tag.seenComponents.clear();
            tag.listeners.clear();
            for (auto& comp : comps) {
                tag.seenComponents.push_back(comp->CreationIndex());
                if (dynamic_cast<RigidBody*>(comp.get()) || dynamic_cast<Collider*>(comp.get())) continue;
                if (auto* b = dynamic_cast<Behaviour*>(comp.get())) tag.listeners.push_back(b);
            }
        }
        // Listeners are copied out as handles because a handler may destroy its own body, and the
        // tag's list with it.
        listeners.clear();
        for (Behaviour* b : tag.listeners)
            if (pair.enter ? b->HearsCollisionEnter() : b->HearsCollisionStay()) listeners.emplace_back(b);
        for (auto& h : listeners) {
            Behaviour* b = h.Get();
            // An earlier handler in this round may have destroyed or disabled this one.
            if (!b || b->IsDestroyPending() || !b->IsActiveAndEnabled()) continue;
            Collision& col = im.scratch;
            col.contacts.clear();
            for (size_t p = pair.firstPoint; p < pair.firstPoint + pair.pointCount; ++p) {
                const Impl::Point& pt = im.points[p];
                Collider* mine = selfIsLo ? pt.lo.Get() : pt.hi.Get();
                Collider* theirs = selfIsLo ? pt.hi.Get() : pt.lo.Get();
                if (!mine || !theirs) continue;
                // Each side sees the normal pointing towards itself, away from the body it
                // touched.
                Vec2 n = selfIsLo ? -pt.normalLoToHi : pt.normalLoToHi;
                col.contacts.push_back({Vec3(pt.point, 0.0f), Vec3(n, 0.0f), pt.separation, mine, theirs});
            }
            // With the colliders of all its points destroyed, the contact is no longer reported.
            if (col.contacts.empty()) continue;
            col.rigidbody = other.isBody ? other.body.Get() : nullptr;
            col.gameObject = other.object.Get();
            // The first point still valid speaks for the whole contact.
            col.collider = col.contacts.front().otherCollider;
            col.normal = col.contacts.front().normal;
            // The other's motion as seen from this body: moving at (3, 0) into something at rest
            // gives (-3, 0).
            col.relativeVelocity = Vec3(other.velocity - self.velocity, 0.0f);
            if (pair.enter)
                b->OnCollisionEnter(col);
            else
                b->OnCollisionStay(col);
        }
    };
    for (const Impl::Pair& pair : im.pairs) {
        deliver(pair, true);
        deliver(pair, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

template <class F>
void PhysicsWorld::ForEachCandidate(Vec2 lo, Vec2 hi, uint32_t mask, F&& f) {
    // The callback only collects fixtures, and returning true keeps the query going. Box2D
    // compares slightly enlarged bounds, so f must test the exact shape itself.
    struct Cb final : b2QueryCallback {
        std::vector<b2Fixture*>* out;
        bool ReportFixture(b2Fixture* fx) override {
            out->push_back(fx);
            return true;
        }
    } cb;
    // The list is shared by the queries, so f must not start another one.
    auto& list = impl_->candidates;
    list.clear();
    cb.out = &list;
    b2AABB box;
    box.lowerBound = ToB2(lo);
    box.upperBound = ToB2(hi);
    world_->QueryAABB(&cb, box);
    for (b2Fixture* fx : list) {
        Collider* c = ColliderOf(fx);
        if (!c || !c->fixture_) continue;
        int layer = c->gameObject().Layer();
        // A layer out of range matches no mask, and checking it first keeps the shift valid.
        if (layer < 0 || layer >= Layers::Count || ((mask >> layer) & 1u) == 0) continue;
        f(*c);
    }
}

namespace {
// cos and sin of the last angle asked for. A query meets many colliders of one body, all at
// the body's angle; the values are the ones std::cos and std::sin give, only not recomputed.
struct CosSin {
    uint32_t bits = 0;
    bool valid = false;
    float c = 1.0f, s = 0.0f;
    void Of(float angle, float& outC, float& outS) {
        // Comparing bits takes only the identical float as a match, so 0 and -0 count as different
        // angles.
        const uint32_t b = std::bit_cast<uint32_t>(angle);
        if (!valid || b != bits) {
            c = std::cos(angle);
            s = std::sin(angle);
            bits = b;
            valid = true;
        }
        outC = c;
        outS = s;
    }
};
}  // namespace

// Places a body-frame shape in the world by the holder's pose, or by the collider's own transform
// when there is no holder.
static WorldShape ShapeOf(const b2Body* holder, const Transform& own, bool box, Vec2 bodyCenter, float bodyAngle,
                          Vec2 half, float radius, CosSin& memo) {
    WorldShape s;
    s.box = box;
    Vec2 origin;
    float angle;
    if (holder) {
        origin = ToVec2(holder->GetPosition());
        angle = holder->GetAngle();
    } else {
        origin = Vec2(own.Position());
        angle = ZRadians(own.Rotation());
    }
    float c, sn;
    memo.Of(angle, c, sn);
    // The offset turns with the holder: at (10, 0) and 90 degrees, a body centre of (2, 0) lands
    // at (10, 2).
    s.center = origin + Vec2(c * bodyCenter.x - sn * bodyCenter.y, sn * bodyCenter.x + c * bodyCenter.y);
    float a = angle + bodyAngle;
    // For a shape without an angle of its own this is the angle just asked for, so the memo
    // answers at once.
    memo.Of(a, c, sn);
    s.axisX = Vec2(c, sn);
    s.axisY = Vec2(-s.axisX.y, s.axisX.x);
    s.half = half;
    s.radius = radius;
    return s;
}

static WorldShape WorldShapeOf(const Collider& c, const b2Body* holder, bool box, Vec2 bodyCenter, float bodyAngle,
                               Vec2 half, float radius, CosSin& memo) {
    return ShapeOf(holder, c.transform(), box, bodyCenter, bodyAngle, half, radius, memo);
}

static WorldShape WorldShapeOf(const Collider& c, const b2Body* holder, bool box, Vec2 bodyCenter, float bodyAngle,
                               Vec2 half, float radius) {
    // For a single shape there is no earlier angle to reuse, so the memo lasts for this call only.
    CosSin memo;
    return WorldShapeOf(c, holder, box, bodyCenter, bodyAngle, half, radius, memo);
}

int PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t layerMask,
                             std::span<RaycastHit> hits) {
    // Written as a negated comparison so that a NaN radius is turned away too.
    if (hits.empty() || !(radius >= 0.0f)) return 0;
    Vec2 o(origin);
    Vec2 d(direction);
    float len = glm::length(d);
    d = len > 1e-12f ? d / len : Vec2(0.0f);
    // The cap keeps the swept bounds finite; an infinite distance times a zero direction component
    // would give NaN. Without a direction or distance, only what overlaps the start is found.
    float dist = len > 1e-12f && maxDistance > 0.0f ? std::min(maxDistance, 1e7f) : 0.0f;
    Vec2 end = o + d * dist;
    std::vector<Impl::CastFound>& found = impl_->castFound;
    found.clear();
    CosSin memo;
    ForEachCandidate(glm::min(o, end) - Vec2(radius), glm::max(o, end) + Vec2(radius), layerMask, [&](Collider& c) {
        WorldShape s = WorldShapeOf(c, c.holder_, c.IsBox(), c.bodyCenter_, c.bodyAngle_, c.half_, c.radius_, memo);
        Vec2 q = ClosestOn(s, o);
        RaycastHit h;
        h.collider = &c;
        h.rigidbody = c.attached_;
        // A shape already overlapping the circle reports distance 0, with the reverse of the
        // motion as its normal.
        if (glm::dot(q - o, q - o) <= radius * radius) {
            h.distance = 0.0f;
            h.point = Vec3(q, origin.z);
            h.normal = Vec3(-d, 0.0f);
        } else {
            float t;
            Vec2 p, n;
            if (!CastShape(s, o, d, radius, dist, t, p, n)) return;
            if (len <= 1e-12f) return;
            h.distance = t;
            h.point = Vec3(p, origin.z);
            h.normal = Vec3(n, 0.0f);
        }
        found.push_back({h, c.serial_});
    });
    // Nearest first; equal distances go by serial, so the order does not depend on how Box2D lists
    // fixtures.
    std::sort(found.begin(), found.end(), [](const Impl::CastFound& a, const Impl::CastFound& b) {
        return a.hit.distance != b.hit.distance ? a.hit.distance < b.hit.distance : a.serial < b.serial;
    });
    // When room runs out, the farthest hits are the ones dropped.
    size_t n = std::min(found.size(), hits.size());
    for (size_t i = 0; i < n; ++i) hits[i] = found[i].hit;
    return static_cast<int>(n);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit) {
    Vec2 o(origin);
    Vec2 d(direction);
    float len = glm::length(d);
    // The negated test also turns away a NaN distance. Unlike SphereCast, a ray without length
    // finds nothing.
    if (len <= 1e-12f || !(maxDistance > 0.0f)) return false;
    d /= len;
    float dist = std::min(maxDistance, 1e7f);
    Vec2 end = o + d * dist;
    // The caller's hit is written only when something is found, and its distance doubles as the
    // best so far.
    bool any = false;
    uint64_t bestSerial = 0;
    CosSin memo;
    ForEachCandidate(glm::min(o, end), glm::max(o, end), layerMask, [&](Collider& c) {
        WorldShape s = WorldShapeOf(c, c.holder_, c.IsBox(), c.bodyCenter_, c.bodyAngle_, c.half_, c.radius_, memo);
        Vec2 q = ClosestOn(s, o);
        if (q == o) return;  // starts inside
        float t;
        Vec2 p, n;
        if (!CastShape(s, o, d, 0.0f, dist, t, p, n)) return;
        // At equal distance the lower serial wins, whatever order the candidates come in.
        if (any && (t > hit.distance || (t == hit.distance && c.serial_ > bestSerial))) return;
        any = true;
        bestSerial = c.serial_;
        hit.distance = t;
        hit.point = Vec3(p, origin.z);
        hit.normal = Vec3(n, 0.0f);
        hit.collider = &c;
        hit.rigidbody = c.attached_;
    });
    return any;
}

int PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask, std::span<Collider*> results) {
    if (results.empty() || !(radius >= 0.0f)) return 0;
    Vec2 o(center);
    using Found = Impl::OverlapFound;
    std::vector<Found>& found = impl_->overlapFound;
    found.clear();
    CosSin memo;
    ForEachCandidate(o - Vec2(radius), o + Vec2(radius), layerMask, [&](Collider& c) {
        WorldShape s = WorldShapeOf(c, c.holder_, c.IsBox(), c.bodyCenter_, c.bodyAngle_, c.half_, c.radius_, memo);
        Vec2 q = ClosestOn(s, o);
        float d2 = glm::dot(q - o, q - o);
        if (d2 <= radius * radius) found.push_back({d2, c.serial_, &c});
    });
    // Only when there is too little room does distance matter: with five found and space for
    // three, the three nearest stay, and they are still handed out in serial order.
    if (found.size() > results.size()) {
        std::sort(found.begin(), found.end(),
                  [](const Found& a, const Found& b) { return a.d2 != b.d2 ? a.d2 < b.d2 : a.serial < b.serial; });
        found.resize(results.size());
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.serial < b.serial; });
    for (size_t i = 0; i < found.size(); ++i) results[i] = found[i].c;
    return static_cast<int>(found.size());
}

// ---------------------------------------------------------------------------------------------
// RigidBody

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    if (world_ && body_) world_->DestroyBody(*this);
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

// Making both poses equal leaves RenderPose nothing to blend, so a teleported body does not slide
// to its new place.
void RigidBody::SnapPoses() {
    currPosition_ = prevPosition_ = Position();
    currAngle_ = prevAngle_ = AngleRadians();
}

Vec3 RigidBody::Position() const {
    if (!body_) return transform().Position();
    b2Vec2 p = body_->GetPosition();
    return {p.x, p.y, z_};
}

// With a body, Box2D, the transform and the recorded version are updated together, so the next
// sync finds nothing to carry over. The velocity is left as it was.
void RigidBody::SetPosition(Vec3 position) {
    Transform& tr = transform();
    if (body_) {
        body_->SetTransform(ToB2(position), body_->GetAngle());
        z_ = position.z;
        tr.SetPosition(position);
        writtenVersion_ = tr.Version();
        SnapPoses();
        teleportPending_ = true;
    } else {
        tr.SetPosition(position);
    }
}

Quat RigidBody::Rotation() const { return body_ ? QuatOfAngle(body_->GetAngle()) : transform().Rotation(); }

// A body at rest asks for the same angle again and again, so the last result is kept and matched
// by the exact bits of the float.
Quat RigidBody::QuatOfAngle(float radians) const {
    const uint32_t bits = std::bit_cast<uint32_t>(radians);
    if (!quatMemoValid_ || bits != quatMemoAngle_) {
        quatMemo_ = QuatFromRadians(radians);
        quatMemoAngle_ = bits;
        quatMemoValid_ = true;
    }
    return quatMemo_;
}

// Keeps the last conversion, matched on the bits of all four components.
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
float RigidBody::AngleRadians() const { return body_ ? body_->GetAngle() : ZRadians(transform().Rotation()); }

void RigidBody::SetRotation(Quat rotation) {
    Transform& tr = transform();
    if (body_) {
        float a = AngleOfQuat(rotation);
        body_->SetTransform(body_->GetPosition(), a);
        // The transform gets a rotation rebuilt from the angle, so any tilt about x or y is
        // dropped and it agrees with the body.
        tr.SetRotation(QuatOfAngle(a));
        writtenVersion_ = tr.Version();
        SnapPoses();
        teleportPending_ = true;
    } else {
        tr.SetRotation(rotation);
    }
}

void RigidBody::SetMass(float mass) {
    // A NaN or infinite mass becomes 1, and zero or a negative one becomes MinMass, so dividing by
    // mass_ stays finite.
    mass_ = std::max(std::isfinite(mass) ? mass : 1.0f, MinMass);
    ApplyMassData();
}

Vec3 RigidBody::CenterOfMass() const {
    if (body_) {
        b2Vec2 c = body_->GetLocalCenter();
        return {c.x, c.y, 0.0f};
    }
    // Without a body nothing has been worked out from colliders, so only a centre set by hand can
    // be given.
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
    // Box2D holds no inertia for a body whose rotation is frozen, so the last value worked out is
    // reported instead.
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
    // Box2D reports inertia about the body origin, and the parallel axis theorem takes it back to
    // the centre. With mass 2, centre (3, 0) and inertia 5 about the centre, it reports 23, and 23
    // - 18 gives 5.
    return body_->GetInertia() - body_->GetMass() * b2Dot(c, c);
}

// Box2D takes inertia about the body origin and resets mass data whenever a fixture comes or
// goes; this puts the game's values back, shifting the inertia from the centre to the origin.
void RigidBody::ApplyMassData() {
    if (!body_ || kinematic_) return;
    // Carrying on from the sums of the colliders already counted adds the same terms in the
    // same order as a walk from the first, so the result is the same to the last bit.
    if (massSumCount_ == 0 || massSumCount_ > colliders_.size()) {
        massSumCount_ = 0;
        massSumArea_ = 0.0f;
        massSumCentroid_ = Vec2(0.0f);
        massSumInertia_ = 0.0f;
    }
    // After an addition, only the new colliders at the end of the list are visited.
    for (; massSumCount_ < colliders_.size(); ++massSumCount_) {
        Collider* c = colliders_[massSumCount_];
        if (!c->fixture_) continue;
        b2MassData md;
        // At unit density the mass equals the area, so the sums describe the shape alone and the
        // body's real mass is scaled in afterwards.
        c->fixture_->GetShape()->ComputeMass(&md, 1.0f);
        massSumArea_ += md.mass;
        massSumCentroid_ += ToVec2(md.center) * md.mass;
        massSumInertia_ += md.I;
    }
    float area = massSumArea_;
    Vec2 centroid = massSumCentroid_;
    float inertiaOrigin = massSumInertia_;
    float autoAboutCentroid;
    if (area > 0.0f) {
        centroid /= area;
        // Moves the summed inertia from the origin to the centroid, then scales from area to mass.
        // Two unit boxes at x = -0.5 and 0.5 sum to 5/6 over area 2, which for mass 4 gives 5/3,
        // the same as one 2 by 1 box.
        autoAboutCentroid = (inertiaOrigin - area * glm::dot(centroid, centroid)) * (mass_ / area);
    } else {
        centroid = Vec2(0.0f);
        autoAboutCentroid = mass_ / 6.0f;  // a unit square
    }
    Vec2 com = comExplicit_ ? com_ : centroid;
    // Turning about a centre away from the centroid adds mass times the squared distance; an
    // explicit inertia is taken as already about the chosen centre.
    float aboutCom = inertiaExplicit_ ? inertia_.z : autoAboutCentroid + mass_ * glm::dot(centroid - com, centroid - com);
    aboutCom = std::max(std::isfinite(aboutCom) ? aboutCom : MinInertia, MinInertia);
    // Remembered so that InertiaTensor can answer when Box2D holds no inertia.
    if (!inertiaExplicit_) inertia_ = Vec3(aboutCom);
    b2MassData md;
    md.mass = mass_;
    md.center = ToB2(com);
    // SetMassData expects inertia about the body origin, so the centre's offset is added back.
    md.I = aboutCom + mass_ * glm::dot(com, com);
    body_->SetMassData(&md);
}

Vec3 RigidBody::WorldCenterOfMass() const {
    if (!body_) return transform().TransformPoint(CenterOfMass());
    b2Vec2 c = body_->GetWorldCenter();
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
    // A spin given while rotation is frozen is lost, and unfreezing does not bring it back.
    float z = freezeRotation_ ? 0.0f : w.z;
    if (body_)
        body_->SetAngularVelocity(z);
    else
        pendingSpin_ = z;
}
Vec3 RigidBody::GetPointVelocity(Vec3 worldPoint) const {
    if (!body_) return LinearVelocity();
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
    // The lever arm runs from the centre of mass. An arm of (0, 2) with a force of (3, 0) gives a
    // torque of -6, which is clockwise.
    Vec2 r = Vec2(worldPoint) - ToVec2(body_->GetWorldCenter());
    // Zero stands for a body that cannot turn, and the impulse branches then leave its spin alone.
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
            // The change is turned into an impulse by the mass before it is applied to the spin,
            // to match the linear part.
            if (invI > 0.0f) body_->SetAngularVelocity(body_->GetAngularVelocity() + invI * Cross(r, f * mass_));
            break;
    }
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!InWorld() || kinematic_ || freezeRotation_) return;
    // Only the z part can turn a body in the plane.
    float t = torque.z;
    float inertia = std::max(SolverInertia(), MinInertia);
    switch (mode) {
        case ForceMode::Force: torqueSum_ += t; break;
        // Multiplied by the inertia here because integrating the torque divides by it again.
        case ForceMode::Acceleration: torqueSum_ += t * inertia; break;
        case ForceMode::Impulse: body_->SetAngularVelocity(body_->GetAngularVelocity() + t / inertia); break;
        case ForceMode::VelocityChange: body_->SetAngularVelocity(body_->GetAngularVelocity() + t); break;
    }
}

void RigidBody::SetLinearDamping(float d) {
    // Negative damping would make a body speed up by itself, so it is raised to zero.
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
    body_->SetType(kinematic ? b2_kinematicBody : b2_dynamicBody);
    // Box2D recomputes mass data from its fixtures when the type changes, and as those have no
    // density a body turned dynamic needs its own values put back.
    ApplyMassData();
}

void RigidBody::SetFreezeRotation(bool freeze) {
    if (freezeRotation_ == freeze) return;
    freezeRotation_ = freeze;
    if (!body_) return;
    body_->SetFixedRotation(freeze);
    // Changing fixed rotation also resets Box2D's mass data.
    ApplyMassData();
}

Pose RigidBody::PreviousPose() const { return {prevPosition_, QuatFromRadians(prevAngle_)}; }
Pose RigidBody::CurrentPose() const { return {currPosition_, QuatFromRadians(currAngle_)}; }

Pose RigidBody::RenderPose(float alpha) const {
    const Transform& tr = transform();
    // A transform changed since the last write-back is shown as it stands, as blending old poses
    // would hide the move until the next step.
    bool movedByCode = !body_ || tr.Version() != writtenVersion_;
    // A teleport made both poses the new one, so interpolating from there never streaks.
    if (interpolation_ == Interpolation::None || movedByCode)
        return {tr.Position(), tr.Rotation()};
    float t = Mathf::Clamp01(alpha);
    Vec3 p = prevPosition_ + (currPosition_ - prevPosition_) * t;
    // Box2D's angle is not wrapped at a full turn, so a plain blend follows the real motion: from
    // 3.1 to 3.3 turns by 0.2 and not back the long way.
    float a = prevAngle_ + (currAngle_ - prevAngle_) * t;
    return {p, QuatFromRadians(a)};
}

// ---------------------------------------------------------------------------------------------
// Colliders

Collider::~Collider() {
    // Only a collider that still has a fixture needs taking out; after OnDestroy there is none.
    if (world_ && fixture_) world_->RemoveCollider(*this);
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

void Collider::ShapeChanged() {
    // While the collider has no fixture the new shape waits, and CreateFixture reads it on entry.
    if (world_ && fixture_) world_->RebuildCollider(*this);
}

void Collider::SetCenter(Vec3 c) {
    center_ = c;
    ShapeChanged();
}

Vec3 Collider::ClosestPoint(Vec3 point) const {
    // Starts from the stored body-frame shape, which matches the fixture; the branch below
    // replaces it for a collider without one.
    Vec2 center = bodyCenter_, half = half_;
    float angle = bodyAngle_, radius = radius_;
    if (!fixture_) {
        // Not in the world: measure it where its own transform puts it.
        Vec3 scale = transform().LossyScale();
        center = Vec2(center_.x * scale.x, center_.y * scale.y);
        angle = 0.0f;
        if (IsBox()) {
            Vec3 s = static_cast<const BoxCollider*>(this)->Size();
            half = Vec2(std::fabs(s.x * scale.x), std::fabs(s.y * scale.y)) * 0.5f;
        } else {
            radius = static_cast<const SphereCollider*>(this)->Radius() * std::max(std::fabs(scale.x), std::fabs(scale.y));
        }
    }
    // Holder and geometry must belong together: body-frame values go with the Box2D body, and
    // values from the transform go with null.
    WorldShape s = WorldShapeOf(*this, fixture_ ? holder_ : nullptr, IsBox(), center, angle, half, radius);
    Vec2 q = ClosestOn(s, Vec2(point));
    return {q, transform().Position().z};
}

// center_ belongs to the base class and cannot stand in this initialiser list, so it is set in the
// body.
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
