/*
 * Pins down how the voxel grid stores blocks and reports changes, and how mass properties are
 * computed from it. Most tests place blocks with Set, then read back cells, per-type sets, exposed
 * faces, stacks or totals. A recorder subscribed to both grid events shows which calls raise them
 * and in what order. The last group passes small grids to VoxelMass::Compute and compares the
 * results with hand-worked values.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::VoxelSystem {
namespace {

// The callbacks capture this, so a Recorder must stay at its address and outlive the last change
// made to the grid. Both events write to one list, which is what makes their relative order
// visible.
struct Recorder {
    std::vector<std::pair<Vec3i, Voxel>> changes;
    std::vector<std::string> order;
    explicit Recorder(VoxelGrid& g) {
        g.OnVoxelChanged.Subscribe([this](Vec3i c, Voxel v) {
            changes.emplace_back(c, v);
            order.push_back("changed");
        });
        g.OnGridDirty.Subscribe([this] { order.push_back("dirty"); });
    }
};

TEST(VoxelGrid, ConstructionClampsSizeAndStartsEmpty) {
    VoxelGrid g({0, -3, 5});
    EXPECT_EQ(g.size, Vec3i(1, 1, 5));
    EXPECT_EQ(g.Count(), 0);
    EXPECT_FLOAT_EQ(g.StackBonus(), 0.5f);
    EXPECT_EQ(g.GetTypeDef(VoxelType::Empty).maxHealth, 0.0f);
    EXPECT_EQ(g.GetTypeDef(VoxelType::Energy).energyCapacity, 10.0f);
    // Empty cells are not tracked: this grid has five of them, yet the set for Empty holds none.
    EXPECT_TRUE(g.CellsOfType(VoxelType::Empty).empty());
}

TEST(VoxelGrid, SetSanitisesFacing) {
    struct Case {
        VoxelType type;
        Vec3i given, stored;
    };
    // Only a thruster keeps a facing, and only a single unit step; diagonal, zero or longer
    // vectors become (0, -1, 0). Other kinds store zero whatever is given.
    const Case cases[] = {
        {VoxelType::Weapon, {1, 0, 0}, {0, 0, 0}},
        {VoxelType::Thruster, {1, 1, 0}, {0, -1, 0}},
        {VoxelType::Thruster, {-1, 0, 0}, {-1, 0, 0}},
        {VoxelType::Thruster, {0, 0, 0}, {0, -1, 0}},
        {VoxelType::Thruster, {0, 2, 0}, {0, -1, 0}},
        {VoxelType::Core, {0, -1, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        VoxelGrid g({3, 3, 1});
        g.Set({1, 0, 0}, c.type, c.given);
        EXPECT_EQ(g.At({1, 0, 0}).facing, c.stored) << VoxelTypeName(c.type) << " " << Engine::ToString(c.given);
    }
}

TEST(VoxelGrid, ReplacingMovesBetweenSetsAndRestoresHealth) {
    VoxelGrid g({3, 3, 1});
    Recorder rec(g);
    g.Set({1, 1, 0}, VoxelType::Shell);
    // At gives a writable reference, so damage is written straight into the cell. Setting a block
    // afterwards starts it at the full health of its kind, 8 for Core.
    g.At({1, 1, 0}).health = 3.0f;
    g.Set({1, 1, 0}, VoxelType::Core);
    EXPECT_EQ(g.Count(), 1);
    EXPECT_TRUE(g.CellsOfType(VoxelType::Shell).empty());
    EXPECT_EQ(g.CellsOfType(VoxelType::Core).count({1, 1, 0}), 1u);
    EXPECT_FLOAT_EQ(g.At({1, 1, 0}).health, 8.0f);

    g.At({1, 1, 0}).health = 1.0f;
    rec.order.clear();
    g.Set({1, 1, 0}, VoxelType::Core);  // same kind: still a change
    EXPECT_FLOAT_EQ(g.At({1, 1, 0}).health, 8.0f);
    EXPECT_EQ(rec.order, (std::vector<std::string>{"changed", "dirty"}));
}

TEST(VoxelGrid, ExposureFollowsNeighbours) {
    VoxelGrid one({1, 1, 1});
    one.Set({0, 0, 0}, VoxelType::Shell);
    EXPECT_EQ(one.At({0, 0, 0}).exposedFaces, FaceMask::All);

    VoxelGrid g({2, 1, 1});
    Recorder rec(g);
    g.Set({0, 0, 0}, VoxelType::Shell);
    g.Set({1, 0, 0}, VoxelType::Crew);
    // Each cell loses the one face it shares with its neighbour: 63 - 1 = 62 on the +x side of the
    // first, 63 - 2 = 61 on the -x side of the second.
    EXPECT_EQ(static_cast<int>(g.At({0, 0, 0}).exposedFaces), 62);
    EXPECT_EQ(static_cast<int>(g.At({1, 0, 0}).exposedFaces), 61);
    // The event carries the refreshed faces of the changed cell.
    EXPECT_EQ(static_cast<int>(rec.changes.back().second.exposedFaces), 61);

    Voxel removed;
    ASSERT_TRUE(g.Remove({1, 0, 0}, removed));
    EXPECT_EQ(removed.type, VoxelType::Crew);
    EXPECT_EQ(g.At({0, 0, 0}).exposedFaces, FaceMask::All);
    EXPECT_EQ(g.TypeAt({1, 0, 0}), VoxelType::Empty);
    EXPECT_EQ(g.At({1, 0, 0}), Voxel{});
    EXPECT_EQ(rec.changes.back().second, Voxel{});
    EXPECT_EQ(g.Count(), 1);
    // A zero direction names no face, so the answer is false even for a fully exposed block.
    EXPECT_FALSE(g.IsFaceExposed({0, 0, 0}, {0, 0, 0}));
    EXPECT_TRUE(g.IsFaceExposed({0, 0, 0}, {1, 0, 0}));
}

TEST(VoxelGrid, OutsideCellsAreIgnoredOrReported) {
    VoxelGrid g({2, 2, 1});
    Recorder rec(g);
    // One step past the edges, plus the integer extremes, where careless index arithmetic could
    // overflow or wrap back into range.
    const Vec3i outside[] = {{-1, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {0, 0, -1}, {INT32_MIN, INT32_MAX, 0}};
    for (Vec3i c : outside) {
        SCOPED_TRACE(Engine::ToString(c));
        EXPECT_FALSE(g.InBounds(c));
        EXPECT_EQ(g.TypeAt(c), VoxelType::Empty);
        g.Set(c, VoxelType::Shell);
        Voxel v;
        // Filled beforehand so that a TryGet which merely left its output untouched would fail the
        // next check.
        v.type = VoxelType::Core;
        EXPECT_FALSE(g.TryGet(c, v));
        EXPECT_EQ(v, Voxel{});
        EXPECT_FALSE(g.Remove(c));
        try {
            (void)g.At(c);
            ADD_FAILURE() << "At did not throw";
        } catch (const std::out_of_range& e) {
            const std::string what = e.what();
            // The exception text has to name the parameter in quotes as well as the offending
            // cell.
            EXPECT_NE(what.find("'c'"), std::string::npos) << what;
            EXPECT_NE(what.find(Engine::ToString(c)), std::string::npos) << what;
        }
    }
    EXPECT_EQ(g.Count(), 0);
    EXPECT_TRUE(rec.order.empty());
    // An empty cell inside: TryGet false, Remove false and silent.
    Voxel v;
    EXPECT_FALSE(g.TryGet({0, 0, 0}, v));
    EXPECT_FALSE(g.Remove({0, 0, 0}));
    EXPECT_TRUE(rec.order.empty());
}

TEST(VoxelGrid, EventsComeInPairsPerChange) {
    VoxelGrid g({3, 1, 1});
    Recorder rec(g);
    g.Set({0, 0, 0}, VoxelType::Shell);
    g.Set({1, 0, 0}, VoxelType::Empty);  // removing nothing raises nothing
    g.Set({0, 0, 0}, VoxelType::Empty);
    EXPECT_EQ(rec.order, (std::vector<std::string>{"changed", "dirty", "changed", "dirty"}));
    rec.order.clear();
    // Negative bonuses are clamped to 0. This call and SetTypeDefs touch no cell, so each raises
    // only the dirty event.
    g.SetStackBonus(-2.0f);
    EXPECT_FLOAT_EQ(g.StackBonus(), 0.0f);
    auto defs = VoxelTypeDefaults::Create();
    g.SetTypeDefs(defs);
    EXPECT_EQ(rec.order, (std::vector<std::string>{"dirty", "dirty"}));
}

TEST(VoxelGrid, SetTypeDefsKeepsPlacedHealthAndIgnoresEmptySlot) {
    VoxelGrid g({2, 1, 1});
    g.Set({0, 0, 0}, VoxelType::Shell);
    VoxelTypeDef hull = g.GetTypeDef(VoxelType::Shell);
    hull.maxHealth = 99.0f;
    VoxelTypeDef empty;
    empty.maxHealth = 5.0f;
    // A partial list is accepted. New definitions apply to blocks placed later: the first Shell
    // stays at 30, the next one starts at 99.
    const VoxelTypeDef defs[] = {hull, empty};
    g.SetTypeDefs(defs);
    EXPECT_FLOAT_EQ(g.At({0, 0, 0}).health, 30.0f);
    EXPECT_FLOAT_EQ(g.GetTypeDef(VoxelType::Shell).maxHealth, 99.0f);
    EXPECT_FLOAT_EQ(g.GetTypeDef(VoxelType::Empty).maxHealth, 0.0f);
    g.Set({1, 0, 0}, VoxelType::Shell);
    EXPECT_FLOAT_EQ(g.At({1, 0, 0}).health, 99.0f);
}

TEST(VoxelGrid, StackListsAreRebuiltInPlaceOnRead) {
    VoxelGrid g({3, 3, 1});
    // These references are kept across edits, so the grid must refill the same vectors rather than
    // replace them.
    const auto& thrusters = g.ThrusterStacks();
    const auto& weapons = g.WeaponStacks();
    EXPECT_TRUE(thrusters.empty());
    g.Set({0, 0, 0}, VoxelType::Thruster);
    g.Set({2, 2, 0}, VoxelType::Weapon);
    EXPECT_EQ(&g.ThrusterStacks(), &thrusters);
    EXPECT_EQ(thrusters.size(), 1u);
    // Read through the old reference without calling WeaponStacks, so the thruster read above must
    // have refreshed both lists.
    EXPECT_EQ(weapons.size(), 1u);
    g.SetStackBonus(0.0f);
    g.Set({0, 1, 0}, VoxelType::Thruster);
    ASSERT_EQ(g.ThrusterStacks().size(), 1u);
    EXPECT_EQ(thrusters[0].depth, 2);
    // With the bonus at 0, a stack of two gives exactly 2.
    EXPECT_FLOAT_EQ(thrusters[0].multiplier, 2.0f);
}

TEST(VoxelGrid, ExpandedPadsAndKeepsDamage) {
    VoxelGrid g({3, 3, 1});
    g.Set({0, 0, 0}, VoxelType::Thruster, {1, 0, 0});
    g.Set({2, 2, 0}, VoxelType::Shell);
    g.Set({1, 1, 0}, VoxelType::Core);
    // Copying by Set alone would restore this Shell to 30, so the damaged value shows that health
    // is carried over.
    g.At({2, 2, 0}).health = 7.5f;
    g.SetStackBonus(0.25f);
    VoxelTypeDef core = g.GetTypeDef(VoxelType::Core);
    core.mass = 2.0f;
    g.SetTypeDefs(std::span<const VoxelTypeDef>(&core, 1));
    int heard = 0;
    g.OnVoxelChanged.Subscribe([&](Vec3i, Voxel) { ++heard; });

    // The first argument pads the low side and shifts every block, the second pads the high side.
    // Size 3 x 3 becomes (3 + 1) x (3 + 2), and the Shell at (2, 2) moves to (3, 2).
    auto big = g.Expanded({1, 0, 0}, {0, 2, 0});
    EXPECT_EQ(big->size, Vec3i(4, 5, 1));
    EXPECT_EQ(big->Count(), 3);
    EXPECT_EQ(big->TypeAt({1, 0, 0}), VoxelType::Thruster);
    EXPECT_EQ(big->At({1, 0, 0}).facing, Vec3i(1, 0, 0));
    EXPECT_EQ(big->TypeAt({3, 2, 0}), VoxelType::Shell);
    EXPECT_FLOAT_EQ(big->At({3, 2, 0}).health, 7.5f);
    EXPECT_FLOAT_EQ(big->At({2, 1, 0}).health, 8.0f);
    EXPECT_FLOAT_EQ(big->StackBonus(), 0.25f);
    EXPECT_FLOAT_EQ(big->GetTypeDef(VoxelType::Core).mass, 2.0f);
    // Settings travel with the copy but subscribers do not, and the source raises no cell event
    // while being copied.
    EXPECT_FALSE(big->OnVoxelChanged.HasSubscribers());
    EXPECT_EQ(heard, 0);
}

TEST(VoxelGrid, MassAndCentre) {
    VoxelGrid g({4, 1, 1});
    EXPECT_FLOAT_EQ(g.TotalMass(), 0.0f);
    EXPECT_EQ(g.CenterOfMassCells(), Vec3(0.0f));
    g.Set({0, 0, 0}, VoxelType::Shell);
    g.Set({3, 0, 0}, VoxelType::Core);
    EXPECT_FLOAT_EQ(g.TotalMass(), 0.6f);
    EXPECT_FLOAT_EQ(g.CenterOfMassCells().x, 1.5f);
    VoxelTypeDef core = g.GetTypeDef(VoxelType::Core);
    core.mass = 0.9f;
    g.SetTypeDefs(std::span<const VoxelTypeDef>(&core, 1));
    EXPECT_FLOAT_EQ(g.TotalMass(), 1.2f);
    // The centre is weighted by mass: (0 x 0.3 + 3 x 0.9) / 1.2 = 2.25, against 1.5 while both
    // blocks weighed 0.3. New definitions must therefore reach totals without any cell being set
    // again.
    EXPECT_FLOAT_EQ(g.CenterOfMassCells().x, 2.25f);
    EXPECT_EQ(g.LivingCrewCount(), 0);
}

TEST(VoxelMass, EmptyGridGivesOnlyTheFloorMass) {
    VoxelGrid g({3, 3, 1});
    VoxelMassProperties p = VoxelMass::Compute(g, 0.5f);
    EXPECT_FALSE(p.hasDistribution);
    // The mass never drops to zero; hasDistribution tells a caller that no block stands behind
    // this figure.
    EXPECT_FLOAT_EQ(p.mass, 0.01f);
}

TEST(VoxelMass, SingleBlockAndPair) {
    VoxelGrid one({3, 3, 1});
    one.Set({1, 1, 0}, VoxelType::Shell);
    VoxelMassProperties p = VoxelMass::Compute(one, 0.5f);
    EXPECT_TRUE(p.hasDistribution);
    EXPECT_FLOAT_EQ(p.mass, 0.3f);
    EXPECT_EQ(p.centerOfMass, Vec3(0.0f));
    // Inertia of a solid cube about its own centre, m x s x s / 6, here 0.0125.
    const float own = 0.3f * 0.5f * 0.5f / 6.0f;
    EXPECT_FLOAT_EQ(p.principalInertia.x, own);
    EXPECT_FLOAT_EQ(p.principalInertia.y, own);
    EXPECT_FLOAT_EQ(p.principalInertia.z, own);

    // Two blocks side by side along x, in a 2 x 1 x 1 grid: centre on the origin, each block
    // 0.25 from it.
    VoxelGrid two({2, 1, 1});
    two.Set({0, 0, 0}, VoxelType::Shell);
    two.Set({1, 0, 0}, VoxelType::Shell);
    p = VoxelMass::Compute(two, 0.5f);
    EXPECT_FLOAT_EQ(p.mass, 0.6f);
    EXPECT_NEAR(p.centerOfMass.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(p.principalInertia.x, 2 * own);
    // The x axis runs through both block centres and adds nothing, but y and z each add mass times
    // distance squared, 0.3 x 0.25 x 0.25 per block.
    EXPECT_FLOAT_EQ(p.principalInertia.y, 2 * (own + 0.3f * 0.0625f));
    EXPECT_FLOAT_EQ(p.principalInertia.z, 2 * (own + 0.3f * 0.0625f));

    // Off-centre block: the centre follows it.
    VoxelGrid off({3, 1, 1});
    off.Set({2, 0, 0}, VoxelType::Crew);
    p = VoxelMass::Compute(off, 0.5f);
    // Positions are measured from the middle of the grid: (2 + 0.5 - 1.5) cells x 0.5 = 0.5.
    EXPECT_FLOAT_EQ(p.centerOfMass.x, 0.5f);
}

TEST(VoxelMass, MasslessKindsAreLeftOutAndInertiaHasAFloor) {
    VoxelGrid g({2, 1, 1});
    VoxelTypeDef shell = g.GetTypeDef(VoxelType::Shell);
    shell.mass = 0.0f;
    g.SetTypeDefs(std::span<const VoxelTypeDef>(&shell, 1));
    g.Set({0, 0, 0}, VoxelType::Shell);
    EXPECT_FALSE(VoxelMass::Compute(g, 0.5f).hasDistribution);
    g.Set({1, 0, 0}, VoxelType::Core);
    VoxelMassProperties p = VoxelMass::Compute(g, 0.001f);
    EXPECT_FLOAT_EQ(p.mass, 0.3f);
    EXPECT_NEAR(p.centerOfMass.x, 0.0005f, 1e-7f);
    // At this cell size the cube formula gives about 0.00000005, so the result is raised to the
    // floor of 0.0001.
    EXPECT_FLOAT_EQ(p.principalInertia.x, 0.0001f);
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
