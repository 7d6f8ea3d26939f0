// The planet ring on numbers: its reach, the meshes and depths, disturbances by ships, shots
// and blasts, knocked motes and their timings, segments blacking out and recovering, Reshape.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Planet/PlanetDust.h"
#include "Dynamics/Planet/PlanetRing.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/BlastSpec.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ProjectileSpec.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Net/NetAuthority.h"
#include "Support/ShipFactory.h"
#include "Support/StagedMatch.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Core::MatchState;
using Tessaron::VoxelSystem::ShipVoxelBody;

namespace {

class PlanetRingTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        planet = scene->CreateObject("Planet");
        planet->transform().SetLocalScale(Vec3(15.0f));
        ring = planet->AddComponent<PlanetRing>();
    }
    void TearDown() override {
        scene.reset();
        Tessaron::Net::NetAuthority::ResetStatics();
    }
    // A mote set free at a known place: the mote's own position, for a test to push from.
    Vec3 MoteAt(int i) {
        Vec3 p;
        float fade;
        bool free;
        EXPECT_TRUE(ring->TryGetMote(i, p, fade, free));
        return p;
    }

    std::unique_ptr<Scene> scene;
    GameObject* planet = nullptr;
    PlanetRing* ring = nullptr;
};

TEST_F(PlanetRingTest, BuildsItsMeshesFromTheDefaultLines) {
    EXPECT_FLOAT_EQ(ring->Reach(), 8.0f);
    EXPECT_EQ(ring->LineCount(), 7);
    EXPECT_EQ(ring->SegmentCount(), 7 * 96);
    EXPECT_EQ(ring->MoteCapacity(), 24);
    ASSERT_NE(ring->LineMesh(), nullptr);
    EXPECT_EQ(ring->LineMesh()->VertexCount(), 7 * 384);
    EXPECT_EQ(ring->LineMesh()->Triangles(0).size(), 7u * 576u);
    EXPECT_NE(planet->GetComponent<PlanetDust>(), nullptr);
    // The children draw in world units whatever the planet's scale.
    ASSERT_NE(ring->Renderer(), nullptr);
    EXPECT_EQ(ring->Renderer()->gameObject().Name(), "RingLines");
    EXPECT_NEAR(ring->Renderer()->transform().LossyScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(ring->MoteRenderer()->gameObject().Name(), "RingMotes");
    EXPECT_EQ(ring->RingMaterial()->Name(), "NeonRing_Runtime");
    // Far half at 3.2, near half at -3.2; dash coordinates and the second uv set as the shader reads them.
    const Mesh& m = *ring->LineMesh();
    for (int j = 0; j < 96; ++j) {
        const float mid = 2.0f * Mathf::PI * (static_cast<float>(j) + 0.5f) / 96.0f;
        EXPECT_FLOAT_EQ(m.Vertices()[static_cast<size_t>(j) * 4].z, std::sin(mid) > 0.0f ? 3.2f : -3.2f);
    }
    const size_t line2 = 1 * 384;  // 7 dashes, fill 0.9, drift 0.05
    EXPECT_NEAR(m.Uv(0)[line2 + 8].x, 7.0f * 2.0f / 96.0f, 1e-6f);
    EXPECT_EQ(m.Uv(0)[line2 + 1].y, 1.0f);
    EXPECT_EQ(m.Uv(1)[line2], Vec2(0.9f, 0.05f));
    EXPECT_EQ(m.Uv(1)[0], Vec2(1.0f, 0.0f));  // solid line: fill 1
    // Ellipse points.
    const Vec2 p = PlanetRing::EllipsePoint(4.6f, 0.3f, 22.0f, 0.0f);
    EXPECT_NEAR(p.x, 4.6f * std::cos(22.0f * Mathf::Deg2Rad), 1e-5f);
    EXPECT_NEAR(p.y, 4.6f * std::sin(22.0f * Mathf::Deg2Rad), 1e-5f);
    EXPECT_TRUE(PlanetRing::IsFarSide(1.0f));
    EXPECT_FALSE(PlanetRing::IsFarSide(-1.0f));
}

TEST_F(PlanetRingTest, ShipsWithinReachAndSlackDisturbWhileAMatchRuns) {
    Tessaron::Testing::StagedMatch staged;
    Tessaron::Testing::StagedMatch* match = &staged;
    ShipVoxelBody* ship = Tessaron::Testing::MakeShip(*scene, {"HHH", "HCH", "HRH"}, {"Ship", Vec3(0, 40, 0), {}});
    match->SetShip(0, ship);
    auto place = [&](float distance) {
        const Vec3 com = ship->Body()->WorldCenterOfMass();
        ship->Body()->SetPosition(ship->Body()->Position() - com + Vec3(distance, 0.0f, 0.0f));
        ship->Body()->SetLinearVelocity(Vec3(0.0f));
    };
    // One round line of radius 8 (reach 8): a ship at 9.7 is in reach with its slack of 1.8 and
    // blacks out the segments 1.7 away; at 9.9 it is out of reach.
    ring->Reshape({{8.0f, Color::White(), 0, 1, 0, false}}, 1.0f, 1.0f, 1.0f);
    ASSERT_FLOAT_EQ(ring->Reach(), 8.0f);
    match->SetState(MatchState::Setup);
    place(9.7f);
    scene->RunFixedStep();
    EXPECT_EQ(ring->Disturbances(), 0);  // no running match
    match->SetState(MatchState::Running);
    place(9.9f);
    scene->RunFixedStep();
    EXPECT_EQ(ring->Disturbances(), 0);
    place(9.7f);
    scene->RunFixedStep();
    EXPECT_EQ(ring->Disturbances(), 1);
    int dark = 0;
    for (int j = 0; j < 96; ++j) dark += ring->SegmentFade(0, j) < 1.0f ? 1 : 0;
    EXPECT_GE(dark, 1);
    // A destroyed ship is passed over.
    ship->Kill();
    const int after = ring->Disturbances();
    scene->RunFixedStep();
    EXPECT_EQ(ring->Disturbances(), after);
}

TEST_F(PlanetRingTest, AKnockedMoteDriftsFadesAndReturns) {
    const Vec3 mote = MoteAt(0);
    int raised = 0, count = 0;
    ring->OnDisturbed.Subscribe([&](Vec3, int n) {
        ++raised;
        count += n;
    });
    // A ship 1 unit to the mote's -x, moving at (10, 0).
    const float t0 = Time::GameTime();
    const int knocked = ring->Disturb(mote - Vec3(1, 0, 0), 1.01f, {10, 0, 0});
    EXPECT_GE(knocked, 1);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(count, knocked);
    Vec3 p;
    float fade;
    bool free;
    ASSERT_TRUE(ring->TryGetMote(0, p, fade, free));
    EXPECT_TRUE(free);
    // Loose motes lie in front.
    EXPECT_FLOAT_EQ(ring->MoteMesh()->Vertices()[0].z, -3.2f);
    scene->RunFrame(0.02f);
    ASSERT_TRUE(ring->TryGetMote(0, p, fade, free));
    // Velocity (10, 0) x 0.25 + (1, 0) x 1.6 = (4.1, 0): moved 0.082 in one 0.02 s frame.
    EXPECT_NEAR(p.x - mote.x, 4.1f * 0.02f, 1e-4f);
    EXPECT_NEAR(p.y - mote.y, 0.0f, 1e-5f);
    EXPECT_LT(ring->RidingMotes(), 24);
    // Faded out after 1.4 s; no longer loose, not yet riding.
    for (int i = 0; i < 70; ++i) scene->RunFrame(0.02f);
    ASSERT_TRUE(ring->TryGetMote(0, p, fade, free));
    EXPECT_FLOAT_EQ(fade, 0.0f);
    EXPECT_TRUE(free);
    // Rides again once 6.4 s have passed since the hit, then fades in over 0.8 s.
    while (Time::GameTime() - t0 < 6.38f) scene->RunFrame(0.02f);
    ASSERT_TRUE(ring->TryGetMote(0, p, fade, free));
    EXPECT_TRUE(free);
    scene->RunFrame(0.04f);
    ASSERT_TRUE(ring->TryGetMote(0, p, fade, free));
    EXPECT_FALSE(free);
    // Just returned (fade below 0.5): it cannot be knocked loose again.
    EXPECT_EQ(ring->Disturb(p, 0.01f, Vec3(0.0f)), 0);
    for (int i = 0; i < 41; ++i) scene->RunFrame(0.02f);
    ASSERT_TRUE(ring->TryGetMote(0, p, fade, free));
    EXPECT_FLOAT_EQ(fade, 1.0f);
    EXPECT_FALSE(free);
}

TEST_F(PlanetRingTest, AKnockedSegmentStaysDarkThenFadesBack) {
    // A point on the first line, far from any mote's reach in a tiny radius.
    const Vec3 at = planet->transform().Position() + Vec3(PlanetRing::EllipsePoint(4.6f, 0.3f, 22.0f, 0.3f), 0.0f);
    int raised = 0;
    ring->OnDisturbed.Subscribe([&](Vec3, int) { ++raised; });
    for (int i = 0; i < ring->MoteCapacity(); ++i) ASSERT_GT(glm::length(MoteAt(i) - at), 0.2f);
    EXPECT_EQ(ring->Disturb(at, 0.2f, Vec3(0.0f)), 0);
    EXPECT_EQ(ring->Disturbances(), 1);  // counted, not raised
    EXPECT_EQ(raised, 0);
    int dark = 0;
    for (int j = 0; j < 96; ++j)
        if (ring->SegmentFade(0, j) < 1.0f) ++dark;
    EXPECT_GE(dark, 1);
    scene->RunFrame(0.02f);
    EXPECT_EQ(ring->DisruptedSegments(), dark);
    // Dark for 0.5 s ...
    for (int i = 0; i < 24; ++i) scene->RunFrame(0.02f);  // 0.5 s in all
    for (int j = 0; j < 96; ++j) EXPECT_LE(ring->SegmentFade(0, j) < 1.0f ? ring->SegmentFade(0, j) : 0.0f, 0.02f / 2.2f + 1e-5f);
    // ... and fully back 2.2 s later.
    for (int i = 0; i < 109; ++i) scene->RunFrame(0.02f);
    EXPECT_GT(ring->DisruptedSegments(), 0);
    for (int i = 0; i < 3; ++i) scene->RunFrame(0.02f);
    EXPECT_EQ(ring->DisruptedSegments(), 0);
    // Its vertex colours carry the fade in alpha: back to the base colour.
    EXPECT_EQ(ring->LineMesh()->Colors()[0], PlanetRing::DefaultLines()[0].colour);
    // A disturbance that catches nothing changes nothing.
    EXPECT_EQ(ring->Disturb({100, 100, 0}, 0.5f, Vec3(0.0f)), 0);
    EXPECT_EQ(ring->Disturbances(), 1);
}

TEST_F(PlanetRingTest, ShotsAndBlastsInReachDisturb) {
    ProjectilePool* pool = ProjectilePool::GetOrCreate();
    BlastField* field = BlastField::GetOrCreate();
    ProjectileSpec spec;
    spec.damage = 1.0f;
    spec.lifetime = 10.0f;
    spec.radius = 0.12f;
    const Vec3 mote = MoteAt(3);
    pool->Fire(nullptr, mote, Vec3(0.0f, 0.001f, 0.0f), spec);
    scene->RunFixedStep();
    EXPECT_GE(ring->Disturbances(), 1);
    const int before = ring->Disturbances();
    // A blast of radius 0 and flash size 10 reaches 3.
    field->Detonate(MoteAt(5), BlastSpec::Burst(Color::White(), 10.0f, 1.0f, 0.2f, 0, 0));
    EXPECT_GT(ring->Disturbances(), before);
}

TEST_F(PlanetRingTest, ReshapeTakesNewLinesAndClampsTheFlattening) {
    ring->Reshape({}, 0.5f, 0.5f, 2.0f);
    EXPECT_EQ(ring->LineCount(), 7);  // an empty list keeps the old ring
    std::vector<PlanetRing::RingLine> lines = {{10.0f, Color::White(), 0, 1, 0, false}, {12.0f, Color::White(), 9, 0.85f, 0.05f, true}};
    ring->Reshape(lines, 0.0f, 2.0f, 2.0f);
    EXPECT_EQ(ring->LineCount(), 2);
    EXPECT_FLOAT_EQ(ring->Flatten(), 0.05f);
    EXPECT_FLOAT_EQ(ring->SecondaryFlatten(), 1.0f);
    EXPECT_FLOAT_EQ(ring->Reach(), 12.0f);
    EXPECT_EQ(ring->SegmentCount(), 192);
    EXPECT_EQ(ring->LineMesh()->VertexCount(), 2 * 384);
    EXPECT_EQ(ring->Renderer()->gameObject().GetComponent<MeshFilter>()->SharedMesh(), ring->LineMesh());
    // Mote speeds were 0.05..0.14 (negative for odd ones) before the scale of 2.
    Vec3 a;
    float fade;
    bool free;
    ring->TryGetMote(1, a, fade, free);
    EXPECT_FALSE(ring->TryGetMote(24, a, fade, free));
    EXPECT_FALSE(ring->TryGetMote(-1, a, fade, free));
    // The standard planet's look: lines at about 10.9, 13.7, 16.5, 17.3 and 19.5.
    const PlanetBody::Look look = PlanetBody::LookFor(PlanetCatalog::Standard());
    const auto rings = look.Rings(7.5f);
    ASSERT_EQ(rings.size(), 5u);
    const float radii[5] = {10.875f, 13.678125f, 16.48125f, 17.34375f, 19.5f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(rings[static_cast<size_t>(i)].radius, radii[i], 1e-4f);
    EXPECT_FLOAT_EQ(rings[1].dashes, 9.0f);
    EXPECT_FLOAT_EQ(rings[3].dashes, 40.0f);
    EXPECT_TRUE(rings[4].secondary);
    EXPECT_FALSE(rings[3].secondary);
    EXPECT_EQ(rings[3].colour, look.ringColours[0]);
}

TEST_F(PlanetRingTest, RestoreAndConfigurationClampTheirValues) {
    ring->Configure(0.0f, -1.0f);
    EXPECT_FLOAT_EQ(ring->MoteFadeSeconds(), 0.01f);
    EXPECT_FLOAT_EQ(ring->MoteReturnSeconds(), 0.0f);
    ring->ConfigureRecovery(-1.0f, 0.0f);
    EXPECT_FLOAT_EQ(ring->RingRecoverDelay(), 0.0f);
    EXPECT_FLOAT_EQ(ring->RingRecoverSeconds(), 0.01f);
    ring->Disturb(MoteAt(2), 3.0f, Vec3(0.0f));
    EXPECT_GT(ring->LooseMotes(), 0);
    ring->Restore();
    EXPECT_EQ(ring->LooseMotes(), 0);
    EXPECT_EQ(ring->RidingMotes(), 24);
}

}  // namespace
