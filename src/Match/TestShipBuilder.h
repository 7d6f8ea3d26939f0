#pragma once
// On the ship template: builds the ship's blocks once, before its first frame, from what the
// match handed it at spawn: the winner's carried grid, else the seat's design, else the
// sample ship.
#include <memory>

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::Core {

class TestShipBuilder : public Engine::Behaviour {
public:
    // Builds before the ship's other components start, so they all see its blocks.
    int ExecutionOrder() const override { return -1000; }

    Engine::Vec3 InitialVelocity() const { return initialVelocity; }
    void SetInitialVelocity(Engine::Vec3 velocity) { initialVelocity = velocity; }

    const VoxelSystem::ShipBlueprint* Blueprint() const { return blueprint.get(); }
    // Keeps a copy: later edits of the caller's design do not reach this ship.
    void SetBlueprint(const VoxelSystem::ShipBlueprint* design) { blueprint = design ? design->Clone() : nullptr; }

    const VoxelSystem::VoxelGrid* CarriedGrid() const { return carriedGrid.get(); }
    void SetCarriedGrid(std::unique_ptr<VoxelSystem::VoxelGrid> grid) { carriedGrid = std::move(grid); }

    // Width 7 plus the extra, height 6: a Shell box with one Crew, two Energy, one Weapon at
    // the nose, a Core at the tail and four Thrusters facing down.
    static std::unique_ptr<VoxelSystem::VoxelGrid> CreateSampleGrid(int extraWidth);

protected:
    void Start() override;

private:
    Engine::Vec3 initialVelocity{0.0f};
    std::unique_ptr<VoxelSystem::ShipBlueprint> blueprint;
    std::unique_ptr<VoxelSystem::VoxelGrid> carriedGrid;
};

}  // namespace Tessaron::Core
