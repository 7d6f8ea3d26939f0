// The planet body's effects: the neutron star's jets and the volcanic world's embers as Apply
// makes, places and switches them, the ring and dust reach, and the atmosphere's heat trail.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetAtmosphere.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Planet/PlanetDust.h"
#include "Dynamics/Planet/PlanetRing.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/ParticleSystem.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using A = PlanetArchetype;

namespace {

// Checks what PlanetBody's Apply builds and changes on a planet in an otherwise empty scene. Each
// test applies a type or drives a component, then reads back objects, materials and particle
// counts, running frames only where spin or emission needs time to pass. Jets and embers survive a
// change of type: they are switched off and keep the same pointers. The raw pointers refer to
// objects in the scene, so none may be used once TearDown has reset it.
class PlanetEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        planet = scene->CreateObject("Planet");
        // Off the origin, so an effect left at the world origin cannot pass the position checks by
        // chance.
        planet->transform().SetPosition({3, -2, 0});
        planet->AddComponent<GravityWell>();
        body = planet->AddComponent<PlanetBody>();
    }
    void TearDown() override { scene.reset(); }
    std::unique_ptr<Scene> scene;
    GameObject* planet = nullptr;
    PlanetBody* body = nullptr;
};

TEST_F(PlanetEffectsTest, ANeutronStarGetsItsJetsAndKeepsThemForLater) {
    EXPECT_EQ(body->JetPivot(), nullptr);
    body->Apply(PlanetType(A::NeutronStar, 1, 5));
    const float r = body->Radius();
    EXPECT_NEAR(r, 1.25f, 1e-5f);
    GameObject* pivot = body->JetPivot();
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(pivot->Name(), "NeutronJets");
    EXPECT_EQ(pivot->transform().Parent(), nullptr);  // the planet's scale does not reach it
    EXPECT_TRUE(pivot->ActiveSelf());
    for (int i = 0; i < 2; ++i) {
        ParticleSystem* jet = body->Jet(i);
        ASSERT_NE(jet, nullptr);
        EXPECT_EQ(jet->gameObject().Name(), i == 0 ? "JetNorth" : "JetSouth");
        // Each jet starts at 0.9 of the radius, just inside the surface: 0.9 x 1.25 = 1.125.
        EXPECT_NEAR(jet->transform().LocalPosition().y, (i == 0 ? 1.125f : -1.125f), 1e-5f);
        // Local space makes particles already in flight turn with the spinning pivot.
        EXPECT_EQ(jet->simulationSpace, ParticleSpace::Local);
        EXPECT_EQ(jet->MaxParticles(), 300);
        EXPECT_FLOAT_EQ(jet->emissionRate, 160.0f);
        EXPECT_EQ(jet->shape.type, ParticleShape::Cone);
        EXPECT_TRUE(jet->IsPlaying());
        // Each cone heads away from the planet along +y or -y.
        EXPECT_NEAR(jet->transform().Forward().y, i == 0 ? 1.0f : -1.0f, 1e-5f);
    }
    EXPECT_EQ(body->SparkMaterial()->Name(), "PlanetFx_Runtime");
    for (int i = 0; i < 10; ++i) scene->RunFrame(0.05f);
    // Ten frames make 0.5 s, so 160 a second emits about 80; the bound of 40 leaves room for
    // particles that have already died.
    EXPECT_GT(body->Jet(0)->ParticleCount(), 40);
    EXPECT_NEAR(body->JetSpin(), 0.5f * 150.0f, 1e-3f);
    // With no parent to carry it, the pivot has to be put at the planet's position.
    EXPECT_EQ(pivot->transform().Position(), planet->transform().Position());
    // The ring reaches 3.4 x 1.25 = 4.25: VisualReach 4.85 once the planet carries a ring.
    planet->AddComponent<PlanetRing>();
    // The ring was added after the first Apply, so the type is applied again to give it the
    // neutron star's lines. VisualReach then adds 0.6 to the ring's 4.25.
    body->Apply(PlanetType(A::NeutronStar, 1, 5));
    EXPECT_NEAR(PlanetBody::VisualReach(), 4.85f, 1e-4f);
    // A terrestrial world switches the jets off but keeps them.
    body->Apply(PlanetCatalog::Standard());
    EXPECT_EQ(body->JetPivot(), pivot);
    EXPECT_FALSE(pivot->ActiveSelf());
    // The standard planet's outermost line lies at 19.5, and the same 0.6 gives 20.1.
    EXPECT_NEAR(PlanetBody::VisualReach(), 20.1f, 1e-4f);
}

TEST_F(PlanetEffectsTest, AVolcanicWorldGetsEmbersReplayedAtEachApply) {
    body->Apply(PlanetType(A::Volcanic, 5, 5));
    ParticleSystem* embers = body->Embers();
    ASSERT_NE(embers, nullptr);
    EXPECT_EQ(embers->gameObject().Name(), "VolcanicEmbers");
    EXPECT_EQ(embers->simulationSpace, ParticleSpace::World);
    EXPECT_EQ(embers->MaxParticles(), 220);
    EXPECT_EQ(embers->shape.type, ParticleShape::Sphere);
    // Emission from the shell alone, not the volume inside it, is what lets the distance check
    // below expect exactly one radius.
    EXPECT_TRUE(embers->shape.shell);
    EXPECT_FLOAT_EQ(embers->shape.radius, body->Radius());
    EXPECT_TRUE(embers->noise.enabled);
    for (int i = 0; i < 20; ++i) scene->RunFrame(0.05f);
    EXPECT_GT(embers->ParticleCount(), 20);
    // Embers start on the planet's surface.
    body->Apply(PlanetType(A::Volcanic, 8, 5));
    EXPECT_EQ(embers->ParticleCount(), 0);  // cleared
    EXPECT_TRUE(embers->IsPlaying());
    EXPECT_FLOAT_EQ(embers->shape.radius, body->Radius());
    // No frame runs between this burst and the loop, so the positions read are still the spawn
    // points. They are in world space, hence the subtraction of the planet's position.
    embers->Emit(30);
    for (const Particle& p : embers->Particles())
        EXPECT_NEAR(glm::length(p.position - planet->transform().Position()), body->Radius(), 1e-3f);
    body->Apply(PlanetCatalog::Standard());
    EXPECT_FALSE(embers->gameObject().ActiveSelf());
    EXPECT_EQ(body->Embers(), embers);
}

TEST_F(PlanetEffectsTest, ApplyReshapesTheRingAndRestylesTheDust) {
    auto* ring = planet->AddComponent<PlanetRing>();
    // The test never adds dust itself: adding the ring brings it along.
    auto* dust = planet->GetComponent<PlanetDust>();
    body->Apply(PlanetType(A::GasGiant, 10, 3));  // teal
    const float r = body->Radius();
    const auto look = PlanetBody::LookFor(PlanetType(A::GasGiant, 10, 3));
    EXPECT_EQ(ring->LineCount(), 5);
    // Both arguments come to ringOuter x r, the second by way of the inner radius plus the full
    // width, so they differ by rounding at most.
    EXPECT_NEAR(ring->Reach(), std::max(look.ringOuter * r, look.ringInner * r + (look.ringOuter - look.ringInner) * r), 1e-3f);
    EXPECT_NEAR(ring->Flatten(), 0.22f, 1e-6f);
    EXPECT_NEAR(ring->SecondaryFlatten(), 0.22f * 0.85f, 1e-6f);
    EXPECT_NEAR(dust->OrbitSpeed(), 0.14f * 0.35f, 1e-6f);
    EXPECT_NEAR(dust->InnerRadius(), r * 1.25f, 1e-5f);
    EXPECT_EQ(dust->tints, look.dustTints);
}

TEST_F(PlanetEffectsTest, TheHeatTrailEmitsByHeatAndSpeedFromItsOwnGenerator) {
    body->Apply(PlanetCatalog::Standard());
    auto* air = planet->GetComponent<PlanetAtmosphere>();
    ASSERT_NE(air, nullptr);
    // The trail's particle system is made on first use, by EmitTrail.
    EXPECT_EQ(air->Trail(), nullptr);
    // A known state to compare with afterwards: one draw from the global generator by the trail
    // would change it.
    Random::InitState(3);
    const RandomState before = Random::State();
    air->EmitTrail({0, 9, 0}, {6, 0, 0}, 1.0f);  // ceil(1 x 4 x 1) = 4
    ASSERT_NE(air->Trail(), nullptr);
    EXPECT_EQ(air->Trail()->ParticleCount(), 4);
    // At rest the speed factor is still 0.3, and 0.6 rounds up to one particle. Only the zero heat
    // of the next call brings the count to none.
    air->EmitTrail({0, 9, 0}, {0, 0, 0}, 0.5f);  // ceil(0.5 x 4 x 0.3) = 1
    EXPECT_EQ(air->Trail()->ParticleCount(), 5);
    air->EmitTrail({0, 9, 0}, {0, 0, 0}, 0.0f);  // none
    EXPECT_EQ(air->Trail()->ParticleCount(), 5);
    EXPECT_EQ(Random::State(), before);
    EXPECT_EQ(air->Trail()->gameObject().Name(), "AtmosphereHeatTrail");
    EXPECT_EQ(air->Trail()->MaxParticles(), 600);
    EXPECT_EQ(air->Trail()->GetMaterial()->Name(), "HeatTrail_Runtime");
    for (const Particle& p : air->Trail()->Particles()) {
        // The point was given at z = 0; the trail shifts it to the near side. Distance is
        // therefore measured in x and y alone.
        EXPECT_NEAR(p.position.z, -0.2f, 1e-6f);
        EXPECT_LE(glm::length(Vec2(p.position) - Vec2(0, 9)), 0.25f + 1e-5f);
        EXPECT_GE(p.startLifetime, 0.35f - 1e-6f);
        EXPECT_LE(p.startLifetime, 0.7f + 1e-6f);
    }
    // Configuring for a new planet clears the trail.
    air->Configure(PlanetCatalog::Standard());
    EXPECT_EQ(air->Trail()->ParticleCount(), 0);
}

}  // namespace
