/*
 * Pins small rules of the match code: wrapping a distance round the arena, deciding when a shot is
 * out of view, and the life of static state, namely the WrapGhost list and the ShotView and
 * MatchManager instances. The first two are functions of their arguments, tested by table. The
 * rest runs in an empty scene, where components enter the static state when added and leave it
 * when destroyed, and where loading the next scene clears the ghost list and the view's instance.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Match/ArenaFraming.h"
#include "Match/MatchManager.h"
#include "Match/ShotView.h"
#include "Match/WrapGhost.h"
#include "VoxelSystem/ShipBudget.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Core;

namespace {

// The result lies in [-half, half) with a period of 2 * half: 47 with half 10 loses two periods of
// 20 and gives 7, and 10 itself becomes -10. A half of zero or less gives no period, so delta
// comes back unchanged.
TEST(ArenaFraming, WrapDeltaTable) {
    struct Case {
        float delta, half, expected;
    };
    const Case cases[] = {
        {0, 10, 0},      {3, 10, 3},     {-3, 10, -3},
        {12, 10, -8},    {-12, 10, 8},   {10, 10, -10},  // the seam maps to the low edge
        {-10, 10, -10},  {20, 10, 0},    {47, 10, 7},
        {-33, 10, 7},    {0.5f, 0.25f, 0},
        {5, 0, 5},       {-4, -1, -4},  // no arena: left as it is, not NaN
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delta " << c.delta << " half " << c.half);
        const float r = ArenaFraming::WrapDelta(c.delta, c.half);
        EXPECT_NEAR(r, c.expected, 1e-5f);
        if (c.half > 0) {
            EXPECT_GE(r, -c.half);
            EXPECT_LE(r, c.half);
        }
    }
}

// Each axis is judged by itself: the offset must lie beyond half plus margin, and the velocity
// must point further out. With half 10 the row at 11.0 sits exactly on the limit, so the margin is
// 1 and y leaves beyond 6. A shot standing still outside has not left.
TEST(ShotView, HasLeftTable) {
    struct Case {
        Vec2 offset, velocity;
        bool expected;
    };
    const Vec2 half{10, 5};
    const Case cases[] = {
        {{11.5f, 0}, {1, 0}, true},     {{11.5f, 0}, {-1, 0}, false},  // past the edge but coming back
        {{11.0f, 0}, {1, 0}, false},    // exactly on edge + margin is still inside
        {{-11.5f, 0}, {-1, 0}, true},   {{-11.5f, 0}, {0, 0}, false},
        {{0, 6.5f}, {0, 2}, true},      {{0, -6.5f}, {0, -2}, true},
        {{0, -6.5f}, {3, 2}, false},    {{9, 4}, {5, 5}, false},
        {{11.5f, -6.5f}, {-1, -1}, true},  // x heads back in, y still leaves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << "," << c.offset.y);
        EXPECT_EQ(ShotView::HasLeft(c.offset, c.velocity, half, ShotView::EdgeMargin), c.expected);
    }
}

class MatchContracts : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }
    GameObject* MakeGhost(const char* name) {
        GameObject* go = scene->CreateObject(name);
        go->AddComponent<MeshFilter>();
        go->AddComponent<MeshRenderer>();
        go->AddComponent<WrapGhost>();
        return go;
    }
    std::unique_ptr<Scene> scene;
};

// The list keeps no fixed order: taking an entry out moves the last one into its slot, and a new
// one goes to the end. So [A, B, C] without A is [C, B], and A later comes back behind C.
TEST_F(MatchContracts, WrapGhostListSwapRemovesAndResets) {
    GameObject* a = MakeGhost("A");
    GameObject* b = MakeGhost("B");
    GameObject* c = MakeGhost("C");
    auto ghost = [](GameObject* go) { return go->GetComponent<WrapGhost>(); };
    ASSERT_EQ(WrapGhost::All(), (std::vector<WrapGhost*>{ghost(a), ghost(b), ghost(c)}));
    EXPECT_EQ(ghost(a)->Filter(), a->GetComponent<MeshFilter>());
    EXPECT_EQ(ghost(a)->Renderer(), a->GetComponent<MeshRenderer>());

    ghost(a)->SetEnabled(false);  // the last one takes its place
    EXPECT_EQ(WrapGhost::All(), (std::vector<WrapGhost*>{ghost(c), ghost(b)}));
    b->SetActive(false);
    EXPECT_EQ(WrapGhost::All(), (std::vector<WrapGhost*>{ghost(c)}));
    ghost(a)->SetEnabled(true);
    EXPECT_EQ(WrapGhost::All(), (std::vector<WrapGhost*>{ghost(c), ghost(a)}));
    Object::DestroyImmediate(c);
    EXPECT_EQ(WrapGhost::All(), (std::vector<WrapGhost*>{ghost(a)}));

    // A scene torn down without disabling (a crash of the last one) must not leak entries
    // into the next: the start-up reset empties the list.
    scene = Scene::Load(nullptr);
    EXPECT_TRUE(WrapGhost::All().empty());
}

TEST_F(MatchContracts, ShotViewAnswersOnlyWithAViewAndWhileEnabled) {
    // Both start at 7, so the zeros show that TryGet clears its outputs when it answers false.
    Vec2 centre{7}, half{7};
    EXPECT_FALSE(ShotView::TryGet(centre, half));
    EXPECT_EQ(centre, Vec2(0));
    EXPECT_EQ(half, Vec2(0));

    GameObject* host = scene->CreateObject("Pool");
    ShotView* view = ShotView::GetOrCreate(*host);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ShotView::Instance(), view);
    EXPECT_EQ(ShotView::GetOrCreate(*scene->CreateObject("Other")), view);  // no second view
    EXPECT_FALSE(ShotView::TryGet(centre, half));  // no match to frame

    view->SetOverride({3, -2}, {20, 12});
    EXPECT_TRUE(ShotView::TryGet(centre, half));
    EXPECT_EQ(centre, Vec2(3, -2));
    EXPECT_EQ(half, Vec2(20, 12));

    ShotView::Enabled = false;
    EXPECT_FALSE(ShotView::TryGet(centre, half));
    EXPECT_EQ(half, Vec2(0));

    // The switch is a tool's and outlives a scene load; only the instance is reset.
    Object::DestroyImmediate(view);
    EXPECT_EQ(ShotView::Instance(), nullptr);
    ShotView::GetOrCreate(*scene->CreateObject("Pool"));
    scene = Scene::Load(nullptr);
    EXPECT_EQ(ShotView::Instance(), nullptr);
    EXPECT_FALSE(ShotView::Enabled);
    // A scene load does not turn the switch back on, so leaving it false would make TryGet fail in
    // later tests of the same process.
    ShotView::Enabled = true;
}

TEST_F(MatchContracts, MatchManagerInstanceShipsAndPrices) {
    EXPECT_EQ(MatchManager::Instance(), nullptr);
    auto* mm = scene->CreateObject("Match")->AddComponent<MatchManager>();
    EXPECT_EQ(MatchManager::Instance(), mm);
    EXPECT_EQ(mm->State(), MatchState::Setup);
    // The number matters where states are written as integers, as in the trace of the match flow
    // tests.
    EXPECT_EQ(static_cast<int>(MatchState::RoundOver), 2);

    EXPECT_EQ(mm->SalvagePrices().CostOf(Tessaron::VoxelSystem::VoxelType::Weapon),
              Tessaron::VoxelSystem::ShipBudget::Default().CostOf(Tessaron::VoxelSystem::VoxelType::Weapon));
    Tessaron::VoxelSystem::ShipBudget cheap;
    cheap.weaponCost = cheap.weaponCost + 7;
    mm->SetSalvagePrices(cheap);
    EXPECT_EQ(mm->SalvagePrices().CostOf(Tessaron::VoxelSystem::VoxelType::Weapon), cheap.weaponCost);

    // Just the component is destroyed here; its GameObject stays in the scene, and that is enough
    // to clear Instance.
    Object::DestroyImmediate(mm->gameObject().GetComponent<MatchManager>());
    EXPECT_EQ(MatchManager::Instance(), nullptr);
}

}  // namespace
