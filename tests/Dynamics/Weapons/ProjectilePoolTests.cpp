/*
 * Drives a projectile pool through launch, release, eviction and destruction, and checks its
 * lists, events and the single mesh that draws its bolts. Firing takes a spare shot object, or
 * makes one when none is left, and appends it to the active list; releasing moves the last active
 * shot into the gap. The drawing tests rebuild the batch by hand and compare its vertices with the
 * state of the live shots. Pool settings count at wake, so tests with their own settings fill them
 * in on an inactive object and then activate it. The pool instance is shared state: a pool that
 * wakes later takes it over, and loading a scene clears it.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Weapons/ProjectileTestSupport.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"
#include "Match/ShotView.h"
#include "Match/WrapGhost.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Core::ShotView;
using Tessaron::Core::WrapGhost;
using Tessaron::Testing::EndlessBolt;
using Tessaron::Testing::ProjectileSceneTest;

namespace {

// Adds bulk firing and list snapshots to the shared fixture, whose pool the tests use or replace.
class PoolTest : public ProjectileSceneTest {
protected:
    // Returns the shots in firing order, spaced one unit apart along x. Once n passes the pool's
    // cap, evicted objects are handed out again, so one pointer can appear more than once and
    // earlier entries no longer stand for their first launch.
    std::vector<Projectile*> FireMany(int n) {
        std::vector<Projectile*> shots;
        for (int i = 0; i < n; ++i)
            shots.push_back(pool->Fire(nullptr, Vec3(static_cast<float>(i), 0, 0), Vec3(0, 10, 0), EndlessBolt()));
        return shots;
    }
    // A copy, so it can be compared as a plain vector of pointers, order included.
    std::vector<Projectile*> ActiveList() const { return {pool->Active().begin(), pool->Active().end()}; }
    // Every shot object the pool has made, live or spare.
    int ShotObjects() const { return pool->SlotCount(); }
};

TEST_F(PoolTest, WakesAsInstanceWithShotViewMaskAndPrewarmedShots) {
    EXPECT_EQ(ProjectilePool::Instance(), pool);
    EXPECT_EQ(ProjectilePool::GetOrCreate(), pool);
    EXPECT_EQ(pool->gameObject().Name(), "ProjectilePool");
    ASSERT_NE(ShotView::Instance(), nullptr);
    EXPECT_EQ(&ShotView::Instance()->gameObject(), &pool->gameObject());
    // One bit per layer: a shot's cast looks for ships and planets, and the projectile layer is
    // not among them.
    EXPECT_EQ(pool->HitMask(), (1u << Layers::Ship) | (1u << Layers::Planet));
    EXPECT_EQ(pool->ProjectileLayer(), Layers::Projectile);
    EXPECT_EQ(pool->SpareCount(), 32);
    EXPECT_EQ(ShotObjects(), 32);
    EXPECT_EQ(pool->ActiveCount(), 0);
    EXPECT_EQ(pool->MaxActive(), 128);
}

TEST_F(PoolTest, SpareSlotsWaitUnlitAndOneGhostedObjectDrawsEveryBolt) {
    // Spare slots have never flown, so even launch id 0 must not resolve to a shot.
    for (int i = 0; i < pool->SlotCount(); ++i) EXPECT_EQ(pool->Find(i, 0), nullptr) << "slot " << i;
    Projectile* shot = pool->Fire(nullptr, Vec3(0), Vec3(0, 1, 0), EndlessBolt());
    // A lookup needs both the slot and the launch id to match, so a reference kept from one flight
    // cannot pick up a later flight of the same object.
    EXPECT_EQ(pool->Find(shot->Slot(), shot->LaunchId()), shot);
    EXPECT_EQ(pool->Find(shot->Slot(), shot->LaunchId() + 1), nullptr);
    pool->Release(shot);
    EXPECT_FALSE(shot->IsLive());
    EXPECT_EQ(shot->ActiveIndex(), -1);
    // The id has not moved on yet, as nothing was launched since; the lookup fails because the
    // shot is no longer live.
    EXPECT_EQ(pool->Find(shot->Slot(), shot->LaunchId()), nullptr);
    EXPECT_FLOAT_EQ(pool->ShotMass(), 0.02f);

    MeshRenderer* renderer = pool->BatchRenderer();
    ASSERT_NE(renderer, nullptr);
    GameObject& go = renderer->gameObject();
    EXPECT_EQ(go.Name(), "Bolts");
    EXPECT_EQ(go.transform().Parent(), &pool->transform());
    EXPECT_EQ(go.Layer(), Layers::Projectile);
    // The bolts' object is for drawing alone: with a collider or body it would take part in
    // physics as one extra object.
    EXPECT_EQ(go.GetComponentInChildren<Collider>(true), nullptr);
    EXPECT_EQ(go.GetComponent<RigidBody>(), nullptr);
    EXPECT_NE(go.GetComponent<WrapGhost>(), nullptr);
    EXPECT_EQ(go.GetComponent<MeshFilter>()->SharedMesh(), pool->BatchMesh());
    Material* m = renderer->SharedMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, pool->BoltMaterial());
    EXPECT_EQ(m->Name(), "Projectile_Runtime");
    EXPECT_EQ(m->GetShader(), Shader::Find(Projectile::BoltShaderName));
    EXPECT_FALSE(renderer->CastShadows());
    EXPECT_FALSE(renderer->ReceiveShadows());
}

// The batch holds each live bolt's quad and its glow layers' larger ones, placed and turned as
// the bolt flies, each quad's corners carrying its intensity and shimmer phase.
TEST_F(PoolTest, TheBatchIsEveryLiveBoltWithItsGlowLayers) {
    // One bolt and the stack depth it is fired with; depths 1, 2 and 6 give 1, 2 and 3 quads.
    struct Case {
        Vec3 at, velocity;
        int stackDepth;
    };
    const Case cases[] = {
        {Vec3(0, 3, 0), Vec3(0, 10, 0), 1},    // nose up: the bolt alone
        {Vec3(-20, 5, 0), Vec3(10, 0, 0), 2},  // nose along +x: one glow layer
        {Vec3(30, -8, 0), Vec3(0, -10, 0), 6}, // nose down: two glow layers
    };
    std::vector<Projectile*> shots;
    for (const Case& c : cases) {
        ProjectileSpec spec = EndlessBolt();
        spec.stackDepth = c.stackDepth;
        spec.brightness = 2.0f;
        shots.push_back(pool->Fire(nullptr, c.at, c.velocity, spec));
    }
    // Released while last on the active list, so no other shot is swapped and the three above keep
    // their firing order, which the quad walk below relies on.
    pool->Release(pool->Fire(nullptr, Vec3(50, 50, 0), Vec3(1, 0, 0), EndlessBolt()));  // gone: not drawn
    pool->BuildBatch();
    const Mesh* mesh = pool->BatchMesh();
    // Six quads in all, the bolts' own included: 24 vertices at four a quad and 36 indices at six.
    ASSERT_EQ(mesh->VertexCount(), 4 * (1 + 2 + 3));
    ASSERT_EQ(mesh->Triangles(0).size(), 6u * (1 + 2 + 3));
    ASSERT_EQ(mesh->Colors().size(), mesh->Vertices().size());
    ASSERT_EQ(mesh->Uv(0).size(), mesh->Vertices().size());

    // Runs on across shots and layers: shot 0 owns quad 0, shot 1 quads 1 and 2, shot 2 quads 3 to
    // 5.
    size_t quad = 0;
    for (size_t i = 0; i < shots.size(); ++i) {
        const Projectile& shot = *shots[i];
        const Vec3 nose = glm::normalize(cases[i].velocity);
        // The nose turned a quarter clockwise: flying up (0, 1) gives (1, 0), flying along +x
        // gives (0, -1).
        const Vec3 side(nose.y, -nose.x, 0.0f);  // the bolt's local +x
        ASSERT_EQ(shot.GlowLayers(), Projectile::GlowLayersFor(cases[i].stackDepth));
        for (int layer = 0; layer < shot.GlowLayers(); ++layer, ++quad) {
            SCOPED_TRACE(testing::Message() << "shot " << i << " layer " << layer);
            const float size = Projectile::LayerScale(layer);
            // Zero for the bolt's own quad; each further layer is pushed forward along the flight,
            // in proportion to the bolt's length.
            const float lift = Projectile::ReferenceRadius * static_cast<float>(layer) * shot.VisualLength();
            // Corner 2 is the right-hand corner at the quad's nose, corner 0 the left at its tail.
            const Vec3 noseRight = shot.Position() + nose * lift + side * (0.5f * size * shot.VisualWidth());
            // The opposite corner lies one full scaled width to the left and one full scaled
            // length back.
            const Vec3 tailLeft = noseRight - side * (size * shot.VisualWidth()) - nose * (size * shot.VisualLength());
            const Vec3 v2 = mesh->Vertices()[quad * 4 + 2], v0 = mesh->Vertices()[quad * 4 + 0];
            EXPECT_NEAR(v2.x, noseRight.x, 1e-4f);
            EXPECT_NEAR(v2.y, noseRight.y, 1e-4f);
            EXPECT_NEAR(v0.x, tailLeft.x, 1e-4f);
            EXPECT_NEAR(v0.y, tailLeft.y, 1e-4f);
            EXPECT_FLOAT_EQ(v0.z, 0.01f * static_cast<float>(layer));  // each layer behind the last
            EXPECT_EQ(mesh->Uv(0)[quad * 4 + 2], Vec2(1, 1));
            EXPECT_EQ(mesh->Uv(0)[quad * 4 + 0], Vec2(0, 0));
            // All four corners carry the same values, so intensity and phase stay constant across
            // a quad. The bounds must hold every corner, or culling could drop bolts that are in
            // view.
            for (size_t k = 0; k < 4; ++k) {
                const Color c = mesh->Colors()[quad * 4 + k];
                EXPECT_FLOAT_EQ(c.r, shot.LayerIntensity(layer));
                EXPECT_FLOAT_EQ(c.g, shot.LayerPhase(layer));
                EXPECT_TRUE(mesh->LocalBounds().Contains(mesh->Vertices()[quad * 4 + k]));
            }
            // Each quad's triangles may use its own four vertices and no others; a wrong offset
            // would join separate bolts.
            for (size_t k = 0; k < 6; ++k) {
                const uint32_t index = mesh->Triangles(0)[quad * 6 + k];
                EXPECT_GE(index, quad * 4);
                EXPECT_LT(index, quad * 4 + 4);
            }
        }
    }

    // The mesh pointer taken earlier is still the one read here: a rebuild refills the same mesh,
    // and with no live shots it must empty it, not leave the last bolts standing.
    pool->ReleaseAll();
    pool->BuildBatch();
    EXPECT_EQ(mesh->VertexCount(), 0);
    EXPECT_EQ(mesh->IndexCount(), 0u);
}

TEST(BoltShader, IsRegisteredAdditiveWithItsIntensityAndPhase) {
    auto scene = Scene::Load(nullptr);
    Shader* s = Shader::Find(Projectile::BoltShaderName);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Blend(), BlendMode::Additive);
    // Additive layers add up the same in any order, and without depth writes overlapping quads do
    // not hide one another.
    EXPECT_FALSE(s->Desc().depthWrite);
    // That its sources compile and draw a glowing bolt is the bolt render test's to show.
    Material m(s, "probe");
    EXPECT_TRUE(m.HasProperty("_Phase"));
    // Nothing has set the value on this new material, so it is the shader's own default.
    EXPECT_FLOAT_EQ(m.GetFloat("_Intensity"), 5.0f);
}

TEST_F(PoolTest, SceneSettingsCountWhenThePoolWakes) {
    // A second pool set up in the scene, with layers this project does not have.
    GameObject* go = scene->CreateObject("ScenePool");
    // Inactive first, so that adding the component does not wake it before the fields below are
    // set.
    go->SetActive(false);
    auto* custom = go->AddComponent<ProjectilePool>();
    custom->prewarm = 3;
    custom->maxActive = 2;
    custom->projectileMass = 0.5f;
    custom->projectileLayerName = "NoSuchLayer";
    custom->hitLayerNames = {"NoSuchLayer", "NorThis"};
    Material* mine = Material::Create(Shader::Find(Shader::Unlit), "mine");
    custom->material = mine;
    go->SetActive(true);

    EXPECT_EQ(ProjectilePool::Instance(), custom);
    // When no hit layer name resolves, the mask falls back to every layer; an empty mask would let
    // shots pass through everything.
    EXPECT_EQ(custom->HitMask(), Physics::AllLayers);
    EXPECT_EQ(custom->ProjectileLayer(), -1);
    EXPECT_EQ(custom->SpareCount(), 3);
    EXPECT_EQ(custom->MaxActive(), 2);
    Projectile* shot = custom->Fire(nullptr, Vec3(0), Vec3(1, 0, 0), EndlessBolt());
    ASSERT_TRUE(shot->IsLive());
    // The missing projectile layer is reported as -1, which no object can be on, so the bolts are
    // drawn on layer 0.
    EXPECT_EQ(custom->BatchRenderer()->gameObject().Layer(), 0);
    EXPECT_FLOAT_EQ(custom->ShotMass(), 0.5f);
    EXPECT_EQ(custom->BatchRenderer()->SharedMaterial(), mine);
    // The view already existed, so the second pool made none of its own.
    EXPECT_EQ(go->GetComponent<ShotView>(), nullptr);
}

// The counts follow from the cap: with 4 and ten fires, shots five to ten each push one out, which
// makes 6 evicted and 4 active. The peak stays at the cap because room is made before the new shot
// joins.
TEST_F(PoolTest, CapEvictsTheHeadOfTheActiveList) {
    struct Case {
        int maxActive, fires, evicted, active, peak;
    };
    const Case cases[] = {
        {128, 128, 0, 128, 128},
        {128, 129, 1, 128, 128},
        {4, 10, 6, 4, 4},
        {1, 3, 2, 1, 1},
        // No cap to speak of: each shot makes room for the next, never for itself.
        {0, 3, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << c.maxActive << " fires " << c.fires);
        scene = Scene::Load(nullptr);
        GameObject* go = scene->CreateObject("ProjectilePool");
        go->SetActive(false);
        pool = go->AddComponent<ProjectilePool>();
        pool->maxActive = c.maxActive;
        go->SetActive(true);

        std::vector<Projectile*> shots = FireMany(c.fires);
        EXPECT_EQ(pool->Evicted(), c.evicted);
        EXPECT_EQ(pool->ActiveCount(), c.active);
        EXPECT_EQ(pool->PeakActive(), c.peak);
        // Each shot stores its own place in the list, which release relies on; a swap that failed
        // to update it would show here.
        for (int i = 0; i < pool->ActiveCount(); ++i) {
            EXPECT_EQ(pool->Active()[static_cast<size_t>(i)]->ActiveIndex(), i);
            EXPECT_TRUE(pool->Active()[static_cast<size_t>(i)]->IsLive());
        }
        // However the evictions shuffled the list, the newest shot is at its end.
        EXPECT_EQ(pool->Active().back(), shots.back());
    }
}

TEST_F(PoolTest, The129thShotReusesTheEvictedHeadAndSwapsTheLastIntoItsPlace) {
    std::vector<Projectile*> shots = FireMany(128);
    EXPECT_EQ(ShotObjects(), 128);  // grown past the 32 made at wake, one object per live shot
    EXPECT_EQ(pool->SpareCount(), 0);
    Projectile* head = pool->Active()[0];
    Projectile* last = pool->Active()[127];
    // Launch ids count per object, not across the pool: 127 other launches came after the head's,
    // yet its next id is just one higher.
    const int headLaunch = head->LaunchId();

    Projectile* extra = pool->Fire(nullptr, Vec3(5, 5, 0), Vec3(0, 1, 0), EndlessBolt());
    EXPECT_EQ(pool->Evicted(), 1);
    EXPECT_EQ(pool->PeakActive(), 128);
    // The head leaves index 0, the shot from 127 takes its place, and the new shot is appended at
    // 127.
    EXPECT_EQ(pool->Active()[0], last);
    EXPECT_EQ(last->ActiveIndex(), 0);
    // The freed object is the one handed out again: no object was made for the extra shot.
    EXPECT_EQ(extra, head);
    EXPECT_EQ(extra->LaunchId(), headLaunch + 1);
    EXPECT_EQ(extra->ActiveIndex(), 127);
    EXPECT_EQ(ShotObjects(), 128);
}

TEST_F(PoolTest, ReleaseSwapRemovesAndIgnoresWhatIsNotOnItsList) {
    std::vector<Projectile*> shots = FireMany(10);
    pool->Release(shots[3]);
    std::vector<Projectile*> expected = shots;
    // The expected swap: shot 9 fills the gap at 3 and the list shrinks to nine.
    expected[3] = shots[9];
    expected.pop_back();
    EXPECT_EQ(ActiveList(), expected);
    EXPECT_EQ(shots[9]->ActiveIndex(), 3);
    EXPECT_EQ(shots[3]->ActiveIndex(), -1);
    EXPECT_FALSE(shots[3]->IsLive());
    // 32 prewarmed, less ten fired, plus the one returned.
    EXPECT_EQ(pool->SpareCount(), 23);

    // Releasing the same shot again, a null, or another pool's shot changes nothing.
    pool->Release(shots[3]);
    pool->Release(nullptr);
    GameObject* otherGo = scene->CreateObject("OtherPool");
    auto* other = otherGo->AddComponent<ProjectilePool>();
    Projectile* foreign = other->Fire(nullptr, Vec3(0), Vec3(1, 0, 0), EndlessBolt());
    // Its index 0 is also a valid index in the first pool's list, so release has to check that the
    // entry there is this very shot; going by the index alone would retire the wrong one.
    ASSERT_EQ(foreign->ActiveIndex(), 0);
    pool->Release(foreign);
    EXPECT_TRUE(foreign->IsLive());
    EXPECT_EQ(ActiveList(), expected);
    EXPECT_EQ(pool->SpareCount(), 23);
    EXPECT_EQ(other->ActiveCount(), 1);
}

TEST_F(PoolTest, ReleaseAllRetiresEveryShot) {
    // With nothing in flight this must leave the prewarmed spares as they are.
    pool->ReleaseAll();
    EXPECT_EQ(pool->ActiveCount(), 0);
    EXPECT_EQ(pool->SpareCount(), 32);

    std::vector<Projectile*> shots = FireMany(40);
    pool->ReleaseAll();
    EXPECT_EQ(pool->ActiveCount(), 0);
    // Forty shots outgrow the 32 spares by eight, and the added objects are kept as spares too.
    EXPECT_EQ(pool->SpareCount(), 40);
    for (Projectile* s : shots) {
        EXPECT_FALSE(s->IsLive());
        EXPECT_EQ(s->ActiveIndex(), -1);
        EXPECT_EQ(s->Velocity(), Vec3(0));
    }
}

TEST_F(PoolTest, EventsCarryTheShotAndTheHit) {
    std::vector<std::pair<Vec3, Vec3>> fired;
    std::vector<std::string> hits;
    bool liveWhenRaised = false;
    pool->OnProjectileFired.Subscribe([&](Vec3 p, Vec3 v) {
        fired.emplace_back(p, v);
        // Raised after the launch: the shot is already flying from the given place.
        Projectile* s = pool->Active().back();
        liveWhenRaised = s->IsLive() && s->Position() == p;
    });
    pool->OnProjectileHit.Subscribe([&](Vec3 p, Vec3) { hits.push_back("hit " + std::to_string(p.x)); });
    pool->OnMissileHit.Subscribe([&](Vec3 p, Vec3) { hits.push_back("missile " + std::to_string(p.x)); });

    pool->Fire(nullptr, Vec3(3, 4, 0), Vec3(-7, 1, 0), EndlessBolt());
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].first, Vec3(3, 4, 0));
    EXPECT_EQ(fired[0].second, Vec3(-7, 1, 0));
    EXPECT_TRUE(liveWhenRaised);

    // Left out, the missile flag counts as false. A missile raises both events, the general hit
    // first.
    pool->NotifyHit(Vec3(1, 0, 0), Vec3(0, 1, 0));
    pool->NotifyHit(Vec3(2, 0, 0), Vec3(0, 1, 0), false);
    pool->NotifyHit(Vec3(3, 0, 0), Vec3(0, 1, 0), true);
    EXPECT_EQ(hits, (std::vector<std::string>{"hit 1.000000", "hit 2.000000", "hit 3.000000", "missile 3.000000"}));
}

TEST_F(PoolTest, InstanceIsClearedOnDestroyAndBeforeTheNextScene) {
    // Handles turn false once their object is destroyed, which shows that the batch mesh and the
    // runtime material go with the pool.
    Handle<Mesh> meshHandle(pool->BatchMesh());
    Handle<Material> materialHandle(pool->BoltMaterial());
    Object::DestroyImmediate(&pool->gameObject());
    EXPECT_EQ(ProjectilePool::Instance(), nullptr);
    EXPECT_FALSE(meshHandle);
    EXPECT_FALSE(materialHandle);

    ProjectilePool::GetOrCreate();
    ASSERT_NE(ProjectilePool::Instance(), nullptr);
    // The fixture's scene is still held here, so it is the load itself that clears the instance,
    // not the old scene's destruction.
    auto next = Scene::Load(nullptr);
    EXPECT_EQ(ProjectilePool::Instance(), nullptr);
}

}  // namespace
