#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Core/Assets.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ScreenCapture.h"
#include "Engine/Render/Shader.h"
#include "Match/WrapGhost.h"
#include "Match/WrapGhostRenderer.h"
#include "Support/RenderTesting.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Core;

namespace {

TEST(WrapGhostRenderer, NearestImageReachAndVisibility) {
    struct Nearest {
        float object, camera, arena;
        int image;
    };
    const Nearest nearest[] = {
        {0, 90, 180, 0},    {0, 270, 180, 2},  {0, -90, 180, 0},  {0, -270, 180, -2},  // halves to even
        {-85, 80, 180, 1},  {10, 90, 180, 0},  {0, 1, 0, 100},    // no arena: guarded, not a division by zero
        {0, 3.0e9f, 0.01f, 1000000},                              // far beyond: held within range
    };
    for (const Nearest& n : nearest)
        EXPECT_EQ(WrapGhostRenderer::NearestImage(n.object, n.camera, n.arena), n.image) << n.object << " " << n.camera;

    struct Reach {
        float view, extent, arena;
        int reach;
    };
    const Reach reaches[] = {
        {41, 2, 180, 1},   // a small view still tests one image either side
        {97, 3, 180, 1},   // the largest desktop view of the default arena
        {300, 0, 180, 2},  {601, 2, 108, 3}, {5000, 0, 180, 3},  // never beyond 3
    };
    for (const Reach& r : reaches) EXPECT_EQ(WrapGhostRenderer::ImageReach(r.view, r.extent, r.arena), r.reach) << r.view;

    EXPECT_TRUE(WrapGhostRenderer::IsImageVisible({43, -23}, {2, 2}, {41, 21}));  // edges count as in view
    EXPECT_FALSE(WrapGhostRenderer::IsImageVisible({43.01f, 0}, {2, 2}, {41, 21}));
    EXPECT_FALSE(WrapGhostRenderer::IsImageVisible({0, -23.01f}, {2, 2}, {41, 21}));
}

// A camera of aspect 2 and ghosts made of a 4 x 4 quad (extents 2), in a scene with no window:
// the images are read back from the frame's draw queue.
class WrappedImages : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        GameObject* go = scene->CreateObject("Main Camera");
        go->transform().SetPosition({0, 0, -20});
        cam = go->AddComponent<Camera>();
        cam->SetAspect(2.0f);
        cam->SetOrthographicSize(20.0f);  // view half extents 41 x 21 with the margin
        images = go->AddComponent<WrapGhostRenderer>();
        quad = MakeQuad(4.0f);
        material = Material::Create(Shader::Find(Shader::Unlit), "Red");
        material->SetMainColor(Color(1, 0, 0));
    }
    void TearDown() override {
        scene.reset();
        Assets::Clear();
    }
    static Mesh* MakeQuad(float size, int subMeshes = 1) {
        Mesh* m = Mesh::Create("Quad");
        const float h = size * 0.5f;
        const std::vector<Vec3> v = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}};
        m->SetVertices(v);
        m->SetSubMeshCount(subMeshes);
        const std::vector<uint32_t> tri = {0, 1, 2, 0, 2, 3};
        for (int s = 0; s < subMeshes; ++s) m->SetTriangles(std::span<const uint32_t>(tri), s);
        return m;
    }
    GameObject* Ghost(Vec2 at, Mesh* mesh = nullptr) {
        GameObject* go = scene->CreateObject("Ghost");
        go->SetLayer(3);
        go->transform().SetPosition({at.x, at.y, 0});
        go->AddComponent<MeshFilter>()->SetSharedMesh(mesh ? mesh : quad);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        go->AddComponent<WrapGhost>();
        return go;
    }
    void LookAt(Vec2 at) { cam->transform().SetPosition({at.x, at.y, -20}); }
    // Where this frame's images were drawn.
    static std::vector<Vec2> Drawn() {
        std::vector<Vec2> out;
        for (const QueuedDraw& d : Graphics::QueuedDraws()) out.emplace_back(d.matrix[3].x, d.matrix[3].y);
        return out;
    }

    std::unique_ptr<Scene> scene;
    Camera* cam = nullptr;
    WrapGhostRenderer* images = nullptr;
    Mesh* quad = nullptr;
    Material* material = nullptr;
};

TEST_F(WrappedImages, AnObjectIsDrawnAgainOnlyWhereTheViewLooksAcrossAnEdge) {
    struct Case {
        const char* what;
        Vec2 camera, object;
        std::vector<Vec2> images;
    };
    const std::vector<Case> cases = {
        {"in the middle of a small view", {0, 0}, {0, 0}, {}},
        {"at the far left, the camera looking across the right edge", {80, 0}, {-85, 0}, {{95, 0}}},
        {"and near the bottom, the camera across the top-right corner", {80, 45}, {-85, -50}, {{95, 58}}},
        {"near the top, the camera across the top edge", {0, 45}, {10, -50}, {{10, 58}}},
        {"far from the edge the camera looks across", {80, 0}, {-40, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        LookAt(c.camera);
        Ghost(c.object);
        scene->RunFrame(0.02f);
        EXPECT_EQ(images->LastDrawCount(), static_cast<int>(c.images.size()));
        EXPECT_EQ(Drawn(), c.images);
    }
}

TEST_F(WrappedImages, ImagesUseTheObjectsMaterialsBlockAndLayerAndSkipWhatDrawsNothing) {
    LookAt({80, 0});
    // Two sub-meshes, the first without a material: only the second is drawn, once per image.
    GameObject* two = Ghost({-85, 10}, MakeQuad(4.0f, 2));
    auto* renderer = two->GetComponent<MeshRenderer>();
    renderer->SetSharedMaterials({nullptr, material});
    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", Color(0, 1, 0));
    renderer->SetPropertyBlock(block);
    GameObject* hidden = Ghost({-85, -10});
    hidden->GetComponent<MeshRenderer>()->SetEnabled(false);
    Ghost({-85, 0}, Mesh::Create("Empty"));
    GameObject* unmarked = Ghost({-86, 0});
    unmarked->GetComponent<WrapGhost>()->SetEnabled(false);

    scene->RunFrame(0.02f);
    EXPECT_EQ(images->LastDrawCount(), 1);
    ASSERT_EQ(Graphics::QueuedDraws().size(), 1u);
    const QueuedDraw& d = Graphics::QueuedDraws()[0];
    EXPECT_EQ(d.subMesh, 1);
    EXPECT_EQ(d.material.Get(), material);
    EXPECT_EQ(d.layer, 3);
    EXPECT_FALSE(d.castShadows);
    ASSERT_NE(Graphics::QueuedBlock(d), nullptr);
    EXPECT_EQ(Graphics::QueuedBlock(d)->GetColor("_BaseColor"), Color(0, 1, 0));
    EXPECT_EQ(Vec2(d.matrix[3]), Vec2(95, 10));

    // The count is the frame's: nothing in view next frame, nothing counted.
    LookAt({0, 0});
    scene->RunFrame(0.02f);
    EXPECT_EQ(images->LastDrawCount(), 0);
}

TEST_F(WrappedImages, AViewLargerThanTheArenaDrawsSeveralImagesUpToThreeEachWay) {
    Ghost({0, 0});
    cam->SetAspect(1.0f);
    cam->SetOrthographicSize(400.0f);  // reach 2 across x, 3 (of 4) across y
    scene->RunFrame(0.02f);
    EXPECT_EQ(images->LastDrawCount(), 5 * 7 - 1);
    cam->SetOrthographicSize(600.0f);  // reach 3 across x; y held at 3 though 5 would fit
    scene->RunFrame(0.02f);
    EXPECT_EQ(images->LastDrawCount(), 7 * 7 - 1);
}

TEST_F(WrappedImages, GhostsKeepTheirSlotsThroughRemovalsInAnyOrder) {
    std::vector<WrapGhost*> ghosts;
    for (int i = 0; i < 6; ++i) ghosts.push_back(Ghost({static_cast<float>(i), 0})->GetComponent<WrapGhost>());
    for (int i : {1, 5, 0, 3}) {
        ghosts[static_cast<size_t>(i)]->SetEnabled(false);
        EXPECT_EQ(ghosts[static_cast<size_t>(i)]->Index(), -1);
        const auto& all = WrapGhost::All();
        for (size_t slot = 0; slot < all.size(); ++slot) EXPECT_EQ(all[slot]->Index(), static_cast<int>(slot));
    }
    EXPECT_EQ(WrapGhost::All(), (std::vector<WrapGhost*>{ghosts[2], ghosts[4]}));
    ghosts[0]->SetEnabled(true);
    EXPECT_EQ(ghosts[0]->Index(), 2);
}

// Drawn for real: the image of a ship-sized square at the far left shows at the right of a view
// that looks across the right edge, in the colour its property block gives, and the object
// itself, out of view, costs no draw.
TEST_F(WrappedImages, TheImageIsDrawnOnScreenAcrossTheEdge) {
    if (!Tessaron::Testing::OpenHiddenDisplay(320, 160)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    cam->ResetAspect();
    cam->SetBackgroundColor(Color(0, 0, 0));
    LookAt({80, 0});
    GameObject* ship = Ghost({-85, 0});
    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", Color(0, 1, 0));
    ship->GetComponent<MeshRenderer>()->SetPropertyBlock(block);
    scene->RunFrame(0.02f);
    EXPECT_EQ(images->LastDrawCount(), 1);
    EXPECT_EQ(Graphics::LastFrameStats().drawCalls, 1);
    Image img = ScreenCapture::ReadScreen();
    img.WritePng("wrapped_image.png");
    const Vec3 image = cam->WorldToScreenPoint({95, 0, 0});
    const Color c = img.AtBottomUp(static_cast<int>(image.x), static_cast<int>(image.y));
    EXPECT_GT(c.g, 0.9f);
    EXPECT_LT(c.r, 0.1f);
    // Just inside the arena's right edge there is nothing.
    const Vec3 edge = cam->WorldToScreenPoint({88, 0, 0});
    EXPECT_LT(img.AtBottomUp(static_cast<int>(edge.x), static_cast<int>(edge.y)).g, 0.05f);
}

}  // namespace
