/*
 * Stores a ship design as a list of typed cells in insertion order, with a hash index from cell to
 * list position for quick lookup. Edits keep the two in step and raise OnChanged only once both
 * agree, so a handler can read the design at once. Bounds and spans are worked out in 64 bits
 * because cells may lie anywhere in the int range. Conversion to a grid shifts the lowest corner
 * to the origin, while reading from a grid or from text rows keeps their coordinates without
 * centring.
 */
#include "VoxelSystem/ShipBlueprint.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Core/Log.h"

namespace Tessaron::VoxelSystem {

namespace {
int SaturateToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Plain division rounds towards zero, which would make the centre depend on the side of the origin
// a design lies on: -1 must give -1 here, not 0.
int64_t FloorHalf(int64_t sum) {
    // floor(sum / 2) for either sign.
    return sum >= 0 ? sum / 2 : -((-sum + 1) / 2);
}
}  // namespace

ShipBlueprint::ShipBlueprint() : Name("Unnamed") {}

ShipBlueprint::ShipBlueprint(std::string name) : Name(std::move(name)) {}

// The cell must not be present yet: a second entry would stay in the list with the index pointing
// past it. No event is raised, so callers do that themselves when needed.
void ShipBlueprint::Append(Vec2i cell, VoxelType type) {
    index_[cell] = cells_.size();
    cells_.emplace_back(cell, type);
}

void ShipBlueprint::ClearCells() {
    cells_.clear();
    index_.clear();
}

VoxelType ShipBlueprint::TypeAt(Vec2i cell) const {
    auto it = index_.find(cell);
    return it == index_.end() ? VoxelType::Empty : cells_[it->second].second;
}

// Painting Empty is a removal. A repaint keeps the cell's place in the list, and setting the type
// it already has returns false without an event.
bool ShipBlueprint::Set(Vec2i cell, VoxelType type) {
    if (type == VoxelType::Empty) return Remove(cell);
    if (!IsValidVoxelType(type)) return false;
    auto it = index_.find(cell);
    if (it != index_.end()) {
        if (cells_[it->second].second == type) return false;
        cells_[it->second].second = type;
    } else {
        Append(cell, type);
    }
    OnChanged.Raise();
    return true;
}

bool ShipBlueprint::Remove(Vec2i cell) {
    auto it = index_.find(cell);
    if (it == index_.end()) return false;
    const size_t at = it->second;
    index_.erase(it);
    cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(at));
    // Erasing moves the later entries down one place, so their stored positions must follow:
    // removing position 2 of 5 turns 3 and 4 into 2 and 3.
    for (size_t i = at; i < cells_.size(); ++i) index_[cells_[i].first] = i;
    OnChanged.Raise();
    return true;
}

void ShipBlueprint::Clear() {
    if (cells_.empty()) return;
    ClearCells();
    OnChanged.Raise();
}

int ShipBlueprint::CountOf(VoxelType type) const {
    return static_cast<int>(std::count_if(cells_.begin(), cells_.end(), [type](const Entry& e) { return e.second == type; }));
}

// With several matches the earliest in list order wins; without one, the output is set to (0, 0),
// so only the return value tells a miss from a block there.
bool ShipBlueprint::TryFind(VoxelType type, Vec2i& cell) const {
    for (const Entry& e : cells_) {
        if (e.second == type) {
            cell = e.first;
            return true;
        }
    }
    cell = Vec2i(0, 0);
    return false;
}

bool ShipBlueprint::TryGetBounds(Vec2i& min, Vec2i& max) const {
    if (cells_.empty()) {
        min = max = Vec2i(0, 0);
        return false;
    }
    min = max = cells_.front().first;
    for (const Entry& e : cells_) {
        min = glm::min(min, e.first);
        max = glm::max(max, e.first);
    }
    return true;
}

// Cells from -2147483648 to 2147483647 span 4294967296, which does not fit an int. Size checks
// should use this form, since Span cuts such a value down to 2147483647.
std::pair<int64_t, int64_t> ShipBlueprint::Span64() const {
    Vec2i min, max;
    if (!TryGetBounds(min, max)) return {0, 0};
    return {int64_t{max.x} - min.x + 1, int64_t{max.y} - min.y + 1};
}

Vec2i ShipBlueprint::Span() const {
    auto [w, h] = Span64();
    return {SaturateToInt(w), SaturateToInt(h)};
}

// Copies the name and cells in their order; handlers attached to this design's OnChanged are not
// carried over.
std::unique_ptr<ShipBlueprint> ShipBlueprint::Clone() const {
    auto copy = std::make_unique<ShipBlueprint>(Name);
    copy->cells_ = cells_;
    copy->index_ = index_;
    return copy;
}

// The event is raised even when the content is the same or the source is this very object.
void ShipBlueprint::CopyFrom(const ShipBlueprint& other) {
    // Copying onto itself must not empty the source it is about to read.
    if (&other != this) {
        Name = other.Name;
        cells_ = other.cells_;
        index_ = other.index_;
    }
    OnChanged.Raise();
}

// Names and list order are ignored. Cells are unique, so equal counts plus a match for each cell
// here rule out extras on the other side.
bool ShipBlueprint::ContentEquals(const ShipBlueprint* other) const {
    if (!other) return false;
    if (other->cells_.size() != cells_.size()) return false;
    for (const Entry& e : cells_)
        if (other->TypeAt(e.first) != e.second) return false;
    return true;
}

// Moves the middle of the bounds to the origin, with the spare cell of an even span on the
// positive side. Both 0..3 (sum 3, shift -1) and -2..1 (sum -1, shift +1) end at -1..2, and a
// second call then changes nothing.
void ShipBlueprint::Recenter() {
    Vec2i min, max;
    if (!TryGetBounds(min, max)) return;
    const int64_t sx = -FloorHalf(int64_t{min.x} + max.x);
    const int64_t sy = -FloorHalf(int64_t{min.y} + max.y);
    if (sx == 0 && sy == 0) return;
    // A design stretching across the whole int range cannot be moved without some cell
    // leaving it; such a design is refused everywhere anyway, so leave it as it is.
    const int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (max.x + sx > hi || min.x + sx < lo || max.y + sy > hi || min.y + sy < lo) {
        Engine::Log::Warning("Design \"" + Name + "\" is too large to recenter.");
        return;
    }
    // Each key changes, so the index is rebuilt from nothing. The explicit clear matters because a
    // moved-from vector is not guaranteed to be empty. List order survives.
    std::vector<Entry> pairs = std::move(cells_);
    ClearCells();
    for (const Entry& e : pairs)
        Append(Vec2i(static_cast<int>(e.first.x + sx), static_cast<int>(e.first.y + sy)), e.second);
    OnChanged.Raise();
}

// Never returns null: an empty or oversized design yields a blank 1 x 1 x 1 grid. The span check
// comes before the casts and the allocation, so a few far-apart cells cannot demand a huge grid.
std::unique_ptr<VoxelGrid> ShipBlueprint::ToGrid() const {
    Vec2i min, max;
    if (!TryGetBounds(min, max)) return std::make_unique<VoxelGrid>(Vec3i(1, 1, 1));
    auto [w, h] = Span64();
    if (w > MaxGridSpan || h > MaxGridSpan) {
        Engine::Log::Warning("Design \"" + Name + "\" spans " + std::to_string(w) + " x " + std::to_string(h) +
                             " cells, more than " + std::to_string(MaxGridSpan) + " per axis; no ship was built from it.");
        return std::make_unique<VoxelGrid>(Vec3i(1, 1, 1));
    }
    auto grid = std::make_unique<VoxelGrid>(Vec3i(static_cast<int>(w), static_cast<int>(h), 1));
    for (const Entry& e : cells_) {
        // With a lowest corner of (-3, -1), the design cell (0, 0) lands on (3, 1, 0).
        const Vec3i cell{static_cast<int>(int64_t{e.first.x} - min.x), static_cast<int>(int64_t{e.first.y} - min.y), 0};
        grid->Set(cell, e.second, VoxelGrid::DefaultThrusterFacing);
    }
    return grid;
}

// Reads only the z = 0 layer. Each cell is visited once, so Append can be used without a lookup;
// thruster facings are not kept.
std::unique_ptr<ShipBlueprint> ShipBlueprint::FromGrid(const VoxelGrid& grid, std::string name) {
    auto bp = std::make_unique<ShipBlueprint>(std::move(name));
    for (int x = 0; x < grid.size.x; ++x)
        for (int y = 0; y < grid.size.y; ++y) {
            VoxelType t = grid.TypeAt({x, y, 0});
            if (t != VoxelType::Empty) bp->Append({x, y}, t);
        }
    return bp;
}

std::unique_ptr<ShipBlueprint> ShipBlueprint::FromRows(std::string name, std::span<const std::string> rows) {
    auto bp = std::make_unique<ShipBlueprint>(std::move(name));
    const int count = static_cast<int>(rows.size());
    for (int i = 0; i < count; ++i) {
        const std::string& row = rows[static_cast<size_t>(i)];
        // Text runs from the top down while y grows upwards: of three rows, the first gets y = 2
        // and the last y = 0. Rows may differ in length.
        const int y = count - 1 - i;
        for (size_t x = 0; x < row.size(); ++x) {
            VoxelType t = TypeOfSymbol(row[x]);
            if (t != VoxelType::Empty) bp->Set({static_cast<int>(x), y}, t);
        }
    }
    return bp;
}

// The span only borrows the list's strings, which is enough because the rows are read before the
// call returns.
std::unique_ptr<ShipBlueprint> ShipBlueprint::FromRows(std::string name, std::initializer_list<std::string> rows) {
    return FromRows(std::move(name), std::span<const std::string>(rows.begin(), rows.size()));
}

// Letters count in either case, and H, L and S all mean Shell. Any other character is Empty, so it
// leaves a gap but still takes up its column.
VoxelType ShipBlueprint::TypeOfSymbol(char symbol) {
    if (symbol >= 'a' && symbol <= 'z') symbol = static_cast<char>(symbol - 'a' + 'A');
    switch (symbol) {
        case 'C': return VoxelType::Crew;
        case 'E': return VoxelType::Energy;
        case 'H':
        case 'L':
        case 'S': return VoxelType::Shell;
        case 'R': return VoxelType::Core;
        case 'T': return VoxelType::Thruster;
        case 'W': return VoxelType::Weapon;
        default: return VoxelType::Empty;
    }
}

}  // namespace Tessaron::VoxelSystem
