#pragma once
// Draws pilot portraits in the interface pass. Draw paints a live portrait from its
// controller (the in-match side panel's): frame, lights, flinch flash, arcs, sparks, damage
// glow, cracks and the dying "SIGNAL LOST" screen. DrawCard paints a still, framed portrait
// of one mood (the pilot cards of the lobby and the Shipyard). Missing art falls back to the
// generated placeholders.
#include "Engine/Core/Math.h"
#include "Engine/Core/Rect.h"
#include "Interface/Portraits/PilotPortraitLogic.h"

namespace Tessaron::Core {

class PilotPortraitController;
class PilotPortraitSet;

class PilotPortraitView {
public:
    PilotPortraitView() = delete;

    static constexpr float Aspect = 1.0f;  // portraits are square
    static constexpr float ShakePixels = 0.07f;  // shake per unit, as a share of the width
    static constexpr const char* SignalLostCaption = "SIGNAL LOST";
    static constexpr Engine::Color ArcColor{0.45f, 0.8f, 1.0f, 1.0f};
    static constexpr Engine::Color DeadScreen{0.02f, 0.025f, 0.03f, 1.0f};

    static void Draw(const Engine::Rect& card, const PilotPortraitController* pilot, Engine::Color frameColor);
    static void DrawCard(const Engine::Rect& card, const PilotPortraitSet* set, PilotMood mood, Engine::Color frameColor);
    static float LightPulse(PortraitFx fx, float time);
    // The frame's margin round a card of this width.
    static float FrameMargin(float cardWidth);
    static void ResetStatics();
};

}  // namespace Tessaron::Core
