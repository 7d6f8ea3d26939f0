#pragma once
// A pilot's portrait art: an animation (a list of frames) per mood, or one sheet of six mood
// pictures in three columns and two rows, and three crack overlays. Any picture it lacks is
// drawn from the placeholders instead.
#include <vector>

#include "Engine/Core/Asset.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Rect.h"
#include "Engine/Render/Texture.h"
#include "Interface/Portraits/PilotPortraitLogic.h"

namespace Tessaron::Core {

// A picture on a texture: its rectangle in texture pixels, origin at the bottom left.
struct PortraitSprite {
    Engine::Handle<Engine::Texture> texture;
    Engine::Rect rect;
};

class PilotPortraitSet : public Engine::Asset {
public:
    static constexpr int SheetColumns = 3, SheetRows = 2;
    static constexpr float DefaultFramesPerSecond = 12.0f;

    explicit PilotPortraitSet(std::string name = "PilotPortraitSet") : Engine::Asset(std::move(name)) {}
    // One kept by the asset store.
    static PilotPortraitSet* Create(std::string name = "PilotPortraitSet");

    float framesPerSecond = DefaultFramesPerSecond;
    std::vector<PortraitSprite> healthy, focused, stressed, panicked, victory, impactFlinch;
    Engine::Handle<Engine::Texture> sheet;
    float sheetInset = 0.012f;  // trimmed from each side of a sheet cell, as a share of the cell
    PortraitSprite crackLight, crackMedium, crackHeavy;

    // Victory's frames for Victory and any value outside the first five.
    const std::vector<PortraitSprite>& FramesFor(PilotMood mood) const;
    void SetFrames(PilotMood mood, std::vector<PortraitSprite> frames);
    int FrameCount(PilotMood mood) const { return static_cast<int>(FramesFor(mood).size()); }
    static bool Loops(PilotMood mood) { return mood != PilotMood::Flinch; }
    float Duration(PilotMood mood) const;

    static int FrameAt(float elapsed, float framesPerSecond, int frameCount, bool loop);
    // The texture-space rectangle (origin bottom left) of a mood's cell on the sheet.
    static Engine::Rect SheetCell(PilotMood mood, float inset);

    bool TryGetPortrait(PilotMood mood, int frame, const Engine::Texture*& texture, Engine::Rect& rect) const;
    // Heavy above 2, medium at 2, light at 1, none otherwise.
    const PortraitSprite* CrackFor(int stage) const;
    bool TryGetCrack(int stage, const Engine::Texture*& texture, Engine::Rect& rect) const;
    static bool TryGetSprite(const PortraitSprite* sprite, const Engine::Texture*& texture, Engine::Rect& rect);

private:
    std::vector<PortraitSprite>& Frames(PilotMood mood);
};

}  // namespace Tessaron::Core
