/*
 * Checks how ship designs are written to JSON and read back, and which documents the reader
 * refuses. Writing is strict about key order, cell order and colour text, while reading is lenient
 * about unknown kinds, missing coordinates and keys it does not use. A refused document gives
 * false and a null design, never an exception. Cells are applied in document order, so a later one
 * can replace or remove an earlier one, and the limit on the design's spread concerns what is left
 * at the end. Most tests read through the small helper Read, which turns a refusal into a null
 * pointer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "VoxelSystem/BlueprintJson.h"

namespace Tessaron::VoxelSystem {
namespace {

using nlohmann::ordered_json;

// The call to the reader finishes before the design is moved out, and on a refusal whatever it
// left in bp is dropped, so callers need only test the pointer.
std::unique_ptr<ShipBlueprint> Read(const std::string& text) {
    std::unique_ptr<ShipBlueprint> bp;
    return BlueprintJson::TryFromJson(text, bp) ? std::move(bp) : nullptr;
}

TEST(BlueprintJson, ColourStringsRoundHalvesToEven) {
    // The text is compared exactly, including the # and the upper-case hex digits, because it goes
    // into saved files. Rounding halves to even takes a channel of 229.5 to 230 but one of 76.5 to
    // 76. Empty has a colour too, so the lookup has an answer for each kind listed.
    const std::pair<VoxelType, const char*> colours[] = {
        {VoxelType::Shell, "#3D454F"},  {VoxelType::Crew, "#33CC59"},     {VoxelType::Energy, "#FACC1F"},
        {VoxelType::Weapon, "#E62626"}, {VoxelType::Thruster, "#8F29F2"}, {VoxelType::Core, "#1A61FF"},
        {VoxelType::SlaveCrew, "#299E42"}, {VoxelType::Empty, "#FF00FF"},
    };
    for (auto [kind, text] : colours) EXPECT_EQ(BlueprintJson::ColorString(kind), text) << VoxelTypeName(kind);
}

TEST(BlueprintJson, SavedUtcHasSevenFractionDigits) {
    using namespace std::chrono;
    const sys_days day = year{2025} / March / 14;
    const auto t = day + hours{9} + minutes{26} + seconds{53} + nanoseconds{589793238};
    // The cast brings the sum to the clock's own tick, since a time point does not convert to a
    // coarser one by itself. The fraction counts steps of 100 ns: 589793238 ns are 5897932 whole
    // steps, and the last 38 ns are lost.
    EXPECT_EQ(BlueprintJson::FormatUtc(time_point_cast<system_clock::duration>(t)), "2025-03-14T09:26:53.5897932Z");
    // A zero fraction still prints its seven digits, so the text has the same length for each of
    // these times.
    EXPECT_EQ(BlueprintJson::FormatUtc(system_clock::time_point{}), "1970-01-01T00:00:00.0000000Z");
    const std::regex pattern(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{7}Z)");
    EXPECT_TRUE(std::regex_match(BlueprintJson::FormatUtc(system_clock::now()), pattern));
}

TEST(BlueprintJson, WritesKeysInOrderAndCellsNoseFirst) {
    // The cells are set out of order on purpose, with the core last, so that the expected order
    // below can't come from insertion order alone.
    ShipBlueprint bp("Wasp");
    bp.Set({0, 2}, VoxelType::Weapon);
    bp.Set({-1, 0}, VoxelType::Shell);
    bp.Set({1, 0}, VoxelType::Shell);
    bp.Set({0, 0}, VoxelType::Core);
    const std::string text = BlueprintJson::ToJson(bp);
    EXPECT_NE(text.find('\n'), std::string::npos);  // pretty-printed

    // The ordered document type keeps the keys as they stand in the text. The library's default
    // type sorts them by name, and the check on their order would then prove nothing.
    const ordered_json doc = ordered_json::parse(text);
    std::vector<std::string> keys;
    for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "version", "width", "height", "voxels", "savedUtc", "cells"}));
    EXPECT_EQ(doc["name"], "Wasp");
    EXPECT_EQ(doc["version"], 1);
    // Width and height measure the extent, not the filled rows: x runs from -1 to 1 and y from 0
    // to 2, so both are 3 although row 1 is empty.
    EXPECT_EQ(doc["width"], 3);
    EXPECT_EQ(doc["height"], 3);
    EXPECT_EQ(doc["voxels"], 4);
    ASSERT_EQ(doc["cells"].size(), 4u);
    // Highest y first, and within a row from low x to high x.
    const int expected[][2] = {{0, 2}, {-1, 0}, {0, 0}, {1, 0}};
    for (size_t i = 0; i < 4; ++i) {
        const ordered_json& c = doc["cells"][i];
        std::vector<std::string> cellKeys;
        for (auto it = c.begin(); it != c.end(); ++it) cellKeys.push_back(it.key());
        EXPECT_EQ(cellKeys, (std::vector<std::string>{"x", "y", "type", "color"}));
        EXPECT_EQ(c["x"], expected[i][0]);
        EXPECT_EQ(c["y"], expected[i][1]);
    }
    EXPECT_EQ(doc["cells"][0]["type"], "Weapon");
    EXPECT_EQ(doc["cells"][0]["color"], "#E62626");
}

TEST(BlueprintJson, EmptyDesignRoundTrips) {
    ShipBlueprint bp("");
    const ordered_json doc = ordered_json::parse(BlueprintJson::ToJson(bp));
    EXPECT_EQ(doc["name"], "");
    EXPECT_EQ(doc["width"], 0);
    EXPECT_EQ(doc["height"], 0);
    EXPECT_EQ(doc["voxels"], 0);
    // In this library a null value also counts as empty, and the reader refuses null cells, so the
    // type has to be checked as well.
    EXPECT_TRUE(doc["cells"].is_array());
    EXPECT_TRUE(doc["cells"].empty());
    auto back = Read(doc.dump());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count(), 0);
    EXPECT_EQ(back->Name, "Unnamed");
}

TEST(BlueprintJson, RoundTripKeepsContentAndDropsSlaveCrew) {
    // The name holds quotes, which need escaping, and a two-byte UTF-8 character, which must come
    // back unchanged.
    ShipBlueprint bp("Round \"trip\" \xC3\xA9");
    const VoxelType kinds[] = {VoxelType::Shell,  VoxelType::Crew,     VoxelType::Energy,
                               VoxelType::Weapon, VoxelType::Thruster, VoxelType::Core};
    int i = 0;
    // Each kind gets its own x from -3 to 2 while y jumps about: (-3,-2), (-2,0), (-1,2), (0,-1),
    // (1,1), (2,-2). The file's order thus differs from the order of setting, and the designs must
    // still count as equal.
    for (VoxelType k : kinds) bp.Set({i - 3, (i * 7) % 5 - 2}, k), ++i;
    // A cell that was removed must leave no trace. If this one reached the file, the design would
    // spread far beyond what the reader accepts.
    bp.Set({INT32_MIN + 5, 0}, VoxelType::Shell);
    bp.Remove({INT32_MIN + 5, 0});
    auto back = Read(BlueprintJson::ToJson(bp));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Name, bp.Name);
    EXPECT_TRUE(back->ContentEquals(bp));

    // Slave crew is written with its type and colour but dropped on reading, so a design that
    // holds it does not come back whole: six of the seven cells remain.
    bp.Set({10, 10}, VoxelType::SlaveCrew);
    const std::string text = BlueprintJson::ToJson(bp);
    EXPECT_NE(text.find("\"SlaveCrew\""), std::string::npos);
    EXPECT_NE(text.find("#299E42"), std::string::npos);
    back = Read(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->TypeAt({10, 10}), VoxelType::Empty);
    EXPECT_EQ(back->Count(), 6);
}

TEST(BlueprintJson, WriterSurvivesANameThatIsNotUtf8) {
    // The bytes FF and FE never occur in UTF-8, and the JSON library throws on such text by
    // default when it writes. The writer must get round that; what becomes of the name is left
    // open here, and the cells must survive.
    ShipBlueprint bp("bad\xFF\xFEname");
    bp.Set({0, 0}, VoxelType::Core);
    std::string text;
    ASSERT_NO_THROW(text = BlueprintJson::ToJson(bp));
    auto back = Read(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Count(), 1);
}

TEST(BlueprintJson, ReadsKindNamesLegacyHullAndSkipsTheRest) {
    // Kind names match in any case and with spaces around them, and the two old hull names become
    // Shell. A string holding a number works as well, with or without a plus sign: "4" is Weapon
    // and "+5" is Thruster. An unknown name, a number out of range, a missing type or one that is
    // not a string costs just that cell, not the document.
    const std::string text = R"({"name":"Mixed","cells":[
        {"x":0,"y":0,"type":"shell"},
        {"x":1,"y":0,"type":"LIGHTHULL"},
        {"x":2,"y":0,"type":"Crew"},
        {"x":3,"y":0,"type":"SlaveCrew"},
        {"x":4,"y":0,"type":"Gizmo"},
        {"x":5,"y":0,"type":"7"},
        {"x":6,"y":0,"type":"  core  "},
        {"x":7,"y":0,"type":"4"},
        {"x":8,"y":0,"type":"+5"},
        {"x":9,"y":0,"type":"heavyhull"},
        {"x":10,"y":0},
        {"x":11,"y":0,"type":3},
        {"x":12,"y":0,"type":""},
        {"x":13,"y":0,"type":"-1"},
        {"x":14,"y":0,"type":"99999999999999999999"},
        {"x":15,"y":0,"type":null},
        {"x":16,"y":0,"type":"1.0"}
    ]})";
    auto bp = Read(text);
    ASSERT_TRUE(bp);
    EXPECT_EQ(bp->Name, "Mixed");
    const std::pair<int, VoxelType> expected[] = {
        {0, VoxelType::Shell}, {1, VoxelType::Shell},  {2, VoxelType::Crew},     {6, VoxelType::Core},
        {7, VoxelType::Weapon}, {8, VoxelType::Thruster}, {9, VoxelType::Shell},
    };
    // Seven of the seventeen cells are kept. The total shows that the skipped ones left nothing
    // behind, which the lookups below would not notice.
    EXPECT_EQ(bp->Count(), 7);
    for (auto [x, kind] : expected) EXPECT_EQ(bp->TypeAt({x, 0}), kind) << x;
}

TEST(BlueprintJson, LaterCellsOverrideAndEmptyRemoves) {
    // Read in order: (1,1) turns from Core to Weapon, (2,2) is set and then emptied, and "0" at
    // (3,3) means Empty and adds nothing. With the Shell that has no coordinates, two cells
    // remain.
    auto bp = Read(R"({"cells":[{"x":1,"y":1,"type":"Core"},{"x":2,"y":2,"type":"Crew"},
                                {"x":1,"y":1,"type":"Weapon"},{"x":2,"y":2,"type":"Empty"},
                                {"x":3,"y":3,"type":"0"},{"type":"Shell"}]})");
    ASSERT_TRUE(bp);
    EXPECT_EQ(bp->Name, "Unnamed");
    EXPECT_EQ(bp->Count(), 2);
    EXPECT_EQ(bp->TypeAt({1, 1}), VoxelType::Weapon);
    EXPECT_EQ(bp->TypeAt({0, 0}), VoxelType::Shell);  // missing coordinates read as 0
}

TEST(BlueprintJson, UnreadKeysAndDisagreeingCountsAreIgnored) {
    // Keys the reader does not use may hold values of the wrong type. They still have to parse:
    // 2.5e300 fits a double, whereas 1e999 would sink the document.
    auto bp = Read(R"({"name":"X","version":"seven","width":-4,"height":2.5e300,"voxels":[1,2],
                       "savedUtc":12,"extra":{"a":[1,2,3]},
                       "cells":[{"x":0,"y":0,"type":"Core","color":false,"z":"?"}]})");
    ASSERT_TRUE(bp);
    EXPECT_EQ(bp->Count(), 1);
}

// Documents the reader must refuse (false, no design) without throwing.
TEST(BlueprintJson, BadDocumentsGiveFalse) {
    // Brackets nested this deep could exhaust the stack of a parser that calls itself once per
    // level. Here they sit under a key the reader does not use, which must not matter.
    std::string deep = R"({"cells":[],"x":)";
    for (int i = 0; i < 100000; ++i) deep += '[';
    std::string deepArray(200000, '[');
    // The limit is 1024 cells along an axis. From -600 to 600 is 1201 and from 0 to 1024 is 1025,
    // one too many. The far pair spans 4294967296, which wraps to 0 in 32 bits and would pass as
    // small, so the span needs wider arithmetic.
    std::string bigSpread = R"({"cells":[{"x":-600,"y":0,"type":"Core"},{"x":600,"y":0,"type":"Crew"}]})";
    std::string farApart = R"({"cells":[{"x":-2147483648,"y":0,"type":"Core"},{"x":2147483647,"y":0,"type":"Crew"}]})";
    std::string tallSpread = R"({"cells":[{"x":0,"y":0,"type":"Core"},{"x":0,"y":1024,"type":"Crew"}]})";
    // Unlike a bad type, a bad coordinate sinks the whole document: fractions, strings, booleans
    // and values just past the 32-bit range such as 2147483648. The case with a zero byte gives
    // its length, 13, because a string built from the bare literal would stop at that byte and
    // lose the closing brace.
    const std::string cases[] = {
        "",
        "   \n\t ",
        "null",
        "42",
        "\"text\"",
        "[]",
        "{}",
        R"({"name":"a"})",
        R"({"cells":null})",
        R"({"cells":{}})",
        R"({"cells":"[]"})",
        R"({"cells":[{"x":0,"y":0,"type":"Core"})",  // breaks off
        R"({"cells":[{"x":0,"y":0,"type":"Core"}],})",
        R"({"cells":[{"x":0,"y":0,"type":"Core"}]} trailing)",
        R"({"cells":[{"x":0,"y":0,"type":"Core"}]}{})",
        R"({"cells":[{"x":NaN,"y":0,"type":"Core"}]})",
        R"({"cells":[{"x":Infinity,"y":0,"type":"Core"}]})",
        R"({"cells":[{"x":1e999,"y":0,"type":"Core"}]})",
        R"({"version":-1e999,"cells":[]})",  // overflowing numbers fail the parse, read or not
        R"({"cells":[{"x":1.5,"y":0,"type":"Core"}]})",
        R"({"cells":[{"x":"3","y":0,"type":"Core"}]})",
        R"({"cells":[{"x":true,"y":0,"type":"Core"}]})",
        R"({"cells":[{"x":2147483648,"y":0,"type":"Core"}]})",
        R"({"cells":[{"x":0,"y":-2147483649,"type":"Core"}]})",
        R"({"cells":[{"x":18446744073709551615,"y":0,"type":"Core"}]})",
        R"({"cells":[{"x":0,"y":99999999999999999999999,"type":"Core"}]})",
        R"({"cells":[{"x":[0],"y":0,"type":"Core"}]})",
        R"({"cells":[1,2,3]})",
        R"({"cells":[[{"x":0,"y":0,"type":"Core"}]]})",
        R"({"name":5,"cells":[]})",
        R"({"name":["a"],"cells":[]})",
        R"({"cells":[{"x":0,"y":0,"type":"Core"}] /* comment */})",
        R"({'cells':[]})",
        "{\"cells\":[],\"name\":\"\xFF\"}",  // not UTF-8
        std::string("{\"cells\":[]\0}", 13),
        deep,
        deepArray,
        bigSpread,
        farApart,
        tallSpread,
    };
    Engine::LogCapture log;
    for (const std::string& text : cases) {
        // The trace is cut short because two of the texts run to 100,000 characters or more.
        SCOPED_TRACE(text.substr(0, 80));
        // Starting with a design in hand shows that a refusal clears it, so a caller can't go on
        // with an old one by mistake. Likewise ok starts as true, so a reader that never sets it
        // fails the check.
        std::unique_ptr<ShipBlueprint> bp = std::make_unique<ShipBlueprint>("stale");
        bool ok = true;
        EXPECT_NO_THROW(ok = BlueprintJson::TryFromJson(text, bp));
        EXPECT_FALSE(ok);
        EXPECT_EQ(bp, nullptr);
    }
    // The oversized spreads say why they were refused.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 3u);
}

TEST(BlueprintJson, SpreadJustWithinTheLimitIsRead) {
    // From -512 to 511 is exactly 1024 cells, the widest spread allowed. The cell at 2000000 is
    // removed again before the end, so it must not count against the limit.
    auto bp = Read(R"({"cells":[{"x":-512,"y":0,"type":"Core"},{"x":511,"y":-5,"type":"Crew"},
                                {"x":2000000,"y":0,"type":"Crew"},{"x":2000000,"y":0,"type":"Empty"}]})");
    ASSERT_TRUE(bp);
    // Both ends count: 511 + 512 + 1 = 1024 across, and y from -5 to 0 makes 6.
    EXPECT_EQ(bp->Span(), Vec2i(1024, 6));
}

TEST(BlueprintJson, ManyRemovalsAndReAddsKeepTheDesignOrder) {
    std::string text = R"({"cells":[)";
    const int n = 20000;
    // Cell i lies at (i % 1000, i / 1000), which fills 20 rows of 1000 with no place used twice.
    for (int i = 0; i < n; ++i) text += R"({"x":)" + std::to_string(i % 1000) + R"(,"y":)" + std::to_string(i / 1000) + R"(,"type":"Shell"},)";
    // The last two are spared: i = 19998 and 19999, at (998,19) and (999,19).
    for (int i = 0; i < n - 2; ++i) text += R"({"x":)" + std::to_string(i % 1000) + R"(,"y":)" + std::to_string(i / 1000) + R"(,"type":"Empty"},)";
    // This entry also ends the list without a comma, as JSON allows none after the last element.
    text += R"({"x":0,"y":0,"type":"Core"}]})";
    auto bp = Read(text);
    ASSERT_TRUE(bp);
    ASSERT_EQ(bp->Count(), 3);
    // Survivors keep their order; a cell re-added after its removal goes to the end.
    EXPECT_EQ(bp->Cells()[0].first, Vec2i(998, 19));
    EXPECT_EQ(bp->Cells()[1].first, Vec2i(999, 19));
    EXPECT_EQ(bp->Cells()[2], (ShipBlueprint::Entry{{0, 0}, VoxelType::Core}));
}

TEST(BlueprintJson, NullCellsAreSkipped) {
    // A null cell is passed over, while a number in its place would have the document refused. A
    // null name or coordinate reads as if it were missing, so the core lands at x = 0.
    auto bp = Read(R"({"name":null,"cells":[null,{"x":null,"y":2,"type":"Core"}]})");
    ASSERT_TRUE(bp);
    EXPECT_EQ(bp->Name, "Unnamed");
    EXPECT_EQ(bp->TypeAt({0, 2}), VoxelType::Core);
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
