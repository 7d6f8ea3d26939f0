#include <gtest/gtest.h>

#include "VoxelSystem/ShipAssembly.h"
#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/ShipPresets.h"

using namespace Tessaron::VoxelSystem;
using Tessaron::Engine::Vec2i;

namespace {

// Counts the editor's events.
struct Editor {
    explicit Editor(const ShipBudget* budget = nullptr) : a(budget) {
        a.OnChanged.Subscribe([this] { ++changed; });
        a.OnRefused.Subscribe([this] { ++refused; });
    }
    ShipAssembly a;
    int changed = 0, refused = 0;
};

}  // namespace

TEST(ShipAssembly, StartsEmptyWithDefaults) {
    Editor e;
    EXPECT_EQ(e.a.Blueprint().Name, "Custom");
    EXPECT_EQ(e.a.Blueprint().Count(), 0);
    EXPECT_EQ(e.a.Brush, VoxelType::Shell);
    EXPECT_TRUE(e.a.Mirror);
    EXPECT_EQ(e.a.LastRefusal(), "");
    EXPECT_EQ(e.a.Budget(), ShipBudget{});
    EXPECT_TRUE(e.a.Report().Has(BlueprintIssue::Empty));  // the first check ran
    EXPECT_EQ(e.a.Report().creditsRemaining, 1000);
    EXPECT_EQ(e.changed, 0);
}

TEST(ShipAssembly, GridSpan) {
    Editor e;
    EXPECT_EQ(e.a.HalfSpan(), 10);
    EXPECT_EQ(e.a.GridSpan(), 21);
    EXPECT_TRUE(e.a.InGrid({10, -10}));
    EXPECT_FALSE(e.a.InGrid({11, 0}));
    EXPECT_FALSE(e.a.InGrid({0, INT32_MIN}));
    ShipBudget even;
    even.maxSpan = 20;
    e.a.SetBudget(&even);
    EXPECT_EQ(e.a.GridSpan(), 19);
    EXPECT_EQ(e.changed, 1);
    EXPECT_EQ(ShipAssembly::MirrorOf({3, -2}), Vec2i(-3, -2));
}

TEST(ShipAssembly, PlacingMirrorsOffTheAxis) {
    Editor e;
    EXPECT_TRUE(e.a.Place({3, 2}));
    EXPECT_EQ(e.a.Blueprint().TypeAt({3, 2}), VoxelType::Shell);
    EXPECT_EQ(e.a.Blueprint().TypeAt({-3, 2}), VoxelType::Shell);
    EXPECT_EQ(e.a.Report().cost, 10);
    EXPECT_EQ(e.changed, 1);
    EXPECT_TRUE(e.a.Place({0, 4}));
    EXPECT_EQ(e.a.Blueprint().Count(), 3);
    // Nothing to change: no event.
    EXPECT_FALSE(e.a.Place({3, 2}));
    EXPECT_EQ(e.changed, 2);
    // Only the mirror differs: it is painted.
    e.a.Mirror = false;
    e.a.Brush = VoxelType::Weapon;
    EXPECT_TRUE(e.a.Place({-3, 2}));
    e.a.Mirror = true;
    e.a.Brush = VoxelType::Shell;
    EXPECT_TRUE(e.a.Place({3, 2}));
    EXPECT_EQ(e.a.Blueprint().TypeAt({-3, 2}), VoxelType::Shell);
    // Outside the grid and the Empty brush are ignored without a word.
    EXPECT_FALSE(e.a.Place({11, 0}));
    e.a.Brush = VoxelType::Empty;
    EXPECT_FALSE(e.a.Place({1, 1}));
    // Slave crew is not a design block (free, and dropped by a saved design): ignored too.
    e.a.Brush = VoxelType::SlaveCrew;
    EXPECT_FALSE(e.a.Place({1, 1}));
    e.a.Brush = static_cast<VoxelType>(9);
    EXPECT_FALSE(e.a.Place({1, 1}));
    EXPECT_EQ(e.refused, 0);
    EXPECT_EQ(e.a.Blueprint().Count(), 3);
}

TEST(ShipAssembly, CoresAreNeverMirroredAndPaintingOneMovesIt) {
    Editor e;
    e.a.Brush = VoxelType::Core;
    EXPECT_TRUE(e.a.Place({2, 0}));
    EXPECT_EQ(e.a.Blueprint().Count(), 1);
    EXPECT_EQ(e.a.Blueprint().TypeAt({-2, 0}), VoxelType::Empty);
    EXPECT_TRUE(e.a.Place({-1, 3}));
    EXPECT_EQ(e.a.Blueprint().Count(), 1);
    EXPECT_EQ(e.a.Blueprint().CountOf(VoxelType::Core), 1);
    EXPECT_EQ(e.a.Blueprint().TypeAt({-1, 3}), VoxelType::Core);
    EXPECT_EQ(e.a.Report().voxelCount, 1);
    // A full design: moving the core is not refused, it adds no block.
    ShipBudget tight;
    tight.maxVoxels = 1;
    e.a.SetBudget(&tight);
    EXPECT_TRUE(e.a.Place({0, 0}));
    EXPECT_EQ(e.a.LastRefusal(), "");
}

TEST(ShipAssembly, RefusalsKeepTheDesign) {
    // Cap of 2: one mirrored pair fits, the next is refused. 100 credits: a Crew pair (160)
    // is refused, a single Crew on the axis (80) is fine.
    ShipBudget cap;
    cap.maxVoxels = 2;
    Editor e(&cap);
    EXPECT_TRUE(e.a.Place({1, 0}));
    EXPECT_EQ(e.a.Report().voxelCount, 2);
    EXPECT_FALSE(e.a.Place({2, 0}));
    EXPECT_EQ(e.a.LastRefusal(), "Voxel cap reached (2)");
    EXPECT_EQ(e.refused, 1);
    EXPECT_EQ(e.a.Blueprint().Count(), 2);

    ShipBudget poor;
    poor.credits = 100;
    Editor p(&poor);
    p.a.Brush = VoxelType::Crew;
    EXPECT_FALSE(p.a.Place({1, 0}));
    EXPECT_EQ(p.a.LastRefusal(), "Not enough credits");
    EXPECT_EQ(p.refused, 1);
    EXPECT_EQ(p.changed, 0);
    EXPECT_TRUE(p.a.Place({0, 0}));
    EXPECT_EQ(p.a.LastRefusal(), "");
    EXPECT_EQ(p.a.Report().cost, 80);

    // The cap is tested before the credits.
    ShipBudget both;
    both.maxVoxels = 0;
    both.credits = 0;
    Editor b(&both);
    EXPECT_FALSE(b.a.Place({0, 0}));
    EXPECT_EQ(b.a.LastRefusal(), "Voxel cap reached (0)");
}

TEST(ShipAssembly, AnOverBudgetDesignMayStillBeMadeCheaper) {
    ShipBudget poor;
    poor.credits = 50;
    poor.maxVoxels = 3;
    Editor e(&poor);
    auto big = ShipPresets::Dart();
    e.a.Load(*big);
    EXPECT_TRUE(e.a.Report().Has(BlueprintIssue::OverCredits));
    EXPECT_TRUE(e.a.Report().Has(BlueprintIssue::OverVoxelCap));
    const int count = e.a.Blueprint().Count();
    // Replace the crew with hull: fewer credits, same count, no refusal.
    Vec2i crew;
    ASSERT_TRUE(e.a.Blueprint().TryFind(VoxelType::Crew, crew));
    EXPECT_EQ(crew.x, 0);
    EXPECT_TRUE(e.a.Place(crew));
    EXPECT_EQ(e.a.LastRefusal(), "");
    EXPECT_EQ(e.a.Blueprint().Count(), count);
    // Adding a block is refused.
    EXPECT_FALSE(e.a.Place({0, 9}));
    EXPECT_EQ(e.a.LastRefusal(), "Voxel cap reached (3)");
}

TEST(ShipAssembly, EraseClearAndRename) {
    Editor e;
    e.a.Place({2, 1});
    e.a.Mirror = false;
    e.a.Brush = VoxelType::Crew;
    e.a.Place({-4, 1});
    e.a.Mirror = true;
    const int before = e.changed;
    EXPECT_TRUE(e.a.Erase({-2, 1}));  // removes both halves of the pair
    EXPECT_EQ(e.a.Blueprint().Count(), 1);
    EXPECT_TRUE(e.a.Erase({4, 1}));  // (4, 1) is empty, its mirror is not
    EXPECT_EQ(e.a.Blueprint().Count(), 0);
    EXPECT_EQ(e.changed, before + 2);

    // A refusal text lasts until the next operation, even one that changes nothing.
    ShipBudget none;
    none.maxVoxels = 0;
    e.a.SetBudget(&none);
    e.a.Place({0, 0});
    ASSERT_FALSE(e.a.LastRefusal().empty());
    const int quiet = e.changed;
    EXPECT_FALSE(e.a.Erase({5, 5}));
    EXPECT_EQ(e.changed, quiet);
    EXPECT_EQ(e.a.LastRefusal(), "");

    e.a.Clear();
    EXPECT_EQ(e.changed, quiet + 1);  // raised even for an empty design
    e.a.Rename("");
    EXPECT_EQ(e.a.Blueprint().Name, "");
    EXPECT_EQ(e.changed, quiet + 2);
}

TEST(ShipAssembly, LoadCopiesAndRecentres) {
    Editor e;
    const ShipBlueprint* held = &e.a.Blueprint();
    ShipBlueprint source("Far");
    for (int x = 5; x <= 9; ++x) source.Set({x, 30}, VoxelType::Shell);
    e.a.Load(source);
    EXPECT_EQ(&e.a.Blueprint(), held) << "the editor keeps its own design object";
    EXPECT_EQ(e.a.Blueprint().Name, "Far");
    Vec2i min, max;
    ASSERT_TRUE(e.a.Blueprint().TryGetBounds(min, max));
    EXPECT_EQ(min, Vec2i(-2, 0));
    EXPECT_EQ(max, Vec2i(2, 0));
    EXPECT_EQ(source.TypeAt({5, 30}), VoxelType::Shell) << "the source is untouched";
    EXPECT_EQ(e.changed, 1);
    EXPECT_EQ(e.a.Report().voxelCount, 5);
}

TEST(ShipAssembly, RandomizeLoadsTheGeneratedDesign) {
    ShipBudget b;
    b.credits = 800;
    Editor e(&b);
    e.a.Randomize(ShipArchetype::Manta, 42);
    auto expected = ShipGenerator::Generate(ShipArchetype::Manta, 42, &b);
    expected->Recenter();
    EXPECT_TRUE(e.a.Blueprint().ContentEquals(*expected));
    EXPECT_EQ(e.a.Blueprint().Name, expected->Name);
    EXPECT_TRUE(e.a.Report().IsLegal());

    e.a.RandomizeVaried(false, ShipArchetype::Lance, 9);
    auto varied = ShipGenerator::GenerateVaried(ShipArchetype::Lance, 9, &b);
    varied->Recenter();
    EXPECT_TRUE(e.a.Blueprint().ContentEquals(*varied));

    e.a.RandomizeVaried(true, ShipArchetype::Lance, 9);
    auto any = ShipGenerator::GenerateAny(9, &b);
    any->Recenter();
    EXPECT_TRUE(e.a.Blueprint().ContentEquals(*any));
    EXPECT_EQ(e.a.Blueprint().Name, any->Name);
    EXPECT_EQ(e.changed, 3);
}
