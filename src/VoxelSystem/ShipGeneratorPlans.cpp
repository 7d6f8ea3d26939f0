// Plan rolls of the ship generator. Every draw here is part of a design's identity: the
// same seed must give the same ship on every machine and in every version that keeps the
// seed's meaning, so the draws happen in a fixed order, and a draw that a branch skips is
// skipped on purpose (Range with equal ends and short-circuited chances draw nothing).
#include <algorithm>
#include <cstdlib>

#include "VoxelSystem/ShipGenerator.h"

namespace Tessaron::VoxelSystem {

using Engine::SeededRandom;

namespace {

// Row 0 is the stern and the last row the nose. A half width w spans -w to w, so 1 is three cells
// and 0 a single column. The clamp comes before the cast, since a negative length would turn into
// a huge size_t.
std::vector<int> Body(int length, int half) { return std::vector<int>(static_cast<size_t>(std::max(0, length)), half); }

// Adds `by` to `count` rows starting at `from`, clipped to the hull, with widths held at 0 or
// more. Clipping the start does not move the end: from -1 with count 3 changes rows 0 and 1.
void Reshape(std::vector<int>& widths, int from, int count, int by) {
    const int length = static_cast<int>(widths.size());
    for (int i = std::max(0, from); i < from + count && i < length; ++i)
        widths[static_cast<size_t>(i)] = std::max(0, widths[static_cast<size_t>(i)] + by);
}

// The nose row loses `rows`, the next one rows - 1 and so on; row 0 is never touched.
void TaperNose(std::vector<int>& widths, int rows) {
    const int length = static_cast<int>(widths.size());
    for (int i = 0; i < rows && i < length - 1; ++i) {
        int& w = widths[static_cast<size_t>(length - 1 - i)];
        w = std::max(0, w + i - rows);
    }
}

// The crew row is never below FirstCrewRow nor on the nose row, and the hull is wide enough
// round it for side crew to be enclosed.
void FitHullAroundCrew(ShipGenerator::Plan& plan) {
    auto& w = plan.halfWidths;
    const int length = plan.Length();
    // Runs once rows and crew are rolled and draws nothing itself, so it leaves the random
    // sequence alone. Row 1 keeps half width 1 at least, the same floor Width applies to wildcard
    // hulls.
    if (length > 1) w[1] = std::max(w[1], 1);
    plan.crewY = plan.crewY < ShipGenerator::FirstCrewRow ? ShipGenerator::FirstCrewRow
                                                           : std::min(plan.crewY, length - 2);
    // With sideCrewX = 2 the crew row needs half width 3, one cell beyond the crew, and the rows
    // above and below need 2 to cover it. Widths only grow here.
    for (int row = plan.crewY - 1; row <= plan.crewY + 1; ++row) {
        if (row < 0 || row >= length) continue;
        w[static_cast<size_t>(row)] =
            std::max(w[static_cast<size_t>(row)], plan.sideCrewX + (row == plan.crewY ? 1 : 0));
    }
}

int N(SeededRandom& r, int n) { return r.Next(n); }
// The upper end is excluded: N(r, 5, 9) gives 5 to 8. Range is the variant with both ends
// included.
int N(SeededRandom& r, int a, int b) { return r.Next(a, b); }
// Gives 0 to 99, so P(r) < 30 holds for 30 rolls in 100.
int P(SeededRandom& r) { return r.Next(100); }

void SideThrusters(ShipGenerator::Plan& p, int x, int d) {
    p.sideThrusterX = x;
    p.sideThrusterDepth = d;
}
void SideWeapons(ShipGenerator::Plan& p, int x, int d) {
    p.sideWeaponX = x;
    p.sideWeaponDepth = d;
}

void RollDart(ShipGenerator::Plan& p, SeededRandom& r, int shrink) {
    const int length = std::max(5, N(r, 5, 9) - shrink);
    p.halfWidths = Body(length, 1);
    if (P(r) >= 30) p.halfWidths[static_cast<size_t>(length - 1)] = 0;  // pointed nose
    if (shrink <= 1) {
        const int q = N(r, 4);
        if (q == 3) Reshape(p.halfWidths, 0, std::max(2, length / 2), 1);
        else if (q == 2) Reshape(p.halfWidths, 1, N(r, 1, 3), 1);
        else if (q == 1) Reshape(p.halfWidths, 0, 2, 1);
    }
    p.centreCrew = true;
    // The crew may sit on rows 3 to length - 2. At length 5 that is row 3 alone, so no number is
    // drawn; at 8 the draw gives 3 to 6.
    p.crewY = length - 2 >= 4 ? N(r, 3, length - 1) : 3;
    int t;
    if (shrink != 0) {
        p.centreWeaponDepth = 1;
        t = shrink <= 2 ? 3 : 2;
    } else if (P(r) < 25) {
        SideWeapons(p, 1, 1);
        t = 2;
    } else {
        p.centreWeaponDepth = 1;
        t = 3;
    }
    if (P(r) >= 55) {
        SideThrusters(p, 1, 1);
        // Side thrusters cost two cells of centre depth: 3 becomes 1, and 2 becomes 0, which
        // leaves only the sides.
        t -= 2;
    }
    p.centreThrusterDepth = t;
    p.thrusterInset = N(r, 2);
}

void RollLance(ShipGenerator::Plan& p, SeededRandom& r, int shrink) {
    const int length = std::max(8, N(r, 9, 16) - shrink);
    p.halfWidths = Body(length, 1);
    if (P(r) < 50) p.halfWidths[static_cast<size_t>(length - 1)] = 0;
    const int a = P(r);
    if (a < 40) Reshape(p.halfWidths, 0, N(r, 2, 4), 1);  // wider stern
    // The widened stern has half width 2, so sx puts side thrusters on its edge column; otherwise
    // the edge is 1.
    const int sx = a < 40 ? 2 : 1;
    if (length >= 10) {
        if (P(r) < 35) {
            // Drawn into locals because C++ leaves the order of argument evaluation open, so two
            // draws inside one call could swap between compilers. At length 10, `from` is 3 to 5
            // and the bulge ends at row 7 at most, clear of the last two rows.
            const int from = N(r, 3, length - 4);
            const int count = N(r, 2, 4);
            Reshape(p.halfWidths, from, count, 1);
        }
        p.crewY = N(r, 3, length - 2);
    } else {
        p.crewY = length - 3 >= 4 ? N(r, 3, length - 2) : 3;
    }
    p.centreCrew = true;
    if (shrink < 4) {
        p.centreWeaponDepth = N(r, 2, 5);
        if (shrink == 3) {
            SideThrusters(p, sx, 2);
        } else {
            if (shrink == 0 && P(r) < 25) SideWeapons(p, 1, 1);
            // 60 rolls in 100 give side thrusters only, 25 a centre stack only, and 15 both, with
            // shorter stacks of 1 or 2.
            const int d = P(r);
            if (d < 60) {
                SideThrusters(p, sx, N(r, 2, 4));
            } else if (d < 85) {
                p.centreThrusterDepth = N(r, 2, 5);
            } else {
                p.centreThrusterDepth = N(r, 1, 3);
                SideThrusters(p, sx, N(r, 1, 3));
            }
        }
    } else {
        p.centreWeaponDepth = 2;
        SideThrusters(p, sx, 2);
    }
    p.thrusterInset = N(r, 3);
}

void RollBarge(ShipGenerator::Plan& p, SeededRandom& r, int shrink) {
    const int length = std::max(5, N(r, 6, 10) - shrink);
    const int half = shrink <= 1 ? N(r, 2, 4) : 2;
    p.halfWidths = Body(length, half);
    p.halfWidths[static_cast<size_t>(length - 1)] = half - 1;
    if (P(r) < 40) p.halfWidths[0] = half - 1;
    if (shrink == 0 && length >= 7) {
        if (P(r) < 30) Reshape(p.halfWidths, length - 3, 2, 1);
        p.crewY = N(r, 3, length - 1);
    } else {
        p.crewY = length - 2 >= 4 ? N(r, 3, length - 1) : 3;
    }
    p.centreCrew = true;
    if (shrink >= 5) p.centreWeaponDepth = 4;
    else if (shrink >= 1) p.centreWeaponDepth = N(r, 4, 6);
    else p.centreWeaponDepth = P(r) < 15 ? 6 : N(r, 4, 6);
    p.weaponInset = N(r, 3);
    // One roll settles two choices: below 45 a centre stack, otherwise side thrusters, joined by a
    // centre thruster from 80 up when shrink is 0.
    const int c = P(r);
    if (c < 45) {
        p.centreThrusterDepth = N(r, 1, 3);
    } else {
        SideThrusters(p, half >= 2 ? N(r, 1, half + 1) : 1, 1);
        if (shrink == 0 && c >= 80) p.centreThrusterDepth = 1;
    }
    p.thrusterInset = N(r, 2);
}

// A diamond of rows round a widest row.
void RollManta(ShipGenerator::Plan& p, SeededRandom& r, int shrink) {
    const int length = shrink <= 1 ? N(r, 5, 8) : 5;
    const int peak = std::max(std::max(4, N(r, 4, 8) - shrink / 2), (length + 5) / 2);
    const int a = length - 2 >= 2 ? N(r, 1, length - 1) : 1;  // the widest row
    const int b = N(r, 1, 3);                                 // slope toward the nose
    const int c = N(r, 0, 3);                                 // slope toward the stern
    p.halfWidths = Body(length, 0);
    // With length 6, peak 6, a = 2, b = 2 and c = 1 the rows become 4, 5, 6, 4, 2, 1; the last
    // would be 0 without the floor. A c of 0 keeps the whole stern at peak width.
    for (int i = 0; i < length; ++i)
        p.halfWidths[static_cast<size_t>(i)] = i <= a ? std::max(1, peak - c * (a - i)) : std::max(1, peak - b * (i - a));
    p.centreCrew = true;
    p.crewY = length - 2 > 3 ? N(r, 3, length - 1) : 3;
    p.sideWeaponX = peak - 1 > 2 ? N(r, 2, peak) : 2;
    if (shrink <= 1) {
        p.sideWeaponDepth = N(r, 1, 3);
        if (shrink == 0 && P(r) < 30) {
            // One free column stays between the two weapons: a side weapon at 5 gives 1 to 3, and
            // at 3 gives 1 without a draw. At 2 there is no such column inside, so the outer
            // weapon goes to 4.
            p.outerWeaponX = p.sideWeaponX <= 2 ? p.sideWeaponX + 2 : ShipGenerator::Range(r, 1, p.sideWeaponX - 2);
            p.outerWeaponDepth = 1;
        }
        // h is drawn before the thruster depth but used after it. The depth is drawn even when h
        // is 80 or more and replaces it with 2; skipping that draw would shift those that follow.
        const int h = P(r);
        SideThrusters(p, peak, N(r, 2, 4));
        if (h >= 55 && h < 80) p.sideThrusterX = N(r, 1, 3);
        if (h >= 80) {
            p.sideThrusterDepth = 2;
            p.outerThrusterX = N(r, 1, 3);
            p.outerThrusterDepth = 1;
        }
    } else {
        p.sideWeaponDepth = 1;
        SideThrusters(p, peak, 2);
    }
    p.thrusterInset = 1;
}

void RollBastion(ShipGenerator::Plan& p, SeededRandom& r, int shrink) {
    const int length = std::max(7, N(r, 8, 12) - shrink / 2);
    const int half = shrink <= 2 ? N(r, 3, 6) : 3;
    p.halfWidths = Body(length, half);
    p.halfWidths.front() = half - 1;
    p.halfWidths.back() = half - 1;
    if (P(r) < 30) TaperNose(p.halfWidths, 2);
    bool extraOptions = false;
    if (shrink < 4) {
        if (P(r) < 30) {
            const int from = length - 4 >= 3 ? N(r, 2, length - 3) : 2;
            const int count = N(r, 2, 4);
            Reshape(p.halfWidths, from, count, 1);
        }
        p.sideCrewX = 2;
        if (shrink == 0) {
            p.centreCrew = N(r, 3) == 0;
            // The outer weapon and centre thruster below test this flag before calling P, so a
            // shrunk hull uses up no number for them.
            extraOptions = true;
        } else {
            p.centreCrew = false;
        }
    } else {
        p.sideCrewX = 2;
        p.centreCrew = false;
    }
    p.crewY = length - 3 >= 4 ? N(r, 3, length - 2) : 3;
    p.centreWeaponDepth = shrink <= 3 ? N(r, 2, 4) : 2;
    p.sideWeaponX = half > 2 ? N(r, 2, half + 1) : 2;
    p.sideWeaponDepth = shrink < 2 ? N(r, 1, 3) : 1;
    if (extraOptions && P(r) < 35) {
        p.outerWeaponX = p.sideWeaponX > 2 ? p.sideWeaponX - 1 : p.sideWeaponX + 1;
        p.outerWeaponDepth = 1;
    }
    // x is at most half - 1, the half width given to the stern row above, so the thruster column
    // lies within that row.
    p.sideThrusterX = half - 1 >= 2 ? N(r, 1, half) : 1;
    p.sideThrusterDepth = shrink <= 3 ? N(r, 2, 4) : 2;
    if (extraOptions && P(r) < 30) p.centreThrusterDepth = N(r, 1, 3);
    p.thrusterInset = N(r, 0, 3);
}

}  // namespace

int ShipGenerator::Plan::Width(int row, int side) const {
    if (row < 0 || row >= Length()) return -1;  // no cells: GrowHull spans -(-1)..-1, i.e. nothing
    const int base = halfWidths[static_cast<size_t>(row)];
    if (!wildcard) return base;
    // Extras can be -1, so the minimum set by FitHullAroundCrew is worked out again per side. On
    // the crew row with sideCrewX = 2, a base of 3 and an extra of -1 give 2, which is raised to
    // 3. Away from the crew the floor is 0, or 1 on row 1, which keeps -1 for rows outside the
    // hull.
    int crewSpan = std::abs(row - crewY) > 1 ? 0 : sideCrewX + (row == crewY ? 1 : 0);
    if (row == 1 || (row == crewY && centreCrew)) crewSpan = std::max(crewSpan, 1);
    const auto& extra = side < 0 ? leftExtra : rightExtra;
    const int add = static_cast<size_t>(row) < extra.size() ? extra[static_cast<size_t>(row)] : 0;
    return std::max(crewSpan, base + add);
}

// Both ends are included, hence max + 1. Equal or reversed ends return min and leave the random
// state as it was.
int ShipGenerator::Range(SeededRandom& random, int min, int max) { return min < max ? random.Next(min, max + 1) : min; }

// Draws one number even for 0 or 100 percent; a caller that wants no draw must test its own
// condition first.
bool ShipGenerator::Chance(SeededRandom& random, int percent) { return random.Next(100) < percent; }

ShipGenerator::Plan ShipGenerator::RollPlan(ShipArchetype archetype, SeededRandom& random, int shrink) {
    Plan plan;
    switch (archetype) {
        case ShipArchetype::Dart: RollDart(plan, random, shrink); break;
        case ShipArchetype::Lance: RollLance(plan, random, shrink); break;
        case ShipArchetype::Barge: RollBarge(plan, random, shrink); break;
        case ShipArchetype::Manta: RollManta(plan, random, shrink); break;
        default: RollBastion(plan, random, shrink); break;
    }
    FitHullAroundCrew(plan);
    return plan;
}

ShipGenerator::Plan ShipGenerator::RollCompactPlan(ShipArchetype archetype, SeededRandom& r, int level) {
    Plan p;
    p.centreCrew = true;
    int length = 0;
    switch (archetype) {
        case ShipArchetype::Lance: {
            length = std::max(6, N(r, 7, 10) - level / 2);
            p.halfWidths = Body(length, 1);
            if (level <= 2 && P(r) < 35) Reshape(p.halfWidths, 0, N(r, 1, 3), 1);
            p.centreWeaponDepth = level <= 6 ? 2 : 1;
            if (P(r) >= 50) p.centreThrusterDepth = 2;
            else SideThrusters(p, 1, 1);
            break;
        }
        case ShipArchetype::Barge: {
            length = std::max(5, N(r, 6, 9) - level / 3);
            int half = 1;
            if (level <= 1) half = P(r) < 50 ? 2 : 1;
            p.halfWidths = Body(length, half);
            p.centreWeaponDepth = level <= 3 ? 3 : 2;
            if (P(r) >= 50) {
                p.centreWeaponDepth = std::max(1, p.centreWeaponDepth - 1);
                SideThrusters(p, 1, 1);
            } else {
                p.centreThrusterDepth = 1;
            }
            break;
        }
        case ShipArchetype::Manta: {
            const int a = N(r, 1, 4);
            const int b = level <= 1 ? 2 : 1;
            length = 5;
            p.halfWidths = Body(length, 0);
            // The division rounds down, so the rows next to the widest keep its width: a = 2 and b
            // = 2 give 1, 2, 2, 2, 1.
            for (int i = 0; i < length; ++i) p.halfWidths[static_cast<size_t>(i)] = std::max(1, b - std::abs(i - a) / 2);
            SideWeapons(p, b, 1);
            if (P(r) < 60) SideThrusters(p, b, 1);
            else p.centreThrusterDepth = 2;
            break;
        }
        case ShipArchetype::Bastion: {
            length = N(r, 5, 7);
            p.halfWidths = Body(length, level <= 0 ? 2 : 1);
            if (level <= 0) TaperNose(p.halfWidths, 1);
            if (P(r) >= 50) {
                p.centreWeaponDepth = 2;
                SideThrusters(p, 1, 1);
            } else {
                SideWeapons(p, 1, 1);
                p.centreThrusterDepth = 2;
            }
            break;
        }
        default: {  // Dart, and any value outside the enumeration
            length = std::max(5, N(r, 5, 8) - level / 2);
            p.halfWidths = Body(length, 1);
            p.centreWeaponDepth = 1;
            if (P(r) >= 55) {
                SideThrusters(p, 1, 1);
                p.centreThrusterDepth = 1;
            } else {
                p.centreThrusterDepth = 3;
            }
            break;
        }
    }
    for (int i = 0; i < length; ++i) {
        // Each row takes exactly one draw, whatever comes of it. Up to level 3, 22 rolls in 100
        // widen the row and 18 narrow it; above that none widen and 40 narrow. Only widths of 2 or
        // more are narrowed, so this loop brings no row down to 0.
        const int roll = P(r);
        int& w = p.halfWidths[static_cast<size_t>(i)];
        if (level <= 3 && roll < 22) w += 1;
        else if (roll < 40 && w >= 2) w -= 1;
    }
    if (P(r) < 40) p.halfWidths[static_cast<size_t>(length - 1)] = 0;
    p.crewY = length - 2 >= 4 ? N(r, 3, length - 1) : 3;
    p.thrusterInset = N(r, 3);
    p.weaponInset = N(r, 3);
    FitHullAroundCrew(p);
    return p;
}

void ShipGenerator::RollWildcard(Plan& plan, SeededRandom& r, int shrink) {
    // Needs a plan whose rows are already rolled, as the extras are sized from its length.
    // halfWidths stay unchanged; Width adds the extras for each side.
    const int length = plan.Length();
    plan.wildcard = true;
    plan.leftExtra.assign(static_cast<size_t>(length), 0);
    plan.rightExtra.assign(static_cast<size_t>(length), 0);
    // m is an excluded end, so extras run from -1 to 2, then -1 to 1, then -1 to 0 as shrink
    // rises.
    const int m = shrink < 3 ? 3 : (shrink <= 5 ? 2 : 1);
    for (int i = 0; i < length; ++i) {
        plan.leftExtra[static_cast<size_t>(i)] = N(r, -1, m);
        plan.rightExtra[static_cast<size_t>(i)] = N(r, -1, m);
    }
    if (shrink <= 2 && length >= 3) {  // one bulge
        auto& side = N(r, 2) == 0 ? plan.leftExtra : plan.rightExtra;
        // idx stops at length - 2 so that idx + 1 is still a row. k replaces the extra at idx,
        // while the neighbour is only ever raised: with k = 3 an extra of -1 becomes 2.
        const int idx = length - 2 >= 1 ? N(r, 0, length - 1) : 0;
        const int k = N(r, 2, 4);
        side[static_cast<size_t>(idx)] = k;
        side[static_cast<size_t>(idx + 1)] = std::max(side[static_cast<size_t>(idx + 1)], k - 1);
    }
}

}  // namespace Tessaron::VoxelSystem
