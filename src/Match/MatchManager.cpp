/*
 * Drives the match through its states. StartMatch clears the arena, picks the planet and start
 * places, spawns the ships and enters Running; a lost ship only sets a flag, which Update resolves
 * into EndMatch; after the reset delay Update starts another round or, once the set is full,
 * returns to Setup. The winner's ship is held between rounds as a captured grid and becomes a
 * survivor design when the set ends. Per-seat lists are sized on demand, so reads check the seat
 * against the list's own length. An online client leaves outcomes and restarts to the host.
 */
#include "Match/MatchManager.h"

#include <algorithm>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Ship/VoxelChunk.h"
#include "Dynamics/Weapons/AlienUfo.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/MiniDrone.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Match/MatchAuthority.h"
#include "Match/WakeCompanions.h"
#include "Engine/Platform/Text.h"

namespace Tessaron::Core {

using VoxelSystem::ShipBlueprint;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;

bool MatchManager::CarryWinnerShip = true;
bool MatchManager::ScaleStartToPlanet = true;
bool MatchManager::HoldStartOrbit = true;
bool MatchManager::ClassicPlanet = false;
std::optional<Dynamics::PlanetType> MatchManager::PinnedPlanet;
std::optional<float> MatchManager::PinnedStartAngle;

namespace {
MatchManager* g_instance = nullptr;

void ResetMatchManager() { MatchManager::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetMatchManager);

template <class T>
bool InRange(int seat, const std::vector<T>& list) {
    return seat >= 0 && seat < static_cast<int>(list.size());
}

// Resized to the seat count keeping the entries it has.
template <class T>
void Fit(std::vector<T>& list, int count) {
    // The clamp keeps a negative count from turning into a huge size_t. New entries are null or
    // false.
    if (static_cast<int>(list.size()) != count) list.resize(static_cast<size_t>(std::max(count, 0)));
}
}  // namespace

// Repeats the initial values given above, so a static setting added there needs its line here too.
void MatchManager::ResetStatics() {
    CarryWinnerShip = true;
    ScaleStartToPlanet = true;
    HoldStartOrbit = true;
    ClassicPlanet = false;
    PinnedPlanet.reset();
    PinnedStartAngle.reset();
    g_instance = nullptr;
}

// Two seats facing each other across the planet until the first layout overwrites them.
MatchManager::MatchManager()
    : spawns_{ShipSpawn{{-10.0f, 0.0f}, 0.0f, {0.0f, 7.746f}, {}}, ShipSpawn{{10.0f, 0.0f}, 180.0f, {0.0f, -7.746f}, {}}} {}

MatchManager::~MatchManager() = default;

MatchManager* MatchManager::Instance() { return g_instance; }

// A null list keeps the start places already held; the template is replaced either way.
void MatchManager::Configure(Engine::Prefab shipTemplate, const std::vector<ShipSpawn>* spawns) {
    shipTemplate_ = std::move(shipTemplate);
    if (spawns) spawns_ = *spawns;
}

void MatchManager::Awake() {
    g_instance = this;
    // The arena is always the default one; a scene value is not kept.
    arenaHalfExtents_ = Dynamics::ToroidalWrap::DefaultHalfExtents;
    // Raises a small start radius to the default, but leaves 0 as it is and, with ClassicPlanet,
    // any value.
    if (startRadius_ > 0.0f && startRadius_ < DefaultStartRadius && !ClassicPlanet) startRadius_ = DefaultStartRadius;
    Dynamics::ToroidalWrap::SetArena(arenaHalfExtents_);
    WakeCompanions::AddTo(CompanionHost::MatchManager, gameObject());
}

void MatchManager::OnEnable() {
    // The handler captures this manager, so OnDisable has to give the token back.
    scoopToken_ = Dynamics::DebrisScoop::OnAnyScooped.Subscribe(
        [this](ShipVoxelBody* ship, VoxelType type, Engine::Vec3) { HandleScooped(ship, type); }, this);
}

void MatchManager::OnDisable() { Dynamics::DebrisScoop::OnAnyScooped.Unsubscribe(&scoopToken_); }

void MatchManager::Start() {
    if (startOnPlay) StartMatch();
}

void MatchManager::OnDestroy() {
    // A newer manager may have registered itself in its own Awake; destroying the older one must
    // not clear that pointer.
    if (g_instance == this) g_instance = nullptr;
}

void MatchManager::Update() {
    // Runs before the delay test because EndMatch sets resetAt_. With a delay of 0 the next round
    // can start in this same frame.
    if (outcomePending_) {
        outcomePending_ = false;
        ResolveOutcome();
    }
    // Game time, so a paused game holds the delay.
    if (state_ == MatchState::RoundOver && Engine::Time::GameTime() >= resetAt_ && !MatchAuthority::Replica()) {
        // A value of 0 or less means there are no sets and rounds follow each other without end.
        // With 3 per set, EndMatch has counted 3 after the third round, 3 < 3 fails and the match
        // returns to Setup.
        const int perSet = Progression().Rules().roundsPerSet;
        if (perSet <= 0 || Progression().RoundsInSet() < perSet)
            StartMatch();
        else
            ReturnToSetup();
    }
}

// A changed seat count replaces the whole object and carries over only the tier, so a reference
// kept across such a change dangles.
MatchProgression& MatchManager::Progression() {
    if (!progression_ || progression_->PlayerCount() != std::max(PlayerCount(), 1)) {
        const StartTier tier = progression_ ? progression_->Tier() : StartTier::Open;
        progression_ = std::make_unique<MatchProgression>(PlayerCount(), &progressionRules);
        progression_->SetTier(tier);
    }
    return *progression_;
}

// --- queries ---

bool MatchManager::IsAlive(int seat) const {
    if (!InRange(seat, ships_)) return false;
    const ShipVoxelBody* ship = ships_[static_cast<size_t>(seat)].Get();
    // A handle whose ship object is gone gives null and counts as dead, like a ship that is
    // destroyed but still present.
    return ship && !ship->IsDestroyed();
}

int MatchManager::AliveCount() const {
    int alive = 0;
    for (int seat = 0; seat < static_cast<int>(ships_.size()); ++seat) alive += IsAlive(seat) ? 1 : 0;
    return alive;
}

int MatchManager::GetWins(int seat) const { return InRange(seat, wins_) ? wins_[static_cast<size_t>(seat)] : 0; }

const ShipBlueprint* MatchManager::GetLoadout(int seat) const {
    return InRange(seat, loadouts_) ? loadouts_[static_cast<size_t>(seat)].get() : nullptr;
}

VoxelSystem::ShipArmament MatchManager::GetArmament(int seat) const {
    return InRange(seat, armaments_) ? armaments_[static_cast<size_t>(seat)] : VoxelSystem::ShipArmament::Plain;
}

bool MatchManager::IsAiControlled(int seat) const {
    return InRange(seat, aiControlled_) && aiControlled_[static_cast<size_t>(seat)];
}

const ShipBlueprint* MatchManager::GetSurvivor(int seat) const {
    return InRange(seat, survivors_) ? survivors_[static_cast<size_t>(seat)].get() : nullptr;
}

std::string MatchManager::PlanetChoiceName(int choice) {
    if (choice >= 0 && choice <= 4) return Dynamics::PlanetCatalog::NameOf(static_cast<Dynamics::PlanetArchetype>(choice));
    return "ROTATE";
}

const VoxelSystem::ShipBudget& MatchManager::SalvagePrices() const {
    // Static because the function returns a reference, which must outlive the call.
    static const VoxelSystem::ShipBudget defaults = VoxelSystem::ShipBudget::Default();
    return salvagePrices_ ? *salvagePrices_ : defaults;
}

// --- settings ---

void MatchManager::SetLoadout(int seat, const ShipBlueprint* blueprint) {
    if (seat < 0 || seat >= PlayerCount()) return;
    Fit(loadouts_, PlayerCount());
    // The seat keeps its own clone, so later edits to the caller's blueprint don't reach it. Null
    // clears the loadout.
    loadouts_[static_cast<size_t>(seat)] = blueprint ? blueprint->Clone() : nullptr;
}

void MatchManager::SetArmament(int seat, VoxelSystem::ShipArmament armament) {
    if (seat < 0 || seat >= PlayerCount()) return;
    if (static_cast<int>(armaments_.size()) != PlayerCount())
        armaments_.resize(static_cast<size_t>(PlayerCount()), VoxelSystem::ShipArmament::Plain);
    armaments_[static_cast<size_t>(seat)] = armament;
}

void MatchManager::SetAiControlled(int seat, bool ai) {
    if (seat < 0 || seat >= PlayerCount()) return;
    Fit(aiControlled_, PlayerCount());
    aiControlled_[static_cast<size_t>(seat)] = ai;
}

void MatchManager::ClearSurvivor(int seat) {
    if (InRange(seat, survivors_)) survivors_[static_cast<size_t>(seat)].reset();
}

void MatchManager::SetUfoEnabled(bool enabled) {
    ufoEnabled_ = enabled;
    if (!enabled)
        if (Dynamics::AlienUfo* ufo = ufo_.Get()) ufo->EndRound();
}

void MatchManager::SetStartOrbit(float radius, bool randomAngle) {
    startRadius_ = std::max(radius, 0.0f);
    randomStartAngle_ = randomAngle;
}

// --- flow ---

void MatchManager::SetState(MatchState next) {
    // The clean-up and the new state both come before the event, so listeners see the finished
    // change. Setting the same state again still raises it.
    if (next != MatchState::Running) {
        if (Dynamics::AlienUfo* ufo = ufo_.Get()) ufo->EndRound();
        Dynamics::EnergyShield::DeactivateAll();
        Dynamics::MiniDrone::ClearAll();
    }
    state_ = next;
    OnStateChanged.Raise(next);
}

void MatchManager::StartMatch() {
    // Tested before anything is touched, so a refused start leaves the client's current round
    // intact.
    if (MatchAuthority::Replica() && !MatchAuthority::RoundStartAllowed()) return;
    if (!shipTemplate_) {
        Engine::Log::Error("The match manager has no ship template assigned; no round can start.", this);
        return;
    }
    // The carried ship is captured again as it ended the round: damage taken during the
    // reset delay counts, and a ship lost in it is not carried at all.
    if (carriedPlayer_ >= 0 && state_ == MatchState::RoundOver) CaptureCarry(carriedPlayer_);
    // With no sets there is nothing to carry a ship through, so each round starts without one.
    if (!CarryWinnerShip || Progression().Rules().roundsPerSet <= 0) DropCarry();
    // Has to follow the capture above, which reads the ship that is destroyed here.
    ClearArena();
    // Wins last from round to round and return to zero only when the seat count changes.
    if (static_cast<int>(wins_.size()) != PlayerCount()) wins_.assign(static_cast<size_t>(PlayerCount()), 0);
    Dynamics::MiniDrone::ClearAll();

    // The planet is drawn before the host reseeds, the start angle after, so that the client,
    // which takes both from the host, draws from the same sequence from here on.
    ChoosePlanet();
    int32_t seed = 0;
    if (MatchAuthority::Host()) {
        seed = Engine::Random::Range(1, 2147483647);
        Engine::Random::InitState(seed);
    }
    LayOutStarts();
    // The start angle is settled by now and no ship has been spawned yet; the announcement needs
    // both.
    if (MatchAuthority::Host())
        if (MatchAuthority* authority = MatchAuthority::Mutable())
            authority->RaiseRoundStarting(seed, startAngle_, currentPlanet_);

    // Every ship is in the list before the first pilot is assigned.
    for (int seat = 0; seat < PlayerCount(); ++seat) ships_.push_back(SpawnShip(seat));
    for (int seat = 0; seat < static_cast<int>(ships_.size()); ++seat) AssignPilot(seat);
    outcomePending_ = false;
    ++roundNumber_;
    // Listeners to the events below find the ships spawned and the state already Running.
    SetState(MatchState::Running);
    StartUfo();
    OnPlanetChosen.Raise(currentPlanet_);
    OnRoundStarted.Raise();
}

void MatchManager::ClearArena() {
    // A handle may be empty when its ship is already gone, so each is asked before the destroy.
    for (auto& handle : ships_)
        if (ShipVoxelBody* ship = handle.Get()) Engine::Object::Destroy(&ship->gameObject());
    ships_.clear();
    VoxelSystem::VoxelChunk::ClearAll();
    if (Dynamics::DebrisPool* debris = Dynamics::DebrisPool::Instance()) debris->ReleaseAll();
    if (Dynamics::ProjectilePool* shots = Dynamics::ProjectilePool::Instance()) shots->ReleaseAll();
    if (Dynamics::BlastField* blasts = Dynamics::BlastField::Instance()) blasts->Clear();
}

void MatchManager::HandleShipDestroyed(ShipVoxelBody* ship) {
    // A ship lost during the reset delay changes neither the winner nor the count of wins.
    if (state_ != MatchState::Running) return;
    OnShipEliminated.Raise(ship);
    // Resolved next frame, so two ships lost in one frame make one draw, not two outcomes.
    outcomePending_ = true;
}

void MatchManager::ResolveOutcome() {
    // With two or more ships alive nothing happens: if one of three is lost, the other two fight
    // on.
    if (state_ != MatchState::Running || MatchAuthority::Replica()) return;
    int alive = 0;
    int last = NoWinner;
    for (int seat = 0; seat < static_cast<int>(ships_.size()); ++seat)
        if (IsAlive(seat)) {
            ++alive;
            last = seat;
        }
    if (alive == 1)
        EndMatch(last);
    else if (alive == 0)
        EndMatch(NoWinner);
}

void MatchManager::EndMatch(int winner) {
    // A second call in the same round stops here, so a win is counted once.
    if (state_ != MatchState::Running) return;
    lastWinner_ = winner;
    // Any negative winner is a draw, and a draw ends the carry of the earlier winner.
    if (winner < 0) {
        DropCarry();
    } else {
        if (InRange(winner, wins_)) ++wins_[static_cast<size_t>(winner)];
        if (CarryWinnerShip)
            CaptureCarry(winner);
        else
            DropCarry();
    }
    MatchProgression& progression = Progression();
    // Draws count towards the set as well.
    progression.SetRoundsInSet(progression.RoundsInSet() + 1);
    resetAt_ = Engine::Time::GameTime() + resetDelay;
    // Wins, carry, round count and reset time are all in place before listeners hear of the end.
    SetState(MatchState::RoundOver);
    OnRoundEnded.Raise(winner);
}

// A living seat becomes the carrier in place of any earlier one. A dead seat ends the carry only
// if it was the carrier itself; otherwise the carry stays as it was.
void MatchManager::CaptureCarry(int seat) {
    const ShipVoxelBody* ship = IsAlive(seat) ? ships_[static_cast<size_t>(seat)].Get() : nullptr;
    if (ship && ship->Grid()) {
        carriedPlayer_ = seat;
        // Expanding by zero on both sides adds no cells; the resulting grid is held here for use
        // after the ship is destroyed.
        carriedGrid_ = ship->Grid()->Expanded(Engine::Vec3i(0), Engine::Vec3i(0));
        carriedBaseline_ = ship->Baseline();
    } else if (seat == carriedPlayer_) {
        DropCarry();
    }
}

void MatchManager::DropCarry() {
    // Seat and grid are set and cleared together, since callers test one or the other to learn
    // whether a ship is carried.
    carriedPlayer_ = -1;
    carriedGrid_.reset();
}

void MatchManager::ReturnToSetup() {
    MatchProgression& progression = Progression();
    const int perSet = progression.Rules().roundsPerSet;
    // Worked out first, as the steps below change the state it reads. With 3 rounds per set,
    // leaving during the third finds only 2 counted and the state Running, so the set isn't done.
    const bool setDone = state_ == MatchState::RoundOver && perSet > 0 && progression.RoundsInSet() >= perSet;
    if (static_cast<int>(survivors_.size()) != PlayerCount()) {
        // Cleared rather than resized in place: after a change of seat count no earlier survivor
        // is kept.
        survivors_.clear();
        survivors_.resize(static_cast<size_t>(PlayerCount()));
    }
    if (setDone) {
        // Picks up damage taken during the reset delay. If the carrier was lost in that time, the
        // grid captured at the round's end is used.
        if (carriedPlayer_ >= 0 && IsAlive(carriedPlayer_)) CaptureCarry(carriedPlayer_);
        // A finished set replaces all earlier survivors, so at most one seat has one and a drawn
        // last round leaves none.
        for (auto& survivor : survivors_) survivor.reset();
        if (carriedGrid_ && InRange(carriedPlayer_, survivors_))
            survivors_[static_cast<size_t>(carriedPlayer_)] = SurvivorBlueprint(carriedPlayer_);
    }
    // Leaving in the middle of a set keeps the earlier survivors but never the carried ship.
    DropCarry();
    ClearArena();
    outcomePending_ = false;
    // An unfinished set is not advanced, and OnSetCompleted is not raised for it.
    if (!setDone) {
        SetState(MatchState::Setup);
        return;
    }
    // Advanced before both events, so their listeners read the new set count.
    progression.AdvanceSet();
    SetState(MatchState::Setup);
    OnSetCompleted.Raise(progression.SetsCompleted());
}

std::unique_ptr<ShipBlueprint> MatchManager::SurvivorBlueprint(int seat) const {
    if (!carriedGrid_) return nullptr;
    // Stands in for a missing or blank loadout name: "Fox" gives "Fox Survivor", blank gives "Ship
    // Survivor".
    std::string name = "Ship";
    if (const ShipBlueprint* loadout = GetLoadout(seat)) {
        const std::string trimmed = Engine::Text::Trim(loadout->Name);
        if (!trimmed.empty()) name = trimmed;
    }
    auto design = ShipBlueprint::FromGrid(*carriedGrid_, name + " Survivor");
    // A rescued crew flies as the ship's own once the set is over.
    std::vector<Engine::Vec2i> slaves;
    // The cells are gathered first because Set changes the collection this loop walks.
    for (const auto& [cell, type] : design->Cells())
        if (type == VoxelType::SlaveCrew) slaves.push_back(cell);
    for (Engine::Vec2i cell : slaves) design->Set(cell, VoxelType::Crew);
    return design;
}

int MatchManager::SeatOf(const ShipVoxelBody* ship) const {
    for (int seat = 0; seat < static_cast<int>(ships_.size()); ++seat)
        if (ship && ships_[static_cast<size_t>(seat)].Get() == ship) return seat;
    return -1;
}

void MatchManager::HandleScooped(ShipVoxelBody* ship, VoxelType type) {
    if (state_ != MatchState::Running) return;
    const int seat = SeatOf(ship);
    // Scoops by a ship that holds no seat earn nothing.
    if (seat < 0) return;
    const int credits = Progression().RecordSalvage(seat, type, &SalvagePrices());
    OnSalvaged.Raise(seat, type, credits);
}

}  // namespace Tessaron::Core
