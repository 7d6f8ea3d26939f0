#pragma once
// The component on the scene's camera that frames the duel. After every frame it fits its
// viewport into the part of the screen left for the arena (letterboxed to the arena's shape on
// desktops), collects the live ships where they are drawn, steps its framing and applies the
// centre and size. Every round starts with the view placed at once.
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Rect.h"
#include "Engine/Render/Camera.h"
#include "Match/ArenaFraming.h"
#include "Match/ViewOrder.h"

namespace Tessaron::Core {

class MatchManager;

class ArenaCamera : public Engine::Behaviour {
public:
    // Letterbox the desktop view to the arena's aspect. Set at start-up; the game never clears it.
    static bool LockAspect;
    // Caps of the touch zoom set.
    static constexpr float MobileMinSize = 14.0f;
    static constexpr float MobileMidSize = 24.0f;
    static constexpr float MobilePadding = 7.0f;

    // Scene values. Without a match the first two active `targets` are framed.
    Engine::Handle<MatchManager> match;
    std::vector<Engine::Handle<Engine::GameObject>> targets;
    float minOrthoSize = 20.0f;  // floor for the framing's closest level
    float padding = 10.0f;       // floor for the framing's padding

    // The part of the screen left for the arena (normalised, origin bottom left); applied at once.
    void SetAvailable(Engine::Rect area);
    Engine::Rect Available() const { return available_; }

    // The largest pixel-aligned rectangle of this aspect centred in the area (normalised in,
    // normalised out); the area itself when the aspect or the area's pixels are too small.
    static Engine::Rect FitRect(Engine::Rect area, int screenWidth, int screenHeight, float aspect);
    // How far an offset from the view's centre reaches toward its edge: 1 on the edge.
    static float ViewFraction(Engine::Vec2 offsetFromCentre, float orthoSize, float aspect);
    // The shortest offset across the arena's wrap from the camera to a point: to the point's
    // image nearest the view.
    static Engine::Vec2 OffsetToNearestImage(const Engine::Camera& cam, Engine::Vec3 point);

    void Snap() { framing_.Snap(); }
    // Switches between the desktop zoom set and the closer touch set (which keeps the whole
    // view inside the arena), and applies the viewport at once. Switching to the set in force
    // changes nothing.
    void UseTouchZoom(bool touch);

    bool MobileView() const { return mobileZoom_; }
    ArenaFraming& Framing() { return framing_; }
    const ArenaFraming& Framing() const { return framing_; }
    float DesktopMinSize() const { return desktopMin_ > 0.0f ? desktopMin_ : framing_.minSize; }
    float DesktopMidSize() const { return desktopMid_ > 0.0f ? desktopMid_ : framing_.midSize; }
    float DesktopPadding() const { return desktopPadding_ > 0.0f ? desktopPadding_ : framing_.padding; }
    float MinSize() const { return framing_.minSize; }
    float Padding() const { return framing_.padding; }
    // The widest view the framing can take with this camera.
    float MaxSize() const;

    int ExecutionOrder() const override { return ViewOrder::ArenaCamera; }

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void ApplyViewport();
    int CollectTargets(Engine::Vec2& first, Engine::Vec2& second, Engine::Vec2& pairVelocity) const;

    ArenaFraming framing_;
    Engine::Handle<Engine::Camera> cam_;
    Engine::Rect available_{0.0f, 0.0f, 1.0f, 1.0f};
    float desktopMin_ = 0.0f, desktopMid_ = 0.0f, desktopPadding_ = 0.0f;
    bool mobileZoom_ = false;
    Engine::Handle<MatchManager> subscribed_;
    Engine::EventToken roundToken_ = 0;
};

}  // namespace Tessaron::Core
