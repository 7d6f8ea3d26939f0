/*
 * Works out where the view of a wrapping arena should be centred and how large it should be. Step
 * turns ship positions into a wanted centre and size, picks one of four zoom levels, springs
 * toward both and then corrects the result so that ships stay in view. Routes, whole-axis flags,
 * level and velocities carry over from step to step, and most thresholds depend on the previous
 * state to stop flicker. Sizes are half heights, so widths are divided by the aspect before they
 * are compared.
 */
#include "Match/ArenaFraming.h"

#include <algorithm>
#include <cmath>

namespace Tessaron::Core {

using Engine::Vec2;

// Brings a difference into the range from -halfExtent to halfExtent. With a half extent of 100,
// 150 becomes 250 after the shift, 50 after the remainder and -50 at the end. Without a positive
// extent there is no wrap and the value passes through.
float ArenaFraming::WrapDelta(float delta, float halfExtent) {
    if (!(halfExtent > 0.0f)) return delta;
    const float a = 2.0f * halfExtent;
    const float shifted = delta + halfExtent;
    // Float rounding can land the remainder a hair outside [0, a]; the clamp keeps the result
    // inside the arena.
    const float b = std::clamp(shifted - a * std::floor(shifted / a), 0.0f, a);
    return b - halfExtent;
}

Vec2 ArenaFraming::WrapDelta(Vec2 delta, Vec2 half) { return Vec2(WrapDelta(delta.x, half.x), WrapDelta(delta.y, half.y)); }

// Here t is the size at which the view spans the arena's width. With half extents 100 by 50 and
// aspect 1, t is 100: fitArena takes 50, so the view stays inside the arena, while otherwise the
// size is t capped by largestSize, but at least 50.
float ArenaFraming::FullSize(Vec2 half, float aspect) const {
    const float t = half.x / std::max(aspect, 0.01f);
    return fitArena ? std::min(half.y, t) : std::max(half.y, std::min(largestSize, t));
}

// Every level is capped by the full size. With fitArena, level 2 lies halfway between middle and
// full: 24 and 50 give 37.
float ArenaFraming::LevelSize(int level, Vec2 half, float aspect) const {
    const float full = FullSize(half, aspect);
    switch (level) {
        case 0: return std::min(minSize, full);
        case 1: return std::min(midSize, full);
        case 2: return fitArena ? std::min(midSize + (full - midSize) * 0.5f, full) : std::min(half.y, full);
        default: return full;
    }
}

// Picks the first level that is large enough. The small slack absorbs rounding, and level 3 is the
// answer even when the need is greater than it can show.
int ArenaFraming::LevelFor(float needed, Vec2 half, float aspect) const {
    for (int level = 0; level < 3; ++level)
        if (LevelSize(level, half, aspect) >= needed - 0.001f) return level;
    return 3;
}

// Switches on late and off later still. With half extent 100, guard 10 and release 5, it starts
// above 90 and holds until the separation falls to 85.
bool ArenaFraming::NearTie(bool was, float separation, float halfExtent, float guard, float release) {
    return separation > halfExtent - guard - (was ? release : 0.0f);
}

// Keeps following the same way round the arena while both ways are about equally long. In an arena
// 200 wide, a held 95 that grows to 102 has a shortest way of -98; the lengths differ by only 4,
// so with a margin of 20 the result is 102 and the centre does not jump across. Once the
// difference exceeds the margin, the shortest way wins.
float ArenaFraming::HoldRoute(float shortest, float held, bool hasHeld, float arenaSize, float margin) {
    if (!hasHeld) return shortest;
    const float other = shortest > 0.0f ? shortest - arenaSize : shortest + arenaSize;
    if (std::fabs(other) - std::fabs(shortest) > margin) return shortest;
    return std::fabs(other - held) < std::fabs(shortest - held) ? other : shortest;
}

// Measures from the planet at 0 both ways round the arena. With half extent 100, centre 100 and
// reach 10, a view half of 95 touches both images, as 100 is below 105 on each side.
bool ArenaFraming::ShowsPlanetTwice(float centre, float viewHalf, float halfExtent, float reach) {
    const float d = std::fabs(WrapDelta(centre, halfExtent));
    return d < viewHalf + reach && 2.0f * halfExtent - d < viewHalf + reach;
}

// The smallest size that shows each ship with shipMargin to spare. An axis never needs more than
// its half extent, as that already covers the whole arena, and the total is capped at the full
// size.
float ArenaFraming::SizeToSee(int count, Vec2 a, Vec2 b, Vec2 centre, Vec2 half, float aspect) const {
    if (count < 1) return 0.0f;
    const float asp = std::max(aspect, 0.01f);
    auto needFor = [&](Vec2 ship) {
        const Vec2 o = WrapDelta(ship - centre, half);
        return std::max(std::min(half.x, shipMargin + std::fabs(o.x)) / asp, std::min(half.y, shipMargin + std::fabs(o.y)));
    };
    float need = needFor(a);
    if (count != 1) need = std::max(need, needFor(b));
    return std::min(need, FullSize(half, aspect));
}

// A damped spring whose polynomial stands in for an exponential decay, so a long frame stays
// stable. The caller must keep velocity between calls. If the step would cross the target, it
// lands there and the velocity is cleared.
float ArenaFraming::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    const float omega = 2.0f / std::max(smoothTime, 0.0001f);
    const float x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float result = target + (change + temp) * e;
    const bool passed = target > current ? result > target : result <= target;
    if (passed) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

Vec2 ArenaFraming::SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime, float deltaTime) {
    const float omega = 2.0f / std::max(smoothTime, 0.0001f);
    const float x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec2 change = current - target;
    const Vec2 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    Vec2 result = target + (change + temp) * e;
    // Past the target along the way from current to it: stop there.
    const Vec2 toTarget = target - current;
    const Vec2 beyond = result - target;
    // A positive dot product means the result lies beyond the target, and then both axes stop
    // together.
    if (toTarget.x * beyond.x + toTarget.y * beyond.y > 0.0f) {
        result = target;
        velocity = Vec2(0.0f);
    }
    return result;
}

void ArenaFraming::Step(int count, Vec2 a, Vec2 b, Vec2 pairVelocity, Vec2 half, float aspect, float deltaTime) {
    if (count < 1) return;
    const float asp = std::max(aspect, 0.01f);
    const float t = half.x / asp;
    const float full = FullSize(half, aspect);
    // The slack lets an axis count as coverable when rounding leaves the full size a hair short.
    const float w = full + 0.001f;
    const bool canWholeX = t <= w;
    const bool canWholeY = half.y <= w;
    const bool snapping = snapNext_ || !started_;
    const bool pair = count >= 2;

    Vec2 route(0.0f);
    Vec2 c;
    float need = 0.0f, zoomNeed = 0.0f;
    if (!pair) {
        // Dropping the held route and locks makes a later pair start afresh from its shortest way.
        hasHeld_ = false;
        wholeWidth_ = wholeHeight_ = false;
        planetLockX_ = planetLockY_ = false;
        c = a + pairVelocity * followTime;
        // A lone ship needs only the closest level.
        need = zoomNeed = std::min(minSize, full);
    } else {
        const Vec2 shortest = WrapDelta(b - a, half);
        if (snapping) {
            // At a snap the way that crosses no edge is the one held.
            heldDelta_ = b - a;
            hasHeld_ = true;
            wholeWidth_ = wholeHeight_ = false;
            planetLockX_ = planetLockY_ = false;
        }
        if (hasHeld_) {
            route.x = HoldRoute(shortest.x, heldDelta_.x, true, 2.0f * half.x, routeMargin);
            route.y = HoldRoute(shortest.y, heldDelta_.y, true, 2.0f * half.y, routeMargin);
        } else {
            route = shortest;
        }
        heldDelta_ = route;
        hasHeld_ = true;

        // Ties are judged on the shortest separation: near half an arena either way would do,
        // so the view takes the whole axis rather than choosing.
        bool wide = canWholeX && NearTie(wholeWidth_ && !planetLockX_, std::fabs(shortest.x), half.x, tieGuardX, tieRelease);
        // The release slack applies only if the axis was whole because of a tie. An axis held for
        // the planet has its own release below.
        bool tall = canWholeY && NearTie(wholeHeight_ && !planetLockY_, std::fabs(shortest.y), half.y, tieGuardY, tieRelease);

        // The centre is the middle of the chosen route, moved ahead by the mean velocity to make
        // up for the spring's lag.
        c = a + route * 0.5f + pairVelocity * followTime;
        const float dX = std::fabs(WrapDelta(c.x, half.x));
        const float dY = std::fabs(WrapDelta(c.y, half.y));

        auto needNow = [&] {
            // Half the route plus padding: 60 apart with padding 10 and aspect 2 needs 40 / 2 =
            // 20.
            const float needX = wide ? t : (std::fabs(route.x) * 0.5f + padding) / asp;
            const float needY = tall ? half.y : std::fabs(route.y) * 0.5f + padding;
            return std::max(needX, needY);
        };
        need = needNow();
        bool lockX = false, lockY = false;
        // A pass that widens one axis can raise the level and so show the planet twice on the
        // other; two passes settle it.
        for (int pass = 0; pass < 2; ++pass) {
            // The planet test uses the size of the level that would be chosen, which can show more
            // than the bare need.
            const float m = LevelSize(LevelFor(need, half, aspect), half, aspect);
            // An axis locked in the previous step gets extra reach, so the lock does not flicker
            // at its limit.
            const float rx = planetReach + (planetLockX_ ? planetRelease : 0.0f);
            const float ry = planetReach + (planetLockY_ ? planetRelease : 0.0f);
            const bool hitX = !fitArena && canWholeX && !wide && 2.0f * half.x - dX < asp * m + rx && dX < asp * m + rx;
            const bool hitY = !fitArena && canWholeY && !tall && 2.0f * half.y - dY < m + ry && dY < m + ry;
            if (!hitX && !hitY) break;
            wide = wide || hitX;
            tall = tall || hitY;
            lockX = lockX || hitX;
            lockY = lockY || hitY;
            // A whole axis can need more room, and the second pass must see that.
            need = needNow();
        }
        wholeWidth_ = wide;
        wholeHeight_ = tall;
        planetLockX_ = lockX;
        planetLockY_ = lockY;
        // An axis shown whole is centred on the arena, as there is nothing to follow along it.
        if (wide) c.x = 0.0f;
        if (tall) c.y = 0.0f;
        // The extra margin makes zooming in stricter than zooming out, so a pair hovering at a
        // limit does not switch back and forth.
        zoomNeed = std::max(wide ? t : (std::fabs(route.x) * 0.5f + padding + zoomInMargin) / asp,
                            tall ? half.y : std::fabs(route.y) * 0.5f + padding + zoomInMargin);
    }

    const int needLevel = LevelFor(need, half, aspect);
    if (snapping) {
        level_ = needLevel;
        zoomInWait_ = 0.0f;
    } else if (needLevel > level_) {
        level_ = needLevel;
        zoomInWait_ = 0.0f;
        ++levelChanges_;
    } else {
        const int inLevel = LevelFor(zoomNeed, half, aspect);
        if (inLevel < level_) {
            // The need for a smaller level must last for zoomInDelay without a break; one step
            // that needs the current level starts the wait again. The change may then skip levels.
            zoomInWait_ += deltaTime;
            if (zoomInWait_ >= zoomInDelay) {
                level_ = inLevel;
                zoomInWait_ = 0.0f;
                ++levelChanges_;
            }
        } else {
            zoomInWait_ = 0.0f;
        }
    }
    const float targetSize = LevelSize(level_, half, aspect);

    // While a larger level waits to zoom in, a view off centre could show the planet twice.
    if (pair && !fitArena && level_ > needLevel) {
        if (canWholeX && c.x != 0.0f && ShowsPlanetTwice(c.x, asp * targetSize, half.x, planetReach)) c.x = 0.0f;
        if (canWholeY && c.y != 0.0f && ShowsPlanetTwice(c.y, targetSize, half.y, planetReach)) c.y = 0.0f;
    }

    if (snapping) {
        started_ = true;
        snapNext_ = false;
        // A snap places everything in one go with the velocities cleared, and the size is raised
        // if the chosen level would leave a ship outside.
        const Vec2 centre = WrapDelta(c, half);
        target_ = position_ = centre;
        velocity_ = Vec2(0.0f);
        sizeVelocity_ = 0.0f;
        size_ = std::max(targetSize, SizeToSee(count, a, b, centre, half, aspect));
        return;
    }

    // The target moves to c the short way, so it never jumps by an arena width.
    target_ += WrapDelta(c - target_, half);
    // With no time passing the springs rest, but the corrections below still run.
    if (deltaTime > 0.0f) {
        position_ = SmoothDamp(position_, target_, velocity_, followTime, deltaTime);
        size_ = SmoothDamp(size_, targetSize, sizeVelocity_, targetSize > size_ ? zoomOutTime : zoomInTime, deltaTime);
        // The full size can shrink under the view when the aspect or the touch setting changes.
        // Dropping the outward velocity keeps the spring from pushing against the cap.
        if (size_ > full) {
            size_ = full;
            if (sizeVelocity_ > 0.0f) sizeVelocity_ = 0.0f;
        }
    }

    // Keep the pair's midpoint within reach of the view's edge on an axis it cannot cover whole.
    if (!canWholeX) {
        const float mid = a.x + route.x * 0.5f;
        // How far the centre may stray from the pair's midpoint. With a half width of 50, margin 5
        // and a route of 60 it is 50 - 5 - 30 = 15; a pair too wide for the view gives 0, which
        // pins the centre to the midpoint.
        const float limit = std::max(0.0f, asp * full - shipMargin - std::fabs(route.x) * 0.5f);
        const float o = WrapDelta(position_.x - mid, half.x);
        if (o > limit) position_.x -= o - limit;
        else if (o < -limit) position_.x += -limit - o;
    }
    if (!canWholeY) {
        const float mid = a.y + route.y * 0.5f;
        const float limit = std::max(0.0f, full - shipMargin - std::fabs(route.y) * 0.5f);
        const float o = WrapDelta(position_.y - mid, half.y);
        if (o > limit) position_.y -= o - limit;
        else if (o < -limit) position_.y += -limit - o;
    }

    // A ship is never left outside the view to wait for the spring.
    const float see = SizeToSee(count, a, b, position_, half, aspect);
    // Runs after the centre is final, because the needed size depends on it. The inward velocity
    // is cleared so that the spring does not pull straight back.
    if (see > size_) {
        size_ = see;
        if (sizeVelocity_ < 0.0f) sizeVelocity_ = 0.0f;
    }

    // The 2-unit overrun keeps a view resting on the edge from flipping sides every step. Position
    // and target shift together, so the spring sees no change: with half extent 100, 102.5 becomes
    // -97.5.
    if (position_.x > half.x + 2.0f) {
        position_.x -= 2.0f * half.x;
        target_.x -= 2.0f * half.x;
    } else if (position_.x < -half.x - 2.0f) {
        position_.x += 2.0f * half.x;
        target_.x += 2.0f * half.x;
    }
    if (position_.y > half.y + 2.0f) {
        position_.y -= 2.0f * half.y;
        target_.y -= 2.0f * half.y;
    } else if (position_.y < -half.y - 2.0f) {
        position_.y += 2.0f * half.y;
        target_.y += 2.0f * half.y;
    }
}

}  // namespace Tessaron::Core
