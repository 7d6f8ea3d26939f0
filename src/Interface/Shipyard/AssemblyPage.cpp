/*
 * Draws the ship-building page and turns input into edits of the session that the controller owns.
 * FrameStep handles the keyboard and the name: typed text, the touch entry, Backspace, Escape.
 * Draw lays out grid, tools and readout, and applies mouse presses in the same pass. Edits reach
 * the page again through the session's change event, which only sets `assemblyDirty`; the next
 * Draw, or AssemblyShieldLine, then rebuilds the cached texts. Both entry points call
 * ListenToSession first, because the controller can swap its session between calls. Whether the
 * design is saved is cached apart, in `savedAnswer_`, and must be reset wherever the name or the
 * save folder changes.
 */
#include "Interface/Shipyard/AssemblyPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Engine/Core/Time.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/Keyboard.h"
#include "Engine/Platform/Text.h"
#include "Interface/ChatView.h"
#include "Interface/MobileTouchHUD.h"
#include "Match/DesignName.h"
#include "VoxelSystem/Armaments.h"
#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipAssembly.h"
#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/ShipPresets.h"

namespace Tessaron::Core {

using Engine::Key;
using Engine::Vec2;
using Engine::Vec2i;
using VoxelSystem::ShipAssembly;
using VoxelSystem::VoxelType;
namespace Text = Engine::Text;

namespace {

// Signed, so that `lastTextFrame` can start at -1 and match no real frame.
int64_t FrameNow() { return static_cast<int64_t>(Engine::Time::FrameCount()); }
// The clock of the DELETE confirmation: `deleteArmedUntil` is a moment on it.
double RealNow() { return Engine::Time::RealtimeSinceStartup(); }

std::string OneDecimal(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

// "0.#": one decimal, none when it is zero.
std::string AtMostOneDecimal(float v) {
    // 2.04 becomes "2.0" and then "2", while 2.5 stays "2.5". The trailing ".0" is tested on the
    // rounded text rather than on the number, so values that merely round to a whole one lose it
    // too.
    std::string s = OneDecimal(v);
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

// Works in UTF-16 units because the name limit is counted in them. The character is narrowed to a
// single unit, so callers must pass one unit at a time, as FrameStep does.
std::string AppendUnit(const std::string& base, char32_t ch) {
    std::u16string units = Text::Utf8ToUtf16(base);
    units.push_back(static_cast<char16_t>(ch));
    return Text::Utf16ToUtf8(units);
}

}  // namespace

// The event callbacks capture `this`, so they have to be gone before the page is.
AssemblyPage::~AssemblyPage() { Detach(); }

// Detaching first makes a second Attach harmless: the old subscriptions are dropped before new
// ones are made. Both arguments are kept by reference, not copied, so the kit must outlive the
// attachment.
void AssemblyPage::Attach(PointerUi& ui, ShipChooser& chooser) {
    Detach();
    ui_ = &ui;
    chooser_ = &chooser;
    screenToken_ = chooser.OnScreenChanged.Subscribe([this] { HandlePageChanged(); }, this);
    // Entry 0 is "Any" and class i of ShipPresets::All sits at i + 1. DrawTools converts between
    // the two with that offset, so nothing else may be put into this list.
    randomOptions_.assign(1, "Any");
    for (VoxelSystem::ShipArchetype a : VoxelSystem::ShipPresets::All) randomOptions_.push_back(VoxelSystem::ArchetypeName(a));
    assemblyDirty = true;
    // The controller may already have a session open, and no page change would announce it.
    ListenToSession();
}

// Also runs on a page that was never attached, where each step finds nothing to undo. The session
// is looked up through the controller, so the handle is reset only after both events are
// unsubscribed.
void AssemblyPage::Detach() {
    if (ShipChooser* c = chooser_.Get()) c->OnScreenChanged.Unsubscribe(&screenToken_);
    // The session belongs to the controller, which outlives the page on its object.
    if (listened_ && chooser_ && chooser_->Assembly() == listened_) listened_->OnChanged.Unsubscribe(&changedToken_);
    listened_ = nullptr;
    screenToken_ = changedToken_ = 0;
    chooser_.Reset();
    ui_ = nullptr;
    nameEntry.Close();
}

// Asked of the controller on each call and not kept, so the answer can differ before and after a
// button's action. Null means there is no controller or no open session.
ShipAssembly* AssemblyPage::Session() const {
    const ShipChooser* c = Chooser();
    return c ? c->Assembly() : nullptr;
}

// The index is forced into the range of existing pilots: with 2 pilots, -1 gives 0 and 5 gives 1.
// The inner max keeps the upper bound at 0 when there are no players, since std::clamp needs its
// bounds in order.
int AssemblyPage::Pilot() const {
    const ShipChooser* c = Chooser();
    if (!c) return 0;
    return std::clamp(c->EditingPlayer(), 0, std::max(c->PlayerCount() - 1, 0));
}

// Moves the change subscription to the controller's current session. It returns at once when
// nothing changed, which makes it cheap enough for each FrameStep and Draw.
void AssemblyPage::ListenToSession() {
    ShipAssembly* session = Session();
    if (session == listened_) return;
    if (listened_ && chooser_) listened_->OnChanged.Unsubscribe(&changedToken_);
    listened_ = session;
    // The callback only raises a flag, so many edits during one frame cost a single rebuild of the
    // texts.
    changedToken_ = session ? session->OnChanged.Subscribe([this] { assemblyDirty = true; }, this) : 0;
    assemblyDirty = true;
}

// Puts the page's tools back to their starting state on a page change, so that an eraser, an open
// list or a half-finished drag does not carry over to the next visit.
void AssemblyPage::HandlePageChanged() {
    assemblyDirty = true;
    eraseMode = false;
    designListOpen = false;
    paintMode = 0;
    savedAnswer_.reset();
    const ShipChooser* c = Chooser();
    // On arrival the name counts as selected, so the first typed character replaces it instead of
    // being added to it.
    nameSelected = c && c->Screen() == ChooserScreen::Assembly;
    nameEntry.Close();
}

// ---- Texts ---------------------------------------------------------------------------------

void AssemblyPage::EnsurePlayerText() {
    // Titles are made again only when the number of players changes. The palette labels are filled
    // on the first call with a controller; from then on both sizes are 6 and the block is skipped,
    // so the prices shown are those read at that time.
    const ShipChooser* c = Chooser();
    if (!c) return;
    const int n = c->PlayerCount();
    if (static_cast<int>(assemblyTitles_.size()) != n) {
        assemblyTitles_.clear();
        for (int i = 0; i < n; ++i) assemblyTitles_.push_back("BUILD A SHIP  -  PILOT " + std::to_string(i + 1));
    }
    if (paletteLabels.size() != Palette.size()) {
        paletteLabels.clear();
        for (VoxelType type : Palette) {
            const int price = c->Budget().CostOf(type);
            std::string label = VoxelSystem::VoxelTypeDefaults::DisplayName(type);
            // A price of zero or less reads "free"; a price of 5 reads as the block's name, three
            // spaces and "5".
            label += price <= 0 ? "   free" : "   " + std::to_string(price);
            if (type == VoxelType::Core) label += "  (exactly 1)";
            paletteLabels.push_back(std::move(label));
        }
    }
}

// Refreshes the cached texts of the readout from the session's report and budget. Without a
// session it still clears the dirty flag and leaves the previous texts standing.
void AssemblyPage::RebuildAssemblyText() {
    assemblyDirty = false;
    // The name may be what changed, so the saved question has to be asked again.
    savedAnswer_.reset();
    ShipAssembly* session = Session();
    if (!session) return;
    const auto& report = session->Report();
    const auto& budget = session->Budget();
    const std::string& name = session->Blueprint().Name;
    // A rename disarms DELETE, even back to the name it was armed for.
    if (name != deleteArmedName) deleteArmedUntil = 0;
    // The underscore stands in for a text cursor. DrawReadout shows this line only while the name
    // is neither empty nor selected.
    nameLine = name + "_";
    creditsLine = "CREDITS LEFT  " + std::to_string(report.creditsRemaining) + " / " + std::to_string(budget.credits);
    voxelsLine = "BLOCKS  " + std::to_string(report.voxelCount) + " / " + std::to_string(budget.maxVoxels);
    // The ratio is shown as a rounded percentage: 0.75 reads "75%". Thruster and weapon systems
    // are added together, since both draw on the same Energy blocks.
    powerLine = "POWER  " + std::to_string(Engine::Mathf::RoundToIntHalfEven(100.0f * report.powerRatio)) + "%  (" +
                std::to_string(report.energyCount) + " Energy for " +
                std::to_string(report.thrusterSystems + report.weaponSystems) + " systems)";
    const ShipChooser* c = Chooser();
    // The shield depends on the pilot's primary weapon as well as on the blocks, so the armament
    // comes from the controller. An editing index below 0 is read as pilot 0.
    const VoxelSystem::ShipArmament armament = c ? c->GetArmament(std::max(c->EditingPlayer(), 0)) : VoxelSystem::ShipArmament{};
    assemblyShieldLine = ShieldLine(VoxelSystem::Armaments::ShieldFor(&session->Blueprint(), armament.primary));
    // Walking AllIssues gives the lines a fixed order, whatever order the problems arose in.
    issueLines.clear();
    for (VoxelSystem::BlueprintIssue issue : VoxelSystem::BlueprintValidator::AllIssues)
        if (report.Has(issue)) issueLines.push_back(VoxelSystem::BlueprintValidator::Describe(issue));
}

// Rebuilds on demand, so a caller outside the drawing pass does not get a line from before the
// last edit.
std::string AssemblyPage::AssemblyShieldLine() {
    if (assemblyDirty) RebuildAssemblyText();
    return assemblyShieldLine;
}

// The capacity drops a zero decimal while the times keep theirs: capacity 40 reads "40" and a
// duration of 2 reads "2.0s".
std::string AssemblyPage::ShieldLine(const VoxelSystem::ShieldStats& s) {
    return "SHIELD " + std::to_string(s.rating) + "  SOAKS " + AtMostOneDecimal(s.capacity) + "  UP " + OneDecimal(s.duration) +
           "s  RECHARGE " + OneDecimal(s.cooldown) + "s  ENERGY " + std::to_string(s.energyCost);
}

// Hull blocks take the pilot's colour scaled by HullBrightness, so a channel of 0.4 becomes 0.76;
// one above about 0.53 passes 1 and is not clamped here. Other types have one colour for all
// pilots.
Engine::Color AssemblyPage::ColorFor(VoxelType type, int pilot) {
    if (VoxelSystem::VoxelTypeDefaults::IsHull(type)) {
        const Color hull = VoxelSystem::VoxelPalette::HullForPlayer(pilot);
        return {hull.r * HullBrightness, hull.g * HullBrightness, hull.b * HullBrightness, 1};
    }
    return VoxelSystem::VoxelPalette::ColorOf(type);
}

// The views point at string literals, so they stay valid however long a caller keeps them. A type
// without a hint gives an empty view.
std::string_view AssemblyPage::PaletteHint(VoxelType type) {
    switch (type) {
    case VoxelType::Shell:
        return "Hull: tough armour. It also seals Crew in: every Crew needs a block on all four sides, never open space.";
    case VoxelType::Crew:
        return "Crew: they fly the ship and keep it alive. Needs 1 Crew for every 2 Energy. Lose them all and the ship is out.";
    case VoxelType::Energy: return "Energy: powers 2 engines or guns each. Bursts when shot.";
    case VoxelType::Weapon: return "Weapon: fires forward. Several in a row fire one bigger, slower-charging shot.";
    case VoxelType::Thruster: return "Thruster: pushes the ship forward from the back. Stacks in a row add thrust.";
    case VoxelType::Core: return "Core: the reactor. Exactly 1 per ship; bury it inside the hull. No Core, no power.";
    default: return "";
    }
}

// The separator lets one text serve two places: a space keeps it on a single line in the footer, a
// line break splits it in the tools column.
std::string AssemblyPage::AssemblyHelp(std::string_view separator) {
    if (MobileTouchHUD::TouchUi())
        return "Tap or drag places blocks. Turn the Eraser on to remove them." + std::string(separator) +
               "Tap the name to rename the design.";
    return "Left click places, right click erases." + std::string(separator) + "Type to rename the design.";
}

// Fills two lists that share an index: the path that is loaded and the name that is shown. Only
// the first MaxListedDesigns entries are kept, in the order the controller returns them.
void AssemblyPage::RefreshDesignList() {
    designPaths.clear();
    designNames.clear();
    const ShipChooser* c = Chooser();
    if (!c) return;
    const auto listed = c->ListDesigns();
    for (size_t i = 0; i < listed.size() && static_cast<int>(i) < MaxListedDesigns; ++i) {
        designPaths.push_back(listed[i].string());
        // A stem of "Iron_Fox" is shown as "Iron Fox". The way back is ambiguous, which is why
        // loading uses the stored path and not this text.
        std::string shown = listed[i].stem().string();
        std::replace(shown.begin(), shown.end(), '_', ' ');
        designNames.push_back(std::move(shown));
    }
}

// Remembers the answer, false included, until someone resets `savedAnswer_`. Code that saves,
// deletes, loads or renames must do so, or the DELETE button keeps the old state.
bool AssemblyPage::IsSaved() {
    if (!savedAnswer_) {
        const ShipAssembly* session = Session();
        const ShipChooser* c = Chooser();
        savedAnswer_ = session && c && c->IsSavedName(session->Blueprint().Name);
    }
    return *savedAnswer_;
}

// The design must be saved, the time window still open and the name unchanged since the first
// press. Armed at 10.0 s, it answers true while the clock is below 13.0.
bool AssemblyPage::DeleteArmed() {
    const ShipAssembly* session = Session();
    return session && IsSaved() && RealNow() < deleteArmedUntil && deleteArmedName == session->Blueprint().Name;
}

// ---- Geometry ------------------------------------------------------------------------------

Engine::Rect AssemblyPage::GridRect() {
    // The kit is refreshed first so that `Area` is current even when this is called outside the
    // interface pass.
    if (!ui_) return {};
    ui_->Refresh();
    const Rect& a = ui_->Area;
    // The square is limited by height or width, whichever is tighter. An area of 1600 by 900 gives
    // min(720, 736) = 720, with the left edge at 440 and the top at 90; at 1000 wide the width
    // decides and the side is 460.
    const float side = std::min(0.8f * a.height, 0.46f * a.width);
    return {a.x + (a.width - side) / 2, a.y + 0.1f * a.height, side, side};
}

// Turns a screen point into a grid cell and returns false outside the grid, with `cell` left at 0,
// 0 unless the point reached the conversion.
bool AssemblyPage::GuiToCell(Vec2 p, Vec2i& cell) {
    cell = {0, 0};
    const ShipAssembly* session = Session();
    if (!session) return false;
    const Rect g = GridRect();
    // The right and bottom edges are excluded, since a point on them would land one cell too far.
    // The negated form also refuses a NaN coordinate, and an empty rect contains no point, so the
    // division below never sees a zero width.
    if (!(p.x >= g.x && p.x < g.x + g.width && p.y >= g.y && p.y < g.y + g.height)) return false;
    const float size = g.width / static_cast<float>(session->GridSpan());
    const int h = session->HalfSpan();
    // With a span of 11, a half span of 5 and cells of 50, a point 120 right and 60 down from the
    // corner gives x = 2 - 5 = -3 and y = 5 - 1 = 4. The y is subtracted because screen y grows
    // downwards and grid y upwards.
    cell.x = static_cast<int>(std::floor((p.x - g.x) / size)) - h;
    cell.y = h - static_cast<int>(std::floor((p.y - g.y) / size));
    return session->InGrid(cell);
}

// The inverse of GuiToCell: with the same numbers, cell (-3, 4) starts 100 right and 50 down and
// is 50 wide, which encloses the point 120, 60. Change both together, or clicks and drawing drift
// apart.
Engine::Rect AssemblyPage::CellRect(Vec2i cell) {
    const ShipAssembly* session = Session();
    const Rect g = GridRect();
    if (!session) return {};
    const float size = g.width / static_cast<float>(session->GridSpan());
    const int h = session->HalfSpan();
    return {g.x + size * static_cast<float>(h + cell.x), g.y + size * static_cast<float>(h - cell.y), size, size};
}

Engine::Rect AssemblyPage::ToolsRect() {
    const Rect g = GridRect();
    if (!ui_) return {};
    const Rect& a = ui_->Area;
    // Starts 3% in from the left and stops 2% short of the grid. In the 1600 by 900 area that is
    // from 48 to 408, with the grid at 440.
    return {a.x + 0.03f * a.width, g.y, (g.x - a.x) - 0.05f * a.width, g.height};
}

Engine::Rect AssemblyPage::ReadoutRect() {
    const Rect g = GridRect();
    if (!ui_) return {};
    const Rect& a = ui_->Area;
    // The mirror image of the tools column: it starts 2% past the grid and ends 3% before the
    // right edge, from 1192 to 1552 in the same area.
    return {g.x + g.width + 0.02f * a.width, g.y, (a.x + 0.97f * a.width) - (g.x + g.width) - 0.02f * a.width, g.height};
}

// ---- The name ------------------------------------------------------------------------------

std::string AssemblyPage::CleanName(std::string_view text) { return DesignName::CleanName(text); }

void AssemblyPage::Rename(const std::string& name) {
    if (ShipAssembly* session = Session()) session->Rename(name);
}

// Adds one character to the name or, while the name is selected, starts a new name with it. A
// character that names do not allow returns first and leaves the selection as it was.
void AssemblyPage::AddNameCharacter(char32_t ch) {
    if (!DesignName::IsNameCharacter(ch)) return;
    ShipAssembly* session = Session();
    if (!session) return;
    const std::string base = nameSelected ? std::string() : session->Blueprint().Name;
    nameSelected = false;
    // A name of 23 units takes one more and reaches 24; at 24 the character is dropped.
    if (static_cast<int>(Text::Utf16Length(base)) <= MaxNameLength - 1) Rename(AppendUnit(base, ch));
}

void AssemblyPage::HandleText(char32_t ch) {
    const ShipChooser* c = Chooser();
    if (!c || c->Screen() != ChooserScreen::Assembly || ChatView::IsTyping()) return;
    // Noted before the character is filtered, so even a refused one tells TypeFromKeys that text
    // events work in this frame and the keys must stay silent.
    lastTextFrame = FrameNow();
    AddNameCharacter(ch);
}

void AssemblyPage::TypeFromKeys() {
    // Where the system sends text events it has typed this frame's characters already: the keys
    // are read only where it sends none.
    if (lastTextFrame == FrameNow() || Engine::Input::TextInputActive() || !Engine::Input::TypedTextThisFrame().empty())
        return;
    const Engine::Keyboard* kb = Engine::Keyboard::Current();
    if (!kb) return;
    // With Control or Alt held the key is a shortcut and not text.
    if (kb->IsHeld(Key::LeftCtrl) || kb->IsHeld(Key::RightCtrl) || kb->IsHeld(Key::LeftAlt) || kb->IsHeld(Key::RightAlt))
        return;
    const bool shift = kb->IsHeld(Key::LeftShift) || kb->IsHeld(Key::RightShift);
    // Relies on the letter keys having consecutive values from Key::A, and the digits below on the
    // same from Key::Digit0. Several letters pressed in one frame arrive in alphabetical order,
    // since the order of pressing is not known here.
    for (int k = 0; k < 26; ++k)
        if (kb->WasPressedThisFrame(static_cast<Key>(static_cast<int>(Key::A) + k)))
            AddNameCharacter(static_cast<char32_t>((shift ? 'A' : 'a') + k));
    // What a shifted digit types depends on the keyboard layout, so those presses are ignored.
    if (!shift) {
        for (int d = 1; d <= 9; ++d)
            if (kb->WasPressedThisFrame(static_cast<Key>(static_cast<int>(Key::Digit0) + d)))
                AddNameCharacter(static_cast<char32_t>('0' + d));
        if (kb->WasPressedThisFrame(Key::Digit0)) AddNameCharacter(U'0');
    }
    if (kb->WasPressedThisFrame(Key::Space)) AddNameCharacter(U' ');
    if (kb->WasPressedThisFrame(Key::Minus)) AddNameCharacter(shift ? U'_' : U'-');
}

// Copies the on-screen entry's text into the design while the entry is open, and closes it once
// the session or the page is gone.
void AssemblyPage::PollNameEntry() {
    if (!nameEntry.IsOpen()) return;
    ShipAssembly* session = Session();
    const ShipChooser* c = Chooser();
    if (!session || !c || c->Screen() != ChooserScreen::Assembly) {
        nameEntry.Close();
        return;
    }
    const std::string text = nameEntry.Text();
    // Only a change in the entry's text is applied. Otherwise an idle entry would write its old
    // text over a name changed elsewhere, such as by Backspace. After DrawReadout opens the entry
    // this is unset, so the first poll counts as a change.
    if (!lastNameEntryText || text != *lastNameEntryText) {
        lastNameEntryText = text;
        const std::string cleaned = CleanName(text);
        if (cleaned != session->Blueprint().Name) session->Rename(cleaned);
    }
    // Checked after the text is applied, so what arrives in the frame that ends the typing is
    // still kept.
    if (nameEntry.Poll() != TouchTextState::Typing) {
        nameSelected = false;
        nameEntry.Close();
    }
}

// Polls the name entry before testing the screen, because leaving the page is what must close the
// entry. Text events come next, then the key presses.
void AssemblyPage::FrameStep() {
    ShipChooser* c = Chooser();
    if (!c) return;
    ListenToSession();
    PollNameEntry();
    if (c->Screen() != ChooserScreen::Assembly) return;

    // Each piece is split into UTF-16 units, the size in which AppendUnit stores characters and
    // the length limit counts them.
    for (const std::string& piece : Engine::Input::TypedTextThisFrame())
        for (char16_t unit : Text::Utf8ToUtf16(piece)) HandleText(unit);

    const Engine::Keyboard* kb = Engine::Keyboard::Current();
    // The JustClosed test keeps a key press that ended the chat from acting here as well; an
    // Escape would otherwise close the chat and the grid together.
    if (!kb || PointerUi::InputBlocked() || ChatView::IsTyping() || ChatView::JustClosed()) return;
    // Returns straight away, since closing changes the page and the rest of the step belongs to an
    // open one.
    if (kb->WasPressedThisFrame(Key::Escape)) {
        c->CloseAssembly();
        return;
    }
    ShipAssembly* session = Session();
    if (!session) return;
    const bool ctrl = kb->IsHeld(Key::LeftCtrl) || kb->IsHeld(Key::RightCtrl);
    // Backspace, Control+A and typing exclude each other within a frame, so a frame that deletes
    // or selects does not also type from the keys.
    if (kb->WasPressedThisFrame(Key::Backspace)) {
        if (nameSelected) {
            session->Rename("");
            nameSelected = false;
        } else if (!session->Blueprint().Name.empty()) {
            std::u16string units = Text::Utf8ToUtf16(session->Blueprint().Name);
            units.pop_back();
            // A character outside the basic plane takes two units. Removing the low half leaves a
            // high surrogate at the end, which has to go as well: "A" plus an emoji is 3 units and
            // becomes 1.
            if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.pop_back();
            session->Rename(Text::Utf16ToUtf8(units));
        }
    } else if (ctrl && kb->WasPressedThisFrame(Key::A)) {
        nameSelected = true;
    } else {
        TypeFromKeys();
    }
}

// ---- Drawing -------------------------------------------------------------------------------

void AssemblyPage::Draw() {
    // Brings session, titles and texts up to date before anything is drawn. The grid's input is
    // handled last, after the buttons beside it have acted.
    ShipChooser* c = Chooser();
    if (!ui_ || !c) return;
    PointerUi& ui = *ui_;
    ListenToSession();
    EnsurePlayerText();
    if (assemblyDirty) RebuildAssemblyText();
    ShipAssembly* session = Session();
    const int pilot = Pilot();
    const Rect g = GridRect();
    const float u = ui.Unit;
    const Rect& a = ui.Area;
    const float W = Engine::Gui::ScreenWidth();

    ui.Backdrop();
    // The titles were sized from the player count and the pilot index falls back to 0, so with no
    // players the list is empty and this check skips the title.
    if (pilot < static_cast<int>(assemblyTitles_.size()))
        ui.Tinted({0, a.y + 1.2f * u, W, 5 * u}, assemblyTitles_[static_cast<size_t>(pilot)], ui.Title, ui.accentColor);
    ui.Tinted({g.x, g.y - 3.2f * u, g.width, 3 * u}, "FRONT", ui.Centered, ui.dimTextColor);
    ui.Tinted({g.x, g.y + g.height + 0.2f * u, g.width, 3 * u}, "REAR  (thrusters push out of this side)", ui.Centered,
              ui.dimTextColor);

    const Rect l = ToolsRect(), r = ReadoutRect();
    ui.Panel({l.x - u, g.y - u, l.width + 2 * u, g.height + 2 * u}, "");
    ui.Panel({r.x - u, g.y - u, r.width + 2 * u, g.height + 2 * u}, "");
    const Color frame = ui.frameColor;
    PointerUi::Outline({g.x - 0.4f * u, g.y - 0.4f * u, g.width + 0.8f * u, g.height + 0.8f * u}, {frame.r, frame.g, frame.b, 0.8f},
                       std::max(2.0f, 0.25f * u));

    if (session) {
        DrawGrid(*session, g, pilot);
        DrawTools(*session, l, pilot);
        // A press in the tools may have replaced the session's design; the readout shows it anew.
        if (assemblyDirty) RebuildAssemblyText();
        DrawReadout(*session, r);
        // A button in the readout may have closed the page or replaced the session. Only a session
        // that is still current takes the press, so one click cannot both leave the page and place
        // a block.
        if (Session() == session) HandleGridInput(*session);
    }

    // Read after the controls are drawn, because they are handed their hints as they are drawn.
    const std::string& hint = ui.Hint();
    const Rect footer{0, a.y + a.height - 4.2f * u, W, 3 * u};
    if (!hint.empty())
        ui.Tinted(footer, hint, ui.Centered, ui.textColor);
    else
        ui.Tinted(footer, AssemblyHelp(" "), ui.Centered, ui.dimTextColor);
}

// Paints in layers: background, lines, blocks, warnings, then the hover frame, so that later marks
// stay visible over earlier ones.
void AssemblyPage::DrawGrid(ShipAssembly& session, const Rect& g, int pilot) {
    PointerUi& ui = *ui_;
    ui.Touchable(g);
    PointerUi::Fill(g, gridColor);
    const int span = session.GridSpan();
    const float size = g.width / static_cast<float>(span);
    // One line more than there are cells, to close the far edge.
    for (int i = 0; i <= span; ++i) {
        PointerUi::Fill({g.x + size * static_cast<float>(i), g.y, 1, g.height}, gridLineColor);
        PointerUi::Fill({g.x, g.y + size * static_cast<float>(i), g.width, 1}, gridLineColor);
    }
    // Blocks leave 5% free on each side so the grid lines show between them: a cell of 50 holds a
    // block of 45.
    const float inset = 0.05f * size;
    for (const auto& entry : session.Blueprint()) {
        const Rect cr = CellRect(entry.first);
        PointerUi::Fill({cr.x + inset, cr.y + inset, cr.width - 2 * inset, cr.height - 2 * inset}, ColorFor(entry.second, pilot));
    }
    const float t = std::max(2.0f, 0.12f * size);
    for (Vec2i cell : session.Report().disconnected) PointerUi::Outline(CellRect(cell), ui.warnColor, t);
    // Drawn after the disconnected cells, so a Crew cell with both problems ends up in the bad
    // colour.
    for (Vec2i cell : session.Report().unenclosedCrew) PointerUi::Outline(CellRect(cell), ui.badColor, t);
    Vec2i hover;
    // An open dropdown hides the hover frame, matching HandleGridInput, which takes no press
    // during that time.
    if (!ui.DropdownOpen() && GuiToCell(ui.Position, hover)) {
        PointerUi::Outline(CellRect(hover), {1, 1, 1, 1}, 2);
        // The fainter frame previews the mirrored block. The centre column is its own mirror
        // image, and only one Core may exist, so neither gets one.
        if (session.Mirror && hover.x != 0 && session.Brush != VoxelType::Core)
            PointerUi::Outline(CellRect(ShipAssembly::MirrorOf(hover)), {1, 1, 1, 0.4f}, 2);
    }
}

// A drag is chosen by its first press and keeps its mode until the buttons are released. A press
// that began outside the grid sets no mode, so dragging in from the tools paints nothing.
void AssemblyPage::HandleGridInput(ShipAssembly& session) {
    PointerUi& ui = *ui_;
    if (ui.DropdownOpen()) {
        paintMode = 0;
        return;
    }
    Vec2i cell;
    // The mode survives leaving the grid with the button held, and painting resumes on return.
    // While the pointer rests, the same cell is placed or erased again each pass.
    if (GuiToCell(ui.Position, cell)) {
        if (ui.LeftPressed)
            paintMode = eraseMode ? 2 : 1;
        else if (ui.RightPressed)
            paintMode = 2;
        if (paintMode == 1)
            session.Place(cell);
        else if (paintMode == 2)
            session.Erase(cell);
    }
    // Cleared after painting, so a press released within the same pass still paints its cell, and
    // only once both buttons are up.
    if (!ui.LeftHeld && !ui.RightHeld) paintMode = 0;
}

// Stacks the controls from the top down, with `y` carried out of the palette loop, so a longer
// palette pushes the rest lower. Needs a controller, which Draw has checked.
void AssemblyPage::DrawTools(ShipAssembly& session, const Rect& l, int pilot) {
    PointerUi& ui = *ui_;
    ShipChooser& chooser = *Chooser();
    const float u = ui.Unit;
    ui.Tinted({l.x, l.y, l.width, 3.5f * u}, "PALETTE", ui.Bold, ui.textColor);
    float y = l.y + 4.5f * u;
    for (size_t i = 0; i < Palette.size(); ++i, y += 4.8f * u) {
        const VoxelType type = Palette[i];
        const std::string hint(PaletteHint(type));
        // No swatch is highlighted while the eraser is on, since a press would then remove blocks
        // and not place the brush.
        if (ui.SwatchButton({l.x, y, l.width, 4.3f * u}, i < paletteLabels.size() ? paletteLabels[i] : std::string(),
                            ColorFor(type, pilot), session.Brush == type && !eraseMode, hint.c_str())) {
            session.Brush = type;
            eraseMode = false;
        }
    }
    if (ui.Button({l.x, y + 1.5f * u, l.width, 5 * u}, session.Mirror ? "Mirror symmetry: ON" : "Mirror symmetry: OFF", true,
                  session.Mirror))
        session.Mirror = !session.Mirror;

    // Two equal columns with a gap of 0.8 units: a width of 360 at a unit of 10 gives 176 each.
    const float y2 = y + 8 * u, half = (l.width - 0.8f * u) / 2;
    if (ui.Button({l.x, y2, half, 5 * u}, "Randomize")) chooser.RandomizeAssembly(pilot);
    // Option 0 is "Any" and a class is its position plus 1. A class missing from the list gives
    // the size plus 1, which is past the last option.
    const int current = chooser.IsRandomAny(pilot)
                            ? 0
                            : 1 + static_cast<int>(std::find(VoxelSystem::ShipPresets::All.begin(),
                                                             VoxelSystem::ShipPresets::All.end(),
                                                             chooser.GetRandomClass(pilot)) -
                                                   VoxelSystem::ShipPresets::All.begin());
    const int picked = ui.Dropdown(AssemblyDropdownId, {l.x + half + 0.8f * u, y2, half, 5 * u}, randomOptions_, current);
    // Only a real change is sent on. Option 3 selects All[2], undoing the offset above.
    if (picked != current) {
        if (picked < 1)
            chooser.SetRandomAny(pilot, true);
        else if (picked <= static_cast<int>(VoxelSystem::ShipPresets::All.size()))
            chooser.SetRandomClass(pilot, VoxelSystem::ShipPresets::All[static_cast<size_t>(picked - 1)]);
    }

    const float y3 = y2 + 6.5f * u;
    if (ui.Button({l.x, y3, half, 5 * u}, "Clear")) session.Clear();
    if (ui.Button({l.x + half + 0.8f * u, y3, half, 5 * u}, eraseMode ? "Eraser: ON" : "Eraser: OFF", true, eraseMode,
                  "While the eraser is on, a press or drag on the grid removes blocks (the same as a right click). "
                  "Picking a block turns it off."))
        eraseMode = !eraseMode;
    // A copy, so that wrapping is not switched on in the kit's shared style.
    Engine::GuiStyle help = ui.Small;
    help.wordWrap = true;
    ui.Tinted({l.x, y3 + 7 * u, l.width, 9 * u}, AssemblyHelp("\n"), help, ui.dimTextColor);
}

// Draws the column from top to bottom and applies each button at once, so later rows already
// reflect what an earlier button did.
void AssemblyPage::DrawReadout(ShipAssembly& session, const Rect& r) {
    PointerUi& ui = *ui_;
    ShipChooser& chooser = *Chooser();
    const float u = ui.Unit;
    const auto& report = session.Report();
    const std::string& name = session.Blueprint().Name;

    ui.Tinted({r.x, r.y, r.width, 3.5f * u}, "DESIGN", ui.Bold, ui.textColor);
    const Rect n{r.x, r.y + 4.5f * u, r.width, 5 * u};
    ui.Touchable(n);
    if (ui.LeftPressed && n.Contains(ui.Position.x, ui.Position.y)) {
        nameSelected = true;
        // Forgetting the last text makes PollNameEntry treat the newly opened entry's text as a
        // change.
        lastNameEntryText.reset();
        nameEntry.Open(name, MaxNameLength, "SHIP NAME");
    }
    ui.Card(n, {0.03f, 0.07f, 0.12f, 0.95f}, nameSelected ? ui.accentColor : ui.frameColor, 0.6f * u, nameSelected ? 0.8f : 0.2f);
    const Rect nameText{n.x + u, n.y, n.width - 2 * u, n.height};
    // Three looks: a prompt for an empty name, a tinted background while the name is selected, and
    // otherwise the name with its cursor mark.
    if (name.empty()) {
        ui.Tinted(nameText, "TYPE A NAME FOR THIS SHIP_", ui.Label, ui.dimTextColor);
    } else if (nameSelected) {
        // The tint follows the width of the text but is capped at the box, so a long name does not
        // push it over the edge.
        const float w = Engine::Gui::CalcSize(ui.Label, name).x;
        const Color acc = ui.accentColor;
        PointerUi::Fill({n.x + 0.8f * u, n.y + 0.8f * u, std::min(n.width - 2 * u, w + 0.6f * u), n.height - 1.6f * u},
                        {acc.r, acc.g, acc.b, 0.35f});
        ui.Tinted(nameText, name, ui.Label, ui.textColor);
    } else {
        ui.Tinted(nameText, nameLine, ui.Label, ui.textColor);
    }

    ui.Tinted({r.x, r.y + 11 * u, r.width, 3.5f * u}, creditsLine, ui.Label,
              report.creditsRemaining < 0 ? ui.badColor : ui.textColor);
    ui.Tinted({r.x, r.y + 14.5f * u, r.width, 3.5f * u}, voxelsLine, ui.Label,
              report.Has(VoxelSystem::BlueprintIssue::OverVoxelCap) ? ui.badColor : ui.textColor);
    ui.Tinted({r.x, r.y + 18 * u, r.width, 3.5f * u}, powerLine, ui.Label, report.powerRatio < 1 ? ui.warnColor : ui.textColor);
    // One-line texts shrink to fit the column rather than wrap out of their rows.
    ui.DrawFitted({r.x, r.y + 21.5f * u, r.width, 3 * u}, assemblyShieldLine, ui.Small, VoxelSystem::VoxelPalette::Energy);

    if (report.IsLegal()) {
        ui.Tinted({r.x, r.y + 25.5f * u, r.width, 3.5f * u}, "READY TO FIGHT", ui.Bold, ui.goodColor);
    } else {
        ui.Tinted({r.x, r.y + 25.5f * u, r.width, 3.5f * u}, "NOT READY YET", ui.Bold, ui.badColor);
        // Rows step by 3 units from 29.1, so the sixth ends at 47.1. The status line below sits at
        // 49, which leaves no room for a seventh.
        for (size_t i = 0; i < issueLines.size(); ++i)
            ui.DrawFitted({r.x, r.y + 29.1f * u + 3 * u * static_cast<float>(i), r.width, 3 * u}, issueLines[i], ui.Small,
                          ui.badColor);
    }
    // The session's refusal of the last edit takes precedence over the controller's general
    // message.
    const std::string& status = session.LastRefusal().empty() ? chooser.StatusMessage() : session.LastRefusal();
    ui.DrawFitted({r.x, r.y + 49 * u, r.width, 3.5f * u}, status, ui.Small, ui.warnColor);

    const float half = (r.width - 0.8f * u) / 2;
    if (ui.Button({r.x, r.y + 53 * u, half, 5 * u}, "SAVE SHIP", true, false,
                  "Save this design under the name above. The same name overwrites; a new name is a new ship. It joins "
                  "your saved fleet.")) {
        chooser.SaveDesign();
        // The saved state is asked again below in this same pass, so DELETE becomes available
        // right after a save.
        savedAnswer_.reset();
        if (designListOpen) RefreshDesignList();
    }
    if (ui.Button({r.x + half + 0.8f * u, r.y + 53 * u, half, 5 * u}, "LOAD", true, designListOpen)) {
        designListOpen = !designListOpen;
        if (designListOpen) RefreshDesignList();
    }

    const bool saved = IsSaved();
    const bool armed = DeleteArmed();
    if (ui.Button({r.x, r.y + 59 * u, r.width, 5 * u}, armed ? "CLICK AGAIN TO DELETE" : "DELETE SHIP", saved, armed,
                  saved ? "Permanently deletes the saved ship with this name from your computer. Built-in classes and "
                          "ships bundled with the game cannot be deleted."
                        : "Only ships you saved on this computer can be deleted.")) {
        // The first press only arms the button for DeleteArmSeconds and notes the name. A second
        // press within that time deletes.
        if (!armed) {
            deleteArmedUntil = RealNow() + DeleteArmSeconds;
            deleteArmedName = name;
        } else {
            chooser.DeleteDesign();
            deleteArmedUntil = 0;
            savedAnswer_.reset();
            if (designListOpen) RefreshDesignList();
        }
    }
    if (ui.Button({r.x, r.y + 65 * u, r.width, 5.5f * u}, "Done")) {
        // Returns so that the design list is not drawn, or clicked, on a page that has just been
        // closed.
        chooser.CloseAssembly();
        return;
    }

    if (!designListOpen) return;
    const float top = r.y + 72 * u;
    if (designPaths.empty()) {
        ui.Tinted({r.x, top, r.width, 3.5f * u}, "No saved designs yet", ui.Small, ui.dimTextColor);
        return;
    }
    for (size_t i = 0; i < designPaths.size(); ++i) {
        if (ui.Button({r.x, top + 4.4f * u * static_cast<float>(i), r.width, 4 * u}, designNames[i])) {
            // Copied out of the list, because the controller's call may lead back into this page,
            // where RefreshDesignList empties the vector.
            const std::string path = designPaths[i];
            designListOpen = false;
            chooser.LoadDesign(path);
            savedAnswer_.reset();
            // One load per pass: the list is closed now, and the remaining rows belong to the
            // previous state.
            break;
        }
    }
}

}  // namespace Tessaron::Core
