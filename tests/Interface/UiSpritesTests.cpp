// The generated interface textures, read back pixel by pixel (rows counted from the top,
// as the shapes are given).
#include <gtest/gtest.h>

#include "Engine/Core/Assets.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Texture.h"
#include "Interface/UiSprites.h"

using namespace Tessaron;
using namespace Tessaron::Core;
using Engine::Color;
using Engine::Texture2D;

namespace {

// GetPixel takes its row from the bottom, so the row is flipped here: in a texture 128 high, row 1
// from the top is read as row 126.
Color Px(const Texture2D* t, int x, int yFromTop) { return t->GetPixel(x, t->Height() - 1 - yFromTop); }

class UiSpritesTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Engine::Scene::Load({}); }
    // The scene is released before the assets are cleared, so its objects are already gone when
    // Clear runs.
    void TearDown() override {
        scene.reset();
        Engine::Assets::Clear();
    }
    std::unique_ptr<Engine::Scene> scene;
};

TEST_F(UiSpritesTest, CardFillAndBorder) {
    const Texture2D* fill = UiSprites::CardFill();
    EXPECT_EQ(fill->Name(), "ui_card_fill");
    EXPECT_FLOAT_EQ(Px(fill, 64, 64).a, 1.0f);
    // The pixel's centre (0.5, 0.5) lies 33.2 from the corner circle's centre at (24, 24), about 9
    // pixels outside the curve and clear of any soft edge.
    EXPECT_FLOAT_EQ(Px(fill, 0, 0).a, 0.0f) << "beyond the 24-pixel corner";
    EXPECT_FLOAT_EQ(Px(fill, 127, 127).a, 0.0f);
    EXPECT_FLOAT_EQ(Px(fill, 64, 0).a, 1.0f) << "the straight edge reaches the border";
    EXPECT_FLOAT_EQ(Px(fill, 64, 64).r, 1.0f) << "white, the shape in the alpha";

    const Texture2D* border = UiSprites::CardBorder();
    EXPECT_FLOAT_EQ(Px(border, 64, 64).a, 0.0f);
    EXPECT_FLOAT_EQ(Px(border, 64, 1).a, 1.0f) << "inside the 4-pixel rim";
    EXPECT_FLOAT_EQ(Px(border, 64, 6).a, 0.0f) << "past the rim";
}

TEST_F(UiSpritesTest, DotEdgeAndCubeFaces) {
    const Texture2D* dot = UiSprites::Dot();
    // Pixel (28, 19) has its centre 12.98 from the disc's: on the circle of radius 13.
    EXPECT_NEAR(Px(dot, 28, 19).a, 0.5f, 0.03f) << "alpha one half on the circle";
    // Centre 11.51 from the disc's, 1.5 inside the circle. With the samples on either side, this
    // pins the fade to about a pixel around radius 13.
    EXPECT_NEAR(Px(dot, 27, 16).a, 1.0f, 0.01f) << "inside";
    EXPECT_NEAR(Px(dot, 29, 16).a, 0.0f, 0.01f) << "13.5 out and beyond";
    EXPECT_FLOAT_EQ(Px(dot, 0, 0).a, 0.0f);

    const Texture2D* cube = UiSprites::IsoCube();
    // The faces are sampled well away from their edges. They share one alpha and differ in
    // brightness: 1.0 on top, 0.62 left, 0.4 right.
    Color top = Px(cube, 64, 32);
    EXPECT_NEAR(top.r, 1.0f, 0.01f);
    EXPECT_NEAR(top.a, 0.62f, 0.01f);
    Color right = Px(cube, 96, 80);
    EXPECT_NEAR(right.r, 0.4f, 0.01f);
    EXPECT_NEAR(right.a, 0.62f, 0.01f);
    Color left = Px(cube, 32, 80);
    EXPECT_NEAR(left.r, 0.62f, 0.01f);
    // 0.6 pixels inside the top face from its edge with the left face: bright and opaque.
    const float nx = 0.24f / 0.5366563f, ny = -0.48f / 0.5366563f;
    // IsoCubePixel takes fractions of the texture, hence the division by 128. It is called
    // directly because the point, about (33.5, 48.1) in pixels, is not a pixel centre that Px
    // could read.
    Color edge = UiSprites::IsoCubePixel(0.26f + nx * 0.6f / 128, 0.38f + ny * 0.6f / 128, 128);
    EXPECT_NEAR(edge.r, 1.0f, 0.01f);
    EXPECT_NEAR(edge.a, 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(Px(cube, 2, 2).a, 0.0f);
}

TEST_F(UiSpritesTest, ConvexOfAnEmptyListCoversEverything) {
    // The last argument counts floats, two to a vertex, so the four corners of TopFace are 8. The
    // result is negative inside and positive outside; with no edge to measure, -999 counts as deep
    // inside, even at (5, 5).
    EXPECT_FLOAT_EQ(UiSprites::Convex(5, 5, nullptr, 0), -999.0f);
    const float one[2] = {0.5f, 0.5f};
    EXPECT_FLOAT_EQ(UiSprites::Convex(5, 5, one, 1), -999.0f);
    EXPECT_FLOAT_EQ(UiSprites::Convex(5, 5, one, 2), -999.0f) << "one vertex has no edge";
    EXPECT_LT(UiSprites::Convex(0.5f, 0.3f, UiSprites::TopFace.data(), 8), 0.0f);
    EXPECT_GT(UiSprites::Convex(0.5f, 0.8f, UiSprites::TopFace.data(), 8), 0.0f);
}

TEST_F(UiSpritesTest, GridTileRepeatsWithoutASeam) {
    const Texture2D* tile = UiSprites::GridTile();
    EXPECT_EQ(tile->Wrap(), Engine::WrapMode::Repeat);
    // Steps of 3 land on both 0 and 255, so the tile's corners are compared too.
    for (int i = 0; i < 256; i += 3) {
        // The first and last columns (and rows) are the two halves of one line.
        EXPECT_FLOAT_EQ(Px(tile, 0, i).a, Px(tile, 255, i).a) << i;
        EXPECT_FLOAT_EQ(Px(tile, i, 0).a, Px(tile, i, 255).a) << i;
        EXPECT_FLOAT_EQ(Px(tile, 64, i).a, Px(tile, 63, i).a) << "inner lines are as even";
    }
    EXPECT_NEAR(Px(tile, 0, 100).a, 0.8f, 0.01f) << "the tile's own edge at full strength";
    EXPECT_NEAR(Px(tile, 64, 100).a, 0.4f, 0.01f) << "the inner lines at half";
    EXPECT_FLOAT_EQ(Px(tile, 100, 100).a, 0.0f);
}

TEST_F(UiSpritesTest, EverySpriteIsMadeOnceAndAgainAfterItIsDestroyed) {
    auto all = UiSprites::All();
    // Asserted, not expected, because the indices below reach 15.
    ASSERT_EQ(all.size(), 16u);
    EXPECT_EQ(all[0].name, "ui_card_fill");
    EXPECT_EQ(all[0].border, 32);
    EXPECT_EQ(all[2].border, 80);
    EXPECT_EQ(all[15].name, "ui_icon_special");
    for (const auto& s : all) {
        ASSERT_NE(s.texture, nullptr) << s.name;
        EXPECT_EQ(s.texture->Name(), s.name);
    }
    Texture2D* dot = UiSprites::Dot();
    EXPECT_EQ(UiSprites::Dot(), dot);
    Engine::Object::DestroyImmediate(dot);
    // Dot must notice that the texture it handed out is dead and build another. The new address is
    // not compared with the old one, since memory may be reused; being alive and opaque in the
    // middle is the proof.
    Texture2D* again = UiSprites::Dot();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsAlive());
    EXPECT_FLOAT_EQ(Px(again, 16, 16).a, 1.0f);
}

}  // namespace
