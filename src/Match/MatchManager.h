#pragma once
// The duel: the ships of the current round, when a round ends and who won, each seat's wins,
// the winner's damaged ship carried into the next round of a set, the survivor of a finished
// set, and the salvage that feeds the set's credits. It knows nothing of screens: the Shipyard
// hands it each seat's design, armament and pilot and calls StartMatch; online, the client's
// synchronisation drives it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Dynamics/Pilot/AiProfile.h"
#include "Dynamics/Planet/PlanetCatalog.h"
#include "Dynamics/Services/MatchView.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Prefab.h"
#include "Match/MatchProgression.h"
#include "Match/MatchState.h"
#include "Match/ShipSpawn.h"
#include "VoxelSystem/Armaments.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/ShipBudget.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::Dynamics {
class AlienUfo;
class PlanetBody;
}  // namespace Tessaron::Dynamics


namespace Tessaron::Engine {
class Material;
}

namespace Tessaron::Core {

using Dynamics::ShipList;

class MatchManager : public Engine::Behaviour {
public:
    static constexpr int NoWinner = -1;
    static constexpr float DefaultStartRadius = 30.0f;
    static constexpr float FixedStartAngle = 180.0f;
    static constexpr int RotatePlanets = -1;
    static constexpr float MinStartRadius = 16.0f;
    static constexpr float MaxStartRadius = 40.0f;
    static constexpr float StartOrbitBrisk = 1.6f;
    static constexpr float MinStartOrbitSpeed = 7.0f;
    static constexpr float MaxStartOrbitSpeed = 14.0f;

    // Switches restored at start-up; nothing in the game writes them otherwise.
    static bool CarryWinnerShip;     // the round winner keeps its damaged ship for the next round
    static bool ScaleStartToPlanet;  // the start radius follows the planet's size
    static bool HoldStartOrbit;      // ships hold their start orbit until the pilot steers
    static bool ClassicPlanet;       // leave the planet's look alone; plain orbit speed
    static std::optional<Dynamics::PlanetType> PinnedPlanet;  // the planet of every round
    static std::optional<float> PinnedStartAngle;             // the start angle of every round
    static void ResetStatics();

    MatchManager();
    ~MatchManager() override;

    // The manager that woke last; null once it is destroyed, and before any scene.
    static MatchManager* Instance();

    // Scene values: set them before the scene runs.
    void Configure(Engine::Prefab shipTemplate, const std::vector<ShipSpawn>* spawns);
    bool startOnPlay = true;
    float resetDelay = 3.0f;  // game seconds from a round's end to what follows
    ProgressionRules progressionRules;
    Engine::Handle<Engine::Material> shieldMaterial;

    // --- flow ---
    void StartMatch();
    void EndMatch(int winner);
    void ReturnToSetup();
    void HandleShipDestroyed(VoxelSystem::ShipVoxelBody* ship);

    // --- state ---
    MatchState State() const { return state_; }
    int LastWinner() const { return lastWinner_; }
    int RoundNumber() const { return roundNumber_; }
    float StartAngle() const { return startAngle_; }
    const Dynamics::PlanetType& CurrentPlanet() const { return currentPlanet_; }
    float StartOrbitRate() const { return startOrbitRate_; }
    float CurrentStartRadius() const { return currentStartRadius_; }
    int PlayerCount() const { return static_cast<int>(spawns_.size()); }
    // One entry per seat, seat 0 first; the list lives as long as the manager.
    const ShipList& Ships() const { return ships_; }
    int CarriedPlayer() const { return carriedGrid_ ? carriedPlayer_ : -1; }
    const VoxelSystem::VoxelGrid* CarriedGrid() const { return carriedGrid_.get(); }
    MatchProgression& Progression();
    float ResetDelay() const { return resetDelay; }
    Engine::Vec2 ArenaHalfExtents() const { return arenaHalfExtents_; }
    float StartRadius() const { return startRadius_; }
    Dynamics::AlienUfo* Ufo() const { return ufo_.Get(); }
    bool UfoEnabled() const { return ufoEnabled_; }
    void SetUfoEnabled(bool enabled);

    // --- queries; a seat out of range gives the neutral answer ---
    bool IsAlive(int seat) const;
    int AliveCount() const;
    int GetWins(int seat) const;
    const VoxelSystem::ShipBlueprint* GetLoadout(int seat) const;
    VoxelSystem::ShipArmament GetArmament(int seat) const;
    bool IsAiControlled(int seat) const;
    const VoxelSystem::ShipBlueprint* GetSurvivor(int seat) const;
    const ShipSpawn& GetSpawn(int seat) const { return spawns_.at(static_cast<size_t>(seat)); }
    static std::string PlanetChoiceName(int choice);

    // --- settings; a seat below 0 or at or above the player count is ignored ---
    // Keeps a copy of the design.
    void SetLoadout(int seat, const VoxelSystem::ShipBlueprint* blueprint);
    void SetArmament(int seat, VoxelSystem::ShipArmament armament);
    void SetAiControlled(int seat, bool ai);
    void ClearSurvivor(int seat);
    int PlanetChoice() const { return planetChoice_; }
    void SetPlanetChoice(int choice) { planetChoice_ = choice >= 0 && choice <= 4 ? choice : RotatePlanets; }
    void SetNextPlanet(const Dynamics::PlanetType& planet) { forcedPlanet_ = planet; }
    void ClearNextPlanet() { forcedPlanet_.reset(); }
    void SetStartAngle(std::optional<float> angle) { forcedStartAngle_ = angle; }
    Dynamics::AiDifficulty AiDifficulty() const { return aiDifficulty_; }
    void SetAiDifficulty(Dynamics::AiDifficulty level) { aiDifficulty_ = level; }
    // The prices set for this match, else the default budget's.
    const VoxelSystem::ShipBudget& SalvagePrices() const;
    void SetSalvagePrices(std::optional<VoxelSystem::ShipBudget> prices) { salvagePrices_ = std::move(prices); }
    // A radius of 0 or less keeps the spawn points as they are.
    void SetStartOrbit(float radius, bool randomAngle);

    // Where a start on a clockwise orbit puts a ship: its position, heading (degrees, nose
    // along the velocity) and velocity.
    static ShipSpawn OrbitalStart(Engine::Vec2 centre, float radius, float angleDegrees, float speed);
    // How far from a planet's centre the ships start: clear of its air and of what it draws.
    static float StartRadiusFor(const Dynamics::PlanetBody* planet);

    // Raised after the state each reports has changed, in the order the flow gives.
    Engine::Event<MatchState> OnStateChanged;
    Engine::Event<Dynamics::PlanetType> OnPlanetChosen;
    Engine::Event<> OnRoundStarted;
    Engine::Event<VoxelSystem::ShipVoxelBody*> OnShipEliminated;
    Engine::Event<int> OnRoundEnded;     // the winning seat, -1 for a draw
    Engine::Event<int> OnSetCompleted;   // sets completed so far
    Engine::Event<int, VoxelSystem::VoxelType, int> OnSalvaged;  // seat, block kind, credits

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetState(MatchState next);
    void ResolveOutcome();
    void CaptureCarry(int seat);
    void DropCarry();
    void ClearArena();
    std::unique_ptr<VoxelSystem::ShipBlueprint> SurvivorBlueprint(int seat) const;
    void HandleScooped(VoxelSystem::ShipVoxelBody* ship, VoxelSystem::VoxelType type);
    int SeatOf(const VoxelSystem::ShipVoxelBody* ship) const;

    // The steps of a round's set-up, in the order StartMatch takes them.
    void ChoosePlanet();
    void LayOutStarts();
    VoxelSystem::ShipVoxelBody* SpawnShip(int seat);
    void AssignPilot(int seat);
    void StartUfo();

    Engine::Prefab shipTemplate_;
    std::vector<ShipSpawn> spawns_;
    Engine::Vec2 arenaHalfExtents_{90.0f, 54.0f};
    float startRadius_ = DefaultStartRadius;
    bool randomStartAngle_ = true;
    bool ufoEnabled_ = true;

    ShipList ships_;
    std::vector<int> wins_;
    std::vector<std::unique_ptr<VoxelSystem::ShipBlueprint>> loadouts_;
    std::vector<bool> aiControlled_;
    std::vector<VoxelSystem::ShipArmament> armaments_;
    std::vector<std::unique_ptr<VoxelSystem::ShipBlueprint>> survivors_;
    float resetAt_ = 0.0f;
    bool outcomePending_ = false;
    int carriedPlayer_ = -1;
    std::unique_ptr<VoxelSystem::VoxelGrid> carriedGrid_;
    VoxelSystem::ShipBaseline carriedBaseline_{};
    std::unique_ptr<MatchProgression> progression_;
    Engine::Handle<Dynamics::AlienUfo> ufo_;
    Dynamics::AiDifficulty aiDifficulty_ = Dynamics::AiDifficulty::Normal;
    std::optional<float> forcedStartAngle_;
    int planetChoice_ = RotatePlanets;
    std::optional<Dynamics::PlanetType> forcedPlanet_;
    bool hasPlanet_ = false;
    std::optional<VoxelSystem::ShipBudget> salvagePrices_;
    Engine::EventToken scoopToken_ = 0;

    MatchState state_ = MatchState::Setup;
    int lastWinner_ = NoWinner;
    int roundNumber_ = 0;
    float startAngle_ = FixedStartAngle;
    Dynamics::PlanetType currentPlanet_ = Dynamics::PlanetCatalog::Standard();
    float startOrbitRate_ = 0.0f;
    float currentStartRadius_ = DefaultStartRadius;
};

}  // namespace Tessaron::Core
