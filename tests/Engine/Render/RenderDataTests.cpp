// The render data model and draw collection, headless (batch mode: no display is open).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "Engine/Core/Assets.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/RenderSystem.h"
#include "Engine/Render/RenderTestMeshes.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture.h"

using namespace Tessaron::Engine;
using RenderTest::MakeBox;
using RenderTest::MakeQuad;

namespace {

// Walks one mesh through its life: fill, four refused calls, shrink, regrow, clear. State carries
// over from block to block, so a change to an early step shifts the counts checked later.
TEST(RenderMesh, ChannelsSubMeshesBoundsAndVersion) {
    Mesh m("m");
    uint64_t v0 = m.Version();
    std::vector<Vec3> verts = {{-1, -2, 0}, {3, 0, 1}, {0, 4, -5}, {1, 1, 1}};
    m.SetVertices(verts);
    EXPECT_GT(m.Version(), v0);
    m.SetSubMeshCount(3);
    const Mesh::List<uint32_t> a = {0, 1, 2}, b = {1, 2, 3};
    m.SetTriangles(std::span<const uint32_t>(a), 0);
    m.SetTriangles(std::span<const uint32_t>(b), 2, false);
    EXPECT_EQ(m.Triangles(0), a);
    EXPECT_TRUE(m.Triangles(1).empty());
    EXPECT_EQ(m.Triangles(2), b);
    // Three indices in sub-mesh 0, none in 1, three in 2. An unset sub-mesh counts as empty and is
    // no error.
    EXPECT_EQ(m.IndexCount(), 6u);
    // Bounds are taken per axis: x runs from -1 to 3, y from -2 to 4, z from -5 to 1. No single
    // vertex sits at either corner of the box, so copying an extreme vertex would not pass.
    EXPECT_EQ(m.LocalBounds().Min(), Vec3(-1, -2, -5));
    EXPECT_EQ(m.LocalBounds().Max(), Vec3(3, 4, 1));

    {
        LogCapture log;
        uint64_t before = m.Version();
        // With four vertices the valid indices are 0 to 3, so 4 is the first one out of range.
        std::vector<uint32_t> bad = {0, 1, 4};
        m.SetTriangles(std::span<const uint32_t>(bad), 1);
        // Two indices do not make a whole triangle.
        std::vector<uint32_t> ragged = {0, 1};
        m.SetTriangles(std::span<const uint32_t>(ragged), 1);
        // The list is good but the slot is not: three sub-meshes are numbered 0 to 2.
        m.SetTriangles(std::span<const uint32_t>(a), 3);
        // The list length matches the four vertices, so it is the channel number that is refused;
        // channel 2 is accepted further down.
        m.SetUv(3, std::vector<Vec2>(4));
        EXPECT_EQ(log.Count(LogLevel::Error), 4u);
        EXPECT_TRUE(m.Triangles(1).empty());
        // A refused call leaves the data and the version as they were, so whoever watches the
        // version sees no change. Each of the four logs exactly one error.
        EXPECT_EQ(m.Version(), before);
    }

    m.SetSubMeshCount(1);
    EXPECT_EQ(m.SubMeshCount(), 1);
    // Sub-mesh 2 no longer exists here; reading it gives an empty list instead of failing. Only
    // the three indices of sub-mesh 0 still count.
    EXPECT_TRUE(m.Triangles(2).empty());
    EXPECT_EQ(m.IndexCount(), 3u);
    // Dropped sub-meshes keep their storage for the next rebuild, never their triangles.
    m.SetSubMeshCount(3);
    EXPECT_TRUE(m.Triangles(2).empty());
    EXPECT_EQ(m.IndexCount(), 3u);
    // Sub-mesh 2 is filled again so that Clear has something to drop. Otherwise the checks after
    // the last regrowth would hold even if Clear left old triangles behind.
    m.SetTriangles(std::span<const uint32_t>(b), 2, false);
    m.SetUv(2, std::vector<Vec2>(4, Vec2(0.5f)));
    EXPECT_EQ(m.Uv(2).size(), 4u);
    m.Clear();
    EXPECT_EQ(m.VertexCount(), 0);
    // A cleared mesh goes back to one empty sub-mesh, not to zero.
    EXPECT_EQ(m.SubMeshCount(), 1);
    EXPECT_TRUE(m.Uv(2).empty());
    EXPECT_EQ(m.IndexCount(), 0u);
    m.SetSubMeshCount(3);
    EXPECT_EQ(m.IndexCount(), 0u);
    EXPECT_TRUE(m.Triangles(2).empty());
}

// A mesh rebuilt often is written in place: its lists keep their storage as they shrink, and
// the indices are still checked before the GPU could read past the vertices.
TEST(RenderMesh, WritingInPlaceKeepsStorageAndRefusesStrayIndices) {
    Mesh m("m");
    m.SetSubMeshCount(2);
    // The span is a window onto the mesh's own list, so the copy below writes straight into the
    // mesh. Nothing is checked at that point; that waits for MarkChanged.
    std::span<Vec3> verts = m.ResizeVertices(4);
    const Vec3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    std::copy(std::begin(corners), std::end(corners), verts.begin());
    std::span<Vec3> normals = m.ResizeNormals(4);
    std::fill(normals.begin(), normals.end(), Vec3(0, 0, -1));
    // Both lists are whole triangles. The 4 in the second is one past the last of the four
    // vertices.
    const uint32_t good[] = {0, 1, 2, 0, 2, 3}, stray[] = {0, 1, 4};
    std::span<uint32_t> first = m.ResizeTriangles(0, 6);
    std::copy(std::begin(good), std::end(good), first.begin());
    std::span<uint32_t> second = m.ResizeTriangles(1, 3);
    std::copy(std::begin(stray), std::end(stray), second.begin());
    {
        LogCapture log;
        const uint64_t before = m.Version();
        // Publishes what was written through the spans, and is where their indices get checked.
        // Only the sub-mesh with the stray index is emptied, as a whole; sub-mesh 0 keeps its six.
        // The version rises all the same, unlike after a refused SetTriangles.
        m.MarkChanged();
        EXPECT_GT(m.Version(), before);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_EQ(m.Triangles(0), Mesh::List<uint32_t>(std::begin(good), std::end(good)));
        EXPECT_TRUE(m.Triangles(1).empty());
        // Two sub-meshes are numbered 0 and 1, so 2 yields an empty span and a second error. A
        // caller has to check the span before copying into it.
        EXPECT_TRUE(m.ResizeTriangles(2, 3).empty());
        EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    }

    // Shrinking keeps the storage and what lies below the new length.
    const Vec3* storage = m.Vertices().data();
    // The same address before and after shows that neither shrinking to 2 nor growing back to 4
    // moved the list.
    EXPECT_EQ(m.ResizeVertices(2).data(), storage);
    EXPECT_EQ(m.Vertices(), Mesh::List<Vec3>(corners, corners + 2));
    EXPECT_EQ(m.ResizeVertices(4).data(), storage);
    EXPECT_EQ(m.VertexCount(), 4);
}

// The viewer in these tests looks along +z from negative z, so a quad facing it has normals of (0,
// 0, -1). Reversed winding in the quad or in the cross product would flip the sign.
TEST(RenderMesh, RecalculatedNormalsPointOutOfViewerFacingQuads) {
    Mesh* q = MakeQuad(2, 2);
    q->RecalculateNormals();
    for (const Vec3& n : q->Normals()) EXPECT_EQ(n, Vec3(0, 0, -1));
    Assets::Clear();
}

TEST(RenderShader, StockNamesFoundOthersMissingAndFallbacks) {
    for (const char* name : {"Standard", "Unlit/Color", "Unlit/Transparent", "Particles/Unlit",
                             "Particles/Additive", "Tessaron/HullScorch"})
        EXPECT_NE(Shader::Find(name), nullptr) << name;
    EXPECT_EQ(Shader::Find("Tessaron/Bolt"), nullptr);
    EXPECT_EQ(Shader::Find(""), nullptr);
    // Names are tried in order and the first registered one wins; the next line shows that a list
    // with no hit gives null.
    EXPECT_EQ(Shader::FindFirst({"Tessaron/Bolt", Shader::Unlit}), Shader::Find("Unlit/Color"));
    EXPECT_EQ(Shader::FindFirst({"Tessaron/Bolt", "Nope"}), nullptr);

    EXPECT_EQ(Shader::Find(Shader::Lit)->Blend(), BlendMode::Opaque);
    EXPECT_EQ(Shader::Find("Tessaron/HullScorch")->Blend(), BlendMode::Alpha);
    // A queue above LastOpaque places it after the opaque shaders, as its alpha blending needs:
    // what lies behind must already be drawn.
    EXPECT_GT(Shader::Find("Tessaron/HullScorch")->Queue(), RenderQueue::LastOpaque);
    EXPECT_EQ(Shader::Find(Shader::ParticlesAdditive)->Blend(), BlendMode::Additive);
}

TEST(RenderShader, RegisteredShaderIsFoundAndReplacesByName) {
    ShaderDesc d;
    d.name = "Test/Registered";
    // Defaults are stored as a Vec4 whatever the type; a float property reads its x, hence 2
    // below.
    d.properties = {{"_Glow", PropertyType::Float, Vec4(2, 0, 0, 0), false}};
    Shader* s = Shader::Register(d);
    EXPECT_EQ(Shader::Find("Test/Registered"), s);
    Material m(s, "m");
    EXPECT_TRUE(m.HasProperty("_Glow"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Glow"), 2.0f);
    // The second description differs from the first, so the two shaders under this name can be
    // told apart by their properties.
    d.properties.clear();
    Shader* s2 = Shader::Register(d);
    EXPECT_EQ(Shader::Find("Test/Registered"), s2);
    EXPECT_EQ(m.GetShader(), s);  // the material keeps the shader it was made with
}

// Unregistering removes the name from lookup but does not free the shader: materials hold it by
// pointer and would otherwise be left dangling.
TEST(RenderShader, UnregisteredShaderIsMissingButItsMaterialsKeepIt) {
    ShaderDesc d;
    d.name = "Test/Unregistered";
    Shader* s = Shader::Register(d);
    Material m(s, "m");
    EXPECT_TRUE(Shader::Unregister("Test/Unregistered"));
    EXPECT_EQ(Shader::Find("Test/Unregistered"), nullptr);
    EXPECT_EQ(Shader::FindFirst({"Test/Unregistered", Shader::Unlit}), Shader::Find(Shader::Unlit));
    EXPECT_EQ(m.GetShader(), s);
    EXPECT_EQ(m.GetShader()->Desc().name, "Test/Unregistered");
    // The result tells whether the name was registered, so a second removal reports false. The
    // name is then free to be registered again.
    EXPECT_FALSE(Shader::Unregister("Test/Unregistered"));
    EXPECT_NE(Shader::Register(d), nullptr);
    EXPECT_NE(Shader::Find("Test/Unregistered"), nullptr);
}

TEST(RenderMaterial, ValuesDefaultsKeywordsQueueAndCopies) {
    Material m(Shader::Find(Shader::Lit), "Voxel_Crew");
    EXPECT_TRUE(m.HasProperty("_BaseColor"));
    EXPECT_TRUE(m.HasProperty("_EmissionColor"));
    EXPECT_FALSE(m.HasProperty("_Intensity"));
    EXPECT_EQ(m.GetMainColor(), Color::White());  // the shader's default
    m.SetMainColor({0.2f, 0.4f, 0.6f, 1});
    // The main colour is no value of its own; it is stored under the shader's colour property,
    // here "_BaseColor".
    EXPECT_EQ(m.GetColor("_BaseColor"), Color(0.2f, 0.4f, 0.6f, 1));
    m.SetFloat("_Intensity", 3.0f);  // kept though the shader lacks it
    EXPECT_FALSE(m.HasProperty("_Intensity"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Intensity"), 3.0f);
    // With neither a set value nor a shader default, a colour reads as all zeros, alpha included.
    EXPECT_EQ(m.GetColor("_Unknown"), Color(0, 0, 0, 0));
    m.EnableKeyword("_EMISSION");
    m.SetColor("_EmissionColor", {4, 4, 4, 4});
    // Until a queue is set, the material answers with the one of its shader; the override below is
    // then carried into copies.
    EXPECT_EQ(m.Queue(), RenderQueue::Geometry);
    m.SetQueue(3100);

    Material* copy = Material::Copy(m);
    EXPECT_EQ(copy->Name(), "Voxel_Crew");
    EXPECT_NE(copy->InstanceId(), m.InstanceId());
    EXPECT_TRUE(copy->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(copy->GetColor("_EmissionColor"), Color(4, 4, 4, 4));
    EXPECT_EQ(copy->Queue(), 3100);
    // Changes to the copy must not reach the original, so the colour and keyword are altered here
    // and then read back from m.
    copy->SetMainColor(Color::Magenta());
    copy->DisableKeyword("_EMISSION");
    EXPECT_EQ(m.GetMainColor(), Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_TRUE(m.IsKeywordEnabled("_EMISSION"));
    // A copy keeps the source's name unless another is given.
    EXPECT_EQ(Material::Copy(m, "Halo_Round")->Name(), "Halo_Round");

    // "_Color" is the main colour of a shader that has no "_BaseColor".
    ShaderDesc d;
    d.name = "Test/ColorOnly";
    d.properties = {{"_Color", PropertyType::Color, Vec4(0.5f), false}};
    Material legacy(Shader::Register(d), "legacy");
    legacy.SetMainColor(Color::Black());
    EXPECT_EQ(legacy.GetColor("_Color"), Color::Black());
    Assets::Clear();
}

TEST(RenderMaterial, PropertyBlockTypesAndReplacement) {
    MaterialPropertyBlock b;
    EXPECT_TRUE(b.IsEmpty());
    b.SetFloat("_Visible", 1.0f);
    b.SetColor("_BaseColor", {1, 0, 0, 0.5f});
    b.SetVector("_RippleDir", {0, 1, 0, 0});
    EXPECT_FLOAT_EQ(b.GetFloat("_Visible"), 1.0f);
    EXPECT_EQ(b.GetColor("_BaseColor"), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(b.GetVector("_RippleDir"), Vec4(0, 1, 0, 0));
    // The second argument is what a getter returns when the block holds no value of that type
    // under the name.
    EXPECT_FLOAT_EQ(b.GetFloat("_Missing", 7.0f), 7.0f);
    Texture2D tex(2, 2);
    b.SetTexture("_Visible", &tex);  // a new type replaces the old value
    EXPECT_EQ(b.GetTexture("_Visible"), &tex);
    // Getting the fallback -1 and not the old 1 shows that a name holds one value at a time,
    // across all types.
    EXPECT_FLOAT_EQ(b.GetFloat("_Visible", -1.0f), -1.0f);
    b.Clear();
    EXPECT_FALSE(b.Has("_BaseColor"));
}

TEST(RenderAssets, DestroyFreesStoredAssetsAndHandlesReadNull) {
    // Starts from an empty store, so that the count of 3 below covers just the mesh, material and
    // render texture made here.
    Assets::Clear();
    Mesh* mesh = Mesh::Create("ShipVoxelMesh");
    Material* mat = Material::Create(Shader::Find(Shader::Unlit), "HullScorch_Runtime");
    RenderTexture* rt = RenderTexture::Create(256, 256, 16, RenderTextureFormat::ARGB32, 4, "GuideThumb");
    EXPECT_EQ(rt->AntiAliasing(), 4);
    EXPECT_EQ(Assets::Count(), 3u);
    Handle<Mesh> hm(mesh);
    Handle<Material> hmat(mat);
    Handle<RenderTexture> hrt(rt);
    // Stored assets go at once under either call, with no frame needed. That differs from a game
    // object, whose Destroy stays pending until the frame ends.
    Object::Destroy(mesh);
    EXPECT_FALSE(hm);
    EXPECT_EQ(Assets::Count(), 2u);
    Object::DestroyImmediate(mat);
    Object::Destroy(rt);
    EXPECT_FALSE(hmat);
    EXPECT_FALSE(hrt);
    EXPECT_EQ(Assets::Count(), 0u);

    // An asset the store does not own is only marked.
    Mesh local("local");
    Handle<Mesh> hl(&local);
    // The mesh lives on the stack, so freeing it would be an error. Its handle reads null even
    // though the object itself still exists.
    Object::Destroy(&local);
    EXPECT_FALSE(hl);
    Object::Destroy(Shader::Find(Shader::Lit));  // shaders stay
    EXPECT_NE(Shader::Find(Shader::Lit), nullptr);
}

// A scene with a camera at (0, 0, -10) seeing 5 units up and down, on a 400 x 200 screen.
class RenderCollectTest : public ::testing::Test {
protected:
    // The numbers used by the tests follow from here: half height 5 at aspect 2 gives half width
    // 10, so x spans -10 to 10, y spans -5 to 5, and one unit is 20 pixels.
    void SetUp() override {
        Display::Close();  // one left open by an earlier test in this process
        ASSERT_TRUE(Graphics::IsBatchMode());
        Display::SetBatchSize(400, 200);
        scene = Scene::Load({});
        GameObject* camObj = scene->CreateObject("Camera");
        camObj->transform().SetPosition({0, 0, -10});
        cam = camObj->AddComponent<Camera>();
        cam->SetOrthographicSize(5);
        box = MakeBox(1.0f);
        unlit = Material::Create(Shader::Find(Shader::Unlit), "unlit");
        glass = Material::Create(Shader::Find(Shader::UnlitTransparent), "glass");
    }
    // The scene goes first because its renderers point at the assets. The batch size is shared by
    // the whole process, so it is put back for later tests.
    void TearDown() override {
        scene.reset();
        Assets::Clear();
        Display::SetBatchSize(1920, 1080);
    }
    // Each object gets the same box of edge 1, reaching 0.5 to either side of its position. A null
    // material is allowed, for testing that case.
    MeshRenderer* Add(const char* name, Vec3 at, Material* m, int layer = 0) {
        GameObject* go = scene->CreateObject(name);
        go->transform().SetPosition(at);
        go->SetLayer(layer);
        go->AddComponent<MeshFilter>()->SetSharedMesh(box);
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(m);
        return r;
    }
    // Collects directly, without running a frame, so a test sees the queue and the pending
    // destructions as they stand at that moment.
    std::vector<DrawItem> Collect(int* culled = nullptr) {
        std::vector<DrawItem> out;
        scene->System<RenderSystem>().CollectDraws(*cam, out, culled);
        return out;
    }
    std::unique_ptr<Scene> scene;
    Camera* cam = nullptr;
    Mesh* box = nullptr;
    Material* unlit = nullptr;
    Material* glass = nullptr;
};

TEST_F(RenderCollectTest, CameraMathsFollowTheViewportRect) {
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
    // x: 5 of 10 is halfway from centre to edge, so 0.75 of 400 is 300. y: 2.5 of 5 likewise gives
    // 0.75 of 200, or 150. z is the distance from the camera at -10.
    Vec3 s = cam->WorldToScreenPoint({5, 2.5f, 0});
    EXPECT_FLOAT_EQ(s.x, 300.0f);
    EXPECT_FLOAT_EQ(s.y, 150.0f);
    EXPECT_FLOAT_EQ(s.z, 10.0f);  // ahead of the camera

    cam->SetViewportRect({0.5f, 0.0f, 0.5f, 1.0f});  // right half: 200 x 200
    EXPECT_EQ(cam->PixelRect(), Rect(200, 0, 200, 200));
    EXPECT_FLOAT_EQ(cam->Aspect(), 1.0f);
    // At aspect 1 the half width is 5, so this is the bottom left corner of the view. Screen
    // points count from the whole screen, hence x = 200 and not 0.
    s = cam->WorldToScreenPoint({-5, -5, 0});
    EXPECT_FLOAT_EQ(s.x, 200.0f);
    EXPECT_FLOAT_EQ(s.y, 0.0f);
    Vec3 vp = cam->WorldToViewportPoint({2.5f, 0, 0});
    EXPECT_FLOAT_EQ(vp.x, 0.75f);
    // The inverse: (350 - 200) / 200 = 0.75, halfway to the right edge, so x = 2.5. 20 / 200 = 0.1
    // is 0.8 below centre, so y = -4. Ten units ahead of z = -10 is 0.
    Vec3 back = cam->ScreenToWorldPoint({350, 20, 10});
    EXPECT_NEAR(back.x, 2.5f, 1e-5f);
    EXPECT_NEAR(back.y, -4.0f, 1e-5f);
    EXPECT_NEAR(back.z, 0.0f, 1e-5f);

    cam->SetAspect(3.0f);  // set aspect wins over the rectangle's
    // Half width is now 5 * 3 = 15, so x = 15 falls on the right edge although the rectangle is
    // still square.
    EXPECT_FLOAT_EQ(cam->WorldToViewportPoint({15, 0, 0}).x, 1.0f);
    cam->SetPixelRect({0, 0, 100, 50});
    EXPECT_EQ(cam->ViewportRect(), Rect(0, 0, 0.25f, 0.25f));
}

TEST_F(RenderCollectTest, OnlyEnabledActiveRenderersInSeenLayersAreCollected) {
    MeshRenderer* a = Add("a", {0, 0, 0}, unlit);
    MeshRenderer* off = Add("off", {1, 0, 0}, unlit);
    off->SetEnabled(false);
    MeshRenderer* hidden = Add("hidden", {2, 0, 0}, unlit);
    hidden->gameObject().SetActive(false);
    MeshRenderer* ships = Add("ship", {-1, 0, 0}, unlit, 8);
    Add("noMaterial", {-2, 0, 0}, nullptr);
    MeshRenderer* gone = Add("gone", {3, 0, 0}, unlit);
    Object::Destroy(&gone->gameObject());  // pending until the frame's end: already not drawn

    auto items = Collect();
    // Just "a" and "ship" are left: the others are disabled, inactive, without a material or being
    // destroyed.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].mesh, box);

    cam->SetCullingMask(~(1u << 8));
    items = Collect();
    ASSERT_EQ(items.size(), 1u);
    // Column 3 of the model matrix is the translation; x = 0 identifies "a" as the one left.
    EXPECT_FLOAT_EQ(items[0].model[3].x, 0.0f);
    EXPECT_EQ(items[0].block, nullptr);

    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", Color::Magenta());
    a->SetPropertyBlock(block);
    items = Collect();
    ASSERT_NE(items[0].block, nullptr);
    // The item points at the renderer's own sheet and holds no copy, so it must not be used after
    // that sheet is gone.
    EXPECT_EQ(items[0].block, &a->PropertyBlock().Sheet());
    (void)ships;
}

TEST_F(RenderCollectTest, SubMeshesPairWithMaterialsAndDestroyedAssetsDrawNothing) {
    Mesh* two = Mesh::Create("two");
    std::vector<Vec3> v = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    two->SetVertices(v);
    two->SetSubMeshCount(3);
    std::vector<uint32_t> t0 = {0, 1, 2}, t1 = {0, 2, 3};
    two->SetTriangles(std::span<const uint32_t>(t0), 0);
    two->SetTriangles(std::span<const uint32_t>(t1), 1);
    // Sub-mesh 2 is empty: nothing to draw for it.
    MeshRenderer* r = Add("r", {0, 0, 0}, unlit);
    r->GetComponent<MeshFilter>()->SetSharedMesh(two);
    // Material i goes with sub-mesh i. The third meets an empty sub-mesh and the fourth has none
    // to pair with, so four materials give two draws.
    r->SetSharedMaterials({unlit, glass, unlit, unlit});
    auto items = Collect();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].subMesh, 0);
    EXPECT_EQ(items[1].subMesh, 1);
    EXPECT_EQ(items[1].material, glass);

    Object::Destroy(glass);
    // The slot stays but reads null, so the later materials keep their places. Only sub-mesh 1
    // stops drawing.
    EXPECT_EQ(r->SharedMaterials()[1], nullptr);
    EXPECT_EQ(Collect().size(), 1u);
    Object::Destroy(two);
    EXPECT_EQ(Collect().size(), 0u);
    // A renderer whose mesh is destroyed still answers with bounds, of zero size.
    EXPECT_EQ(r->WorldBounds().extents, Vec3(0.0f));
}

TEST_F(RenderCollectTest, OpaqueFirstThenBlendedFarthestFirst) {
    // Added near, far, middle, so the order of creation cannot pass for the sorted one. From the
    // camera the glass boxes are 8, 13 and 10 units away and must come out as 13, 10, 8.
    Add("glassNear", {0, 0, -2}, glass);
    Add("solid", {0, 0, 5}, unlit);
    Add("glassFar", {0, 0, 3}, glass);
    Add("glassMid", {0, 0, 0}, glass);
    auto items = Collect();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].material, unlit);
    EXPECT_FLOAT_EQ(items[1].model[3].z, 3.0f);
    EXPECT_FLOAT_EQ(items[2].model[3].z, 0.0f);
    EXPECT_FLOAT_EQ(items[3].model[3].z, -2.0f);
}

TEST_F(RenderCollectTest, ObjectsOutsideTheViewAreCulled) {
    MeshRenderer* in = Add("in", {9.8f, 0, 0}, unlit);  // overlaps the right edge at x = 10
    // Its near side is at 10.6 - 0.5 = 10.1, just past the edge at 10, while "in" starts at 9.3.
    // "above" likewise starts at 5.1 over a top edge of 5.
    MeshRenderer* right = Add("right", {10.6f, 0, 0}, unlit);
    Add("above", {0, 5.6f, 0}, unlit);
    Add("behind", {0, 0, -11}, unlit);
    Add("beyondFar", {0, 0, 995}, unlit);
    EXPECT_FALSE(in->IsVisible()) << "nothing has looked at it yet";
    int culled = 0;
    auto items = Collect(&culled);
    EXPECT_EQ(items.size(), 1u);
    EXPECT_EQ(culled, 4);
    // What a camera took in counts as seen for this frame and the next, and no longer.
    EXPECT_TRUE(in->IsVisible());
    EXPECT_FALSE(right->IsVisible());
    // Batch frames draw nothing, so running one does not renew the mark left by Collect; it only
    // ages it.
    scene->RunFrame(0.02f);
    EXPECT_TRUE(in->IsVisible());
    scene->RunFrame(0.02f);
    EXPECT_FALSE(in->IsVisible());
}

TEST_F(RenderCollectTest, DrawMeshQueuesForThisFrameWithLayerCameraAndBlock) {
    GameObject* otherObj = scene->CreateObject("Other");
    Camera* other = otherObj->AddComponent<Camera>();
    MaterialPropertyBlock block;
    block.SetFloat("_Visible", 1.0f);
    Mat4 at = glm::translate(Mat4(1.0f), Vec3(2, 1, 0));
    Graphics::DrawMesh(box, at, unlit, 0, nullptr, 0, &block);
    block.SetFloat("_Visible", 0.0f);  // the queue kept its own copy
    Graphics::DrawMesh(box, at, unlit, 8);
    Graphics::DrawMesh(box, at, unlit, 0, other);
    Graphics::DrawMesh(box, at, unlit, 0, nullptr, 1);  // no such sub-mesh
    Graphics::DrawMesh(nullptr, at, unlit, 0);
    // Calls that cannot draw are refused when queued, not when collected, so only the first three
    // count.
    EXPECT_EQ(Graphics::DrawMeshCount(), 3);

    cam->SetCullingMask(~(1u << 8));
    auto items = Collect();
    // The layer 8 draw is masked out and the third belongs to the other camera, which leaves the
    // first.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].model[3].x, 2.0f);
    ASSERT_NE(items[0].block, nullptr);
    EXPECT_FLOAT_EQ(items[0].block->Find(PropertyToId("_Visible"))->value.x, 1.0f);
    std::vector<DrawItem> forOther;
    scene->System<RenderSystem>().CollectDraws(*other, forOther);
    // A null camera means every camera, and this one still sees layer 8, so all three reach it.
    EXPECT_EQ(forOther.size(), 3u);

    scene->RunFrame(0.016f);  // a new frame drops the old queue
    EXPECT_EQ(Graphics::DrawMeshCount(), 0);
    EXPECT_TRUE(Collect().empty());
}

// A source whose draws are worked out when the frame's queue is read: it can also fill a
// renderer's mesh, and counts how often it was asked.
class LateSource final : public Behaviour, public DeferredDraw {
public:
    Mesh* mesh = nullptr;
    Material* material = nullptr;
    std::vector<float> xs;             // one draw at each
    MeshFilter* fill = nullptr;        // given the mesh when asked
    int asked = 0;
    // Runs while the queue is being read, so what it adds must land at the place where the source
    // was registered, not at the end.
    void IssueDraws() override {
        ++asked;
        for (float x : xs) Graphics::DrawMesh(mesh, glm::translate(Mat4(1.0f), Vec3(x, 0, 0)), material, 0);
        if (fill) fill->SetSharedMesh(mesh);
    }
};

TEST_F(RenderCollectTest, DeferredSourcesDrawInTheirPlacesOnlyWhenTheQueueIsRead) {
    auto source = [&](std::vector<float> xs) {
        auto* s = scene->CreateObject("Source")->AddComponent<LateSource>();
        s->mesh = box;
        s->material = unlit;
        s->xs = std::move(xs);
        return s;
    };
    LateSource* a = source({2, 3});
    LateSource* gone = source({9});
    LateSource* filler = source({});
    GameObject* empty = scene->CreateObject("Empty");
    filler->fill = empty->AddComponent<MeshFilter>();
    empty->AddComponent<MeshRenderer>()->SetSharedMaterial(unlit);

    auto at = [](float x) { return glm::translate(Mat4(1.0f), Vec3(x, 0, 0)); };
    Graphics::DrawMesh(box, at(1), unlit, 0);
    // The source is both the component and the draw interface, so it is passed once as each.
    Graphics::DrawWhenRead(*a, *a);
    Graphics::DrawMesh(box, at(4), unlit, 0);
    Graphics::DrawWhenRead(*gone, *gone);
    Graphics::DrawWhenRead(*filler, *filler);
    // Destroyed between registering and reading: it must be skipped, so no draw at x = 9 shows up
    // below.
    Object::DestroyImmediate(gone);
    EXPECT_EQ(a->asked, 0);

    // The renderer's mesh comes from a source, so the sources are asked before renderers are.
    const auto items = Collect();
    EXPECT_EQ(a->asked, 1);
    EXPECT_EQ(filler->asked, 1);
    // Four queued draws, plus the renderer on "Empty", which had no mesh until the filler supplied
    // one during this call.
    ASSERT_EQ(items.size(), 5u);
    std::vector<float> order;
    for (const QueuedDraw& d : Graphics::QueuedDraws()) order.push_back(d.matrix[3].x);
    EXPECT_EQ(order, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(Graphics::DrawMeshCount(), 4);
    // Collecting, listing and counting all read the queue, yet the source was asked by the first
    // of them alone.
    EXPECT_EQ(a->asked, 1);  // once a frame

    // A frame whose queue nobody reads never asks.
    scene->RunFrame(0.016f);
    Graphics::DrawWhenRead(*a, *a);
    scene->RunFrame(0.016f);
    EXPECT_EQ(Graphics::DrawMeshCount(), 0);
    EXPECT_EQ(a->asked, 1);
}

TEST_F(RenderCollectTest, CamerasOrderTargetsFirstThenDepth) {
    GameObject* a = scene->CreateObject("A");
    Camera* front = a->AddComponent<Camera>();
    front->SetDepth(-1);
    GameObject* b = scene->CreateObject("B");
    Camera* thumb = b->AddComponent<Camera>();
    thumb->SetTargetTexture(RenderTexture::Create(64, 64));
    // The highest depth here, yet it comes first: a texture has to be drawn before a screen camera
    // might show it. Depth only orders cameras within the same group, lowest first.
    thumb->SetDepth(5);
    GameObject* c = scene->CreateObject("C");
    Camera* disabled = c->AddComponent<Camera>();
    disabled->SetEnabled(false);
    auto cams = scene->System<RenderSystem>().ActiveCameras();
    ASSERT_EQ(cams.size(), 3u);
    EXPECT_EQ(cams[0], thumb);
    EXPECT_EQ(cams[1], front);
    EXPECT_EQ(cams[2], cam);
    EXPECT_EQ(thumb->TargetWidth(), 64);
    // The main camera is the first made of those drawing to the screen, whatever their depth.
    EXPECT_EQ(Camera::Main(), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), front);
    // An inactive object takes its camera out just as disabling the camera does. Only the one
    // drawing into a texture is left.
    a->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr) << "a camera drawing into a texture is never the main one";
    a->SetActive(true);
    cam->SetEnabled(true);
    scene->RunFrame(0.016f);  // batch mode: runs, draws nothing
    EXPECT_EQ(Graphics::LastFrameStats().drawCalls, 0);
}

}  // namespace
