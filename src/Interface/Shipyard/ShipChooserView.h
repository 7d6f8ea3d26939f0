#pragma once
// The Shipyard's screens: the ship-picking page (a header, the match settings or the online
// strip, one card per pilot, the launch or ready bar and the first thing that stops the
// launch), the build grid's page, and while a duel is flown the pause hint or the pause card.
// It sits on the Shipyard controller's object and draws whatever page the controller shows;
// every press turns into one of the controller's operations. Which page shows is never this
// screen's own state.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Rect.h"
#include "Interface/PointerUi.h"
#include "Interface/Shipyard/AssemblyPage.h"
#include "Match/MatchProgression.h"
#include "VoxelSystem/Armaments.h"
#include "VoxelSystem/BlueprintReport.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::VoxelSystem {
class ShipAssembly;
class ShipBlueprint;
}  // namespace Tessaron::VoxelSystem

namespace Tessaron::Net {
class NetMatchSync;
}

namespace Tessaron::Core {

class ShipChooser;
enum class ChooserScreen : int32_t;

class ShipChooserView final : public Engine::Behaviour {
public:
    using Rect = Engine::Rect;
    using Color = Engine::Color;

    static constexpr int IsoCellCapacity = 160;
    static constexpr size_t StatusLimit = 150;

    // Keyboard summary of pilots 1 and 2.
    static const std::array<const char*, 2> ControlHints;

    // Multiplier of hull colours in the ship pictures (the scene may set it).
    float hullBrightness = 1.9f;

    AssemblyPage& Assembly() { return assembly; }

    // ---- Members the scripted runs and the touch controls use ------------------------------
    bool IsPaused() const { return paused; }
    PointerUi& Pointer() { return ui; }
    Rect PauseRect();
    Rect GuideRect();
    Rect QuitRect();
    void PressAt(Engine::Vec2 point) { ui.SimulatePress(point, false); }
    void TogglePause();
    void SetPaused(bool value);

    // ---- Geometry, for the frame and its tests ---------------------------------------------
    struct ChooserLayout {
        Rect guide, lobby, quit, display;  // header buttons
        Rect strip;
        std::array<Rect, 4> tiers{};
        std::array<Rect, 3> levels{};
        Rect planet;
        std::vector<Rect> cards;
        Rect bar, status, randomize, launch;
    };
    static ChooserLayout LayoutChooser(float u, const Rect& area, int players);
    // One pilot card in the panel rectangle P; the loadout rows are their middles (the arrows
    // sit 4u wide on either side).
    struct CardLayout {
        float s = 1;
        Rect title, human, computer, portrait, picture, name, issue, credits, stats;
        float loadoutY = 0, primaryY = 0, triggerY = 0, specialY = 0, shieldY = 0, rowHeight = 0, statusY = 0;
        Rect primaryRow, specialRow;
        Rect rosterLeft, rosterMiddle, rosterRight, randomize, randomClass, survivor, build, buildBesideSurvivor;
    };
    static CardLayout LayoutCard(float u, const Rect& P);
    struct PauseLayout {
        Rect card;
        std::vector<Rect> rows;
    };
    static PauseLayout LayoutPause(float u, const Rect& area, float screenWidth, int rows);

    // ---- What the Escape key does, first that applies --------------------------------------
    enum class EscapeAction { None, EndArrange, TogglePause, CloseAssembly, ShowLobby };
    struct EscapeContext {
        bool keyboard = true, guideOpen = false, chatTyping = false, chatJustClosed = false;
        bool arranging = false, online = false, mobile = false, hasLobby = false, sparring = false;
    };
    static EscapeAction EscapeFor(ChooserScreen page, const EscapeContext& context);

    // ---- Texts (numbers in the C locale's form on every machine) ---------------------------
    static std::string TierLabel(StartTier tier, const ProgressionRules& rules);
    static std::string PrimaryLine(const VoxelSystem::PrimaryStats& stats);
    static std::string TriggerLine(VoxelSystem::PrimaryWeapon weapon);
    static std::string SpecialLine(const VoxelSystem::SpecialStats& stats);
    static std::string ShieldLine(const VoxelSystem::ShieldStats& stats);
    // "READY TO FIGHT", or the first issue followed by how many more there are.
    static std::string IssueSummary(const VoxelSystem::BlueprintReport& report);
    // "PLAYER n: " and the first issue of the first pilot whose design breaks a rule; "" when none.
    static std::string FirstBlocker(std::span<const VoxelSystem::BlueprintReport* const> reports);
    static std::string SetProgressLine(const MatchProgression* progression);
    // Firepower and rate; readiness and damage: 1 to 5 lit pips each.
    static std::array<int, 2> PrimaryPips(const VoxelSystem::PrimaryStats& stats);
    static std::array<int, 2> SpecialPips(const VoxelSystem::SpecialStats& stats);
    // The cube size of the isometric picture of a design with these bounds in the area.
    static float IsoCellSize(const Rect& area, Engine::Vec2i min, Engine::Vec2i max, float u);

    // ---- Per-pilot texts -------------------------------------------------------------------
    struct PilotTexts {
        std::string summary, statLine, issueSummary, primaryName, primaryStats, triggerLine, specialName,
            specialStats, shieldLine;
    };
    const PilotTexts* Texts(int pilot);
    std::string GetShieldLine(int pilot);
    // Rebuilds of a pilot's texts so far (for tests of the cache).
    int Rebuilds(int pilot) const;

    std::string FirstBlocker() const;
    Color ColorFor(VoxelSystem::VoxelType type, int pilot) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    void OnGUI() override;

private:
    // What a pilot's texts were built from: they are rebuilt whenever any of it changes, so a
    // text never outlives the design, budget or armament it describes.
    struct TextKey {
        const VoxelSystem::ShipBlueprint* design = nullptr;
        std::string name;
        VoxelSystem::BlueprintIssue issues = VoxelSystem::BlueprintIssue::None;
        int cost = 0, credits = 0, left = 0, crew = 0, energy = 0, blocks = 0, required = 0;
        float power = 0;
        VoxelSystem::ShipArmament armament;
        VoxelSystem::ShieldStats shield;
        bool operator==(const TextKey&) const = default;
    };
    struct PilotCache {
        std::string playerTitle;
        PilotTexts texts;
        TextKey key;
        bool dirty = true;
        int rebuilds = 0;
    };

    ShipChooser* Chooser() const { return chooser.Get(); }
    void LeavePause();
    void HandleSelectionChanged(int pilot);
    void HandleScreenChanged();
    void HandleKeys();
    void EnsurePlayerText();
    void RebuildIfStale(int pilot);
    TextKey KeyFor(int pilot);
    Net::NetMatchSync* OnlineSync();

    // Pages.
    void DrawChooser();
    void DrawSettingsStrip(const ChooserLayout& l);
    void DrawOnlineStrip(const Rect& s);
    bool PlanetButton(const Rect& r);
    void DrawBar(const ChooserLayout& l);
    void DrawOnlineBar(const Rect& b, float randomWidth, float gap);
    void DrawAssembly();
    void DrawHidden();
    void DrawMatchHint();
    void DrawPauseCard();
    void LeaveDuel();

    // The pilot card.
    void DrawPlayerPanel(int pilot, const Rect& rect, bool readOnly);
    void DrawCardBody(int pilot, const Rect& p, bool readOnly);
    void DrawLoadout(int pilot, const CardLayout& l, bool enabled);
    int DrawLoadoutRow(const Rect& middle, const std::string& label, const std::string& hint,
                       const Engine::Texture* icon, int pipsA, int pipsB, bool enabled);
    bool ArrowButton(const Rect& r, bool right, bool enabled, const std::string& hint);
    void DrawIsoBlueprint(const Rect& area, const VoxelSystem::ShipBlueprint* blueprint, int pilot);
    void DrawPortraitFrame(int pilot, const Rect& r, Color trim);
    std::string PanelTitle(int pilot) const;
    static std::string ControlsFor(int pilot);
    int RandomOption(int pilot) const;
    void PickRandomOption(int pilot, int option);
    const Engine::GuiStyle& HeadingStyle();
    const Engine::GuiStyle& BoldLeftStyle();

    PointerUi ui;
    // The build grid's page, drawn with this screen's kit.
    AssemblyPage assembly;
    Engine::Handle<ShipChooser> chooser;
    Engine::Handle<Net::NetMatchSync> onlineSync;
    std::vector<PilotCache> pilots;
    std::vector<std::string> classNames, randomOptions, tierLabels;
    Engine::GuiStyle headingCache, boldLeftCache;
    bool headingBuilt = false, boldLeftBuilt = false;
    float headingWidth = 0;
    Engine::EventToken selectionToken = 0, screenToken = 0;
    bool paused = false;

    struct IsoCell {
        int x, y;
        VoxelSystem::VoxelType type;
    };
    static std::vector<IsoCell> isoCells;
};

}  // namespace Tessaron::Core
