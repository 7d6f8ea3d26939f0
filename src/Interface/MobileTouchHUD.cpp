/*
 * Draws flight controls over the arena and turns fingers into a ship's turn, thrust, fire, special
 * and shield input. A ship's reader calls TryRead, which hands out the input made by the latest
 * Update and also records who asked and when; Update needs that record to decide whether the
 * controls show. Update refreshes the touches, lays out the controls, settles visibility, then
 * either reads the fingers or lets the player drag the controls about. OnGUI draws from the
 * rectangles and flags Update left behind. The mode, stick style and control offsets are static
 * and loaded from the settings on first use.
 */
#include "Interface/MobileTouchHUD.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/ShipShield.h"
#include "Dynamics/Weapons/ShipSpecial.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Gui.h"
#include "Interface/ChatView.h"
#include "Interface/Front/SwatchGuide.h"
#include "Interface/MobileScreen.h"
#include "Interface/Shipyard/ShipChooserView.h"
#include "Interface/TouchInput.h"
#include "Interface/UiSprites.h"
#include "Match/ArenaFraming.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Net/NetSession.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Core {

using Engine::Color;
using Engine::Rect;
using Engine::Vec2;
using Engine::Vec3;

// For mode and stick, -1 means the setting has not been read yet.
int MobileTouchHUD::mode = -1;
int MobileTouchHUD::stick = -1;
bool MobileTouchHUD::shiftsLoaded = false;
// Set when arranging ends; Update then gives pointer input back once no finger is down.
bool MobileTouchHUD::unblockPending = false;
// Both shifts are counted in layout units, not pixels, so a stored arrangement scales with the
// controls when the screen's size changes.
Vec2 MobileTouchHUD::stickShift{0, 0};
Vec2 MobileTouchHUD::clusterShift{0, 0};
bool MobileTouchHUD::arranging = false;

namespace {

// The one live HUD. Awake sets it and OnDestroy clears it, so the static methods test it before
// use.
MobileTouchHUD* g_instance = nullptr;

// Returns lo when v < lo, else the smaller of v and max(lo, hi): a bound that cannot be met
// yields its lower end instead of failing.
float ClampLow(float v, float lo, float hi) { return v < lo ? lo : std::min(v, std::max(lo, hi)); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
Rect Union(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.XMax(), b.XMax()) - x0, std::max(a.YMax(), b.YMax()) - y0};
}
// An empty rectangle holds no point, so controls that the current style leaves as Rect{} cannot be
// pressed.
bool Inside(const Rect& r, Vec2 p) { return r.width > 0 && r.height > 0 && r.Contains(p.x, p.y); }
Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
const Color White{1, 1, 1, 1};

// The pause card belongs to the Shipyard's screen on the controller's object.
const ShipChooserView* ShipyardScreen(const ShipChooser* yard) { return yard ? yard->GetComponent<ShipChooserView>() : nullptr; }
bool HasShipyardScreen(const ShipChooser* yard) { return ShipyardScreen(yard) != nullptr; }
bool PauseCardUp(const ShipChooser* yard) {
    const ShipChooserView* view = ShipyardScreen(yard);
    return view && view->IsPaused();
}
bool GuideOpen() { return SwatchGuide::IsOpen(); }

void ResetTouchHud() { MobileTouchHUD::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetTouchHud);

}  // namespace

// ---- Statics --------------------------------------------------------------------------------

void MobileTouchHUD::ResetStatics() {
    // The two shifts are not cleared here: with shiftsLoaded false, the next Layout reads both
    // again before using them.
    g_instance = nullptr;
    mode = -1;
    stick = -1;
    shiftsLoaded = false;
    arranging = false;
    unblockPending = false;
}

MobileTouchHUD* MobileTouchHUD::Instance() { return g_instance; }

void MobileTouchHUD::Create(Engine::Scene& scene) {
    // g_instance is set only in Awake, so the scene is searched too, for a HUD that exists but has
    // not woken.
    if (g_instance || scene.FindObjectOfType<MobileTouchHUD>(true)) return;
    Engine::GameObject* go = scene.CreateObject("MobileTouchHUD");
    go->AddComponent<MobileTouchHUD>();
}

TouchHudMode MobileTouchHUD::Mode() {
    // Batch mode neither reads nor caches the stored mode.
    if (Engine::Graphics::IsBatchMode()) return TouchHudMode::Auto;
    if (mode < 0) {
        const int stored = Engine::Settings::GetInt(ModePref, 0);
        // A stored value outside 0 to 2 counts as 0, so the mode is a valid index into ModeLabel's
        // names.
        mode = stored >= 0 && stored <= 2 ? stored : 0;
    }
    return static_cast<TouchHudMode>(mode);
}

void MobileTouchHUD::SetMode(TouchHudMode value) {
    mode = std::clamp(static_cast<int>(value), 0, 2);
    Engine::Settings::SetInt(ModePref, mode);
    Engine::Settings::Save();
}

TouchStickMode MobileTouchHUD::StickMode() {
    if (stick < 0) {
        // 3, the BUTTONS style, is both the default and the fallback for a stored value out of
        // range.
        const int stored = Engine::Settings::GetInt(StickPref, 3);
        stick = stored >= 0 && stored <= 3 ? stored : 3;
    }
    return static_cast<TouchStickMode>(stick);
}

void MobileTouchHUD::SetStickMode(TouchStickMode value) {
    stick = std::clamp(static_cast<int>(value), 0, 3);
    Engine::Settings::SetInt(StickPref, stick);
    Engine::Settings::Save();
}

bool MobileTouchHUD::Enabled() {
    switch (Mode()) {
        case TouchHudMode::On: return true;
        case TouchHudMode::Off: return false;
        // In Auto, a machine that is not a phone gets the controls once a touch has been seen.
        default: return MobileScreen::IsMobile() || TouchInput::SeenTouch();
    }
}

// Unlike Enabled, this stays true on a phone, or after a touch, even when the mode is Off.
bool MobileTouchHUD::TouchUi() { return MobileScreen::IsMobile() || TouchInput::SeenTouch() || Mode() == TouchHudMode::On; }
bool MobileTouchHUD::Showing() { return g_instance && g_instance->visible; }
// Layout computes panelReserve even while the controls are hidden, so the hidden case has to be
// turned into zero here.
float MobileTouchHUD::PanelReserve() { return Showing() ? g_instance->panelReserve : 0.0f; }

std::string MobileTouchHUD::ModeLabel() {
    static const char* names[] = {"AUTO", "ON", "OFF"};
    return std::string("TOUCH HUD: ") + names[static_cast<int>(Mode())];
}

std::string MobileTouchHUD::StickLabel() { return std::string("TOUCH STICK: ") + StickName(static_cast<int>(StickMode())); }

const char* MobileTouchHUD::StickName(int stickMode) {
    switch (stickMode) {
        case 0: return "POINT TO STEER";
        case 1: return "CLASSIC TURN";
        case 2: return "TURN + THRUST";
        default: return "BUTTONS";
    }
}

// The remainder wraps the last choice to the first: AUTO, ON, OFF, then (2 + 1) % 3 = 0, AUTO
// again.
void MobileTouchHUD::CycleMode() { SetMode(static_cast<TouchHudMode>((static_cast<int>(Mode()) + 1) % 3)); }
void MobileTouchHUD::CycleStick() { SetStickMode(static_cast<TouchStickMode>((static_cast<int>(StickMode()) + 1) % 4)); }

Vec2 MobileTouchHUD::ReadShift(const char* prefix) {
    auto read = [](const std::string& key) {
        const float v = Engine::Settings::GetFloat(key, 0.0f);
        // A stored value that is not finite or is too large counts as no shift; each axis is
        // judged by itself.
        return std::isfinite(v) && std::fabs(v) <= MaxStoredShift ? v : 0.0f;
    };
    return {read(std::string(prefix) + ".x"), read(std::string(prefix) + ".y")};
}

void MobileTouchHUD::LoadShifts() {
    // Layout calls this on every pass, so without the flag a shift being dragged would be
    // overwritten by the stored one.
    if (shiftsLoaded) return;
    shiftsLoaded = true;
    stickShift = ReadShift(StickShiftPref);
    clusterShift = ReadShift(ClusterShiftPref);
}

void MobileTouchHUD::SaveShifts() {
    Engine::Settings::SetFloat(std::string(StickShiftPref) + ".x", stickShift.x);
    Engine::Settings::SetFloat(std::string(StickShiftPref) + ".y", stickShift.y);
    Engine::Settings::SetFloat(std::string(ClusterShiftPref) + ".x", clusterShift.x);
    Engine::Settings::SetFloat(std::string(ClusterShiftPref) + ".y", clusterShift.y);
    Engine::Settings::Save();
}

bool MobileTouchHUD::Claims(const TouchPoint& touch) {
    if (!Showing()) return false;
    const MobileTouchHUD& h = *g_instance;
    // The stick is judged by where the touch began, since a finger that slides out of the zone
    // goes on steering. The buttons count at either place, so a finger that slides off one stays
    // claimed.
    return Inside(h.stickZone, touch.start) || h.OnButtons(touch.position) || h.OnButtons(touch.start);
}

bool MobileTouchHUD::Claims(Vec2 position) {
    if (!Showing()) return false;
    return Inside(g_instance->stickZone, position) || g_instance->OnButtons(position);
}

bool MobileTouchHUD::TryRead(const Dynamics::ShipInputReader* who, Dynamics::ShipInput& input) {
    // Cleared first, so a caller that gets false is left with neutral input.
    input = Dynamics::ShipInput{};
    if (!g_instance) return false;
    // Recorded even while the controls are hidden. ShouldShow requires a reader and a recent
    // readFrame, so returning before these two assignments would keep the HUD from ever appearing.
    g_instance->reader = const_cast<Dynamics::ShipInputReader*>(who);
    g_instance->readFrame = static_cast<int64_t>(Engine::Time::FrameCount());
    if (!g_instance->visible) return false;
    input = g_instance->current;
    return true;
}

void MobileTouchHUD::Steer(Vec2 offset, Vec2 nose, float& turn, float& thrust) { Steer(StickMode(), offset, nose, turn, thrust); }

// The offset is the stick's deflection in stick radii with y down; the nose is a direction with y
// up. A positive turn is to the right.
void MobileTouchHUD::Steer(TouchStickMode style, Vec2 offset, Vec2 nose, float& turn, float& thrust) {
    turn = 0.0f;
    thrust = 0.0f;
    const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
    // Inside the dead zone no style turns or thrusts, so a resting thumb has no effect.
    if (length < DeadZone) return;
    if (style == TouchStickMode::Classic || style == TouchStickMode::TurnThrust) {
        if (std::fabs(offset.x) > DeadZone) {
            // Subtracting the dead zone makes the turn grow from zero at its edge instead of
            // jumping; it is full 0.57 further out.
            const float t = Clamp01((std::fabs(offset.x) - DeadZone) / 0.57f);
            turn = offset.x >= 0.0f ? t : -t;
        }
        // Up is negative y. Thrust starts at 0.3 of the radius and is full at 0.75, so offset.y =
        // -0.525 gives 0.225 / 0.45 = 0.5.
        if (style == TouchStickMode::Classic) thrust = Clamp01((-offset.y - 0.3f) / 0.45f);
        return;
    }
    // Point to steer: the stick says where the nose should go.
    const Vec2 s{offset.x, -offset.y};
    const float ss = s.x * s.x + s.y * s.y, nn = nose.x * nose.x + nose.y * nose.y;
    float angle = 0.0f;
    // A nose or stick vector of no length has no angle and would divide by zero, so the angle
    // stays 0.
    if (ss * nn >= 1e-30f) {
        // Rounding can carry the quotient just past 1, where acos returns NaN; hence the clamp.
        const float cosine = std::clamp((s.x * nose.x + s.y * nose.y) / std::sqrt(ss * nn), -1.0f, 1.0f);
        angle = std::acos(cosine) * 57.29578f;
        // The sign of the cross product tells the side. With the nose at (0, 1) and the stick
        // pushed right, s = (1, 0), it is -1, so the angle becomes -90 and the negation below
        // yields a right turn.
        if (nose.x * s.y - nose.y * s.x < 0.0f) angle = -angle;
    }
    turn = -std::clamp(angle / AimBandDegrees, -1.0f, 1.0f);
    // Thrust waits until the nose is within the cone around the stick's direction, so the ship
    // turns first and does not accelerate the wrong way.
    if (std::fabs(angle) < ThrustConeDegrees) thrust = Clamp01((length - ThrustFrom) / (ThrustFull - ThrustFrom));
}

float MobileTouchHUD::PadTurnShare(float heldSeconds) {
    if (heldSeconds < 0.0f) return PadTapShare;
    // A fresh press turns at PadTapShare at once, for fine corrections, and rises in a straight
    // line to 1 at PadRampSeconds; halfway through the ramp the share lies midway between the two.
    return Clamp01(heldSeconds / PadRampSeconds) * (1.0f - PadTapShare) + PadTapShare;
}

void MobileTouchHUD::BeginArrange() {
    if (arranging) return;
    arranging = true;
    PointerUi::SetInputBlocked(true);
}

void MobileTouchHUD::EndArrange() {
    if (!arranging) return;
    arranging = false;
    // Pointer input stays blocked for now: the finger that ended the arranging may still be down
    // and could press something underneath.
    unblockPending = true;
    // A drag left open would be taken up by the next arranging with an old finger number and
    // position.
    if (g_instance) g_instance->dragging = 0;
    SaveShifts();
}

// ---- The component --------------------------------------------------------------------------

void MobileTouchHUD::Awake() {
    // A second HUD removes its own object and leaves the first in charge.
    if (g_instance && g_instance != this) {
        Engine::Object::Destroy(&gameObject());
        return;
    }
    g_instance = this;
}

void MobileTouchHUD::OnDestroy() {
    // The test keeps a destroyed duplicate from unhooking the live HUD.
    if (g_instance == this) g_instance = nullptr;
}

bool MobileTouchHUD::OnButtons(Vec2 p) const {
    return Inside(fireHit, p) || Inside(specialHit, p) || Inside(shieldHit, p) || Inside(thrustHit, p);
}

// Places every control in units of u pixels. Update must set turnOnly and padMode first, since
// they choose the controls. The cluster comes before the stick zone because the zone's right edge
// depends on it.
void MobileTouchHUD::Layout() {
    const Rect safe = MobileScreen::SafeGui();
    const float xMin = safe.x, yMin = safe.y, xMax = safe.XMax(), yMax = safe.YMax(), w = safe.width, h = safe.height;
    float d = h / 100.0f;
    if (MobileScreen::IsMobile()) {
        const float dpi = Engine::Display::Dpi();
        // On a phone the unit is also capped by physical size, so a large screen does not get
        // oversized buttons. A safe height of 1000 gives 10, but 326 dots per inch caps it at 4.2
        // * 2 = 8.4 pixels.
        d = std::min(d, dpi > 1.0f ? 4.2f * dpi / 163.0f : 4.2f);
    }
    const float u = unit = std::max(d, 2.0f);
    LoadShifts();
    const float R = stickRadius = 12.0f * u;

    // The left thumb's control.
    Vec2 wanted;
    if (padMode) {
        wanted = {xMin + 23 * u + stickShift.x * u, yMax - 11 * u + stickShift.y * u};
        // The limits keep the whole pad inside the safe area with one unit to spare: the side
        // buttons reach 12 + 8 = 20 units from the centre, the upper one 17 + 8 = 25 above it, and
        // the lower edges 8 below.
        stickHome = {ClampLow(wanted.x, xMin + 21 * u, xMax - 21 * u), ClampLow(wanted.y, yMin + 26 * u, yMax - 9 * u)};
        leftRect = Square(stickHome + Vec2{-12 * u, 0}, 8 * u);
        rightRect = Square(stickHome + Vec2{12 * u, 0}, 8 * u);
        upRect = Square(stickHome + Vec2{0, -17 * u}, 8 * u);
        padBounds = Union(Union(leftRect, rightRect), upRect);
    } else {
        wanted = {xMin + 24 * u + stickShift.x * u, yMax - 22 * u + stickShift.y * u};
        // The ring reaches 1.25 * 12 = 15 units from the centre and its brackets 1.2 more, so 16.5
        // keeps the whole stick inside the safe area.
        stickHome = {ClampLow(wanted.x, xMin + 16.5f * u, xMax - 16.5f * u), ClampLow(wanted.y, yMin + 16.5f * u, yMax - 16.5f * u)};
        leftRect = rightRect = upRect = padBounds = Rect{};
    }
    // How far the limits moved the control from where its shift asked for it. ArrangeStep adds
    // this, and the cluster's correction, back into the stored shifts.
    stickCorrection = stickHome - wanted;

    // The right thumb's cluster, pulled back inside the safe area less one unit.
    const Vec2 c{xMax - 13 * u + clusterShift.x * u, yMax - 13 * u + clusterShift.y * u};
    fireRect = Square(c, 10.5f * u);
    specialRect = Square(c + Vec2{-21.5f * u, 1.5f * u}, 8 * u);
    // The extra THRUST button takes the place above FIRE, and SHIELD moves to its left.
    if (turnOnly) {
        thrustRect = Square(c + Vec2{0, -21.5f * u}, 8 * u);
        shieldRect = Square(c + Vec2{-21.5f * u, -18 * u}, 8 * u);
    } else {
        shieldRect = Square(c + Vec2{-11 * u, -20.5f * u}, 8 * u);
        thrustRect = Rect{};
    }
    Rect bounds = Union(Union(fireRect, specialRect), shieldRect);
    // Joining the empty thrustRect in the other styles would stretch the bounds to the screen's
    // corner.
    if (turnOnly) bounds = Union(bounds, thrustRect);
    // The right edge is corrected before the left, and the bottom before the top, so a cluster too
    // big for the safe area keeps its left and top edges inside. A right edge at 1010 with a limit
    // of 990 gives dx = -20.
    float dx = bounds.XMax() > xMax - u ? (xMax - u) - bounds.XMax() : 0.0f;
    if (bounds.x + dx < xMin + u) dx = xMin + u - bounds.x;
    float dy = bounds.YMax() > yMax - u ? (yMax - u) - bounds.YMax() : 0.0f;
    if (bounds.y + dy < yMin + u) dy = yMin + u - bounds.y;
    if (dx != 0.0f || dy != 0.0f) {
        // The buttons move together, which keeps their spacing; the width test passes over an
        // absent THRUST button.
        for (Rect* r : {&fireRect, &specialRect, &shieldRect, &thrustRect})
            if (r->width > 0) r->x += dx, r->y += dy;
        bounds.x += dx;
        bounds.y += dy;
    }
    clusterRect = bounds;
    clusterCorrection = {dx, dy};

    // What a finger may press: each button grown, FIRE to the screen's edge when it is close.
    fireHit = Grow(fireRect, 1.5f * u);
    specialHit = Grow(specialRect, 1.5f * u);
    shieldHit = Grow(shieldRect, 1.5f * u);
    thrustHit = turnOnly ? Grow(thrustRect, 1.5f * u) : Rect{};
    const float screenW = Engine::Gui::ScreenWidth(), screenH = Engine::Gui::ScreenHeight();
    // With no shift FIRE ends 13 - 10.5 = 2.5 units from the safe edge, so its hit area runs on to
    // the screen's edge and a thumb that lands outside the button still fires.
    if (xMax - fireRect.XMax() < 4 * u) fireHit.width = screenW - fireHit.x;
    if (yMax - fireRect.YMax() < 4 * u) fireHit.height = screenH - fireHit.y;

    // Where a touch drives the stick or the pad.
    if (padMode) {
        const Rect g = Grow(padBounds, 6 * u);
        // The zone stops 1.5 units short of the cluster, the same amount the button hit areas
        // grow, so the two do not compete for a touch, but it still covers the pad's own width.
        const float right = std::min(g.XMax(), std::max(padBounds.XMax(), clusterRect.x - 1.5f * u));
        // Starting at x = 0 and running to the screen's bottom takes in thumbs resting outside the
        // safe area.
        stickZone = {0, g.y, right, screenH - g.y};
    } else {
        // The zone begins 28 percent down the safe area, or higher when the stick has been moved
        // up, so that it still surrounds the stick.
        const float top = std::min(yMin + 0.28f * h, stickHome.y - 1.6f * R);
        const float right = std::min(std::max(xMin + 0.4f * w, stickHome.x + 1.6f * R),
                                     std::max(stickHome.x + R, clusterRect.x - 1.5f * u));
        stickZone = {0, top, right, screenH - top};
    }
    float top = shieldRect.y;
    if (turnOnly) top = std::min(top, thrustRect.y);
    // The height from the safe area's bottom to above the topmost button. Without shifts or
    // THRUST, SHIELD's top lies 13 + 20.5 + 8 = 41.5 units up, so 43.5 are reserved.
    panelReserve = std::max(0.0f, yMax - top + 2 * u);
}

// The stick's centre goes where the finger lands, but at least 0.6 of a radius inside the limits,
// which leaves room to push in each direction.
Vec2 MobileTouchHUD::ClampOrigin(Vec2 start) const {
    const Rect safe = MobileScreen::SafeGui();
    const float m = 0.6f * stickRadius;
    return {ClampLow(start.x, safe.x + m, stickZone.XMax() - m), ClampLow(start.y, stickZone.y + m, safe.YMax() - m)};
}

void MobileTouchHUD::ReadPad(Vec2 rel) {
    const float v = std::max(unit, 1.0f);
    // The pad is read by direction from its centre, not by its drawn rectangles, so a thumb in the
    // gaps still counts. With a unit of 10, (-90, -100) gives thrust and left together, while (15,
    // 0) lies in the middle gap and gives nothing.
    if (rel.y < -8 * v) {
        upPressed = true;
        if (rel.x < -8 * v) leftPressed = true;
        if (rel.x > 8 * v) rightPressed = true;
    } else {
        if (rel.x < -2 * v) leftPressed = true;
        if (rel.x > 2 * v) rightPressed = true;
    }
}

void MobileTouchHUD::FindScreens() {
    if (chooser) return;
    // The scene is searched at most once a second while no chooser is held; unscaled time keeps
    // that pace independent of the game's time scale.
    const float now = Engine::Time::UnscaledTime();
    if (now < nextFind) return;
    nextFind = now + 1.0f;
    if (Engine::Scene* scene = Engine::Scene::Active()) chooser = scene->FindObjectOfType<ShipChooser>();
}

bool MobileTouchHUD::ShouldShow() {
    if (!Enabled()) return false;
    // The controls follow a reader that keeps asking: one that last read in frame 100 keeps them
    // up through frame 102, and they hide in frame 103.
    if (static_cast<int64_t>(Engine::Time::FrameCount()) - readFrame > 2 || !reader) return false;
    const MatchManager* match = MatchManager::Instance();
    if (!match || match->State() == MatchState::Setup) return false;
    const ShipChooser* yard = chooser.Get();
    if (yard && yard->Screen() != ChooserScreen::Hidden) return false;
    // Arranging reverses the pause test: the card must be up, except where there is no Shipyard
    // screen to show one.
    if (arranging) return PauseCardUp(yard) || !HasShipyardScreen(yard);
    if (PauseCardUp(yard)) return false;
    if (const Net::NetSession* session = Net::NetSession::Instance(); session && session->ChallengerWaiting()) return false;
    if (GuideOpen()) return false;
    if (ChatView::IsTyping()) return false;
    return true;
}

bool MobileTouchHUD::HasSpecial() const {
    const Dynamics::ShipSpecial* s = special.Get();
    return s && s->Ability() != VoxelSystem::SpecialAbility::None;
}

void MobileTouchHUD::Update() {
    // Must come first, as everything below works from this frame's touches.
    TouchInput::Refresh();
    if (unblockPending && !arranging) {
        // Waits until every finger is up, so that a touch from the arranging cannot reach the
        // interface; an open guide keeps the block.
        bool anyDown = false;
        for (int i = 0; i < TouchInput::Count(); ++i) anyDown = anyDown || TouchInput::Get(i).down;
        if (!anyDown) {
            unblockPending = false;
            if (!GuideOpen()) PointerUi::SetInputBlocked(false);
        }
    }
    FindScreens();
    const TouchStickMode style = StickMode();
    turnOnly = style == TouchStickMode::TurnThrust;
    padMode = style == TouchStickMode::Buttons;
    Layout();
    visible = ShouldShow();
    // Arranging cannot outlive the controls: if the pause card closes, say, the shifts are saved
    // and the block is released later.
    if (arranging && !visible) EndArrange();

    // Cleared before the early returns. While arranging, the controls are visible and TryRead
    // succeeds, so without this the ship would go on flying with its last input.
    current = Dynamics::ShipInput{};
    const bool heldBefore = stickHeld;
    firePressed = specialPressed = shieldPressed = thrustPressed = false;
    leftPressed = rightPressed = upPressed = false;
    stickHeld = false;
    if (!visible) {
        stickOffset = {0, 0};
        return;
    }
    if (arranging) {
        stickOffset = {0, 0};
        ArrangeStep();
        return;
    }
    // The ship's special and shield are looked up only when the reader changes, not every frame.
    if (reader.Get() != statusFor.Get()) {
        const Dynamics::ShipInputReader* r = reader.Get();
        special = r ? r->GetComponent<Dynamics::ShipSpecial>() : nullptr;
        shield = r ? r->GetComponent<Dynamics::ShipShield>() : nullptr;
        statusFor = reader;
    }

    for (int i = 0; i < TouchInput::Count(); ++i) {
        const TouchPoint& t = TouchInput::Get(i);
        if (!t.down) continue;
        // A touch belongs to the stick or to the buttons by where it began, however far it slides.
        // A steering thumb that drifts over FIRE therefore does not shoot.
        const bool fromZone = Inside(stickZone, t.start);
        if (padMode && fromZone) {
            ReadPad(t.position - stickHome);
        } else if (!fromZone) {
            // Button touches are judged by where they are now, so a finger can slide from one
            // button to another, and several fingers add up.
            firePressed = firePressed || Inside(fireHit, t.position);
            specialPressed = specialPressed || Inside(specialHit, t.position);
            shieldPressed = shieldPressed || Inside(shieldHit, t.position);
            thrustPressed = thrustPressed || Inside(thrustHit, t.position);
        } else if (!stickHeld) {
            // The first finger found in the zone steers; any others there are ignored for this
            // frame.
            stickHeld = true;
            // The origin is fixed at home for turn and thrust. Otherwise it is set when a touch
            // begins and then kept, or the stick would follow the finger and never deflect.
            if (turnOnly)
                stickOrigin = stickHome;
            else if (!heldBefore || t.began)
                stickOrigin = ClampOrigin(t.start);
            Vec2 off = (t.position - stickOrigin) / std::max(stickRadius, 1.0f);
            const float len = std::sqrt(off.x * off.x + off.y * off.y);
            // Beyond one radius only the direction counts: with a radius of 120, a pull of 240 to
            // the right gives (2, 0), shortened to (1, 0).
            if (len > 1.0f) off /= len;
            if (turnOnly) off.y = 0.0f;
            stickOffset = off;
        }
    }
    if (!stickHeld) stickOffset = {0, 0};

    if (padMode) {
        // Left and right together cancel out, and any change of direction starts the turn ramp
        // again.
        const int dir = (rightPressed ? 1 : 0) - (leftPressed ? 1 : 0);
        if (dir != padSign) {
            padSign = dir;
            padHeld = 0.0f;
        }
        // The share is taken before this frame's time is added, so the first frame of a press
        // gives exactly PadTapShare.
        current.turn = PadTurnShare(padHeld) * static_cast<float>(dir);
        if (leftPressed != rightPressed) padHeld += Engine::Time::DeltaTime();
        current.thrust = upPressed ? 1.0f : 0.0f;
    } else {
        const Dynamics::ShipInputReader* r = reader.Get();
        const Vec3 up = r ? r->transform().Up() : Vec3{0, 1, 0};
        Steer(style, stickOffset, {up.x, up.y}, current.turn, current.thrust);
        // Steer leaves thrust at zero in this style, so the button alone supplies it.
        if (turnOnly) current.thrust = thrustPressed ? 1.0f : 0.0f;
    }
    current.fire = firePressed;
    // The special's hit area is laid out even for a ship without an ability, whose button is not
    // drawn, so the press has to be filtered here.
    current.special = specialPressed && HasSpecial();
    current.shield = shieldPressed;
}

// Lets one finger at a time move one control: dragging is 0 for none, 1 for the left control and 2
// for the cluster.
void MobileTouchHUD::ArrangeStep() {
    const float v = std::max(unit, 1.0f);
    const Rect safe = MobileScreen::SafeGui();
    const float sw = Engine::Gui::ScreenWidth();
    doneRect = {sw * 0.5f + 2 * v, safe.y + 14 * v, 22 * v, 8 * v};
    resetRect = {sw * 0.5f - 24 * v, safe.y + 14 * v, 22 * v, 8 * v};
    bool dragFingerDown = false;
    for (int i = 0; i < TouchInput::Count(); ++i) {
        const TouchPoint& t = TouchInput::Get(i);
        if (!t.down) continue;
        if (dragging != 0 && t.id == dragFinger) {
            dragFingerDown = true;
            // Pixels become units, as the shifts are stored: 16 pixels at a unit of 8 is a shift
            // of 2.
            const Vec2 delta = (t.position - dragLast) / v;
            dragLast = t.position;
            (dragging == 1 ? stickShift : clusterShift) += delta;
            Layout();
            // The stored offsets follow what the layout could honour, so dragging back moves
            // the control at once.
            stickShift += stickCorrection / v;
            clusterShift += clusterCorrection / v;
            // The second pass works from the corrected shifts, so the rectangles and corrections
            // agree with what is stored.
            Layout();
            continue;
        }
        // Only a new touch may press a button or take hold of a control; a finger already resting
        // on the screen does neither.
        if (!t.began) continue;
        if (Inside(doneRect, t.position)) {
            EndArrange();
            // Arranging is over, so the remaining touches must not start another drag.
            return;
        }
        if (Inside(resetRect, t.position)) {
            // This is not written to the settings at once; the next end of a drag or of the
            // arranging saves it.
            stickShift = clusterShift = {0, 0};
            Layout();
            continue;
        }
        if (dragging != 0) continue;
        const bool onLeft = padMode ? Inside(Grow(padBounds, 2 * v), t.position)
                                    : glm::length(t.position - stickHome) < 1.6f * stickRadius;
        if (onLeft)
            dragging = 1;
        else if (Inside(Grow(clusterRect, 2 * v), t.position))
            dragging = 2;
        if (dragging != 0) {
            dragFinger = t.id;
            dragLast = t.position;
            dragFingerDown = true;
        }
    }
    // The drag ends when its finger is no longer seen down, and the shifts are saved once here
    // instead of at every movement.
    if (dragging != 0 && !dragFingerDown) {
        dragging = 0;
        SaveShifts();
    }
}

// ---- Drawing --------------------------------------------------------------------------------

void MobileTouchHUD::DrawSimulatedInsets() {
    const Rect safe = MobileScreen::SafeGui();
    const float w = Engine::Gui::ScreenWidth(), h = Engine::Gui::ScreenHeight();
    const Color band{1, 0.2f, 0.55f, 0.22f};
    if (safe.x > 0.5f) PointerUi::Fill({0, 0, safe.x, h}, band);
    if (w - safe.XMax() > 0.5f) PointerUi::Fill({safe.XMax(), 0, w - safe.XMax(), h}, band);
    // The top and bottom bands span only the safe width, so the translucent colour is not laid
    // twice in the corners.
    if (safe.y > 0.5f) PointerUi::Fill({safe.x, 0, safe.width, safe.y}, band);
    if (h - safe.YMax() > 0.5f) PointerUi::Fill({safe.x, safe.YMax(), safe.width, h - safe.YMax()}, band);
    PointerUi::Outline(safe, {1, 0.2f, 0.55f, 0.7f}, 1.0f);
}

void MobileTouchHUD::DrawButton(const Rect& r, const std::string& label, Color tint, bool pressed, float charge) {
    const bool ready = charge >= 0.999f;
    const Color fill{tint.r * 0.35f, tint.g * 0.35f, tint.b * 0.35f, pressed ? 0.78f : 0.4f};
    const Color border = WithAlpha(tint, pressed ? 1.0f : (ready ? 0.85f : 0.45f));
    ui.Card(r, fill, border, 0.28f * r.height, 0.0f);
    if (!ready) {
        const float inset = 0.08f * r.height;
        const Rect inner{r.x + inset, r.y + inset, r.width - 2 * inset, r.height - 2 * inset};
        // The dark cover hangs from the top and shrinks as the charge grows: at 0.25 it hides the
        // upper three quarters.
        PointerUi::Fill({inner.x, inner.y, inner.width, inner.height * (1.0f - Clamp01(charge))}, {0, 0.02f, 0.05f, 0.55f});
    }
    if (label.empty()) return;
    const float k = pressed ? 0.85f : (ready ? 0.5f : 0.15f);
    ui.DrawFitted({r.x + unit, r.y, r.width - 2 * unit, r.height}, label, ui.Big, Lerp(tint, White, k));
}

void MobileTouchHUD::DrawStick() {
    // While held, the stick is drawn around the point where the finger took hold, and brighter
    // than at rest.
    const Vec2 centre = stickHeld ? stickOrigin : stickHome;
    const float b = stickHeld ? 1.0f : 0.55f, R = stickRadius, u = unit;
    const Rect ring = Square(centre, 1.25f * R);
    ui.Card(ring, {0.02f, 0.06f, 0.1f, 0.3f * b}, WithAlpha(stickColor, 0.65f * b), 1.25f * R, 0.0f);
    ui.Brackets(Grow(ring, 1.2f * u), WithAlpha(stickColor, 0.5f * b), 3 * u, std::max(2.0f, 0.25f * u));
    const float t = std::max(1.0f, 0.18f * u), tick = 2.4f * u;
    const Color tickColor = WithAlpha(stickColor, 0.35f * b);
    PointerUi::Fill({centre.x - R, centre.y - t / 2, tick, t}, tickColor);
    PointerUi::Fill({centre.x + R - tick, centre.y - t / 2, tick, t}, tickColor);
    // A full horizontal bar replaces the vertical ticks, because this style ignores up and down.
    if (turnOnly) {
        PointerUi::Fill({centre.x - R, centre.y - t / 2, 2 * R, t}, WithAlpha(stickColor, 0.175f * b));
    } else {
        PointerUi::Fill({centre.x - t / 2, centre.y - R, t, tick}, tickColor);
        PointerUi::Fill({centre.x - t / 2, centre.y + R - tick, t, tick}, tickColor);
    }
    Color k = stickColor;
    if (current.thrust > 0.01f) k = Lerp(k, White, 0.5f);
    // stickOffset is in radii, at most 1 long, so the knob's centre stays within R of the stick's.
    ui.Card(Square(centre + stickOffset * R, 5.2f * u), {0.4f * k.r, 0.4f * k.g, 0.4f * k.b, 0.3f * b + 0.55f},
            WithAlpha(k, 0.4f * b + 0.6f), 5.2f * u, 0.0f);
}

void MobileTouchHUD::DrawChevron(const Rect& tile, float degrees, Color c, bool pressed) {
    const float side = 0.62f * tile.height;
    const Vec2 centre{tile.x + tile.width / 2, tile.y + tile.height / 2};
    Engine::Gui::PushTransform();
    // The icon points right at 0 degrees, so DrawPad passes 180 for left and -90 for up. The pop
    // below must match the push, or later drawing would be turned as well.
    Engine::Gui::RotateAroundPivot(degrees, centre);
    ui.Icon(Square(centre, side / 2), UiSprites::IconChevron(), Lerp(c, White, pressed ? 0.85f : 0.4f), false);
    Engine::Gui::PopTransform();
}

void MobileTouchHUD::DrawPad() {
    DrawButton(leftRect, "", stickColor, leftPressed, 1.0f);
    DrawChevron(leftRect, 180.0f, stickColor, leftPressed);
    DrawButton(rightRect, "", stickColor, rightPressed, 1.0f);
    DrawChevron(rightRect, 0.0f, stickColor, rightPressed);
    DrawButton(upRect, "", thrustColor, upPressed, 1.0f);
    DrawChevron(upRect, -90.0f, thrustColor, upPressed);
}

void MobileTouchHUD::DrawShipMarkers() {
    const MatchManager* match = MatchManager::Instance();
    const Engine::Camera* cam = Engine::Camera::Main();
    if (!match || !cam) return;
    const Vec3 camPos = cam->transform().Position();
    const float u = unit;
    for (int seat = 0; seat < std::min(2, static_cast<int>(match->Ships().size())); ++seat) {
        const VoxelSystem::ShipVoxelBody* ship = match->Ships()[static_cast<size_t>(seat)].Get();
        if (!ship || !match->IsAlive(seat)) continue;
        Vec3 point = ship->transform().Position();
        // The centre of mass is preferred to the object's origin, so the brackets surround the
        // ship's body.
        if (const Engine::RigidBody* body = ship->Body()) point = body->Position() + body->Rotation() * body->CenterOfMass();
        // Wrapping the offset from the camera marks a ship across the arena's edge at its copy
        // near the view.
        const Vec2 d = ArenaFraming::WrapDelta(Vec2{point.x - camPos.x, point.y - camPos.y},
                                               Dynamics::ToroidalWrap::ArenaHalfExtents());
        const Vec3 screen = cam->WorldToScreenPoint({camPos.x + d.x, camPos.y + d.y, 0.0f});
        // Screen points count y from the bottom and the interface from the top.
        const Vec2 at{screen.x, Engine::Gui::ScreenHeight() - screen.y};
        const VoxelSystem::VoxelGrid* grid = ship->Grid();
        const float reach = grid ? ship->VoxelSize() * static_cast<float>(std::max(grid->size.x, grid->size.y)) * 0.5f : 2.0f;
        // World size becomes pixels: a view 1000 pixels high with orthographic size 50 has 10
        // pixels per unit, so a reach of 2 gives 20, plus 15 of margin at u = 10. That is 35,
        // below the minimum of 4 * u, so 40 is used.
        const float half = std::max(4 * u, static_cast<float>(cam->PixelHeight()) /
                                                   std::max(0.01f, 2.0f * cam->OrthographicSize()) * reach + 1.5f * u);
        ui.Brackets(Square(at, half), WithAlpha(VoxelSystem::VoxelPalette::TrimForPlayer(seat), 0.75f), 0.45f * half,
                    std::max(2.0f, 0.3f * u));
    }
}

void MobileTouchHUD::DrawArrangeOverlay() {
    const float v = std::max(unit, 1.0f);
    const Rect safe = MobileScreen::SafeGui();
    const Color gold{1, 0.85f, 0.3f, 1};
    const float thick = std::max(2.0f, 0.3f * v);
    ui.Brackets(Grow(clusterRect, 2 * v), WithAlpha(gold, dragging == 2 ? 1.0f : 0.6f), 3 * v, thick);
    // The pad has brackets throughout, but the stick gets extra ones only while dragged, since
    // DrawStick already draws its own.
    if (padMode)
        ui.Brackets(Grow(padBounds, 2 * v), WithAlpha(gold, dragging == 1 ? 1.0f : 0.6f), 3 * v, thick);
    else if (dragging == 1)
        ui.Brackets(Square(stickHome, 1.6f * stickRadius), gold, 3 * v, thick);
    ui.DrawFitted({safe.x, safe.y + 2 * v, safe.width, 6 * v}, ArrangeLabel, ui.Big, gold);
    ui.DrawFitted({safe.x + 10 * v, safe.y + 8 * v, safe.width - 20 * v, 4 * v},
                  padMode ? "DRAG THE FLIGHT PAD OR THE BUTTONS WHERE YOUR THUMBS WANT THEM"
                          : "DRAG THE STICK OR THE BUTTONS WHERE YOUR THUMBS WANT THEM",
                  ui.Small, ui.textColor);
    DrawButton(resetRect, "RESET", stickColor, false, 1.0f);
    DrawButton(doneRect, "DONE", {0.45f, 1, 0.6f, 1}, false, 1.0f);
    ui.DrawFitted({safe.x + 2 * v, doneRect.YMax() + 2 * v, safe.width - 4 * v, 3 * v},
                  MobileScreen::Describe() + "  UNIT " + Engine::FormatInvariant(unit, 1), ui.Small, ui.dimTextColor);
}

void MobileTouchHUD::OnGUI() {
    Engine::Gui::SetDepth(InterfaceDepth);
    // Comes before the visibility test, so the simulated insets can be seen on every screen, not
    // just in flight.
    if (!MobileScreen::IsMobile() && MobileScreen::SimulateInsets()) DrawSimulatedInsets();
    if (!visible) return;
    ui.BeginFrame();
    if (arranging)
        PointerUi::Fill({0, 0, Engine::Gui::ScreenWidth(), Engine::Gui::ScreenHeight()}, {0, 0.02f, 0.06f, 0.9f});
    else
        DrawShipMarkers();
    if (padMode)
        DrawPad();
    else
        DrawStick();
    DrawButton(fireRect, "FIRE", fireColor, firePressed, 1.0f);
    if (turnOnly) DrawButton(thrustRect, "THRUST", thrustColor, thrustPressed, 1.0f);
    // HasSpecial also guarantees that the pointer used below is not null.
    if (HasSpecial()) {
        const Dynamics::ShipSpecial& s = *special.Get();
        const std::string tag = s.Stats().tag;
        DrawButton(specialRect, tag.empty() ? "SPECIAL" : tag, specialColor, specialPressed, s.Charge());
    }
    const Dynamics::ShipShield* sh = shield.Get();
    const Dynamics::EnergyShield* barrier = sh ? sh->Barrier() : nullptr;
    // A raised shield is drawn lit whether or not a finger is on it; a ship without a shield
    // component shows a full charge.
    if (barrier && barrier->IsActive())
        DrawButton(shieldRect, "SHIELD UP", shieldColor, true, 1.0f);
    else
        DrawButton(shieldRect, "SHIELD", shieldColor, shieldPressed, sh ? sh->Charge() : 1.0f);
    if (arranging) DrawArrangeOverlay();
    ui.EndFrame();
}

}  // namespace Tessaron::Core
