#pragma once
// The title's timeline, a plain object the title screen owns and steps on real time: the title
// idles (6 s, or until advanced), fades over 0.35 s into the rules crawl, and the crawl loops
// until the player advances once more or skips; then the title is finished.
#include <array>
#include <string_view>

#include "Engine/Core/Rect.h"

namespace Tessaron::Core {

enum class TitlePhase : int { Title = 0, Fade = 1, Crawl = 2, Finished = 3 };

class TitleSequence {
public:
    static constexpr float DefaultFadeSeconds = 0.35f;
    static constexpr float DefaultIdleSeconds = 6.0f;
    static constexpr int RulesLineCount = 51;
    // The crawl's lines; one starting "# " is a heading.
    static const std::array<std::string_view, RulesLineCount> RulesLines;

    // Tuning, scene values.
    float fadeSeconds = DefaultFadeSeconds;
    float idleAdvanceSeconds = DefaultIdleSeconds;  // 0 or less: never advances by itself
    float crawlSpeed = 4.2f;                        // layout units a second

    TitlePhase Phase() const { return phase_; }
    float PhaseTime() const { return phaseTime_; }
    float CrawlOffset() const { return crawlOffset_; }
    // The offset at which the crawl wraps; the view sets it as it draws.
    float CrawlLength = 100;
    int Loops() const { return loops_; }
    bool IsFinished() const { return phase_ == TitlePhase::Finished; }

    float ArtAlpha() const;
    float CrawlAlpha() const;

    void Begin();
    void Advance();
    void Skip();
    void Update(float dt);

    // The largest rectangle of that aspect inside the screen, centred; the screen itself for
    // no aspect or an empty screen.
    static Engine::Rect FitRect(const Engine::Rect& screen, float aspect);

private:
    void Enter(TitlePhase next);

    TitlePhase phase_ = TitlePhase::Title;
    float phaseTime_ = 0;
    float crawlOffset_ = 0;
    int loops_ = 0;
};

}  // namespace Tessaron::Core
