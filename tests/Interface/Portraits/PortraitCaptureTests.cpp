// Portraits drawn off screen and read back: the six card moods, the live ones (lights, a
// critical hull with arcs and sparks, a flinch) and the lost signal's stages, side by side.
// The capture is kept as portrait_strip.png beside the test run.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "Engine/Core/Assets.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Gui.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Interface/PointerUi.h"
#include "Interface/Portraits/PilotPortraitController.h"
#include "Interface/Portraits/PilotPortraitView.h"
#include "Support/RenderTesting.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Core;
using Engine::Color;
using Engine::Rect;

namespace {

class Painter final : public Engine::Behaviour {
public:
    std::function<void()> draw;

protected:
    void OnGUI() override {
        if (draw) draw();
    }
};

const std::initializer_list<std::string> Hull100 = {
    "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH", "HHHHCRHHHH",
    "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH", "HHHHHHHHHH",
};

class PortraitCapture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Testing::OpenHiddenDisplay(1280, 720)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        scene = Engine::Scene::Load({});
        scene->SetRealtimeClock([this] { return now; });
        Testing::AddTestCamera(*scene, -10, 5, {0.05f, 0.05f, 0.07f, 1});
        painter = scene->CreateObject("Painter")->AddComponent<Painter>();
    }
    void TearDown() override {
        scene.reset();
        Engine::Assets::Clear();
    }
    PilotPortraitController* Live(int blocksLeft, int index) {
        Testing::ShipOptions o;
        o.name = "Ship " + std::to_string(index);
        o.position = {500.0f + 40.0f * static_cast<float>(index), 500.0f, 0.0f};
        auto* ship = Testing::MakeShip(*scene, Hull100, o);
        auto* grid = ship->Grid();
        for (int y = 0; y < grid->size.y && grid->Count() > blocksLeft; ++y)
            for (int x = 0; x < grid->size.x && grid->Count() > blocksLeft; ++x)
                if (grid->TypeAt({x, y, 0}) == VoxelSystem::VoxelType::Shell) grid->Remove({x, y, 0});
        auto* pilot = scene->CreateObject("Portrait")->AddComponent<PilotPortraitController>();
        pilot->player = index;
        pilot->Bind(ship);
        ship->OnGridRebuilt.Raise();
        ships.push_back(ship);
        return pilot;
    }
    void Frame() {
        now += 0.02;
        scene->RunFrame(0.02f);
    }
    double now = 0;
    std::unique_ptr<Engine::Scene> scene;
    Painter* painter = nullptr;
    std::vector<VoxelSystem::ShipVoxelBody*> ships;
};

TEST_F(PortraitCapture, MoodsLiveEffectsAndTheLostSignalInAStrip) {
    const Color frame{0.3f, 0.88f, 1, 1};
    const float side = 160, gap = 40, x0 = 60;
    auto cell = [&](int column, int row) { return Rect{x0 + static_cast<float>(column) * (side + gap), 30 + row * (side + 70), side, side}; };

    // Live: healthy, one block lost, critical, and a flinch; then the lost signal at five ages.
    std::array<PilotPortraitController*, 4> live{Live(100, 0), Live(99, 1), Live(20, 2), Live(100, 3)};
    const std::array<float, 5> ages{0.06f, 0.2f, 0.38f, 0.62f, 1.3f};
    std::array<PilotPortraitController*, 5> dying{};
    for (int i = 0; i < 5; ++i) dying[i] = Live(i < 2 ? 100 : 60, 10 + i);
    painter->draw = [&] {
        for (int m = 0; m < 6; ++m) PilotPortraitView::DrawCard(cell(m, 0), nullptr, static_cast<PilotMood>(m), frame);
        for (int i = 0; i < 4; ++i) PilotPortraitView::Draw(cell(i, 1), live[i], frame);
        for (int i = 0; i < 5; ++i) PilotPortraitView::Draw(cell(i, 2), dying[i], {1, 1, 1, 1});
        PilotPortraitView::DrawCard({1100, 300, 40, 40}, nullptr, PilotMood::Healthy, {1, 1, 1, 1});
    };
    // 1.5 s of play; each dying portrait loses its ship so that it is `age` old at the end.
    const int frames = 75;
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < 5; ++i)
            if (f == frames - static_cast<int>(ages[i] / 0.02f + 0.5f)) dying[i]->Bind(dying[i]->Ship()), ships[4 + i]->OnShipDestroyed.Raise();
        if (f == frames - 6) ships[3]->OnDamaged.Raise(20.0f, Engine::Vec3(0.0f));
        Frame();
    }
    ASSERT_EQ(live[3]->Mood(), PilotMood::Flinch);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(dying[i]->SignalLost());

    const Engine::Image img = Engine::ScreenCapture::ReadScreen();
    ASSERT_FALSE(img.Empty());
    img.WritePng("portrait_strip.png");

    // A 160-pixel card has a 3.2-pixel frame (2 at the least: the 40-pixel card).
    const Rect c0 = cell(0, 0);
    const Color frameAt = img.At(static_cast<int>(c0.x) - 2, static_cast<int>(c0.y + 80));
    EXPECT_NEAR(frameAt.b, 1.0f, 0.02f);
    const Color outside = img.At(static_cast<int>(c0.x) - 5, static_cast<int>(c0.y + 80));
    EXPECT_LT(outside.b, 0.2f);
    EXPECT_GT(img.At(1099, 320).r, 0.95f) << "the 40-pixel card's frame is 2 wide";
    EXPECT_LT(img.At(1097, 320).r, 0.2f);
    // The lost signal dims a white frame to 0.6 at alpha 0.6 over the dark ground.
    const Rect d0 = cell(0, 2);
    EXPECT_NEAR(img.At(static_cast<int>(d0.x) - 2, static_cast<int>(d0.y + 80)).r, 0.6f * 0.6f + 0.05f * 0.4f, 0.03f);
    // The flash is white, the caption's card dark.
    EXPECT_GT(img.At(static_cast<int>(d0.x + 80), static_cast<int>(d0.y + 80)).g, 0.95f);
    const Rect d4 = cell(4, 2);
    EXPECT_LT(img.At(static_cast<int>(d4.x + 10), static_cast<int>(d4.y + 10)).g, 0.1f);
    // The faces' ground shows in a card's corner.
    const Color ground = img.At(static_cast<int>(cell(3, 0).x) + 3, static_cast<int>(cell(3, 0).y) + 3);
    EXPECT_NEAR(ground.r, 0.75f, 0.03f) << "Panicked's red";
}

}  // namespace
