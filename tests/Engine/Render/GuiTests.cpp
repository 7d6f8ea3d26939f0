// The interface drawing layer: text measured as it is drawn, depth order, clipping groups,
// the rotated transform, and glyphs the font lacks. Drawn off screen and read back. Then
// without a display: the pass builds no geometry unless asked to, and the font's glyphs by
// size.
#include <gtest/gtest.h>

#include <functional>

#include "Engine/Core/Assets.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Font.h"
#include "Engine/Render/Gui.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Support/RenderTesting.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

// Runs whatever callable a test gives it during the interface pass. The tests' lambdas often
// capture locals by reference, so frames may run only while those locals are alive.
class Painter final : public Behaviour {
public:
    std::function<void()> paint;

protected:
    void OnGUI() override {
        // The component exists before its callable is assigned, and calling an empty std::function
        // would throw.
        if (paint) paint();
    }
};

// Inclusive pixel bounds, so a width is x1 - x0 + 1. The starting values are inside out, so the
// first lit pixel sets all four; with nothing lit they stay that way, and lit is 0.
struct Extent {
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1, lit = 0;
};

// Pixels (top-left origin) whose red channel stands above the black background.
Extent LitExtent(const Image& img, const Rect& within) {
    Extent e;
    // The far edges are excluded: a 480 wide area covers x from 0 to 479. The bounds found are
    // image coordinates, not offsets into the area.
    for (int y = static_cast<int>(within.y); y < static_cast<int>(within.YMax()); ++y)
        for (int x = static_cast<int>(within.x); x < static_cast<int>(within.XMax()); ++x)
            if (img.At(x, y).r > 0.25f) {
                e.x0 = std::min(e.x0, x);
                e.x1 = std::max(e.x1, x);
                e.y0 = std::min(e.y0, y);
                e.y1 = std::max(e.y1, y);
                ++e.lit;
            }
    return e;
}

class GuiDrawTest : public ::testing::Test {
protected:
    static constexpr int W = 480, H = 270;
    void SetUp() override {
        // A skip here leaves scene null. The test body does not run, but TearDown still does, and
        // resetting a null pointer does nothing.
        if (!Testing::OpenHiddenDisplay(W, H)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        scene = Scene::Load({});
    }
    void TearDown() override {
        // The scene goes first, so none of its objects outlive the assets they may point to.
        scene.reset();
        Assets::Clear();
    }
    // The scene owns the component, so the returned pointer is good only until the scene is reset.
    Painter* AddPainter(std::function<void()> paint) {
        auto* p = scene->CreateObject("painter")->AddComponent<Painter>();
        p->paint = std::move(paint);
        return p;
    }
    // One frame over black: the layer draws over whatever the cameras left.
    Image Frame() {
        AddPainterOnce();
        scene->RunFrame(0.02f);
        return ScreenCapture::ReadScreen();
    }
    void AddPainterOnce() {
        // A test may call Frame several times, yet the backdrop is added once. It joins after the
        // painters added before that first frame, so it relies on its depth, not its order, to lie
        // beneath them.
        if (background) return;
        background = AddPainter([] {
            // Higher depths are drawn first, and 1000 is above any depth the display tests use.
            Gui::SetDepth(1000);
            Gui::SetColor({0, 0, 0, 1});
            // With a null texture the rectangle is filled with the plain current colour.
            Gui::DrawTexture({0, 0, Gui::ScreenWidth(), Gui::ScreenHeight()}, nullptr);
        });
    }
    std::unique_ptr<Scene> scene;
    Painter* background = nullptr;
};

TEST_F(GuiDrawTest, MeasuredWidthMatchesTheLitPixelsAndWrapsAtAWidth) {
    GuiStyle style = GuiStyle::DefaultLabel();
    style.wordWrap = false;
    style.fontSize = 24;
    style.textColor = {1, 1, 1, 1};
    const std::string text = "Hull integrity 87%";
    Vec2 size = Gui::CalcSize(style, text);
    const Rect at{20, 30, 440, 40};
    AddPainter([&] { Gui::Label(at, text, style); });
    Image img = Frame();
    img.WritePng("gui_label_measure.png");
    Extent e = LitExtent(img, {0, 0, W, H});
    ASSERT_GT(e.lit, 50) << "the text was drawn";
    // Ink starts a pixel or two after the pen and ends within the last advance.
    EXPECT_NEAR(static_cast<float>(e.x0), at.x, 3.0f);
    // The bounds are inclusive, hence the + 1 to get a width comparable with the measured one.
    EXPECT_NEAR(static_cast<float>(e.x1 + 1 - e.x0), size.x, 4.0f);
    EXPECT_GT(e.y0, at.y - 1);
    EXPECT_LT(e.y1, at.y + size.y + 1);

    // Wrapping: each line no wider than the width, the height a whole number of lines.
    const std::string para = "the quick brown fox jumps over the lazy dog again and again";
    const float line = Gui::CalcSize(style, "x").y;
    // wordWrap is still false in this style, yet CalcHeight is expected to wrap at the width it is
    // given.
    float wrapped = Gui::CalcHeight(style, para, 230);
    EXPECT_GE(wrapped, 3 * line - 0.01f);
    // 185 is the height of the box used below, so the paragraph must fit in it for the drawn check
    // to mean anything.
    ASSERT_LT(wrapped, 185.0f);
    EXPECT_NEAR(std::fmod(wrapped, line), 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(Gui::CalcHeight(style, para, 5000), line);
    EXPECT_FLOAT_EQ(Gui::CalcSize(style, "a\nb\nc").y, 3 * line);

    GuiStyle wrapStyle = style;
    wrapStyle.wordWrap = true;
    const Rect box{20, 80, 230, 185};
    AddPainter([&] { Gui::Label(box, para, wrapStyle); });
    Image img2 = Frame();
    img2.WritePng("gui_label_wrap.png");
    // The first label's painter is still in the scene and draws again in its rectangle from y = 30
    // to 70, so the scan starts below it at 75.
    Extent w = LitExtent(img2, {0, 75, W, H - 75});
    EXPECT_LE(w.x1, static_cast<int>(box.XMax()) + 1) << "wrapped text stays inside its width";
    // Ink does not fill the first and last line from edge to edge, so the lit height may differ
    // from the measured one by up to a line.
    EXPECT_NEAR(static_cast<float>(w.y1 - w.y0), wrapped, line);
}

TEST_F(GuiDrawTest, LowerDepthDrawsOnTopWhateverThePassOrder) {
    AddPainter([] {
        Gui::SetDepth(-100);
        Gui::SetColor({1, 0, 0, 1});
        Gui::DrawTexture({100, 100, 100, 100}, nullptr);
    });
    AddPainter([] {
        Gui::SetDepth(50);  // later in the pass, but deeper
        Gui::SetColor({0, 1, 0, 1});
        Gui::DrawTexture({150, 150, 100, 100}, nullptr);
    });
    Image img = Frame();
    // The red square covers 100 to 199 on both axes and the green one 150 to 249, so (175, 175)
    // lies in both and (240, 240) only in the green.
    Color overlap = img.At(175, 175);
    EXPECT_GT(overlap.r, 0.9f);
    EXPECT_LT(overlap.g, 0.1f);
    EXPECT_GT(img.At(240, 240).g, 0.9f) << "the deeper one still shows where nothing covers it";
}

TEST_F(GuiDrawTest, TheContentColourTintsTextOnlyAndTheGlobalTintEverything) {
    GuiStyle style = GuiStyle::DefaultLabel();
    style.fontSize = 40;
    style.textColor = {1, 1, 1, 1};
    AddPainter([&] {
        // The content colour multiplies text alone, while SetColor multiplies text and textures.
        // For the last label red times blue is (1x0, 0x0, 0x1) = black, which cannot be told from
        // the backdrop.
        Gui::SetContentColor({1, 0, 0, 1});
        Gui::Label({20, 20, 200, 60}, "MMM", style);
        Gui::DrawTexture({300, 20, 60, 60}, nullptr);
        Gui::SetColor({0, 0, 1, 1});
        Gui::DrawTexture({300, 120, 60, 60}, nullptr);
        Gui::Label({20, 120, 200, 60}, "MMM", style);  // red content under a blue tint: nothing
    });
    Image img = Frame();
    Extent text = LitExtent(img, {0, 0, 250, 100});
    ASSERT_GT(text.lit, 100);
    // Two pixels in from the leftmost ink, at mid height, aims at the first M's upright stroke
    // instead of its soft edge.
    Color inside = img.At(text.x0 + 2, (text.y0 + text.y1) / 2);
    EXPECT_GT(inside.r, 0.5f);
    EXPECT_LT(inside.g, 0.1f);
    Color square = img.At(330, 50);
    // The first square is drawn before SetColor, so it must stay white; high green tells it from
    // the red of the content colour.
    EXPECT_GT(square.g, 0.9f) << "textures ignore the content colour";
    Color blue = img.At(330, 150);
    EXPECT_LT(blue.r, 0.1f);
    EXPECT_GT(blue.b, 0.9f);
    EXPECT_EQ(LitExtent(img, {0, 110, 250, 100}).lit, 0);
}

TEST_F(GuiDrawTest, GroupsClipAndMoveTheOriginAndTheTransformTurnsAboutAPivot) {
    AddPainter([] {
        // Inside the group the square's corner (-20, -20) is (30, 30) on screen and its far corner
        // (230, 230), so it overhangs on all four sides. What remains is the group itself: 50 to
        // 109 across and 50 to 89 down.
        Gui::BeginGroup({50, 50, 60, 40});
        Gui::SetColor({1, 1, 1, 1});
        Gui::DrawTexture({-20, -20, 200, 200}, nullptr);  // far larger than the group
        Gui::EndGroup();
        // A 100 x 10 bar turned 90 degrees about its centre stands upright.
        Gui::RotateAroundPivot(90, {350, 150});
        Gui::DrawTexture({300, 145, 100, 10}, nullptr);
    });
    Image img = Frame();
    Extent group = LitExtent(img, {0, 0, 250, H});
    EXPECT_EQ(group.x0, 50);
    EXPECT_EQ(group.y0, 50);
    EXPECT_EQ(group.x1, 109);
    EXPECT_EQ(group.y1, 89);
    Extent bar = LitExtent(img, {250, 0, W - 250, H});
    EXPECT_NEAR(bar.x1 - bar.x0 + 1, 10, 1);
    EXPECT_NEAR(bar.y1 - bar.y0 + 1, 100, 1);
}

TEST_F(GuiDrawTest, GlyphsTheFontLacksDrawAsBoxesAndAFacelessFontStillDraws) {
    GuiStyle style = GuiStyle::DefaultLabel();
    style.fontSize = 30;
    style.textColor = {1, 1, 1, 1};
    const std::string missing = "\xEE\x80\x80";  // U+E000, a private-use character no face has
    Vec2 size = Gui::CalcSize(style, missing);
    EXPECT_GT(size.x, 5.0f);
    GuiStyle faceless = style;
    // A font built from a name alone stands for one without a face. Assets takes ownership, and
    // TearDown clears it after the scene.
    faceless.font = Assets::Adopt(std::make_unique<Font>("empty"));
    EXPECT_GT(Gui::CalcSize(faceless, "abc").x, 3 * 5.0f);
    AddPainter([&] {
        Gui::Label({20, 20, 200, 60}, missing, style);
        Gui::Label({20, 120, 200, 60}, "abc", faceless);
    });
    Image img = Frame();
    Extent box = LitExtent(img, {0, 0, W, 100});
    EXPECT_GT(box.lit, 20);
    // Half of the 30 pixel font size is 15.
    EXPECT_NEAR(static_cast<float>(box.x1 - box.x0 + 1), 15.0f, 3.0f) << "a box half an em wide";
    // Three boxes, at the same floor of 20 lit pixels that the single box had to pass.
    EXPECT_GT(LitExtent(img, {0, 100, W, 100}).lit, 60);
}

TEST_F(GuiDrawTest, ALabelDrawnAgainFromItsCachedLayoutLandsWhereItsRectangleSays) {
    GuiStyle left = GuiStyle::DefaultLabel(), right = left;
    left.fontSize = right.fontSize = 24;
    left.textColor = right.textColor = {1, 1, 1, 1};
    left.wordWrap = right.wordWrap = false;
    right.alignment = TextAnchor::LowerRight;
    AddPainter([&] {
        Gui::Label({20, 10, 300, 60}, "Wavy Text", left);
        Gui::Label({20, 140, 300, 100}, "Wavy Text", right);  // the same layout, from the cache
    });
    Gui::ResetTextCacheStats();
    Image img = Frame();
    // Text, font, size and wrapping are the same in both labels. Alignment and rectangle differ
    // but must not take part in the cache lookup, so only the first label misses.
    EXPECT_EQ(Gui::TextCache().misses, 1u);
    const Extent a = LitExtent(img, {0, 0, W, 100}), b = LitExtent(img, {0, 130, W, 140});
    ASSERT_GT(a.lit, 50);
    EXPECT_EQ(b.lit, a.lit) << "the same glyphs";
    EXPECT_EQ(b.x1 - b.x0, a.x1 - a.x0);
    EXPECT_EQ(b.y1 - b.y0, a.y1 - a.y0);
    // The right edge is 20 + 300 = 320 and the bottom 140 + 100 = 240. The vertical tolerance is
    // wider because ink does not reach the top and bottom of its line.
    EXPECT_NEAR(b.x1, 320, 3) << "right-aligned in its rectangle";
    EXPECT_NEAR(b.y1, 240, 8) << "at the bottom of its rectangle";
    EXPECT_NEAR(a.x0, 20, 3);
    EXPECT_NEAR(a.y0, 10, 8);
}

TEST(GuiLayout, TextCacheHitsWhenTheSameTextIsLaidOutAgain) {
    auto scene = Scene::Load({});
    GuiStyle style = GuiStyle::DefaultLabel();
    // From zeroed counters the first CalcSize misses, the second hits, and CalcHeight at width 50
    // misses again: one hit and two misses.
    Gui::ResetTextCacheStats();
    Gui::CalcSize(style, "LAUNCH DUEL");
    Gui::CalcSize(style, "LAUNCH DUEL");
    Gui::CalcHeight(style, "LAUNCH DUEL", 50);
    auto stats = Gui::TextCache();
    EXPECT_EQ(stats.hits, 1u);
    EXPECT_EQ(stats.misses, 2u) << "a wrap width is a different layout";
    scene.reset();
    Assets::Clear();
}

TEST(GuiWithoutDisplay, ThePassRunsButRecordsQuadsOnlyWhenAskedAndASceneLoadStopsThat) {
    if (Display::IsOpen()) GTEST_SKIP() << "a display is open in this run";
    auto scene = Scene::Load({});
    GuiStyle style = GuiStyle::DefaultLabel();
    // inPass starts at -1, so the 0 expected after the first frame shows that the count was really
    // taken during the pass.
    int ran = 0, inPass = -1;
    float measured = 0;
    auto* near = scene->CreateObject("near")->AddComponent<Painter>();
    near->paint = [&] {
        ++ran;
        Gui::DrawTexture({0, 0, 10, 10}, nullptr);
        Gui::Label({0, 20, 200, 40}, "AB C", style);  // the space has no quad
        measured = Gui::CalcSize(style, "AB C").x;
        // Taken while the pass is still collecting, so it covers only what this painter has drawn
        // so far, not the quad that far adds afterwards.
        inPass = Gui::QuadCount();
    };
    // Drawn later in the pass but at a higher depth: ordered beneath the first.
    auto* far = scene->CreateObject("far")->AddComponent<Painter>();
    far->paint = [] {
        Gui::SetDepth(10);
        Gui::DrawTexture({0, 0, 10, 10}, nullptr);
    };

    scene->RunFrame(0.02f);
    EXPECT_FALSE(Gui::BuildsGeometry());
    EXPECT_EQ(ran, 1);
    EXPECT_GT(measured, 0.0f) << "measuring goes on";
    EXPECT_EQ(inPass, 0);
    EXPECT_EQ(Gui::LastPassQuadCount(), 0);

    Gui::SetGeometryWithoutDisplay(true);
    for (int frame = 0; frame < 2; ++frame) {  // the layout built, then from the cache
        scene->RunFrame(0.02f);
        // One quad for the texture and one each for A, B and C make 4; far's quad brings the
        // finished pass to 5.
        EXPECT_EQ(inPass, 4) << "frame " << frame;
        EXPECT_EQ(Gui::LastPassQuadCount(), 5) << "frame " << frame;
        // far's plain quad; near's, recorded before it, a draw of its own; then the text.
        EXPECT_EQ(Gui::LastPassBatchCount(), 3) << "frame " << frame;
    }

    scene.reset();
    // Loading a scene must switch geometry off again, so a test that turned it on cannot affect
    // the next one.
    scene = Scene::Load({});
    EXPECT_FALSE(Gui::BuildsGeometry());
    scene.reset();
    Assets::Clear();
}

TEST(FontGlyphs, EachSizeKeepsItsOwnGlyphsWhicheverWasAskedForLast) {
    auto scene = Scene::Load({});
    Font* font = Font::Default();
    if (!font->HasFace()) GTEST_SKIP() << "no default face installed";
    struct Case {
        char32_t cp;
        bool missing;
    };
    // ASCII, Latin-1, beyond it, and a character the face lacks.
    const Case cases[] = {{U'A', false}, {U'\u00e9', false}, {U'\u03a9', false}, {U'\ue000', true}};
    for (const Case& c : cases) {
        // The sizes are asked for in the order 12, 48, 12. If they shared storage, the second
        // request at 12 would return the advance left by 48, so the comparison is exact.
        const float small = font->GlyphFor(c.cp, 12).advance;
        const float big = font->GlyphFor(c.cp, 48).advance;
        EXPECT_EQ(font->GlyphFor(c.cp, 12).advance, small) << "U+" << std::hex << static_cast<uint32_t>(c.cp);
        EXPECT_NEAR(big / small, 4.0f, 0.5f) << "U+" << std::hex << static_cast<uint32_t>(c.cp);
        EXPECT_EQ(font->GlyphFor(c.cp, 48).missing, c.missing) << "U+" << std::hex << static_cast<uint32_t>(c.cp);
        EXPECT_NEAR(font->LineHeight(48) / font->LineHeight(12), 4.0f, 0.1f);
    }
    // Each size has its own atlas, so a texture obtained for one must not be used to draw glyphs
    // of the other.
    EXPECT_NE(font->Atlas(12), font->Atlas(48));
    scene.reset();
    Assets::Clear();
}

}  // namespace
