#pragma once
// What the physics layer's own files share: Box2D, the layer table, the conversions between
// the game's 3D types and Box2D's 2D ones, world-space shapes for the queries, and the
// world's private state. Not for game code.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <deque>
#include <map>
#include <memory>

#include <box2d/box2d.h>

#include "Engine/Core/Layers.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"

namespace Tessaron::Engine {

namespace PhysicsInternal {
constexpr float Friction = 0.6f;
constexpr float Restitution = 0.0f;
constexpr int VelocityIterations = 8;
constexpr int PositionIterations = 3;
constexpr float MinMass = 1e-7f;
constexpr float MinInertia = 1e-7f;
constexpr float MinExtent = 0.001f;

// Bit b of ignore[a] set: layers a and b pass through each other.
inline std::array<uint32_t, Layers::Count> g_ignore{};
inline uint64_t g_ignoreGeneration = 1;

// The active scene's world as last looked up, so a query does not search the scene's systems
// every time. A world clears it when it goes, so it never names a world that is gone.
inline Scene* g_worldScene = nullptr;
inline PhysicsWorld* g_world = nullptr;


inline bool LayersIgnore(int a, int b) {
    if (a < 0 || b < 0 || a >= Layers::Count || b >= Layers::Count) return false;
    return ((g_ignore[static_cast<size_t>(a)] >> b) & 1u) != 0;
}

inline b2Vec2 ToB2(Vec3 v) { return {v.x, v.y}; }
inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 ToVec2(const b2Vec2& v) { return {v.x, v.y}; }
inline float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline Vec2 Rot(float angle, Vec2 v) {
    float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}
inline float ZRadians(const Quat& q) { return ZAngleOf(q) * Mathf::Deg2Rad; }
inline Quat QuatFromRadians(float a) { return glm::angleAxis(a, Vec3(0, 0, 1)); }

struct BoxPatch;

// A fixture carries either one collider or a patch of lattice boxes; a patch's user data has
// its lowest bit set (both are aligned, so the bit is free).
inline Collider* ColliderOf(const b2Fixture* f) {
    const uintptr_t p = const_cast<b2Fixture*>(f)->GetUserData().pointer;
    return (p & 1u) ? nullptr : reinterpret_cast<Collider*>(p);
}
inline BoxPatch* PatchOf(const b2Fixture* f) {
    const uintptr_t p = const_cast<b2Fixture*>(f)->GetUserData().pointer;
    return (p & 1u) ? reinterpret_cast<BoxPatch*>(p & ~uintptr_t{1}) : nullptr;
}
inline detail::BodyTag* TagOf(b2Body* b) { return reinterpret_cast<detail::BodyTag*>(b->GetUserData().pointer); }

// A collider's shape in world space, for the queries.
struct WorldShape {
    bool box = true;
    Vec2 center{0.0f};
    Vec2 axisX{1.0f, 0.0f}, axisY{0.0f, 1.0f};
    Vec2 half{0.0f};
    float radius = 0.0f;
};

inline Vec2 ClosestOn(const WorldShape& s, Vec2 p) {
    if (s.box) {
        Vec2 d = p - s.center;
        float lx = Mathf::Clamp(glm::dot(d, s.axisX), -s.half.x, s.half.x);
        float ly = Mathf::Clamp(glm::dot(d, s.axisY), -s.half.y, s.half.y);
        return s.center + s.axisX * lx + s.axisY * ly;
    }
    Vec2 d = p - s.center;
    float len2 = glm::dot(d, d);
    if (len2 <= s.radius * s.radius) return p;
    return s.center + d * (s.radius / std::sqrt(len2));
}

// Earliest t >= 0 at which a circle (radius r) moving from o along unit d touches circle (c, R).
inline bool CastCircle(Vec2 o, Vec2 d, float r, Vec2 c, float R, float& t) {
    Vec2 m = o - c;
    float rr = R + r;
    float b = glm::dot(m, d);
    float cc = glm::dot(m, m) - rr * rr;
    if (cc <= 0.0f) {
        t = 0.0f;
        return true;
    }
    if (b > 0.0f) return false;
    float disc = b * b - cc;
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    return t >= 0.0f;
}

// Circle cast against one shape that does not overlap the circle at the start: the first
// touch of the shape grown by r (faces pushed out, corners rounded). Exact, no iteration.
inline bool CastShape(const WorldShape& s, Vec2 o, Vec2 d, float r, float maxT, float& outT, Vec2& outPoint, Vec2& outNormal) {
    float best = Mathf::Infinity;
    Vec2 bestNormal{0.0f};
    if (!s.box) {
        float t;
        if (!CastCircle(o, d, r, s.center, s.radius, t)) return false;
        best = t;
        Vec2 c = o + d * t - s.center;
        float len = glm::length(c);
        bestNormal = len > 1e-12f ? c / len : -d;
    } else {
        Vec2 lo{glm::dot(o - s.center, s.axisX), glm::dot(o - s.center, s.axisY)};
        Vec2 ld{glm::dot(d, s.axisX), glm::dot(d, s.axisY)};
        for (int axis = 0; axis < 2; ++axis) {
            int other = 1 - axis;
            for (float sign : {1.0f, -1.0f}) {
                float dn = ld[axis] * sign;
                if (dn >= 0.0f) continue;  // the ray does not approach this face
                float t = (s.half[axis] + r - lo[axis] * sign) / dn;
                if (t < 0.0f || t >= best) continue;
                float tangent = lo[other] + ld[other] * t;
                if (std::fabs(tangent) > s.half[other]) continue;
                best = t;
                Vec2 n{0.0f};
                n[axis] = sign;
                bestNormal = s.axisX * n.x + s.axisY * n.y;
            }
        }
        if (r > 0.0f) {
            for (float sx : {1.0f, -1.0f})
                for (float sy : {1.0f, -1.0f}) {
                    Vec2 corner{sx * s.half.x, sy * s.half.y};
                    float t;
                    if (!CastCircle(lo, ld, r, corner, 0.0f, t) || t >= best) continue;
                    best = t;
                    Vec2 n = (lo + ld * t - corner) / r;
                    bestNormal = s.axisX * n.x + s.axisY * n.y;
                }
        }
        if (best == Mathf::Infinity) return false;
    }
    if (best > maxT) return false;
    outT = best;
    outPoint = ClosestOn(s, o + d * best);
    outNormal = bestNormal;
    return true;
}

// The object whose layer a fixture collides on: its collider's, or for a patch the body's
// (every box of a lattice sits on the body's own object).
GameObject* ObjectOf(const b2Fixture* f);
// The serial that orders a fixture's contacts: its collider's, or a patch's least box serial.
uint64_t SerialOf(const b2Fixture* f);
// The collider a contact point on the fixture stands for: for a patch, its box nearest the
// point.
Collider* ColliderAt(const b2Fixture* f, Vec2 worldPoint);

class LayerFilter final : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        GameObject* oa = ObjectOf(a);
        GameObject* ob = ObjectOf(b);
        if (!oa || !ob) return true;
        return !LayersIgnore(oa->Layer(), ob->Layer());
    }
};

// cos and sin of the last angle asked for. A query meets many colliders of one body, all at
// the body's angle; the values are the ones std::cos and std::sin give, only not recomputed.
struct CosSin {
    uint32_t bits = 0;
    bool valid = false;
    float c = 1.0f, s = 0.0f;
    void Of(float angle, float& outC, float& outS) {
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

inline WorldShape ShapeOf(const b2Body* holder, const Transform& own, bool box, Vec2 bodyCenter, float bodyAngle,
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
    s.center = origin + Vec2(c * bodyCenter.x - sn * bodyCenter.y, sn * bodyCenter.x + c * bodyCenter.y);
    float a = angle + bodyAngle;
    memo.Of(a, c, sn);
    s.axisX = Vec2(c, sn);
    s.axisY = Vec2(-s.axisX.y, s.axisX.x);
    s.half = half;
    s.radius = radius;
    return s;
}

inline WorldShape WorldShapeOf(const Collider& c, const b2Body* holder, bool box, Vec2 bodyCenter, float bodyAngle,
                               Vec2 half, float radius, CosSin& memo) {
    return ShapeOf(holder, c.transform(), box, bodyCenter, bodyAngle, half, radius, memo);
}

inline WorldShape WorldShapeOf(const Collider& c, const b2Body* holder, bool box, Vec2 bodyCenter, float bodyAngle,
                               Vec2 half, float radius) {
    CosSin memo;
    return WorldShapeOf(c, holder, box, bodyCenter, bodyAngle, half, radius, memo);
}

// A rectangle of lattice boxes, all present, carried by one Box2D fixture.
struct BoxPatch {
    b2Fixture* fixture = nullptr;
    BoxLattice* lattice = nullptr;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // cells, inclusive
    uint64_t serial = 0;                    // the least serial of its boxes
    bool dirty = false;                     // lost a box: rebuilt at the next flush
};
}  // namespace PhysicsInternal

// A body's boxes that fill cells of one grid (box size = pitch, unrotated, on the body's own
// object). Box2D sees them as rectangles of neighbouring boxes; the queries and contacts still
// name the single boxes. Losses and additions are gathered and the touched rectangles rebuilt
// at the next flush (before a step, a query or a look at Box2D's world).
struct BoxLattice {
    RigidBody* body = nullptr;
    Vec2 origin{0.0f};
    float pitch = 0.0f;
    struct Cell {
        Collider* box = nullptr;
        int32_t patch = -1;  // Pending: present, waiting for a patch
    };
    static constexpr int32_t Pending = -2;
    int loX = 0, loY = 0, width = 0, height = 0;  // the cells held, laid out row by row
    std::vector<Cell> cells;
    std::deque<PhysicsInternal::BoxPatch> patches;  // addresses stay put: fixtures point at them
    std::vector<int32_t> freePatches;
    std::vector<int32_t> dirtyPatches;
    std::vector<std::pair<int, int>> pending;  // cells marked Pending, as they came
    bool queued = false;                        // in the world's flush list
    int members = 0;

    Cell* At(int x, int y) {
        if (x < loX || y < loY || x >= loX + width || y >= loY + height) return nullptr;
        return &cells[static_cast<size_t>(y - loY) * static_cast<size_t>(width) + static_cast<size_t>(x - loX)];
    }
    // Makes room for the cell (doubling, so a hull laid cell by cell costs linear time).
    Cell& Hold(int x, int y);
    // Holds the cells (0..columns-1, 0..rows-1) at once, and room for as many waiting boxes.
    void Reserve(int columns, int rows);
};

struct PhysicsWorld::StaticHolder {
    b2Body* body = nullptr;
    detail::BodyTag tag;
    std::vector<Collider*> colliders;
    uint64_t syncedVersion = 0;
};

struct PhysicsWorld::Impl {
    PhysicsInternal::LayerFilter filter;
    // One static Box2D body per object that carries colliders but no rigid body.
    std::map<uint64_t, std::unique_ptr<StaticHolder>> statics;
    uint64_t ignoreGeneration = 0;

    // Collision gathering, reused every step.
    struct RawContact {
        uint64_t lo, hi;          // body serials, lo < hi
        uint64_t colLo, colHi;    // collider serials on the lo and hi side
        b2Contact* contact;
        bool aIsLo;
    };
    struct Point {
        Vec2 point;
        Vec2 normalLoToHi;
        float separation;
        Handle<Collider> lo, hi;
    };
    struct Side {
        Handle<GameObject> object;
        Handle<RigidBody> body;
        bool isBody = false;
        Vec2 velocity{0.0f};
    };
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
    // Lattices with losses or additions not yet given to Box2D.
    std::vector<RigidBody*> latticeQueue;
};

}  // namespace Tessaron::Engine
