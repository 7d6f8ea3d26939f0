/*
 * Checks the editable ship design, a map from 2D cells to block kinds that keeps insertion order,
 * announces changes through OnChanged and converts from text rows and to and from a VoxelGrid.
 * ChangeCounter counts the events and CellOrder reads the cells back in order, so content, order
 * and notifications can be tested together. Several tests put cells at the ends of the int range,
 * where sizes and shifts no longer fit an int.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Engine/Core/Log.h"
#include "VoxelSystem/ShipBlueprint.h"

namespace Tessaron::VoxelSystem {
namespace {

// The callback holds the address of this counter, so the counter must not be copied, moved or
// destroyed while the blueprint can still raise events.
struct ChangeCounter {
    int count = 0;
    explicit ChangeCounter(ShipBlueprint& bp) {
        bp.OnChanged.Subscribe([this] { ++count; });
    }
};

std::vector<Vec2i> CellOrder(const ShipBlueprint& bp) {
    std::vector<Vec2i> out;
    for (const auto& [cell, kind] : bp) out.push_back(cell);
    return out;
}

TEST(ShipBlueprint, NamesAndConstruction) {
    EXPECT_EQ(ShipBlueprint().Name, "Unnamed");
    EXPECT_EQ(ShipBlueprint("").Name, "");
    EXPECT_EQ(ShipBlueprint("Kestrel").Name, "Kestrel");
    EXPECT_EQ(ShipBlueprint().Count(), 0);
}

TEST(ShipBlueprint, SetRemoveClearRaiseOnlyOnChange) {
    ShipBlueprint bp;
    ChangeCounter changes(bp);
    struct Step {
        const char* what;
        bool result;
        int events;
        bool (*op)(ShipBlueprint&);
    };
    // The steps share one blueprint and build on each other. events is a running total, so a step
    // that changes nothing repeats the number before it.
    const Step steps[] = {
        {"add", true, 1, [](ShipBlueprint& b) { return b.Set({0, 0}, VoxelType::Core); }},
        {"same kind", false, 1, [](ShipBlueprint& b) { return b.Set({0, 0}, VoxelType::Core); }},
        {"other kind", true, 2, [](ShipBlueprint& b) { return b.Set({0, 0}, VoxelType::Shell); }},
        {"empty on empty cell", false, 2, [](ShipBlueprint& b) { return b.Set({5, 5}, VoxelType::Empty); }},
        {"remove missing", false, 2, [](ShipBlueprint& b) { return b.Remove({5, 5}); }},
        {"empty removes", true, 3, [](ShipBlueprint& b) { return b.Set({0, 0}, VoxelType::Empty); }},
        {"invalid kind", false, 3, [](ShipBlueprint& b) { return b.Set({0, 0}, static_cast<VoxelType>(9)); }},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.op(bp), s.result) << s.what;
        EXPECT_EQ(changes.count, s.events) << s.what;
    }
    bp.Clear();
    EXPECT_EQ(changes.count, 3);  // nothing to clear
    bp.Set({1, 1}, VoxelType::Crew);
    bp.Set({2, 1}, VoxelType::Crew);
    bp.Clear();
    // Three from the steps, one for each Set and a single one for Clear, which does not raise per
    // cell.
    EXPECT_EQ(changes.count, 6);
    EXPECT_EQ(bp.Count(), 0);
    EXPECT_EQ(bp.TypeAt({1, 1}), VoxelType::Empty);
}

TEST(ShipBlueprint, MapKeepsInsertionOrderAcrossChangesAndRemovals) {
    ShipBlueprint bp;
    bp.Set({3, 0}, VoxelType::Shell);
    bp.Set({-1, 2}, VoxelType::Core);
    bp.Set({0, 0}, VoxelType::Core);
    bp.Set({3, 0}, VoxelType::Crew);  // keeps its place
    EXPECT_EQ(CellOrder(bp), (std::vector<Vec2i>{{3, 0}, {-1, 2}, {0, 0}}));
    Vec2i found;
    // With two cores in the design, the one inserted earlier is found.
    ASSERT_TRUE(bp.TryFind(VoxelType::Core, found));
    EXPECT_EQ(found, Vec2i(-1, 2));
    bp.Remove({-1, 2});
    bp.Set({7, 7}, VoxelType::Weapon);
    EXPECT_EQ(CellOrder(bp), (std::vector<Vec2i>{{3, 0}, {0, 0}, {7, 7}}));
    EXPECT_EQ(bp.TypeAt({0, 0}), VoxelType::Core);  // lookups survive the reindex
    EXPECT_EQ(bp.TypeAt({7, 7}), VoxelType::Weapon);
    ASSERT_TRUE(bp.TryFind(VoxelType::Core, found));
    EXPECT_EQ(found, Vec2i(0, 0));
    EXPECT_FALSE(bp.TryFind(VoxelType::Thruster, found));
    // A failed search leaves the out value alone, so it may hold an older result; test the return
    // value first.
    EXPECT_EQ(found, Vec2i(0, 0));
    EXPECT_EQ(bp.CountOf(VoxelType::Core), 1);
}

TEST(ShipBlueprint, BoundsAndSpan) {
    ShipBlueprint bp;
    // Seeded with 9 to show that a failed call resets lo to (0, 0), unlike TryFind.
    Vec2i lo{9, 9}, hi{9, 9};
    EXPECT_FALSE(bp.TryGetBounds(lo, hi));
    EXPECT_EQ(lo, Vec2i(0, 0));
    EXPECT_EQ(bp.Span(), Vec2i(0, 0));
    bp.Set({-2, 4}, VoxelType::Shell);
    bp.Set({2, -3}, VoxelType::Shell);
    ASSERT_TRUE(bp.TryGetBounds(lo, hi));
    EXPECT_EQ(lo, Vec2i(-2, -3));
    EXPECT_EQ(hi, Vec2i(2, 4));
    // Both end cells count: 2 - (-2) + 1 = 5 and 4 - (-3) + 1 = 8.
    EXPECT_EQ(bp.Span(), Vec2i(5, 8));

    // Cells at both ends of the int range: no overflow, the span saturates.
    ShipBlueprint far;
    far.Set({INT_MIN, 0}, VoxelType::Shell);
    far.Set({INT_MAX, 0}, VoxelType::Shell);
    // INT_MAX - INT_MIN + 1 is 4294967296, so the exact width needs 64 bits.
    EXPECT_EQ(far.Span64().first, int64_t{1} << 32);
    EXPECT_EQ(far.Span(), Vec2i(INT_MAX, 1));
}

TEST(ShipBlueprint, CloneCopyFromAndContentEquals) {
    ShipBlueprint a("Alpha");
    a.Set({0, 0}, VoxelType::Core);
    a.Set({1, 0}, VoxelType::Shell);
    ChangeCounter aChanges(a);

    auto b = a.Clone();
    EXPECT_EQ(b->Name, "Alpha");
    EXPECT_EQ(CellOrder(*b), CellOrder(a));
    // Subscribers stay with the original, so editing the clone does not notify them.
    EXPECT_FALSE(b->OnChanged.HasSubscribers());
    EXPECT_EQ(aChanges.count, 0);
    b->Name = "Beta";
    EXPECT_TRUE(a.ContentEquals(b.get()));
    EXPECT_FALSE(a.ContentEquals(nullptr));
    b->Set({5, 5}, VoxelType::Crew);
    EXPECT_FALSE(a.ContentEquals(*b));
    // Compared both ways, because a check that only walks the cells of one side would miss an
    // extra cell on the other. The name plays no part in equality.
    EXPECT_FALSE(b->ContentEquals(a));
    b->Remove({5, 5});
    b->Set({1, 0}, VoxelType::Crew);
    EXPECT_FALSE(a.ContentEquals(*b));  // same count, different kind
    EXPECT_EQ(a.TypeAt({1, 0}), VoxelType::Shell);  // copies share nothing

    ShipBlueprint c("Gamma");
    c.Set({9, 9}, VoxelType::Weapon);
    ChangeCounter cChanges(c);
    c.CopyFrom(a);
    EXPECT_EQ(c.Name, "Alpha");
    EXPECT_TRUE(c.ContentEquals(a));
    EXPECT_EQ(CellOrder(c), CellOrder(a));
    // One event covers the whole copy, although a cell goes, two arrive and the name changes.
    EXPECT_EQ(cChanges.count, 1);
    c.CopyFrom(a);  // nothing changed: still raised
    EXPECT_EQ(cChanges.count, 2);
}

TEST(ShipBlueprint, CopyFromItselfKeepsItsCells) {
    ShipBlueprint a("Self");
    a.Set({0, 0}, VoxelType::Core);
    a.Set({0, 1}, VoxelType::Crew);
    ChangeCounter changes(a);
    // Source and target are the same object here, so clearing the target before reading the source
    // would lose the design.
    a.CopyFrom(a);
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Name, "Self");
    EXPECT_EQ(a.TypeAt({0, 1}), VoxelType::Crew);
    EXPECT_EQ(changes.count, 1);
}

TEST(ShipBlueprint, Recenter) {
    struct Case {
        int minX, maxX, minY, maxY;
        Vec2i shift;
    };
    // The shift is minus the midpoint, rounded down. For -4 to 3 that is -0.5, down to -1, so the
    // cells move by +1; integer division would cut it to 0 and leave them in place. For 10 to 12
    // the midpoint is 11, hence -11.
    const Case cases[] = {
        {-4, 3, 0, 0, {1, 0}},   // midpoint -0.5 rounds down to -1
        {-3, 4, 0, 0, {0, 0}},   // midpoint 0.5 rounds down to 0
        {10, 12, 5, 9, {-11, -7}},
        {-7, -5, -2, -1, {6, 2}},
    };
    for (const Case& c : cases) {
        ShipBlueprint bp;
        // The maximum cell goes in first, so the order check below would notice cells being sorted
        // when they are moved.
        bp.Set({c.maxX, c.maxY}, VoxelType::Shell);
        bp.Set({c.minX, c.minY}, VoxelType::Core);
        ChangeCounter changes(bp);
        bp.Recenter();
        const bool moved = c.shift != Vec2i(0, 0);
        EXPECT_EQ(changes.count, moved ? 1 : 0);
        EXPECT_EQ(CellOrder(bp), (std::vector<Vec2i>{Vec2i(c.maxX, c.maxY) + c.shift, Vec2i(c.minX, c.minY) + c.shift}));
    }
    ShipBlueprint empty;
    ChangeCounter none(empty);
    empty.Recenter();
    EXPECT_EQ(none.count, 0);

    // A design across the whole int range cannot move without a cell overflowing.
    ShipBlueprint far;
    far.Set({INT_MIN, 0}, VoxelType::Shell);
    far.Set({INT_MAX, 0}, VoxelType::Shell);
    Engine::LogCapture log;
    // The midpoint -0.5 rounds down to -1, and moving INT_MAX by +1 would overflow. The whole move
    // is refused with one warning, and the cells stay where they were.
    far.Recenter();
    EXPECT_EQ(far.TypeAt({INT_MIN, 0}), VoxelType::Shell);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u);
}

TEST(ShipBlueprint, ToGridMapsCellsAndFacesThrustersAft) {
    ShipBlueprint bp;
    bp.Set({-2, -3}, VoxelType::Thruster);
    bp.Set({0, 0}, VoxelType::Core);
    bp.Set({2, 4}, VoxelType::Weapon);
    auto grid = bp.ToGrid();
    EXPECT_EQ(grid->size, Vec3i(5, 8, 1));
    // Grid cells are design cells minus the minimum corner (-2, -3), so (0, 0) becomes (2, 3).
    EXPECT_EQ(grid->TypeAt({2, 3, 0}), VoxelType::Core);
    EXPECT_EQ(grid->TypeAt({0, 0, 0}), VoxelType::Thruster);
    EXPECT_EQ(grid->At({0, 0, 0}).facing, Vec3i(0, -1, 0));
    EXPECT_EQ(grid->TypeAt({4, 7, 0}), VoxelType::Weapon);
    EXPECT_EQ(grid->Count(), 3);

    auto empty = ShipBlueprint().ToGrid();
    // An empty design still gives a grid of one empty cell, not one of size zero.
    EXPECT_EQ(empty->size, Vec3i(1, 1, 1));
    EXPECT_EQ(empty->Count(), 0);
}

TEST(ShipBlueprint, ToGridRefusesFarApartCells) {
    struct Case {
        Vec2i a, b;
        bool built;
    };
    // The limit is 1024 cells along an axis: 0 to 1023 just fits and 0 to 1024 is one too many. It
    // applies to the extent, not the position, so two neighbours next to INT_MAX are built.
    const Case cases[] = {
        {{0, 0}, {1023, 0}, true},
        {{0, 0}, {1024, 0}, false},
        {{0, -600}, {0, 600}, false},
        {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, false},
        {{INT_MAX, 0}, {INT_MAX - 1, 0}, true},
    };
    for (const Case& c : cases) {
        ShipBlueprint bp;
        bp.Set(c.a, VoxelType::Core);
        bp.Set(c.b, VoxelType::Crew);
        Engine::LogCapture log;
        auto grid = bp.ToGrid();
        SCOPED_TRACE(Engine::ToString(c.b));
        EXPECT_EQ(grid->Count(), c.built ? 2 : 0);
        // A refusal returns a one-cell empty grid, not null, so a caller has to look at the count
        // or the log to notice it.
        if (!c.built) {
            EXPECT_EQ(grid->size, Vec3i(1, 1, 1));
        }
        EXPECT_EQ(log.Count(Engine::LogLevel::Warning), c.built ? 0u : 1u);
    }
}

TEST(ShipBlueprint, FromGridAndFromRows) {
    VoxelGrid g({2, 3, 1});
    g.Set({1, 2, 0}, VoxelType::SlaveCrew);
    g.Set({0, 1, 0}, VoxelType::Core);
    g.Set({1, 0, 0}, VoxelType::Shell);
    auto bp = ShipBlueprint::FromGrid(g, "Hulk");
    EXPECT_EQ(bp->Name, "Hulk");
    // Cells come out by x, then y, whatever order they were set in, and keep their grid
    // coordinates without recentring.
    EXPECT_EQ(CellOrder(*bp), (std::vector<Vec2i>{{0, 1}, {1, 0}, {1, 2}}));
    EXPECT_EQ(bp->TypeAt({1, 2}), VoxelType::SlaveCrew);

    for (auto rows : {std::initializer_list<std::string>{"W", "R"}, std::initializer_list<std::string>{"w", "r"}}) {
        auto r = ShipBlueprint::FromRows("Rows", rows);
        EXPECT_EQ(r->Count(), 2);
        EXPECT_EQ(r->TypeAt({0, 1}), VoxelType::Weapon);
        EXPECT_EQ(r->TypeAt({0, 0}), VoxelType::Core);
    }
    auto wide = ShipBlueprint::FromRows("Wide", {".c.", "HLS", "t e"});
    // The first row is y = 2 and the last y = 0. Dots and spaces leave gaps: 1 + 3 + 2 blocks.
    EXPECT_EQ(wide->Count(), 6);
    EXPECT_EQ(wide->TypeAt({1, 2}), VoxelType::Crew);
    EXPECT_EQ(wide->TypeAt({1, 1}), VoxelType::Shell);
    EXPECT_EQ(wide->TypeAt({0, 0}), VoxelType::Thruster);
    EXPECT_EQ(wide->TypeAt({2, 0}), VoxelType::Energy);
    EXPECT_EQ(wide->TypeAt({1, 0}), VoxelType::Empty);

    // H, L and S all mean Shell, and either letter case works. An unknown symbol gives Empty, so a
    // typing mistake in a drawing leaves a hole without an error.
    const std::pair<char, VoxelType> symbols[] = {
        {'C', VoxelType::Crew},   {'e', VoxelType::Energy}, {'H', VoxelType::Shell},    {'l', VoxelType::Shell},
        {'S', VoxelType::Shell},  {'r', VoxelType::Core},   {'T', VoxelType::Thruster}, {'w', VoxelType::Weapon},
        {'.', VoxelType::Empty},  {' ', VoxelType::Empty},  {'X', VoxelType::Empty},    {'\0', VoxelType::Empty},
    };
    for (auto [symbol, kind] : symbols) EXPECT_EQ(ShipBlueprint::TypeOfSymbol(symbol), kind) << symbol;
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
