// Drawing through GL off screen (SDL's offscreen driver and Mesa here), checked by reading
// pixels back. Skipped where no GL 3.3 context can be had.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Engine/Core/Assets.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/RenderSystem.h"
#include "Engine/Render/RenderTestMeshes.h"
#include "Engine/Render/ScreenCapture.h"
#include "Support/RenderTesting.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture.h"

using namespace Tessaron::Engine;
using RenderTest::MakeBox;
using RenderTest::MakeQuad;

namespace {

constexpr int W = 320, H = 240;  // the camera at (0, 0, -10), half height 5: x spans +-6.667

class RenderGLTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { open = Tessaron::Testing::OpenHiddenDisplay(W, H); }
    static void TearDownTestSuite() { Assets::Clear(); }
    void SetUp() override {
        if (!open) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        ASSERT_EQ(Display::Width(), W);
        scene = Scene::Load({});
        GameObject* camObj = scene->CreateObject("Main Camera");
        camObj->transform().SetPosition({0, 0, -10});
        cam = camObj->AddComponent<Camera>();
        cam->SetOrthographicSize(5);
        cam->SetBackgroundColor({0.1f, 0.1f, 0.1f, 1});
        box = MakeBox(2.0f);
    }
    void TearDown() override {
        scene.reset();
        Assets::Clear();
    }
    static Material* Solid(Color c, const char* shader = Shader::Unlit) {
        Material* m = Material::Create(Shader::Find(shader), "solid");
        m->SetMainColor(c);
        return m;
    }
    GameObject* Add(const char* name, Mesh* mesh, Vec3 at, Material* m, int layer = 0) {
        GameObject* go = scene->CreateObject(name);
        go->transform().SetPosition(at);
        go->SetLayer(layer);
        go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        return go;
    }
    // The screen pixel under a world point, after one frame.
    static Color PixelAt(const Image& img, const Camera& c, Vec3 world) {
        Vec3 s = c.WorldToScreenPoint(world);
        return img.AtBottomUp(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    static std::string OutPath(const char* file) {
        return (std::filesystem::temp_directory_path() / file).string();
    }

    static inline bool open = false;
    std::unique_ptr<Scene> scene;
    Camera* cam = nullptr;
    Mesh* box = nullptr;
};

// Within rounding of 8-bit channels.
void ExpectRgb(Color c, float r, float g, float b, int line) {
    SCOPED_TRACE("checked at line " + std::to_string(line));
    EXPECT_NEAR(c.r, r, 2.5f / 255) << "red";
    EXPECT_NEAR(c.g, g, 2.5f / 255) << "green";
    EXPECT_NEAR(c.b, b, 2.5f / 255) << "blue";
}
#define EXPECT_RGB(c, r, g, b) ExpectRgb((c), (r), (g), (b), __LINE__)

TEST_F(RenderGLTest, KnownSceneColoursDepthBlendingGlowAndCapture) {
    Add("red", box, {-4, 0, 0}, Solid({1, 0, 0, 1}));
    Add("green", box, {0, 0, 0}, Solid({0, 1, 0, 1}));
    Add("blue", box, {4, 0, 0}, Solid({0, 0, 1, 1}));
    // Nearer the viewer (smaller z) wins, whatever the order: yellow covers green's left part.
    Add("yellowNear", box, {-1.5f, -1, -3}, Solid({1, 1, 0, 1}));
    // A translucent white quad over the background and over the blue box's top.
    Mesh* quad = MakeQuad(12, 1.5f);
    Add("glass", quad, {0, 1.5f, -2}, Solid({1, 1, 1, 0.5f}, Shader::UnlitTransparent));
    // A lit box: ambient plus the light on its front face; lit below full white.
    Add("lit", box, {-4, -3.5f, 0}, Solid({1, 1, 1, 1}, Shader::Lit));
    // Glow: a rim red of 2.4 in a vertex colour clamps to full red on screen.
    Mesh* rim = MakeQuad(1, 1, "rim");
    std::vector<Color> cols(4, Color(2.4f, 0.06f, 0.12f, 1.0f));
    rim->SetColors(cols);
    Add("rim", rim, {4, -3.5f, -1}, Solid(Color::White(), "Tessaron/HullScorch"));

    scene->RunFrame(0.016f);
    EXPECT_EQ(Graphics::LastFrameStats().drawCalls, 7);
    Image img = ScreenCapture::ReadScreen();
    ASSERT_EQ(img.width, W);
    ASSERT_EQ(img.height, H);

    EXPECT_RGB(PixelAt(img, *cam, {-4, -0.5f, 0}), 1, 0, 0);
    EXPECT_RGB(PixelAt(img, *cam, {0.5f, -0.5f, 0}), 0, 1, 0);
    EXPECT_RGB(PixelAt(img, *cam, {4, -0.5f, 0}), 0, 0, 1);
    EXPECT_RGB(PixelAt(img, *cam, {-0.8f, -0.5f, 0}), 1, 1, 0);
    EXPECT_RGB(PixelAt(img, *cam, {2, -3, 0}), 0.1f, 0.1f, 0.1f);  // background
    // Half white over the background and over blue.
    EXPECT_RGB(PixelAt(img, *cam, {2, 1.5f, 0}), 0.55f, 0.55f, 0.55f);
    EXPECT_RGB(PixelAt(img, *cam, {4, 0.9f, 0}), 0.5f, 0.5f, 1.0f);
    Color lit = PixelAt(img, *cam, {-4, -3.5f, 0});
    EXPECT_GT(lit.r, 0.6f);
    EXPECT_LT(lit.r, 1.0f);
    EXPECT_RGB(PixelAt(img, *cam, {4, -3.5f, 0}), 1.0f, 0.06f, 0.12f);

    std::string png = OutPath("tessaron_render_known_scene.png");
    ScreenCapture::CaptureScreenshot(png);
    Display::Present();
    EXPECT_TRUE(std::filesystem::exists(png));
    EXPECT_GT(std::filesystem::file_size(png), 100u);
}

TEST_F(RenderGLTest, BackFacesOfOpaqueShadersAreCulled) {
    // The same quad turned about y shows its back: clockwise becomes counter-clockwise.
    GameObject* front = Add("front", MakeQuad(2, 2), {-3, 0, 0}, Solid({1, 0, 0, 1}));
    GameObject* back = Add("back", MakeQuad(2, 2), {3, 0, 0}, Solid({1, 0, 0, 1}));
    back->transform().SetRotation(QuatEuler(0, 180, 0));
    // Blended shaders draw both sides.
    GameObject* glass = Add("glass", MakeQuad(2, 2), {0, 3, 0}, Solid({0, 0, 1, 1}, Shader::UnlitTransparent));
    glass->transform().SetRotation(QuatEuler(0, 180, 0));
    scene->RunFrame(0.016f);
    Image img = ScreenCapture::ReadScreen();
    EXPECT_RGB(PixelAt(img, *cam, front->transform().Position()), 1, 0, 0);
    EXPECT_RGB(PixelAt(img, *cam, back->transform().Position()), 0.1f, 0.1f, 0.1f);
    EXPECT_RGB(PixelAt(img, *cam, glass->transform().Position()), 0, 0, 1);
}

TEST_F(RenderGLTest, ViewportCullingMaskDrawMeshAndPropertyBlocks) {
    cam->SetViewportRect({0.5f, 0.0f, 0.5f, 1.0f});  // right half only; aspect 160 / 240
    Add("ship", box, {0, 2, 0}, Solid({0, 1, 0, 1}), 8);
    GameObject* planet = Add("planet", box, {0, -2, 0}, Solid({1, 0, 0, 1}), 9);
    cam->SetCullingMask(1u << 9);
    // Property block overrides the material's colour on this renderer only.
    MaterialPropertyBlock block;
    block.SetColor("_BaseColor", {1, 0, 1, 1});
    planet->GetComponent<MeshRenderer>()->SetPropertyBlock(block);

    // Drawn without an object: once on a seen layer, once on an unseen one.
    Material* blue = Solid({0, 0, 1, 1});
    Graphics::DrawMesh(box, glm::translate(Mat4(1.0f), Vec3(2, 2, 0)), blue, 9);
    Graphics::DrawMesh(box, glm::translate(Mat4(1.0f), Vec3(-2, 2, 0)), blue, 8);
    block.SetColor("_BaseColor", {1, 1, 1, 1});
    Graphics::DrawMesh(box, glm::translate(Mat4(1.0f), Vec3(-2, -2, 0)), blue, 9, nullptr, 0, &block);
    EXPECT_EQ(Graphics::DrawMeshCount(), 3);

    scene->RunFrame(0.016f);  // RunFrame starts a new frame: queue for the next one
    Graphics::DrawMesh(box, glm::translate(Mat4(1.0f), Vec3(2, 2, 0)), blue, 9);
    Graphics::DrawMesh(box, glm::translate(Mat4(1.0f), Vec3(-2, 2, 0)), blue, 8);
    Graphics::DrawMesh(box, glm::translate(Mat4(1.0f), Vec3(-2, -2, 0)), blue, 9, nullptr, 0, &block);
    scene->System<RenderSystem>().RenderCamera(*cam);
    Image img = ScreenCapture::ReadScreen();
    ASSERT_FALSE(img.Empty());

    EXPECT_EQ(cam->PixelRect(), Rect(160, 0, 160, 240));
    EXPECT_RGB(img.AtBottomUp(40, 120), 0, 0, 0);             // left of the viewport: untouched
    EXPECT_RGB(img.AtBottomUp(165, 5), 0.1f, 0.1f, 0.1f);     // inside: the clear colour
    EXPECT_RGB(PixelAt(img, *cam, {0, 2, 0}), 0.1f, 0.1f, 0.1f);  // layer 8 culled
    EXPECT_RGB(PixelAt(img, *cam, {0, -2, 0}), 1, 0, 1);          // block over material
    EXPECT_RGB(PixelAt(img, *cam, {2, 2, 0}), 0, 0, 1);           // drawn without an object
    EXPECT_RGB(PixelAt(img, *cam, {-2, 2, 0}), 0.1f, 0.1f, 0.1f);
    EXPECT_RGB(PixelAt(img, *cam, {-2, -2, 0}), 1, 1, 1);         // its copied block
    ScreenCapture::CaptureNow(OutPath("tessaron_render_viewport.png"));
}

TEST_F(RenderGLTest, OffScreenCameraRendersOnceIntoAMultisampledTexture) {
    cam->SetEnabled(false);
    GameObject* thumbObj = scene->CreateObject("GuideThumbCamera");
    thumbObj->transform().SetPosition({9000, 9000, -20});
    Camera* thumb = thumbObj->AddComponent<Camera>();
    thumb->SetEnabled(false);
    thumb->SetOrthographicSize(1.5f);
    thumb->SetNearClip(0.1f);
    thumb->SetFarClip(60);
    thumb->SetCullingMask(1u << 31);
    thumb->SetBackgroundColor({0.03f, 0.06f, 0.1f, 1});
    RenderTexture* rt = RenderTexture::Create(64, 64, 16, RenderTextureFormat::ARGB32, 4, "GuideThumb");
    thumb->SetTargetTexture(rt);
    GameObject* staged = Add("staged", MakeQuad(1.5f, 1.5f), {9000, 9000, 0}, Solid({1, 0.5f, 0, 1}), 31);
    staged->transform().SetRotation(QuatFromZ(30));

    scene->RunFrame(0.016f);  // the disabled camera draws nothing by itself
    EXPECT_TRUE(rt->ReadPixels().Empty());
    thumb->Render();
    thumb->SetTargetTexture(nullptr);
    Image img = rt->ReadPixels();
    ASSERT_EQ(img.width, 64);
    EXPECT_RGB(img.At(32, 32), 1, 0.5f, 0);
    EXPECT_RGB(img.At(2, 2), 0.03f, 0.06f, 0.1f);
    // Multisampling resolved: the slanted edges have pixels between quad and background.
    int between = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            float r = img.At(x, y).r;
            if (r > 0.15f && r < 0.85f) ++between;
        }
    EXPECT_GT(between, 10);
}

}  // namespace
