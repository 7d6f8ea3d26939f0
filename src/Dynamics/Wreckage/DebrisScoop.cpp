/*
 * Runs the scoop step in two passes. The first asks physics for the colliders around the hull and,
 * for each cube that passes the filters, either takes it or applies a short-range pull; the second
 * walks the pool's active list for the long-range pulls, which reach across the arena's wrapped
 * edges. Both passes end in ApplyPull, and both depend on WeakestShip, whose answer is cached in
 * file-level state shared by the scoops. A take removes the cube from the pool first, then changes
 * the hull or the power, then raises the events; the two Replay overloads follow the same order
 * without the checks.
 */
#include "Dynamics/Wreckage/DebrisScoop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Services/ShipAuthority.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Wreckage/DebrisPiece.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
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

Event<ShipVoxelBody*, VoxelType, Vec3> DebrisScoop::OnAnyScooped;

namespace {
// Raw pointers, so OnDisable must remove a scoop before it goes away; WeakestShip and
// OtherPullerNearer dereference every entry without a null check.
std::vector<DebrisScoop*> g_active;
// Scratch space shared by the scoops: each query overwrites it, so its entries mean something only
// within the step that filled them.
std::array<Collider*, DebrisScoop::ResultBufferSize> g_results{};

// The weakest ship is shared by every scoop and worked out once per fixed step.
Handle<DebrisScoop> g_weakest;
// Tells a cached answer of "no ship is clearly weakest" from a cached handle whose scoop has since
// gone; the first is returned as null, the second forces a new count.
bool g_hasWeakest = false;
// The fixed time the cache was filled at; a negative value matches no step and so marks the cache
// as stale.
float g_weakestTime = -1.0f;

void ResetDebrisScoop() {
    DebrisScoop::OnAnyScooped.Clear();
    g_active.clear();
    g_results.fill(nullptr);
    g_weakest = Handle<DebrisScoop>();
    g_hasWeakest = false;
    g_weakestTime = -1.0f;
}
TESSARON_BEFORE_SCENE(ResetDebrisScoop);

// Needed whenever the set of enabled scoops changes, since the cached answer would otherwise stand
// until the next fixed step.
void ForgetWeakest() { g_weakestTime = -1.0f; }

// The body test matters as much as the others: CentreOf dereferences the body, so callers check
// this first.
bool Flying(const ShipVoxelBody* ship) { return ship && !ship->IsDestroyed() && ship->Body(); }

Vec3 CentreOf(const ShipVoxelBody& ship) { return ship.Body()->WorldCenterOfMass(); }
}  // namespace

// ----- tables -----

bool DebrisScoop::IsScoopable(VoxelType type) {
    switch (type) {
        case VoxelType::Crew:
        case VoxelType::Energy:
        case VoxelType::Weapon:
        case VoxelType::Thruster:
        case VoxelType::Core:
        case VoxelType::SlaveCrew: return true;
        default: return false;
    }
}

VoxelType DebrisScoop::GraftTypeFor(VoxelType type) {
    switch (type) {
        case VoxelType::Crew:
        case VoxelType::SlaveCrew: return VoxelType::SlaveCrew;
        case VoxelType::Weapon: return VoxelType::Weapon;
        case VoxelType::Thruster: return VoxelType::Thruster;
        case VoxelType::Core: return VoxelType::Core;
        default: return VoxelType::Empty;
    }
}

float DebrisScoop::PullAt(float distance, float range, float acceleration) {
    if (range <= 0.0f || distance >= range) return 0.0f;
    // Falls off in a straight line: at distance 4.5 with range 9 and acceleration 18 the result is
    // (1 - 0.5) x 18 = 9. A negative distance clamps to 0 and gives the full acceleration, which
    // ApplyPull relies on for cubes inside the hull circle.
    return (1.0f - Mathf::Clamp01(distance / range)) * acceleration;
}

void DebrisScoop::SetPull(float range, float acceleration) {
    pullRange = std::max(0.0f, range);
    pullAcceleration = std::max(0.0f, acceleration);
}

// ----- lifecycle -----

const std::vector<DebrisScoop*>& DebrisScoop::Active() { return g_active; }

void DebrisScoop::Awake() {
    ship_ = GetComponent<ShipVoxelBody>();
    power_ = GetComponent<ShipPower>();
    const int layer = Layers::NameToLayer(debrisLayerName);
    // With an unknown layer name the query covers all layers. Takes still work, because
    // FixedUpdate drops bodies the pool does not know, but other colliders then compete for the
    // places in the result buffer.
    debrisMask_ = layer < 0 ? Physics::AllLayers : (1u << static_cast<unsigned>(layer));
}

void DebrisScoop::OnEnable() {
    if (ShipVoxelBody* ship = ship_.Get()) {
        rebuiltToken_ = ship->OnGridRebuilt.Subscribe([this] { RecomputeShape(); }, this);
        // The grid may already stand when the scoop is enabled, and then no rebuild event need
        // follow, so the shape is worked out at once.
        if (ship->Grid()) RecomputeShape();
    }
    g_active.push_back(this);
    ForgetWeakest();
}

void DebrisScoop::OnDisable() {
    std::erase(g_active, this);
    ForgetWeakest();
    pullingCount_ = 0;
    if (ShipVoxelBody* ship = ship_.Get()) ship->OnGridRebuilt.Unsubscribe(&rebuiltToken_);
    rebuiltToken_ = 0;
}

// Runs at enable and after each grid rebuild, so the radius and the lost-guns flag follow the
// hull. Without a grid the last values stay.
void DebrisScoop::RecomputeShape() {
    const ShipVoxelBody* ship = ship_.Get();
    const VoxelGrid* grid = ship ? ship->Grid() : nullptr;
    if (!grid) return;
    const float size = ship->VoxelSize();
    const float sx = static_cast<float>(grid->size.x);
    const float sy = static_cast<float>(grid->size.y);
    // Half the grid's diagonal in x and y plus a margin of one cell more than the longest reach. A
    // 6 by 8 grid of size 1 with a reach of 2 gives 5 + 3 = 8. ApplyPull subtracts the same margin
    // again, so the two formulas must change together.
    boundingRadius_ = size * (std::sqrt(sx * sx + sy * sy) / 2.0f) + size * static_cast<float>(MaxReach() + 1);
    hasLostGuns_ = static_cast<int>(grid->CellsOfType(VoxelType::Weapon).size()) < ship->StartingWeaponCount();
}

// ----- who needs what -----

bool DebrisScoop::HasCore() const {
    const ShipPower* power = power_.Get();
    return power && power->HasCore();
}

bool DebrisScoop::IsLowOnEnergy() const {
    const ShipPower* power = power_.Get();
    // A ship without a Core is never low: CanUse would refuse it the Energy cube anyway.
    return lowEnergyThreshold >= 0 && power && power->HasCore() && power->EffectiveEnergy() <= lowEnergyThreshold;
}

DebrisScoop* DebrisScoop::WeakestShip() {
    const float now = Time::FixedTime();
    // An exact comparison is enough, since the stored value is the clock reading of the same step.
    if (g_weakestTime == now) {
        if (!g_hasWeakest) return nullptr;
        DebrisScoop* cached = g_weakest.Get();
        // If the cached ship was destroyed during the step, control falls through to a fresh count
        // instead of returning a dead ship.
        if (cached && cached->ship_.Get() && !cached->ship_->IsDestroyed()) return cached;
    }
    int counted = 0;
    float lowest = std::numeric_limits<float>::infinity();
    float second = std::numeric_limits<float>::infinity();
    DebrisScoop* best = nullptr;
    for (DebrisScoop* scoop : g_active) {
        const ShipVoxelBody* ship = scoop->ship_.Get();
        if (!ship || ship->IsDestroyed() || !ship->Grid()) continue;
        ++counted;
        const float condition = ship->ConditionLeft();
        if (condition < lowest) {
            // The former lowest becomes the runner-up. Conditions 0.50, 0.90 and 0.47 end with
            // lowest 0.47 and second 0.50; the gap of 0.03 is under the margin, so no ship counts
            // as weakest.
            second = lowest;
            lowest = condition;
            best = scoop;
        } else if (condition < second) {
            second = condition;
        }
    }
    // The count guards the subtraction: with one ship `second` is still infinite and the gap would
    // pass the margin. Two ships in equal condition have a gap of 0, so neither is chosen.
    DebrisScoop* result = counted >= 2 && second - lowest >= WeakerMargin ? best : nullptr;
    g_weakest = result;
    g_hasWeakest = result != nullptr;
    g_weakestTime = now;
    return result;
}

DebrisScoop* DebrisScoop::EnergyTaker() {
    DebrisScoop* weakest = WeakestShip();
    if (!weakest || weakest->weakestEnergyPullRange <= 0.0f || weakest->weakestEnergyPullAcceleration <= 0.0f)
        return nullptr;
    return weakest->HasCore() ? weakest : nullptr;
}

bool DebrisScoop::PullsCube(VoxelType type, VoxelType graft) const {
    if (type == VoxelType::Energy) {
        // While there is an energy taker it alone pulls Energy; even a ship low on energy gets
        // false here.
        if (const DebrisScoop* taker = EnergyTaker()) return taker == this;
        if (IsLowOnEnergy()) return true;
    } else if (type == VoxelType::Weapon) {
        if (hasLostGuns_) return true;
    }
    const ShipVoxelBody* ship = ship_.Get();
    const bool crippled = ship && ship->IsCrippled();
    // Past the special cases for Energy and Weapon, only a crippled ship or the clearly weakest
    // one pulls anything.
    if (!crippled && !IsWeakest()) return false;
    if (type == VoxelType::Energy) return HasCore();
    // A ship that has a Core does not draw a second one, matching the refusal in CanUse; otherwise
    // the cube would be dragged to a hull that cannot take it.
    return !(graft == VoxelType::Core && HasCore());
}

// ----- the step -----

Vec3 DebrisScoop::Centre() const {
    const ShipVoxelBody* ship = ship_.Get();
    if (ship && ship->Body()) return CentreOf(*ship);
    return transform().Position();
}

// Own energy has its own, shorter wait: it is shed by the ship's own body like any of its
// blocks, but a ship must get its fuel back sooner than it may re-take its own wreckage.
bool DebrisScoop::PassesAgeGates(const DebrisPiece& piece, float now, bool ownEnergy) const {
    const float age = now - piece.spawnTime;
    if (age < armDelay) return false;
    // Returns before the source test below, which would otherwise impose the longer wait. With the
    // defaults, at an age of 2 s the ship's own Energy passes, while another block its body shed
    // waits until 3 s.
    if (ownEnergy) return age >= ownEnergyDelay;
    const ShipVoxelBody* ship = ship_.Get();
    const RigidBody* own = ship ? ship->Body() : nullptr;
    if (own && piece.source.Get() == own && age < ownDebrisDelay) return false;
    return true;
}

bool DebrisScoop::TouchesHull(Vec3 position, bool extended) const {
    const ShipVoxelBody* ship = ship_.Get();
    const VoxelGrid* grid = ship ? ship->Grid() : nullptr;
    if (!grid) return false;
    Vec3i cell;
    ship->WorldToCell(position, cell);
    // Uses the larger of the two reaches, so a small crippledReachCells can never shorten the
    // normal one.
    const int reach = extended || ship->IsCrippled() ? MaxReach() : reachCells;
    // Scans a square around the cube's cell in the single layer z = 0: 9 cells at reach 1, 25 at
    // reach 2. One solid cell is enough.
    for (int dx = -reach; dx <= reach; ++dx)
        for (int dy = -reach; dy <= reach; ++dy)
            if (VoxelSystem::IsSolid(grid->TypeAt(Vec3i(cell.x + dx, cell.y + dy, 0)))) return true;
    return false;
}

bool DebrisScoop::CanUse(VoxelType type, VoxelType graft, Vec3 position) const {
    if (type == VoxelType::Energy) return HasCore();
    if (graft == VoxelType::Core && HasCore()) return false;
    Vec3i cell;
    const ShipVoxelBody* ship = ship_.Get();
    // Only asks whether a cell exists and drops the result; Graft reports its own cell when the
    // take happens.
    return ship && ship->TryFindGraftCell(graft, position, cell);
}

void DebrisScoop::FixedUpdate() {
    const bool replica = ShipAuthority::Replica();
    DebrisPool* pool = DebrisPool::Instance();
    ShipVoxelBody* ship = ship_.Get();
    if (!pool || pool->ScoopableCount() <= 0 || !ship || !ship->Grid() || ship->IsDestroyed()) return;

    const Vec3 centre = Centre();
    const bool low = IsLowOnEnergy();
    // Must carry the same boost as ApplyPull, or cubes at the edge of the pull would be missed.
    // The default range of 9 becomes 9.9, and 19.8 when low on energy.
    const float reachOut = AttractionBoost * std::max(pullRange, low ? lowEnergyPullRange : 0.0f);
    const int found = Physics::OverlapSphere(centre, boundingRadius_ + reachOut, debrisMask_, g_results);
    pullingCount_ = 0;
    const float now = Time::FixedTime();

    for (int i = 0; i < found; ++i) {
        Collider* collider = g_results[static_cast<size_t>(i)];
        RigidBody* body = collider ? collider->AttachedRigidBody() : nullptr;
        DebrisPiece* piece = nullptr;
        if (!body || !pool->TryGetPiece(body, piece) || !piece) continue;
        // A positive popTime marks a lit cube, which is neither taken nor pulled.
        if (!piece->live || !IsScoopable(piece->type) || piece->popTime > 0.0f) continue;

        const VoxelType type = piece->type;
        bool ownEnergy = false;
        if (type == VoxelType::Energy) {
            const ShipVoxelBody* owner = piece->LiveOwner();
            if (owner && owner != ship) continue;  // another living ship's energy is not ours
            // `ship` is not null here, so a cube without a living owner counts as loose, not as
            // own.
            ownEnergy = owner == ship;
        }
        if (!PassesAgeGates(*piece, now, ownEnergy)) continue;

        const Vec3 position = body->Position();
        const VoxelType graft = GraftTypeFor(type);
        const bool extended = type == VoxelType::Energy && (ownEnergy || low || TakesLooseEnergy());

        if (TouchesHull(position, extended)) {
            // The client waits for the host's word; the cube stays where it is meanwhile.
            if (replica || !CanUse(type, graft, position)) continue;
            // The socket is copied out before Collect, because the piece then belongs to the pool
            // again and may be handed out for another cube.
            const bool hasSocket = ownEnergy && piece->hasSocket;
            const Vec3i socket = piece->originSocket;
            pool->Collect(piece);
            if (type == VoxelType::Energy) {
                ++energyScooped_;
                TakeEnergy(ownEnergy, socket, hasSocket, position);
            } else {
                GraftBlock(graft, position);
            }
            RaiseScooped(type, position);
            // A listener may have taken the ship or this scoop out of play.
            ship = ship_.Get();
            if (!ship || ship->IsDestroyed() || !ship->Grid() || !IsActiveAndEnabled()) return;
            continue;
        }
        // Own Energy is left to the recall below, so it does not get both pulls in one step.
        if (!ownEnergy) Pull(*body, type, graft, centre);
    }

    // This call skips Energy with a living owner and the recall below accepts only this ship's
    // own, so no cube is pulled by both.
    if (TakesLooseEnergy())
        PullFromAfar(VoxelType::Energy, weakestEnergyPullRange, weakestEnergyPullAcceleration, false, false, centre,
                     now);
    if (HasCore() && pool->EnergyCount() > 0) {
        float range = ownEnergyPullRange;
        float acceleration = ownEnergyPullAcceleration;
        // Taking the maximum means need can only strengthen the recall: with the defaults the
        // range goes from 18 to 50 and the acceleration from 34 to 55.
        if (low || IsWeakest()) {
            range = std::max(range, weakestEnergyPullRange);
            acceleration = std::max(acceleration, weakestEnergyPullAcceleration);
        }
        PullFromAfar(VoxelType::Energy, range, acceleration, false, true, centre, now);
    }
    if (weaponPullRange > 0.0f && PullsCube(VoxelType::Weapon, VoxelType::Weapon))
        PullFromAfar(VoxelType::Weapon, weaponPullRange, weaponPullAcceleration, true, false, centre, now);
    if (weakestDriftRange > 0.0f && weakestDriftAcceleration > 0.0f && IsWeakest()) {
        // Weapon is among these kinds too, so for the weakest ship the drift adds to the weapon
        // pull above on cubes within range of both.
        for (VoxelType kind : DriftKinds) {
            if (kind == VoxelType::Core && HasCore()) continue;
            PullFromAfar(kind, weakestDriftRange, weakestDriftAcceleration, false, false, centre, now);
        }
    }
}

// ----- takes -----

void DebrisScoop::TakeEnergy(bool ownEnergy, Vec3i socket, bool hasSocket, Vec3 position) {
    ShipVoxelBody* ship = ship_.Get();
    ShipPower* power = power_.Get();
    if (ownEnergy && ship) {
        Vec3i cell;
        // Own Energy goes back on the hull as a block if it can; the early return keeps it from
        // being absorbed as well. Loose Energy, or a block that finds no place, is absorbed
        // instead.
        if (ship->ReattachEnergy(socket, hasSocket, position, cell)) {
            ++energyReclaimed_;
            if (power) power->NotifyEnergyReattached();
            return;
        }
    }
    if (power) power->AbsorbEnergyCube();
}

bool DebrisScoop::GraftBlock(VoxelType graft, Vec3 position) {
    ShipVoxelBody* ship = ship_.Get();
    Vec3i cell;
    // FixedUpdate has asked CanUse beforehand, but Replay has not, so a failed graft is possible
    // there; the counters then stay unchanged although the cube is gone.
    if (!ship || !ship->Graft(graft, position, cell)) return false;
    ++voxelsGrafted_;
    if (graft == VoxelType::SlaveCrew) ++slaveCrewTaken_;
    return true;
}

void DebrisScoop::RaiseScooped(VoxelType type, Vec3 position) {
    OnScooped.Raise(type, position);
    OnAnyScooped.Raise(ship_.Get(), type, position);
}

void DebrisScoop::Replay(VoxelType type, Vec3 position) {
    bool ownEnergy = false;
    bool hasSocket = false;
    Vec3i socket{0, 0, 0};
    if (DebrisPool* pool = DebrisPool::Instance()) {
        DebrisPiece* piece = nullptr;
        // The search allows 4 units around the reported position, since this machine's cube need
        // not lie exactly where the host's did. If none is found, the take still goes ahead, with
        // Energy treated as loose.
        if (pool->TryFindNear(type, position, 4.0f, piece) && piece) {
            if (piece->type == VoxelType::Energy && ship_.Get() && piece->originShip.Get() == ship_.Get()) {
                ownEnergy = true;
                hasSocket = piece->hasSocket;
            }
            socket = piece->originSocket;
            pool->Collect(piece);
        }
    }
    switch (type) {
        case VoxelType::Crew:
        case VoxelType::Weapon:
        case VoxelType::Thruster:
        case VoxelType::Core:
        case VoxelType::SlaveCrew: GraftBlock(GraftTypeFor(type), position); break;
        default:
            ++energyScooped_;
            TakeEnergy(ownEnergy, socket, hasSocket, position);
            break;
    }
    RaiseScooped(type, position);
}

void DebrisScoop::Replay(VoxelType type, Vec3 position, std::optional<Vec3i> placed) {
    if (DebrisPool* pool = DebrisPool::Instance()) {
        DebrisPiece* piece = nullptr;
        if (pool->TryFindNear(type, position, 4.0f, piece) && piece) pool->Collect(piece);
    }
    ShipVoxelBody* ship = ship_.Get();
    // The block goes into the host's cell itself: a search from this copy's pose could pick a
    // neighbour, or find no room, and the hulls would part for the rest of the round.
    switch (type) {
        case VoxelType::Crew:
        case VoxelType::Weapon:
        case VoxelType::Thruster:
        case VoxelType::Core:
        case VoxelType::SlaveCrew: {
            const VoxelType graft = GraftTypeFor(type);
            // With no cell given the hull stays as it is, but the cube has left the pool and the
            // events below are still raised.
            if (placed && ship && ship->GraftAt(graft, *placed)) {
                ++voxelsGrafted_;
                if (graft == VoxelType::SlaveCrew) ++slaveCrewTaken_;
            }
            break;
        }
        default: {
            ++energyScooped_;
            // A given cell means the host put the block back on the hull; without one, or if
            // GraftAt fails, the energy is absorbed.
            if (placed && ship && ship->GraftAt(VoxelType::Energy, *placed)) {
                ++energyReclaimed_;
                if (ShipPower* power = power_.Get()) power->NotifyEnergyReattached();
            } else if (ShipPower* power = power_.Get()) {
                power->AbsorbEnergyCube();
            }
            break;
        }
    }
    RaiseScooped(type, position);
}

// ----- pulls -----

void DebrisScoop::ApplyPull(RigidBody& cube, Vec2 offset, float range, float acceleration) {
    const float r = AttractionBoost * range;
    const float a0 = AttractionBoost * acceleration;
    if (r <= 0.0f || a0 <= 0.0f) return;
    const ShipVoxelBody* ship = ship_.Get();
    if (!ship) return;
    const float d = glm::length(offset);
    // Removes the reach margin RecomputeShape added, leaving the circle around the grid, so ranges
    // count from the hull's edge and large ships are not at a disadvantage.
    const float hullCircle = boundingRadius_ - ship->VoxelSize() * static_cast<float>(MaxReach() + 1);
    const float beyond = d - hullCircle;
    // The lower bound also protects the division by `d` below when the cube sits on the centre.
    if (beyond >= r || d < 0.001f) return;
    // With a hull circle of 5, d = 9.95 and a range of 9, `r` is 9.9 and `beyond` 4.95, so the
    // cube gets half of `a0`.
    const float a = PullAt(beyond, r, a0);
    if (a <= 0.0f) return;
    const Vec2 dir = offset / d;
    cube.AddForce(Vec3(dir.x * a, dir.y * a, 0.0f), ForceMode::Acceleration);
    if (pullDrag > 0.0f && ship->Body()) {
        const Vec3 rel = ship->Body()->LinearVelocity() - cube.LinearVelocity();
        // The drag fades with the pull: at half strength and pullDrag 2.5 the factor is 1.25. It
        // steers the cube towards the ship's own velocity, not towards rest, so a moving ship does
        // not leave it behind.
        const float k = pullDrag * a / a0;
        cube.AddForce(Vec3(rel.x * k, rel.y * k, 0.0f), ForceMode::Acceleration);
    }
    // Counts pulls, not cubes: one drawn by both the weapon pull and the drift adds two.
    ++pullingCount_;
}

bool DebrisScoop::OtherPullerNearer(VoxelType type, VoxelType graft, Vec3 cubePosition, float myDistance,
                                    bool wrapped) const {
    const Vec2 half = ToroidalWrap::ArenaHalfExtents();
    for (const DebrisScoop* other : g_active) {
        if (other == this) continue;
        const ShipVoxelBody* ship = other->ship_.Get();
        // Only a ship that would itself pull this cube can claim it; a nearer one with no need
        // does not block this ship.
        if (!Flying(ship) || !other->PullsCube(type, graft)) continue;
        const Vec3 otherCentre = CentreOf(*ship);
        // `wrapped` must match how the caller measured myDistance, or the two lengths could not be
        // compared near the arena's edge.
        const Vec2 offset = wrapped ? Vec2(ToroidalWrap::ShortestDelta(cubePosition, otherCentre, half))
                                    : Vec2(otherCentre) - Vec2(cubePosition);
        // Strictly nearer, so at equal distances neither ship gives way and both pull.
        if (glm::length(offset) < myDistance) return true;
    }
    return false;
}

void DebrisScoop::Pull(RigidBody& cube, VoxelType type, VoxelType graft, Vec3 centre) {
    if (!PullsCube(type, graft)) return;
    float range = pullRange;
    float acceleration = pullAcceleration;
    if (type == VoxelType::Weapon) {
        if (weaponPullRange > 0.0f) return;  // the far weapon pull handles it
    } else if (type == VoxelType::Energy) {
        if (TakesLooseEnergy()) return;  // the far energy pull handles it
        if (IsLowOnEnergy()) {
            // Low energy may only raise the normal figures, never lower them.
            range = std::max(range, lowEnergyPullRange);
            acceleration = std::max(acceleration, lowEnergyPullAcceleration);
        }
    }
    const Vec3 position = cube.Position();
    const Vec2 offset = Vec2(centre) - Vec2(position);
    if (OtherPullerNearer(type, graft, position, glm::length(offset), false)) return;
    ApplyPull(cube, offset, range, acceleration);
}

void DebrisScoop::PullFromAfar(VoxelType kind, float range, float acceleration, bool nearestOnly, bool ownOnly,
                               Vec3 centre, float now) {
    const DebrisPool* pool = DebrisPool::Instance();
    const ShipVoxelBody* ship = ship_.Get();
    if (!pool || !ship) return;
    const Vec2 half = ToroidalWrap::ArenaHalfExtents();
    const VoxelType graft = GraftTypeFor(kind);
    // Walks the pool's live list directly, so nothing in this loop may collect or spawn a cube.
    for (DebrisPiece* piece : pool->Active()) {
        if (!piece || !piece->live || piece->popTime > 0.0f || piece->type != kind) continue;
        RigidBody* body = piece->body.Get();
        if (!body) continue;
        if (kind == VoxelType::Energy && ownOnly) {
            if (piece->LiveOwner() != ship || !PassesAgeGates(*piece, now, true)) continue;
        } else {
            // Energy that still has a living owner is left for that ship to recall.
            if (kind == VoxelType::Energy && piece->LiveOwner()) continue;
            if (!PassesAgeGates(*piece, now, false)) continue;
        }
        const Vec3 position = body->Position();
        // Takes the shorter way round the wrapped arena, so a cube just across the edge is drawn
        // over it and not back through the middle.
        const Vec2 offset = Vec2(ToroidalWrap::ShortestDelta(position, centre, half));
        if (nearestOnly && OtherPullerNearer(kind, graft, position, glm::length(offset), true)) continue;
        ApplyPull(*body, offset, range, acceleration);
    }
}

}  // namespace Tessaron::Dynamics
