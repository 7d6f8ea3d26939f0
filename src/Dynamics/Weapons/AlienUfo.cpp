/*
 * Runs a saucer through a round as a small state machine held in running, alive and timer.
 * BeginRound starts the wait; FixedUpdate then either counts down to Appear or, while alive,
 * retargets, moves, tests for rams and fires, in that order. The code integrates the position
 * itself and writes it to the transform. Shots and rams both end in Die, which hides the saucer,
 * restarts the timer and drops a cube. Show and Hide keep the list behind Active in step with
 * alive, while Update handles only size and spin.
 */
#include "Dynamics/Weapons/AlienUfo.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Pilot/AiSteering.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Services/GameSounds.h"
#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ProjectileSpec.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MaterialProperties.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"
#include "VoxelSystem/ShipValue.h"

namespace Tessaron::Dynamics {

using namespace Engine;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;

namespace {
// Saucers now on show. The pointers own nothing, so Hide and OnDestroy must both take the saucer
// out before it goes away.
std::vector<AlienUfo*> g_active;
TESSARON_BEFORE_SCENE(AlienUfo::ResetStatics);

constexpr int DiscSegments = 20;
constexpr float SpinRate = 140.0f;     // degrees a second about z, looks only
constexpr float StartScale = 0.2f;     // size at arrival, growing to 1
constexpr float MuzzleGap = 0.2f;      // lasers leave this far outside the rim
constexpr float EdgeInset = 2.0f;      // it enters this far inside the arena edge
constexpr float RadialGain = 0.35f;    // how hard it closes on or backs off to its orbit range
constexpr float RadialLimit = 1.2f;
constexpr float IdleGain = 0.3f;
constexpr float IdleSpeedScale = 0.6f;
constexpr float SlideBand = 3.0f;      // the planet bends its course this far out of the clearance
constexpr float RamCellScale = 0.6f;   // a block reaches this share of a voxel beyond its centre
constexpr float DropDrift = 0.15f;     // share of the saucer's speed the dropped cube keeps
constexpr float DropScatter = 0.5f;

Vec3 CentreOf(const ShipVoxelBody& ship) {
    if (const RigidBody* body = ship.Body()) return body->WorldCenterOfMass();
    return ship.transform().Position();
}

Vec2 VelocityOf(const ShipVoxelBody& ship) {
    if (const RigidBody* body = ship.Body()) {
        const Vec3 v = body->LinearVelocity();
        return {v.x, v.y};
    }
    return Vec2(0.0f);
}

// Measures across the arena edge when that is nearer. With a half width of 20, going from x = 18
// to x = -18 gives +4, not -36, so the saucer chases and aims the short way round.
Vec2 ShortestOffset(Vec2 from, Vec3 to) {
    const Vec3 d = ToroidalWrap::ShortestDelta(Vec3(from, 0.0f), Vec3(to.x, to.y, 0.0f),
                                               ToroidalWrap::ArenaHalfExtents());
    return {d.x, d.y};
}

}  // namespace

const std::vector<AlienUfo*>& AlienUfo::Active() { return g_active; }
void AlienUfo::ResetStatics() { g_active.clear(); }
int AlienUfo::BaseColorId() {
    static const int id = PropertyToId("_BaseColor");
    return id;
}

// ----- settings -----

void AlienUfo::SetCubeMaterial(Material* material) { cubeMaterial = material; }

void AlienUfo::SetDrops(std::span<const VoxelType> types) {
    // An empty list is ignored and the earlier drops stay, so this call cannot switch drops off.
    if (types.empty()) return;
    drops.assign(types.begin(), types.end());
}

// Forces each pair into a valid range: nothing below zero, and a high end under the low one is
// raised to it. A grace of 5 to 3 becomes exactly 5.
void AlienUfo::SetTimings(float graceLow, float graceHigh, float respawnLow, float respawnHigh) {
    graceMin = std::max(graceLow, 0.0f);
    graceMax = std::max(graceHigh, graceMin);
    respawnMin = std::max(respawnLow, 0.0f);
    respawnMax = std::max(respawnHigh, respawnMin);
}

// Zero has three meanings: the saucer is here, no round is running, or the wait is over but no
// ship is in play to arrive for.
float AlienUfo::TimeUntilAppearance() const {
    if (alive || !running) return 0.0f;
    return std::max(timer, 0.0f);
}

// A list set on the saucer wins over the current match. The static empty list lets the function
// return a reference when there is neither.
const ShipList& AlienUfo::Ships() const {
    static const ShipList none;
    if (shipList) return *shipList;
    const MatchView* match = MatchView::Current();
    return match ? match->Ships() : none;
}

// Accepts null, and a true result promises a grid, which is why callers use Grid() without testing
// it again.
bool AlienUfo::InPlay(const ShipVoxelBody* ship) {
    return ship && !ship->IsDestroyed() && ship->Grid() && ship->gameObject().ActiveInHierarchy();
}

// The index may outlive the list it was chosen from, so it is checked on each call; the result can
// still be null when that ship's handle is.
ShipVoxelBody* AlienUfo::Target() const {
    const ShipList& ships = Ships();
    if (targetIndex < 0 || targetIndex >= static_cast<int>(ships.size())) return nullptr;
    return ships[static_cast<size_t>(targetIndex)].Get();
}

// ----- rounds -----

void AlienUfo::BeginRound() {
    Hide();
    running = true;
    health = maxHealth;
    targetIndex = -1;
    velocity = Vec2(0.0f);
    timer = Random::Range(graceMin, graceMax);
    appearances = engineLossArrivals = kills = lasersFired = rams = 0;
    // A ship must first be seen with a working thruster before losing its engines counts, so one
    // that starts the round without any brings no early arrival.
    hadEngines.fill(false);
}

void AlienUfo::EndRound() {
    Hide();
    running = false;
    targetIndex = -1;
    velocity = Vec2(0.0f);
}

bool AlienUfo::Appear() {
    if (!running || alive) return false;
    retargetTimer = 0.0f;
    targetIndex = -1;
    // The target is chosen before the entry point, because EntryPoint places the saucer on the
    // side away from it. Listeners of OnTargetChanged are therefore called while alive is still
    // false.
    Retarget();
    position = EntryPoint();
    health = maxHealth;
    // A full cooldown passes before the first laser, so the saucer never fires on the step it
    // arrives unless the cooldown itself is that short.
    laserTimer = laserCooldown;
    velocity = Vec2(0.0f);
    appearedAt = Time::FixedTime();
    alive = true;
    ++appearances;
    Show();
    GameSounds::Play(SoundCue::UfoArrive);
    Place();
    OnAppeared.Raise(Vec3(position, Depth));
    return true;
}

Vec2 AlienUfo::EntryPoint() {
    const Vec2 half = ToroidalWrap::ArenaHalfExtents();
    const ShipVoxelBody* target = Target();
    float tx = target ? CentreOf(*target).x : 0.0f;
    // At exactly zero, as with no target, there is no side to avoid, so a small random value picks
    // one.
    if (tx == 0.0f) tx = Random::Range(-0.5f, 0.5f);
    const float side = tx < 0.0f ? -1.0f : 1.0f;
    // Enters on the side opposite the target: with a half width of 20 and the target at x = 5, the
    // entry is at x = -18.
    Vec2 entry(-side * (half.x - EdgeInset), 0.0f);
    entry.y = Random::Range(EdgeInset - half.y, half.y - EdgeInset);

    if (const GravityWell* well = GravityWell::Instance()) {
        const Vec2 centre(well->Center().x, well->Center().y);
        const float clear = well->surfaceRadius + planetClearance;
        // An entry too near the planet is replaced by a point straight above its centre, 4 units
        // beyond the clearance and so past the band where DesiredVelocity bends the course.
        if (glm::length(entry - centre) < clear + 2.0f) entry = centre + Vec2(0.0f, 1.0f) * (clear + 4.0f);
    }
    // Two intervals make one full cycle of CirclingSign, so the saucer may start anywhere in it
    // and its first turn cannot be foretold.
    flipOffset = Random::Value() * flipInterval * 2.0f;
    return entry;
}

void AlienUfo::Teleport(Vec2 to) {
    position = to;
    Place();
}

void AlienUfo::Place() { transform().SetPosition(Vec3(position, Depth)); }

// ----- the step -----

void AlienUfo::FixedUpdate() {
    if (!running) return;
    const float dt = Time::FixedDeltaTime();
    const float now = Time::FixedTime();
    const ShipList& ships = Ships();

    bool engineLost = false;
    // No more ships are watched than TrackedShips, the bound used for hadEngines.
    const size_t watched = std::min(ships.size(), static_cast<size_t>(TrackedShips));
    for (size_t i = 0; i < watched; ++i) {
        const ShipVoxelBody* ship = ships[i].Get();
        if (!InPlay(ship)) continue;  // out of play: its flag stands
        if (ship->WorkingThrusterCount() > 0) {
            hadEngines[i] = true;
        } else if (hadEngines[i]) {
            // The flag is cleared even while the saucer is here, so that loss is used up and
            // brings no later arrival. The ship must regain a thruster before it can count again.
            hadEngines[i] = false;
            engineLost = true;
        }
    }
    // This arrival skips the remaining wait, and the saucer already moves in the same step. An
    // arrival by timer, below, returns first and moves from the next step on.
    if (engineLost && !alive && Appear()) ++engineLossArrivals;

    if (!alive) {
        timer -= dt;
        // With no ship in play the timer keeps running below zero, so the saucer arrives on the
        // first step in which one is.
        if (timer <= 0.0f) {
            bool anyInPlay = false;
            for (const Handle<ShipVoxelBody>& ship : ships) anyInPlay = anyInPlay || InPlay(ship.Get());
            if (anyInPlay) Appear();
        }
        return;
    }

    retargetTimer -= dt;
    if (retargetTimer <= 0.0f) {
        retargetTimer = retargetInterval;
        Retarget();
    }

    velocity = DesiredVelocity();
    position += velocity * dt;
    const Vec3 wrapped = ToroidalWrap::WrapPosition(Vec3(position, 0.0f), ToroidalWrap::ArenaHalfExtents());
    position = Vec2(wrapped.x, wrapped.y);
    Place();

    // Ramming is off while the saucer is still growing in, so it cannot die by appearing on top of
    // a ship. After a ram it is dead, and the return keeps it from firing.
    if (ramKills && now - appearedAt >= appearDuration && CheckRams()) return;

    laserTimer -= dt;
    // A refused shot leaves the timer at or below zero, so the saucer tries again every step until
    // one goes off.
    if (laserTimer <= 0.0f && TryFireLaser()) laserTimer = laserCooldown;
}

void AlienUfo::Retarget() {
    const ShipList& ships = Ships();
    int next = -1;
    if (!ships.empty()) {
        const VoxelSystem::ShipBudget& prices = MatchView::Prices();
        values.clear();
        for (const Handle<ShipVoxelBody>& entry : ships) {
            const ShipVoxelBody* ship = entry.Get();
            // Ships out of play still get an entry, -1, so that an index into values is also an
            // index into ships.
            values.push_back(InPlay(ship) ? static_cast<float>(VoxelSystem::ShipValue::Of(*ship->Grid(), prices))
                                          : -1.0f);
        }
        next = VoxelSystem::ShipValue::Leader(values, targetIndex, switchMargin);
    }
    // Listeners hear only of real changes. The event can carry null, when the last target has left
    // play.
    if (next == targetIndex) return;
    targetIndex = next;
    OnTargetChanged.Raise(Target());
}

// Flips between +1 and -1 each interval: with an interval of 4 seconds and no offset, seconds 0 to
// 4 give +1 and 4 to 8 give -1. The floor of 0.1 keeps an interval of zero from dividing by zero.
float AlienUfo::CirclingSign() const {
    const float period = std::max(flipInterval, 0.1f);
    const double phase = std::floor(static_cast<double>((Time::FixedTime() + flipOffset) / period));
    return std::fmod(phase, 2.0) == 0.0 ? 1.0f : -1.0f;
}

Vec2 AlienUfo::DesiredVelocity() const {
    const GravityWell* well = GravityWell::Instance();
    Vec2 desired(0.0f);
    const ShipVoxelBody* target = Target();
    if (InPlay(target)) {
        const Vec2 d = ShortestOffset(position, CentreOf(*target));
        const float dist = glm::length(d);
        if (dist > 0.001f) {
            const Vec2 n = d / dist;
            // Steers inward when too far out and outward when too close. At 2 units beyond the
            // orbit range the pull is 0.7 against a sideways part of 1; from about 3.4 units on it
            // stays at 1.2.
            const float radial = Mathf::Clamp((dist - orbitRange) * RadialGain, -RadialLimit, RadialLimit);
            const Vec2 v = n * radial + Vec2(-n.y, n.x) * CirclingSign();
            // The sideways part has length 1 and is at right angles to the radial part, so the sum
            // is never zero and can be normalized.
            desired = glm::normalize(v) * speed;
        }
    } else if (well) {
        const Vec2 off = position - Vec2(well->Center().x, well->Center().y);
        const float distance = std::max(glm::length(off), 0.001f);
        const Vec2 u = off / distance;
        // The same idea around the planet, with u pointing away from it: positive k brings the
        // saucer in, and the correction is full from about 3.3 units off the idle orbit.
        const float k = Mathf::Clamp((distance - idleOrbitRadius) * IdleGain, -1.0f, 1.0f);
        const Vec2 v = Vec2(-u.y, u.x) - u * k;
        desired = glm::normalize(v) * speed * IdleSpeedScale;
    }

    if (well) {
        const Vec2 off = position - Vec2(well->Center().x, well->Center().y);
        const float r = glm::length(off);
        const float b = well->surfaceRadius + planetClearance;
        if (r >= 0.001f && r <= b + SlideBand) {
            const Vec2 n = off / r;
            const float inward = glm::dot(desired, n);
            // Removes only the part of the motion that heads for the planet, so the saucer slides
            // along the clearance instead of stopping.
            if (inward < 0.0f) desired -= n * inward;
            // Within 1 unit of the clearance an outward push is added, growing from nothing to
            // full speed at the clearance itself: half a unit outside it, the push is half the
            // speed.
            if (r < b + 1.0f) desired += n * speed * Mathf::Clamp(b + 1.0f - r, 0.0f, 1.0f);
            const float length = glm::length(desired);
            // The push may have made the sum too long; the course stays and the speed is cut back
            // to the limit.
            if (length > speed) desired *= speed / length;
        }
    }
    return desired;
}

bool AlienUfo::CheckRams() {
    for (const Handle<ShipVoxelBody>& entry : Ships()) {
        ShipVoxelBody* ship = entry.Get();
        if (!InPlay(ship)) continue;
        const VoxelSystem::VoxelGrid& grid = *ship->Grid();
        const float voxel = ship->VoxelSize();
        const float hitR = hitRadius + voxel * RamCellScale;
        const float w = static_cast<float>(grid.size.x), h = static_cast<float>(grid.size.y);
        // Half the grid's diagonal is added for a cheap test before the block scan. A 6 by 8 grid
        // of 0.5 blocks has a diagonal of 10 cells, which adds 2.5.
        const float reach = hitR + std::sqrt(w * w + h * h) * 0.5f * voxel;
        const Vec3 centre = CentreOf(*ship);
        const Vec2 toShip(centre.x - position.x, centre.y - position.y);
        if (glm::dot(toShip, toShip) > reach * reach) continue;

        const Vec3 local = ship->transform().InverseTransformPoint(Vec3(position, 0.0f));
        // Turns the saucer's place into a cell index, with the grid centred on the ship's origin:
        // for a width of 5, a local x of 0 is cell 2.
        const int cx = Mathf::RoundToIntHalfEven(local.x / voxel + (w - 1.0f) * 0.5f);
        const int cy = Mathf::RoundToIntHalfEven(local.y / voxel + (h - 1.0f) * 0.5f);
        // Scans only the cells around that index that the hit radius can reach, plus one for the
        // rounding. The window is not cut to the grid, so TypeAt is also asked about cells outside
        // it.
        const int n = static_cast<int>(std::ceil(hitR / voxel)) + 1;
        for (int x = cx - n; x <= cx + n; ++x) {
            for (int y = cy - n; y <= cy + n; ++y) {
                const Vec3i cell(x, y, 0);
                if (grid.TypeAt(cell) == VoxelType::Empty) continue;
                const Vec3 at = ship->CellToWorld(cell);
                const float dx = at.x - position.x, dy = at.y - position.y;
                if (dx * dx + dy * dy > hitR * hitR) continue;
                ++rams;
                // Raised before Die, so listeners still find the saucer alive and in place. The
                // first touching block decides; further blocks and ships are not tested.
                OnRammed.Raise(ship);
                Die(false);
                return true;
            }
        }
    }
    return false;
}

bool AlienUfo::TryFireLaser() {
    const ShipVoxelBody* target = Target();
    if (!InPlay(target)) return false;
    const Vec2 d = ShortestOffset(position, CentreOf(*target));
    if (glm::length(d) > laserRange) return false;
    float t = 0.0f;
    const Vec2 aim = AiSteering::Intercept(d, VelocityOf(*target), laserSpeed, t);
    // Written as a negated comparison so that a time that is not a number is refused too, along
    // with a meeting later than the shot would live.
    if (!(t <= laserLifetime)) return false;
    if (const GravityWell* well = GravityWell::Instance()) {
        const Vec2 centre(well->Center().x, well->Center().y);
        // Holds fire when the planet lies between the saucer and the point it aims at.
        if (AiSteering::SegmentHitsCircle(position, position + aim, centre, well->surfaceRadius)) return false;
    }
    const float aimLength = glm::length(aim);
    if (aimLength <= 0.0f) return false;
    const Vec2 dir = aim / aimLength;

    ProjectileSpec spec;
    spec.damage = laserDamage;
    spec.splashFraction = 0.0f;
    spec.lifetime = laserLifetime;
    spec.range = 0.0f;
    spec.selfHitGrace = 0.0f;
    spec.radius = 0.08f;
    spec.visualScale = 0.7f;
    spec.impactImpulse = 0.02f;
    spec.brightness = 0.8f;
    spec.stackDepth = 1;
    spec.fromUfo = true;
    spec.homing = 0.0f;
    spec.shrapnel = 0;
    spec.burstDamage = 0.0f;
    spec.burstRadius = 0.0f;
    spec.hitPoints = 0.0f;
    spec.wrapsArena = false;
    // Starts the shot outside the saucer's own hit circle.
    const Vec2 muzzle = position + dir * (hitRadius + MuzzleGap);
    ProjectilePool::GetOrCreate()->Fire(nullptr, Vec3(muzzle, 0.0f), Vec3(dir * laserSpeed, 0.0f), spec);
    ++lasersFired;
    GameSounds::Play(SoundCue::UfoLaser);
    return true;
}

// ----- hits and death -----

void AlienUfo::TakeHit(float damage, Vec3 point) {
    // Several hits can land in one step; those after the fatal one must not run Die again.
    if (!alive) return;
    health -= damage;
    BlastField::GetOrCreate()->ShowFlash(point, Color(0.5f, 1.0f, 0.8f, 1.0f), 5.0f, 1.2f, 0.18f, 0.5f, 0.6f,
                                         Vec3(0.0f), 0.0f);
    if (health <= 0.0f) Die(true);
}

// Takes the point of the path nearest the saucer and steps back to where the circle is entered;
// direction must have length 1. For a shot from the origin along x, a centre at (5, 0.6) and a
// joint radius of 1, t is 5 and q is 0.36, so the hit is at 5 - 0.8 = 4.2. A start inside the
// circle gives 0. On a miss hitDistance is also 0, so callers must go by the result.
bool AlienUfo::Intersects(Vec2 origin, Vec2 direction, float distance, float shotRadius, float& hitDistance) const {
    hitDistance = 0.0f;
    if (!alive) return false;
    const Vec2 to = position - origin;
    const float t = Mathf::Clamp(glm::dot(direction, to), 0.0f, distance);
    const float r = hitRadius + shotRadius;
    const Vec2 off = to - direction * t;
    const float q = glm::dot(off, off);
    if (q > r * r) return false;
    hitDistance = std::max(t - std::sqrt(r * r - q), 0.0f);
    return true;
}

void AlienUfo::Die(bool shove) {
    // Comes first so that the blast and the listeners below meet a saucer that is already out of
    // play. Position and velocity are kept, since the blast and the cube still need them.
    Hide();
    ++kills;
    timer = Random::Range(respawnMin, respawnMax);

    const Vec3 at(position, 0.0f);
    BlastSpec blast;
    blast.radius = 1.4f;
    // A shot-down saucer pushes what is near; one that was rammed shows the same flash without the
    // push.
    blast.impulse = shove ? 1.2f : 0.0f;
    blast.damage = 0.0f;
    blast.flashColor = Color(0.35f, 1.0f, 0.75f, 1.0f);
    blast.flashIntensity = 8.0f;
    blast.flashSize = 6.5f;
    blast.flashDuration = 0.5f;
    blast.flashRing = 1.4f;
    blast.flashRays = 1.1f;
    BlastField::GetOrCreate()->Detonate(at, blast, nullptr, false);

    DropCube();
    GameSounds::Play(SoundCue::ExplosionEnergy);
    OnDestroyed.Raise(at);
}

void AlienUfo::DropCube() {
    DebrisPool* pool = DebrisPool::Instance();
    if (!pool || drops.empty()) return;
    const VoxelType type = drops[static_cast<size_t>(Random::Range(0, static_cast<int>(drops.size())))];
    lastDrop = type;
    Material* material = cubeMaterial.Get();
    // Without a cube material of its own, the saucer borrows the debris material of the first ship
    // that still has a grid, in play or not. If there is none, the pool is given null.
    if (!material) {
        for (const Handle<ShipVoxelBody>& entry : Ships()) {
            ShipVoxelBody* ship = entry.Get();
            if (!ship || !ship->Grid()) continue;
            material = ship->DebrisMaterialOf(type);
            break;
        }
    }
    // The cube is thrown in a random direction on top of a small share of the saucer's motion: at
    // a speed of 4 it keeps 0.6.
    const Vec2 outward = Random::InsideUnitCircle();
    pool->Spawn(Vec3(position, 0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f), cubeSize, material,
                Vec3(velocity * DropDrift, 0.0f), Vec3(0.0f), Vec3(outward, 0.0f), DropScatter, type, nullptr);
}

// ----- showing -----

void AlienUfo::Show() {
    if (MeshRenderer* r = renderer.Get()) r->SetEnabled(true);
    // The search keeps a saucer from being listed twice if it is shown again without being hidden.
    if (std::find(g_active.begin(), g_active.end(), this) == g_active.end()) g_active.push_back(this);
}

// A hidden saucer is out of play: nothing hits it, it hunts nothing and it may arrive again.
void AlienUfo::Hide() {
    alive = false;
    if (MeshRenderer* r = renderer.Get()) r->SetEnabled(false);
    std::erase(g_active, this);
}

void AlienUfo::Awake() {
    // The visual must exist before Hide, which switches off the renderer made here; the other way
    // round the saucer would be drawn before it arrives.
    BuildVisual();
    Hide();
}

void AlienUfo::Update() {
    if (!alive) return;
    float a = 1.0f;
    if (appearDuration > 0.0f) a = Mathf::Clamp((Time::FixedTime() - appearedAt) / appearDuration, 0.0f, 1.0f);
    // Eases the growth at both ends. Halfway through, a and s are both 0.5 and the scale is 0.5 +
    // 0.5 * 0.2 = 0.6. Only the looks grow: hit tests use the full hitRadius from the start.
    const float s = a * a * (3.0f - 2.0f * a);
    const float scale = s + (1.0f - s) * StartScale;
    transform().SetLocalScale(Vec3(scale));
    transform().SetLocalRotation(QuatFromZ(Time::GameTime() * SpinRate));
}

// Leaves running and timer as they are, so a saucer disabled during a round goes on waiting with
// the time it had once it is enabled again.
void AlienUfo::OnDisable() { Hide(); }

// The mesh and the three materials were created in BuildVisual for this saucer alone, so they are
// destroyed with it.
void AlienUfo::OnDestroy() {
    std::erase(g_active, this);
    if (Mesh* m = mesh.Get()) Object::Destroy(m);
    for (Handle<Material>& material : materials) {
        if (Material* m = material.Get()) Object::Destroy(m);
    }
}

void AlienUfo::BuildVisual() {
    // Three stacked discs, outer hull to bright dome, each a fan of DiscSegments; the dome's
    // sub-mesh also carries a small fin that shows the spin.
    const float radii[3] = {1.25f * hitRadius, 0.85f * hitRadius, 0.42f * hitRadius};
    // Slightly different depths keep the stacked discs from sharing a plane, where they would
    // flicker through each other.
    const float depths[3] = {0.0f, -0.01f, -0.02f};
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles[3];
    for (int disc = 0; disc < 3; ++disc) {
        const auto first = static_cast<uint32_t>(vertices.size());
        vertices.emplace_back(0.0f, 0.0f, depths[disc]);
        for (int i = 0; i < DiscSegments; ++i) {
            const float angle = static_cast<float>(i) * 2.0f * Mathf::PI / static_cast<float>(DiscSegments);
            vertices.emplace_back(std::cos(angle) * radii[disc], std::sin(angle) * radii[disc], depths[disc]);
        }
        for (int i = 0; i < DiscSegments; ++i) {
            const uint32_t rim = first + 1 + static_cast<uint32_t>(i);
            // The remainder closes the fan: after the last rim vertex, number 19, the next one is
            // number 0 again.
            const uint32_t next = first + 1 + static_cast<uint32_t>((i + 1) % DiscSegments);
            triangles[disc].insert(triangles[disc].end(), {first, next, rim});
        }
    }
    const auto fin = static_cast<uint32_t>(vertices.size());
    vertices.emplace_back(-0.12f, 1.1f * hitRadius, -0.025f);
    vertices.emplace_back(0.12f, 1.1f * hitRadius, -0.025f);
    vertices.emplace_back(0.0f, 1.65f * hitRadius, -0.025f);
    // Wound the same way round as the disc triangles, so the fin faces the same side as they do.
    triangles[2].insert(triangles[2].end(), {fin, fin + 2, fin + 1});

    Mesh* saucer = Mesh::Create(MeshName);
    saucer->SetVertices(vertices);
    saucer->SetSubMeshCount(3);
    for (int disc = 0; disc < 3; ++disc) saucer->SetTriangles(std::span<const uint32_t>(triangles[disc]), disc);
    saucer->RecalculateBounds();
    mesh = saucer;

    // In disc order, because each sub-mesh is drawn with the material at its own index: hull,
    // middle disc, then dome and fin.
    const Color colours[3] = {{0.28f, 1.33f, 0.91f, 1.4f}, {0.08f, 0.35f, 0.55f, 1.0f}, {1.44f, 1.6f, 1.36f, 1.6f}};
    Shader* shader = Shader::FindFirst({Shader::Unlit});
    std::vector<Material*> list;
    for (int i = 0; i < 3; ++i) {
        Material* m = Material::Create(shader, MaterialName);
        if (m->HasProperty(BaseColorId())) m->SetColor(BaseColorId(), colours[i]);
        materials[static_cast<size_t>(i)] = m;
        list.push_back(m);
    }

    auto* filter = gameObject().GetComponent<MeshFilter>();
    if (!filter) filter = gameObject().AddComponent<MeshFilter>();
    filter->SetSharedMesh(saucer);
    auto* r = gameObject().GetComponent<MeshRenderer>();
    if (!r) r = gameObject().AddComponent<MeshRenderer>();
    r->SetSharedMaterials(list);
    r->SetCastShadows(false);
    r->SetReceiveShadows(false);
    renderer = r;
    WrappedImages::MarkForWrap(gameObject());
}

}  // namespace Tessaron::Dynamics
