// The layer table and the exact queries: sphere casts, ray casts and overlaps.
#include "Engine/Physics/PhysicsInternals.h"

namespace Tessaron::Engine {

using namespace PhysicsInternal;

// ---------------------------------------------------------------------------------------------
// Layer table and the active scene's queries

namespace {
// Refreshes the cached pair that ActiveWorld compares against. The world and its scene are stored
// together, because the cached world may be used just while its scene is still the active one. A
// null scene leaves the pair as it was.
[[gnu::noinline]] PhysicsWorld* FindWorld(Scene* s) {
    if (!s) return nullptr;
    g_world = &s->System<PhysicsWorld>();
    g_worldScene = s;
    return g_world;
}
// Every query asks, so the usual answer (the scene's world, as last time) is kept apart from
// the lookup.
inline PhysicsWorld* ActiveWorld() {
    Scene* s = Scene::Active();
    return s && s == g_worldScene && g_world ? g_world : FindWorld(s);
}
}  // namespace

namespace Physics {
// The table is kept symmetric, so a lookup gives the same answer whichever layer comes first: for
// layers 2 and 5, bit 5 of row 2 and bit 2 of row 5 change together. A layer outside 0 to Count -
// 1 makes the call do nothing.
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
    // Each world compares this number with its own copy in SyncTransforms and refilters its
    // colliders when they differ, so existing contacts follow the new table from the next sync.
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
// Queries

template <class F>
void PhysicsWorld::ForEachCandidate(Vec2 lo, Vec2 hi, uint32_t mask, F&& f) {
    struct Cb final : b2QueryCallback {
        std::vector<b2Fixture*>* out;
        bool ReportFixture(b2Fixture* fx) override {
            out->push_back(fx);
            return true;
        }
    } cb;
    // Lattice rectangles still waiting must be in Box2D before the tree is asked, or their boxes
    // would be missing from the candidates.
    FlushLattices();
    auto& list = impl_->candidates;
    // The buffer is shared by all queries of this world, so f must not start another one: that
    // would clear the list being walked here.
    list.clear();
    cb.out = &list;
    b2AABB box;
    box.lowerBound = ToB2(lo);
    box.upperBound = ToB2(hi);
    world_->QueryAABB(&cb, box);
    auto visit = [&](Collider& c) {
        int layer = c.gameObject().Layer();
        // The range test comes before the shift, since shifting by a negative or too large layer
        // is undefined. It runs per collider, so boxes sharing one rectangle are still filtered
        // singly.
        if (layer < 0 || layer >= Layers::Count || ((mask >> layer) & 1u) == 0) return;
        f(c);
    };
    for (b2Fixture* fx : list) {
        if (BoxPatch* p = PatchOf(fx)) {
            // Every box of the rectangle the query box can reach, one cell of slack round
            // it: a superset of the boxes the exact tests can hit, so results do not change.
            BoxLattice& l = *p->lattice;
            const b2Transform& xf = fx->GetBody()->GetTransform();
            // The query box is turned into the body's frame and bounded again there. All four
            // corners are needed, because under rotation each of them can become an extreme.
            Vec2 llo(Mathf::Infinity), lhi(-Mathf::Infinity);
            for (Vec2 corner : {lo, hi, Vec2(lo.x, hi.y), Vec2(hi.x, lo.y)}) {
                const Vec2 q = ToVec2(b2MulT(xf, ToB2(corner)));
                llo = glm::min(llo, q);
                lhi = glm::max(lhi, q);
            }
            // Body units become cell units here. With origin 0 and pitch 0.5, a span from 1.2 to
            // 2.1 becomes 2.4 to 4.2; range then widens it to cells 1 to 6 before clipping to the
            // rectangle.
            const Vec2 glo = (llo - l.origin) / l.pitch;
            const Vec2 ghi = (lhi - l.origin) / l.pitch;
            auto range = [](float a, float b, int r0, int r1, int& out0, int& out1) {
                const float f0 = std::floor(a) - 1.0f, f1 = std::ceil(b) + 1.0f;
                // NaN fails both tests and keeps the whole rectangle.
                out0 = f0 > static_cast<float>(r0) ? static_cast<int>(std::min(f0, static_cast<float>(r1) + 1.0f)) : r0;
                out1 = f1 < static_cast<float>(r1) ? static_cast<int>(std::max(f1, static_cast<float>(r0) - 1.0f)) : r1;
            };
            int x0, x1, y0, y1;
            range(glo.x, ghi.x, p->x0, p->x1, x0, x1);
            range(glo.y, ghi.y, p->y0, p->y1, y0, y1);
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (BoxLattice::Cell* cell = l.At(x, y); cell && cell->box) visit(*cell->box);
            continue;
        }
        Collider* c = ColliderOf(fx);
        if (!c || !c->fixture_) continue;
        visit(*c);
    }
}


int PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t layerMask,
                             std::span<RaycastHit> hits) {
    // Written as a negated comparison so that a NaN radius is rejected along with negative ones. A
    // radius of zero is allowed.
    if (hits.empty() || !(radius >= 0.0f)) return 0;
    Vec2 o(origin);
    Vec2 d(direction);
    float len = glm::length(d);
    d = len > 1e-12f ? d / len : Vec2(0.0f);
    // The cap keeps the end point finite for an infinite maxDistance, where a zero component of d
    // times infinity would give NaN. Without a direction or a positive distance the cast shrinks
    // to an overlap test at the origin.
    float dist = len > 1e-12f && maxDistance > 0.0f ? std::min(maxDistance, 1e7f) : 0.0f;
    Vec2 end = o + d * dist;
    std::vector<Impl::CastFound>& found = impl_->castFound;
    found.clear();
    CosSin memo;
    // The search box is the path of the centre grown by the radius: from (0, 0) along +x for 10
    // with radius 1 it spans (-1, -1) to (11, 1).
    ForEachCandidate(glm::min(o, end) - Vec2(radius), glm::max(o, end) + Vec2(radius), layerMask, [&](Collider& c) {
        WorldShape s = WorldShapeOf(c, c.holder_, c.IsBox(), c.bodyCenter_, c.bodyAngle_, c.half_, c.radius_, memo);
        Vec2 q = ClosestOn(s, o);
        RaycastHit h;
        h.collider = &c;
        h.rigidbody = c.attached_;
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
    if (found.empty()) return 0;
    // Box2D reports candidates in tree order, so every hit is gathered and sorted before cutting
    // to the caller's room. The serial settles equal distances and keeps the result repeatable.
    std::sort(found.begin(), found.end(), [](const Impl::CastFound& a, const Impl::CastFound& b) {
        return a.hit.distance != b.hit.distance ? a.hit.distance < b.hit.distance : a.serial < b.serial;
    });
    size_t n = std::min(found.size(), hits.size());
    for (size_t i = 0; i < n; ++i) hits[i] = found[i].hit;
    return static_cast<int>(n);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit) {
    Vec2 o(origin);
    Vec2 d(direction);
    float len = glm::length(d);
    // Unlike SphereCast, a ray without length is simply a miss. On every false return the caller's
    // hit is left untouched.
    if (len <= 1e-12f || !(maxDistance > 0.0f)) return false;
    d /= len;
    float dist = std::min(maxDistance, 1e7f);
    Vec2 end = o + d * dist;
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
        // The best hit so far lives in the caller's struct, so its distance may be read only once
        // any is set. On equal distances the lower serial wins, whatever order the candidates come
        // in.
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
        // The comparison is inclusive, so a shape that just touches the circle counts.
        if (d2 <= radius * radius) found.push_back({d2, c.serial_, &c});
    });
    // Distance decides only who stays when room is short; the final order is by serial. With
    // squared distances 4, 1 and 0 for serials 1, 2 and 3 and room for two, serials 3 and 2 are
    // kept and returned as 2, 3.
    if (found.size() > results.size()) {
        std::sort(found.begin(), found.end(),
                  [](const Found& a, const Found& b) { return a.d2 != b.d2 ? a.d2 < b.d2 : a.serial < b.serial; });
        found.resize(results.size());
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.serial < b.serial; });
    for (size_t i = 0; i < found.size(); ++i) results[i] = found[i].c;
    return static_cast<int>(found.size());
}

}  // namespace Tessaron::Engine
