/*
 * Runs the pick-to-launch flow as a small state machine. Public calls first size the pick list to
 * the match's player count, then change one pilot's pick, check it against that pilot's budget and
 * raise an event for the screens to read back. The check result is cached in the pick, and
 * launching depends on those cached reports, so budget changes must be followed by a new check.
 * Budgets are copies of the scene budget with credits taken from the match's progression. Page
 * changes go through one function that raises the screen event when the page really changes.
 */
#include "Match/ShipChooser.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/StartupHooks.h"
#include "Match/DesignName.h"
#include "Match/MatchAuthority.h"
#include "Match/MatchManager.h"
#include "Match/ShipLibrary.h"
#include "Match/ShipyardScreens.h"
#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/ShipPresets.h"

namespace Tessaron::Core {

using VoxelSystem::BlueprintIssue;
using VoxelSystem::ShipArchetype;
using VoxelSystem::ShipArmament;
using VoxelSystem::ShipBlueprint;
using VoxelSystem::ShipBudget;
using VoxelSystem::ShipPresets;

bool ShipChooser::SkipOnLoad = false;
bool ShipChooser::SkipTitle = false;
bool ShipChooser::SkipLobby = false;

namespace {
void ResetShipChooser() { ShipChooser::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetShipChooser);

// Also the border in the roster numbering: indices below it are presets, and indices from it
// upward are saved designs.
constexpr int ClassCount = static_cast<int>(ShipPresets::All.size());

// The -1 for an unlisted class is the same value a pick uses for "not a preset".
int PresetIndexOf(ShipArchetype archetype) {
    for (int i = 0; i < ClassCount; ++i)
        if (ShipPresets::All[static_cast<size_t>(i)] == archetype) return i;
    return -1;
}

// C++ remainders keep the sign of the left side, so the count is added before the second
// remainder. Wrap(-1, 6) gives -1, then 5, then 5. The count must not be zero.
int Wrap(int value, int count) { return ((value % count) + count) % count; }
}  // namespace

void ShipChooser::ResetStatics() {
    SkipOnLoad = false;
    SkipTitle = false;
    SkipLobby = false;
}

ShipChooser::ShipChooser() = default;
ShipChooser::~ShipChooser() = default;

MatchManager* ShipChooser::Match() const { return match.Get(); }

// Fills the handle from the match's Instance on first need. Match() merely reads the handle, so
// code that runs before this has succeeded falls back to its no-match defaults unless the scene
// set the handle.
MatchManager* ShipChooser::FindMatch() {
    if (!match) match = MatchManager::Instance();
    return match.Get();
}

bool ShipChooser::HasLobby() const {
    const ShipyardScreens* screens = ShipyardScreens::Current();
    return !SkipLobby && screens && screens->HasLobby(gameObject());
}

// --- start and the set's end ---

void ShipChooser::Start() {
    // Must come before EnsureSelections, which reads the player count and credits through Match().
    // Without a match the picks are built for two pilots on the scene budget.
    MatchManager* m = FindMatch();
    if (m) {
        // The same prices: scooped cubes are worth what the Shipyard charges for blocks.
        m->SetSalvagePrices(budget);
        // Kept apart from the public match handle, so OnDestroy unsubscribes from the match that
        // issued the token even if that handle is changed later.
        subscribedMatch_ = m;
        setToken_ = m->OnSetCompleted.Subscribe([this](int sets) { HandleSetCompleted(sets); }, this);
    }
    EnsureSelections();
    started_ = true;
    if (!m || m->State() != MatchState::Setup) return;  // a round already runs: no page
    // Starts the round without going through Launch, so no loadout, armament or AI flag is handed
    // over here and the launch events are not raised.
    if (SkipOnLoad) {
        m->StartMatch();
        return;
    }
    const ShipyardScreens* screens = ShipyardScreens::Current();
    const bool title = !SkipTitle && screens && screens->HasTitle(gameObject());
    SetScreen(title ? ChooserScreen::Title : ChooserScreen::Chooser);
}

void ShipChooser::OnDestroy() {
    if (MatchManager* m = subscribedMatch_.Get()) m->OnSetCompleted.Unsubscribe(&setToken_);
}

// Budgets are refreshed before the loop so that each pick is checked against the new credits. The
// designs themselves stay. The credit total in the note is read from the progression, not added up
// here: with 2 sets, 50 per set, 12 salvage and 300 credits it reads "Set 2 done:  +50 credits,
// +12 salvage  =  300 credits". The chooser's own event comes last, when notes, reports and page
// are already updated.
void ShipChooser::HandleSetCompleted(int sets) {
    EnsureSelections();
    RefreshBudgets();
    const MatchProgression* progression = Progression();
    for (int pilot = 0; pilot < static_cast<int>(picks_.size()); ++pilot) {
        const int perSet = progression ? progression->Rules().creditsPerSet : 0;
        const int salvage = progression ? progression->GetLastSalvage(pilot) : 0;
        const int credits = progression ? progression->GetCredits(pilot) : budget.credits;
        picks_[static_cast<size_t>(pilot)].setNote = "Set " + std::to_string(sets) + " done:  +" + std::to_string(perSet) +
                                                     " credits, +" + std::to_string(salvage) + " salvage  =  " +
                                                     std::to_string(credits) + " credits";
        Validate(pilot);
        OnSelectionChanged.Raise(pilot);
    }
    editingPlayer_ = -1;
    SetScreen(ChooserScreen::Chooser);
    OnSetCompleted.Raise();
}

// --- pages ---

void ShipChooser::ReleaseTextFocus() {
    if (ShipyardScreens* screens = ShipyardScreens::Current()) screens->ReleaseTextFocus();
}

// Saved designs are reloaded before the page event, so a listener that draws the picking page
// finds the new list. Asking for the page already shown raises nothing and reloads nothing.
void ShipChooser::SetScreen(ChooserScreen next) {
    if (next == ChooserScreen::Hidden && screen_ != ChooserScreen::Hidden) ReleaseTextFocus();
    if (next == screen_) return;
    if (next == ChooserScreen::Chooser) RefreshSaved();
    ShowPage(next);
}

// A page change made directly: no focus release and no reload.
void ShipChooser::ShowPage(ChooserScreen next) {
    if (next == screen_) return;
    screen_ = next;
    OnScreenChanged.Raise();
}

void ShipChooser::LeaveTitle() {
    if (screen_ != ChooserScreen::Title) return;
    SetScreen(HasLobby() ? ChooserScreen::Lobby : ChooserScreen::Chooser);
}

void ShipChooser::EnterShipYard() {
    if (screen_ == ChooserScreen::Title || screen_ == ChooserScreen::Lobby) SetScreen(ChooserScreen::Chooser);
}

// The notice and the return to setup come before the page change, so listeners of the screen event
// can already read both. If the lobby is already showing, the notice is replaced without an event.
void ShipChooser::ShowLobby(const std::string& notice) {
    isSparring_ = false;
    lobbyNotice_ = notice;
    if (MatchManager* m = Match(); m && m->State() != MatchState::Setup) m->ReturnToSetup();
    editingPlayer_ = -1;
    ShowPage(ChooserScreen::Lobby);
}

// Seat 0 becomes the human and seat 1 the AI, whatever the scene defaults say. The page moves on
// just from the title or lobby, so a call made on another page leaves that page up.
void ShipChooser::StartVersusAi(Dynamics::AiDifficulty level) {
    onlineSeat_ = -1;
    EnsureSelections();
    SetAi(0, false);
    SetAi(1, true);
    SetDifficulty(level);
    if (screen_ == ChooserScreen::Title || screen_ == ChooserScreen::Lobby) SetScreen(ChooserScreen::Chooser);
}

void ShipChooser::StartSparring(Dynamics::AiDifficulty level) {
    StartVersusAi(level);
    isSparring_ = true;
}

void ShipChooser::BeginOnline(int seat) {
    isSparring_ = false;
    onlineSeat_ = seat;
    EnsureSelections();
    SetAi(0, false);
    SetAi(1, false);
    editingPlayer_ = -1;
    // SetScreen does nothing when the page stays the same, so the event is raised directly here.
    // Otherwise the screens would not hear that the seat and the AI flags changed.
    if (screen_ == ChooserScreen::Chooser)
        OnScreenChanged.Raise();
    else
        SetScreen(ChooserScreen::Chooser);
}

// Seat 1 goes back to its scene default, or to human if the scene lists fewer than two entries.
// Seat 0 stays human.
void ShipChooser::EndOnline() {
    onlineSeat_ = -1;
    EnsureSelections();
    SetAi(0, false);
    SetAi(1, aiByDefault.size() >= 2 && aiByDefault[1]);
}

void ShipChooser::Open() {
    MatchManager* m = Match();
    if (!m) return;
    m->ReturnToSetup();
    editingPlayer_ = -1;
    SetScreen(ChooserScreen::Chooser);
}

// The grid is built once and reused for every pilot. The budget passed here is just a starting
// value, because OpenAssembly sets the right one straight afterwards.
void ShipChooser::EnsureAssembly() {
    if (assembly_) return;
    EnsureSelections();
    const int editor = InRange(editingPlayer_) ? editingPlayer_ : 0;
    assembly_ = std::make_unique<VoxelSystem::ShipAssembly>(GetBudget(editor));
}

void ShipChooser::OpenAssembly(int pilot) {
    EnsureSelections();
    if (!InRange(pilot)) return;
    EnsureAssembly();
    editingPlayer_ = pilot;
    // The grid may still hold another pilot's budget, so it is replaced before the design is
    // loaded.
    assembly_->SetBudget(GetBudget(pilot));
    if (const ShipBlueprint* selection = GetSelection(pilot)) assembly_->Load(*selection);
    statusMessage_.clear();
    ShowPage(ChooserScreen::Assembly);
}

void ShipChooser::CloseAssembly() {
    if (screen_ != ChooserScreen::Assembly) return;
    // The pilot is copied before the field is cleared, as SelectCustom still needs it. Listeners
    // of the selection event therefore already see that nobody is editing. The design is taken
    // over even if it is illegal; its report then blocks the launch.
    const int pilot = editingPlayer_;
    editingPlayer_ = -1;
    if (assembly_) SelectCustom(pilot, &assembly_->Blueprint());
    SetScreen(ChooserScreen::Chooser);
}

bool ShipChooser::Launch() {
    if (!CanLaunch()) return false;
    // Not checked for null, because CanLaunch has already failed if there is no match.
    MatchManager* m = Match();
    m->SetAiDifficulty(difficulty_);
    for (int pilot = 0; pilot < static_cast<int>(picks_.size()); ++pilot) {
        const Pick& pick = picks_[static_cast<size_t>(pilot)];
        // The match receives a raw pointer, while the pick goes on owning the design.
        m->SetLoadout(pilot, pick.selection.get());
        m->SetArmament(pilot, pick.armament);
        m->SetAiControlled(pilot, pick.ai);
    }
    if (MatchAuthority::Online()) {
        // Keep the opponent's design among the saved ones, once.
        const int remote = MatchAuthority::Local() == 0 ? 1 : 0;
        if (InRange(remote) && ShipLibrary::SaveCollected(GetSelection(remote), SaveFolder)) RefreshSaved();
    }
    SetScreen(ChooserScreen::Hidden);
    // SetScreen releases the focus just when a page was showing. This call covers a launch made
    // while the screen was already Hidden.
    ReleaseTextFocus();
    OnLaunching.Raise();
    m->StartMatch();
    OnLaunched.Raise();
    return true;
}

// --- picks ---

int ShipChooser::PlayerCount() const {
    const MatchManager* m = Match();
    return m ? m->PlayerCount() : 2;
}

StartTier ShipChooser::Tier() const {
    MatchProgression* p = Progression();
    return p ? p->Tier() : StartTier::Open;
}

MatchProgression* ShipChooser::Progression() const {
    MatchManager* m = Match();
    return m ? &m->Progression() : nullptr;
}

// Does nothing while the number of picks fits the player count, so it is cheap to call first
// everywhere. When the count differs, all picks are thrown away, the users' choices included, and
// rebuilt from the defaults without raising a selection event. Budgets must be refreshed before
// the loop, since DefaultSelection and Validate index them by pilot.
void ShipChooser::EnsureSelections() {
    const int count = std::max(PlayerCount(), 0);
    if (static_cast<int>(picks_.size()) == count) return;
    picks_.clear();
    picks_.resize(static_cast<size_t>(count));
    RefreshBudgets();
    for (int pilot = 0; pilot < count; ++pilot) {
        Pick& pick = picks_[static_cast<size_t>(pilot)];
        pick.ai = pilot < static_cast<int>(aiByDefault.size()) && aiByDefault[static_cast<size_t>(pilot)];
        pick.randomAny = true;
        DefaultSelection(pilot);
        Validate(pilot);
    }
}

// Tries three sources in turn: a ready-made custom design for two of the classes, the class
// preset, then a generated ship. The first two are taken only if legal within the pilot's budget.
// Default classes repeat when there are more pilots than entries: with two entries, pilot 2 gets
// entry 2 % 2 = 0. Picks and budgets must already be sized, and the caller runs Validate
// afterwards.
void ShipChooser::DefaultSelection(int pilot) {
    Pick& pick = picks_[static_cast<size_t>(pilot)];
    const ShipArchetype archetype =
        defaultShips.empty() ? ShipPresets::All[static_cast<size_t>(pilot % ClassCount)]
                             : defaultShips[static_cast<size_t>(pilot) % defaultShips.size()];
    pick.randomClass = archetype;
    pick.armament = VoxelSystem::Armaments::StarterFor(archetype);
    const ShipBudget& own = budgets_[static_cast<size_t>(pilot)];
    using VoxelSystem::PrimaryWeapon;
    using VoxelSystem::SpecialAbility;
    if (archetype == ShipArchetype::Barge || archetype == ShipArchetype::Bastion) {
        auto custom = archetype == ShipArchetype::Barge ? ShipPresets::BargeCustom() : ShipPresets::BastionCustom();
        if (VoxelSystem::BlueprintValidator::IsLegal(*custom, own)) {
            pick.selection = std::move(custom);
            // Replaces the class's starter armament set above. If the custom design is too much
            // for the budget, the starter stays.
            pick.armament = ShipArmament(PrimaryWeapon::FocusBeam, archetype == ShipArchetype::Barge
                                                                       ? SpecialAbility::TrackerMissile
                                                                       : SpecialAbility::MicroBlink);
            pick.presetIndex = -1;
            return;
        }
    }
    auto preset = ShipPresets::Create(archetype);
    if (VoxelSystem::BlueprintValidator::IsLegal(*preset, own)) {
        pick.selection = std::move(preset);
        pick.presetIndex = PresetIndexOf(archetype);
        return;
    }
    // The fixed seed makes the fallback repeatable and different per pilot: pilot 0 uses 17, pilot
    // 1 uses 18.
    pick.selection = VoxelSystem::ShipGenerator::Generate(archetype, pilot + DefaultSeed, &own);
    pick.presetIndex = -1;
}

// Starts each entry again from the scene budget, so a change made directly to an entry does not
// survive. A new player count reassigns the list, which can invalidate references returned by
// GetBudget.
void ShipChooser::RefreshBudgets() {
    const size_t count = static_cast<size_t>(std::max(PlayerCount(), 0));
    if (budgets_.size() != count) budgets_.assign(count, budget);
    const MatchProgression* progression = Progression();
    for (size_t pilot = 0; pilot < count; ++pilot) {
        budgets_[pilot] = budget;
        budgets_[pilot].credits = progression ? progression->GetCredits(static_cast<int>(pilot)) : budget.credits;
    }
}

// Stores the result that CanLaunch reads later. The index is not checked, so callers must have
// done so. A pick without a design gets a blank report instead of keeping the old one.
void ShipChooser::Validate(int pilot) {
    Pick& pick = picks_[static_cast<size_t>(pilot)];
    if (pick.selection)
        VoxelSystem::BlueprintValidator::Validate(*pick.selection, budgets_[static_cast<size_t>(pilot)], pick.report);
    else
        pick.report = VoxelSystem::BlueprintReport{};
}

// Takes ownership and resets what described the old design. Callers set the preset index, saved
// index or custom mark afterwards, because this call clears them. It raises no event, so that
// callers can finish the pick before listeners read it. The userPicked mark keeps a tier change
// from putting the default ship back.
bool ShipChooser::SetSelection(int pilot, std::unique_ptr<ShipBlueprint> design) {
    if (!InRange(pilot)) return false;
    Pick& pick = picks_[static_cast<size_t>(pilot)];
    pick.selection = std::move(design);
    pick.presetIndex = -1;
    pick.savedIndex = -1;
    pick.userPicked = true;
    pick.customDesign = false;
    Validate(pilot);
    return true;
}

const ShipBlueprint* ShipChooser::GetSelection(int pilot) const {
    return InRange(pilot) ? picks_[static_cast<size_t>(pilot)].selection.get() : nullptr;
}
const VoxelSystem::BlueprintReport* ShipChooser::GetReport(int pilot) const {
    return InRange(pilot) ? &picks_[static_cast<size_t>(pilot)].report : nullptr;
}
ShipArmament ShipChooser::GetArmament(int pilot) const {
    return InRange(pilot) ? picks_[static_cast<size_t>(pilot)].armament : ShipArmament::Plain;
}
VoxelSystem::ShieldStats ShipChooser::GetShield(int pilot) const {
    return VoxelSystem::Armaments::ShieldFor(GetSelection(pilot), GetArmament(pilot).primary);
}
// Returns a reference, either into the budget list or, for a pilot out of range, to the scene
// budget. It is never null, so its address can be handed to the generator directly.
const ShipBudget& ShipChooser::GetBudget(int pilot) {
    if (budgets_.empty()) RefreshBudgets();
    return pilot >= 0 && pilot < static_cast<int>(budgets_.size()) ? budgets_[static_cast<size_t>(pilot)] : budget;
}
int ShipChooser::GetPresetIndex(int pilot) const { return InRange(pilot) ? picks_[static_cast<size_t>(pilot)].presetIndex : -1; }
int ShipChooser::GetSavedIndex(int pilot) const { return InRange(pilot) ? picks_[static_cast<size_t>(pilot)].savedIndex : -1; }
// Joins presets and saved designs into one numbering. With 6 classes, saved design 2 has roster
// index 8. Generated and hand-built designs have no place and give -1.
int ShipChooser::GetRosterIndex(int pilot) const {
    if (!InRange(pilot)) return -1;
    const Pick& pick = picks_[static_cast<size_t>(pilot)];
    if (pick.presetIndex >= 0) return pick.presetIndex;
    if (pick.savedIndex >= 0) return ClassCount + pick.savedIndex;
    return -1;
}
ShipArchetype ShipChooser::GetRandomClass(int pilot) const {
    return InRange(pilot) ? picks_[static_cast<size_t>(pilot)].randomClass : ShipArchetype::Dart;
}
bool ShipChooser::IsRandomAny(int pilot) const { return InRange(pilot) && picks_[static_cast<size_t>(pilot)].randomAny; }
bool ShipChooser::IsAi(int pilot) const { return InRange(pilot) && picks_[static_cast<size_t>(pilot)].ai; }
const std::string& ShipChooser::GetSetNote(int pilot) const {
    // The function returns a reference, so the empty result needs an object that outlives the
    // call.
    static const std::string none;
    return InRange(pilot) ? picks_[static_cast<size_t>(pilot)].setNote : none;
}

int ShipChooser::RosterCount() const { return ClassCount + static_cast<int>(saved_.size()); }
std::string ShipChooser::RosterName(int index) const {
    if (index >= 0 && index < ClassCount) return VoxelSystem::ArchetypeName(ShipPresets::All[static_cast<size_t>(index)]);
    if (RosterIsSaved(index)) return saved_[static_cast<size_t>(index - ClassCount)]->Name;
    return "";
}
bool ShipChooser::RosterIsSaved(int index) const { return index >= ClassCount && index < RosterCount(); }

int ShipChooser::PlanetChoice() const {
    const MatchManager* m = Match();
    return m ? m->PlanetChoice() : -1;
}

// Relies on the cached reports and does not check the designs again. Before the first
// EnsureSelections there are no picks, so the answer is false.
bool ShipChooser::CanLaunch() const {
    if (!Match() || picks_.empty()) return false;
    for (const Pick& pick : picks_)
        if (!pick.report.IsLegal()) return false;
    return true;
}

void ShipChooser::SelectPreset(int pilot, ShipArchetype archetype) {
    EnsureSelections();
    if (!SetSelection(pilot, ShipPresets::Create(archetype))) return;
    Pick& pick = picks_[static_cast<size_t>(pilot)];
    pick.presetIndex = PresetIndexOf(archetype);
    pick.armament = VoxelSystem::Armaments::StarterFor(archetype);
    OnSelectionChanged.Raise(pilot);
}

// Copies the design, so the caller's object, such as the build grid's blueprint, can go on
// changing without touching the pick. The custom mark keeps a tier change from replacing it. The
// armament stays as it was, unlike with SelectPreset.
void ShipChooser::SelectCustom(int pilot, const ShipBlueprint* design) {
    EnsureSelections();
    if (!InRange(pilot) || !design) return;
    SetSelection(pilot, design->Clone());
    picks_[static_cast<size_t>(pilot)].customDesign = true;
    OnSelectionChanged.Raise(pilot);
}

// The pick holds its own copy, so reloading the saved list does not take the design away. Its
// savedIndex is a position in the list as it stood at this moment.
void ShipChooser::SelectSaved(int pilot, int index) {
    EnsureSelections();
    if (!InRange(pilot) || index < 0 || index >= static_cast<int>(saved_.size())) return;
    SetSelection(pilot, saved_[static_cast<size_t>(index)]->Clone());
    Pick& pick = picks_[static_cast<size_t>(pilot)];
    pick.savedIndex = index;
    pick.customDesign = true;
    OnSelectionChanged.Raise(pilot);
}

void ShipChooser::CycleRoster(int pilot, int step) {
    EnsureSelections();
    if (!InRange(pilot)) return;
    const int count = RosterCount();
    if (count <= 0) return;
    const int from = GetRosterIndex(pilot);
    // Wraps at both ends: with 8 entries, one step on from 7 gives 0 and one step back from 0
    // gives 7. A design with no roster place enters at the last entry when stepping back,
    // otherwise at the first.
    const int next = from >= 0 ? Wrap(from + step, count) : (step < 0 ? count - 1 : 0);
    if (next < ClassCount)
        SelectPreset(pilot, ShipPresets::All[static_cast<size_t>(next)]);
    else
        SelectSaved(pilot, next - ClassCount);
}

void ShipChooser::CycleSaved(int pilot) {
    EnsureSelections();
    if (!InRange(pilot) || saved_.empty()) return;
    const int from = picks_[static_cast<size_t>(pilot)].savedIndex;
    SelectSaved(pilot, from >= 0 ? (from + 1) % static_cast<int>(saved_.size()) : 0);
}

void ShipChooser::SetArmament(int pilot, ShipArmament armament) {
    EnsureSelections();
    if (!InRange(pilot)) return;
    Pick& pick = picks_[static_cast<size_t>(pilot)];
    if (pick.armament == armament) return;
    pick.armament = armament;
    OnSelectionChanged.Raise(pilot);
}

namespace {
// A value missing from the list counts as place -1, so a step of +1 lands on the first entry.
template <class T, size_t N>
T Step(const std::array<T, N>& order, T from, int step) {
    int place = -1;
    for (size_t i = 0; i < N; ++i)
        if (order[i] == from) place = static_cast<int>(i);
    return order[static_cast<size_t>(Wrap(place + step, static_cast<int>(N)))];
}
}  // namespace

// Changes a copy and returns it through SetArmament, which stores it and raises the event just
// when something differs.
void ShipChooser::CyclePrimary(int pilot, int step) {
    if (!InRange(pilot)) return;
    ShipArmament a = GetArmament(pilot);
    a.primary = Step(VoxelSystem::Armaments::Primaries, a.primary, step);
    SetArmament(pilot, a);
}

void ShipChooser::CycleSpecial(int pilot, int step) {
    if (!InRange(pilot)) return;
    ShipArmament a = GetArmament(pilot);
    a.special = Step(VoxelSystem::Armaments::Specials, a.special, step);
    SetArmament(pilot, a);
}

void ShipChooser::SetAi(int pilot, bool ai) {
    EnsureSelections();
    if (!InRange(pilot)) return;
    Pick& pick = picks_[static_cast<size_t>(pilot)];
    if (pick.ai == ai) return;
    pick.ai = ai;
    OnSelectionChanged.Raise(pilot);
}

// Naming a class also turns off the "any class" roll, which would otherwise take precedence in
// RandomizeFromSeed.
void ShipChooser::SetRandomClass(int pilot, ShipArchetype archetype) {
    EnsureSelections();
    if (!InRange(pilot)) return;
    picks_[static_cast<size_t>(pilot)].randomClass = archetype;
    picks_[static_cast<size_t>(pilot)].randomAny = false;
}

void ShipChooser::SetRandomAny(int pilot, bool any) {
    EnsureSelections();
    if (InRange(pilot)) picks_[static_cast<size_t>(pilot)].randomAny = any;
}

int ShipChooser::NextSeed() {
    // The interface's own generator: a roll of a design never moves the duel's draws.
    if (!seeds_) {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        // The mask keeps the low 31 bits, so the seed is never negative: 0x80000005 becomes 5. The
        // generator is seeded once, and later rolls continue its sequence.
        seeds_.emplace(static_cast<int32_t>(static_cast<uint32_t>(now) & 0x7fffffffu));
    }
    return seeds_->Next(0, 1000000);
}

void ShipChooser::Randomize(int pilot) { RandomizeFromSeed(pilot, NextSeed()); }

void ShipChooser::RandomizeBoth() {
    EnsureSelections();
    for (int pilot = 0; pilot < static_cast<int>(picks_.size()); ++pilot) Randomize(pilot);
}

// Lets saved designs take part in an "any" roll in proportion to their number. With 6 classes and
// 2 saved designs the span is 8: seed 15 gives 7, which is saved design 1, while seed 12 gives 4,
// a class, so the generator takes over. The absolute value handles negative seeds. A saved design
// that is illegal in the budget also returns false. The caller must have checked the pilot.
bool ShipChooser::TryRollSaved(int pilot, int seed) {
    const Pick& pick = picks_[static_cast<size_t>(pilot)];
    if (saved_.empty() || !pick.randomAny) return false;
    const int64_t span = ClassCount + static_cast<int64_t>(saved_.size());
    const int r = static_cast<int>(std::llabs(static_cast<int64_t>(seed) % span));
    if (r < ClassCount) return false;
    const ShipBlueprint& candidate = *saved_[static_cast<size_t>(r - ClassCount)];
    if (!VoxelSystem::BlueprintValidator::IsLegal(candidate, GetBudget(pilot))) return false;
    SelectSaved(pilot, r - ClassCount);
    return true;
}

// The same seed can give another ship once the saved list, the budget or the pilot's random
// settings change, since all of them feed the roll.
void ShipChooser::RandomizeFromSeed(int pilot, int seed) {
    EnsureSelections();
    if (!InRange(pilot)) return;
    lastRandomSeed_ = seed;
    if (TryRollSaved(pilot, seed)) return;
    const ShipBudget& own = GetBudget(pilot);
    const bool any = picks_[static_cast<size_t>(pilot)].randomAny;
    const ShipArchetype archetype = picks_[static_cast<size_t>(pilot)].randomClass;
    SetSelection(pilot, any ? VoxelSystem::ShipGenerator::GenerateAny(seed, &own)
                            : VoxelSystem::ShipGenerator::GenerateVaried(archetype, seed, &own));
    // For an "any" roll the class is worked out from the same seed, as the blueprint call returns
    // just the design. This must follow SetSelection, which leaves the armament alone.
    picks_[static_cast<size_t>(pilot)].armament =
        VoxelSystem::Armaments::StarterFor(any ? VoxelSystem::ShipGenerator::RollArchetype(seed) : archetype);
    OnSelectionChanged.Raise(pilot);
}

void ShipChooser::Randomize(int pilot, ShipArchetype archetype, int seed) {
    EnsureSelections();
    // The design is generated before SetSelection checks the pilot. That works for a bad index
    // because GetBudget then supplies the scene budget, and the result is dropped.
    if (!SetSelection(pilot, VoxelSystem::ShipGenerator::Generate(archetype, seed, &GetBudget(pilot)))) return;
    picks_[static_cast<size_t>(pilot)].randomClass = archetype;
    picks_[static_cast<size_t>(pilot)].armament = VoxelSystem::Armaments::StarterFor(archetype);
    OnSelectionChanged.Raise(pilot);
}

// Changes just the build grid. The pilot's pick follows when CloseAssembly takes the grid over.
void ShipChooser::RandomizeAssembly(int pilot) {
    if (!assembly_) return;
    const int seed = NextSeed();
    lastRandomSeed_ = seed;
    assembly_->RandomizeVaried(IsRandomAny(pilot), GetRandomClass(pilot), seed);
}

// Choosing the level already held returns early, so the starting level is not sent from here.
// Launch sends the level again in any case.
void ShipChooser::SetDifficulty(Dynamics::AiDifficulty level) {
    if (difficulty_ == level) return;
    difficulty_ = level;
    if (MatchManager* m = Match()) m->SetAiDifficulty(level);
    OnDifficultyChanged.Raise();
}

// The choice is shifted up by one so that it can wrap from 0 to 5, then shifted back. From -1 with
// a step of -1, the place is -1, which wraps to 5 and gives choice 4.
void ShipChooser::CyclePlanet(int step) {
    MatchManager* m = Match();
    if (!m) return;
    // Six places: rotate (-1), then the five kinds.
    const int place = Wrap(m->PlanetChoice() + 1 + step, 6);
    m->SetPlanetChoice(place - 1);
}

// The order matters: the tier decides the credits, the budgets copy them, and the picks are then
// fitted to the budgets. Progression() needs no null check, because FindMatch has just filled the
// handle it reads. The set notes are cleared because they quote earlier credits.
void ShipChooser::SetStartTier(StartTier tier) {
    if (!FindMatch()) return;
    EnsureSelections();
    Progression()->SetTier(tier);
    RefreshBudgets();
    RefitSelections(true);
    for (Pick& pick : picks_) pick.setNote.clear();
    OnTierChanged.Raise();
}

// With resetDefaults, untouched picks get a new default, and picked presets or rolled ships are
// replaced if they break the new budget. Custom, saved and remote designs are kept and just
// checked again, so they may block the launch until changed. Without resetDefaults, every pick is
// simply checked again.
void ShipChooser::RefitSelections(bool resetDefaults) {
    for (int pilot = 0; pilot < static_cast<int>(picks_.size()); ++pilot) {
        Pick& pick = picks_[static_cast<size_t>(pilot)];
        if (resetDefaults) {
            if (!pick.userPicked) {
                DefaultSelection(pilot);
            } else if (!pick.customDesign && pick.selection) {
                // Checked afresh because the cached report still belongs to the old budget.
                const auto report =
                    VoxelSystem::BlueprintValidator::Validate(*pick.selection, budgets_[static_cast<size_t>(pilot)]);
                if (report.Has(BlueprintIssue::OverCredits | BlueprintIssue::OverVoxelCap | BlueprintIssue::OverSpan)) {
                    pick.selection = VoxelSystem::ShipGenerator::Generate(pick.randomClass, NextSeed(),
                                                                          &budgets_[static_cast<size_t>(pilot)]);
                    pick.armament = VoxelSystem::Armaments::StarterFor(pick.randomClass);
                    pick.presetIndex = -1;
                }
            }
        }
        Validate(pilot);
        OnSelectionChanged.Raise(pilot);
    }
}

// Takes ownership; a null design leaves the current pick in place. An illegal design is stored
// too, and its report then keeps CanLaunch false. The name is cleaned before the design enters the
// pick, since Launch may later write that same design to the saved ones. The custom mark keeps a
// tier change from replacing it.
void ShipChooser::ApplyRemote(int pilot, std::unique_ptr<ShipBlueprint> design, ShipArmament armament) {
    EnsureSelections();
    if (!InRange(pilot) || !design) return;
    // A design from the other machine keeps nothing of its name that a player could not type.
    design->Name = DesignName::FromOutside(design->Name);
    Pick& pick = picks_[static_cast<size_t>(pilot)];
    const int savedIndex = pick.savedIndex;
    pick.selection = std::move(design);
    pick.armament = armament;
    pick.presetIndex = -1;
    pick.userPicked = true;
    pick.customDesign = true;
    pick.savedIndex = savedIndex;
    Validate(pilot);
    OnSelectionChanged.Raise(pilot);
}

}  // namespace Tessaron::Core
