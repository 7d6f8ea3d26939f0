#pragma once
// Marks every live ship outside the arena camera's view with an arrow at the edge of the view,
// pointing at the ship's nearest wrapped image, and a tag with the pilot number and the
// wrapped distance. The arena camera adds it to its own object when it wakes.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Rect.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Gui.h"

namespace Tessaron::Core {

class MatchManager;

class OffscreenIndicators : public Engine::Behaviour {
public:
    static constexpr float EdgeInset = 44.0f;  // pixels from the view edge to the arrow centre

    // One marker as it is drawn.
    struct Marker {
        int seat = -1;
        Engine::Vec2 centre{0, 0};  // interface pixels
        float degrees = 0;          // 0 points right, positive turns anticlockwise on screen
        float opacity = 0;
        Engine::Rect tag;
        std::string text;
    };

    // Where a ray from the view centre along `direction` (y up) meets the rectangle of half
    // size screenSize / 2 - inset, relative to the centre. A direction shorter than 1e-4 is up.
    static Engine::Vec2 EdgePoint(Engine::Vec2 direction, Engine::Vec2 screenSize, float inset);
    // The tag's box for an arrow at `arrow` in a view `view`.
    static Engine::Rect TagRect(Engine::Vec2 arrow, const Engine::Rect& view);
    static std::string TagText(int seat, float distance);

    // The markers of this frame, in seat order (none without a match or camera, or in Setup).
    int Collect(Marker* out, int capacity) const;

    // Finds or adds the indicators on the arena camera's object.
    static void AddTo(Engine::GameObject& host);

protected:
    void Awake() override;
    void OnGUI() override;

private:
    void DrawArrow(Engine::Vec2 centre, float degrees, Engine::Color color, float opacity) const;
    void DrawTag(const Marker& m, Engine::Color color);

    Engine::Handle<Engine::Camera> cam_;
    mutable Engine::Handle<MatchManager> match_;
    Engine::GuiStyle label_;
    bool labelBuilt_ = false;
};

}  // namespace Tessaron::Core
