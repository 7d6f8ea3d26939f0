// One pilot's card on the ship-picking page: who flies it, the portrait, the isometric ship
// picture, its name, state, price and block counts, the loadout with its stat lines and
// pips, and the controls that step, roll, save and edit the pilot's ship.
#include <algorithm>
#include <cctype>

#include "Dynamics/Flight/ShipInputReader.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Gui.h"
#include "Interface/InMatch/SidePanelHud.h"
#include "Interface/Portraits/PilotPortraitController.h"
#include "Interface/Portraits/PilotPortraitView.h"
#include "Interface/Shipyard/ShipChooserView.h"

#include "Engine/Core/Scene.h"
#include "Interface/InMatch/SidePanelHud.h"
#include "Interface/Portraits/PilotPortraitController.h"
#include "Interface/UiSprites.h"
#include "Match/ShipChooser.h"
#include "Net/NetMatchSync.h"
#include "Net/NetSession.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/ShipPresets.h"

namespace Tessaron::Core {

using Engine::Color;
using Engine::Rect;
using Engine::Mathf::Clamp01;
using VoxelSystem::Armaments;
using VoxelSystem::VoxelPalette;

// Entries for pilots 0 and 1 only. ControlsFor checks the index and makes a general text for other
// pilots.
const std::array<const char*, 2> ShipChooserView::ControlHints{"W A D, Space | SPECIAL L-Shift/E/RMB | SHIELD S",
                                                                "Arrows, R-Ctrl | SPECIAL R-Shift | SHIELD Down"};
// Working storage for DrawIsoBlueprint, kept between calls so that drawing a picture does not
// allocate each time. All views share it, so its contents mean nothing outside a single call.
std::vector<ShipChooserView::IsoCell> ShipChooserView::isoCells;

namespace {

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
constexpr Color White{1, 1, 1, 1};

// The cast to unsigned char is needed because toupper is undefined for negative values, which the
// bytes of non-ASCII UTF-8 text can be. It works byte by byte, so in the default C locale only
// ASCII letters change.
std::string Upper(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

}  // namespace

// ---- Texts ---------------------------------------------------------------------------------

void ShipChooserView::EnsurePlayerText() {
    // A change in the number of players discards all cached cards, rebuild counters included, and
    // starts new ones. A missing controller or a negative count leaves the list empty, which Texts
    // and DrawCardBody then treat as no such pilot.
    const ShipChooser* c = Chooser();
    const int n = c ? std::max(c->PlayerCount(), 0) : 0;
    if (static_cast<int>(pilots.size()) == n) return;
    pilots.assign(static_cast<size_t>(n), {});
    for (int i = 0; i < n; ++i) pilots[static_cast<size_t>(i)].playerTitle = "PILOT " + std::to_string(i + 1);
}

// Gathers the values the card's texts are compared by. A design is identified by its pointer and
// its name, so renaming it in place is noticed too. Without a report the report fields keep their
// defaults. The controller must exist.
ShipChooserView::TextKey ShipChooserView::KeyFor(int pilot) {
    ShipChooser* c = Chooser();
    TextKey k;
    k.design = c->GetSelection(pilot);
    if (k.design) k.name = k.design->Name;
    if (const VoxelSystem::BlueprintReport* r = c->GetReport(pilot)) {
        k.issues = r->issues;
        k.cost = r->cost;
        k.left = r->creditsRemaining;
        k.crew = r->crewCount;
        k.energy = r->energyCount;
        k.blocks = r->voxelCount;
        k.required = r->requiredCrew;
        k.power = r->powerRatio;
    }
    k.credits = c->GetBudget(pilot).credits;
    k.armament = c->GetArmament(pilot);
    return k;
}

// Makes the texts again only when the card is marked dirty or its key differs from the one of the
// last build. A text that depends on a new value needs that value in TextKey, or it will not
// follow changes. The caller must have checked the index.
void ShipChooserView::RebuildIfStale(int pilot) {
    PilotCache& cache = pilots[static_cast<size_t>(pilot)];
    TextKey key = KeyFor(pilot);
    if (!cache.dirty && key == cache.key) return;
    ShipChooser* c = Chooser();
    cache.dirty = false;
    // Read through Rebuilds, which shows from outside whether the cache holds.
    ++cache.rebuilds;
    PilotTexts& t = cache.texts;
    const VoxelSystem::BlueprintReport* found = c->GetReport(pilot);
    // Stands in when the pilot has no report, so the lines below need no second form and show a
    // default report's numbers.
    const VoxelSystem::BlueprintReport none;
    const VoxelSystem::BlueprintReport& report = found ? *found : none;
    // A cost of 180 from 200 credits reads "CREDITS 180 / 200   LEFT 20".
    t.summary = "CREDITS " + std::to_string(report.cost) + " / " + std::to_string(key.credits) + "   LEFT " +
                std::to_string(report.creditsRemaining);
    t.statLine = "CREW " + std::to_string(report.crewCount) + "  ENERGY " + std::to_string(report.energyCount) +
                 "  BLOCKS " + std::to_string(report.voxelCount) + "  POWER " +
                 std::to_string(Engine::Mathf::RoundToIntHalfEven(100.0f * report.powerRatio)) + "%";
    const VoxelSystem::PrimaryStats& primary = Armaments::Primary(key.armament.primary);
    const VoxelSystem::SpecialStats& special = Armaments::Special(key.armament.special);
    t.primaryName = Upper(primary.name);
    t.primaryStats = PrimaryLine(primary);
    t.triggerLine = TriggerLine(key.armament.primary);
    t.specialName = Upper(special.name);
    t.specialStats = SpecialLine(special);
    t.shieldLine = ShieldLine(c->GetShield(pilot));
    t.issueSummary = IssueSummary(report);
    // Moved last, because the lines above still read credits and armament from the key.
    cache.key = std::move(key);
}

// Gives the up-to-date texts, or null for an index out of range. The pointer leads into `pilots`
// and dies when the number of players changes, so it should not be kept between passes.
const ShipChooserView::PilotTexts* ShipChooserView::Texts(int pilot) {
    EnsurePlayerText();
    if (pilot < 0 || pilot >= static_cast<int>(pilots.size())) return nullptr;
    RebuildIfStale(pilot);
    return &pilots[static_cast<size_t>(pilot)].texts;
}

std::string ShipChooserView::GetShieldLine(int pilot) {
    const PilotTexts* t = Texts(pilot);
    return t ? t->shieldLine : std::string();
}

// Only reports the counter and refreshes nothing. An unknown pilot counts as 0.
int ShipChooserView::Rebuilds(int pilot) const {
    return pilot >= 0 && pilot < static_cast<int>(pilots.size()) ? pilots[static_cast<size_t>(pilot)].rebuilds : 0;
}

// Offline, or with no network session, the title is the numbered one. Online it names the handle
// of whoever holds the seat. The index is not checked here, so it must be valid.
std::string ShipChooserView::PanelTitle(int pilot) const {
    const ShipChooser* c = Chooser();
    const Net::NetSession* session = Net::NetSession::Instance();
    if (!c || !c->IsOnline() || !session) return pilots[static_cast<size_t>(pilot)].playerTitle;
    if (pilot == c->OnlineSeat()) return "YOU: " + session->Handle();
    // The opponent's handle can still be empty, and then "PILOT" takes its place.
    return "OPPONENT: " + (session->OpponentHandle().empty() ? std::string("PILOT") : session->OpponentHandle());
}

std::string ShipChooserView::ControlsFor(int pilot) {
    if (pilot == 0 || pilot == 1) return ControlHints[static_cast<size_t>(pilot)];
    return "Player " + std::to_string(pilot + 1) + " keys";
}

// Maps the pilot's setting to a dropdown option: 0 for any class, otherwise the class position
// plus 1, so the class at index 3 is option 4. PickRandomOption reverses it.
int ShipChooserView::RandomOption(int pilot) const {
    const ShipChooser* c = Chooser();
    if (c->IsRandomAny(pilot)) return 0;
    const auto& all = VoxelSystem::ShipPresets::All;
    const auto it = std::find(all.begin(), all.end(), c->GetRandomClass(pilot));
    return 1 + static_cast<int>(it - all.begin());
}

void ShipChooserView::PickRandomOption(int pilot, int option) {
    ShipChooser* c = Chooser();
    const auto& all = VoxelSystem::ShipPresets::All;
    // Option 0 and anything out of range both mean any class, so the index below is within the
    // list.
    if (option < 1 || option > static_cast<int>(all.size()))
        c->SetRandomAny(pilot, true);
    else
        c->SetRandomClass(pilot, all[static_cast<size_t>(option - 1)]);
}

namespace {
// A copy of the kit's bold style at round(units x u), made again whenever the unit changes.
const Engine::GuiStyle& BoldAt(Engine::GuiStyle& cache, bool& built, const PointerUi& ui, float units) {
    // At a unit of 10 the heading's 4.2 units give size 42 and the bold label's 3.3 give 33.
    // Comparing the rounded size means a tiny change of the unit does not force a new copy.
    const int size = Engine::Mathf::RoundToIntHalfEven(units * ui.Unit);
    if (!built || cache.fontSize != size || !cache.font) {
        // Copied before the size is set, so the kit's own bold style keeps its size.
        cache = ui.Bold;
        cache.fontSize = size;
        built = true;
    }
    return cache;
}
}  // namespace

// Each style has its own cache. With a shared one the two sizes would displace each other on every
// card, and the heading reference that DrawCardBody holds would change under it when the name is
// drawn.
const Engine::GuiStyle& ShipChooserView::HeadingStyle() { return BoldAt(headingCache, headingBuilt, ui, 4.2f); }
const Engine::GuiStyle& ShipChooserView::BoldLeftStyle() { return BoldAt(boldLeftCache, boldLeftBuilt, ui, 3.3f); }

// Only hull blocks show the pilot's colour, brightened by the view's factor and made opaque; the
// rest look the same for everyone.
Color ShipChooserView::ColorFor(VoxelSystem::VoxelType type, int pilot) const {
    if (!VoxelSystem::VoxelTypeDefaults::IsHull(type)) return VoxelPalette::ColorOf(type);
    const Color h = VoxelPalette::HullForPlayer(pilot);
    return {h.r * hullBrightness, h.g * hullBrightness, h.b * hullBrightness, 1};
}

// ---- The card ------------------------------------------------------------------------------

void ShipChooserView::DrawPlayerPanel(int pilot, const Rect& rect, bool readOnly) {
    // The trim is made opaque here because parts of the card set their own alpha on top of it.
    Color trim = VoxelPalette::TrimForPlayer(pilot);
    trim.a = 1;
    // EndPanel runs whatever BeginPanel answers, which keeps the pair balanced when the body is
    // skipped.
    if (ui.BeginPanel(rect, "", &trim)) DrawCardBody(pilot, rect, readOnly);
    ui.EndPanel();
}

// The pilot's still portrait, framed in the trim. Its faces come from the side panel's
// portrait of the pilot once the side panel sits on this object (wiring point: the side
// panel's GetPortrait(pilot) and that controller's Portraits()); until then, and whenever
// any of them is missing, the generated placeholder face.
void ShipChooserView::DrawPortraitFrame(int pilot, const Rect& r, Color trim) {
    // The art the side panel's portrait of this seat uses, where the scene has one.
    const PilotPortraitSet* art = nullptr;
    if (Engine::Scene* scene = Engine::Scene::Active())
        if (const SidePanelHud* panel = scene->FindObjectOfType<SidePanelHud>())
            if (const PilotPortraitController* portrait = panel->GetPortrait(pilot)) art = portrait->Portraits();
    PilotPortraitView::DrawCard(r, art, PilotMood::Healthy, trim);
}

// Computes all rects of a card from the unit and the panel alone, without touching state. Rows are
// placed from the top down, each y built on the one before, so changing one height moves
// everything below it.
ShipChooserView::CardLayout ShipChooserView::LayoutCard(float u, const Rect& P) {
    CardLayout l;
    // A full card is 71 units tall. A lower panel squeezes heights and row distances by this
    // factor but leaves the widths: at a unit of 10, a height of 710 gives 1 and 568 gives 0.8.
    const float s = l.s = std::min(1.0f, P.height / (71 * u));
    const float tx = P.x + 2 * u, inner = P.width - 4 * u, y1 = P.y + 1.6f * u * s;
    l.title = {tx, y1, 30 * u, 5 * u * s};
    // A part of the height is left unscaled, so buttons shrink more slowly than the rows: 4.4
    // units at full size, 2.4 at half.
    const float bh = 0.4f * u + 4 * u * s;
    // Placed from the right edge: HUMAN ends 16.6 units before it and COMPUTER starts at 16,
    // leaving a gap of 0.6 and a margin of 2.
    l.human = {P.x + P.width - 30.6f * u, y1, 14 * u, bh};
    l.computer = {P.x + P.width - 16 * u, y1, 14 * u, bh};
    const float y2 = y1 + 5.2f * u * s, k = 14 * u * s;
    l.portrait = {tx, y2, k, k};
    // The portrait is a square and the picture takes whatever width remains beside it, at the same
    // height.
    l.picture = {tx + k + 1.2f * u, y2, inner - k - 1.2f * u, k};
    const float y3 = y2 + k + 0.9f * u * s;
    l.name = {tx, y3, 0.55f * inner, 3.6f * u * s};
    // Overlaps the name's rect by a tenth of the inner width. The name is drawn from the left and
    // this text right-aligned, so the two meet only when both are long.
    l.issue = {tx + 0.45f * inner, y3, 0.55f * inner, 3.6f * u * s};
    const float y4 = y3 + 3.8f * u * s;
    l.credits = {tx, y4, inner, 2.7f * u};
    const float y5 = y4 + 2.7f * u * s;
    l.stats = {tx, y5, inner, 2.7f * u};
    l.loadoutY = y5 + 3.1f * u * s;
    l.rowHeight = 0.2f * u + 4 * u * s;
    l.primaryY = l.loadoutY + 2.7f * u * s;
    // The inset of 4.6 units on each side is the room for the arrows: 4 units of button and 0.6 of
    // gap. DrawLoadoutRow and the roster row count on the same numbers.
    l.primaryRow = {tx + 4.6f * u, l.primaryY, inner - 9.2f * u, l.rowHeight};
    // Below the row of 4.4 units comes its stat line of 2.3, and then this line.
    l.triggerY = l.primaryY + 4.4f * u * s + 2.3f * u * s;
    l.specialY = l.triggerY + 2.7f * u * s;
    l.specialRow = {tx + 4.6f * u, l.specialY, inner - 9.2f * u, l.rowHeight};
    l.shieldY = l.specialY + 4.4f * u * s + 2.3f * u * s;
    // One height with two uses: the roster controls on a card that can be edited, and the READY
    // state on a read-only one.
    const float yL = l.statusY = l.shieldY + 3.2f * u * s;
    const float rh = 4.2f * u * s;
    l.rosterLeft = {tx, yL, 4 * u, rh};
    l.rosterMiddle = {tx + 4.6f * u, yL, inner - 9.2f * u, rh};
    l.rosterRight = {tx + inner - 4 * u, yL, 4 * u, rh};
    const float yR = yL + 5 * u * s, half = (inner - 0.7f * u) / 2;
    l.randomize = {tx, yR, half, rh};
    l.randomClass = {tx + half + 0.7f * u, yR, half, rh};
    const float yB = yL + 10 * u * s;
    // Fills the space down to 1.8 units above the panel's foot, held between 4 and 5.6 units. At a
    // unit of 10 and a height of 710, yB is 633 and 59 remain, so the cap gives 56. The lower
    // bound wins on a very low panel.
    const float hB = std::min(std::max(4 * u, P.y + P.height - 1.8f * u - yB), 5.6f * u);
    l.survivor = {tx, yB, half, hB};
    l.buildBesideSurvivor = {tx + half + 0.7f * u, yB, half, hB};
    // The full width applies when there is no survivor to save; otherwise the two half-width rects
    // share the row.
    l.build = {tx, yB, inner, hB};
    return l;
}

// Draws the card and applies its controls in the same pass. A read-only card ends after the
// loadout and the ready state, before the roster, Randomize and Build controls.
void ShipChooserView::DrawCardBody(int pilot, const Rect& P, bool readOnly) {
    ShipChooser* c = Chooser();
    if (pilot < 0 || pilot >= static_cast<int>(pilots.size())) return;
    RebuildIfStale(pilot);
    const PilotTexts& t = pilots[static_cast<size_t>(pilot)].texts;
    Color trim = VoxelPalette::TrimForPlayer(pilot);
    trim.a = 1;
    // Kit-wide state, so each card must set its own trim before drawing the buttons that use it.
    ui.selectionTint = trim;
    const float u = ui.Unit;
    const CardLayout l = LayoutCard(u, P);
    const float s = l.s;
    const bool online = c->IsOnline();

    const std::string title = online ? PanelTitle(pilot) : "PILOT 0" + std::to_string(pilot + 1);
    const Engine::GuiStyle& heading = HeadingStyle();
    ui.DrawFitted(l.title, title, heading, trim);
    headingWidth = Engine::Gui::CalcSize(heading, title).x;
    // Offline, pilot 0 is marked PRIMARY even when the computer flies it; AI and PLAYER tell the
    // other seats apart.
    const std::string chip = online ? (pilot == c->OnlineSeat() ? "YOU" : "OPPONENT")
                                    : pilot == 0 ? "PRIMARY" : c->IsAi(pilot) ? "AI" : "PLAYER";
    // The chip follows the measured title but starts no further than 30 units from the title's
    // left edge. Its width comes from the number of letters: "YOU" gives 6.9 units and "OPPONENT"
    // 13.4.
    ui.Chip({l.title.x + std::min(30 * u, 1.5f * u + headingWidth), l.title.y + 0.7f * u * s,
             u * (1.3f * static_cast<float>(chip.size()) + 3), 3 * u},
            chip, trim);
    // Who flies a seat is chosen only offline. The two buttons set a state and do not toggle it,
    // so pressing the active one again changes nothing.
    if (!online) {
        const std::string humanHint = "Player " + std::to_string(pilot + 1) + " flies with the keyboard: " + ControlsFor(pilot) + ".";
        if (ui.Button(l.human, "HUMAN", true, !c->IsAi(pilot), humanHint.c_str())) c->SetAi(pilot, false);
        if (ui.Button(l.computer, "COMPUTER", true, c->IsAi(pilot), "The computer flies this ship at the difficulty above."))
            c->SetAi(pilot, true);
    }

    DrawPortraitFrame(pilot, l.portrait, trim);
    const Rect& I = l.picture;
    ui.Card(I, {0.03f, 0.07f, 0.12f, 0.85f}, {trim.r, trim.g, trim.b, 0.35f}, 0.7f * u, 0);
    const VoxelSystem::ShipBlueprint* design = c->GetSelection(pilot);
    DrawIsoBlueprint(I, design, pilot);
    // What the last set earned, over the foot of the picture, until the tier changes.
    if (const std::string& note = c->GetSetNote(pilot); !note.empty())
        ui.DrawFitted({I.x + u, I.y + I.height - 3.2f * u, I.width - 2 * u, 2.8f * u}, note, ui.Label, ui.accentColor);

    if (design) ui.DrawFitted(l.name, Upper(design->Name), BoldLeftStyle(), ui.textColor);
    const VoxelSystem::BlueprintReport* report = c->GetReport(pilot);
    const bool legal = report && report->IsLegal();
    ui.Tinted(l.issue, t.issueSummary, ui.Right, legal ? ui.goodColor : ui.badColor);
    const int left = report ? report->creditsRemaining : 0;
    // Below 0 is the bad colour, 0 to 39 the warning and 40 or more the good one. A missing report
    // counts as 0 and shows the warning.
    ui.Tinted(l.credits, t.summary, ui.Label, left < 0 ? ui.badColor : left < 40 ? ui.warnColor : ui.goodColor);
    ui.Tinted(l.stats, t.statLine, ui.Label, ui.dimTextColor);
    DrawLoadout(pilot, l, !readOnly);
    const float yL = l.statusY, tx = l.title.x, inner = P.width - 4 * u;

    if (readOnly) {
        // Without a sync object the opponent counts as still choosing.
        const Net::NetMatchSync* sync = OnlineSync();
        const bool ready = sync && sync->RemoteReady();
        // Takes the space left on the card, held between 3 and 6.2 units in height.
        ui.Tinted({tx, yL, inner, std::max(std::min(6.2f * u, P.y + P.height - 1.8f * u - yL), 3 * u)},
                  ready ? "READY" : "CHOOSING A SHIP...", ui.Big, ready ? ui.goodColor : ui.warnColor);
        return;
    }

    // The roster: classes, then saved designs.
    const int index = c->GetRosterIndex(pilot);
    // A negative index means that the design stands outside the roster. It must be ruled out
    // before the index reaches RosterIsSaved, RosterName or the class tables.
    const bool custom = index < 0;
    const bool saved = !custom && c->RosterIsSaved(index);
    std::string hint;
    if (custom || saved) {
        hint = "Arrows step through the built-in classes and your saved ships (" + std::to_string(c->SavedShips().size()) +
               "). Build / Edit makes new ones.";
    } else {
        // Entries that are not saved designs are the built-in classes at the front of the roster,
        // so the roster index also serves `classNames` and ShipPresets::All.
        hint = classNames[static_cast<size_t>(index)] + ": " +
               VoxelSystem::ShipPresets::Describe(VoxelSystem::ShipPresets::All[static_cast<size_t>(index)]) +
               ". Arrows step through the classes and your saved ships.";
    }
    // The arrows and the middle field only record a step here. It is applied once, after the row's
    // name and number are drawn, so they describe a single entry.
    int step = 0;
    if (ArrowButton(l.rosterLeft, false, true, hint)) step = -1;
    const Rect& M = l.rosterMiddle;
    bool over = false;
    const float h = ui.Hover(M, true, over);
    if (over) ui.SetHint(hint);
    ui.Card(M, Lerp(ui.buttonColor, ui.hoverColor, Clamp01(h)), Lerp(ui.slateEdgeColor, trim, Clamp01(0.4f + 0.6f * h)),
            0.6f * u, 0.8f * h);
    const std::string name = custom ? (design ? design->Name : std::string()) : c->RosterName(index);
    // Keeps the right 17 units clear for the kind and number of the entry.
    ui.DrawFitted({M.x + u, M.y, M.width - 18 * u, M.height}, Upper(name), ui.Label, ui.textColor);
    // Counted from 1 for the reader: index 2 of 12 shows "3/12". A custom design does not use this
    // text.
    const std::string of = "  " + std::to_string(index + 1) + "/" + std::to_string(c->RosterCount());
    const Rect kindRect{M.x + M.width - 17 * u, M.y, 16 * u, M.height};
    if (custom)
        ui.Tinted(kindRect, "CUSTOM", ui.Right, ui.dimTextColor);
    else if (saved)
        ui.Tinted(kindRect, "SAVED" + of, ui.Right, ui.accentColor);
    else
        ui.Tinted(kindRect, "CLASS" + of, ui.Right, ui.dimTextColor);
    if (over && ui.LeftPressed) step = 1;
    if (ArrowButton(l.rosterRight, true, true, hint)) step = 1;
    if (step != 0) c->CycleRoster(pilot, step);

    if (ui.Button(l.randomize, "RANDOMIZE", true, false,
                  "Rolls a new ship for this pilot from scratch. Pick a class beside it to roll only that kind."))
        c->Randomize(pilot);
    // Read after the button above has acted, so the comparison below sees only what the dropdown
    // changed.
    const int current = RandomOption(pilot);
    // The pilot index doubles as the dropdown's id, which keeps the lists of several cards apart.
    const int picked = ui.Dropdown(pilot, l.randomClass, randomOptions, current,
                                   "What Randomize rolls: any class, or one kind of ship.");
    if (picked != current) PickRandomOption(pilot, picked);

    // Uses the whole row until a survivor exists, then makes room for the second button.
    Rect build = l.build;
    if (c->SurvivorOf(pilot)) {
        if (ui.BigButton(l.survivor, "SAVE SURVIVOR", ui.goodColor, true,
                         "Save the ship you finished the set in, battle damage and all, to your saved fleet."))
            c->SaveSurvivor(pilot);
        build = l.buildBesideSurvivor;
    }
    if (ui.BigButton(build, "BUILD / EDIT", ui.frameColor, true, "Open the build grid to place blocks by hand."))
        c->OpenAssembly(pilot);
}

void ShipChooserView::DrawLoadout(int pilot, const CardLayout& l, bool enabled) {
    ShipChooser* c = Chooser();
    const PilotTexts& t = pilots[static_cast<size_t>(pilot)].texts;
    // Recovers the inner width by adding back the 4.6 units that LayoutCard took from each side of
    // the row.
    const float u = ui.Unit, s = l.s, x = l.title.x, inner = l.primaryRow.width + 9.2f * u;
    ui.Tinted({x, l.loadoutY, inner, 2.6f * u * s}, "LOADOUT", ui.Bold, ui.accentColor);
    const VoxelSystem::ShipArmament armament = c->GetArmament(pilot);
    const VoxelSystem::PrimaryStats& primary = Armaments::Primary(armament.primary);
    const VoxelSystem::SpecialStats& special = Armaments::Special(armament.special);

    const std::array<int, 2> pp = PrimaryPips(primary);
    // The row returns -1, 0 or 1 and changes nothing itself. The texts come from the cache; a step
    // alters the armament, which is part of the key, so the next RebuildIfStale makes them again.
    const int primaryStep = DrawLoadoutRow(l.primaryRow, t.primaryName,
                                           "Primary fire: " + primary.summary + " Fired by every Weapon block.",
                                           UiSprites::IconWeapon(), pp[0], pp[1], enabled);
    ui.Tinted({x, l.primaryY + 4.4f * u * s, inner, 2.3f * u}, t.primaryStats, ui.Label, ui.dimTextColor);
    ui.Tinted({x, l.triggerY, inner, 2.3f * u}, t.triggerLine, ui.Label, ui.accentColor);

    const std::array<int, 2> sp = SpecialPips(special);
    const int specialStep = DrawLoadoutRow(
        l.specialRow, t.specialName,
        "Special: " + special.summary + " Key: " + std::string(Dynamics::ShipInputReader::SpecialKey(pilot)) + ".",
        UiSprites::IconSpecial(), sp[0], sp[1], enabled);
    ui.Tinted({x, l.specialY + 4.4f * u * s, inner, 2.3f * u}, t.specialStats, ui.Label, ui.dimTextColor);
    ui.Tinted({x, l.shieldY, inner, 2.3f * u}, t.shieldLine, ui.Label, VoxelPalette::Energy);
    // Stepped after both rows are drawn, so the card reads one armament throughout the pass.
    if (primaryStep != 0) c->CyclePrimary(pilot, primaryStep);
    if (specialStep != 0) c->CycleSpecial(pilot, specialStep);
}

// Draws one selector row: left arrow, a field with icon, label and two sets of pips, right arrow.
// The result is the step the player asked for, with 0 for none; the caller applies it.
int ShipChooserView::DrawLoadoutRow(const Rect& M, const std::string& label, const std::string& hint,
                                    const Engine::Texture* icon, int pipsA, int pipsB, bool enabled) {
    const float u = ui.Unit, rh = M.height;
    int result = 0;
    if (ArrowButton({M.x - 4.6f * u, M.y, 4 * u, rh}, false, enabled, hint)) result = -1;
    bool over = false;
    const float h = ui.Hover(M, enabled, over);
    if (over) ui.SetHint(hint);
    ui.Card(M, Lerp(ui.buttonColor, ui.hoverColor, Clamp01(h)), Lerp(ui.slateEdgeColor, ui.frameColor, Clamp01(h)),
            0.6f * u, 0.8f * h);
    const Color ink = enabled ? ui.textColor : ui.dimTextColor;
    const float ih = 0.62f * rh;
    // A picture at least twice as wide as it is tall gets a 2 to 1 box and others a square. A
    // missing icon still reserves the square, so labels stay aligned.
    const float iw = icon && icon->Width() >= 2 * icon->Height() ? 2 * ih : ih;
    if (icon) ui.Icon({M.x + u, M.y + rh / 2 - ih / 2, iw, ih}, icon, ink, false);
    // The 17 units taken off the width belong to the pips: two groups 7 units wide, starting 16.4
    // and 8 units before the right edge.
    ui.DrawFitted({M.x + iw + 2 * u, M.y, M.width - iw - 2 * u - 17 * u, rh}, label, ui.Label, ink);
    const float ph = 0.2f * rh, py = M.y + rh / 2 - ph / 2;
    ui.Pips({M.x + M.width - 16.4f * u, py, 7 * u, ph}, pipsA, 5, ui.frameColor);
    ui.Pips({M.x + M.width - 8 * u, py, 7 * u, ph}, pipsB, 5, ui.accentColor);
    // A press on the field steps forward like the right arrow. The three rects do not overlap, so
    // one press gives one step.
    if (over && ui.LeftPressed) result = 1;
    if (ArrowButton({M.x + M.width + 0.6f * u, M.y, 4 * u, rh}, true, enabled, hint)) result = 1;
    return result;
}

// Draws a small button with a chevron and tells whether it was pressed in this pass. Hovering
// brightens it and sets the shared hint.
bool ShipChooserView::ArrowButton(const Rect& r, bool right, bool enabled, const std::string& hint) {
    bool over = false;
    const float h = ui.Hover(r, enabled, over);
    if (over) ui.SetHint(hint);
    const float k = Clamp01(h), u = ui.Unit;
    ui.Card(r, Lerp(ui.buttonColor, ui.hoverColor, k), Lerp(ui.slateEdgeColor, ui.frameColor, k), 0.6f * u, 0.8f * h);
    // The icon is a square of 70% of the height, but no wider than the button, so narrow buttons
    // keep it inside.
    const float c = std::min(0.7f * r.height, r.width);
    // The chevron slides up to 0.35 units in the direction it points as the hover amount rises to
    // 1.
    const float nudge = (right ? 0.35f : -0.35f) * u * h;
    ui.Icon({r.x + r.width / 2 - c / 2 + nudge, r.y + r.height / 2 - c / 2, c, c}, UiSprites::IconChevron(),
            enabled ? Lerp(ui.textColor, White, k) : ui.dimTextColor, !right);
    return over && ui.LeftPressed;
}

// The design seen from above at an angle: +x runs right and down, +y (the nose) right and up,
// drawn from the back row to the front.
void ShipChooserView::DrawIsoBlueprint(const Rect& area, const VoxelSystem::ShipBlueprint* blueprint, int pilot) {
    Engine::Vec2i min, max;
    // A missing design, or one that gives no bounds, leaves the area empty. This return and the
    // next come before BeginGroup, which keeps it paired with EndGroup.
    if (!blueprint || !blueprint->TryGetBounds(min, max)) return;
    const float d = IsoCellSize(area, min, max, ui.Unit);
    if (d < 1) return;
    // From here on coordinates count from the area's own corner, so the centre is half its width
    // and height.
    Engine::Gui::BeginGroup(area);
    const float cx = area.width / 2, cy = area.height / 2 + 0.45f * d;
    ui.Icon({cx - 24 * d, cy - 12 * d, 48 * d, 24 * d}, UiSprites::IsoFloor(), {0.3f, 0.75f, 1, 0.9f}, false);
    // The middle of the bounds, which falls between two cells when a side is even: 0 to 3 gives
    // 1.5. Subtracting it centres the design, however far from the origin it was built.
    const float mx = static_cast<float>(min.x + max.x) / 2, my = static_cast<float>(min.y + max.y) / 2;
    isoCells.clear();
    for (const auto& [cell, type] : blueprint->Cells()) isoCells.push_back({cell.x, cell.y, type});
    // Screen height grows with x - y, so a smaller difference lies further back and must be drawn
    // first for nearer cubes to cover it: (1, 3) with -2 comes before (0, 0), and (2, 0) comes
    // last. Ties go by x, which fixes the order whatever the container's is.
    std::sort(isoCells.begin(), isoCells.end(), [](const IsoCell& a, const IsoCell& b) {
        return a.x - a.y != b.x - b.y ? a.x - a.y < b.x - b.y : a.x < b.x;
    });
    for (const IsoCell& cell : isoCells) {
        const float dx = static_cast<float>(cell.x) - mx, dy = static_cast<float>(cell.y) - my;
        Color col = ColorFor(cell.type, pilot);
        col.a = 1;
        // At a cell size of 10, one step in x moves a cube 10 right and 5 down, and one step in y
        // moves it 10 right and 5 up. The picture is 20 wide, so subtracting 10 centres it on that
        // point.
        ui.Icon({cx + d * (dx + dy) - d, cy + 0.5f * d * (dx - dy) - 1.5f * d, 2 * d, 2 * d}, UiSprites::IsoCube(), col, false);
    }
    Engine::Gui::EndGroup();
}

}  // namespace Tessaron::Core
