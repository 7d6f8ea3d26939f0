/*
 * Checks how applying a planet type spreads over a whole planet: object scale, gravity well,
 * atmosphere, halo, visual reach and material colours, and how a ripple ages on the surface. Apply
 * is called repeatedly on one body, so values from an earlier type must be overwritten, while the
 * atmosphere and the material copies are reused. The reach and the instance are read through
 * static calls, so the tests also check that they reset when the planet or the scene goes. Ripple
 * state is read back from the surface renderer's property block, where the shader would find it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetAtmosphere.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Planet/PlanetShader.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using A = PlanetArchetype;

namespace {

// The planet as a scene sets it up: the well, the sphere with the scene's surface material,
// and the halo child the body looks for.
class PlanetBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        planetObject = scene->CreateObject("Planet");
        // Off the origin, so code that mixes up world positions and offsets from the centre gives
        // wrong numbers below.
        planetObject->transform().SetPosition(Vec3(3, -2, 0));
        well = planetObject->AddComponent<GravityWell>();
        // Planet and halo share this mesh, so the halo's local scale is directly the ratio of the
        // air's outer radius to the planet's.
        Mesh* sphere = MakePlanetSphereMesh(8, 16);
        planetObject->AddComponent<MeshFilter>()->SetSharedMesh(sphere);
        sceneSurface = Material::Create(RegisterPlanetShader(), "Planet");
        planetObject->AddComponent<MeshRenderer>()->SetSharedMaterial(sceneSurface);
        haloObject = scene->CreateObject("AtmosphereHalo");
        haloObject->transform().SetParent(&planetObject->transform(), false);
        haloObject->AddComponent<MeshFilter>()->SetSharedMesh(sphere);
        sceneHalo = Material::Create(RegisterPlanetHaloShader(), "Halo");
        haloObject->AddComponent<MeshRenderer>()->SetSharedMaterial(sceneHalo);
        // Attached last, when the surface renderer and the halo child are already in place.
        body = PlanetBody::AttachTo(well);
    }
    void TearDown() override {
        // The scene goes first, so its renderers are gone before the assets they use are cleared.
        scene.reset();
        Assets::Clear();
    }
    // The fallback of -99 differs from the -1 the body writes when no ripple plays, so a property
    // that was never set fails the checks instead of passing as idle.
    float RippleAge() const { return body->SurfaceRenderer()->PropertyBlock().GetFloat("_RippleAge", -99.0f); }

    std::unique_ptr<Scene> scene;
    GameObject* planetObject = nullptr;
    GameObject* haloObject = nullptr;
    GravityWell* well = nullptr;
    PlanetBody* body = nullptr;
    Material* sceneSurface = nullptr;
    Material* sceneHalo = nullptr;
};

TEST_F(PlanetBodyTest, StartsAsTheStandardPlanetAndAttachesOnce) {
    EXPECT_EQ(PlanetBody::Instance(), body);
    EXPECT_EQ(body->Type(), PlanetCatalog::Standard());
    // The reach before any Apply; applying this same standard type raises it to 9.75.
    EXPECT_FLOAT_EQ(PlanetBody::VisualReach(), 9.0f);
    EXPECT_EQ(PlanetBody::AttachTo(well), body);
    EXPECT_EQ(PlanetBody::AttachTo(nullptr), nullptr);
    EXPECT_EQ(body->HaloRenderer(), haloObject->GetComponent<MeshRenderer>());
    // The instance must be dropped with the planet itself, while the scene is still alive.
    Object::DestroyImmediate(planetObject);
    EXPECT_EQ(PlanetBody::Instance(), nullptr);
}

TEST_F(PlanetBodyTest, StandardPlanetSetsScaleWellAirHaloAndReach) {
    body->Apply(PlanetCatalog::Standard());
    // The scale is the planet's diameter, 2 x 7.5.
    EXPECT_EQ(planetObject->transform().LocalScale(), Vec3(15.0f));
    EXPECT_FLOAT_EQ(well->gravitationalConstant, 10.0f);
    EXPECT_FLOAT_EQ(well->mass, 45.0f);
    EXPECT_FLOAT_EQ(well->SurfaceRadius(), 7.5f);
    EXPECT_NEAR(glm::length(well->AccelerationAt(Vec3(3, -2, 0) + Vec3(7.5f, 0, 0))), 8.0f, 1e-4f);
    auto* air = planetObject->GetComponent<PlanetAtmosphere>();
    ASSERT_NE(air, nullptr);
    EXPECT_FLOAT_EQ(air->SurfaceRadius(), 7.5f);
    EXPECT_NEAR(air->Thickness(), 1.65f, 1e-5f);
    EXPECT_FALSE(air->Dense());
    // 1 + 1.65 / 7.5 = 1.22. Being a child, the halo multiplies this by the planet's scale: 15 x
    // 1.22 = 18.3 across, which is the air's outer radius of 9.15.
    EXPECT_NEAR(haloObject->transform().LocalScale().x, 1.22f, 1e-5f);
    // The halo's radius plus a margin: 7.5 x 1.22 + 0.6 = 9.75.
    EXPECT_NEAR(PlanetBody::VisualReach(), 9.75f, 1e-4f);
    EXPECT_FALSE(body->Reflects());
    // Applying again reuses the one atmosphere.
    body->Apply(PlanetType(A::GasGiant, 10, 3));
    EXPECT_EQ(planetObject->GetComponent<PlanetAtmosphere>(), air);
    EXPECT_TRUE(air->Dense());
    EXPECT_NEAR(air->Thickness(), 4.9f, 1e-5f);
    EXPECT_EQ(air->heatColour, Color(1.0f, 0.7f, 0.35f, 1.0f));
}

TEST_F(PlanetBodyTest, PlanetKindsTableOfScaleHaloAndReach) {
    struct Row {
        PlanetType type;
        float radius, halo, reach;
        bool reflects;
    };
    // The halo is 1 + thickness / radius and the reach is radius x halo + 0.6. For the gas giant,
    // 4.9 / 14 gives 1.35, and 14 x 1.35 + 0.6 = 19.5.
    const Row rows[] = {
        // A neutron star's air is 1.2 thick whatever its size.
        {PlanetType(A::NeutronStar, 1, 9), 1.25f, 1.96f, 1.25f * 1.96f + 0.6f, false},
        // Terrestrial of size 4: 0.22 x 6.2 is under 1.5, so the air is 1.5 thick.
        {PlanetType(A::Terrestrial, 4, 4), 6.2f, 1.5f / 6.2f + 1.0f, 6.2f + 1.5f + 0.6f, false},
        {PlanetType(A::GasGiant, 10, 3), 14.0f, 1.35f, 14.0f * 1.35f + 0.6f, false},
        {PlanetType(A::Reflective, 5, 6), 7.5f, 1.22f, 9.75f, true},
    };
    // The rows run on one body without a reset, so anything Apply failed to rewrite would show up
    // in the next row.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type.Badge());
        body->Apply(r.type);
        EXPECT_FLOAT_EQ(body->Radius(), r.radius);
        EXPECT_EQ(body->Reflects(), r.reflects);
        EXPECT_NEAR(planetObject->transform().LocalScale().y, 2.0f * r.radius, 1e-5f);
        EXPECT_NEAR(well->GravitationalParameter(), r.type.GravitationalParameter(), 1e-3f);
        EXPECT_FLOAT_EQ(well->SurfaceRadius(), r.radius);
        EXPECT_NEAR(haloObject->transform().LocalScale().z, r.halo, 1e-5f);
        EXPECT_NEAR(PlanetBody::VisualReach(), r.reach, 1e-4f);
    }
}

// Looks are written to copies made from the scene's materials, and the renderers are switched to
// those copies. Later types rewrite the same copies, and destroying the body destroys them but not
// the originals.
TEST_F(PlanetBodyTest, LooksGoOnTheRoundsOwnMaterialCopies) {
    body->Apply(PlanetType(A::Volcanic, 3, 7));
    Material* surface = body->SurfaceMaterial();
    Material* halo = body->HaloMaterial();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(halo, nullptr);
    EXPECT_EQ(surface->Name(), "Planet_Round");
    EXPECT_EQ(halo->Name(), "Halo_Round");
    EXPECT_EQ(planetObject->GetComponent<MeshRenderer>()->SharedMaterial(), surface);
    EXPECT_EQ(haloObject->GetComponent<MeshRenderer>()->SharedMaterial(), halo);
    EXPECT_FLOAT_EQ(surface->GetFloat("_Style"), 4.0f);
    EXPECT_FLOAT_EQ(surface->GetFloat("_EmissionStrength"), 4.5f);
    EXPECT_EQ(surface->GetColor("_EmissionColor"), Color(1, 0.38f, 0.06f, 1));
    EXPECT_EQ(halo->GetColor("_Color"), Color(1, 0.35f, 0.08f, 1));
    EXPECT_FLOAT_EQ(halo->GetFloat("_Intensity"), 1.1f);
    // The scene's own materials are left as they were.
    EXPECT_FLOAT_EQ(sceneSurface->GetFloat("_Style"), 0.0f);

    // Gas giants: teal when size + density is odd, amber when even; one copy for all rounds.
    body->Apply(PlanetType(A::GasGiant, 10, 3));
    // The same pointer as for the volcanic planet: the copy is repainted, not replaced.
    EXPECT_EQ(body->SurfaceMaterial(), surface);
    EXPECT_EQ(surface->GetColor("_TerrainLow"), Color(0.05f, 0.3f, 0.38f, 1));
    EXPECT_EQ(surface->GetColor("_BandColorA"), Color(0.05f, 0.3f, 0.38f, 1));
    EXPECT_FLOAT_EQ(surface->GetFloat("_BandFreq"), 12.0f);
    body->Apply(PlanetType(A::GasGiant, 10, 2));
    EXPECT_EQ(surface->GetColor("_TerrainLow"), Color(0.62f, 0.33f, 0.14f, 1));
    EXPECT_EQ(halo->GetColor("_Color"), Color(1, 0.78f, 0.5f, 1));
    body->Apply(PlanetType(A::Reflective, 5, 5));
    EXPECT_FLOAT_EQ(surface->GetFloat("_Iridescence"), 1.6f);
    EXPECT_EQ(surface->GetColor("_RippleColor"), Color(0.5f, 1.4f, 1.6f, 1));
    // An unknown kind wears the terrestrial look.
    body->Apply(PlanetType(static_cast<A>(7), 5, 5));
    EXPECT_FLOAT_EQ(surface->GetFloat("_Facets"), 3.0f);
    // The volcanic look set this to 4 on the same copy, so a look has to write its zeros too.
    EXPECT_FLOAT_EQ(surface->GetFloat("_Style"), 0.0f);

    // Handles read as null once their object is destroyed; the raw pointers would dangle. They
    // must be taken before the body goes.
    const Handle<Material> surfaceCopy(surface), haloCopy(halo);
    Object::DestroyImmediate(body);
    EXPECT_EQ(surfaceCopy.Get(), nullptr) << "the copies go with the planet";
    EXPECT_EQ(haloCopy.Get(), nullptr);
    EXPECT_NE(Handle<Material>(sceneSurface).Get(), nullptr);
}

// A ripple stores its direction in the planet's own space, so it stays on the same spot of a
// turning surface. Its age runs from 0 to 1.3 s and then goes back to -1.
TEST_F(PlanetBodyTest, RippleDirectionAgeAndRestart) {
    body->Apply(PlanetType(A::Reflective, 5, 5));
    EXPECT_FLOAT_EQ(RippleAge(), -1.0f);
    // Turned a quarter about z: a hit on the world's +x side is the planet's own -y side.
    planetObject->transform().SetRotation(QuatFromZ(90.0f));
    body->Ripple(Vec3(3, -2, 0) + Vec3(9, 0, 0));
    EXPECT_EQ(body->Bounces(), 1);
    // The offset of 9 along x is turned back by the 90 degrees and normalised, which gives (0, -1,
    // 0).
    const Vec3 dir = body->LastRippleDirection();
    EXPECT_NEAR(dir.x, 0.0f, 1e-5f);
    EXPECT_NEAR(dir.y, -1.0f, 1e-5f);
    const Vec4 sent = body->SurfaceRenderer()->PropertyBlock().GetVector("_RippleDir");
    EXPECT_NEAR(sent.y, -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(sent.w, 0.0f);
    EXPECT_FLOAT_EQ(RippleAge(), 0.0f);
    EXPECT_TRUE(body->RippleLive());

    for (int i = 0; i < 30; ++i) scene->RunFrame(0.02f);  // 0.6 s
    // The tolerance leaves room for one frame of 0.02 s either way.
    EXPECT_NEAR(RippleAge(), 0.6f, 0.03f);
    // A second ripple within the 1.3 s starts over.
    body->Ripple(Vec3(3, -2, 0));
    EXPECT_EQ(body->Bounces(), 2);
    // There is no offset to normalise here, so the direction is zero; the hit still counts and
    // restarts the age.
    EXPECT_EQ(body->LastRippleDirection(), Vec3(0.0f)) << "a hit at the centre has no direction";
    EXPECT_FLOAT_EQ(RippleAge(), 0.0f);
    // Without the restart the age would be 0.6 + 1.2 = 1.8 s and the ripple long over.
    for (int i = 0; i < 60; ++i) scene->RunFrame(0.02f);  // 1.2 s: still live
    EXPECT_TRUE(body->RippleLive());
    // Another 0.2 s makes 1.4, past the end.
    for (int i = 0; i < 10; ++i) scene->RunFrame(0.02f);
    EXPECT_FALSE(body->RippleLive());
    EXPECT_FLOAT_EQ(RippleAge(), -1.0f);

    // A new planet ends a ripple still playing.
    body->Ripple(Vec3(0, 10, 0));
    body->Apply(PlanetCatalog::Standard());
    EXPECT_FALSE(body->RippleLive());
    EXPECT_FLOAT_EQ(RippleAge(), -1.0f);
    // Apply stops the ripple but keeps the running count.
    EXPECT_EQ(body->Bounces(), 3);
}

// The planet has only a well: no mesh, renderer or halo child. Apply must skip the looks and still
// set scale, gravity, air and reach.
TEST(PlanetBodyBare, WithoutRenderersApplyStillSetsTheWorldAndRipplesStillCount) {
    auto scene = Scene::Load(nullptr);
    GameObject* go = scene->CreateObject("Planet");
    auto* well = go->AddComponent<GravityWell>();
    PlanetBody* body = PlanetBody::AttachTo(well);
    body->Apply(PlanetType(A::NeutronStar, 2, 10));
    EXPECT_EQ(go->transform().LocalScale(), Vec3(4.0f));
    EXPECT_NEAR(well->GravitationalParameter(), 989.88f, 0.01f);
    EXPECT_FLOAT_EQ(well->SurfaceRadius(), 2.0f);
    ASSERT_NE(go->GetComponent<PlanetAtmosphere>(), nullptr);
    EXPECT_FLOAT_EQ(go->GetComponent<PlanetAtmosphere>()->Thickness(), 1.2f);
    EXPECT_EQ(body->SurfaceMaterial(), nullptr);
    // No halo: the reach still counts the air's least halo scale.
    EXPECT_NEAR(PlanetBody::VisualReach(), 2.0f * (1.2f / 2.0f + 1.0f) + 0.6f, 1e-4f);
    body->Ripple(Vec3(5, 0, 0));
    // The hit is counted, but with no surface renderer to show it no ripple goes live.
    EXPECT_EQ(body->Bounces(), 1);
    EXPECT_FALSE(body->RippleLive());
    scene.reset();
    // A new scene starts from the reset reach.
    auto next = Scene::Load(nullptr);
    // The reach was 2 x 1.6 + 0.6 = 3.8 in the old scene and must not leak into this one.
    EXPECT_FLOAT_EQ(PlanetBody::VisualReach(), 9.0f);
    EXPECT_EQ(PlanetBody::Instance(), nullptr);
}

}  // namespace
