// The engine's particle system: emission by rate and by Emit, capacity, ageing, size and
// colour over life in the batch, read-modify-write of live particles with their seeds, shapes,
// spaces, and the generator of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Engine/Core/EffectRandom.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/Shader.h"
#include "Support/AllocationProbe.h"

using namespace Tessaron::Engine;

namespace {

struct ParticleFixture : ::testing::Test {
    std::unique_ptr<Scene> scene = Scene::Load(nullptr);
    // Builds a system owned by an object in the scene, so the pointer lasts as long as the scene.
    // Both ends of the lifetime range are 10 s, so particles outlive these short runs unless a
    // test sets its own lifetime.
    ParticleSystem* Make(int capacity = 100) {
        GameObject* go = scene->CreateObject("Particles");
        ParticleSystem* ps = go->AddComponent<ParticleSystem>();
        ps->SetMaxParticles(capacity);
        ps->startLifetime = {10.0f, 10.0f};
        return ps;
    }
};

TEST_F(ParticleFixture, EmitsByRateOverStepsCarryingFractions) {
    ParticleSystem* ps = Make(1000);
    ps->emissionRate = 50.0f;  // one particle per 0.02 s
    ps->Play();
    // 0.03 s frames: 1.5 particles each, carried over.
    int counts[4] = {};
    // The running totals are 1.5, 3, 4.5 and 6, and only whole particles appear: 1, 3, 4, 6.
    // Dropping the fraction each step would give 1, 2, 3, 4.
    for (int i = 0; i < 4; ++i) {
        ps->Simulate(0.03f);
        counts[i] = ps->ParticleCount();
    }
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 3);
    EXPECT_EQ(counts[2], 4);
    EXPECT_EQ(counts[3], 6);
    // Stopped: no more, but the live ones stay.
    ps->Stop();
    // One more second stays well inside the 10 s lifetime, so any change in the count could only
    // come from emission.
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->ParticleCount(), 6);
    EXPECT_EQ(ps->EmittedCount(), 6);
    // Not playing from the start: a new system emits nothing until played.
    ParticleSystem* idle = Make();
    idle->emissionRate = 100.0f;
    idle->Simulate(1.0f);
    EXPECT_EQ(idle->ParticleCount(), 0);
}

TEST_F(ParticleFixture, FramesDriveTheSimulationWithGameTime) {
    ParticleSystem* ps = Make();
    ps->emissionRate = 10.0f;
    ps->Play();
    // Each frame is worth 0.05 x 10 = 0.5 of a particle, so without the carried fraction nothing
    // would ever appear.
    for (int i = 0; i < 10; ++i) scene->RunFrame(0.05f);
    EXPECT_EQ(ps->ParticleCount(), 5);  // 10 a second for half a second
}

TEST_F(ParticleFixture, CapacityIsNeverExceeded) {
    ParticleSystem* ps = Make(16);
    // Emit returns how many particles it really made: first 10, then the 16 - 10 = 6 that still
    // fit. The overload with parameters follows the same rule and returns 0 once the system is
    // full.
    EXPECT_EQ(ps->Emit(10), 10);
    EXPECT_EQ(ps->Emit(10), 6);
    EXPECT_EQ(ps->ParticleCount(), 16);
    ParticleEmitParams p;
    p.SetPosition(Vec3(1.0f));
    EXPECT_EQ(ps->Emit(p, 3), 0);
    ps->emissionRate = 1000.0f;
    ps->Play();
    // The rate asks for 1000 particles in this second, and none of the old ones die, so the full
    // system must refuse them all.
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->ParticleCount(), 16);
    // Shrinking the capacity drops the newest.
    ps->SetMaxParticles(4);
    EXPECT_EQ(ps->ParticleCount(), 4);
    EXPECT_EQ(ps->MaxParticles(), 4);
}

TEST_F(ParticleFixture, ParticlesAgeMoveAndDieInOrder) {
    ParticleSystem* ps = Make();
    ps->simulationSpace = ParticleSpace::World;
    ParticleEmitParams p;
    for (int i = 0; i < 3; ++i) {
        p.SetPosition(Vec3(static_cast<float>(i), 0.0f, 0.0f));
        p.SetVelocity(Vec3(0.0f, 2.0f, 0.0f));
        // The earliest particle has the shortest life, so the first death leaves a gap at the
        // front, and the order of the survivors can be checked.
        p.SetLifetime(0.5f + static_cast<float>(i) * 0.5f);  // 0.5, 1, 1.5
        ps->Emit(p, 1);
    }
    ps->Simulate(0.25f);
    ASSERT_EQ(ps->ParticleCount(), 3);
    // 2 units a second for 0.25 s moves it 0.5 up, and 1 - 0.25 leaves 0.75 s to live.
    EXPECT_NEAR(ps->Particles()[1].position.y, 0.5f, 1e-6f);
    EXPECT_NEAR(ps->Particles()[1].remainingLifetime, 0.75f, 1e-6f);
    EXPECT_NEAR(ps->Particles()[1].Age(), 0.25f, 1e-6f);
    ps->Simulate(0.5f);
    // At 0.75 s in all, the particle with 0.5 s is dead. The survivors move down one place, so
    // index 0 now holds the one emitted at x = 1.
    ASSERT_EQ(ps->ParticleCount(), 2);  // the first is gone, the rest keep their order
    EXPECT_FLOAT_EQ(ps->Particles()[0].position.x, 1.0f);
    EXPECT_FLOAT_EQ(ps->Particles()[1].position.x, 2.0f);
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(ParticleFixture, ExplicitEmissionSetsEveryGivenField) {
    ParticleSystem* ps = Make();
    ps->simulationSpace = ParticleSpace::World;
    ps->startSize = {3.0f, 3.0f};
    // The start colour is set to green, so the colour given to Emit below must visibly override
    // it.
    ps->startColorA = ps->startColorB = Color(0.0f, 1.0f, 0.0f, 1.0f);
    ParticleEmitParams p;
    p.SetPosition({1, 2, -0.5f});
    p.SetVelocity({3, 4, 0});
    p.SetColor(Color32::From({1.0f, 0.5f, 0.25f, 1.0f}));
    p.SetLifetime(0.7f);
    ps->Emit(p, 1);
    const Particle& q = ps->Particles()[0];
    EXPECT_EQ(q.position, Vec3(1, 2, -0.5f));
    EXPECT_EQ(q.velocity, Vec3(3, 4, 0));
    // 0.5 x 255 = 127.5 becomes 128 and 0.25 x 255 = 63.75 becomes 64.
    EXPECT_EQ(q.startColor, (Color32{255, 128, 64, 255}));
    EXPECT_FLOAT_EQ(q.startLifetime, 0.7f);
    EXPECT_FLOAT_EQ(q.remainingLifetime, 0.7f);
    EXPECT_FLOAT_EQ(q.startSize, 3.0f);  // not given: the start value
    // 0.5 x 255 = 127.5 rounds to the even 128; out-of-range channels clamp.
    EXPECT_EQ(Color32::From({2.0f, -1.0f, 0.5f, 0.0f}), (Color32{255, 0, 128, 0}));
    // Every channel rounds as the engine's half-to-even rounding does, over the whole range.
    int differ = 0;
    // Steps of 1/64 of a channel level put samples at or beside every halfway point, where
    // rounding rules differ. Counting the differences gives one failure instead of thousands.
    for (int i = 0; i <= 255 * 64; ++i) {
        const float v = static_cast<float>(i) / (255.0f * 64.0f);
        const auto expected = static_cast<uint8_t>(Mathf::RoundToIntHalfEven(v * 255.0f));
        if (Color32::From({v, v, v, v}).r != expected) ++differ;
    }
    EXPECT_EQ(differ, 0);
}

TEST_F(ParticleFixture, BatchAppliesSizeAndColourOverLife) {
    ParticleSystem* ps = Make();
    ps->simulationSpace = ParticleSpace::World;
    ps->sizeOverLifetimeEnabled = true;
    ps->sizeOverLifetime = LifeCurve::Linear(1.0f, 0.2f);
    ps->colorOverLifetimeEnabled = true;
    ps->colorOverLifetime.AddColor(0.0f, Vec3(1.0f)).AddColor(1.0f, Vec3(0.0f, 0.5f, 1.0f));
    ps->colorOverLifetime.AddAlpha(0.0f, 1.0f).AddAlpha(1.0f, 0.0f);
    ParticleEmitParams p;
    p.SetPosition({5, 5, 0});
    p.SetVelocity(Vec3(0.0f));
    p.SetSize(2.0f);
    p.SetLifetime(1.0f);
    // White leaves the gradient as it is, so the vertex colours below are the gradient's own
    // values.
    p.SetColor(Color32{255, 255, 255, 255});
    ps->Emit(p, 1);
    ps->Simulate(0.5f);  // half way through its life
    Mesh* mesh = ps->BuildBatch();
    // A particle is one quad: four vertices and two triangles, hence six indices.
    ASSERT_EQ(mesh->VertexCount(), 4);
    ASSERT_EQ(mesh->Triangles(0).size(), 6u);
    // Size 2 x (1 + (0.2 - 1) / 2) = 1.2: corners 0.6 out from the centre.
    EXPECT_NEAR(mesh->Vertices()[0].x, 4.4f, 1e-5f);
    EXPECT_NEAR(mesh->Vertices()[2].y, 5.6f, 1e-5f);
    const Color c = mesh->Colors()[0];
    // Half way between the keys red is (1 + 0) / 2 = 0.5, green (1 + 0.5) / 2 = 0.75, blue stays
    // 1, and alpha is (1 + 0) / 2 = 0.5.
    EXPECT_NEAR(c.r, 0.5f, 1e-5f);
    EXPECT_NEAR(c.g, 0.75f, 1e-5f);
    EXPECT_NEAR(c.b, 1.0f, 1e-5f);
    EXPECT_NEAR(c.a, 0.5f, 1e-5f);
    EXPECT_NEAR(mesh->LocalBounds().center.x, 5.0f, 1e-5f);
    EXPECT_EQ(mesh->Uv(0)[2], Vec2(1.0f, 1.0f));
    // Curves hold their end values outside their keys; a gradient with several keys blends.
    LifeGradient g;
    g.AddAlpha(0.0f, 0.0f).AddAlpha(0.14f, 1.0f).AddAlpha(0.8f, 1.0f).AddAlpha(1.0f, 0.0f);
    // 0.07 is half way from 0 to 0.14, 0.5 lies between two keys that are both 1, and 0.9 is half
    // way down from 0.8 to 1.
    EXPECT_NEAR(g.Evaluate(0.07f).a, 0.5f, 1e-5f);
    EXPECT_NEAR(g.Evaluate(0.5f).a, 1.0f, 1e-5f);
    EXPECT_NEAR(g.Evaluate(0.9f).a, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(LifeCurve::Linear(1.0f, 0.2f).Evaluate(2.0f), 0.2f);
    // A curve without keys gives 1, so as a multiplier it changes nothing.
    EXPECT_FLOAT_EQ(LifeCurve{}.Evaluate(0.3f), 1.0f);
}

TEST_F(ParticleFixture, OneBatchPerSystemIsQueuedEachFrame) {
    Material* m = Material::Create(Shader::Find(Shader::ParticlesAdditive), "P");
    ParticleSystem* ps = Make();
    ps->SetMaterial(m);
    ps->Emit(50);
    const int before = Graphics::DrawMeshCount();
    scene->RunFrame(0.01f);
    // All 50 particles share one draw, with 50 x 4 = 200 vertices and 50 x 6 = 300 indices.
    EXPECT_EQ(Graphics::DrawMeshCount() - before, 1);
    EXPECT_EQ(ps->BatchMesh()->VertexCount(), 200);
    EXPECT_EQ(ps->BatchMesh()->Triangles(0).size(), 300u);
}

TEST_F(ParticleFixture, TheBatchIsBuiltForAFrameThatIsReadAndNoOther) {
    Material* m = Material::Create(Shader::Find(Shader::ParticlesAdditive), "P");
    ParticleSystem* ps = Make();
    ps->SetMaterial(m);
    ps->Emit(50);
    scene->RunFrame(0.01f);
    // The mesh pointer is kept because BatchMesh itself brings the batch up to date. Looking at
    // the vertex count through the pointer does not, which lets the test see a batch that is still
    // waiting.
    Mesh* mesh = ps->BatchMesh();
    ASSERT_EQ(mesh->VertexCount(), 200);
    // Nobody reads this frame: the batch waits.
    ps->Emit(10);
    scene->RunFrame(0.01f);
    // 60 particles are alive, yet the mesh still holds the 50 x 4 vertices of the frame before.
    EXPECT_EQ(mesh->VertexCount(), 200);
    // The render's read of the frame's draws builds it.
    EXPECT_EQ(Graphics::DrawMeshCount(), 1);
    // Now 60 x 4 = 240, and after the next five particles 65 x 4 = 260.
    EXPECT_EQ(mesh->VertexCount(), 240);
    // So does asking for the batch.
    ps->Emit(5);
    scene->RunFrame(0.01f);
    EXPECT_EQ(ps->BatchMesh()->VertexCount(), 260);
    // The mesh is refilled, not replaced, so a pointer to it stays good from frame to frame.
    EXPECT_EQ(ps->BatchMesh(), mesh);
}

// Moves every particle it is asked to write to x = 42.
struct HoldingWriter final : ParticleWriter {
    // Counts calls, not particles, so the test can tell one write from two.
    int writes = 0;
    void WriteDue(std::span<Particle> particles) override {
        ++writes;
        for (Particle& p : particles) p.position.x = 42.0f;
    }
};

TEST_F(ParticleFixture, HeldBackValuesAreWrittenBeforeEveryRead) {
    Material* m = Material::Create(Shader::Find(Shader::ParticlesAdditive), "P");
    ParticleSystem* ps = Make();
    ps->SetMaterial(m);
    // Without speed the particles stay put during the frame that the BatchMesh read runs, so their
    // x changes only through the writer.
    ps->startSpeed = {0.0f, 0.0f};
    ps->Emit(5);
    HoldingWriter writer;
    // The system is given the address of a local, and the scene outlives the test body, so the
    // writer is detached again at the end of the test.
    ps->SetWriter(&writer);
    struct Read {
        const char* name;
        std::function<float()> firstX;
        // How far the read moves the Rewrites counter. EditParticles hands out particles that can
        // be changed, so it counts as one; the other reads count as none.
        int rewrites;
    };
    // Larger than the five live particles, so GetParticles must return the live count rather than
    // the buffer's size; a wrong count gives -1, which can never pass for 42.
    std::vector<Particle> out(8);
    const Read reads[] = {
        {"Particles", [&] { return ps->Particles()[0].position.x; }, 0},
        {"GetParticles", [&] { return ps->GetParticles(out) == 5 ? out[0].position.x : -1.0f; }, 0},
        {"EditParticles", [&] { return ps->EditParticles()[0].position.x; }, 1},
        {"BatchMesh", [&] { scene->RunFrame(0.01f); return ps->BatchMesh()->LocalBounds().center.x; }, 0},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.name);
        // x goes back to 0 before the values are marked due, so a 42 can only come from a new
        // write, not from the previous row. The counters are read after this, so the reset is not
        // counted.
        for (Particle& p : ps->WriterParticles()) p.position.x = 0.0f;
        const uint64_t rewrites = ps->Rewrites();
        const int writes = writer.writes;
        ps->MarkDue();
        EXPECT_FLOAT_EQ(r.firstX(), 42.0f);
        EXPECT_EQ(writer.writes, writes + 1);
        EXPECT_EQ(ps->Rewrites(), rewrites + static_cast<uint64_t>(r.rewrites));
        r.firstX();  // written once: nothing is due now
        EXPECT_EQ(writer.writes, writes + 1);
    }
    // Writing every value leaves nothing due; a system without a writer has nothing to hold.
    ps->MarkDue();
    std::vector<Particle> given(ps->Particles().begin(), ps->Particles().end());
    // The copy just made is a read too and brings the due write with it, so the count is taken
    // after it.
    const int writes = writer.writes;
    for (Particle& p : given) p.position.x = 7.0f;
    ps->SetParticles(given);
    EXPECT_FLOAT_EQ(ps->Particles()[0].position.x, 7.0f);
    EXPECT_EQ(writer.writes, writes);
    ps->SetWriter(nullptr);
    // With no writer attached, marking has no effect and the 7 stays.
    ps->MarkDue();
    EXPECT_FLOAT_EQ(ps->Particles()[0].position.x, 7.0f);
}

TEST_F(ParticleFixture, ReadModifyWriteKeepsSeedsAndOrder) {
    ParticleSystem* ps = Make(64);
    ps->Emit(20);
    std::vector<Particle> buffer(64);
    // The buffer is as large as the capacity, so it takes every live particle, and the return
    // value says how many entries are filled.
    const int n = ps->GetParticles(buffer);
    ASSERT_EQ(n, 20);
    std::vector<uint32_t> seeds;
    for (int i = 0; i < n; ++i) seeds.push_back(buffer[static_cast<size_t>(i)].randomSeed);
    // Seeds differ from particle to particle.
    EXPECT_NE(seeds[0], seeds[1]);
    for (int i = 0; i < n; ++i) {
        buffer[static_cast<size_t>(i)].position = Vec3(static_cast<float>(i), 7.0f, 0.0f);
        buffer[static_cast<size_t>(i)].remainingLifetime = 3.0f;
        buffer[static_cast<size_t>(i)].startColor = Color32{1, 2, 3, 4};
    }
    // The span's length becomes the new particle count: 15 of the 20 are written back.
    ps->SetParticles(std::span<const Particle>(buffer.data(), 15));  // the last five go
    ASSERT_EQ(ps->ParticleCount(), 15);
    ps->Simulate(0.5f);
    std::vector<Particle> again(64);
    ASSERT_EQ(ps->GetParticles(again), 15);
    for (int i = 0; i < 15; ++i) {
        const Particle& p = again[static_cast<size_t>(i)];
        // Position, lifetime and colour were overwritten, but the seed has to travel through the
        // copy and the simulation step unchanged and in the same place.
        EXPECT_EQ(p.randomSeed, seeds[static_cast<size_t>(i)]);
        // 3 s set by hand less the 0.5 s simulated.
        EXPECT_NEAR(p.remainingLifetime, 2.5f, 1e-6f);
        EXPECT_EQ(p.startColor, (Color32{1, 2, 3, 4}));
    }
    // A smaller buffer reads the first ones only.
    std::vector<Particle> small(4);
    EXPECT_EQ(ps->GetParticles(small), 4);
    EXPECT_EQ(small[3].randomSeed, seeds[3]);
}

TEST_F(ParticleFixture, ShapesPlaceAndAimParticles) {
    ParticleSystem* sphere = Make(200);
    sphere->simulationSpace = ParticleSpace::World;
    sphere->transform().SetPosition({10, 0, 0});
    sphere->shape.type = ParticleShape::Sphere;
    sphere->shape.radius = 3.0f;
    // With shell set, particles start on the surface, so each distance is the full radius of 3 and
    // not merely at most 3.
    sphere->shape.shell = true;
    sphere->startSpeed = {1.0f, 1.0f};
    sphere->Emit(200);
    for (const Particle& p : sphere->Particles()) {
        const Vec3 off = p.position - Vec3(10, 0, 0);
        EXPECT_NEAR(glm::length(off), 3.0f, 1e-4f);
        // The dot product of the unit outward direction with a velocity of length 1 reaches 1 only
        // when the two point the same way.
        EXPECT_NEAR(glm::dot(glm::normalize(off), p.velocity), 1.0f, 1e-4f);  // outward at speed 1
    }
    // A cone of 3 degrees on an object turned -90 degrees about x heads along +y.
    ParticleSystem* cone = Make(200);
    cone->simulationSpace = ParticleSpace::World;
    // The cone opens along the object's own +z, and this rotation turns +z onto +y.
    cone->transform().SetRotation(glm::angleAxis(-Mathf::PI * 0.5f, Vec3(1, 0, 0)));
    cone->shape.type = ParticleShape::Cone;
    cone->shape.angle = 3.0f;
    cone->shape.radius = 0.15f;
    cone->startSpeed = {22.0f, 32.0f};
    cone->Emit(200);
    for (const Particle& p : cone->Particles()) {
        const float speed = glm::length(p.velocity);
        EXPECT_GE(speed, 22.0f - 1e-3f);
        EXPECT_LE(speed, 32.0f + 1e-3f);
        // velocity.y / speed is the cosine of the angle to +y. The limit is 3 x 1.5 = 4.5 degrees,
        // and a smaller angle has a larger cosine.
        EXPECT_GT(p.velocity.y / speed, std::cos(3.0f * Mathf::Deg2Rad * 1.5f));
        EXPECT_LE(glm::length(p.position), 0.15f + 1e-5f);
    }
}

TEST_F(ParticleFixture, LocalParticlesFollowTheirObjectWorldOnesStay) {
    ParticleSystem* local = Make();
    local->simulationSpace = ParticleSpace::Local;
    ParticleSystem* world = Make();
    world->simulationSpace = ParticleSpace::World;
    ParticleEmitParams p;
    p.SetPosition({1, 0, 0});
    p.SetVelocity(Vec3(0.0f));
    // Both objects are at the origin when they emit, so the two particles start at the same point
    // and only the later move can separate them.
    local->Emit(p, 1);
    world->Emit(p, 1);
    local->transform().SetPosition({0, 5, 0});
    world->transform().SetPosition({0, 5, 0});
    // The local particle takes its object's transform when the batch is built, not when it is
    // emitted, so its y becomes 5. The batch comes out in world space for both systems.
    const Vec3 l = local->BuildBatch()->LocalBounds().center;
    const Vec3 w = world->BuildBatch()->LocalBounds().center;
    EXPECT_NEAR(l.x, 1.0f, 1e-5f);
    EXPECT_NEAR(l.y, 5.0f, 1e-5f);
    EXPECT_NEAR(w.y, 0.0f, 1e-5f);
}

TEST_F(ParticleFixture, NoiseDriftsParticlesAtMostItsStrength) {
    ParticleSystem* ps = Make();
    ps->simulationSpace = ParticleSpace::World;
    ps->noise.enabled = true;
    ps->noise.strength = 0.4f;
    ps->noise.frequency = 0.6f;
    ParticleEmitParams p;
    p.SetVelocity(Vec3(0.0f));
    for (int i = 0; i < 10; ++i) {
        p.SetPosition({static_cast<float>(i) * 0.37f + 0.1f, 0.3f, 0.0f});
        ps->Emit(p, 1);
    }
    // The positions are copied, since the simulation changes the live particles.
    std::vector<Vec3> before;
    for (const Particle& q : ps->Particles()) before.push_back(q.position);
    ps->Simulate(0.5f);
    float moved = 0.0f;
    for (size_t i = 0; i < before.size(); ++i) {
        const float d = glm::length(ps->Particles()[i].position - before[i]);
        // A drift of 0.4 a second over 0.5 s is at most 0.2 along an axis; the bound allows that
        // on two axes at once, 0.2 x sqrt(2), about 0.28.
        EXPECT_LE(d, 0.4f * 0.5f * std::sqrt(2.0f) + 1e-5f);
        moved += d;
    }
    // The sum is checked because the noise may happen to be near zero at a single particle.
    EXPECT_GT(moved, 0.0f);
}

TEST_F(ParticleFixture, DrawsNeverTouchTheGlobalGenerator) {
    Random::InitState(1234);
    const RandomState before = Random::State();
    ParticleSystem* ps = Make(500);
    // The sphere shape and the ranges for lifetime and size all need random draws, so any use of
    // the global generator would change its state.
    ps->shape.type = ParticleShape::Sphere;
    ps->startLifetime = {1.0f, 2.0f};
    ps->startSize = {0.1f, 0.3f};
    ps->emissionRate = 200.0f;
    ps->Play();
    ps->Emit(100);
    for (int i = 0; i < 10; ++i) scene->RunFrame(0.05f);
    // The burst gives 100 and the rate 200 x 0.5 = 100 more, and none dies within its first
    // second. More than 100 shows that emission by rate ran as well.
    EXPECT_GT(ps->ParticleCount(), 100);
    EXPECT_EQ(Random::State(), before);
    // The effect generator follows Random's own rules from its seed.
    EffectRandom mine(77);
    Random::InitState(77);
    // Both generators start from seed 77 and advance with every draw, so the calls must come in
    // the same order on both sides; one extra draw would put all later comparisons out of step.
    EXPECT_EQ(mine.NextUInt(), Random::NextUInt());
    EXPECT_EQ(mine.Value(), Random::Value());
    EXPECT_EQ(mine.Range(2.0f, 5.0f), Random::Range(2.0f, 5.0f));
    EXPECT_EQ(mine.Range(0, 7), Random::Range(0, 7));
    EXPECT_EQ(mine.InsideUnitCircle(), Random::InsideUnitCircle());
}

TEST_F(ParticleFixture, WarmSimulationAndBatchAllocateNothing) {
    Material* m = Material::Create(Shader::Find(Shader::ParticlesAdditive), "P");
    ParticleSystem* ps = Make(3000);
    ps->SetMaterial(m);
    ps->startLifetime = {0.2f, 0.6f};
    // 6000 a second at a mean life of 0.4 s settles near 2400 live particles, below the capacity
    // of 3000, so births and deaths both go on all the time.
    ps->emissionRate = 6000.0f;
    ps->sizeOverLifetimeEnabled = true;
    ps->sizeOverLifetime = LifeCurve::Linear(1.0f, 0.2f);
    ps->colorOverLifetimeEnabled = true;
    ps->colorOverLifetime.AddAlpha(0.0f, 1.0f).AddAlpha(1.0f, 0.0f);
    ps->Play();
    std::vector<Particle> buffer(3000);
    // 60 frames of 0.02 s make 1.2 s, twice the longest life, so storage has grown to its working
    // size before counting starts.
    for (int i = 0; i < 60; ++i) scene->RunFrame(0.02f);
    long allocations = 0;
    {
        Tessaron::Testing::AllocationProbe probe;
        for (int i = 0; i < 60; ++i) {
            scene->RunFrame(0.02f);
            const int n = ps->GetParticles(buffer);
            // Writes back just the n entries that were filled; the rest of the buffer is stale.
            ps->SetParticles(std::span<const Particle>(buffer.data(), static_cast<size_t>(n)));
            ParticleEmitParams p;
            p.SetPosition(Vec3(1.0f));
            ps->Emit(p, 5);
        }
        // Read inside the scope, while the probe exists, and before the checks below, which may
        // allocate themselves.
        allocations = probe.Count();
    }
    // Shows that the run without allocations was simulating a large population, not an empty
    // system.
    EXPECT_GT(ps->ParticleCount(), 1000);
    EXPECT_EQ(allocations, 0);
}

}  // namespace
