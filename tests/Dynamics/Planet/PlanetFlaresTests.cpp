// Planet flares on numbers: sparks per colour at each power, the flash size, the rate limit,
// the glow and its fading, the normal, tinted colours and cube flares.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Dynamics/Planet/PlanetFlares.h"
#include "Dynamics/Services/GameSounds.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/CombatVfx.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;

namespace {

// Drives PlanetFlares through Raise, TryRaise and the debris pool's popped event, then reads the
// results from the places a flare reaches: the spark emitter, the blast field's flashes, the
// renderer's property block, the sound service and the component's own records. Flares closer
// together than 1/30 s are refused, so the tests run a frame before each one they expect to land.
// The planet stays at the origin, which makes a flare's point also its offset from the centre.
class PlanetFlaresTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        planet = scene->CreateObject("Planet");
        renderer = planet->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(Material::Create(Shader::Find(Shader::Unlit), "PlanetSurface"));
        flares = planet->AddComponent<PlanetFlares>();
        scene->RunFrame(0.5f);  // past the first 1/30 s, the game clock running
    }
    void TearDown() override { scene.reset(); }
    // Sparks one flare of this power emits.
    int SparksOf(float power, std::optional<Color> tint = std::nullopt) {
        CombatVfx* vfx = CombatVfx::GetOrCreate();
        const int before = vfx->SparksEmitted();
        scene->RunFrame(0.05f);
        EXPECT_TRUE(flares->Raise({7.5f, 0, 0}, Vec3(0.0f), power, false, tint));
        return vfx->SparksEmitted() - before;
    }

    std::unique_ptr<Scene> scene;
    GameObject* planet = nullptr;
    MeshRenderer* renderer = nullptr;
    PlanetFlares* flares = nullptr;
};

TEST_F(PlanetFlaresTest, SparksPerColourAtThePowersThePartWorksThrough) {
    // Power is held to 0.4 to 2.5 and multiplied by 16, and the whole-number total is split over
    // five colours with the remainder dropped. For 0.9 that is 14.4, taken as 14, so 2 each and 10
    // emitted.
    EXPECT_EQ(flares->SparksPerColour(1.0f), 3);   // 16 -> 3 each, 15
    EXPECT_EQ(flares->SparksPerColour(0.9f), 2);   // 14 -> 2 each, 10
    EXPECT_EQ(flares->SparksPerColour(0.1f), 1);   // 6 (power 0.4) -> 1 each
    EXPECT_EQ(flares->SparksPerColour(2.5f), 8);   // 40 -> 8 each
    EXPECT_EQ(flares->SparksPerColour(10.0f), 8);  // clamped to 2.5
    EXPECT_EQ(SparksOf(1.0f), 15);
    EXPECT_EQ(SparksOf(0.9f), 10);
    EXPECT_EQ(SparksOf(0.1f), 5);
    EXPECT_EQ(SparksOf(2.5f), 40);
    // Only the four SparksOf calls count; asking SparksPerColour raises nothing.
    EXPECT_EQ(flares->FlareCount(), 4);
}

TEST_F(PlanetFlaresTest, FlashSizeAndGlowStrengthFollowThePower) {
    BlastField* field = BlastField::GetOrCreate();
    scene->RunFrame(0.05f);
    ASSERT_TRUE(flares->Raise({7.5f, 0, 0}, Vec3(0.0f), 0.2f, false, std::nullopt));
    // The factor fits 0.6 + 0.4 x power: 0.68 at 0.2. The flash uses the low power as given, while
    // the glow below lifts it to its floor of 0.3.
    EXPECT_NEAR(field->ActiveFlashes().back()->size, 2.6f * 0.68f, 1e-5f);
    EXPECT_NEAR(field->ActiveFlashes().back()->intensity, 6.0f, 1e-6f);
    EXPECT_NEAR(field->ActiveFlashes().back()->duration, 0.2f, 1e-6f);
    EXPECT_NEAR(flares->GlowPower(), 0.3f, 1e-6f);
    scene->RunFrame(0.05f);
    ASSERT_TRUE(flares->Raise({7.5f, 0, 0}, Vec3(0.0f), 3.0f, false, std::nullopt));
    // Power 3 counts as 2 for both: 0.6 + 0.4 x 2 = 1.4 for the flash, and a glow of 2.
    EXPECT_NEAR(field->ActiveFlashes().back()->size, 2.6f * 1.4f, 1e-5f);
    EXPECT_NEAR(flares->GlowPower(), 2.0f, 1e-6f);
    // Untinted: the warm flare colour, and white recorded as the tint.
    EXPECT_EQ(field->ActiveFlashes().back()->color, Color(1.0f, 0.9f, 0.55f, 1.0f));
    EXPECT_FALSE(flares->LastWasTinted());
    EXPECT_EQ(flares->LastTint(), Color::White());
}

TEST_F(PlanetFlaresTest, TheRateLimitDropsAFlareEntirely) {
    int events = 0;
    flares->OnFlare.Subscribe([&events](Vec3, Vec3, float) { ++events; });
    // TryRaise is static, so callers need no pointer to the planet's flares.
    ASSERT_TRUE(PlanetFlares::TryRaise({7.5f, 0, 0}, Vec3(0.0f), 1.0f, true));
    scene->RunFrame(0.02f);
    EXPECT_FALSE(PlanetFlares::TryRaise({0, 7.5f, 0}, Vec3(0.0f), 1.0f, true));  // 0.02 s later
    EXPECT_EQ(flares->FlareCount(), 1);
    EXPECT_EQ(flares->LastPoint(), Vec3(7.5f, 0, 0));  // no record of the dropped one
    scene->RunFrame(0.02f);
    // Accepted only because the refused flare did not restart the wait: measured from that one,
    // just 0.02 s have passed, less than the 1/30 s needed.
    EXPECT_TRUE(PlanetFlares::TryRaise({0, 7.5f, 0}, Vec3(0.0f), 1.0f, true));  // 0.04 s after the first
    EXPECT_EQ(flares->FlareCount(), 2);
    // Subscribers hear nothing of the refused flare.
    EXPECT_EQ(events, 2);
}

TEST_F(PlanetFlaresTest, TheGlowFadesOverItsSecondsAndEndsAtZero) {
    scene->RunFrame(0.05f);
    // The z of 3 is dropped before the normal is taken; otherwise the normal would tilt out of the
    // plane.
    ASSERT_TRUE(flares->Raise({0, 7.5f, 3.0f}, Vec3(0.0f), 1.0f, false, std::nullopt));
    EXPECT_EQ(flares->LastPoint(), Vec3(0, 7.5f, 0));  // flares lie in the plane
    EXPECT_EQ(flares->LastNormal(), Vec3(0, 1, 0));
    scene->RunFrame(0.1f);
    // 1 x (1 - 0.1 / 0.35), squared x 2.2 into the block.
    const float glow = 1.0f - 0.1f / 0.35f;
    EXPECT_NEAR(flares->CurrentGlow(), glow, 1e-4f);
    MaterialPropertyBlock block;
    renderer->GetPropertyBlock(block);
    EXPECT_NEAR(block.GetFloat("_FlareGlow"), glow * glow * 2.2f, 1e-4f);
    EXPECT_EQ(block.GetColor("_FlareColor"), Color(1.0f, 0.9f, 0.55f, 1.0f));
    EXPECT_NEAR(block.GetVector("_FlareDir").y, 1.0f, 1e-5f);
    for (int i = 0; i < 5; ++i) scene->RunFrame(0.06f);  // 0.4 s in all
    EXPECT_FLOAT_EQ(flares->CurrentGlow(), 0.0f);
    EXPECT_FLOAT_EQ(flares->GlowPower(), 0.0f);
    renderer->GetPropertyBlock(block);
    // The final zero has to reach the block as well, or the surface would keep the last glow it
    // was given.
    EXPECT_FLOAT_EQ(block.GetFloat("_FlareGlow"), 0.0f);
}

TEST_F(PlanetFlaresTest, AFlareAtTheCentrePointsUp) {
    scene->RunFrame(0.05f);
    // Point and centre coincide, so there is no direction to normalise and the normal falls back
    // to +y.
    ASSERT_TRUE(flares->Raise(Vec3(0.0f), Vec3(0.0f), 1.0f, false, std::nullopt));
    EXPECT_EQ(flares->LastNormal(), Vec3(0, 1, 0));
    // Every spark heads within 75 degrees of up.
    for (const Particle& p : CombatVfx::Instance()->Sparks()->Particles()) EXPECT_GT(p.velocity.y, 0.0f);
}

TEST_F(PlanetFlaresTest, TintedFlaresBlendFromTheLiftedTint) {
    const Color tint(0.5f, 0.25f, 0.0f, 1.0f);
    // Lifting scales the colour channels by one factor, here 1.75, so their ratio stays 2 to 1 and
    // a zero channel stays zero.
    const Color lifted = PlanetFlares::Lift(tint);  // m = 0.5: (0.875, 0.4375, 0, 1)
    EXPECT_NEAR(lifted.r, 0.875f, 1e-6f);
    EXPECT_NEAR(lifted.g, 0.4375f, 1e-6f);
    const Color first = PlanetFlares::SprayColour(0, tint);  // 60 % of the way to white
    // From 0.875 towards 1 gives 0.95, and blue goes from 0 to 0.6.
    EXPECT_NEAR(first.r, 0.875f + 0.125f * 0.6f, 1e-6f);
    EXPECT_NEAR(first.b, 0.6f, 1e-6f);
    EXPECT_EQ(PlanetFlares::SprayColour(1, tint), lifted);
    const Color last = PlanetFlares::SprayColour(4, tint);  // tint x 0.6
    // The last colour darkens the raw tint, not the lifted one: 0.5 x 0.6 = 0.3. Alpha is scaled
    // too.
    EXPECT_NEAR(last.r, 0.3f, 1e-6f);
    EXPECT_NEAR(last.a, 0.6f, 1e-6f);
    EXPECT_EQ(PlanetFlares::SprayColour(2, std::nullopt), PlanetFlares::Palette[2]);
    scene->RunFrame(0.05f);
    ASSERT_TRUE(flares->Raise({7.5f, 0, 0}, Vec3(0.0f), 1.0f, false, tint));
    EXPECT_TRUE(flares->LastWasTinted());
    // The record keeps the tint as passed in, while the glow takes the lifted colour.
    EXPECT_EQ(flares->LastTint(), tint);
    EXPECT_EQ(flares->GlowTint(), lifted);
}

TEST_F(PlanetFlaresTest, CubesPoppingNearTheCentreRaiseASilentTintedFlare) {
    DebrisPool* pool = scene->CreateObject("DebrisPool")->AddComponent<DebrisPool>();
    scene->RunFrame(0.05f);  // the flares hook the pool in their frame
    // A pop 4.5 from the centre is too far out, while 3.9 is near enough. No frame separates the
    // two, so the ignored pop must not use up the rate limit.
    pool->OnDebrisPopped.Raise({4.5f, 0, 0}, Color(1, 0, 0, 1));
    EXPECT_EQ(flares->FlareCount(), 0);
    pool->OnDebrisPopped.Raise({0, 3.9f, 0}, Color(1, 0, 0, 1));
    EXPECT_EQ(flares->FlareCount(), 1);
    EXPECT_TRUE(flares->LastWasTinted());
    EXPECT_EQ(flares->LastTint(), Color(1, 0, 0, 1));
    // Cube flares have a fixed power of 0.9, which means 10 sparks.
    EXPECT_NEAR(flares->LastPower(), 0.9f, 1e-6f);
}

// Records the cues asked for, standing in for the scene's sound player.
class HeardCues : public GameSounds {
public:
    bool PlayCue(SoundCue cue) override {
        cues.push_back(cue);
        return true;
    }
    std::vector<SoundCue> cues;
};

TEST_F(PlanetFlaresTest, OnlyAFlareThatAsksToBeHeardSoundsTheImpact) {
    // Declared before the scope that points to it, so it is destroyed after that scope has ended.
    HeardCues heard;
    Service<GameSounds>::Scope sounds(&heard);

    scene->RunFrame(0.05f);
    EXPECT_TRUE(flares->Raise({7.5f, 0, 0}, Vec3(0.0f), 1.0f, false, std::nullopt));
    EXPECT_TRUE(heard.cues.empty()) << "a flare raised without sound stays silent";

    scene->RunFrame(0.05f);
    EXPECT_TRUE(flares->Raise({7.5f, 0, 0}, Vec3(0.0f), 1.0f, true, std::nullopt));
    EXPECT_EQ(heard.cues, std::vector<SoundCue>{SoundCue::Impact});

    scene->RunFrame(0.01f);
    EXPECT_FALSE(flares->Raise({7.5f, 0, 0}, Vec3(0.0f), 1.0f, true, std::nullopt));
    EXPECT_EQ(heard.cues.size(), 1u) << "a rate-limited flare is dropped, sound and all";

    // A cube popping near the centre flares without a sound.
    DebrisPool* pool = scene->CreateObject("DebrisPool")->AddComponent<DebrisPool>();
    // This frame does two jobs: the flares hook the new pool, and the rate limit from the last
    // flare runs out.
    scene->RunFrame(0.05f);
    pool->OnDebrisPopped.Raise({0, 3.9f, 0}, Color(1, 0, 0, 1));
    // Two direct flares and the cube's make three; the refused one is not counted.
    EXPECT_EQ(flares->FlareCount(), 3);
    EXPECT_EQ(heard.cues.size(), 1u);
}

TEST_F(PlanetFlaresTest, FlaresNeverMoveTheGlobalGenerator) {
    Random::InitState(5);
    const RandomState before = Random::State();
    for (int i = 0; i < 10; ++i) {
        // Frames of 0.05 s let all ten flares through the rate limit, so each one really picks its
        // sparks before the state is compared.
        scene->RunFrame(0.05f);
        flares->Raise({7.5f, 0, 0}, Vec3(0.0f), 1.5f, true, std::nullopt);
    }
    EXPECT_EQ(Random::State(), before);
}

}  // namespace
