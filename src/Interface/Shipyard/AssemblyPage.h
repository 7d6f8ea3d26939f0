#pragma once
// The Shipyard's Assembly page: the build grid on which one pilot's design is edited block by
// block. The grid sits in the middle, the block palette and tools on the left, and on the right
// the design's name, its price, block count, power and shield, what is wrong with it, the file
// buttons (save, load, delete) and Done. The editing session itself is the controller's
// (`ShipChooser::Assembly`); this page draws it, turns presses and keys into its operations and
// keeps the page's texts, rebuilt only when the design changes.
//
// The Shipyard screen owns one page and one kit. It attaches them once, calls FrameStep every
// frame after the kit's Sample (the name typed by text events or keys, the on-screen keyboard,
// Backspace, Control+A and Escape, which closes the grid), and Draw in its interface pass
// between the kit's BeginFrame and EndFrame while the controller shows the Assembly page.
//
// In the grid +y is up: the design's front is at the top of the screen.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Rect.h"
#include "Interface/PointerUi.h"
#include "Interface/TouchInput.h"
#include "Match/ShipChooser.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Core {

class AssemblyPage {
public:
    using Rect = Engine::Rect;
    using Color = Engine::Color;

    static constexpr int MaxNameLength = 24;
    static constexpr int MaxListedDesigns = 5;
    static constexpr int AssemblyDropdownId = 100;
    static constexpr float DeleteArmSeconds = 3.0f;  // real time
    static constexpr float HullBrightness = 1.9f;
    static constexpr std::array<VoxelSystem::VoxelType, 6> Palette{
        VoxelSystem::VoxelType::Shell,  VoxelSystem::VoxelType::Crew,   VoxelSystem::VoxelType::Core,
        VoxelSystem::VoxelType::Energy, VoxelSystem::VoxelType::Weapon, VoxelSystem::VoxelType::Thruster};

    Color gridColor{0.03f, 0.04f, 0.1f, 1};
    Color gridLineColor{0.12f, 0.16f, 0.34f, 1};

    // ---- The page's state ----------------------------------------------------------------
    bool assemblyDirty = true;  // the texts must be rebuilt
    std::string nameLine, creditsLine, voxelsLine, powerLine, assemblyShieldLine;
    std::vector<std::string> issueLines;
    bool designListOpen = false;
    std::vector<std::string> designPaths, designNames;
    double deleteArmedUntil = 0;  // real time until which a second DELETE press deletes
    std::string deleteArmedName;
    int paintMode = 0;  // what a drag over the grid does: 0 nothing, 1 place, 2 erase
    bool eraseMode = false;
    bool nameSelected = false;  // the next character replaces the name, Backspace clears it
    int64_t lastTextFrame = -1;
    TouchTextEntry nameEntry;
    std::optional<std::string> lastNameEntryText;
    std::vector<std::string> paletteLabels;

    AssemblyPage() = default;
    ~AssemblyPage();
    AssemblyPage(const AssemblyPage&) = delete;
    AssemblyPage& operator=(const AssemblyPage&) = delete;

    // The screen's kit and the controller it draws; listens to the controller's page changes.
    void Attach(PointerUi& ui, ShipChooser& chooser);
    void Detach();

    // Every frame, after the kit's Sample.
    void FrameStep();
    // In the interface pass, between the kit's BeginFrame and EndFrame, on the Assembly page.
    void Draw();

    // ---- Geometry (valid outside the interface pass) ------------------------------------
    Rect GridRect();
    bool GuiToCell(Engine::Vec2 point, Engine::Vec2i& cell);
    Rect CellRect(Engine::Vec2i cell);
    // The palette and tools column, and the readout column beside the grid.
    Rect ToolsRect();
    Rect ReadoutRect();

    static std::string CleanName(std::string_view text);
    std::string AssemblyShieldLine();
    // Whether the DELETE button reads "CLICK AGAIN TO DELETE" now.
    bool DeleteArmed();

    static std::string_view PaletteHint(VoxelSystem::VoxelType type);
    static std::string AssemblyHelp(std::string_view separator);
    static Color ColorFor(VoxelSystem::VoxelType type, int pilot);
    static std::string ShieldLine(const VoxelSystem::ShieldStats& stats);

    // The typing steps, for the frame step and tests.
    void HandleText(char32_t ch);
    void AddNameCharacter(char32_t ch);
    void RefreshDesignList();
    void RebuildAssemblyText();

private:
    ShipChooser* Chooser() const { return chooser_.Get(); }
    VoxelSystem::ShipAssembly* Session() const;
    int Pilot() const;
    void EnsurePlayerText();
    void ListenToSession();
    void HandlePageChanged();
    void PollNameEntry();
    void TypeFromKeys();
    void Rename(const std::string& name);
    void DrawGrid(VoxelSystem::ShipAssembly& session, const Rect& g, int pilot);
    void HandleGridInput(VoxelSystem::ShipAssembly& session);
    void DrawTools(VoxelSystem::ShipAssembly& session, const Rect& l, int pilot);
    void DrawReadout(VoxelSystem::ShipAssembly& session, const Rect& r);
    bool IsSaved();

    PointerUi* ui_ = nullptr;
    Engine::Handle<ShipChooser> chooser_;
    VoxelSystem::ShipAssembly* listened_ = nullptr;
    Engine::EventToken screenToken_ = 0, changedToken_ = 0;
    std::vector<std::string> assemblyTitles_;
    std::vector<std::string> randomOptions_;
    // The DELETE button's question, asked of the save folder only when the name or the folder
    // changed, not every pass.
    std::optional<bool> savedAnswer_;
};

}  // namespace Tessaron::Core
