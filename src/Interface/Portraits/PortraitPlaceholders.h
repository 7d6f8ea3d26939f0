#pragma once
// The pictures a portrait shows when no art is assigned: a small helmeted face per mood on a
// mood-coloured ground, and pale cracks for each stage grown from a fixed seed, so the same
// cracks show in every run. Each is painted on first use and kept until the start-up reset.
#include "Engine/Core/Math.h"
#include "Engine/Render/Texture.h"
#include "Interface/Portraits/PilotPortraitLogic.h"

namespace Tessaron::Core {

class PortraitPlaceholders {
public:
    PortraitPlaceholders() = delete;

    static constexpr int Width = 24, Height = 20;           // face pixels
    static constexpr int CrackWidth = 48, CrackHeight = 40;  // crack overlay pixels
    static constexpr int CrackSeed = 977;

    // A mood outside the six paints (and shares) the Healthy face.
    static Engine::Texture2D* Face(PilotMood mood);
    // The stage is clamped to 1..3.
    static Engine::Texture2D* Crack(int stage);
    static Engine::Color BackgroundOf(PilotMood mood);
    // Pixels of Crack(stage) that are not fully transparent.
    static int CrackPixelCount(int stage);
    static void ResetStatics();
};

}  // namespace Tessaron::Core
