/*
 * Reads each seat's ship into a ShipStatus and paints it, either as sections of a side panel or as
 * two corner readouts. Round starts size the caches by seat and look up the ship's parts; every
 * GUI pass then refreshes the texts, rebuilds the styles if the font size or layout changed, and
 * draws from both. Separately, the component claims part of the screen for the arena camera,
 * follows changes of the screen in Update and gives the claim back when disabled. The number of
 * cached titles is the number of sections, so nothing is drawn per seat before the first round has
 * been handled.
 */
#include "Interface/InMatch/SidePanelHud.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/ShipShield.h"
#include "Dynamics/Weapons/ShipSpecial.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Render/Font.h"
#include "Interface/InMatch/ArenaViewRect.h"
#include "Interface/InMatch/PlanetCallout.h"
#include "Interface/MobileScreen.h"
#include "Interface/MobileTouchHUD.h"
#include "Interface/PointerUi.h"
#include "Interface/Portraits/PilotPortraitController.h"
#include "Interface/Portraits/PilotPortraitView.h"
#include "Match/ArenaCamera.h"
#include "Match/MatchManager.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Core {

namespace Gui = Engine::Gui;
using Engine::Color;
using Engine::Rect;
using Engine::Mathf::Clamp01;
using Engine::Mathf::RoundToIntHalfEven;
using VoxelSystem::VoxelPalette;

const char* const SidePanelHud::ShieldLabels[2] = {"SHIELD [S] READY", "SHIELD [Down] READY"};
const char* const SidePanelHud::ShieldChargingLabels[2] = {"SHIELD [S] RECHARGING", "SHIELD [Down] RECHARGING"};
const char* const SidePanelHud::ShieldUpLabels[2] = {"SHIELD [S] UP", "SHIELD [Down] UP"};

namespace {

// TextAt returns references, so its fallback for an unknown seat has to be an object that outlives
// the call.
const std::string kEmpty;
const char* const ReactorLost = "REACTOR LOST";

// Null for a seat outside the list as well as for a handle with nothing behind it, so callers need
// just one test.
template <class T>
T* At(const std::vector<Engine::Handle<T>>& list, int seat) {
    return seat >= 0 && seat < static_cast<int>(list.size()) ? list[static_cast<size_t>(seat)].Get() : nullptr;
}

const std::string& TextAt(const std::vector<std::string>& list, int seat) {
    return seat >= 0 && seat < static_cast<int>(list.size()) ? list[static_cast<size_t>(seat)] : kEmpty;
}

Rect Grow(const Rect& r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

// Mixes from a (t = 0) to b (t = 1), alpha included; t is not clamped.
Color Toward(Color a, Color b, float t) { return a + (b - a) * t; }

}  // namespace

bool SidePanelHud::MobileLayout() { return MobileTouchHUD::Enabled(); }

// ---- Geometry ---------------------------------------------------------------------------------

float SidePanelHud::PanelPixels() const { return MobileLayout() ? 0.0f : MobileScreen::SafeGui().width * panelWidth; }
// In the touch layout the panel is 0 pixels wide, so this is the right edge of the safe area and
// AvailableViewport yields the whole safe area without a case of its own.
float SidePanelHud::PanelLeft() const { return MobileScreen::SafeGui().XMax() - PanelPixels(); }
// The floor of 40 pixels keeps section heights positive when the reserve takes nearly all of the
// safe height.
float SidePanelHud::SectionsHeight() const {
    return std::max(40.0f, MobileScreen::SafeGui().height - MobileTouchHUD::PanelReserve());
}

// Interface coordinates run down from the top, viewport coordinates up from the bottom, hence the
// distance from the safe area's lower edge to the screen's. On a 1000 x 500 screen with a safe
// area of {0, 20, 1000, 460} and a 180 pixel panel, this gives x 0, y (500 - 480) / 500 = 0.04,
// width 0.82 and height 0.92.
Rect SidePanelHud::AvailableViewport() const {
    const Rect safe = MobileScreen::SafeGui();
    const float w = std::max(1.0f, Gui::ScreenWidth()), h = std::max(1.0f, Gui::ScreenHeight());
    return {safe.x / w, (h - safe.YMax()) / h, std::max(0.0f, PanelLeft() - safe.x) / w, safe.height / h};
}

// Records the area even without a camera, as Update compares against it. An ArenaCamera is told
// what is available and settles its own viewport; a plain camera gets the area as its viewport
// directly.
void SidePanelHud::SetAvailable(const Rect& area) {
    appliedAvailable_ = area;
    Engine::Camera* cam = arenaCamera.Get();
    if (!cam) return;
    if (auto* arena = cam->GetComponent<ArenaCamera>())
        arena->SetAvailable(area);
    else
        cam->SetViewportRect(area);
}

// Called from both OnEnable and Start, because the camera may be known only once Start has looked
// it up. The flag lets just the first successful call through; a second one would save the already
// narrowed viewport as the one to restore.
void SidePanelHud::ApplyCameraRect() {
    Engine::Camera* cam = arenaCamera.Get();
    if (cameraRectApplied_ || !cam) return;
    savedCameraRect_ = cam->ViewportRect();
    cameraRectApplied_ = true;
    SetAvailable(AvailableViewport());
}

// An ArenaCamera gets the full screen back as its available area, a plain camera the viewport
// saved by ApplyCameraRect. The flag is cleared even if the camera is gone, so the next OnEnable
// can claim a viewport afresh.
void SidePanelHud::GiveBack() {
    Engine::Camera* cam = arenaCamera.Get();
    if (cameraRectApplied_ && cam) {
        if (auto* arena = cam->GetComponent<ArenaCamera>())
            arena->SetAvailable({0, 0, 1, 1});
        else
            cam->SetViewportRect(savedCameraRect_);
    }
    cameraRectApplied_ = false;
}

// ---- Life -------------------------------------------------------------------------------------

void SidePanelHud::OnEnable() { ApplyCameraRect(); }

void SidePanelHud::OnDisable() { GiveBack(); }

// The order matters: the camera and match are looked up before they are used, and the viewport is
// claimed even when there is no match. Portraits assigned in the scene are kept as they are.
void SidePanelHud::Start() {
    if (!arenaCamera) arenaCamera = Engine::Camera::Main();
    if (!match) match = MatchManager::Instance();
    ApplyCameraRect();
    MatchManager* m = match.Get();
    if (!m) return;
    if (portraits.empty()) FindPortraits();
    subscribed_ = m;
    roundToken_ = m->OnRoundStarted.Subscribe([this] { HandleRoundStarted(); });
    stateToken_ = m->OnStateChanged.Subscribe([this](MatchState s) { HandleStateChanged(s); });
    // Catches up with a round that began before the subscription; with no ships yet it leaves zero
    // sections.
    HandleRoundStarted();
}

// Uses subscribed_ rather than match, which is public and may have been pointed elsewhere since
// the tokens were issued.
void SidePanelHud::OnDestroy() {
    if (MatchManager* m = subscribed_.Get()) {
        m->OnRoundStarted.Unsubscribe(&roundToken_);
        m->OnStateChanged.Unsubscribe(&stateToken_);
    }
    subscribed_ = nullptr;
}

// Follows window resizes, safe area changes and a switch of layout. The small tolerance keeps
// rounding noise from setting the camera again every frame.
void SidePanelHud::Update() {
    if (!cameraRectApplied_) return;
    const Rect want = AvailableViewport(), had = appliedAvailable_;
    const float diff = std::fabs(want.x - had.x) + std::fabs(want.y - had.y) + std::fabs(want.width - had.width) +
                       std::fabs(want.height - had.height);
    if (diff > 1e-5f) SetAvailable(want);
}

// Gives the list one slot per player, null where no controller names that seat. Controllers with a
// seat out of range are ignored, and of two with the same seat the later one found wins.
void SidePanelHud::FindPortraits() {
    const MatchManager* m = match.Get();
    const int n = m ? m->PlayerCount() : 0;
    portraits.assign(static_cast<size_t>(std::max(0, n)), nullptr);
    for (PilotPortraitController* p : gameObject().GetComponentsInChildren<PilotPortraitController>(true))
        if (p->player >= 0 && p->player < n) portraits[static_cast<size_t>(p->player)] = p;
}

PilotPortraitController* SidePanelHud::GetPortrait(int seat) const { return At(portraits, seat); }

// Sizes all per-seat lists together, so that one index fits them all, and only when the number of
// ships changes; otherwise the cached texts carry over into the new round. The part handles and
// special texts are renewed every time, since the ships may be new.
void SidePanelHud::HandleRoundStarted() {
    const MatchManager* m = match.Get();
    if (!m) return;
    const int n = static_cast<int>(m->Ships().size());
    if (n != static_cast<int>(titles_.size())) {
        const auto count = static_cast<size_t>(n);
        powers_.assign(count, nullptr);
        specials_.assign(count, nullptr);
        shields_.assign(count, nullptr);
        weapons_.assign(count, nullptr);
        specialText_.assign(count, {});
        titles_.assign(count, {});
        powerText_.assign(count, {});
        brownoutText_.assign(count, {});
        hullText_.assign(count, {});
        winsText_.assign(count, {});
        // No non-negative reading equals -1, so the first RefreshSeat builds every text.
        powerShown_.assign(count, -1);
        hullShown_.assign(count, -1);
        winsShown_.assign(count, -1);
        for (int i = 0; i < n; ++i) titles_[static_cast<size_t>(i)] = "PLAYER " + std::to_string(i + 1);
    }
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        // Held by handle: a ship destroyed at the round's end takes its parts along, and they
        // read as missing until the next round caches the new ship's.
        const VoxelSystem::ShipVoxelBody* ship = m->Ships()[k].Get();
        Engine::GameObject* go = ship ? &ship->gameObject() : nullptr;
        powers_[k] = go ? go->GetComponent<Dynamics::ShipPower>() : nullptr;
        specials_[k] = go ? go->GetComponent<Dynamics::ShipSpecial>() : nullptr;
        shields_[k] = go ? go->GetComponent<Dynamics::ShipShield>() : nullptr;
        weapons_[k] = go ? go->GetComponent<Dynamics::ShipWeapons>() : nullptr;
        const Dynamics::ShipSpecial* special = specials_[k].Get();
        specialText_[k] = special ? special->Stats().tag + " [" + std::string(Dynamics::ShipInputReader::SpecialKeyShort(i)) + "]"
                                  : std::string();
    }
    // Sets the banner from the current state, which removes the last round's result once the state
    // has left RoundOver.
    HandleStateChanged(m->State());
}

// Seats count from 0 and the banner from 1: winner 1 reads "PLAYER 2 WINS", a negative winner
// "DRAW". Any state but RoundOver empties the text, and an empty banner is not drawn.
void SidePanelHud::HandleStateChanged(MatchState state) {
    const MatchManager* m = match.Get();
    if (state != MatchState::RoundOver || !m) {
        banner_.clear();
        return;
    }
    banner_ = m->LastWinner() < 0 ? "DRAW" : "PLAYER " + std::to_string(m->LastWinner() + 1) + " WINS";
}

// ---- Status and texts ---------------------------------------------------------------------------

ShipStatus SidePanelHud::GetStatus(int seat) const {
    // Fills the status in stages and returns at the first thing missing, leaving the defaults for
    // the rest. Wins come first, so they show even when the ship is gone. A dead ship whose grid
    // still exists reports crew and integrity, but keeps energy 0, no brownout and hasCore true,
    // so its energy line does not turn into "REACTOR LOST".
    ShipStatus s;
    const MatchManager* m = match.Get();
    if (seat < 0 || !m || seat >= static_cast<int>(m->Ships().size())) return s;
    s.wins = m->GetWins(seat);
    const VoxelSystem::ShipVoxelBody* ship = m->Ships()[static_cast<size_t>(seat)].Get();
    const VoxelSystem::VoxelGrid* grid = ship ? ship->Grid() : nullptr;
    if (!grid) return s;
    s.alive = m->IsAlive(seat);
    s.crew = grid->LivingCrewCount();
    s.crewStart = ship->StartingCrewCount();
    const int start = ship->StartingVoxelCount();
    // A ship without starting blocks counts as 0 rather than dividing by zero.
    s.integrity = start > 0 ? static_cast<float>(grid->Count()) / static_cast<float>(start) : 0.0f;
    if (!s.alive) return s;
    if (const Dynamics::ShipPower* power = At(powers_, seat)) {
        s.powerRatio = power->PowerRatio();
        s.brownedOut = power->IsBrownedOut();
        s.hasCore = power->HasCore();
        s.energy = power->PoolFraction();
        s.energyCapacity = power->PoolCapacity();
        const Dynamics::ShipWeapons* weapons = At(weapons_, seat);
        s.energyStarved = weapons && weapons->IsStarved();
    }
    if (const Dynamics::ShipSpecial* special = At(specials_, seat)) {
        s.hasSpecial = special->Ability() != VoxelSystem::SpecialAbility::None;
        s.specialCharge = special->Charge();
    }
    if (const Dynamics::ShipShield* shield = At(shields_, seat)) {
        s.shieldCharge = shield->Charge();
        const Dynamics::EnergyShield* barrier = shield->Barrier();
        s.shieldUp = barrier && barrier->IsActive();
    }
    return s;
}

// Compares what would be displayed, not the raw values, so a text is rebuilt only when its visible
// number changes and textRebuilds_ counts real changes.
void SidePanelHud::RefreshSeat(int seat, const ShipStatus& s) {
    if (seat < 0 || seat >= SectionCount()) return;
    const auto k = static_cast<size_t>(seat);
    const int e = RoundToIntHalfEven(s.energy * s.energyCapacity), c = RoundToIntHalfEven(s.energyCapacity);
    // Packs the rounded energy, rounded capacity and brownout flag into one number. Half of a 120
    // pool gives 60 * 4096 + 120 * 2 = 246000, and 246001 when browned out. Different readings
    // stay apart as long as the capacity is below 2048; a larger one would spill into the energy's
    // part.
    const int powerKey = e * 4096 + c * 2 + (s.brownedOut ? 1 : 0);
    if (powerKey != powerShown_[k]) {
        powerShown_[k] = powerKey;
        powerText_[k] = "ENERGY " + std::to_string(e) + "/" + std::to_string(c);
        brownoutText_[k] = powerText_[k] + " BROWNOUT";
        ++textRebuilds_;
    }
    const int hull = RoundToIntHalfEven(s.integrity * 100.0f);
    if (hull != hullShown_[k]) {
        hullShown_[k] = hull;
        hullText_[k] = "HULL " + std::to_string(hull) + "%";
        ++textRebuilds_;
    }
    if (s.wins != winsShown_[k]) {
        winsShown_[k] = s.wins;
        winsText_[k] = "WINS " + std::to_string(s.wins);
        ++textRebuilds_;
    }
}

void SidePanelHud::RefreshTexts() {
    for (int i = 0; i < SectionCount(); ++i) RefreshSeat(i, GetStatus(i));
}

// Returns a reference in every case, hence the static string for the lost reactor. The other two
// refer to cached texts, which RefreshSeat overwrites and a change in the number of ships
// replaces, so don't hold on to the result.
const std::string& SidePanelHud::EnergyLineFor(int seat, const ShipStatus& s) const {
    static const std::string reactorLost = ReactorLost;
    if (!s.hasCore) return reactorLost;
    return s.brownedOut ? TextAt(brownoutText_, seat) : TextAt(powerText_, seat);
}

const std::string& SidePanelHud::EnergyLine(int seat) const { return EnergyLineFor(seat, GetStatus(seat)); }
const std::string& SidePanelHud::HullText(int seat) const { return TextAt(hullText_, seat); }
const std::string& SidePanelHud::WinsText(int seat) const { return TextAt(winsText_, seat); }
const std::string& SidePanelHud::SpecialText(int seat) const { return TextAt(specialText_, seat); }
const std::string& SidePanelHud::Title(int seat) const { return TextAt(titles_, seat); }

// ---- Styles -----------------------------------------------------------------------------------

int SidePanelHud::FontSizeFor(bool compact, float safeHeight, float sectionsHeight, int sections, float p) {
    // The touch size is 2.3% of the safe height: 1080 pixels give 24.84, so 25. The desktop size
    // is the smaller of a share of the panel width and what fits a section's height after the
    // portrait and both margins. For p = 345.6 and s = 500 that is min(29.4, (500 - 210 - 55.3) /
    // 20.25 = 11.6), so 12.
    float size;
    if (compact) {
        size = safeHeight / 100.0f * 2.3f;
    } else {
        const float s = sectionsHeight / static_cast<float>(std::max(1, sections));
        // The portrait and margin terms repeat the sizes in GetPortraitRect. The rows DrawSection
        // stacks around the portrait, with a special and two lines of pips, add up to 13.47 L or
        // about 20.2 font sizes, which the 20.25 covers; a row added there needs a larger divisor
        // here.
        size = std::min(0.085f * p, (s - std::min(p - 0.16f * p, 0.42f * s) - 0.16f * p) / 20.25f);
    }
    return std::max(9, RoundToIntHalfEven(size));
}

// Runs on each GUI pass but rebuilds only for a new font size or layout. The styles copy the
// scene's text colours, so a changed textColor or headingColor shows from the next rebuild on.
void SidePanelHud::EnsureStyles() {
    const bool compact = MobileLayout();
    const int size = FontSizeFor(compact, MobileScreen::SafeGui().height, SectionsHeight(), SectionCount(), PanelPixels());
    if (size != styledForHeight_ || compact != styledCompact_) BuildStyles(size, compact);
}

// styledForHeight_ holds the font size, not a height; line heights in the drawing derive from it.
// The styles are copies of one another, so labelStyle_ must be complete before the others are
// taken from it, and titleStyle_ before bannerStyle_.
void SidePanelHud::BuildStyles(int size, bool compact) {
    styledForHeight_ = size;
    styledCompact_ = compact;
    labelStyle_ = Engine::GuiStyle::DefaultLabel();
    labelStyle_.fontSize = size;
    labelStyle_.alignment = Engine::TextAnchor::UpperLeft;
    if (Engine::Font* f = PointerUi::RetroFont()) labelStyle_.font = f;
    labelStyle_.textColor = textColor;
    titleStyle_ = labelStyle_;
    titleStyle_.bold = true;
    titleStyle_.textColor = headingColor;
    bannerStyle_ = titleStyle_;
    bannerStyle_.fontSize = size * 2;
    bannerStyle_.alignment = Engine::TextAnchor::UpperCenter;
    bannerStyle_.wordWrap = false;
    rightStyle_ = labelStyle_;
    rightStyle_.alignment = Engine::TextAnchor::UpperRight;
    barStyle_ = labelStyle_;
    barStyle_.alignment = Engine::TextAnchor::MiddleLeft;
    barStyle_.bold = true;
    barStyle_.clipping = Engine::TextClipping::Clip;
    barStyle_.wordWrap = false;
    // The planet line, centred in the top band.
    lineStyle_ = labelStyle_;
    lineStyle_.alignment = Engine::TextAnchor::MiddleCenter;
    lineStyle_.wordWrap = false;
}

// ---- Drawing ----------------------------------------------------------------------------------

void SidePanelHud::OnGUI() {
    const MatchManager* m = match.Get();
    if (!m || m->State() == MatchState::Setup) return;
    RefreshTexts();
    EnsureStyles();
    // The texts and sizes stay current for whoever reads them; the rest only draws.
    if (!Gui::BuildsGeometry()) return;
    const Engine::Camera* cam = arenaCamera.Get();
    const bool compact = MobileLayout();
    // The right band ends where the panel begins, or at the screen edge in the touch layout, where
    // there is no panel to cover the rest.
    if (cam) DrawPlayFrameMargins(ArenaViewRect(*cam), compact ? Gui::ScreenWidth() : PanelLeft());
    if (compact) {
        if (cam) DrawMobileReadouts(ArenaViewRect(*cam));
    } else {
        DrawPanel();
    }
}

// The side bands take the full height and the top and bottom bands only the view's width, so the
// four don't overlap.
void SidePanelHud::DrawPlayFrameMargins(const Rect& c, float right) {
    const float H = Gui::ScreenHeight();
    const Color black{0, 0, 0, 1};
    PointerUi::Fill({0, 0, c.x, H}, black);
    PointerUi::Fill({c.XMax(), 0, std::max(0.0f, right - c.XMax()), H}, black);
    PointerUi::Fill({c.x, 0, c.width, c.y}, black);
    PointerUi::Fill({c.x, c.YMax(), c.width, H - c.YMax()}, black);
    const MatchManager* m = match.Get();
    // LetterboxLineMin equals PlanetCallout's BandLineMin and both compare the view's top edge: at
    // 21.9 pixels the callout may show the line, at 22 this band does. Change the two together, or
    // the line appears twice or not at all.
    if (c.y < LetterboxLineMin || !m) return;
    const Dynamics::PlanetType& planet = m->CurrentPlanet();
    Color accent = PlanetCallout::AccentOf(planet.archetype);
    accent.a = 0.7f;
    Gui::Label({c.x, 0, c.width, c.y}, PlanetCallout::LineFor(planet), lineStyle_, accent);
}

// The background runs to the screen's right edge and over its full height, so no strip stays bare
// beside the safe area; the sections themselves keep inside it. The banner is centred over the
// space left of the panel, not over the panel.
void SidePanelHud::DrawPanel() {
    const Rect safe = MobileScreen::SafeGui();
    const float left = PanelLeft(), p = PanelPixels();
    PointerUi::Fill({left, 0, Gui::ScreenWidth() - left, Gui::ScreenHeight()}, panelColor);
    const float t = std::max(2.0f, 0.012f * p);
    PointerUi::Fill({left, 0, t, Gui::ScreenHeight()}, frameColor);
    PointerUi::Fill({left + t, 0, t * 0.5f, Gui::ScreenHeight()}, barEdgeColor);
    const int n = SectionCount();
    const float s = SectionsHeight() / static_cast<float>(std::max(1, n));
    for (int i = 0; i < n; ++i) DrawSection(i, {left, safe.y + static_cast<float>(i) * s, p, s});
    if (!banner_.empty())
        Gui::Label({0, safe.y + 0.18f * safe.height, left, 3.0f * static_cast<float>(styledForHeight_)}, banner_, bannerStyle_);
}

// Repeats the margins and line height of DrawSection, which continues below this rectangle, so
// both must change together. It works out the font size itself instead of reading
// styledForHeight_, and so gives the right place even before the first drawing. With w = 345.6 and
// s = 500 the side is min(290.3, 210) = 210, centred in the section.
Rect SidePanelHud::GetPortraitRect(int seat) const {
    const Rect safe = MobileScreen::SafeGui();
    const int n = std::max(1, SectionCount());
    const float s = SectionsHeight() / static_cast<float>(n);
    const float w = PanelPixels(), m = 0.08f * w, bw = w - 2 * m;
    const float L = 1.5f * static_cast<float>(FontSizeFor(false, safe.height, SectionsHeight(), SectionCount(), w));
    const float top = safe.y + static_cast<float>(seat) * s + m;
    const float side = std::min(bw, 0.42f * s);
    return {PanelLeft() + m + (bw - side) * 0.5f, top + 1.3f * L, side, side};
}

// The low energy test needs the alive check, because GetStatus leaves a destroyed ship at energy 0
// and its bar would stay highlighted.
bool SidePanelHud::EnergyHighlighted(const ShipStatus& s) const {
    return s.brownedOut || (s.alive && (s.energy < 0.15f || s.energyStarved));
}

// Lays the rows out from top to bottom, y being the top of the next one and L the line height of
// 1.5 font sizes. Rows that are absent, such as the portrait or the special, take no space, and
// those below move up.
void SidePanelHud::DrawSection(int i, const Rect& area) {
    const ShipStatus st = GetStatus(i);
    const float L = 1.5f * static_cast<float>(styledForHeight_);
    const float m = 0.08f * area.width, x = area.x + m, bw = area.width - 2 * m, top = area.y + m;
    if (i > 0) {
        PointerUi::Fill({area.x, area.y, area.width, 3}, frameColor);
        PointerUi::Fill({area.x, area.y + 3, area.width, 2}, barEdgeColor);
    }
    const Color trim = VoxelPalette::TrimForPlayer(i);
    const Rect swatch{x, top + 0.15f * L, 0.7f * L, 0.7f * L};
    PointerUi::Fill(Grow(swatch, 1), barEdgeColor);
    PointerUi::Fill(swatch, trim);
    Gui::Label({x + L, top, bw - L, L}, Title(i), titleStyle_);

    float y = top + 1.3f * L;
    if (const PilotPortraitController* portrait = GetPortrait(i)) {
        const Rect r = GetPortraitRect(i);
        PilotPortraitView::Draw(r, portrait, frameColor);
        y = r.YMax() + 0.35f * L;
    }
    Gui::Label({x, y, bw, L}, st.alive ? "CREW" : "DESTROYED", labelStyle_);
    y = DrawPips({x, y + L, bw, L}, st.crew, std::max(st.crew, st.crewStart)) + 0.4f * L;

    Gui::Label({x, y, bw, L}, EnergyLineFor(i, st), labelStyle_);
    DrawBar(EnergyHighlighted(st), nullptr, {x, y + L, bw, 0.55f * L}, st.alive ? st.energy : 0.0f, VoxelPalette::Energy);
    y += 2 * L;
    Gui::Label({x, y, bw, L}, HullText(i), labelStyle_);
    y += L;
    // Integrity is not zeroed for a destroyed ship, unlike the energy above: the bar shows the
    // blocks still left.
    DrawBar(false, nullptr, {x, y, bw, 0.55f * L}, st.integrity, trim);
    y += L;
    if (st.hasSpecial) {
        Gui::Label({x, y, bw, L}, SpecialText(i), labelStyle_);
        DrawBar(false, nullptr, {x, y + L, bw, 0.45f * L}, st.specialCharge, specialColor);
        y += 1.9f * L;
    }
    // There are two sets of key hints: seat 0 takes the first, and every later seat the second.
    const int label = i == 0 ? 0 : 1;
    const char* shieldLabel =
        st.shieldUp ? ShieldUpLabels[label] : (st.shieldCharge < 1.0f ? ShieldChargingLabels[label] : ShieldLabels[label]);
    Gui::Label({x, y, bw, L}, shieldLabel, labelStyle_);
    const Color white{1, 1, 1, 1};
    // While the shield is up the bar is drawn full with a white ring, whatever the charge;
    // otherwise it shows the charge.
    DrawBar(st.shieldUp, &white, {x, y + L, bw, 0.45f * L}, st.shieldUp ? 1.0f : st.shieldCharge, shieldColor);
    Gui::Label({x, y + 1.9f * L, bw, L}, WinsText(i), labelStyle_);
}

// Shows the first two seats only, one per top corner. Sizes follow the safe height: 1000 pixels
// give v = 10, lines of B = 34, a margin of 15 and a width of 300, or 30% of the view if that is
// less. The second bar ends 3.35 B, about 114 pixels, below y0.
void SidePanelHud::DrawMobileReadouts(const Rect& c) {
    const Rect safe = MobileScreen::SafeGui();
    float k = 0;
    Rect area;
    PointerUi::LayoutIn(safe, k, area);
    const float v = std::max(2.0f, safe.height / 100.0f);
    const float B = 3.4f * v, e = 1.5f * v, wd = std::min(30.0f * v, 0.3f * c.width);
    // The larger of the two tops keeps the readouts inside both the arena view and the safe area;
    // the x positions are bounded by both in the same way.
    const float y0 = std::max(safe.y, c.y) + e;
    for (int seat = 0; seat < std::min(2, SectionCount()); ++seat) {
        const ShipStatus st = GetStatus(seat);
        const float x = seat == 0 ? std::max(c.x + e, safe.x + 18.0f * k) : std::min(c.XMax(), safe.XMax()) - e - wd;
        const Color trim = VoxelPalette::TrimForPlayer(seat);
        PointerUi::Fill({x, y0 + 0.15f * B, 0.7f * B, 0.7f * B}, trim);
        std::string title = "P" + std::to_string(seat + 1);
        if (!st.alive) title += "  DESTROYED";
        Gui::Label({x + B, y0, wd - B, B}, title, titleStyle_);
        // Shares the title's row, right-aligned against the title's left alignment.
        Gui::Label({x, y0, wd, B}, WinsText(seat), rightStyle_);
        DrawLabelledBar(false, HullText(seat), {x, y0 + 1.1f * B, wd, B}, st.integrity, trim);
        DrawLabelledBar(EnergyHighlighted(st), EnergyLineFor(seat, st), {x, y0 + 2.35f * B, wd, B},
                        st.alive ? st.energy : 0.0f, VoxelPalette::Energy);
    }
    if (!banner_.empty())
        Gui::Label({c.x, c.y + 0.2f * c.height, c.width, 3.0f * static_cast<float>(styledForHeight_)}, banner_, bannerStyle_);
}

// Paints from back to front, each layer covering the middle of the one before. The highlight grows
// by 5 pixels and the edge by 2, which leaves a 3 pixel ring visible, in brownoutColor when no
// border colour is given. The fraction is clamped, so a reading above 1 can't run past the frame,
// and an empty bar stops before the fill and its lighter top strip.
void SidePanelHud::DrawBar(bool highlight, const Color* border, const Rect& r, float fraction, Color c) {
    if (highlight) PointerUi::Fill(Grow(r, 5), border ? *border : brownoutColor);
    PointerUi::Fill(Grow(r, 2), barEdgeColor);
    PointerUi::Fill(r, emptyColor);
    const Rect filled{r.x, r.y, r.width * Clamp01(fraction), r.height};
    if (filled.width <= 0) return;
    PointerUi::Fill(filled, c);
    PointerUi::Fill({filled.x, filled.y, filled.width, std::max(1.0f, 0.25f * r.height)}, c + (Color{1, 1, 1, 1} - c) * 0.4f);
}

// Wraps the pips and returns the y below the last line, so the caller can go on from there. With a
// row 20 high and 100 wide, p is 12, the pitch 16.2 and (100 + 4.2) / 16.2 gives 6 per line; 14
// pips take 3 lines and the result lies 48.6 below the row's top.
float SidePanelHud::DrawPips(const Rect& row, int remaining, int starting) {
    const int count = std::max(remaining, starting);
    const float p = 0.6f * row.height, pitch = 1.35f * p;
    // The last pip of a line needs no gap after it, so one gap of 0.35 p is added to the width
    // before dividing. At least one pip goes on a line, however narrow the row.
    const int perLine = std::max(1, static_cast<int>(std::floor((row.width + 0.35f * p) / pitch)));
    // No pips still take up one line, which keeps the rows below in place.
    const int lines = count == 0 ? 1 : (count + perLine - 1) / perLine;
    for (int i = 0; i < count; ++i) {
        const Rect pip{row.x + static_cast<float>(i % perLine) * pitch, row.y + static_cast<float>(i / perLine) * pitch, p, p};
        PointerUi::Fill(Grow(pip, 1), barEdgeColor);
        PointerUi::Fill(pip, i < remaining ? VoxelPalette::Crew : emptyColor);
    }
    return row.y + pitch * static_cast<float>(lines);
}

void SidePanelHud::DrawLabelledBar(bool highlight, const std::string& text, const Rect& r, float fraction, Color c) {
    // Mixes the fill 35% toward the panel colour so the text on it stands out.
    DrawBar(highlight, nullptr, r, fraction, Toward(c, panelColor, 0.35f));
    const Rect inner{r.x + 0.3f * r.height, r.y, r.width - 0.3f * r.height, r.height};
    // The same text one pixel down and to the right in the dark edge colour serves as a shadow, so
    // it has to be drawn before the text itself.
    Gui::Label({inner.x + 1, inner.y + 1, inner.width, inner.height}, text, barStyle_, barEdgeColor);
    Gui::Label(inner, text, barStyle_);
}

}  // namespace Tessaron::Core
