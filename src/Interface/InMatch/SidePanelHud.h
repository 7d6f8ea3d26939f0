#pragma once
// The heads-up display of a running match, with a pilot portrait controller per seat beneath
// it. On desktops a panel down the right of the screen (a share of the safe width) carries a
// section per pilot: title, seat swatch, portrait, crew pips, energy, hull, special and
// shield bars, and the round wins; the arena camera is narrowed to the rest. In the touch
// layout there is no panel: two compact readouts sit in the top corners of the arena view,
// which gets the whole safe area. Both paint black bands round the arena's view, write the
// planet's line into the top band when it is high enough, and show the round banner while a
// round is over.
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Rect.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Gui.h"
#include "Match/MatchState.h"

namespace Tessaron::Dynamics {
class ShipPower;
class ShipSpecial;
class ShipShield;
class ShipWeapons;
}  // namespace Tessaron::Dynamics

namespace Tessaron::Core {

class MatchManager;
class PilotPortraitController;

// What the panel shows of one seat.
struct ShipStatus {
    bool alive = false;
    int crew = 0;
    int crewStart = 0;
    float powerRatio = 1;
    bool brownedOut = false;
    bool hasCore = true;
    float energy = 0;  // 0..1 of the pool
    float energyCapacity = 0;
    bool energyStarved = false;
    float integrity = 0;  // blocks left over blocks at the start
    int wins = 0;
    float specialCharge = 0;
    float shieldCharge = 0;
    bool hasSpecial = false;
    bool shieldUp = false;
};

class SidePanelHud : public Engine::Behaviour {
public:
    static constexpr float LetterboxLineMin = 22.0f;  // the smallest top band that carries the planet line
    static const char* const ShieldLabels[2];
    static const char* const ShieldChargingLabels[2];
    static const char* const ShieldUpLabels[2];

    // Scene values.
    Engine::Handle<MatchManager> match;          // MatchManager::Instance() at start when unset
    Engine::Handle<Engine::Camera> arenaCamera;  // the main camera at start when unset
    float panelWidth = 0.18f;
    Engine::Color panelColor{0.04f, 0.05f, 0.13f, 1};
    Engine::Color frameColor{0.3f, 0.88f, 1, 1};
    Engine::Color textColor{0.92f, 0.95f, 1, 1};
    Engine::Color headingColor{1, 0.82f, 0.22f, 1};
    Engine::Color emptyColor{0.1f, 0.12f, 0.26f, 1};
    Engine::Color barEdgeColor{0.01f, 0.01f, 0.05f, 1};
    Engine::Color brownoutColor{1, 0.32f, 0.12f, 1};
    Engine::Color specialColor{1, 0.42f, 0.3f, 1};
    Engine::Color shieldColor{0.3f, 0.88f, 1, 1};
    std::vector<Engine::Handle<PilotPortraitController>> portraits;  // by seat; found beneath when empty

    // The touch layout is in force (the touch flight controls are enabled).
    static bool MobileLayout();
    float PanelWidth() const { return panelWidth; }
    const std::string& Banner() const { return banner_; }
    PilotPortraitController* GetPortrait(int seat) const;
    Engine::Rect GetPortraitRect(int seat) const;
    ShipStatus GetStatus(int seat) const;

    // The normalised viewport (origin bottom left) left to the arena.
    Engine::Rect AvailableViewport() const;
    Engine::Rect AppliedAvailable() const { return appliedAvailable_; }
    bool CameraRectApplied() const { return cameraRectApplied_; }

    // The readout texts of a seat as last built, and how often any was built.
    const std::string& EnergyLine(int seat) const;
    const std::string& HullText(int seat) const;
    const std::string& WinsText(int seat) const;
    const std::string& SpecialText(int seat) const;
    int TextRebuilds() const { return textRebuilds_; }
    int SectionCount() const { return static_cast<int>(titles_.size()); }
    const std::string& Title(int seat) const;
    // Brings the cached texts up to the seats' current numbers (the drawing does this), or
    // one seat's up to a status.
    void RefreshTexts();
    void RefreshSeat(int seat, const ShipStatus& s);
    // "REACTOR LOST" without a core, else the energy text (with " BROWNOUT" when browned out).
    const std::string& EnergyLineFor(int seat, const ShipStatus& s) const;

    // The font size of the readouts: the touch layout from the safe height; the desktop panel
    // from the height of one section and the panel's width.
    static int FontSizeFor(bool compact, float safeHeight, float sectionsHeight, int sections, float panelPixels);
    int FontSize() const { return styledForHeight_; }

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnGUI() override;

private:

    float PanelPixels() const;
    float PanelLeft() const;
    float SectionsHeight() const;
    void ApplyCameraRect();
    void SetAvailable(const Engine::Rect& area);
    void GiveBack();
    void FindPortraits();
    void HandleRoundStarted();
    void HandleStateChanged(MatchState state);
    void EnsureStyles();
    void BuildStyles(int size, bool compact);

    void DrawPlayFrameMargins(const Engine::Rect& cam, float right);
    void DrawPanel();
    void DrawSection(int seat, const Engine::Rect& area);
    void DrawMobileReadouts(const Engine::Rect& cam);
    void DrawBar(bool highlight, const Engine::Color* border, const Engine::Rect& r, float fraction, Engine::Color c);
    float DrawPips(const Engine::Rect& row, int remaining, int starting);
    void DrawLabelledBar(bool highlight, const std::string& text, const Engine::Rect& r, float fraction, Engine::Color c);
    bool EnergyHighlighted(const ShipStatus& s) const;

    std::vector<Engine::Handle<Dynamics::ShipPower>> powers_;
    std::vector<Engine::Handle<Dynamics::ShipSpecial>> specials_;
    std::vector<Engine::Handle<Dynamics::ShipShield>> shields_;
    std::vector<Engine::Handle<Dynamics::ShipWeapons>> weapons_;
    std::vector<std::string> specialText_, titles_, powerText_, brownoutText_, hullText_, winsText_;
    std::vector<int> powerShown_, hullShown_, winsShown_;
    std::string banner_;
    Engine::GuiStyle labelStyle_, titleStyle_, bannerStyle_, rightStyle_, barStyle_, lineStyle_;
    int styledForHeight_ = 0;
    bool styledCompact_ = false;
    Engine::Rect savedCameraRect_{0, 0, 1, 1};
    Engine::Rect appliedAvailable_{0, 0, 0, 0};
    bool cameraRectApplied_ = false;
    int textRebuilds_ = 0;
    Engine::Handle<MatchManager> subscribed_;
    Engine::EventToken roundToken_ = 0, stateToken_ = 0;
};

}  // namespace Tessaron::Core
