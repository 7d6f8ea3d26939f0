/*
 * Turns a design into JSON text and back. Writing sorts a copy of the cells, adds summary values
 * and a time stamp, and dumps the tree; reading checks the nesting, parses, then gathers the cells
 * into an ordered list before building the design. Version, width, height, voxels and savedUtc are
 * written but not read back: ReadDocument uses only name and cells, and measures the span itself.
 */
#include "VoxelSystem/BlueprintJson.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "Engine/Platform/Text.h"

#include "Engine/Core/Log.h"

namespace Tessaron::VoxelSystem {

namespace {

using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

// The deepest bracket nesting of the text, strings skipped. Run before parsing so that a
// hostile document cannot make the parser or the tree it builds go arbitrarily deep.
bool NestingWithin(std::string_view text, int limit) {
    // Only a count is kept, so mismatched or unclosed brackets can pass here and are left to the
    // parser. With a limit of 2, "[[1]]" passes and "[[[" stops at the third bracket.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is stepped over, so an escaped quote does not end
            // the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// A kind named by its enumeration name (any case, white space around it ignored) or by its
// decimal value; SlaveCrew is never read from a document.
bool TryParseKind(std::string_view raw, VoxelType& kind) {
    if (VoxelTypeDefaults::IsLegacyHullName(raw)) {
        kind = VoxelType::Shell;
        return true;
    }
    const std::string t = Engine::Text::Trim(raw);
    if (t.empty()) return false;
    for (int v = 0; v < VoxelTypeCount; ++v) {
        if (Engine::Text::EqualsIgnoreCaseAscii(t, VoxelTypeName(static_cast<VoxelType>(v)))) {
            kind = static_cast<VoxelType>(v);
            // A match by name ends the search even for SlaveCrew; kind is then already written, so
            // it has meaning only when the result is true.
            return kind != VoxelType::SlaveCrew;
        }
    }
    std::string_view digits = t;
    // from_chars accepts a minus sign but no plus, so a leading plus is removed. A lone "+" leaves
    // no digits and fails below.
    if (digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be consumed, so "3x" and "3.0" are refused.
    if (ec != std::errc{} || end != digits.data() + digits.size()) return false;
    if (value < 0 || value >= VoxelTypeCount) return false;
    kind = static_cast<VoxelType>(value);
    return kind != VoxelType::SlaveCrew;
}

// A coordinate: missing or null reads as 0; anything but an integer within 32 bits makes
// the document unreadable.
bool TryReadCoordinate(const Json& cell, const char* key, int& out) {
    out = 0;
    auto it = cell.find(key);
    if (it == cell.end() || it->is_null()) return true;
    // Unsigned is tested first because is_number_integer is also true for unsigned values, and one
    // above the signed 64-bit maximum would turn negative when read as signed. The range test
    // comes before the cast, so 4294967296 is refused rather than narrowed to 0.
    if (it->is_number_unsigned()) {
        const auto v = it->get<Json::number_unsigned_t>();
        if (v > static_cast<Json::number_unsigned_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(v);
        return true;
    }
    if (it->is_number_integer()) {
        const auto v = it->get<Json::number_integer_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

bool ReadDocument(const Json& doc, std::unique_ptr<ShipBlueprint>& blueprint) {
    if (!doc.is_object()) return false;
    auto cells = doc.find("cells");
    if (cells == doc.end() || !cells->is_array()) return false;

    std::string name;
    auto nameIt = doc.find("name");
    if (nameIt != doc.end() && !nameIt->is_null()) {
        if (!nameIt->is_string()) return false;
        name = nameIt->get<std::string>();
    }
    // Cells are gathered first and the design built once: a document may remove and re-add
    // cells many times over, and the design's own removal closes the gap in its order each
    // time, which a long hostile list would turn into quadratic work.
    std::vector<ShipBlueprint::Entry> order;  // Empty marks a removed place
    // Maps each occupied cell to its index in order; an entry exists exactly while that place is
    // not Empty.
    std::unordered_map<Vec2i, size_t, Engine::CellHash> at;
    for (const Json& cell : *cells) {
        if (cell.is_null()) continue;  // no cell, nothing to place
        if (!cell.is_object()) return false;
        int x = 0, y = 0;
        if (!TryReadCoordinate(cell, "x", x) || !TryReadCoordinate(cell, "y", y)) return false;
        // The coordinates were read first, so a bad one refuses the document even when the cell
        // has no usable type; a bad type alone only skips the cell.
        auto typeIt = cell.find("type");
        if (typeIt == cell.end() || !typeIt->is_string()) continue;
        VoxelType kind = VoxelType::Empty;
        if (!TryParseKind(typeIt->get_ref<const std::string&>(), kind)) continue;
        const Vec2i c{x, y};
        auto found = at.find(c);
        // Forgetting the index makes a later cell at the same position join the end of the list.
        // Cells A, B, A as Empty, then A again give the order B, A, whereas a plain repeat of A
        // changes its kind and keeps its first place.
        if (kind == VoxelType::Empty) {
            if (found != at.end()) {
                order[found->second].second = VoxelType::Empty;
                at.erase(found);
            }
        } else if (found != at.end()) {
            order[found->second].second = kind;
        } else {
            at.emplace(c, order.size());
            order.emplace_back(c, kind);
        }
    }
    auto bp = std::make_unique<ShipBlueprint>(name.empty() ? std::string("Unnamed") : name);
    for (const auto& [c, kind] : order)
        if (kind != VoxelType::Empty) bp->Set(c, kind);

    // Each coordinate was only held to the int range, so two cells can still lie billions apart;
    // the limit is applied before the caller receives the design.
    auto [w, h] = bp->Span64();
    if (w > ShipBlueprint::MaxGridSpan || h > ShipBlueprint::MaxGridSpan) {
        Engine::Log::Warning("Ship design \"" + bp->Name + "\" spans " + std::to_string(w) + " x " +
                             std::to_string(h) + " cells, more than " + std::to_string(ShipBlueprint::MaxGridSpan) +
                             " per axis; it was not read.");
        return false;
    }
    blueprint = std::move(bp);
    return true;
}

}  // namespace

std::string BlueprintJson::FormatUtc(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    using Ticks = duration<int64_t, std::ratio<1, 10000000>>;
    // Flooring rounds times before 1970 downwards too, which keeps the time of day and the
    // fraction from going negative. The fraction counts 100-nanosecond ticks from 0 to 9999999, so
    // half a second prints as 5000000.
    const auto ticks = floor<Ticks>(time);
    const auto day = floor<days>(ticks);
    const year_month_day ymd{day};
    const hh_mm_ss<Ticks> hms{ticks - day};
    const int64_t fraction = (ticks - floor<seconds>(ticks)).count();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%07lldZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()), static_cast<long long>(fraction));
    return buf;
}

std::string BlueprintJson::ColorString(VoxelType type) {
    const Color c = VoxelPalette::ColorOf(type);
    // At 229.5 the even neighbour is 230, printed as E6. The final clamp keeps each channel to two
    // hex digits, which the 8-byte buffer relies on.
    auto channel = [](float component) {
        const float scaled = component * 255.0f;  // in 32-bit floats: 0.9 x 255 lands on 229.5
        const int v = Engine::Mathf::RoundToIntHalfEven(Engine::Mathf::Clamp(scaled, 0.0f, 255.0f));
        return std::clamp(v, 0, 255);
    };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b));
    return buf;
}

std::string BlueprintJson::ToJson(const ShipBlueprint& blueprint) {
    return ToJson(blueprint, std::chrono::system_clock::now());
}

std::string BlueprintJson::ToJson(const ShipBlueprint& blueprint, std::chrono::system_clock::time_point savedAt) {
    // Sorting a copy leaves the design's own order untouched. Higher y comes first, then lower x:
    // (1,0), (0,1), (-1,0) is written as (0,1), (-1,0), (1,0).
    std::vector<ShipBlueprint::Entry> sorted(blueprint.begin(), blueprint.end());
    std::sort(sorted.begin(), sorted.end(), [](const ShipBlueprint::Entry& a, const ShipBlueprint::Entry& b) {
        if (a.first.y != b.first.y) return a.first.y > b.first.y;
        return a.first.x < b.first.x;
    });
    auto [w, h] = blueprint.Span64();

    OrderedJson cells = OrderedJson::array();
    for (const auto& [cell, kind] : sorted) {
        OrderedJson c;
        c["x"] = cell.x;
        c["y"] = cell.y;
        c["type"] = VoxelTypeName(kind);
        c["color"] = ColorString(kind);
        cells.push_back(std::move(c));
    }
    OrderedJson doc;
    doc["name"] = blueprint.Name;
    doc["version"] = Version;
    doc["width"] = w;
    doc["height"] = h;
    // The count must be taken before the array is moved into the document below.
    doc["voxels"] = cells.size();
    doc["savedUtc"] = FormatUtc(savedAt);
    doc["cells"] = std::move(cells);
    // A name is free text: bytes that are not UTF-8 are replaced rather than failing the save.
    return doc.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
}

bool BlueprintJson::TryFromJson(std::string_view text, std::unique_ptr<ShipBlueprint>& blueprint) {
    blueprint.reset();
    if (Engine::Text::Trim(text).empty()) return false;
    if (!NestingWithin(text, MaxNestingDepth)) return false;
    try {
        // Syntax errors come back as a discarded value instead of an exception; the catch covers
        // JSON errors thrown while the tree is read.
        const Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        if (doc.is_discarded()) return false;
        return ReadDocument(doc, blueprint);
    } catch (const Json::exception&) {
        blueprint.reset();
        return false;
    }
}

}  // namespace Tessaron::VoxelSystem
