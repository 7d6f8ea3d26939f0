#pragma once
// The local pilot's on-screen flight controls: a stick (or a pad of LEFT, RIGHT and THRUST
// tiles) under the left thumb, FIRE, the special, SHIELD (and THRUST in one style) under the
// right, and a bracket round each live ship. Every frame they read the touches into a control
// record that the ship input reader of player index 0 merges with its keys. They show on
// phones and tablets, and on a desktop switched On, where the mouse stands in for a finger.
// One instance serves the whole run (the game loads its one scene once), on an object of its
// own; it steps before ordinary components and draws above every other screen. The arrange mode moves
// the two thumb controls where the player's thumbs fall and keeps the offsets in the stored
// settings.
#include <string>

#include "Dynamics/Flight/ShipInput.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Rect.h"
#include "Interface/PointerUi.h"

namespace Tessaron::Engine {
class Scene;
}

namespace Tessaron::Dynamics {
class ShipInputReader;
class ShipSpecial;
class ShipShield;
}  // namespace Tessaron::Dynamics

namespace Tessaron::Core {

struct TouchPoint;
class ShipChooser;

enum class TouchHudMode : int { Auto = 0, On = 1, Off = 2 };
enum class TouchStickMode : int { Point = 0, Classic = 1, TurnThrust = 2, Buttons = 3 };

class MobileTouchHUD final : public Engine::Behaviour {
public:
    using Rect = Engine::Rect;
    using Vec2 = Engine::Vec2;
    using Color = Engine::Color;

    static constexpr const char* ModePref = "orlevan.touchhud.mode";
    static constexpr const char* StickPref = "orlevan.touchhud.stick2";
    static constexpr const char* StickShiftPref = "orlevan.touchhud.stickshift";
    static constexpr const char* ClusterShiftPref = "orlevan.touchhud.clustershift";

    static constexpr float DeadZone = 0.18f;
    static constexpr float AimBandDegrees = 25.0f;
    static constexpr float ThrustFrom = 0.55f;
    static constexpr float ThrustFull = 0.9f;
    static constexpr float ThrustConeDegrees = 55.0f;
    static constexpr float PadTapShare = 0.35f;
    static constexpr float PadRampSeconds = 0.3f;
    // A stored offset further than this many layout units from home is not a place anyone
    // dragged to: it reads as no offset.
    static constexpr float MaxStoredShift = 1000.0f;
    static constexpr int InterfaceDepth = -300;

    static constexpr const char* ModeHint =
        "The on-screen flight controls. AUTO shows them on a phone or tablet, ON shows them here so you can try them "
        "with the mouse, OFF hides them.";
    static constexpr const char* StickHint =
        "POINT TO STEER: push the stick where the nose should go, further to thrust. CLASSIC TURN: left and right turn "
        "the ship, up thrusts. TURN + THRUST: the left thumb only turns, a THRUST button sits above FIRE. BUTTONS: LEFT, "
        "RIGHT and THRUST tiles under the left thumb, on or off like the keys.";
    static constexpr const char* ArrangeLabel = "ARRANGE CONTROLS";
    static constexpr const char* ArrangeHint = "Drag the stick and the buttons where your thumbs want them.";

    Color fireColor{1, 0.36f, 0.36f, 1};
    Color specialColor{1, 0.66f, 0.24f, 1};
    Color shieldColor{0.3f, 0.88f, 1, 1};
    Color stickColor{0.42f, 0.96f, 0.88f, 1};
    Color thrustColor{0.78f, 0.52f, 1, 1};

    // ---- The whole run's controls ------------------------------------------------------------
    static MobileTouchHUD* Instance();
    // Makes the one instance on its own object, unless one exists.
    static void Create(Engine::Scene& scene);
    static void ResetStatics();

    // Auto in batch mode; else the stored mode, read once (Auto when missing or out of range).
    static TouchHudMode Mode();
    static void SetMode(TouchHudMode mode);
    // The stored style, read once (Buttons when missing or out of range).
    static TouchStickMode StickMode();
    static void SetStickMode(TouchStickMode mode);
    static bool Enabled();
    static bool TouchUi();
    static bool Showing();
    static float PanelReserve();
    static std::string ModeLabel();
    static std::string StickLabel();
    static const char* StickName(int stickMode);
    static bool UsesThrustButton() { return StickMode() == TouchStickMode::TurnThrust; }
    static void CycleMode();
    static void CycleStick();
    static Vec2 StickShift() { return stickShift; }
    static Vec2 ClusterShift() { return clusterShift; }

    // Whether the showing controls own a touch, or a pointer position.
    static bool Claims(const TouchPoint& touch);
    static bool Claims(Vec2 position);
    // Sets `input` to the zero record; true, with this frame's record in `input`, only while the
    // controls show. A reader's poll is what keeps them showing, so readers poll every frame.
    static bool TryRead(const Dynamics::ShipInputReader* reader, Dynamics::ShipInput& input);

    // The steering maths: the knob offset in stick radii (y down, length at most 1) and the
    // ship's nose in the world (y up) give a turn (positive to the right) and a thrust.
    static void Steer(Vec2 offset, Vec2 nose, float& turn, float& thrust);
    static void Steer(TouchStickMode mode, Vec2 offset, Vec2 nose, float& turn, float& thrust);
    // A tapped pad turn starts at 0.35 of full and ramps to full over 0.3 s of game time.
    static float PadTurnShare(float heldSeconds);

    // ---- Arranging ---------------------------------------------------------------------------
    static bool Arranging() { return arranging; }
    static void BeginArrange();
    static void EndArrange();

    // ---- This frame --------------------------------------------------------------------------
    bool IsVisible() const { return visible; }
    const Dynamics::ShipInput& Current() const { return current; }
    float Unit() const { return unit; }
    const Rect& FireRect() const { return fireRect; }
    const Rect& SpecialRect() const { return specialRect; }
    const Rect& ShieldRect() const { return shieldRect; }
    const Rect& ThrustRect() const { return thrustRect; }
    const Rect& StickZone() const { return stickZone; }
    const Rect& LeftRect() const { return leftRect; }
    const Rect& RightRect() const { return rightRect; }
    const Rect& UpRect() const { return upRect; }
    const Rect& ClusterRect() const { return clusterRect; }
    const Rect& PadBounds() const { return padBounds; }
    Vec2 StickHome() const { return stickHome; }
    float StickRadius() const { return stickRadius; }
    const Rect& DoneRect() const { return doneRect; }
    const Rect& ResetRect() const { return resetRect; }
    int Dragging() const { return dragging; }

    static Rect Square(Vec2 centre, float half) { return {centre.x - half, centre.y - half, 2 * half, 2 * half}; }
    static Rect Grow(const Rect& r, float by) { return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

    int ExecutionOrder() const override { return -50; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void OnGUI() override;

private:
    static void LoadShifts();
    static void SaveShifts();
    static Vec2 ReadShift(const char* prefix);

    void Layout();
    bool ShouldShow();
    void FindScreens();
    void ReadPad(Vec2 rel);
    Vec2 ClampOrigin(Vec2 start) const;
    bool OnButtons(Vec2 p) const;
    void ArrangeStep();
    bool HasSpecial() const;

    void DrawButton(const Rect& r, const std::string& label, Color tint, bool pressed, float charge);
    void DrawStick();
    void DrawPad();
    void DrawChevron(const Rect& tile, float degrees, Color c, bool pressed);
    void DrawShipMarkers();
    void DrawArrangeOverlay();
    void DrawSimulatedInsets();

    static int mode;
    static int stick;
    static bool shiftsLoaded;
    static bool unblockPending;
    static Vec2 stickShift;
    static Vec2 clusterShift;
    static bool arranging;

    PointerUi ui;
    Engine::Handle<Dynamics::ShipInputReader> reader;
    Engine::Handle<Dynamics::ShipInputReader> statusFor;
    Engine::Handle<Dynamics::ShipSpecial> special;
    Engine::Handle<Dynamics::ShipShield> shield;
    Engine::Handle<ShipChooser> chooser;
    float nextFind = 0.0f;
    int64_t readFrame = -100;
    bool visible = false;
    Dynamics::ShipInput current{};
    float panelReserve = 0.0f;
    float unit = 8.0f;
    Rect stickZone;
    Vec2 stickHome{0, 0}, stickOrigin{0, 0}, stickOffset{0, 0};
    float stickRadius = 0.0f;
    bool stickHeld = false;
    Rect fireRect, specialRect, shieldRect, thrustRect;
    Rect fireHit, specialHit, shieldHit, thrustHit;
    bool firePressed = false, specialPressed = false, shieldPressed = false, thrustPressed = false;
    bool turnOnly = false;
    bool padMode = false;
    Rect leftRect, rightRect, upRect, padBounds;
    bool leftPressed = false, rightPressed = false, upPressed = false;
    float padHeld = 0.0f;
    int padSign = 0;
    Rect clusterRect;
    Vec2 clusterCorrection{0, 0}, stickCorrection{0, 0};
    int dragging = 0;
    int dragFinger = 0;
    Vec2 dragLast{0, 0};
    Rect doneRect, resetRect;
};

}  // namespace Tessaron::Core
