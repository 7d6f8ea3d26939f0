#include <gtest/gtest.h>

#include "Engine/Core/Assets.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/StarfieldShader.h"
#include "Match/ArenaCamera.h"
#include "Match/StarfieldBackground.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Core;

namespace {

class Starfield : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        GameObject* go = scene->CreateObject("Main Camera");
        cam = go->AddComponent<Camera>();
        cam->SetAspect(2.0f);
        cam->SetOrthographicSize(20.0f);
        GameObject* quad = scene->CreateObject("Starfield");
        quad->AddComponent<MeshFilter>()->SetSharedMesh(StarfieldBackground::MakeQuadMesh());
        renderer = quad->AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(StarfieldBackground::MakeMaterial());
        stars = quad->AddComponent<StarfieldBackground>();
    }
    void TearDown() override {
        scene.reset();
        Assets::Clear();
    }
    void FrameAt(float x, float y = 0.0f) {
        cam->transform().SetPosition({x, y, -50});
        scene->RunFrame(0.02f);
    }
    std::unique_ptr<Scene> scene;
    Camera* cam = nullptr;
    MeshRenderer* renderer = nullptr;
    StarfieldBackground* stars = nullptr;
};

TEST_F(Starfield, ScrollsByTheCamerasMotionTheShortWayRoundAndNotAtARewrap) {
    ASSERT_EQ(renderer->SharedMaterial()->GetShader(), Shader::Find(StarfieldShaderName));
    FrameAt(80.0f, 10.0f);
    EXPECT_EQ(stars->Scroll(), Vec2(0.0f)) << "the first frame adds nothing";
    FrameAt(85.0f, 12.0f);
    EXPECT_EQ(stars->Scroll(), Vec2(5.0f, 2.0f));
    FrameAt(92.0f, 12.0f);
    FrameAt(-88.0f, 12.0f);  // the camera re-wraps by an arena width
    EXPECT_EQ(stars->Scroll(), Vec2(12.0f, 2.0f));
    FrameAt(-80.0f, -52.0f);  // and across the bottom edge: 64 down is 44 up the short way
    EXPECT_EQ(stars->Scroll(), Vec2(20.0f, 46.0f));

    const MaterialPropertyBlock& block = renderer->PropertyBlock();
    EXPECT_EQ(block.GetVector("_Scroll"), Vec4(20.0f, 46.0f, 0.0f, 0.0f));
    EXPECT_EQ(block.GetVector("_Center"), Vec4(-80.0f, -52.0f, -50.0f, 0.0f));
}

TEST_F(Starfield, TheQuadLiesBeyondThePlayPlaneCoveringTheWidestView) {
    FrameAt(30.0f, -5.0f);
    EXPECT_EQ(stars->transform().Position(), Vec3(30.0f, -5.0f, 10.0f));
    // Without an arena camera it covers the camera's view as it is.
    EXPECT_EQ(StarfieldBackground::CoverSize(20.0f, 2.0f, 1.1f), Vec2(88.0f, 44.0f));
    EXPECT_EQ(stars->transform().LocalScale(), Vec3(88.0f, 44.0f, 1.0f));

    // With one, the largest view it can take (54 on this arena), however close it is now. The
    // starfield finds the main camera and its arena camera itself.
    TearDown();
    SetUp();
    auto* arena = cam->gameObject().AddComponent<ArenaCamera>();
    FrameAt(0.0f);
    ASSERT_EQ(arena->MaxSize(), 54.0f);
    EXPECT_EQ(cam->OrthographicSize(), 20.0f);
    EXPECT_NEAR(stars->transform().LocalScale().x, 54.0f * 2.0f * 2.0f * 1.1f, 1e-3f);
    EXPECT_NEAR(stars->transform().LocalScale().y, 2.0f * 1.1f * 54.0f, 1e-3f);
}

}  // namespace
