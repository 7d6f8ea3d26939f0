/*
 * Stores a pilot's portrait art and finds the texture and normalised rectangle to draw for a mood,
 * frame or crack stage. A caller gets a frame index from FrameAt and passes it to TryGetPortrait,
 * which looks in the mood's own frame list first and in the shared sheet second. Lookups report
 * missing art by returning false with a null texture, which leaves the fallback to the caller.
 */
#include "Interface/Portraits/PilotPortraitSet.h"

#include <cmath>
#include <memory>

#include "Engine/Core/Assets.h"

namespace Tessaron::Core {

using Engine::Rect;
using Engine::Texture;

PilotPortraitSet* PilotPortraitSet::Create(std::string name) {
    return Engine::Assets::Adopt(std::make_unique<PilotPortraitSet>(std::move(name)));
}

std::vector<PortraitSprite>& PilotPortraitSet::Frames(PilotMood mood) {
    switch (mood) {
        case PilotMood::Healthy: return healthy;
        case PilotMood::Focused: return focused;
        case PilotMood::Stressed: return stressed;
        case PilotMood::Panicked: return panicked;
        case PilotMood::Flinch: return impactFlinch;
        default: return victory;
    }
}

// The cast lets const callers share the one switch in Frames, which only picks a member and
// changes nothing.
const std::vector<PortraitSprite>& PilotPortraitSet::FramesFor(PilotMood mood) const {
    return const_cast<PilotPortraitSet*>(this)->Frames(mood);
}

void PilotPortraitSet::SetFrames(PilotMood mood, std::vector<PortraitSprite> frames) { Frames(mood) = std::move(frames); }

float PilotPortraitSet::Duration(PilotMood mood) const {
    // A zero, negative or NaN rate gives a duration of 0 instead of a division by it. At 12 frames
    // a second, 24 frames last 2 seconds.
    if (!(framesPerSecond > 0.0f)) return 0.0f;
    return static_cast<float>(FrameCount(mood)) / framesPerSecond;
}

int PilotPortraitSet::FrameAt(float elapsed, float framesPerSecond, int frameCount, bool loop) {
    if (!(framesPerSecond > 0.0f) || frameCount < 2) return 0;
    // Negative time counts as 0. The small addition stops a product that lands just under a whole
    // number from showing the previous frame. At 12 frames a second, 0.5 seconds gives 6: with
    // four frames that is frame 2 when looping, or the last frame, 3, when not.
    const int n = static_cast<int>(std::floor((elapsed > 0.0f ? elapsed : 0.0f) * framesPerSecond + 0.0001f));
    return loop ? n % frameCount : (n < frameCount - 1 ? n : frameCount - 1);
}

Rect PilotPortraitSet::SheetCell(PilotMood mood, float inset) {
    int m = static_cast<int>(mood);
    if (m < 0 || m >= PilotPortraitLogic::MoodCount) m = static_cast<int>(PilotMood::Victory);
    const int column = m % SheetColumns, row = m / SheetColumns;
    // Row 0 is the top of the sheet while texture y runs up from the bottom, hence the subtraction
    // from 1. Focused (1) with no inset gives x 1/3, y 0.5; Panicked (3) gives x 0, y 0. The inset
    // moves each side inward, so width and height lose it twice. The divisors 3 and 2 must agree
    // with SheetColumns and SheetRows.
    return {static_cast<float>(column) / 3.0f + inset / 3.0f, 1.0f - static_cast<float>(row + 1) / 2.0f + inset / 2.0f,
            1.0f / 3.0f - 2.0f * inset / 3.0f, 0.5f - inset};
}

bool PilotPortraitSet::TryGetSprite(const PortraitSprite* sprite, const Texture*& texture, Rect& rect) {
    texture = nullptr;
    rect = {};
    const Texture* t = sprite ? sprite->texture.Get() : nullptr;
    // An empty texture is refused here because its size divides the pixel rectangle below.
    if (!t || t->Width() <= 0 || t->Height() <= 0) return false;
    const auto w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
    texture = t;
    rect = {sprite->rect.x / w, sprite->rect.y / h, sprite->rect.width / w, sprite->rect.height / h};
    return true;
}

bool PilotPortraitSet::TryGetPortrait(PilotMood mood, int frame, const Texture*& texture, Rect& rect) const {
    const auto& frames = FramesFor(mood);
    // A mood with frames does not fall through to the sheet: if the chosen frame has no usable
    // texture, the result is false. The frame index is clamped, so an outdated one still lands on
    // a real entry.
    if (!frames.empty()) {
        const int last = static_cast<int>(frames.size()) - 1;
        const int i = frame < 0 ? 0 : (frame > last ? last : frame);
        return TryGetSprite(&frames[static_cast<size_t>(i)], texture, rect);
    }
    if (const Texture* s = sheet.Get()) {
        texture = s;
        rect = SheetCell(mood, sheetInset);
        return true;
    }
    texture = nullptr;
    rect = {};
    return false;
}

const PortraitSprite* PilotPortraitSet::CrackFor(int stage) const {
    if (stage > 2) return &crackHeavy;
    if (stage == 2) return &crackMedium;
    if (stage == 1) return &crackLight;
    return nullptr;
}

bool PilotPortraitSet::TryGetCrack(int stage, const Texture*& texture, Rect& rect) const {
    return TryGetSprite(CrackFor(stage), texture, rect);
}

}  // namespace Tessaron::Core
