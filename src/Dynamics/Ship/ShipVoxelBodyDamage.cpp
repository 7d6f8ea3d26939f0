// The damage model of the live ship: how shots, blasts, rams, the planet and the host's
// records take health from blocks, how a block at zero health becomes a loose cube, how losing
// a pressurized block vents the compartment and kills the crew beside it, how many changes are
// gathered into one batch, and how the ship dies and breaks apart.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Dynamics/Services/ShipAuthority.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "VoxelSystem/VoxelValidator.h"

namespace Tessaron::VoxelSystem {

using namespace Engine;

namespace {
// Offline, on the host, or on the client while it replays one of the host's records.
bool GateOpen() { return Dynamics::ShipAuthority::ShipsMayChange(); }

// A grid coordinate clamped into a range an int holds, then rounded as WorldToCell rounds.
int RoundCoordinate(float g) {
    constexpr float Limit = 1.0e9f;
    if (!(g > -Limit)) g = -Limit;  // NaN lands here too
    if (g > Limit) g = Limit;
    return static_cast<int>(Mathf::RoundHalfEven(g));
}
}  // namespace

// ----- damage -----

void ShipVoxelBody::ApplyDamage(Vec3i cell, float amount, Vec3 hitWorldPos) {
    if (!grid || !grid->InBounds(cell) || !GateOpen()) return;
    Voxel& block = grid->At(cell);
    if (block.type == VoxelType::Empty) return;

    const float oldHealth = block.health;
    const float newHealth = oldHealth - amount;
    block.health = newHealth;  // in place: no grid change, no grid event
    const float taken = std::min(amount, std::max(oldHealth, 0.0f));

    // A damaged hull block may fade out of the block mesh into the overlay.
    if (taken > 0.0f) NoteHullDamage(cell, oldHealth);

    if (taken > 0.0f && OnDamaged.HasSubscribers()) OnDamaged.Raise(taken, hitWorldPos);
    if (newHealth <= 0.0f) {
        DestroyVoxel(cell, hitWorldPos);
    } else if (taken > 0.0f && OnVoxelHealthChanged.HasSubscribers()) {
        OnVoxelHealthChanged.Raise(cell, newHealth, hitWorldPos);
    }
}

void ShipVoxelBody::ApplyBlast(Vec3i cell, float amount, float neighbourFraction, Vec3 hitWorldPos) {
    if (!grid) return;
    const float fraction = Mathf::Clamp01(neighbourFraction);
    BeginBatch();
    directCell = cell;
    directHitPoint = hitWorldPos;
    directPending = true;
    ApplyDamage(cell, amount, hitWorldPos);
    directPending = false;
    const float splash = fraction * amount;
    // The hit block's death may have killed the ship and emptied the grid: the splash then
    // finds nothing, which ApplyDamage already skips.
    if (splash > 0.0f)
        for (const Vec3i& d : VoxelDirections::All) ApplyDamage(cell + d, splash, hitWorldPos);
    EndBatch();
}

void ShipVoxelBody::ApplyDamageInSphere(Vec3 worldCenter, float radius, float amount, bool falloff, float coreResist,
                                        bool sparesCrew, bool sparesSystems) {
    if (!grid) return;
    const Vec3 g = transform().InverseTransformPoint(worldCenter) / voxelSize + GridCenterCells();
    const Vec3i centre(RoundCoordinate(g.x), RoundCoordinate(g.y), RoundCoordinate(g.z));
    const float reach = radius + voxelSize * 0.5f;
    const float reachSquared = reach * reach;
    const float resist = Mathf::Clamp01(coreResist);

    // Cells -(n + 1)..(n + 1) around the centre, n = radius in cells rounded up; only the part
    // of that box inside the grid can hold blocks, and walking just that part keeps the order.
    const double n = std::ceil(static_cast<double>(radius) / static_cast<double>(voxelSize));
    const double span = std::isfinite(n) ? std::max(n + 1.0, -1.0) : 1.0e9;
    auto rangeOf = [&](int c, int size, int& lo, int& hi) {
        lo = static_cast<int>(std::max(static_cast<double>(c) - span, 0.0));
        hi = static_cast<int>(std::min(static_cast<double>(c) + span, static_cast<double>(size - 1)));
    };
    int x0, x1, y0, y1, z0, z1;
    rangeOf(centre.x, grid->size.x, x0, x1);
    rangeOf(centre.y, grid->size.y, y0, y1);
    rangeOf(centre.z, grid->size.z, z0, z1);

    BeginBatch();
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            for (int z = z0; z <= z1; ++z) {
                const Vec3i cell(x, y, z);
                // Looked at when its turn comes: blocks destroyed earlier in this sphere, and
                // crew killed by their breaches, are gone by then.
                const VoxelType type = grid->TypeAt(cell);
                if (type == VoxelType::Empty) continue;
                const Vec3 p = CellToWorld(cell);
                const Vec3 offset = p - worldCenter;
                const float d2 = glm::dot(offset, offset);
                if (d2 > reachSquared) continue;
                float a = falloff ? amount * (1.0f - std::sqrt(d2) / reach) : amount;
                if (type == VoxelType::Core) {
                    a *= 1.0f - resist;
                } else if (type == VoxelType::Crew || type == VoxelType::SlaveCrew) {
                    if (sparesCrew) continue;
                } else if (type == VoxelType::Weapon || type == VoxelType::Thruster) {
                    if (sparesSystems) continue;
                }
                if (a > 0.0f) ApplyDamage(cell, a, worldCenter);
            }
        }
    }
    EndBatch();
}

// ----- destruction -----

void ShipVoxelBody::DestroyVoxel(Vec3i cell, Vec3 hitWorldPos) {
    if (!grid || !grid->InBounds(cell) || !GateOpen()) return;
    const Voxel block = grid->At(cell);
    if (block.type == VoxelType::Empty) return;

    const Vec3 p = CellToWorld(cell);
    const Vec3 v = body ? body->LinearVelocity() : Vec3(0.0f);
    const Vec3 w = body ? body->AngularVelocity() : Vec3(0.0f);
    const Vec3 com = body ? body->WorldCenterOfMass() : transform().Position();
    const bool pressurized = block.IsPressurized();
    // Taken before the removal: the block's own open faces say where the hull vents.
    const BreachInfo breach = pressurized ? ComputeBreach(cell, block, hitWorldPos) : BreachInfo{};

    BeginBatch();
    grid->Remove(cell);
    SpawnDebris(p, block.type, v, w, p - com, block.type == VoxelType::Energy ? EnergyLaunchScale : 1.0f, cell);

    lastDestroyWasDirect = directPending && cell == directCell;
    if (OnVoxelDestroyed.HasSubscribers()) OnVoxelDestroyed.Raise(cell, block);
    if (lastDestroyWasDirect && OnDirectHitDestroyed.HasSubscribers())
        OnDirectHitDestroyed.Raise(cell, block, directHitPoint);
    lastDestroyWasDirect = false;
    if (pressurized && OnDecompression.HasSubscribers()) OnDecompression.Raise(breach);

    // The crew this loss kills. Nested destructions push onto the tail of the same list and
    // take their entries off again before returning, so indices below the length stay ours.
    const size_t first = breachScratch.size();
    grid->CollectCrewBreaches(cell, block.type, BreachRules(), breachScratch);
    for (size_t i = first; i < breachScratch.size(); ++i) {
        // A listener may have emptied the grid (the ship died): DestroyVoxel skips the rest.
        DestroyVoxel(breachScratch[i], p);
    }
    breachScratch.resize(first);
    EndBatch();

    // The online client's copy dies only when the host's ship does, by the host's record: the
    // host weighs a hit's losses before the hit's severing while the client replays each loss on
    // its own, severing at once, so a core cut away by a blast would kill only the copy.
    if (!shipDestroyed && grid && !Dynamics::ShipAuthority::Replica() &&
        (grid->LivingCrewCount() == 0 ||
         (coreLossIsFatal && startedWithCore && VoxelValidator::CoreCount(*grid) == 0)))
        Die();
}

BreachInfo ShipVoxelBody::ComputeBreach(Vec3i cell, const Voxel& block, Vec3 hitWorldPos) const {
    const Vec3 h = transform().InverseTransformPoint(hitWorldPos);
    const Vec3 centre = CellToLocal(cell);
    FaceMask mask = block.exposedFaces & VoxelDirections::PlanarMask;
    if (mask == FaceMask::None) mask = VoxelDirections::PlanarMask;

    Vec3 normal(0.0f, 1.0f, 0.0f);
    float best = std::numeric_limits<float>::max();
    for (const Vec3i& d : VoxelDirections::All) {
        if (!HasAny(mask, VoxelDirections::ToMask(d))) continue;
        const Vec3 face = centre + Vec3(d) * (voxelSize * 0.5f);
        const Vec3 offset = face - h;
        const float distance = glm::dot(offset, offset);
        if (distance < best) {
            best = distance;
            normal = Vec3(d);
        }
    }
    BreachInfo info;
    info.cell = cell;
    info.localNormal = normal;
    info.worldPosition = transform().TransformPoint(centre + normal * (voxelSize * 0.5f));
    info.type = block.type;
    return info;
}

void ShipVoxelBody::SpawnDebris(Vec3 worldPos, VoxelType type, Vec3 linearVelocity, Vec3 angularVelocity,
                                Vec3 outward, float scatterScale, Vec3i cell) {
    if (OnVoxelPopped.HasSubscribers()) OnVoxelPopped.Raise(worldPos, type, ColorOf(type));
    Dynamics::DebrisPool* pool = debrisPool ? debrisPool.Get() : Dynamics::DebrisPool::Instance();
    if (!pool) return;
    Dynamics::DebrisPiece* piece = pool->Spawn(worldPos, transform().Rotation(), voxelSize, DebrisMaterialOf(type),
                                               linearVelocity, angularVelocity, outward, scatterScale, type, body);
    // Kept in build coordinates, so that scooping it back finds the old socket even after
    // grafts have grown the grid.
    if (piece && type == VoxelType::Energy) Dynamics::DebrisPool::TagOrigin(piece, this, cell - cellShift);
}

// ----- batches -----

void ShipVoxelBody::EndBatch() {
    --batchDepth;
    if (batchDepth > 0) return;
    batchDepth = 0;
    if (!dirtyInBatch) return;
    dirtyInBatch = false;
    FlushChanges();
}

void ShipVoxelBody::FlushChanges() {
    if (removedSinceCheck) {
        removedSinceCheck = false;
        if (severDisconnected) SeverDisconnected();
    }
    RefreshAfterChange();
}

// ----- death -----

void ShipVoxelBody::Kill() {
    if (!grid || shipDestroyed || !GateOpen()) return;
    Die();
}

void ShipVoxelBody::Die() {
    shipDestroyed = true;
    if (body && OnAnyShipDestroyed.HasSubscribers()) {
        const float radius = grid ? voxelSize * static_cast<float>(std::max(grid->size.x, grid->size.y)) * 0.5f : 1.0f;
        OnAnyShipDestroyed.Raise(this, body->WorldCenterOfMass(), body->LinearVelocity(), radius);
    }
    if (OnShipDestroyed.HasSubscribers()) OnShipDestroyed.Raise();
    if (breakApartOnDeath) {
        BreakApart();
        gameObject().SetActive(false);
    }
}

void ShipVoxelBody::BreakApart() {
    if (!grid) return;
    const Vec3 w = body ? body->AngularVelocity() : Vec3(0.0f);
    const Vec3 com = body ? body->WorldCenterOfMass() : transform().Position();
    cellScratch.clear();
    for (VoxelType type : SolidTypes)
        for (const Vec3i& c : grid->CellsOfType(type)) cellScratch.push_back(c);

    BeginBatch();
    Voxel removed;
    for (const Vec3i& cell : cellScratch) {
        const Vec3 p = CellToWorld(cell);
        if (!grid->Remove(cell, removed)) continue;
        const Vec3 v = body ? body->GetPointVelocity(p) : Vec3(0.0f);
        SpawnDebris(p, removed.type, v, w, p - com, deathScatter, cell);
    }
    EndBatch();
}

}  // namespace Tessaron::VoxelSystem
