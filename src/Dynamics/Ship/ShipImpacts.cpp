/*
 * Turns hull contacts and newly raised shields of other ships into block damage on this ship.
 * OnCollisionEnter filters a contact, works out its point, direction and speed, decides between
 * ram and parry and hands over to HitNearest. Shields arrive through a static event subscribed to
 * in OnEnable; OnShieldRaised filters them and Slice cuts the cells on the rim. Both paths first
 * collect cells in cells_ and only then change the grid between BeginBatch and EndBatch, so no
 * scan reads a half-changed grid.
 */
#include "Dynamics/Ship/ShipImpacts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::Dynamics {

using namespace Engine;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelGrid;
using VoxelSystem::VoxelType;

Event<Vec3> ShipImpacts::OnAnySliced;

namespace {

TESSARON_BEFORE_SCENE(ShipImpacts::ResetStatics);

// Damage per hit block is this times the impact's scale (relative speed / ImpactSpeedScale).
constexpr float DamagePerScale = 4.0f;
// At relative speed 6 the scale is 1 and each hit block takes 4 damage.
constexpr float ImpactSpeedScale = 6.0f;
// A ram therefore deals 2 to 6 damage per block, reaching the top at speed 9.
constexpr float RamScaleMin = 0.5f, RamScaleMax = 1.5f;
// A parry deals 3 to 6 damage per block, so even a gentle touch on a raised shield hurts.
constexpr float ParryScaleMin = 0.75f, ParryScaleMax = 1.5f;

// The cut's flash.
const Color SliceFlashColour{0.5f, 1.0f, 1.0f, 1.0f};
constexpr float SliceFlashIntensity = 6.0f;
constexpr float SliceFlashSize = 2.4f;
constexpr float SliceFlashDuration = 0.25f;
constexpr float SliceFlashRing = 0.8f;
constexpr float SliceFlashRays = 0.8f;

Vec2 Planar(Vec3 v) { return Vec2(v.x, v.y); }

Vec3 CentreOfMass(const ShipVoxelBody& ship) {
    if (const RigidBody* body = ship.Body()) return body->WorldCenterOfMass();
    return ship.transform().Position();
}

// The direction of a spark: from the shield's centre out to the cell, in the plane.
Vec3 SparkDirection(Vec3 centre, Vec3 cellCentre) {
    const Vec3 offset(cellCentre.x - centre.x, cellCentre.y - centre.y, 0.0f);
    const float length = glm::length(offset);
    // A cell on the shield's centre has no direction; it becomes a zero vector here instead of
    // dividing by zero, and the next line turns that into straight up.
    const Vec3 direction = length < 1e-5f ? Vec3(0.0f) : offset / length;
    return glm::dot(direction, direction) <= 1e-6f ? Vec3(0.0f, 1.0f, 0.0f) : direction;
}

}  // namespace

// The event is static and would otherwise carry its subscribers over into the next scene.
void ShipImpacts::ResetStatics() { OnAnySliced.Clear(); }

// ----- lifecycle -----

void ShipImpacts::Awake() { ship_ = GetComponent<ShipVoxelBody>(); }

void ShipImpacts::OnEnable() {
    raisedToken_ = EnergyShield::OnAnyRaised.Subscribe([this](EnergyShield* shield) { OnShieldRaised(shield); }, this);
}

void ShipImpacts::OnDisable() { EnergyShield::OnAnyRaised.Unsubscribe(&raisedToken_); }

EnergyShield* ShipImpacts::OwnShield() {
    // Looked up again for as long as none is found, so a shield added after Awake is still picked
    // up.
    if (!shield_.Get()) shield_ = GetComponent<EnergyShield>();
    return shield_.Get();
}

// ----- rams and parries -----

void ShipImpacts::OnCollisionEnter(const Collision& collision) {
    ShipVoxelBody* ship = ship_.Get();
    if (!ship || ship->IsDestroyed() || !ship->Grid() || !ship->Body()) return;
    if (!collision.rigidbody || collision.contacts.empty()) return;
    ShipVoxelBody* other = collision.rigidbody->GetComponent<ShipVoxelBody>();
    if (!other || other == ship || other->IsDestroyed()) return;

    // The guard starts before any other test, so a soft touch still holds off the next one.
    const float now = Time::FixedTime();
    // The first contact with a ship inserts its time and passes. Contacts dropped by the guard do
    // not renew that time: with hits at 1.00, 1.10 and 1.30 s, the second is ignored and the third
    // counts, as 0.30 s have passed since the first.
    auto [entry, first] = lastHitBy_.try_emplace(other->InstanceId(), now);
    if (!first) {
        if (now - entry->second < RepeatSeconds) return;
        entry->second = now;
    }

    // Behind its own raised shield this ship takes nothing; the push and damage of the parry are
    // dealt by the other ship's component.
    if (const EnergyShield* own = OwnShield(); own && own->IsActive()) return;

    Vec2 sum(0.0f);
    for (const ContactPoint& c : collision.contacts) sum += Planar(c.point);
    // The mean of the contact points, laid into the plane at z = 0. The test for empty contacts
    // above keeps the divisor from being 0.
    const Vec3 point(sum / static_cast<float>(collision.contacts.size()), 0.0f);
    const float speed = glm::length(collision.relativeVelocity);

    const Vec3 otherCentre = other->Body() ? other->Body()->WorldCenterOfMass() : collision.rigidbody->WorldCenterOfMass();
    const Vec3 mine = CentreOfMass(*ship);
    // Points from the other ship to this one, so the parry push drives them apart.
    Vec3 direction(mine.x - otherCentre.x, mine.y - otherCentre.y, 0.0f);
    if (glm::dot(direction, direction) > 1e-6f) {
        direction = glm::normalize(direction);
    } else {
        // With the centres on top of each other, the reversed relative velocity stands in. If that
        // is zero too, the direction is zero and a parry gives no push.
        const Vec3 rv(collision.relativeVelocity.x, collision.relativeVelocity.y, 0.0f);
        direction = glm::dot(rv, rv) > 1e-12f ? -glm::normalize(rv) : Vec3(0.0f);
    }

    float scale = speed / ImpactSpeedScale;
    EnergyShield* otherShield = other->GetComponent<EnergyShield>();
    // A parry has no least speed, unlike the ram below.
    if (otherShield && otherShield->IsActive()) {
        ship->Body()->AddForce(direction * ParryPush, ForceMode::VelocityChange);
        otherShield->Absorb(point);
        scale = Mathf::Clamp(scale, ParryScaleMin, ParryScaleMax);
        ++parried_;
    } else {
        if (speed < MinImpactSpeed) return;
        scale = Mathf::Clamp(scale, RamScaleMin, RamScaleMax);
        ++rams_;
    }

    // At speed 7.5 a ram scales to 1.25 and deals 5 damage to one block; at 12 the scale of 2 is
    // held to 1.5 and two blocks take 6 each.
    HitNearest(point, speed >= TwoBlockSpeed ? 2 : 1, DamagePerScale * scale);
    if (ProjectilePool* pool = ProjectilePool::Instance()) pool->NotifyHit(point, direction);
}

void ShipImpacts::HitNearest(Vec3 point, int count, float damage) {
    ShipVoxelBody* ship = ship_.Get();
    const VoxelGrid* grid = ship ? ship->Grid() : nullptr;
    if (!grid) return;
    cells_.clear();
    // Each pass scans the whole grid for the nearest cell not yet chosen, which suits the one or
    // two blocks asked for here.
    for (int n = 0; n < count; ++n) {
        bool found = false;
        Vec3i best(0);
        float bestSqr = std::numeric_limits<float>::infinity();
        for (int x = 0; x < grid->size.x; ++x)
            for (int y = 0; y < grid->size.y; ++y)
                for (int z = 0; z < grid->size.z; ++z) {
                    const Vec3i cell(x, y, z);
                    const VoxelType type = grid->TypeAt(cell);
                    // The Core is passed over, so a ram never picks it as a target.
                    if (type == VoxelType::Empty || type == VoxelType::Core) continue;
                    if (std::find(cells_.begin(), cells_.end(), cell) != cells_.end()) continue;
                    const Vec3 d = ship->CellToWorld(cell) - point;
                    const float sqr = glm::dot(d, d);
                    // Strictly less, so of equally near cells the first in x, y, z order wins.
                    if (sqr < bestSqr) {
                        bestSqr = sqr;
                        best = cell;
                        found = true;
                    }
                }
        // Fewer blocks left than asked for: the ones found are still damaged.
        if (!found) break;
        cells_.push_back(best);
    }
    ship->BeginBatch();
    for (const Vec3i& cell : cells_) {
        // Damage to one cell can finish the ship. Only the loop ends then, so EndBatch still
        // closes the batch.
        if (ship->IsDestroyed()) break;
        ship->ApplyDamage(cell, damage, point);
    }
    ship->EndBatch();
}

// ----- the shield's cut -----

void ShipImpacts::OnShieldRaised(EnergyShield* shield) {
    ShipVoxelBody* ship = ship_.Get();
    if (!shield || !ship) return;
    const ShipVoxelBody* owner = shield->Ship();
    if (!owner || owner == ship || shield == OwnShield()) return;
    if (ship->IsDestroyed() || !ship->Grid()) return;
    // A raised shield of its own protects this ship from the cut. This test and the owner test
    // live here, so a direct call of Slice cuts regardless of them.
    if (const EnergyShield* own = OwnShield(); own && own->IsActive()) return;
    Slice(shield);
}

int ShipImpacts::Slice(EnergyShield* shield) {
    ShipVoxelBody* ship = ship_.Get();
    const VoxelGrid* grid = ship ? ship->Grid() : nullptr;
    if (!shield || !grid) return 0;

    const Vec2 centre = Planar(shield->transform().Position());
    const float r = shield->Radius();
    // A cheap test before the full scan: with radius 4, voxels of size 1 and a 10 by 6 grid, a
    // ship whose centre of mass is over 14.35 away is skipped.
    const float reach =
        r + RimHalfThickness + ship->VoxelSize() * static_cast<float>(std::max(grid->size.x, grid->size.y));
    if (glm::length(Planar(CentreOfMass(*ship)) - centre) > reach) return 0;

    cells_.clear();
    for (int x = 0; x < grid->size.x; ++x)
        for (int y = 0; y < grid->size.y; ++y)
            for (int z = 0; z < grid->size.z; ++z) {
                const Vec3i cell(x, y, z);
                if (grid->TypeAt(cell) == VoxelType::Empty) continue;
                const float distance = glm::length(Planar(ship->CellToWorld(cell)) - centre);
                // Keeps a ring, not a disc: at radius 4, cell centres from 3.65 to 4.35 away are
                // cut and those further in survive. Depth is ignored, so all layers at the same x
                // and y are judged alike.
                if (std::fabs(distance - r) <= RimHalfThickness) cells_.push_back(cell);
            }
    const int n = static_cast<int>(cells_.size());
    if (n == 0) return 0;

    const Vec3 centre3(centre, 0.0f);
    // Whole-number division makes the limit approximate: 40 cells give a step of 3 and 14 sparks,
    // while 23 cells give a step of 1 and 23 sparks.
    const int every = std::max(1, n / MaxSparks);
    for (int i = 0; i < n; i += every) {
        ProjectilePool* pool = ProjectilePool::Instance();
        if (!pool) break;
        const Vec3 p = ship->CellToWorld(cells_[static_cast<size_t>(i)]);
        pool->NotifyHit(p, SparkDirection(centre3, p));
    }

    // The middle of the list in scan order, which is a real cut cell but not necessarily the
    // middle of the arc.
    const Vec3 middle = ship->CellToWorld(cells_[static_cast<size_t>(n / 2)]);
    shield->Absorb(middle);
    BlastField::GetOrCreate()->ShowFlash(middle, SliceFlashColour, SliceFlashIntensity, SliceFlashSize,
                                         SliceFlashDuration, SliceFlashRing, SliceFlashRays, Vec3(0.0f), 0.0f);

    cellsSliced_ += n;
    OnAnySliced.Raise(middle);

    ship->BeginBatch();
    for (const Vec3i& cell : cells_) {
        if (ship->IsDestroyed()) break;
        ship->DestroyVoxel(cell, ship->CellToWorld(cell));
    }
    ship->EndBatch();
    return n;
}

}  // namespace Tessaron::Dynamics
