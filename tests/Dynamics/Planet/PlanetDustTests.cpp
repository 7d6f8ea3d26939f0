// The planet dust on numbers: the hash, orbit bands and the gap, orbit rates, the wake and its
// weight, the delta clamp, Restyle, the mended edge cases, and the grains living in the
// particle system with their seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Planet/PlanetDust.h"
#include "Dynamics/Planet/PlanetRing.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;

namespace {

class PlanetDustTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        planet = scene->CreateObject("Planet");
        ring = planet->AddComponent<PlanetRing>();
        dust = planet->GetComponent<PlanetDust>();
        ASSERT_NE(dust, nullptr);
    }
    void TearDown() override { scene.reset(); }
    float RadiusOf(uint32_t seed) {
        float sign = 0.0f;
        const Vec3 p = dust->OrbitPoint(seed, 0.0f, sign);
        // Undo the family's ellipse at angle Hash(seed, 1) x 2 pi.
        const bool secondary = PlanetDust::Hash(seed, 5) < dust->secondaryShare;
        const float tilt = (secondary ? ring->SecondaryTilt() : ring->Tilt()) * Mathf::Deg2Rad;
        const float flat = secondary ? ring->SecondaryFlatten() : ring->Flatten();
        const float c = std::cos(-tilt), s = std::sin(-tilt);
        const float px = c * p.x - s * p.y, py = s * p.x + c * p.y;
        const float a = PlanetDust::Hash(seed, 1) * 2.0f * Mathf::PI;
        return std::fabs(std::cos(a)) > 0.3f ? px / std::cos(a) : py / (flat * std::sin(a));
    }

    std::unique_ptr<Scene> scene;
    GameObject* planet = nullptr;
    PlanetRing* ring = nullptr;
    PlanetDust* dust = nullptr;
};

TEST(PlanetDustHash, KnownValues) {
    EXPECT_EQ(PlanetDust::Hash(0, 0), 0.0f);
    EXPECT_NEAR(PlanetDust::Hash(1, 0), 0.68772f, 5e-6f);
    EXPECT_NEAR(PlanetDust::Hash(0, 1), 0.73120f, 5e-6f);
    // Deterministic, in [0, 1).
    for (uint32_t s = 0; s < 1000; ++s) {
        const float h = PlanetDust::Hash(s * 2654435761u, s % 13);
        EXPECT_GE(h, 0.0f);
        EXPECT_LT(h, 1.0f);
        EXPECT_EQ(h, PlanetDust::Hash(s * 2654435761u, s % 13));
    }
}

TEST_F(PlanetDustTest, BuildsItsGrainsInTheParticleSystem) {
    ParticleSystem* ps = dust->System();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->MaxParticles(), 1375);
    EXPECT_EQ(ps->ParticleCount(), 1100);
    EXPECT_FLOAT_EQ(ps->emissionRate, 50.0f);
    EXPECT_EQ(ps->simulationSpace, ParticleSpace::World);
    EXPECT_EQ(ps->gameObject().Name(), "PlanetDust");
    EXPECT_EQ(ps->GetMaterial()->Name(), "PlanetDust_Runtime");
    scene->RunFrame(0.02f);
    EXPECT_EQ(dust->LiveCount(), 1101);  // and one emitted by rate (50 a second)
    EXPECT_TRUE(dust->Warmed());
    // Every grain sits on its slot with its seed, at the depth of its half.
    for (const Particle& p : ps->Particles()) {
        float sign = 0.0f;
        const Vec3 slot = dust->OrbitPoint(p.randomSeed, Time::GameTime(), sign);
        EXPECT_NEAR(p.position.x, slot.x, 1e-3f);
        EXPECT_NEAR(p.position.y, slot.y, 1e-3f);
        EXPECT_FLOAT_EQ(p.position.z, sign * 3.2f);
        // Lifetimes re-spread on the first update.
        EXPECT_LE(p.remainingLifetime, p.startLifetime);
        EXPECT_GE(p.remainingLifetime, p.startLifetime * 0.08f - 0.03f);
    }
}

TEST_F(PlanetDustTest, OrbitBandsAndTheGapAfterTheStandardRestyle) {
    auto* body = planet->AddComponent<PlanetBody>();
    body->Apply(PlanetCatalog::Standard());
    EXPECT_NEAR(dust->InnerRadius(), 9.375f, 1e-5f);
    EXPECT_NEAR(ring->Reach(), 19.5f, 1e-4f);
    int gap = 0, band = 0;
    for (uint32_t seed = 1; seed < 4000; seed += 7) {
        const uint32_t s = seed * 2246822519u;
        const float r = RadiusOf(s);
        if (PlanetDust::Hash(s, 4) < 0.18f) {
            ++gap;
            EXPECT_GE(r, 9.375f - 1e-3f);
            EXPECT_LE(r, 19.9f + 1e-3f);
        } else {
            ++band;
            const int line = std::min(static_cast<int>(PlanetDust::Hash(s, 3) * 5.0f), 4);
            EXPECT_LE(std::fabs(r - ring->RadiusOf(line)), 0.64f + 1e-3f);
        }
    }
    EXPECT_GT(gap, 0);
    EXPECT_GT(band, gap);
}

TEST_F(PlanetDustTest, OrbitRatesFallWithDistance) {
    // The angle's rate: (5 / max(r, 1))^1.5 x 0.14 x (0.9 .. 1.1).
    auto rateAt = [&](float radius, uint32_t seed) {
        ring->Reshape({{radius, Color::White(), 0, 1, 0, false}}, 1.0f, 1.0f, 1.0f);
        dust->bandSpread = 0.0f;
        dust->secondaryShare = 0.0f;
        float s0 = 0.0f, s1 = 0.0f;
        const Vec3 a = dust->OrbitPoint(seed, 0.0f, s0);
        const Vec3 b = dust->OrbitPoint(seed, 1.0f, s1);
        return std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
    };
    // Band grains (Hash(seed, 4) >= 0.18) with flatten 1 and tilt 22: a circle.
    int checked = 0;
    for (uint32_t seed = 1; seed < 200 && checked < 20; ++seed) {
        if (PlanetDust::Hash(seed, 4) < 0.18f) continue;
        ++checked;
        float d5 = rateAt(5.0f, seed);
        d5 = std::remainder(d5, 2.0f * Mathf::PI);
        EXPECT_GE(d5, 0.126f - 1e-4f);
        EXPECT_LE(d5, 0.154f + 1e-4f);
        float d20 = std::remainder(rateAt(20.0f, seed), 2.0f * Mathf::PI);
        EXPECT_NEAR(d20, d5 / 8.0f, 1e-4f);
        float d05 = std::remainder(rateAt(0.5f, seed), 2.0f * Mathf::PI);
        EXPECT_NEAR(d05, std::pow(5.0f, 1.5f) * 0.14f * (PlanetDust::Hash(seed, 2) * 0.2f + 0.9f), 1e-3f);
    }
    EXPECT_EQ(checked, 20);
}

TEST_F(PlanetDustTest, TheWakeWeightFallsWithDistanceSquared) {
    PlanetDust::Wake wake;
    wake.position = {0, 0};
    wake.velocity = {0, 12};
    const float dt = 0.02f;
    // At 2 units along +x: weight (1 - 2 / 3.2)^2 = 0.140625.
    const Vec2 acc = dust->WakeAcceleration(wake, {2, 0}, dt);
    // n = (1, 0), side = (0, 1), sign: n.x v.y - v.x n.y = 12 > 0.
    const Vec2 raw = Vec2(1, 0) * 26.0f * (12.0f / 12.0f + 0.35f) + Vec2(0, 12) * 2.6f + Vec2(0, 1) * 12.0f * 0.7f;
    EXPECT_NEAR(acc.x, raw.x * 0.140625f * dt, 1e-5f);
    EXPECT_NEAR(acc.y, raw.y * 0.140625f * dt, 1e-5f);
    EXPECT_EQ(dust->WakeAcceleration(wake, {3.2f, 0}, dt), Vec2(0.0f));
    EXPECT_EQ(dust->WakeAcceleration(wake, {0, 5}, dt), Vec2(0.0f));
    // The exhaust of a thrusting ship blows grains behind it.
    wake.velocity = {0, 0};
    wake.astern = {0, -1};
    wake.thrust = 1.0f;
    const Vec2 behind = dust->WakeAcceleration(wake, {0, -1}, 1.0f);
    const float w = (1.0f - 1.0f / 3.2f) * (1.0f - 1.0f / 3.2f);
    EXPECT_NEAR(behind.y, -(26.0f * 0.35f + 34.0f * 1.0f * 1.0f) * w, 1e-3f);
}

TEST_F(PlanetDustTest, AFrameHitchCountsAsATenthOfASecond) {
    EXPECT_FLOAT_EQ(PlanetDust::StepDelta(5.0f, 3.0f), 0.1f);
    EXPECT_FLOAT_EQ(PlanetDust::StepDelta(3.0f, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ(PlanetDust::StepDelta(3.05f, 3.0f), 3.05f - 3.0f);
}

TEST_F(PlanetDustTest, RestyleClampsAndKeepsShortTintLists) {
    const std::vector<Color> old = dust->tints;
    dust->Restyle(0.0f, {Color::White(), Color::Black()}, 0.2f);
    EXPECT_NEAR(dust->OrbitSpeed(), 0.14f * 0.05f, 1e-7f);
    EXPECT_EQ(dust->tints, old);
    EXPECT_FLOAT_EQ(dust->InnerRadius(), 0.5f);
    EXPECT_FALSE(dust->Warmed());
    dust->Restyle(2.0f, {Color::White(), Color::Black(), Color::White()}, 3.0f);
    EXPECT_NEAR(dust->OrbitSpeed(), 0.28f, 1e-6f);  // from the base remembered at the first call
    EXPECT_EQ(dust->tints.size(), 3u);
}

TEST_F(PlanetDustTest, EmptyLinesAndShortTintListsStayInRange) {
    // Mended: with no ring lines every grain fills the gap; with fewer than three tints the
    // last one repeats, with none grains are white.
    ring->lines.clear();
    for (uint32_t seed = 1; seed < 300; ++seed) {
        float sign = 0.0f;
        const Vec3 p = dust->OrbitPoint(seed, 1.0f, sign);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_LE(glm::length(Vec2(p)), ring->Reach() + 0.4f + 1e-3f);
    }
    dust->tints = {Color(1, 0, 0, 1)};
    for (uint32_t seed = 1; seed < 100; ++seed) EXPECT_EQ(dust->TintFor(seed), Color(1, 0, 0, 1));
    dust->tints.clear();
    EXPECT_EQ(dust->TintFor(5), Color::White());
    scene->RunFrame(0.02f);
    scene->RunFrame(0.02f);
    EXPECT_GT(dust->LiveCount(), 0);
}

// Each grain's slot is carried from frame to frame by a small turn; over a grain's whole life,
// through frames of changing length, a restyle and a reshaped ring, every grain at rest stays
// where its orbit puts it.
TEST_F(PlanetDustTest, GrainsAtRestStayOnTheirOrbitsFrameAfterFrame) {
    ParticleSystem* ps = dust->System();
    auto expectOnSlots = [&](const char* when, int minResting) {
        SCOPED_TRACE(when);
        int resting = 0, off = 0;
        for (const Particle& p : ps->Particles()) {
            if (p.velocity.x != 0.0f || p.velocity.y != 0.0f) continue;
            ++resting;
            float sign = 0.0f;
            const Vec3 slot = dust->OrbitPoint(p.randomSeed, Time::GameTime(), sign);
            if (std::fabs(p.position.x - slot.x) > 1e-3f || std::fabs(p.position.y - slot.y) > 1e-3f ||
                p.position.z != sign * 3.2f)
                ++off;
        }
        EXPECT_GE(resting, minResting);
        EXPECT_EQ(off, 0) << "of " << resting << " grains at rest";
    };
    for (int i = 0; i < 1200; ++i) scene->RunFrame(i % 3 == 0 ? 0.0331f : 0.0167f);  // 27 s: every grain reborn
    EXPECT_GT(dust->LiveCount(), 1000);
    expectOnSlots("after 27 s", ps->ParticleCount() / 2);
    dust->Restyle(1.7f, {Color::White(), Color(1, 0, 0, 1), Color(0, 0, 1, 1)}, 6.0f);
    scene->RunFrame(0.02f);
    expectOnSlots("the frame after a restyle", ps->ParticleCount() / 2);
    // The grains of the lost line spring over to their new slots; the rest never moved.
    ring->lines.pop_back();
    for (int i = 0; i < 50; ++i) scene->RunFrame(0.02f);
    expectOnSlots("after a ring line went", 50);
}

TEST_F(PlanetDustTest, OutsideARunningMatchGrainsRelaxToTheirSlots) {
    scene->RunFrame(0.02f);
    // Push every grain off its slot, then let the spring pull them back.
    ParticleSystem* ps = dust->System();
    std::vector<Particle> grains(ps->Particles().begin(), ps->Particles().end());
    for (Particle& p : grains) p.velocity = Vec3(2.0f, 0.0f, 0.0f);
    ps->SetParticles(grains);
    scene->RunFrame(0.05f);
    scene->RunFrame(0.05f);
    EXPECT_GT(dust->Disturbed(), 0);
    EXPECT_EQ(dust->WakeCount(), 0);
    for (int i = 0; i < 200; ++i) scene->RunFrame(0.05f);
    EXPECT_LT(dust->Disturbed(), dust->LiveCount() / 50);
}

TEST_F(PlanetDustTest, DustNeverMovesTheGlobalGenerator) {
    Random::InitState(11);
    const RandomState before = Random::State();
    for (int i = 0; i < 30; ++i) scene->RunFrame(0.05f);
    EXPECT_EQ(Random::State(), before);
}

}  // namespace
