// The combat effects on numbers: spark counts per event, the pop minimum and duration factor,
// the death sequence's queued flashes and the 32-slot queue, the muzzle factor, Brighten, trail
// sparks, and draws kept off the global generator.
#include <gtest/gtest.h>

#include <memory>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/BlastSpec.h"
#include "Dynamics/Weapons/CombatVfx.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ProjectileSpec.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "VoxelSystem/VoxelTypes.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::VoxelSystem::VoxelType;

namespace {

class CombatVfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        blasts = BlastField::GetOrCreate();
        pool = ProjectilePool::GetOrCreate();
        vfx = scene->CreateObject("CombatVfx")->AddComponent<CombatVfx>();
        scene->RunFixedStep();  // its Start: it hears the pool and the field
    }
    void TearDown() override { scene.reset(); }

    const BlastField::Flash& LastFlash() const { return *blasts->ActiveFlashes().back(); }

    std::unique_ptr<Scene> scene;
    BlastField* blasts = nullptr;
    ProjectilePool* pool = nullptr;
    CombatVfx* vfx = nullptr;
};

TEST_F(CombatVfxTest, BuildsOneWorldSparkSystem) {
    EXPECT_EQ(CombatVfx::Instance(), vfx);
    EXPECT_EQ(CombatVfx::GetOrCreate(), vfx);
    ParticleSystem* sparks = vfx->Sparks();
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->gameObject().Name(), "Sparks");
    EXPECT_EQ(sparks->simulationSpace, ParticleSpace::World);
    EXPECT_EQ(sparks->MaxParticles(), 3000);
    EXPECT_FLOAT_EQ(sparks->emissionRate, 0.0f);
    EXPECT_TRUE(sparks->IsPlaying());
    EXPECT_FLOAT_EQ(sparks->sizeOverLifetime.Evaluate(1.0f), 0.2f);
    EXPECT_FLOAT_EQ(sparks->colorOverLifetime.Evaluate(1.0f).a, 0.0f);
    ASSERT_NE(vfx->SparkMaterial(), nullptr);
    EXPECT_EQ(vfx->SparkMaterial()->Name(), "Spark_Runtime");
    EXPECT_EQ(vfx->SparksPerImpact(), 26);
}

TEST_F(CombatVfxTest, DetonationSparksFollowTheFlashSizeRoundedHalfToEven) {
    BlastSpec spec = BlastSpec::Burst({1, 0.5f, 0.2f, 1}, 0.75f, 4.0f, 0.3f, 0, 0);
    int before = vfx->SparksEmitted();
    vfx->HandleDetonated(Vec3(0.0f), spec);  // 0.75 x 6 = 4.5 -> 4
    EXPECT_EQ(vfx->SparksEmitted() - before, 4);
    spec.flashSize = 3.4f;  // 20.4 -> 20
    before = vfx->SparksEmitted();
    vfx->HandleDetonated(Vec3(0.0f), spec);
    EXPECT_EQ(vfx->SparksEmitted() - before, 20);
    // A core blast adds 46 + 18, a golden one 22 + 8.
    spec.coreBlast = true;
    spec.golden = true;
    before = vfx->SparksEmitted();
    vfx->HandleDetonated(Vec3(0.0f), spec);
    EXPECT_EQ(vfx->SparksEmitted() - before, 20 + 64 + 30);
    EXPECT_EQ(vfx->ExplosionBursts(), 3);
    // A real detonation reaches it through the field's event.
    blasts->Detonate(Vec3(0.0f), BlastSpec::Burst({1, 1, 1, 1}, 1.0f, 1.0f, 0.2f, 0, 0));
    EXPECT_EQ(vfx->ExplosionBursts(), 4);
}

TEST_F(CombatVfxTest, SparksSitAtTheSparkDepthWithZeroZVelocity) {
    vfx->Burst({3, 4, 2}, {0, 1, 0}, 180.0f, 10, 1.0f, 2.0f, {1, 1, 1, 1}, 0.5f, 0.1f, 0.0f);
    ASSERT_EQ(vfx->LiveSparks(), 10);
    for (const Particle& p : vfx->Sparks()->Particles()) {
        EXPECT_FLOAT_EQ(p.position.z, -0.5f);
        EXPECT_FLOAT_EQ(p.velocity.z, 0.0f);
        const float speed = glm::length(p.velocity);
        EXPECT_GE(speed, 1.0f - 1e-5f);
        EXPECT_LE(speed, 2.0f + 1e-5f);
        EXPECT_GE(p.startLifetime, 0.25f - 1e-6f);
        EXPECT_LE(p.startLifetime, 0.5f + 1e-6f);
    }
    // A half angle below 180 keeps the spray round its direction; the white mix lifts colours.
    vfx->Burst(Vec3(0.0f), {1, 0, 0}, 30.0f, 40, 1.0f, 1.0f, {1, 0, 0, 1}, 0.5f, 0.1f, 1.0f);
    const auto all = vfx->Sparks()->Particles();
    for (size_t i = 10; i < all.size(); ++i) {
        const Vec3 v = all[i].velocity;
        EXPECT_GT(v.x, std::cos(30.0f * Mathf::Deg2Rad) - 1e-4f);
        EXPECT_EQ(all[i].startColor.r, 255);
    }
}

TEST_F(CombatVfxTest, PopsHaveTheirMinimumSparksAndDurationFactor) {
    vfx->popSizeRange = {0.1f, 0.1f};  // 0.5 sparks rounds to 0: still 2
    int before = vfx->SparksEmitted();
    vfx->HandleVoxelPopped({1, 1, 0}, VoxelType::Shell, {0.2f, 0.1f, 0.0f, 1.0f});
    EXPECT_EQ(vfx->SparksEmitted() - before, 2);
    EXPECT_EQ(vfx->VoxelPops(), 1);
    // Equal ends: duration factor 0.7; the size is the factor times popSize.
    EXPECT_NEAR(LastFlash().duration, 0.24f * 0.7f, 1e-6f);
    EXPECT_NEAR(vfx->LastPopSize(), 0.1f * 1.7f, 1e-6f);
    EXPECT_NEAR(LastFlash().ring, 0.035f, 1e-6f);
    // The colour is brightened: (0.2, 0.1, 0) -> (0.8, 0.4, 0).
    EXPECT_NEAR(vfx->LastPopColor().r, 0.8f, 1e-5f);
    EXPECT_NEAR(vfx->LastPopColor().g, 0.4f, 1e-5f);
    // The top of a range gives factor 1.5; 1.7 x 5 = 8.5 sparks rounds to 8.
    vfx->popSizeRange = {0.55f, 1.7f};
    vfx->planetPopSizeRange = {1.7f, 1.7f};
    before = vfx->SparksEmitted();
    vfx->HandleDebrisPopped(Vec3(0.0f), {1, 1, 1, 1});
    EXPECT_EQ(vfx->SparksEmitted() - before, 8);
    EXPECT_NEAR(LastFlash().duration, 0.24f * 0.7f, 1e-6f);  // equal ends again
    // A scooped cube pops in its kind's colour.
    vfx->HandleScooped(nullptr, VoxelType::Energy, Vec3(0.0f));
    EXPECT_EQ(vfx->ScoopPops(), 1);
    const Color energy = vfx->Brighten(Tessaron::VoxelSystem::VoxelPalette::ColorOf(VoxelType::Energy));
    EXPECT_NEAR(vfx->LastPopColor().r, energy.r, 1e-6f);
    EXPECT_GE(vfx->LastPopSize(), 0.5f * 1.7f - 1e-6f);
    EXPECT_LE(vfx->LastPopSize(), 0.75f * 1.7f + 1e-6f);
}

TEST_F(CombatVfxTest, BrightenPushesTowardFullBrightness) {
    const Color c = vfx->Brighten({0.2f, 0.1f, 0.0f, 1.0f});
    EXPECT_NEAR(c.r, 0.8f, 1e-6f);
    EXPECT_NEAR(c.g, 0.4f, 1e-6f);
    EXPECT_NEAR(c.b, 0.0f, 1e-6f);
    EXPECT_NEAR(c.a, 1.0f, 1e-6f);
    const Color dim = vfx->Brighten({0.0f, 0.0f, 0.0f, 0.0f});  // the 0.05 floor: black stays black
    EXPECT_FLOAT_EQ(dim.r, 0.0f);
    EXPECT_NEAR(dim.a, 0.75f, 1e-6f);
    vfx->popBrighten = 2.0f;  // clamped to 1: the full hue
    const Color full = vfx->Brighten({0.25f, 0.5f, 0.1f, 0.5f});
    EXPECT_NEAR(full.r, 0.5f, 1e-6f);
    EXPECT_NEAR(full.g, 1.0f, 1e-6f);
    EXPECT_NEAR(full.a, 1.0f, 1e-6f);
}

TEST_F(CombatVfxTest, ADeathQueuesSixFlashesAndTheQueueDropsTheOverflow) {
    const int flashes = blasts->FlashesShown();
    int before = vfx->SparksEmitted();
    vfx->HandleShipDestroyed(nullptr, {5, 5, 0}, {2, 0, 0}, 3.0f);
    EXPECT_EQ(blasts->FlashesShown() - flashes, 3);
    EXPECT_EQ(vfx->SparksEmitted() - before, 60 + 26 + 30);
    ASSERT_EQ(vfx->PendingCount(), 6);
    const float t = Time::GameTime();
    int cores = 0, fires = 0;
    for (int i = 0; i < 5; ++i) {
        const CombatVfx::PendingFlash& f = vfx->PendingAt(i);
        const float delay = f.at - t;
        EXPECT_GE(delay, 0.06f * static_cast<float>(i) + 0.08f - 1e-5f);
        EXPECT_LE(delay, 0.11f * static_cast<float>(i) + 0.08f + 1e-5f);
        EXPECT_EQ(f.sparks, 12);
        EXPECT_GE(f.intensity, 14.0f);
        EXPECT_LE(f.intensity, 22.0f);
        EXPECT_GE(f.size, 1.5f * 1.75f - 1e-5f);  // a = clamp(1.5, 0.8, 2) = 1.5
        EXPECT_LE(f.size, 1.5f * 2.75f + 1e-5f);
        // Within 0.6 radius of the centre carried by the ship's motion.
        const Vec3 off = f.position - (Vec3(5, 5, 0) + Vec3(2, 0, 0) * delay);
        EXPECT_LE(glm::length(off), 3.0f * 0.6f + 1e-4f);
        if (f.color == CombatVfx::DeathCoreColor) ++cores;
        if (f.color == CombatVfx::DeathFireColor) ++fires;
    }
    EXPECT_EQ(cores, 2);  // odd i
    EXPECT_EQ(fires, 3);  // even i
    const CombatVfx::PendingFlash& ember = vfx->PendingAt(5);
    EXPECT_NEAR(ember.at - t, 0.28f, 1e-6f);
    EXPECT_EQ(ember.sparks, 0);
    EXPECT_NEAR(ember.size, 13.0f * 1.5f, 1e-5f);
    EXPECT_EQ(ember.position, Vec3(5, 5, 0) + Vec3(2, 0, 0) * 0.28f);

    // Five more deaths: 36 flashes for 32 slots, the sixth death keeps only its first two.
    for (int i = 0; i < 5; ++i) vfx->HandleShipDestroyed(nullptr, Vec3(static_cast<float>(i)), Vec3(0.0f), 1.0f);
    EXPECT_EQ(vfx->PendingCount(), 32);
    EXPECT_EQ(vfx->ShipDeathBursts(), 6);
    EXPECT_EQ(vfx->PendingAt(31).sparks, 12);  // an aftershock, not the sixth death's ember
    EXPECT_EQ(vfx->PendingAt(31).color, CombatVfx::DeathCoreColor);  // its i = 1

    // Game time shows them, each with its sparks; paused game time holds them.
    Time::SetTimeScale(0.0f);
    scene->RunFrame(1.0f);
    EXPECT_EQ(vfx->PendingCount(), 32);
    Time::SetTimeScale(1.0f);
    const int shown = blasts->FlashesShown();
    for (int i = 0; i < 20; ++i) scene->RunFrame(0.05f);
    EXPECT_EQ(vfx->PendingCount(), 0);
    EXPECT_EQ(blasts->FlashesShown() - shown, 32);
}

TEST_F(CombatVfxTest, MuzzleFactorFollowsTheShotsVisualScale) {
    struct Case {
        float scale, factor;
    };
    for (const Case& c : {Case{3.6f, 2.2f}, Case{5.0f, 2.2f}, Case{0.4f, 0.7f}, Case{0.1f, 0.7f}, Case{1.0f, 0.98125f}}) {
        ProjectileSpec spec;
        spec.damage = 1.0f;
        spec.lifetime = 1.0f;
        spec.radius = 0.12f;
        spec.visualScale = c.scale;
        const int bursts = vfx->MuzzleBursts();
        pool->Fire(nullptr, {0, 20, 0}, {10, 0, 0}, spec);
        ASSERT_EQ(vfx->MuzzleBursts(), bursts + 1);
        EXPECT_NEAR(LastFlash().size, c.factor * 2.4f, 1e-5f) << c.scale;
        EXPECT_NEAR(LastFlash().intensity, std::sqrt(c.factor) * 8.0f, 1e-4f) << c.scale;
    }
    EXPECT_LT(0.98125f, 1.0f);  // "just under 1"
    EXPECT_EQ(vfx->LastMuzzleVelocity(), Vec3(0.0f));  // no owner: nothing carried
}

TEST_F(CombatVfxTest, ImpactsAndMissilesSprayTheirCounts) {
    int before = vfx->SparksEmitted();
    vfx->HandleHit({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(vfx->SparksEmitted() - before, 26);
    before = vfx->SparksEmitted();
    const int flashes = blasts->FlashesShown();
    vfx->HandleMissileHit({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(vfx->SparksEmitted() - before, 38);
    EXPECT_EQ(blasts->FlashesShown() - flashes, 3);
    EXPECT_EQ(vfx->ImpactBursts(), 1);
    EXPECT_EQ(vfx->MissileBursts(), 1);
}

TEST_F(CombatVfxTest, LiveShotsDrawTrailSparks) {
    ProjectileSpec spec;
    spec.damage = 1.0f;
    spec.lifetime = 10.0f;
    spec.radius = 0.12f;
    pool->Fire(nullptr, {0, 20, 0}, {10, 0, 0}, spec);
    pool->Fire(nullptr, {0, -20, 0}, {0, 10, 0}, spec);
    const int before = vfx->SparksEmitted();
    // 24 a second: 0.48 a step, the fraction carried, so 25 steps give 12 per shot; both shots
    // get the same number every step.
    const float debt0 = 0.48f;  // the set-up's step has carried one 0.48 already
    (void)debt0;
    for (int i = 0; i < 25; ++i) scene->RunFixedStep();
    const int made = vfx->SparksEmitted() - before;
    EXPECT_EQ(made % 2, 0);
    EXPECT_GE(made / 2, 11);
    EXPECT_LE(made / 2, 12);
    vfx->trailColors.clear();
    const int after = vfx->SparksEmitted();
    for (int i = 0; i < 10; ++i) scene->RunFixedStep();
    EXPECT_EQ(vfx->SparksEmitted(), after);
}

TEST_F(CombatVfxTest, EffectsNeverMoveTheGlobalGenerator) {
    Random::InitState(99);
    const RandomState before = Random::State();
    vfx->HandleShipDestroyed(nullptr, Vec3(0.0f), Vec3(0.0f), 2.0f);
    vfx->HandleHit(Vec3(1.0f), {0, 1, 0});
    vfx->HandleVoxelPopped(Vec3(0.0f), VoxelType::Shell, {1, 1, 1, 1});
    vfx->HandleDetonated(Vec3(0.0f), BlastSpec::CoreDefault());
    for (int i = 0; i < 30; ++i) scene->RunFrame(0.03f);
    EXPECT_EQ(Random::State(), before);
}

TEST_F(CombatVfxTest, PopsWaitForTheBlastFieldAndADebrisPoolMustExistAtStart) {
    // No wreckage pool when it started: cube pops never reach it.
    GameObject* go = scene->CreateObject("DebrisPool");
    DebrisPool* debris = go->AddComponent<DebrisPool>();
    debris->OnDebrisPopped.Raise(Vec3(0.0f), Color::White());
    EXPECT_EQ(vfx->DebrisPops(), 0);
    // A second effects object that starts with the pool there hears it.
    auto* other = scene->CreateObject("Other")->AddComponent<CombatVfx>();
    scene->RunFixedStep();
    debris->OnDebrisPopped.Raise(Vec3(0.0f), Color::White());
    EXPECT_EQ(other->DebrisPops(), 1);
}

}  // namespace
