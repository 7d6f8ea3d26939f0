#pragma once
// A ship design: a flat map from design cells to block kinds, kept in the order the cells
// were added, with +y as the nose and mirror symmetry about x = 0. Turned into a live grid
// with ToGrid.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "VoxelSystem/VoxelGrid.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::VoxelSystem {

class ShipBlueprint {
public:
    using Entry = std::pair<Vec2i, VoxelType>;
    using const_iterator = std::vector<Entry>::const_iterator;

    // The widest or tallest design that is turned into a grid; anything larger comes from a
    // damaged or hostile document and would only exhaust memory.
    static constexpr int64_t MaxGridSpan = 1024;

    ShipBlueprint();  // named "Unnamed"
    explicit ShipBlueprint(std::string name);
    ShipBlueprint(const ShipBlueprint&) = delete;  // copies go through Clone (no handlers)
    ShipBlueprint& operator=(const ShipBlueprint&) = delete;

    // The map in its order (insertion order; changing a cell's kind keeps its place).
    const std::vector<Entry>& Cells() const { return cells_; }
    int Count() const { return static_cast<int>(cells_.size()); }
    const_iterator begin() const { return cells_.begin(); }
    const_iterator end() const { return cells_.end(); }

    VoxelType TypeAt(Vec2i cell) const;
    // Empty removes. False (nothing raised) when the cell already holds `type`.
    bool Set(Vec2i cell, VoxelType type);
    bool Remove(Vec2i cell);
    void Clear();
    int CountOf(VoxelType type) const;
    // First cell of the kind in map order.
    bool TryFind(VoxelType type, Vec2i& cell) const;
    bool TryGetBounds(Vec2i& min, Vec2i& max) const;
    // (width, height); (0, 0) when empty. Saturates at the int range for absurd extents.
    Vec2i Span() const;
    // The same in 64 bits, never overflowing.
    std::pair<int64_t, int64_t> Span64() const;

    std::unique_ptr<ShipBlueprint> Clone() const;
    // Takes other's name and cells (in order), raises OnChanged once. Copying from itself
    // keeps its cells.
    void CopyFrom(const ShipBlueprint& other);
    // Same cells and kinds; names not compared. False for null.
    bool ContentEquals(const ShipBlueprint* other) const;
    bool ContentEquals(const ShipBlueprint& other) const { return ContentEquals(&other); }
    // Moves the bounding-box midpoint, rounded down, to (0, 0).
    void Recenter();
    // Design cell (x, y) becomes grid cell (x - minX, y - minY, 0); thrusters face (0, -1, 0).
    // An empty design, or one wider or taller than MaxGridSpan, gives an empty 1 x 1 x 1 grid.
    std::unique_ptr<VoxelGrid> ToGrid() const;

    // The occupied cells of the grid's z = 0 layer, uncentred, x-major then y.
    static std::unique_ptr<ShipBlueprint> FromGrid(const VoxelGrid& grid, std::string name);
    // Text rows: first row the nose, last row y = 0, column index x.
    static std::unique_ptr<ShipBlueprint> FromRows(std::string name, std::span<const std::string> rows);
    static std::unique_ptr<ShipBlueprint> FromRows(std::string name, std::initializer_list<std::string> rows);
    static VoxelType TypeOfSymbol(char symbol);

    std::string Name;
    Engine::Event<> OnChanged;

private:
    void Append(Vec2i cell, VoxelType type);
    void ClearCells();

    std::vector<Entry> cells_;
    std::unordered_map<Vec2i, size_t, Engine::CellHash> index_;  // lookups only
};

}  // namespace Tessaron::VoxelSystem
