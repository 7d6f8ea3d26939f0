#pragma once
// The Shipyard controller: which full-screen page shows (title, lobby, ship picking, build
// grid, or nothing while a duel is flown), each pilot's pick within its budget, the build
// grid's file operations, and the launch that hands the match every seat's design, armament
// and pilot. It draws nothing: the screens on its object read its state and call it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Dynamics/Pilot/AiProfile.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/SeededRandom.h"
#include "Match/MatchProgression.h"
#include "VoxelSystem/Armaments.h"
#include "VoxelSystem/BlueprintReport.h"
#include "VoxelSystem/ShipArchetype.h"
#include "VoxelSystem/ShipAssembly.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/ShipBudget.h"

namespace Tessaron::Core {

class MatchManager;

// Stored as a 32-bit integer; the values are stable.
enum class ChooserScreen : int32_t {
    Hidden = 0,  // a match is on; only the pause card can show
    Chooser = 1,
    Assembly = 2,
    Title = 3,
    Lobby = 4,
};

class ShipChooser : public Engine::Behaviour {
public:
    static constexpr int DefaultSeed = 17;

    // Switches restored at start-up; nothing in the game writes them.
    static bool SkipOnLoad;  // start a round at once instead of showing any page
    static bool SkipTitle;   // open on the ship-picking page
    static bool SkipLobby;   // report no lobby
    static void ResetStatics();

    ShipChooser();
    ~ShipChooser() override;

    // Scene values.
    Engine::Handle<MatchManager> match;  // none: the match's Instance at start
    VoxelSystem::ShipBudget budget;      // every pilot's budget is a copy with the pilot's credits
    std::vector<VoxelSystem::ShipArchetype> defaultShips{VoxelSystem::ShipArchetype::Barge,
                                                         VoxelSystem::ShipArchetype::Bastion};
    std::vector<bool> aiByDefault{false, true};
    // Folder of saved designs; none (as the game leaves it) means the default folder.
    std::optional<std::filesystem::path> SaveFolder;

    // --- pages ---
    ChooserScreen Screen() const { return screen_; }
    int EditingPlayer() const { return editingPlayer_; }
    const std::string& StatusMessage() const { return statusMessage_; }
    int OnlineSeat() const { return onlineSeat_; }
    bool IsOnline() const { return onlineSeat_ >= 0; }
    bool IsSparring() const { return isSparring_; }
    const std::string& LobbyNotice() const { return lobbyNotice_; }
    void ClearLobbyNotice() { lobbyNotice_.clear(); }
    bool HasLobby() const;
    bool Started() const { return started_; }

    void LeaveTitle();
    void EnterShipYard();
    void ShowLobby(const std::string& notice);
    void StartVersusAi(Dynamics::AiDifficulty level);
    void StartSparring(Dynamics::AiDifficulty level);
    void EndSparring() { isSparring_ = false; }
    void BeginOnline(int seat);
    void EndOnline();
    void Open();
    void OpenAssembly(int pilot);
    void CloseAssembly();
    bool Launch();
    static void ReleaseTextFocus();

    // --- picks ---
    int PlayerCount() const;
    const VoxelSystem::ShipBudget& Budget() const { return budget; }
    VoxelSystem::ShipAssembly* Assembly() const { return assembly_.get(); }
    StartTier Tier() const;
    MatchProgression* Progression() const;
    const VoxelSystem::ShipBlueprint* GetSelection(int pilot) const;
    const VoxelSystem::BlueprintReport* GetReport(int pilot) const;
    VoxelSystem::ShipArmament GetArmament(int pilot) const;
    VoxelSystem::ShieldStats GetShield(int pilot) const;
    const VoxelSystem::ShipBudget& GetBudget(int pilot);
    int GetPresetIndex(int pilot) const;
    int GetSavedIndex(int pilot) const;
    int GetRosterIndex(int pilot) const;
    VoxelSystem::ShipArchetype GetRandomClass(int pilot) const;
    bool IsRandomAny(int pilot) const;
    bool IsAi(int pilot) const;
    const std::string& GetSetNote(int pilot) const;
    int RosterCount() const;
    std::string RosterName(int index) const;
    bool RosterIsSaved(int index) const;
    Dynamics::AiDifficulty Difficulty() const { return difficulty_; }
    int PlanetChoice() const;
    int LastRandomSeed() const { return lastRandomSeed_; }
    bool CanLaunch() const;

    void SelectPreset(int pilot, VoxelSystem::ShipArchetype archetype);
    void SelectCustom(int pilot, const VoxelSystem::ShipBlueprint* design);
    void SelectSaved(int pilot, int index);
    void CycleRoster(int pilot, int step);
    void CycleSaved(int pilot);
    void SetArmament(int pilot, VoxelSystem::ShipArmament armament);
    void CyclePrimary(int pilot, int step);
    void CycleSpecial(int pilot, int step);
    void SetAi(int pilot, bool ai);
    void SetRandomClass(int pilot, VoxelSystem::ShipArchetype archetype);
    void SetRandomAny(int pilot, bool any);
    void Randomize(int pilot);
    void RandomizeBoth();
    void RandomizeFromSeed(int pilot, int seed);
    void Randomize(int pilot, VoxelSystem::ShipArchetype archetype, int seed);
    void RandomizeAssembly(int pilot);
    int NextSeed();
    void SetDifficulty(Dynamics::AiDifficulty level);
    void CyclePlanet(int step);
    void SetStartTier(StartTier tier);
    // The online opponent's pick, taken as it came (its name cleaned) and checked against
    // this side's budget for that seat.
    void ApplyRemote(int pilot, std::unique_ptr<VoxelSystem::ShipBlueprint> design, VoxelSystem::ShipArmament armament);

    // --- saved designs ---
    const std::vector<std::unique_ptr<VoxelSystem::ShipBlueprint>>& SavedShips() const { return saved_; }
    void RefreshSaved();
    std::optional<std::filesystem::path> SaveDesign();
    const VoxelSystem::ShipBlueprint* SurvivorOf(int pilot);
    std::optional<std::filesystem::path> SaveSurvivor(int pilot);
    bool DeleteDesign();
    bool IsSavedName(const std::string& name) const;
    std::vector<std::filesystem::path> ListDesigns() const;
    bool LoadDesign(const std::filesystem::path& path);

    Engine::Event<> OnScreenChanged;
    Engine::Event<int> OnSelectionChanged;
    Engine::Event<> OnLaunching;
    Engine::Event<> OnLaunched;
    Engine::Event<> OnTierChanged;
    Engine::Event<> OnDifficultyChanged;
    Engine::Event<> OnSetCompleted;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    struct Pick {
        std::unique_ptr<VoxelSystem::ShipBlueprint> selection;
        VoxelSystem::BlueprintReport report;
        VoxelSystem::ShipArmament armament;
        bool ai = false;
        VoxelSystem::ShipArchetype randomClass = VoxelSystem::ShipArchetype::Dart;
        bool randomAny = true;
        int presetIndex = -1;
        int savedIndex = -1;
        bool userPicked = false;
        bool customDesign = false;
        std::string setNote;
    };

    MatchManager* Match() const;
    MatchManager* FindMatch();
    bool InRange(int pilot) const { return pilot >= 0 && pilot < static_cast<int>(picks_.size()); }
    void EnsureSelections();
    void DefaultSelection(int pilot);
    void RefreshBudgets();
    bool SetSelection(int pilot, std::unique_ptr<VoxelSystem::ShipBlueprint> design);
    void Validate(int pilot);
    void RefitSelections(bool resetDefaults);
    bool TryRollSaved(int pilot, int seed);
    void SetScreen(ChooserScreen next);
    void ShowPage(ChooserScreen next);
    void HandleSetCompleted(int sets);
    void EnsureAssembly();

    std::vector<Pick> picks_;
    std::vector<VoxelSystem::ShipBudget> budgets_;
    std::vector<std::unique_ptr<VoxelSystem::ShipBlueprint>> saved_;
    std::unique_ptr<VoxelSystem::ShipAssembly> assembly_;
    std::optional<Engine::SeededRandom> seeds_;
    Engine::Handle<MatchManager> subscribedMatch_;
    Engine::EventToken setToken_ = 0;
    bool started_ = false;
    ChooserScreen screen_ = ChooserScreen::Hidden;
    int editingPlayer_ = -1;
    std::string statusMessage_;
    int onlineSeat_ = -1;
    bool isSparring_ = false;
    std::string lobbyNotice_;
    Dynamics::AiDifficulty difficulty_ = Dynamics::AiDifficulty::Normal;
    int lastRandomSeed_ = 0;
};

}  // namespace Tessaron::Core
