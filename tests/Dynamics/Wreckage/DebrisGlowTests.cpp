/*
 * Drives a real wreckage pool in a bare scene and compares what its cubes do with values worked
 * out again in the tests. The first test mirrors the random draws of a spawn; the next two follow
 * which material a cube ends up with and who owns it. The last two run frames and check emission,
 * drawn size and collider size against the game clock. Glow state lives on the cube and its
 * renderer's property block, while the material copies are shared between cubes and belong to the
 * pool.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Dynamics/Wreckage/DebrisFixture.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::VoxelSystem::VoxelPalette;
using Tessaron::VoxelSystem::VoxelType;

namespace {

class DebrisGlowTest : public Tessaron::Testing::DebrisFixture {
protected:
    void SetUp() override {
        // The base set-up must run first: it loads the scene in which MakePool creates its object.
        DebrisFixture::SetUp();
        pool = MakePool();
    }
};

// Replays, from the same seed, the draws a spawn must make, in the order it must make them.
TEST_F(DebrisGlowTest, SpawnDrawsFromTheGlobalGeneratorInOrder) {
    // The two last flags say which optional draws a spawn makes: a phase if the cube glows, a
    // random direction if the outward vector is too short. Only x and y count for that length, so
    // (0, 0, 5) falls back. A length of 0.0001 falls back too, while 0.0011 is used as given.
    struct Case {
        const char* what;
        VoxelType type;
        bool emissive;  // the cube's material can glow
        Vec3 outward;
        bool glows, fallback;
    };
    const Case cases[] = {
        {"glowing crew, no outward", VoxelType::Crew, true, Vec3(0), true, true},
        {"hull, outward given", VoxelType::Shell, true, Vec3(3, 4, 0), false, false},
        {"energy, outward only along z", VoxelType::Energy, true, Vec3(0, 0, 5), true, true},
        {"crew that cannot glow", VoxelType::Crew, false, Vec3(-2, 0, 0), false, false},
        {"core, outward too short", VoxelType::Core, true, Vec3(1e-4f, 0, 0), true, true},
        {"core, outward just long enough", VoxelType::Core, true, Vec3(1.1e-3f, 0, 0), true, false},
    };
    Material* lit = LitMaterial("Lit", Color(0.5f, 0.5f, 0.5f, 1));
    Material* bare = PlainMaterial();
    const Vec3 linear(1.0f, -2.0f, 0.0f);
    const float scatter = 1.5f;
    pool->scatterSpeed = 1.25f;
    int32_t seed = 1234;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++seed;
        Random::InitState(seed);
        // The order of these draws is the contract. A cube that does not glow must skip the phase
        // draw altogether, since one extra draw would shift the direction, jitter and speed after
        // it.
        float phase = c.glows ? Random::Value() * 6.2832f : 0.0f;
        Vec2 dir = c.fallback ? SafeNormalize(Random::InsideUnitCircle()) : SafeNormalize(Vec2(c.outward));
        Vec2 jitter = Random::InsideUnitCircle();
        float k = Random::Range(0.6f, 1.2f);
        const RandomState after = Random::State();
        // For the hull case dir is (0.6, 0.8). With no jitter and k = 1 the kick would be 1.25 *
        // 1.5 = 1.875 along it, or (1.125, 1.5), which turns (1, -2) into (2.125, -0.5).
        Vec2 v = Vec2(linear) + (dir + 0.5f * jitter) * pool->scatterSpeed * scatter * k;

        Random::InitState(seed);
        DebrisPiece* p = pool->Spawn(Vec3(0), Quat(1, 0, 0, 0), 0.5f, c.emissive ? lit : bare, linear, Vec3(0, 0, 2),
                                     c.outward, scatter, c.type, nullptr);
        // Equal generator states show that the spawn made exactly the replayed draws, even where a
        // surplus draw would leave the cube's own values unchanged.
        EXPECT_EQ(Random::State(), after);
        EXPECT_EQ(p->glowing, c.glows);
        if (c.glows) {
            EXPECT_EQ(p->glowPhase, phase);
        }
        // The stored direction is the one before jitter, so it keeps unit length and has no z
        // part.
        EXPECT_EQ(p->launchDirection, Vec3(dir, 0.0f));
        EXPECT_NEAR(glm::length(p->launchDirection), 1.0f, 1e-6f);
        Vec3 got = p->body->LinearVelocity();
        EXPECT_FLOAT_EQ(got.x, v.x);
        EXPECT_FLOAT_EQ(got.y, v.y);
        EXPECT_FLOAT_EQ(p->body->AngularVelocity().z, 2.0f);
    }
}

TEST_F(DebrisGlowTest, GlowMaterialsAreCopiedOncePerMaterialAndKind) {
    Material* lit = LitMaterial("Voxel_Crew", VoxelPalette::Crew);
    Material* bare = PlainMaterial();

    // Cubes a and b share both material and kind, so they must share one copy. Cube c has the same
    // material but another kind and needs its own. The hull kind does not glow, and the bare
    // shader has no emission colour to drive, so those two keep what they were given.
    DebrisPiece* a = SpawnStill(VoxelType::Crew, Vec3(0), Vec3(0), lit);
    DebrisPiece* b = SpawnStill(VoxelType::Crew, Vec3(1, 0, 0), Vec3(0), lit);
    DebrisPiece* c = SpawnStill(VoxelType::Core, Vec3(2, 0, 0), Vec3(0), lit);
    DebrisPiece* hull = SpawnStill(VoxelType::Shell, Vec3(3, 0, 0), Vec3(0), lit);
    DebrisPiece* dull = SpawnStill(VoxelType::Crew, Vec3(4, 0, 0), Vec3(0), bare);

    Material* glow = a->renderer->SharedMaterial();
    ASSERT_NE(glow, lit);
    EXPECT_EQ(glow->Name(), "Voxel_Crew_Pickup");
    EXPECT_TRUE(glow->IsKeywordEnabled("_EMISSION"));
    // The shared copy starts out black. Each cube's emission goes into its renderer's property
    // block, which lets cubes on one copy pulse with different phases.
    EXPECT_EQ(glow->GetColor("_EmissionColor"), Color(0, 0, 0, 1));
    EXPECT_EQ(glow->GetColor("_BaseColor"), VoxelPalette::Crew);
    EXPECT_EQ(b->renderer->SharedMaterial(), glow);
    Material* coreGlow = c->renderer->SharedMaterial();
    EXPECT_NE(coreGlow, glow);
    EXPECT_NE(coreGlow, lit);
    EXPECT_EQ(hull->renderer->SharedMaterial(), lit);
    EXPECT_FALSE(hull->glowing);
    EXPECT_EQ(dull->renderer->SharedMaterial(), bare);
    EXPECT_FALSE(dull->glowing);
    EXPECT_EQ(pool->ScoopableCount(), 4);  // counted whether it glows or not

    // Halfway to full brightness: crew (0.2, 0.8, 0.35) peaks at 0.8.
    EXPECT_FLOAT_EQ(a->glowColor.r, 0.225f);
    // Dividing by the peak 0.8 gives (0.25, 1, 0.4375). The midpoint between that and the original
    // colour is (0.225, 0.9, 0.39375).
    EXPECT_FLOAT_EQ(a->glowColor.g, 0.9f);
    EXPECT_FLOAT_EQ(a->glowColor.b, 0.39375f);
    EXPECT_FLOAT_EQ(a->glowColor.a, 1.0f);
    EXPECT_FLOAT_EQ(a->glowStrength, 1.0f);
    EXPECT_FLOAT_EQ(a->breathe, 0.065f);
    EXPECT_TRUE(c->isCorePickup);
    EXPECT_FLOAT_EQ(c->glowStrength, 1.6f);
    EXPECT_FLOAT_EQ(c->breathe, 0.065f * 1.25f);

    // The caller's materials stay; the copies go with the pool.
    Handle<Material> keptLit = lit, glowCopy = glow, coreCopy = coreGlow;
    // The raw pool and copy pointers must not be used after this. The handles, taken beforehand,
    // turn false once their object is destroyed.
    Object::DestroyImmediate(&pool->gameObject());
    EXPECT_TRUE(keptLit);
    EXPECT_FALSE(glowCopy);
    EXPECT_FALSE(coreCopy);
}

TEST_F(DebrisGlowTest, FallbackAndDefaultMaterials) {
    DebrisPiece* plain = SpawnStill(VoxelType::Shell);
    Material* standard = plain->renderer->SharedMaterial();
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(plain->defaultMaterial.Get(), standard);
    Material* fallback = LitMaterial("Fallback", Color(0.3f, 0.3f, 0.3f, 1));
    pool->fallbackMaterial = fallback;
    // The freed cube is the next one handed out, so the spawn below also shows that a reused
    // renderer gets its material assigned anew.
    pool->Collect(plain);
    DebrisPiece* p = SpawnStill(VoxelType::Shell);
    EXPECT_EQ(p->renderer->SharedMaterial(), fallback);
    Material* given = LitMaterial("Given", Color(0.1f, 0.2f, 0.3f, 1));
    DebrisPiece* q = SpawnStill(VoxelType::Shell, Vec3(0), Vec3(0), given);
    EXPECT_EQ(q->renderer->SharedMaterial(), given);
}

// The emission and breathing of each glowing kind, frame by frame, against the pulse rules.
TEST_F(DebrisGlowTest, GlowAndBreathingFollowTheKind) {
    Material* lit = LitMaterial("Lit", Color(0.5f, 0.5f, 0.5f, 1));
    const VoxelType kinds[] = {VoxelType::Crew, VoxelType::Energy, VoxelType::Core, VoxelType::SlaveCrew,
                               VoxelType::Weapon};
    std::vector<DebrisPiece*> cubes;
    for (int i = 0; i < 5; ++i)
        cubes.push_back(SpawnStill(kinds[i], Vec3(3.0f * static_cast<float>(i), 20, 0), Vec3(0), lit, 0.4f));

    for (int frame = 0; frame < 6; ++frame) {
        scene->RunFrame(0.05f);
        const float t = Time::GameTime();
        for (DebrisPiece* p : cubes) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " type " << static_cast<int>(p->type));
            const bool core = p->type == VoxelType::Core;
            // The wave runs from 0 to 1 at 3.4 radians a second, or 4.25 for a Core.
            float w = std::sin(p->glowPhase + t * 3.4f * (core ? 1.25f : 1.0f)) * 0.5f + 0.5f;
            Color emission;
            float wave = w;
            if (p->type == VoxelType::Crew) {
                float pulse = DebrisPool::CrewPulse(t, 5.2f, p->glowPhase);
                emission = p->glowColor * (1.6f + pulse * (5.5f - 1.6f));
                wave = pulse;
            } else if (p->type == VoxelType::SlaveCrew) {
                emission = VoxelPalette::SlaveCrewGlowAt(t, p->glowPhase);
                wave = std::sin(t * 11.0f + p->glowPhase) * 0.5f + 0.5f;
            } else {
                // The factor goes from 0.7 at the trough to 2.6 at the crest; a Core's strength of
                // 1.6 makes that 1.12 to 4.16.
                emission = p->glowColor * ((core ? 1.6f : 1.0f) * (0.7f + 1.9f * w));
            }
            Color got = p->renderer->PropertyBlock().GetColor("_EmissionColor");
            EXPECT_NEAR(got.r, emission.r, 1e-5f);
            EXPECT_NEAR(got.g, emission.g, 1e-5f);
            EXPECT_NEAR(got.b, emission.b, 1e-5f);
            EXPECT_NEAR(got.a, emission.a, 1e-5f);
            float swing = core ? 0.065f * 1.25f : 0.065f;
            // A wave of 0.5 draws the cube at its true edge. For an edge of 0.4 the size swings
            // between 0.374 and 0.426, and for a Core between 0.3675 and 0.4325.
            EXPECT_NEAR(p->visual->LossyScale().x, 0.4f * (1.0f + 2.0f * swing * (wave - 0.5f)), 1e-6f);
        }
    }
    // At a sine of zero the crew pulse is 0.25, where the plain wave would be 0.5; a quarter turn
    // of phase brings it to its peak of 1.
    EXPECT_FLOAT_EQ(DebrisPool::CrewPulse(0.0f, 5.2f, 0.0f), 0.25f);
    EXPECT_FLOAT_EQ(DebrisPool::CrewPulse(0.0f, 5.2f, 1.5707964f), 1.0f);
}

// Breathing is drawn only: the box the physics world sees keeps the cube's edge length.
TEST_F(DebrisGlowTest, ColliderKeepsItsSizeWhileTheCubeBreathes) {
    Material* lit = LitMaterial("Lit", Color(0.5f, 0.5f, 0.5f, 1));
    const Vec3 at(10, 0, 0);
    DebrisPiece* p = SpawnStill(VoxelType::Core, at, Vec3(0), lit, 0.5f);
    float lo = 1e9f, hi = -1e9f;
    // Forty frames cover 2 s, more than one Core period of about 1.48 s, so both extremes are
    // sampled. The drawn edge then spans roughly 0.459 to 0.541, beyond the 0.475 and 0.525 asked
    // for below.
    for (int frame = 0; frame < 40; ++frame) {
        scene->RunFrame(0.05f);
        float drawn = p->visual->LossyScale().x;
        lo = std::min(lo, drawn);
        hi = std::max(hi, drawn);
        // Breathing scales the visual child alone; scaling the root would resize the collider with
        // it.
        EXPECT_EQ(p->transform->LossyScale(), Vec3(1.0f));
        EXPECT_EQ(p->collider->Size(), Vec3(0.5f));
        // The nearest collider point to something far off lies on the box's face.
        Vec3 face = p->collider->ClosestPoint(p->body->Position() + Vec3(5, 0, 0));
        EXPECT_NEAR(face.x - p->body->Position().x, 0.25f, 1e-5f);
    }
    EXPECT_LT(lo, 0.5f * 0.95f);
    EXPECT_GT(hi, 0.5f * 1.05f);

    // Released, the drawn cube returns to its edge length and loses its glow values.
    ASSERT_TRUE(pool->Collect(p));
    EXPECT_FLOAT_EQ(p->visual->LocalScale().x, 0.5f);
    EXPECT_FALSE(p->renderer->HasPropertyBlock());
    EXPECT_FALSE(p->glowing);

    // A smaller cube taken from the same slot gets a smaller box.
    DebrisPiece* q = SpawnStill(VoxelType::Shell, at, Vec3(0), lit, 0.2f);
    ASSERT_EQ(q, p);
    scene->RunFixedStep();
    Vec3 face = q->collider->ClosestPoint(q->body->Position() + Vec3(5, 0, 0));
    // Half of 0.2. A box still sized for the earlier cube would give 0.25.
    EXPECT_NEAR(face.x - q->body->Position().x, 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(q->visual->LossyScale().x, 0.2f);
}

}  // namespace
