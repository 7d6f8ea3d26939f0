// The kit gallery drawn off screen at 1920 x 1080 and in a small window, read back: hover,
// disabled and plain buttons look different, gauges clamp, the open dropdown's list shows
// below its button. The captures are kept as kit_gallery_*.png beside the test run.
#include <gtest/gtest.h>

#include "Engine/Core/Assets.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Interface/KitGallery.h"
#include "Support/RenderTesting.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

using Testing::MeanOf;

float Distance(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

class KitGalleryCapture : public ::testing::Test {
protected:
    void Open(int w, int h) {
        if (!Testing::OpenHiddenDisplay(w, h)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        scene = Scene::Load({});
        scene->SetRealtimeClock([this] { return now; });
        gallery = scene->CreateObject("Gallery")->AddComponent<Testing::KitGallery>();
    }
    void TearDown() override {
        scene.reset();
        Assets::Clear();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            now += 0.02;
            scene->RunFrame(0.02f);
        }
    }
    double now = 0;
    std::unique_ptr<Scene> scene;
    Testing::KitGallery* gallery = nullptr;
};

TEST_F(KitGalleryCapture, FullHdShowsEveryStateApart) {
    Open(1920, 1080);
    Frames(90);  // every panel revealed
    const Rect hb = gallery->hoverButton;
    gallery->pointer = {hb.x + hb.width * 0.7f, hb.y + hb.height * 0.5f};
    Frames(40);  // hovered, and the tooltip's 0.45 s passed
    Image img = ScreenCapture::ReadScreen();
    ASSERT_FALSE(img.Empty());
    img.WritePng("kit_gallery_1920x1080.png");

    Color hover = MeanOf(img, gallery->hoverButton), plain = MeanOf(img, gallery->plainButton),
          disabled = MeanOf(img, gallery->disabledButton);
    EXPECT_GT(Distance(hover, plain), 0.08f) << "hover lights the button";
    EXPECT_GT(Distance(plain, disabled), 0.04f) << "disabled is darker than at rest";
    EXPECT_GT(hover.b, plain.b);

    // The gauge of 1.7 is full to its end; the one of -0.2 shows only its dim track.
    const Rect gf = gallery->gaugeFull, ge = gallery->gaugeEmpty;
    Color fullEnd = img.At(static_cast<int>(gf.XMax()) - 2, static_cast<int>(gf.y + gf.height / 2));
    Color emptyStart = img.At(static_cast<int>(ge.x) + 2, static_cast<int>(ge.y + ge.height / 2));
    EXPECT_GT(fullEnd.r, 0.85f);
    EXPECT_LT(emptyStart.r, 0.4f);
}

TEST_F(KitGalleryCapture, SmallWindowWithTheDropdownOpen) {
    Open(640, 400);
    Frames(90);
    const Rect db = gallery->dropdownButton;
    gallery->pressAt = {db.x + db.width / 2, db.y + db.height / 2};
    Frames(15);
    Image img = ScreenCapture::ReadScreen();
    ASSERT_FALSE(img.Empty());
    img.WritePng("kit_gallery_640x400.png");
    EXPECT_EQ(gallery->dropdownChoice, 1) << "opening the list changes nothing yet";
    // The first option's row sits right under the button: a card brighter than the panel.
    Rect row{db.x, db.y + db.height, db.width, db.height};
    Color under = MeanOf(img, row);
    Color panel = MeanOf(img, {db.x, db.y + 4.2f * db.height, db.width, db.height * 0.5f});
    EXPECT_GT(Distance(under, panel), 0.05f);
}

}  // namespace
