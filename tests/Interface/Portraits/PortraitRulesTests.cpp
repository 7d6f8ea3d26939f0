// The portrait's rules, its art lookups and its generated placeholder pictures.
#include <gtest/gtest.h>

#include <cstdint>

#include "Engine/Core/Assets.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Render/Texture.h"
#include "Interface/Portraits/PilotPortraitLogic.h"
#include "Interface/Portraits/PilotPortraitSet.h"
#include "Interface/Portraits/PortraitPlaceholders.h"

using namespace Tessaron;
using namespace Tessaron::Core;
using Engine::Color;
using Engine::Rect;
using Engine::Texture2D;
using Logic = PilotPortraitLogic;

namespace {

// One row of the table below: the share of the hull left, the count of lost blocks, and the mood
// and crack stage expected for that pair.
struct MoodRow {
    float hull;
    int lost;
    PilotMood mood;
    int crack;
};

TEST(PortraitLogic, MoodAndCracksFollowTheHullAndTheFirstLostBlock) {
    const MoodRow rows[] = {
        {1.0f, 0, PilotMood::Healthy, 0},   {0.75f, 0, PilotMood::Healthy, 0}, {0.74f, 0, PilotMood::Focused, 1},
        {0.99f, 1, PilotMood::Stressed, 1}, {0.5f, 0, PilotMood::Focused, 1},  {0.49f, 51, PilotMood::Stressed, 2},
        {0.25f, 0, PilotMood::Stressed, 2}, {0.24f, 76, PilotMood::Panicked, 3}, {0.0f, 0, PilotMood::Panicked, 3},
        {1.2f, 0, PilotMood::Healthy, 0},
    };
    for (const MoodRow& r : rows) {
        EXPECT_EQ(Logic::BaseMood(r.hull, r.lost), r.mood) << r.hull << " " << r.lost;
        EXPECT_EQ(Logic::CrackStage(r.hull, r.lost), r.crack) << r.hull << " " << r.lost;
    }
    // Leaving out the lost count falls back to the hull alone, so the same 0.99 that reads
    // Stressed in the table is Healthy here. A caller that wants the first lost block to show has
    // to pass the count.
    EXPECT_EQ(Logic::BaseMood(0.99f), PilotMood::Healthy) << "without the count, a lost block is not seen";
    EXPECT_EQ(Logic::CrackStage(0.99f), 0);
    // The last two flags are flinch and victory, in that order. Victory wins over a flinch, and
    // both win over the mood from the hull, here one that would be Panicked.
    EXPECT_EQ(Logic::Resolve(0.1f, 90, true, true), PilotMood::Victory) << "victory over a flinch";
    EXPECT_EQ(Logic::Resolve(0.9f, 0, true, false), PilotMood::Flinch);
    // The shorter form takes no lost count: its second argument is already the flinch flag. With
    // both flags off, 0.6 falls in the band from 0.5 up to 0.75 and gives Focused.
    EXPECT_EQ(Logic::Resolve(0.6f, true, false), PilotMood::Flinch);
    EXPECT_EQ(Logic::Resolve(0.6f, false, false), PilotMood::Focused);
    // A single lost block glows at 0.35 although only 0.01 of the hull is gone, so the first hit
    // is visible. At hull 0.2 the glow equals the missing 0.8. With no block lost there is no
    // glow, however low the hull.
    EXPECT_FLOAT_EQ(Logic::DamageGlow(0.99f, 1), 0.35f);
    EXPECT_FLOAT_EQ(Logic::DamageGlow(0.2f, 80), 0.8f);
    EXPECT_FLOAT_EQ(Logic::DamageGlow(0.2f, 0), 0.0f);
}

TEST(PortraitLogic, LightsShakeAndTheCollapsingScreen) {
    // Listed in the order of the mood numbers, since the loop below casts its index to a mood. The
    // first four entries are the ones with lights and are used again with the blink rates, so
    // reordering this array breaks both checks.
    const PortraitFx fx[] = {PortraitFx::GreenLights, PortraitFx::YellowLights, PortraitFx::RedLights,
                             PortraitFx::RedLightsSparksAndArcs, PortraitFx::ParticleBurst, PortraitFx::None};
    for (int m = 0; m < 6; ++m) EXPECT_EQ(Logic::FxFor(static_cast<PilotMood>(m)), fx[m]);
    // A number that is no mood gets no effect instead of that of a neighbouring mood.
    EXPECT_EQ(Logic::FxFor(static_cast<PilotMood>(17)), PortraitFx::None);
    // The rates line up with the first four effects above and rise as the ship gets worse.
    const float rates[] = {0.8f, 1.6f, 2.6f, 4.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Logic::HasLights(fx[i]));
        EXPECT_FLOAT_EQ(Logic::LightRate(fx[i]), rates[i]);
    }
    EXPECT_FALSE(Logic::HasLights(PortraitFx::ParticleBurst));
    EXPECT_EQ(Logic::LightColor(PortraitFx::GreenLights), Color(0.25f, 1, 0.45f, 1));
    EXPECT_EQ(Logic::LightColor(PortraitFx::RedLightsSparksAndArcs), Color(1, 0.15f, 0.12f, 1));
    // An effect without lights yields a fully transparent colour, so drawing with it would leave
    // no mark.
    EXPECT_EQ(Logic::LightColor(PortraitFx::None), Color(0, 0, 0, 0));
    // The shake is damage over a reference amount: 15 of 30 gives 0.5, and 90 of 30 would be 3 but
    // stops at 1. A reference of 0 gives no shake instead of a division by zero.
    EXPECT_FLOAT_EQ(Logic::ShakeForDamage(15, 30), 0.5f);
    EXPECT_FLOAT_EQ(Logic::ShakeForDamage(90, 30), 1.0f);
    EXPECT_FLOAT_EQ(Logic::ShakeForDamage(15, 0), 0.0f);

    // The age of the lost signal in seconds, with the share of the picture's width and height
    // still shown and its brightness.
    struct Age {
        float age, w, h, bright;
    };
    // The stages follow one another: the height shrinks to a line of 0.025, then the width shrinks
    // to a dot, then the dot fades. At 0.21 a quarter of the way down leaves a height of 1 - 0.975
    // * 0.25 = 0.75625 at full width. At 0.375 the width is halfway, (1 + 0.025) / 2 = 0.5125. At
    // 0.7 the brightness is down to half, and from 0.95 on everything stays put.
    const Age ages[] = {
        {0.0f, 1, 1, 1},           {0.11f, 1, 1, 1},      {0.21f, 1, 1 - 0.975f * 0.25f, 1},
        {0.375f, 0.5125f, 0.025f, 1}, {0.45f, 0.025f, 0.025f, 1}, {0.7f, 0.025f, 0.025f, 0.5f},
        {0.95f, 0.025f, 0.025f, 0}, {3.0f, 0.025f, 0.025f, 0},
    };
    for (const Age& a : ages) {
        Engine::Vec2 size;
        // Starts at a value no row expects, so a call that failed to write the brightness would be
        // caught.
        float bright = -1;
        Logic::SignalCollapse(a.age, size, bright);
        EXPECT_NEAR(size.x, a.w, 1e-5f) << a.age;
        EXPECT_NEAR(size.y, a.h, 1e-5f) << a.age;
        EXPECT_NEAR(bright, a.bright, 1e-5f) << a.age;
    }
}

TEST(PortraitSet, FramesSheetCellsAndLookups) {
    // The arguments are time, frames a second, number of frames and whether to loop. Half a second
    // at 12 is frame 6, which wraps to 2 of 4. The small excess in the message keeps a product
    // that rounds to just under a whole number from falling back a frame.
    EXPECT_EQ(PilotPortraitSet::FrameAt(0.5f, 12, 4, true), 2) << "floor(6.0001) mod 4";
    // A time before the start, a rate of 0 and a single frame all give frame 0. Without looping,
    // time 10 would be frame 120 and is held at the last of five, 4.
    EXPECT_EQ(PilotPortraitSet::FrameAt(-1, 12, 5, true), 0);
    EXPECT_EQ(PilotPortraitSet::FrameAt(10, 12, 5, false), 4) << "a flinch holds its last frame";
    EXPECT_EQ(PilotPortraitSet::FrameAt(10, 0, 5, true), 0);
    EXPECT_EQ(PilotPortraitSet::FrameAt(10, 12, 1, true), 0);

    // The sheet has three columns and two rows, and its coordinates run from the bottom, so the
    // top row starts at 0.5.
    const Rect healthy = PilotPortraitSet::SheetCell(PilotMood::Healthy, 0);
    EXPECT_EQ(healthy, Rect(0, 0.5f, 1.0f / 3, 0.5f)) << "top left";
    EXPECT_EQ(PilotPortraitSet::SheetCell(PilotMood::Panicked, 0), Rect(0, 0, 1.0f / 3, 0.5f)) << "bottom left";
    EXPECT_EQ(PilotPortraitSet::SheetCell(PilotMood::Flinch, 0), Rect(1.0f / 3, 0, 1.0f / 3, 0.5f));
    EXPECT_EQ(PilotPortraitSet::SheetCell(PilotMood::Victory, 0), Rect(2.0f / 3, 0, 1.0f / 3, 0.5f));
    // The inset is a share of the cell, taken off on every side: x moves in by 0.012 / 3 = 0.004,
    // and the height loses 2 * 0.012 * 0.5, leaving 0.488. It keeps sampling away from the
    // neighbouring cell.
    const Rect inset = PilotPortraitSet::SheetCell(PilotMood::Healthy, 0.012f);
    EXPECT_FLOAT_EQ(inset.x, 0.004f);
    EXPECT_FLOAT_EQ(inset.height, 0.488f);

    auto scene = Engine::Scene::Load({});
    PilotPortraitSet* set = PilotPortraitSet::Create();
    const Engine::Texture* tex = nullptr;
    Rect uv;
    EXPECT_FALSE(set->TryGetPortrait(PilotMood::Healthy, 0, tex, uv)) << "no frames and no sheet";
    EXPECT_EQ(tex, nullptr);
    Texture2D* atlas = Texture2D::Create(64, 32, "atlas");
    // Frames are given in atlas pixels and come back as shares of the 64 x 32 texture. Frame 9 is
    // clamped to the second one, so its x of 16 becomes 0.25 and its height of 16 becomes 0.5.
    set->SetFrames(PilotMood::Flinch, {{atlas, {0, 0, 16, 16}}, {atlas, {16, 0, 16, 16}}});
    EXPECT_EQ(set->FrameCount(PilotMood::Flinch), 2);
    EXPECT_FLOAT_EQ(set->Duration(PilotMood::Flinch), 2.0f / 12.0f);
    ASSERT_TRUE(set->TryGetPortrait(PilotMood::Flinch, 9, tex, uv)) << "the frame is clamped";
    EXPECT_EQ(uv, Rect(0.25f, 0, 0.25f, 0.5f));
    // Stressed has no frames of its own, so the lookup falls back to its cell of the sheet, with
    // the inset applied.
    set->sheet = atlas;
    ASSERT_TRUE(set->TryGetPortrait(PilotMood::Stressed, 0, tex, uv));
    EXPECT_EQ(uv, PilotPortraitSet::SheetCell(PilotMood::Stressed, 0.012f));
    EXPECT_EQ(set->FrameCount(static_cast<PilotMood>(42)), 0) << "an unknown mood reads victory's frames";
    EXPECT_FALSE(set->TryGetCrack(2, tex, uv)) << "no crack sprites";
    // Only the heaviest crack gets a sprite. Stage 5 still finds it because stages past the last
    // one use the heaviest, while stage 0 has no crack at all.
    set->crackHeavy = {atlas, {32, 0, 32, 32}};
    EXPECT_TRUE(set->TryGetCrack(5, tex, uv));
    EXPECT_EQ(set->CrackFor(0), nullptr);
    // The set still holds pointers to the atlas after this, so a lookup must notice that the
    // texture is gone before it hands it out.
    Engine::Object::DestroyImmediate(atlas);
    EXPECT_FALSE(set->TryGetCrack(3, tex, uv)) << "a destroyed texture reads as missing";
    scene.reset();
    Engine::Assets::Clear();
}

// The tests count rows from the top, as the faces are laid out, while GetPixel counts from the
// bottom. In a face 20 pixels high, row 0 here is read as row 19.
Color Px(const Texture2D* t, int x, int yFromTop) { return t->GetPixel(x, t->Height() - 1 - yFromTop); }

// Colours pass through 8 bits a channel, where one step is about 0.0039. The limit of 0.006 lets
// rounding through, yet two steps (0.0078) already fail.
bool Near(Color a, Color b) {
    return std::fabs(a.r - b.r) < 0.006f && std::fabs(a.g - b.g) < 0.006f && std::fabs(a.b - b.b) < 0.006f &&
           std::fabs(a.a - b.a) < 0.006f;
}

// Folds every byte in by xor and then a multiplication, so a change of order shows as well as a
// change of value. Unsigned overflow wraps, which the method relies on. The stored hashes further
// down hold only for exactly these constants.
uint64_t Fnv(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

class PlaceholderTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Engine::Scene::Load({}); }
    // The scene goes before the assets are cleared, so that no object in it outlives what it may
    // refer to.
    void TearDown() override {
        scene.reset();
        Engine::Assets::Clear();
    }
    std::unique_ptr<Engine::Scene> scene;
};

TEST_F(PlaceholderTest, FacesShowGroundShouldersSkinAndTheMoodsExpression) {
    const Color shoulders{0.22f, 0.24f, 0.27f, 1}, skin{0.72f, 0.5f, 0.36f, 1}, dark{0.08f, 0.06f, 0.06f, 1},
        white{1, 1, 1, 1};
    for (int m = 0; m < 6; ++m) {
        const auto mood = static_cast<PilotMood>(m);
        const Texture2D* face = PortraitPlaceholders::Face(mood);
        ASSERT_EQ(face->Width(), 24);
        ASSERT_EQ(face->Height(), 20);
        // Point filtering keeps these tiny pictures in crisp squares when they are drawn much
        // larger.
        EXPECT_EQ(face->Filter(), Engine::FilterMode::Point);
        const Color ground = PortraitPlaceholders::BackgroundOf(mood);
        for (auto [x, y] : {std::pair{0, 0}, {23, 0}, {0, 19}, {23, 19}}) EXPECT_TRUE(Near(Px(face, x, y), ground)) << m;
        EXPECT_TRUE(Near(Px(face, 12, 19), shoulders)) << m;
        EXPECT_TRUE(Near(Px(face, 11, 9), skin)) << m << ": row 9 stays bare";
    }
    EXPECT_EQ(PortraitPlaceholders::Face(PilotMood::Healthy)->Name(), "PortraitPlaceholder_Healthy");
    const Texture2D* victory = PortraitPlaceholders::Face(PilotMood::Victory);
    // The grin's row is closed by a dark pixel at each end, 8 and 15, with white teeth on the six
    // pixels between.
    EXPECT_TRUE(Near(Px(victory, 8, 10), dark));
    EXPECT_TRUE(Near(Px(victory, 15, 10), dark));
    for (int x = 9; x <= 14; ++x) EXPECT_TRUE(Near(Px(victory, x, 10), white)) << x;
    const Texture2D* healthy = PortraitPlaceholders::Face(PilotMood::Healthy);
    EXPECT_TRUE(Near(Px(healthy, 9, 7), dark)) << "the eyes";
    EXPECT_TRUE(Near(Px(healthy, 8, 7), skin)) << "'.' leaves the face";
}

// Comparing pointers and not just pixels shows that a stray mood number, above or below the range,
// shares the cached Healthy picture.
TEST_F(PlaceholderTest, MoodsOutsideTheSixPaintTheHealthyFace) {
    Texture2D* healthy = PortraitPlaceholders::Face(PilotMood::Healthy);
    EXPECT_EQ(PortraitPlaceholders::Face(static_cast<PilotMood>(6)), healthy);
    EXPECT_EQ(PortraitPlaceholders::Face(static_cast<PilotMood>(-3)), healthy);
    EXPECT_EQ(PortraitPlaceholders::BackgroundOf(static_cast<PilotMood>(99)), PortraitPlaceholders::BackgroundOf(PilotMood::Healthy));
}

TEST_F(PlaceholderTest, CachedUntilTheResetThenPaintedAlike) {
    Texture2D* first = PortraitPlaceholders::Face(PilotMood::Stressed);
    EXPECT_EQ(PortraitPlaceholders::Face(PilotMood::Stressed), first);
    // A copy of the pixels, not a reference: the start-up hooks below drop the cached pictures,
    // and the old texture must not be read after that. The new pointer is not compared with the
    // old one either, as a fresh texture may land at the same address.
    const auto pixels = first->Pixels();
    const auto crackPixels = PortraitPlaceholders::Crack(2)->Pixels();
    Engine::StartupHooks::RunBeforeScene();
    Texture2D* again = PortraitPlaceholders::Face(PilotMood::Stressed);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Pixels(), pixels);
    EXPECT_EQ(PortraitPlaceholders::Crack(2)->Pixels(), crackPixels);
}

TEST_F(PlaceholderTest, CracksGrowStageByStageFromOneSeed) {
    // Stages are clamped to 1 to 3, so 0 shares the picture of 1 and 7 that of 3.
    EXPECT_EQ(PortraitPlaceholders::Crack(0), PortraitPlaceholders::Crack(1));
    EXPECT_EQ(PortraitPlaceholders::Crack(7), PortraitPlaceholders::Crack(3));
    EXPECT_EQ(PortraitPlaceholders::Crack(2)->Name(), "PortraitCrack_2");
    const int n1 = PortraitPlaceholders::CrackPixelCount(1), n2 = PortraitPlaceholders::CrackPixelCount(2),
              n3 = PortraitPlaceholders::CrackPixelCount(3);
    EXPECT_GT(n1, 20);
    EXPECT_LE(n1, n2);
    EXPECT_LE(n2, n3);
    const auto& a = PortraitPlaceholders::Crack(1)->Pixels();
    const auto& b = PortraitPlaceholders::Crack(2)->Pixels();
    // Pixels are four bytes each with alpha last, so the walk starts at byte 3. A hull that gets
    // worse must only add cracks, never move the ones already on screen. Indexing both pictures
    // alike needs them to be the same size.
    for (size_t i = 3; i < a.size(); i += 4)
        if (a[i] != 0) ASSERT_NE(b[i], 0) << "stage 1's pixel " << i / 4 << " is cracked in stage 2";
    // Pale, fading from 235 at the root towards 120 at the tip; never below.
    for (size_t i = 0; i < b.size(); i += 4) {
        // Uncracked pixels are fully transparent and their colour does not matter.
        if (b[i + 3] == 0) continue;
        EXPECT_EQ(b[i], 225);
        EXPECT_EQ(b[i + 2], 255);
        EXPECT_GE(b[i + 3], 120);
        EXPECT_LE(b[i + 3], 235);
    }
    // The same cracks in every run and on every machine: the pictures as first painted and
    // looked at (portrait_strip.png).
    EXPECT_EQ(Fnv(PortraitPlaceholders::Crack(1)->Pixels()), 1688653798001501329ull);
    // A mismatch here says only that some byte changed. Changing the pictures on purpose means
    // looking at them again and storing new hashes.
    EXPECT_EQ(Fnv(PortraitPlaceholders::Crack(3)->Pixels()), 10820287033375936746ull);
    EXPECT_EQ(Fnv(PortraitPlaceholders::Face(PilotMood::Panicked)->Pixels()), 14338221586144616619ull);
}

}  // namespace
