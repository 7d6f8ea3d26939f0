// Lattice boxes: a body's equal boxes on one grid, carried by Box2D as rectangles of
// neighbours. Box2D's upkeep grows with its fixtures, so a hull of hundreds of blocks costs
// what a handful of rectangles cost; the queries and contacts still name the single boxes.
#include "Engine/Physics/PhysicsInternals.h"

namespace Tessaron::Engine {

using namespace PhysicsInternal;

namespace {
// How far a box may sit from its lattice place, in pitches, and still count as on it.
constexpr float PlaceTolerance = 1e-4f;
}  // namespace

BoxLattice::Cell& BoxLattice::Hold(int x, int y) {
    if (Cell* c = At(x, y)) return *c;
    int nLoX = loX, nLoY = loY, nW = width, nH = height;
    if (width == 0 || height == 0) {
        nLoX = x;
        nLoY = y;
        nW = nH = 1;
    }
    // Grow by at least the current size on the side that needs it.
    while (x < nLoX) {
        const int grow = std::max(nW, nLoX - x);
        nLoX -= grow;
        nW += grow;
    }
    while (x >= nLoX + nW) nW += std::max(nW, x - (nLoX + nW) + 1);
    while (y < nLoY) {
        const int grow = std::max(nH, nLoY - y);
        nLoY -= grow;
        nH += grow;
    }
    while (y >= nLoY + nH) nH += std::max(nH, y - (nLoY + nH) + 1);
    std::vector<Cell> grown(static_cast<size_t>(nW) * static_cast<size_t>(nH));
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            grown[static_cast<size_t>(j + loY - nLoY) * static_cast<size_t>(nW) + static_cast<size_t>(i + loX - nLoX)] =
                cells[static_cast<size_t>(j) * static_cast<size_t>(width) + static_cast<size_t>(i)];
    cells = std::move(grown);
    loX = nLoX;
    loY = nLoY;
    width = nW;
    height = nH;
    return *At(x, y);
}

void BoxLattice::Reserve(int columns, int rows) {
    // From one corner to the other: the second grows the first by just what it lacks.
    Hold(0, 0);
    Hold(columns - 1, rows - 1);
    pending.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
}

namespace PhysicsInternal {

GameObject* ObjectOf(const b2Fixture* f) {
    if (Collider* c = ColliderOf(f)) return &c->gameObject();
    if (BoxPatch* p = PatchOf(f)) return &p->lattice->body->gameObject();
    return nullptr;
}

uint64_t SerialOf(const b2Fixture* f) {
    if (Collider* c = ColliderOf(f)) return c->Serial();
    if (BoxPatch* p = PatchOf(f)) return p->serial;
    return 0;
}

Collider* ColliderAt(const b2Fixture* f, Vec2 worldPoint) {
    BoxPatch* p = PatchOf(f);
    if (!p) return ColliderOf(f);
    BoxLattice& l = *p->lattice;
    const Vec2 local = ToVec2(f->GetBody()->GetLocalPoint(ToB2(worldPoint)));
    const Vec2 g = (local - l.origin) / l.pitch;
    // Clamped into the rectangle first, so that no far point overflows an int.
    const int x = static_cast<int>(std::lround(Mathf::Clamp(g.x, static_cast<float>(p->x0), static_cast<float>(p->x1))));
    const int y = static_cast<int>(std::lround(Mathf::Clamp(g.y, static_cast<float>(p->y0), static_cast<float>(p->y1))));
    BoxLattice::Cell* cell = l.At(x, y);
    return cell ? cell->box : nullptr;
}

}  // namespace PhysicsInternal

bool PhysicsWorld::JoinLattice(Collider& c) {
    RigidBody& rb = *c.attached_;
    BoxLattice& l = *rb.lattice_;
    if (l.pitch <= 0.0f || !c.IsBox() || c.onChild_ || c.bodyAngle_ != 0.0f || !rb.registered_) return false;
    const float half = l.pitch * 0.5f;
    const float tolerance = l.pitch * PlaceTolerance;
    if (std::fabs(c.half_.x - half) > tolerance || std::fabs(c.half_.y - half) > tolerance) return false;
    const Vec2 g = (c.bodyCenter_ - l.origin) / l.pitch;
    constexpr float Reach = 1.0e6f;  // cells; a box further out keeps a fixture of its own
    if (!(std::fabs(g.x) < Reach && std::fabs(g.y) < Reach)) return false;
    const int x = static_cast<int>(std::lround(g.x));
    const int y = static_cast<int>(std::lround(g.y));
    const Vec2 place = l.origin + Vec2(static_cast<float>(x), static_cast<float>(y)) * l.pitch;
    if (std::fabs(place.x - c.bodyCenter_.x) > tolerance || std::fabs(place.y - c.bodyCenter_.y) > tolerance)
        return false;
    BoxLattice::Cell& cell = l.Hold(x, y);
    if (cell.box) return false;  // a second box on one cell keeps its own fixture
    cell.box = &c;
    cell.patch = BoxLattice::Pending;
    l.pending.emplace_back(x, y);
    ++l.members;
    c.latticed_ = true;
    c.cellX_ = x;
    c.cellY_ = y;
    if (!l.queued) {
        l.queued = true;
        impl_->latticeQueue.push_back(&rb);
        latticesWaiting_ = true;
    }
    return true;
}

void PhysicsWorld::LeaveLattice(Collider& c) {
    RigidBody& rb = *c.attached_;
    BoxLattice& l = *rb.lattice_;
    BoxLattice::Cell* cell = l.At(c.cellX_, c.cellY_);
    c.latticed_ = false;
    if (!cell || cell->box != &c) return;
    if (cell->patch >= 0) {
        BoxPatch& p = l.patches[static_cast<size_t>(cell->patch)];
        if (!p.dirty) {
            p.dirty = true;
            l.dirtyPatches.push_back(cell->patch);
        }
    }
    cell->box = nullptr;
    cell->patch = -1;
    --l.members;
    if (!l.queued) {
        l.queued = true;
        impl_->latticeQueue.push_back(&rb);
        latticesWaiting_ = true;
    }
}

void PhysicsWorld::ReLayLattice(RigidBody& rb, Vec2 origin, float pitch) {
    BoxLattice& l = *rb.lattice_;
    std::vector<Collider*> members;
    for (Collider* c : rb.colliders_)
        if (c && c->latticed_) members.push_back(c);
    for (Collider* c : members) LeaveLattice(*c);
    if (rb.body_) FlushLattice(rb);
    l.origin = origin;
    l.pitch = pitch;
    l.cells.clear();
    l.loX = l.loY = l.width = l.height = 0;
    l.pending.clear();
    // Each box finds its place on the new grid, or keeps a fixture of its own.
    for (Collider* c : members) CreateFixture(*c);
}

void PhysicsWorld::FlushQueuedLattices() {
    std::vector<RigidBody*>& queue = impl_->latticeQueue;
    for (size_t i = 0; i < queue.size(); ++i) {
        RigidBody* rb = queue[i];
        rb->lattice_->queued = false;
        FlushLattice(*rb);
    }
    queue.clear();
    latticesWaiting_ = false;
}

void PhysicsWorld::FlushLattice(RigidBody& rb) {
    BoxLattice& l = *rb.lattice_;
    if (l.queued) {
        l.queued = false;
        auto& queue = impl_->latticeQueue;
        queue.erase(std::find(queue.begin(), queue.end(), &rb));
        latticesWaiting_ = !queue.empty();
    }
    b2Body* b = rb.body_;
    if (!l.dirtyPatches.empty()) {
        // Destroying the old rectangles resets the body's mass data; every loss already did
        // that once, as a fixture's own destruction would, so the state each loss left is put
        // back exactly: the mass data re-applied (the centre lands where it was, as the same
        // product) and the velocity it had.
        const bool dynamic = b->GetType() == b2_dynamicBody;
        const b2Vec2 velocity = b->GetLinearVelocity();
        std::sort(l.dirtyPatches.begin(), l.dirtyPatches.end());
        for (int32_t index : l.dirtyPatches) {
            BoxPatch& p = l.patches[static_cast<size_t>(index)];
            for (int y = p.y0; y <= p.y1; ++y)
                for (int x = p.x0; x <= p.x1; ++x) {
                    BoxLattice::Cell* cell = l.At(x, y);
                    if (!cell || !cell->box || cell->patch != index) continue;
                    cell->patch = BoxLattice::Pending;
                    l.pending.emplace_back(x, y);
                }
            b->DestroyFixture(p.fixture);
            p = BoxPatch{};
            l.freePatches.push_back(index);
        }
        l.dirtyPatches.clear();
        if (dynamic) {
            rb.ApplyMassData();
            b->SetLinearVelocity(velocity);
        }
    }
    if (l.pending.empty()) return;
    // Greedy rectangles over the waiting boxes: from the lowest row and column, a run along
    // x as long as it goes, then whole rows of that run upwards.
    std::sort(l.pending.begin(), l.pending.end(),
              [](const std::pair<int, int>& a, const std::pair<int, int>& c) {
                  return a.second != c.second ? a.second < c.second : a.first < c.first;
              });
    auto waiting = [&l](int x, int y) {
        BoxLattice::Cell* cell = l.At(x, y);
        return cell && cell->box && cell->patch == BoxLattice::Pending;
    };
    rb.FlushPose();  // Box2D places new fixtures by the body's transform
    for (const auto& [x0, y0] : l.pending) {
        if (!waiting(x0, y0)) continue;
        int x1 = x0;
        while (waiting(x1 + 1, y0)) ++x1;
        int y1 = y0;
        for (;;) {
            bool full = true;
            for (int x = x0; x <= x1 && full; ++x) full = waiting(x, y1 + 1);
            if (!full) break;
            ++y1;
        }
        int32_t index;
        if (!l.freePatches.empty()) {
            index = l.freePatches.back();
            l.freePatches.pop_back();
        } else {
            index = static_cast<int32_t>(l.patches.size());
            l.patches.emplace_back();
        }
        BoxPatch& p = l.patches[static_cast<size_t>(index)];
        p.lattice = &l;
        p.x0 = x0;
        p.y0 = y0;
        p.x1 = x1;
        p.y1 = y1;
        p.dirty = false;
        p.serial = ~0ull;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                BoxLattice::Cell& cell = *l.At(x, y);
                cell.patch = index;
                p.serial = std::min(p.serial, cell.box->serial_);
            }
        // The rectangle spans its corner boxes exactly as they lie.
        const Collider& a = *l.At(x0, y0)->box;
        const Collider& z = *l.At(x1, y1)->box;
        const Vec2 lo = a.bodyCenter_ - a.half_;
        const Vec2 hi = z.bodyCenter_ + z.half_;
        b2PolygonShape shape;
        shape.SetAsBox((hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, ToB2((lo + hi) * 0.5f), 0.0f);
        b2FixtureDef def;
        def.shape = &shape;
        def.friction = Friction;
        def.restitution = Restitution;
        def.density = 0.0f;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&p) | uintptr_t{1};
        p.fixture = b->CreateFixture(&def);
    }
    l.pending.clear();
}

}  // namespace Tessaron::Engine
