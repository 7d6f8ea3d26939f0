#pragma once
// The Shipyard's design editor for one custom design: painting and erasing with a brush,
// mirrored across the centre line, inside a square grid centred on (0, 0), refusing changes
// that would break the block cap or the credits. The design and report objects are the same
// for the editor's whole life; loads copy into them.
#include <string>

#include "Engine/Core/Event.h"
#include "VoxelSystem/BlueprintReport.h"
#include "VoxelSystem/ShipArchetype.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/ShipBudget.h"

namespace Tessaron::VoxelSystem {

class ShipAssembly {
public:
    inline static const std::string DefaultName = "Custom";

    // A missing budget is the default one.
    explicit ShipAssembly(const ShipBudget* budget = nullptr);
    explicit ShipAssembly(const ShipBudget& budget) : ShipAssembly(&budget) {}
    ShipAssembly(const ShipAssembly&) = delete;
    ShipAssembly& operator=(const ShipAssembly&) = delete;

    const ShipBlueprint& Blueprint() const { return blueprint_; }
    const BlueprintReport& Report() const { return report_; }
    const ShipBudget& Budget() const { return budget_; }
    const std::string& LastRefusal() const { return lastRefusal_; }

    int HalfSpan() const;
    int GridSpan() const { return 2 * HalfSpan() + 1; }
    bool InGrid(Vec2i cell) const;
    static Vec2i MirrorOf(Vec2i cell) { return {-cell.x, cell.y}; }

    // Takes the budget and re-checks; the design itself is left as it is, legal or not.
    void SetBudget(const ShipBudget* budget);
    void SetBudget(const ShipBudget& budget) { SetBudget(&budget); }
    // Paints Brush (and the mirror cell when mirrored); true when the design changed.
    bool Place(Vec2i cell);
    // Removes the block (and the mirror's) whatever it is; true when anything went.
    bool Erase(Vec2i cell);
    void Clear();
    // Copies the design in whole and centres it, even when it breaks the grid or budget.
    void Load(const ShipBlueprint& source);
    void Randomize(ShipArchetype archetype, int seed);
    void RandomizeVaried(bool anyClass, ShipArchetype archetype, int seed);
    void Rename(const std::string& name);

    VoxelType Brush = VoxelType::Shell;
    bool Mirror = true;

    Engine::Event<> OnChanged;
    Engine::Event<> OnRefused;

private:
    void Recheck();
    void Refuse(std::string text);

    ShipBlueprint blueprint_;
    BlueprintReport report_;
    ShipBudget budget_;
    std::string lastRefusal_;
};

}  // namespace Tessaron::VoxelSystem
