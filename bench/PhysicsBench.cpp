// One physics step of two 150-block ships closing on each other with 64 loose cubes falling
// onto them: through the engine's physics layer, and the same Box2D step made with raw Box2D
// calls. The ratio of the two is the layer's overhead (transform sync, free-body integration,
// pose write-back and the collision gathering and dispatch).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <box2d/box2d.h>

#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"

using namespace Tessaron::Engine;

namespace {

constexpr float Dt = 0.02f;
constexpr int ResetEvery = 200;  // steps before the scene is put back, so it keeps colliding
constexpr float Cell = 0.5f;

// Starting state of one body. Both benchmarks build from the same list and return to it on every
// reset, so they step the same layout.
struct Start {
    b2Vec2 position;
    b2Vec2 velocity;
};

// The order is a contract: entries 0 and 1 are the ships, and both benchmarks pick hull or cube by
// testing i < 2. The ships are 7.5 wide, so they start 0.9 apart and, closing at 6 units a second,
// meet in the eighth step.
std::vector<Start> Starts() {
    std::vector<Start> s;
    s.push_back({{-4.2f, 0.0f}, {3.0f, 0.0f}});
    s.push_back({{4.2f, 0.3f}, {-3.0f, 0.0f}});
    // An 8 x 8 grid above the ships, with sideways speeds cycling from -0.6 to 0.6. Cube 13 is
    // column 5, row 1: it starts at (1.8, 5.6) and drifts at 0.3.
    for (int i = 0; i < 64; ++i) {
        float x = -4.2f + static_cast<float>(i % 8) * 1.2f;
        float y = 4.5f + static_cast<float>(i / 8) * 1.1f;
        s.push_back({{x, y}, {0.3f * static_cast<float>((i % 5) - 2), -2.5f}});
    }
    return s;
}

// Cell centres of a 15 x 10 ship centred on its origin.
std::vector<b2Vec2> ShipCells() {
    std::vector<b2Vec2> cells;
    // Centres run from -3.5 to 3.5 across and -2.25 to 2.25 up, symmetric about the origin, which
    // agrees with the zero centre of mass both benchmarks set.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 15; ++x) cells.push_back({(x - 7.0f) * Cell, (y - 4.5f) * Cell});
    return cells;
}

void LayerStep(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);
    PhysicsWorld& world = scene->System<PhysicsWorld>();
    std::vector<Start> starts = Starts();
    std::vector<RigidBody*> bodies;
    for (size_t i = 0; i < starts.size(); ++i) {
        GameObject* go = scene->CreateObject(i < 2 ? "Ship" : "Debris");
        go->transform().SetPosition(Vec3(starts[i].position.x, starts[i].position.y, 0));
        auto* rb = go->AddComponent<RigidBody>();
        if (i < 2) {
            for (b2Vec2 c : ShipCells()) go->AddComponent<BoxCollider>(Vec3(c.x, c.y, 0), Vec3(Cell));
            // Mass, centre and inertia repeat the raw benchmark's ship values; change them in both
            // places or the two timings stop being comparable.
            rb->SetMass(45.0f);
            rb->SetCenterOfMass(Vec3(0));
            rb->SetInertiaTensor(Vec3(30.0f));
            rb->SetMaxAngularVelocity(11.0f);
        } else {
            go->AddComponent<BoxCollider>(Vec3(0), Vec3(Cell));
            rb->SetMass(0.1f);
        }
        rb->SetInterpolation(Interpolation::Interpolate);
        bodies.push_back(rb);
    }
    auto reset = [&] {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->SetPosition(Vec3(starts[i].position.x, starts[i].position.y, 0));
            bodies[i]->SetRotation(QuatFromZ(0));
            bodies[i]->SetLinearVelocity(Vec3(starts[i].velocity.x, starts[i].velocity.y, 0));
            bodies[i]->SetAngularVelocity(Vec3(0));
        }
    };
    // Creation sets positions only; this first reset gives the bodies their velocities.
    reset();
    int steps = 0;
    for (auto _ : state) {
        world.Step(Dt);
        if (++steps % ResetEvery == 0) {
            // The reset is kept off the clock, so only steps are timed.
            state.PauseTiming();
            reset();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(bodies[0]->Position());
}

void RawBox2DStep(benchmark::State& state) {
    b2World world(b2Vec2(0.0f, 0.0f));
    // Sleeping bodies drop out of the solver, which would make the later steps of a run cheaper
    // than the early ones.
    world.SetAllowSleeping(false);
    std::vector<Start> starts = Starts();
    std::vector<b2Body*> bodies;
    for (size_t i = 0; i < starts.size(); ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = starts[i].position;
        def.allowSleep = false;
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fd;
        b2PolygonShape box;
        // CreateFixture clones the shape, so this one box can be reshaped and reused for every
        // cell.
        fd.shape = &box;
        fd.friction = 0.6f;
        fd.restitution = 0.0f;
        // With zero density the fixtures add no mass of their own; SetMassData below supplies it.
        fd.density = 0.0f;
        b2MassData md;
        if (i < 2) {
            for (b2Vec2 c : ShipCells()) {
                // SetAsBox takes half extents: 0.25 each way makes a 0.5 square around c.
                box.SetAsBox(Cell * 0.5f, Cell * 0.5f, c, 0.0f);
                body->CreateFixture(&fd);
            }
            md.mass = 45.0f;
            md.center.SetZero();
            md.I = 30.0f;
        } else {
            box.SetAsBox(Cell * 0.5f, Cell * 0.5f);
            body->CreateFixture(&fd);
            md.mass = 0.1f;
            md.center.SetZero();
            // Inertia of a solid square, m(w² + h²)/12: 0.1 * 0.5 / 12, about 0.0042.
            md.I = 0.1f * (Cell * Cell * 2.0f) / 12.0f;
        }
        body->SetMassData(&md);
        bodies.push_back(body);
    }
    auto reset = [&] {
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->SetTransform(starts[i].position, 0.0f);
            bodies[i]->SetLinearVelocity(starts[i].velocity);
            bodies[i]->SetAngularVelocity(0.0f);
        }
    };
    // Without gravity nothing would move until this sets the velocities.
    reset();
    int steps = 0;
    for (auto _ : state) {
        // 8 velocity and 3 position iterations; both counts weigh directly on the baseline's time.
        world.Step(Dt, 8, 3);
        if (++steps % ResetEvery == 0) {
            state.PauseTiming();
            reset();
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(bodies[0]->GetPosition());
}

}  // namespace

BENCHMARK(LayerStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawBox2DStep)->Unit(benchmark::kMicrosecond);
