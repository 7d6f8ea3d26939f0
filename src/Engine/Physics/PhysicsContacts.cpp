// Collision dispatch after the step: Box2D's touching contacts gathered per pair of bodies
// and delivered as enter and stay to the behaviours that listen.
#include "Engine/Physics/PhysicsInternals.h"

namespace Tessaron::Engine {

using namespace PhysicsInternal;

// Works in two phases: the contact list is first copied into raw, sorted and folded into pairs and
// points, and only then do handlers run. The order matters because a handler may destroy fixtures
// and bodies, after which the b2Contact pointers in raw must not be read; delivery uses only
// handles and copied values.
void PhysicsWorld::Dispatch() {
    Impl& im = *impl_;
    im.raw.clear();
    for (b2Contact* k = world_->GetContactList(); k; k = k->GetNext()) {
        if (!k->IsTouching() || !k->IsEnabled()) continue;
        b2Fixture* fa = k->GetFixtureA();
        b2Fixture* fb = k->GetFixtureB();
        detail::BodyTag* ta = TagOf(fa->GetBody());
        detail::BodyTag* tb = TagOf(fb->GetBody());
        // Ordering by serial makes the pair key independent of which fixture Box2D calls A. With
        // body serials A = 9 and B = 4, lo is 4, hi is 9 and aIsLo is false.
        bool aIsLo = ta->serial < tb->serial;
        Impl::RawContact r;
        r.lo = aIsLo ? ta->serial : tb->serial;
        r.hi = aIsLo ? tb->serial : ta->serial;
        r.colLo = SerialOf(aIsLo ? fa : fb);
        r.colHi = SerialOf(aIsLo ? fb : fa);
        r.contact = k;
        r.aIsLo = aIsLo;
        im.raw.push_back(r);
    }
    // Brings the contacts of one pair next to each other, which the grouping below needs, and puts
    // pairs in the (lo, hi) order that the binary search on touching needs.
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
            // A side without a rigid body keeps the default zero velocity.
            s.velocity = t->rigidBody->stepStartVelocity_;
        }
        return s;
    };
    // Each pass consumes one run of equal keys: (1,5), (1,5), (2,5) gives two pairs, the first
    // covering two contacts.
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
            // Box2D's world normal points from A to B, so it is flipped when A is the hi side.
            Vec2 normal = ToVec2(wm.normal) * (r.aIsLo ? 1.0f : -1.0f);
            const b2Fixture* fLo = r.aIsLo ? r.contact->GetFixtureA() : r.contact->GetFixtureB();
            const b2Fixture* fHi = r.aIsLo ? r.contact->GetFixtureB() : r.contact->GetFixtureA();
            // A rectangle of lattice boxes names, at each point, the box the point lies on.
            for (int p = 0; p < n; ++p) {
                const Vec2 at = ToVec2(wm.points[p]);
                im.points.push_back({at, normal, wm.separations[p], ColliderAt(fLo, at), ColliderAt(fHi, at)});
            }
        }
        pair.pointCount = im.points.size() - pair.firstPoint;
        // Here touching still holds the previous dispatch's pairs, so a pair missing from it is
        // new. A pair that separates for one step enters again.
        pair.enter = !std::binary_search(im.touching.begin(), im.touching.end(), std::make_pair(pair.lo, pair.hi));
        im.pairs.push_back(std::move(pair));
        i = j;
    }
    // Replaced before any handler runs. The pairs are already sorted, so the list needs no sort of
    // its own.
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
        // With the body or holder gone but the object alive, an empty local tag stands in and the
        // listeners are gathered afresh for this call.
        detail::BodyTag fallback;
        detail::BodyTag& tag = live ? *live : fallback;
        const auto& comps = go->Components();
        // The cached listener list holds raw pointers, so it is reused only while the creation
        // indices match the object's components one for one, in order.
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
        // Copied into handles because a handler may destroy the body or holder that owns the tag,
        // and with it the cached list.
        listeners.clear();
        for (Behaviour* b : tag.listeners)
            if (pair.enter ? b->HearsCollisionEnter() : b->HearsCollisionStay()) listeners.emplace_back(b);
        for (auto& h : listeners) {
            Behaviour* b = h.Get();
            if (!b || b->IsDestroyPending() || !b->IsActiveAndEnabled()) continue;
            // One Collision is reused for every call, so its contents last only until the next
            // delivery. Contacts are rebuilt per listener, since the previous one may have
            // destroyed a collider.
            Collision& col = im.scratch;
            col.contacts.clear();
            for (size_t p = pair.firstPoint; p < pair.firstPoint + pair.pointCount; ++p) {
                const Impl::Point& pt = im.points[p];
                Collider* mine = selfIsLo ? pt.lo.Get() : pt.hi.Get();
                Collider* theirs = selfIsLo ? pt.hi.Get() : pt.lo.Get();
                if (!mine || !theirs) continue;
                // The normal points from the other body towards the receiver. For ground (lo)
                // under a ball (hi), normalLoToHi is (0,1): the ball gets (0,1), the ground
                // (0,-1).
                Vec2 n = selfIsLo ? -pt.normalLoToHi : pt.normalLoToHi;
                col.contacts.push_back({Vec3(pt.point, 0.0f), Vec3(n, 0.0f), pt.separation, mine, theirs});
            }
            // No call is made once every point has lost a collider, yet the pair remains in
            // touching.
            if (col.contacts.empty()) continue;
            col.rigidbody = other.isBody ? other.body.Get() : nullptr;
            col.gameObject = other.object.Get();
            col.collider = col.contacts.front().otherCollider;
            col.normal = col.contacts.front().normal;
            // A ball moving at (0,-5) onto static ground receives (0,5), and the ground's
            // listeners receive (0,-5).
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

}  // namespace Tessaron::Engine
