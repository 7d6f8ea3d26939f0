/*
 * Runs the title's timeline as a small state machine and turns its clock into opacities and a
 * scroll offset. Update adds time and makes the timed moves, Advance and Skip make the player's
 * moves, and the alpha getters read the phase and clock without changing them. The clock restarts
 * at each phase change, so durations count from the start of the current phase. Once finished, the
 * sequence stands still until Begin resets it.
 */
#include "Interface/Front/TitleSequence.h"

#include <algorithm>

#include "Engine/Core/Math.h"

namespace Tessaron::Core {

// An empty string is a blank row that takes the same height as a line of text. Initialising with
// fewer strings than RulesLineCount would compile and leave empty rows at the end, which still
// lengthen the crawl.
const std::array<std::string_view, TitleSequence::RulesLineCount> TitleSequence::RulesLines = {
    "# ORLEVAN",
    "ZERO-G DUELS IN VOXEL SHIPS",
    "",
    "# OBJECTIVE",
    "Out-duel your opponent across rounds.",
    "Blast their ship apart, then salvage",
    "the wreckage to upgrade your own.",
    "Every 3 rounds you return to the Shipyard.",
    "",
    "# SHIP BUILDING",
    "Spend credits on Hull, Thrusters, Weapons,",
    "Crew and Core, or hit RANDOMIZE.",
    "Every ship needs 1 Core, Crew never open to space,",
    "and 1 Crew for every 2 Energy.",
    "",
    "# WEAPONS & ENERGY",
    "Every shot, special and shield spends ENERGY",
    "from your ENERGY bar. Energy blocks refill it;",
    "run dry and the guns go quiet until it climbs.",
    "TAP FIRE for most weapons: one tap, one shot.",
    "HOLD FIRE for the Barge's Focus Beam: a steady",
    "stream that drains your energy fast.",
    "HOLD FIRE with a fitted Fusion Orb to keep",
    "orbs flying, then RELEASE to detonate them.",
    "Each class has its own primary and special;",
    "swap them in the Shipyard's LOADOUT panel.",
    "Every ship has a short SHIELD on a recharge:",
    "the fewer guns you carry, the stronger it is.",
    "",
    "# PICKUPS",
    "Scoop the glowing cubes from wreckage:",
    "Energy, Weapon, Thruster, Core and Crew",
    "bolt onto your hull as upgrades.",
    "Grab 4 or more Energy in a quick sweep",
    "for a 5 second full SHIELD.",
    "Shoot the rogue alien saucer for bonus cubes.",
    "",
    "# CONTROLS & ARENA",
    "P1: W thrust, A D turn, SPACE fire (tap or hold),",
    "LEFT SHIFT / E / RIGHT-CLICK special, S shield.",
    "P2: UP thrust, LEFT RIGHT turn, RIGHT CTRL fire,",
    "RIGHT SHIFT special, DOWN shield.",
    "A ship is destroyed when its Core or all its",
    "Crew are gone: the round ends at once.",
    "There is no brake: thrust adds speed.",
    "The planet's gravity pulls everything in,",
    "and touching it is fatal.",
    "The arena wraps: leave one edge,",
    "arrive at the opposite one.",
    "",
    "PRESS ENTER FOR THE SHIPYARD",
};

using Engine::Mathf::Clamp01;

float TitleSequence::ArtAlpha() const {
    switch (phase_) {
        case TitlePhase::Title: return 1;
        // The floor keeps a fade time of 0 from dividing by zero. With 0.35 s, 0.07 s into the
        // fade gives 0.8 here and 0.2 from CrawlAlpha, so the two sum to 1.
        case TitlePhase::Fade: return 1 - Clamp01(phaseTime_ / std::max(fadeSeconds, 0.0001f));
        default: return 0;
    }
}

float TitleSequence::CrawlAlpha() const {
    switch (phase_) {
        case TitlePhase::Title: return 0;
        case TitlePhase::Fade: return Clamp01(phaseTime_ / std::max(fadeSeconds, 0.0001f));
        default: return 1;
    }
}

void TitleSequence::Begin() {
    phase_ = TitlePhase::Title;
    phaseTime_ = 0;
    crawlOffset_ = 0;
    loops_ = 0;
}

void TitleSequence::Advance() {
    switch (phase_) {
        case TitlePhase::Title: Enter(TitlePhase::Fade); break;
        // A second advance during the fade finishes at once; it does not wait for the crawl.
        case TitlePhase::Fade:
        case TitlePhase::Crawl: Enter(TitlePhase::Finished); break;
        case TitlePhase::Finished: break;
    }
}

void TitleSequence::Skip() {
    phase_ = TitlePhase::Finished;
    phaseTime_ = 0;
}

void TitleSequence::Enter(TitlePhase next) {
    phase_ = next;
    phaseTime_ = 0;
    if (next == TitlePhase::Crawl) crawlOffset_ = 0;
}

void TitleSequence::Update(float dt) {
    if (phase_ == TitlePhase::Finished) return;
    phaseTime_ += dt;
    switch (phase_) {
        case TitlePhase::Crawl:
            crawlOffset_ += crawlSpeed * dt;
            if (crawlOffset_ >= CrawlLength) {
                ++loops_;
                // Subtracting the length instead of zeroing the offset keeps the overshoot, so the
                // scroll does not hitch at the wrap: 100.05 of 100 goes on from 0.05.
                crawlOffset_ -= CrawlLength;
            }
            break;
        case TitlePhase::Fade:
            if (phaseTime_ >= fadeSeconds) Enter(TitlePhase::Crawl);
            break;
        case TitlePhase::Title:
            if (idleAdvanceSeconds > 0 && phaseTime_ >= idleAdvanceSeconds) Enter(TitlePhase::Fade);
            break;
        case TitlePhase::Finished: break;
    }
}

Engine::Rect TitleSequence::FitRect(const Engine::Rect& screen, float aspect) {
    if (aspect <= 0 || screen.width <= 0 || screen.height <= 0) return screen;
    // The limiting side is kept whole and the other follows from the aspect. On 1920 by 1080,
    // aspect 4/3 would need a height of 1440, so the result is 1440 by 1080 with x at 240; aspect
    // 2 gives 1920 by 960 with y at 60.
    const float height = std::min(screen.height, screen.width / aspect);
    const float width = screen.height <= screen.width / aspect ? screen.height * aspect : screen.width;
    return {screen.x + (screen.width - width) * 0.5f, screen.y + (screen.height - height) * 0.5f, width, height};
}

}  // namespace Tessaron::Core
