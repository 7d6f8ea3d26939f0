// Grafting: a ship bolts scooped wreckage onto any empty cell beside its hull, including the
// ring of cells just outside its grid, in which case the grid grows on that side while every
// block stays exactly where it is in the world. Its own lost Energy blocks go back into their
// old sockets while those are still open.
#include <limits>

#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"

namespace Tessaron::VoxelSystem {

using namespace Engine;

namespace {
Vec3 ToVec3(Vec3i c) { return Vec3(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)); }

// One cell of growth on each side the cell sticks out of; never in z.
Vec3i PadLowFor(Vec3i cell) { return Vec3i(cell.x < 0 ? 1 : 0, cell.y < 0 ? 1 : 0, 0); }
Vec3i PadHighFor(Vec3i cell, Vec3i size) { return Vec3i(cell.x >= size.x ? 1 : 0, cell.y >= size.y ? 1 : 0, 0); }

bool TouchesHull(const VoxelGrid& grid, Vec3i cell) {
    for (const Vec3i& d : VoxelDirections::Planar)
        if (grid.TypeAt(cell + d) != VoxelType::Empty) return true;
    return false;
}
}  // namespace

// The ship flies nose first along +y: guns fire along +y and thrusters exhaust along -y, so
// nothing may block a muzzle or sit in an exhaust, and new guns and thrusters may only be
// placed where they can work.
bool ShipVoxelBody::CanGraftAt(VoxelType type, Vec3i cell) const {
    const VoxelType behind = grid->TypeAt(cell - ForwardCell);
    const VoxelType front = grid->TypeAt(cell + ForwardCell);
    if (behind == VoxelType::Weapon && type != VoxelType::Weapon) return false;  // only lengthens the gun
    if (front == VoxelType::Thruster && type != VoxelType::Thruster) return false;  // only lengthens the stack
    if (type == VoxelType::Weapon) return front == VoxelType::Empty || front == VoxelType::Weapon;
    if (type == VoxelType::Thruster) return behind == VoxelType::Empty || behind == VoxelType::Thruster;
    return true;
}

bool ShipVoxelBody::TryFindGraftCell(VoxelType type, Vec3 worldPoint, Vec3i& cell) const {
    cell = Vec3i(0, 0, 0);
    if (type == VoxelType::Empty || !grid) return false;
    const Vec3 g = transform().InverseTransformPoint(worldPoint) / voxelSize + GridCenterCells();

    float best = std::numeric_limits<float>::max();
    bool found = false;
    // Lower x, then lower y, first: of equally near cells the first one met stays.
    for (int x = -1; x <= grid->size.x; ++x) {
        for (int y = -1; y <= grid->size.y; ++y) {
            const Vec3i candidate(x, y, 0);
            if (grid->TypeAt(candidate) != VoxelType::Empty) continue;
            if (!TouchesHull(*grid, candidate) || !CanGraftAt(type, candidate)) continue;
            const float dx = static_cast<float>(x) - g.x;
            const float dy = static_cast<float>(y) - g.y;
            const float d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                cell = candidate;
                found = true;
            }
        }
    }
    return found;
}

bool ShipVoxelBody::IsOpenSocket(Vec3i cell) const {
    if (cell.z != 0 || cell.x < -1 || cell.y < -1 || cell.x > grid->size.x || cell.y > grid->size.y) return false;
    if (grid->TypeAt(cell) != VoxelType::Empty) return false;
    if (!TouchesHull(*grid, cell)) return false;
    return CanGraftAt(VoxelType::Energy, cell);
}

bool ShipVoxelBody::Graft(VoxelType type, Vec3 worldPoint, Vec3i& cell) {
    if (shipDestroyed || !TryFindGraftCell(type, worldPoint, cell)) {
        cell = Vec3i(0, 0, 0);
        return false;
    }
    GrowToHold(cell);
    // Through the grid's change event the block gets its collider and, outside a batch, the
    // ship's mass and mesh follow at once.
    grid->Set(cell, type, VoxelGrid::DefaultThrusterFacing);
    ++graftedCount;
    if (OnVoxelGrafted.HasSubscribers()) OnVoxelGrafted.Raise(cell, type);
    return true;
}

bool ShipVoxelBody::ReattachEnergy(Vec3i socket, bool hasSocket, Vec3 worldPoint, Vec3i& cell) {
    cell = Vec3i(0, 0, 0);
    if (shipDestroyed || !grid) return false;
    // The socket is kept in build cells; growth since then has moved every block by CellShift.
    const Vec3i current = socket + cellShift;
    if (hasSocket && IsOpenSocket(current)) {
        cell = current;
    } else if (!TryFindGraftCell(VoxelType::Energy, worldPoint, cell)) {
        return false;
    }
    GrowToHold(cell);
    grid->Set(cell, VoxelType::Energy, VoxelGrid::DefaultThrusterFacing);
    ++energyReattached;
    if (OnVoxelGrafted.HasSubscribers()) OnVoxelGrafted.Raise(cell, VoxelType::Energy);
    return true;
}

bool ShipVoxelBody::GraftAt(VoxelType type, Vec3i cell) {
    if (shipDestroyed || !grid || type == VoxelType::Empty || cell.z != 0) return false;
    if (cell.x < -1 || cell.y < -1 || cell.x > grid->size.x || cell.y > grid->size.y) return false;
    if (grid->InBounds(cell) && grid->TypeAt(cell) != VoxelType::Empty) return false;
    GrowToHold(cell);
    grid->Set(cell, type, VoxelGrid::DefaultThrusterFacing);
    if (type == VoxelType::Energy)
        ++energyReattached;
    else
        ++graftedCount;
    if (OnVoxelGrafted.HasSubscribers()) OnVoxelGrafted.Raise(cell, type);
    return true;
}

void ShipVoxelBody::GrowToHold(Vec3i& cell) {
    const Vec3i padLow = PadLowFor(cell);
    const Vec3i padHigh = PadHighFor(cell, grid->size);
    if (padLow == Vec3i(0, 0, 0) && padHigh == Vec3i(0, 0, 0)) return;
    ExpandGrid(padLow, padHigh);
    cell += padLow;
}

void ShipVoxelBody::ExpandGrid(Vec3i padLow, Vec3i padHigh) {
    const Vec3 before = GridCenterCells();

    StopListening();
    grid = grid->Expanded(padLow, padHigh);
    gridToken = grid->OnVoxelChanged.Subscribe([this](Vec3i cell, Voxel v) { HandleVoxelChanged(cell, v); }, this);
    cellShift += padLow;

    // The object's origin is always the grid's centre, and that centre has moved inside the
    // grid: move the object by the old local place of the block that was at cell zero minus
    // its new one, so that no block moves in the world.
    const Vec3 after = GridCenterCells();
    const Vec3 local = (Vec3(0.0f) - before) * voxelSize - (ToVec3(padLow) - after) * voxelSize;
    const Vec3 scaled = local * transform().LossyScale();
    if (body) {
        const Quat rotation = body->Rotation();
        Dynamics::RigidbodyTeleport::Teleport(body, body->Position() + rotation * scaled, rotation);
        transform().SetPosition(body->Position());
    } else {
        transform().SetPosition(transform().Position() + transform().Rotation() * scaled);
    }

    // Every collider's centre is measured from the grid's centre.
    ClearColliders();
    LayLattice();
    for (VoxelType t : SolidTypes)
        for (const Vec3i& c : grid->CellsOfType(t)) AddCollider(c);

    RefreshAfterChange();
}

}  // namespace Tessaron::VoxelSystem
