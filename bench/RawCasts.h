#pragma once
// What a shot strictly needs from Box2D each step, made with raw Box2D calls: the baseline that
// the shot pool and the duel step are measured against.
#include <algorithm>
#include <vector>

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

namespace Tessaron::Bench {

struct RawShot {
    b2Vec2 position, velocity, start;
};

// The nearest fixture of a circle of radius r swept from p along the unit d over `length`.
inline bool RawSweep(b2World& world, b2Vec2 p, b2Vec2 d, float length, float r, float& nearest) {
    struct Query final : b2QueryCallback {
        std::vector<b2Fixture*>* out = nullptr;
        bool ReportFixture(b2Fixture* fx) override {
            out->push_back(fx);
            return true;
        }
    };
    static std::vector<b2Fixture*> found;
    found.clear();
    Query query;
    query.out = &found;
    const b2Vec2 e = p + length * d;
    b2AABB box;
    box.lowerBound = b2Vec2(std::min(p.x, e.x) - r, std::min(p.y, e.y) - r);
    box.upperBound = b2Vec2(std::max(p.x, e.x) + r, std::max(p.y, e.y) + r);
    world.QueryAABB(&query, box);
    b2CircleShape circle;
    circle.m_radius = r;
    bool any = false;
    nearest = length;
    for (b2Fixture* fx : found) {
        b2ShapeCastInput in;
        in.proxyA.Set(fx->GetShape(), 0);
        in.proxyB.Set(&circle, 0);
        in.transformA = fx->GetBody()->GetTransform();
        in.transformB.Set(p, 0.0f);
        in.translationB = length * d;
        b2ShapeCastOutput out;
        if (b2ShapeCast(&out, &in) && out.lambda * length < nearest) {
            nearest = out.lambda * length;
            any = true;
        }
    }
    return any;
}

// One step of raw shots: each moves, sweeps its path, goes back to its start when the sweep
// finds a box, and wraps at the arena's default edges. Answers the hits.
inline int RawFly(b2World& world, std::vector<RawShot>& shots, float dt, float radius) {
    const float halfX = 90.0f, halfY = 54.0f;
    int hits = 0;
    for (RawShot& s : shots) {
        const b2Vec2 was = s.position;
        s.position += dt * s.velocity;
        b2Vec2 step = s.position - was;
        const float length = step.Normalize();
        float at = 0.0f;
        if (RawSweep(world, was, step, length, radius, at)) {
            ++hits;
            s.position = s.start;
            continue;
        }
        if (s.position.x > halfX) s.position.x -= 2.0f * halfX;
        if (s.position.x < -halfX) s.position.x += 2.0f * halfX;
        if (s.position.y > halfY) s.position.y -= 2.0f * halfY;
        if (s.position.y < -halfY) s.position.y += 2.0f * halfY;
    }
    return hits;
}

}  // namespace Tessaron::Bench
