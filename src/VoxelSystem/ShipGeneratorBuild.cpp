// Building a rolled plan into a design, and trimming surplus hull afterwards. Cells are
// always visited in the design's own cell order (the order they were first added), and the
// energy placement draws one number per candidate in that order: visiting them any other way
// would give a different ship from the same seed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/VoxelValidator.h"

namespace Tessaron::VoxelSystem {

using Engine::SeededRandom;

namespace {

constexpr std::array<Vec2i, 4> Neighbours{Vec2i{1, 0}, Vec2i{-1, 0}, Vec2i{0, 1}, Vec2i{0, -1}};

bool TryFindColumnEnd(const ShipBlueprint& bp, int x, int direction, int& end) {
    bool found = false;
    end = 0;
    for (const auto& [cell, type] : bp) {
        if (cell.x != x) continue;
        if (!found) end = cell.y;
        else end = direction > 0 ? std::max(end, cell.y) : std::min(end, cell.y);
        found = true;
    }
    return found;
}

bool HasStack(const ShipBlueprint& bp, int x, VoxelType type) {
    for (const auto& [cell, t] : bp)
        if (cell.x == x && t == type) return true;
    return false;
}

bool SealsCrew(const ShipBlueprint& bp, Vec2i cell) {
    for (Vec2i d : Neighbours)
        if (bp.TypeAt(cell + d) == VoxelType::Crew) return true;
    return false;
}

bool IsInterior(const ShipBlueprint& bp, Vec2i cell) {
    for (Vec2i d : Neighbours)
        if (bp.TypeAt(cell + d) == VoxelType::Empty) return false;
    return true;
}

bool CanHoldCrew(const ShipBlueprint& bp, Vec2i cell) {
    for (Vec2i d : Neighbours) {
        const VoxelType t = bp.TypeAt(cell + d);
        if (t != VoxelType::Shell && t != VoxelType::Crew) return false;
    }
    return true;
}

int64_t Reach(Vec2i offset, int lengthWeight) {
    const int64_t dx = offset.x, dy = offset.y, w = lengthWeight;
    return dx * dx + w * w * dy * dy;
}

std::vector<Vec2i> CellsOf(const ShipBlueprint& bp, VoxelType type) {
    std::vector<Vec2i> out;
    for (const auto& [cell, t] : bp)
        if (t == type) out.push_back(cell);
    return out;
}

void PlaceCoreAndCrew(ShipBlueprint& bp, const ShipGenerator::Plan& plan) {
    bp.Set({0, ShipGenerator::CoreRow}, VoxelType::Core);
    if (plan.centreCrew) bp.Set({0, plan.crewY}, VoxelType::Crew);
    if (plan.sideCrewX > 0) {
        bp.Set({plan.sideCrewX, plan.crewY}, VoxelType::Crew);
        bp.Set({-plan.sideCrewX, plan.crewY}, VoxelType::Crew);
    }
    for (Vec2i crew : CellsOf(bp, VoxelType::Crew))
        for (Vec2i d : Neighbours)
            if (bp.TypeAt(crew + d) == VoxelType::Empty) bp.Set(crew + d, VoxelType::Shell);
}

void GrowHull(ShipBlueprint& bp, const ShipGenerator::Plan& plan) {
    for (int r = 0; r < plan.Length(); ++r)
        for (int x = -plan.Width(r, -1); x <= plan.Width(r, +1); ++x)
            if (bp.TypeAt({x, r}) == VoxelType::Empty) bp.Set({x, r}, VoxelType::Shell);
}

int PlaceThrustersAndWeapons(ShipBlueprint& bp, const ShipGenerator::Plan& p, SeededRandom& random) {
    SeededRandom* lopsided = p.wildcard ? &random : nullptr;
    const VoxelType T = VoxelType::Thruster, W = VoxelType::Weapon;
    int systems = 0;
    systems += ShipGenerator::PlaceStackPair(bp, 0, p.centreThrusterDepth, T, -1, p.thrusterInset, lopsided);
    systems += ShipGenerator::PlaceStackPair(bp, p.sideThrusterX, p.sideThrusterDepth, T, -1, p.thrusterInset, lopsided);
    systems += ShipGenerator::PlaceStackPair(bp, p.outerThrusterX, p.outerThrusterDepth, T, -1, p.thrusterInset, lopsided);
    systems += ShipGenerator::PlaceStackPair(bp, 0, p.centreWeaponDepth, W, +1, p.weaponInset, lopsided);
    systems += ShipGenerator::PlaceStackPair(bp, p.sideWeaponX, p.sideWeaponDepth, W, +1, p.weaponInset, lopsided);
    systems += ShipGenerator::PlaceStackPair(bp, p.outerWeaponX, p.outerWeaponDepth, W, +1, p.weaponInset, lopsided);
    return systems;
}

void AddCrewForEnergy(ShipBlueprint& bp, const ShipGenerator::Plan& plan, int energy) {
    int need = VoxelValidator::RequiredCrew(energy) - bp.CountOf(VoxelType::Crew);
    if (need <= 0) return;
    std::vector<Vec2i> candidates;
    for (const auto& [cell, t] : bp)
        if (t == VoxelType::Shell && (plan.wildcard || cell.x >= 0) && CanHoldCrew(bp, cell)) candidates.push_back(cell);
    const int crewY = plan.crewY;
    std::sort(candidates.begin(), candidates.end(), [crewY](Vec2i a, Vec2i b) {
        const int da = std::abs(a.y - crewY), db = std::abs(b.y - crewY);
        if (da != db) return da < db;
        if (std::abs(a.x) != std::abs(b.x)) return std::abs(a.x) < std::abs(b.x);
        if (a.x != b.x) return a.x < b.x;
        return a.y < b.y;
    });
    for (Vec2i c : candidates) {
        if (need <= 0) break;
        if (bp.TypeAt(c) != VoxelType::Shell || !CanHoldCrew(bp, c)) continue;
        if (plan.wildcard || c.x == 0) {
            bp.Set(c, VoxelType::Crew);
            need -= 1;
            continue;
        }
        const Vec2i m{-c.x, c.y};
        if (bp.TypeAt(m) != VoxelType::Shell || !CanHoldCrew(bp, m)) continue;
        bp.Set(c, VoxelType::Crew);
        bp.Set(m, VoxelType::Crew);
        need -= 2;  // may overshoot by one: crew come in mirrored pairs
    }
}

// Quick tests that a hull removal is certain to fail the design rules, so that the full
// check (which builds a grid) runs only for removals that may pass. They never accept a
// removal on their own: a design still over the credits or the block cap, or one where the
// removal walls in crew or the core or splits the design, is illegal whatever else holds.
class RemovalScreen {
public:
    RemovalScreen(Vec2i min, Vec2i max) : min_(min) {
        const int64_t w = int64_t{max.x} - min.x + 1, h = int64_t{max.y} - min.y + 1;
        if (w > 0 && h > 0 && w <= MaxSide && h <= MaxSide) {
            width_ = static_cast<int>(w);
            height_ = static_cast<int>(h);
        }
    }

    // Whether the split test runs (the design fits the scratch map).
    bool Active() const { return width_ > 0; }

    static bool OverBudget(const ShipBlueprint& bp, const ShipBudget& budget) {
        return bp.Count() > budget.maxVoxels || budget.CostOf(bp) > budget.credits;
    }

    static bool WallsCrewOrCore(const ShipBlueprint& bp, Vec2i cell) {
        for (Vec2i d : Neighbours) {
            const VoxelType t = bp.TypeAt(cell + d);
            if (t == VoxelType::Crew || t == VoxelType::Core) return true;
        }
        return false;
    }

    // False when the design (already without the removed cells) is in more than one piece.
    // Cells outside the starting bounds cannot occur (trimming only removes), but a design
    // too large for the scratch map is simply not screened.
    bool StaysInOnePiece(const ShipBlueprint& bp) {
        if (width_ == 0 || bp.Count() == 0) return true;
        occupied_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
        for (const auto& [cell, t] : bp) {
            const int x = cell.x - min_.x, y = cell.y - min_.y;
            if (x < 0 || y < 0 || x >= width_ || y >= height_) {
                width_ = 0;  // cannot happen while trimming; stop screening rather than guess
                return true;
            }
            occupied_[Index(x, y)] = 1;
        }
        stack_.clear();
        const Vec2i first = bp.Cells().front().first - min_;
        occupied_[Index(first.x, first.y)] = 2;
        stack_.push_back(first);
        int reached = 0;
        while (!stack_.empty()) {
            const Vec2i c = stack_.back();
            stack_.pop_back();
            ++reached;
            for (Vec2i d : Neighbours) {
                const Vec2i n = c + d;
                if (n.x < 0 || n.y < 0 || n.x >= width_ || n.y >= height_) continue;
                uint8_t& o = occupied_[Index(n.x, n.y)];
                if (o == 1) {
                    o = 2;
                    stack_.push_back(n);
                }
            }
        }
        return reached == bp.Count();
    }

private:
    static constexpr int64_t MaxSide = 256;
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x); }

    Vec2i min_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> occupied_;
    std::vector<Vec2i> stack_;
};

// A wildcard whose extras happened to cancel out still has to look lopsided.
void AddOutrigger(ShipBlueprint& bp) {
    Vec2i min, max;
    if (!bp.TryGetBounds(min, max)) return;
    for (int y = min.y; y <= max.y; ++y) {
        if (bp.TypeAt({max.x, y}) != VoxelType::Empty) {
            bp.Set({max.x + 1, y}, VoxelType::Shell);
            return;
        }
    }
}

}  // namespace

int ShipGenerator::PowerNeeded(int systems) { return systems < 0 ? 0 : (systems + 1) / 2; }

bool ShipGenerator::IsMirrorSymmetric(const ShipBlueprint& bp) {
    Vec2i min, max;
    if (!bp.TryGetBounds(min, max)) return true;
    const int sum = min.x + max.x;
    for (const auto& [cell, t] : bp)
        if (bp.TypeAt({sum - cell.x, cell.y}) != t) return false;
    return true;
}

int ShipGenerator::PlaceStack(ShipBlueprint& bp, int x, int depth, VoxelType type, int direction, int inset) {
    int end = 0;
    if (!TryFindColumnEnd(bp, x, direction, end)) return 0;
    // Turn up to `inset` hull cells at the column's end into the stack, but never one that
    // walls in a crew block: the crew would be open to space once the block is shot off.
    const int limit = std::min(inset, depth);
    int converted = 0;
    for (; converted < limit; ++converted) {
        const Vec2i cell{x, end - converted * direction};
        if (bp.TypeAt(cell) != VoxelType::Shell || SealsCrew(bp, cell)) break;
        bp.Set(cell, type);
    }
    for (int k = 1; k <= depth - converted; ++k) bp.Set({x, end + k * direction}, type);
    return depth;
}

int ShipGenerator::PlaceSideStack(ShipBlueprint& bp, int x, int depth, VoxelType type, int direction, int inset) {
    if (x != 0) {
        const int step = x > 0 ? 1 : -1;
        for (int xp = x; xp != 0; xp -= step) {
            int end = 0;
            if (TryFindColumnEnd(bp, xp, direction, end) && !HasStack(bp, xp, type))
                return PlaceStack(bp, xp, depth, type, direction, inset);
        }
    }
    if (HasStack(bp, 0, type)) return 0;
    return PlaceStack(bp, 0, depth, type, direction, inset);
}

int ShipGenerator::PlaceStackPair(ShipBlueprint& bp, int x, int depth, VoxelType type, int direction, int inset,
                                  SeededRandom* lopsided) {
    if (depth <= 0) return 0;
    if (x > 0 && lopsided) {
        const int a = lopsided->Next(2);
        const int extra = lopsided->Next(2);
        const int first = PlaceSideStack(bp, a != 0 ? x : -x, depth + extra, type, direction, inset);
        if (lopsided->Next(3) == 0) return first;
        const int b = std::max(1, x - lopsided->Next(2));
        return first + PlaceSideStack(bp, a != 0 ? -b : b, std::max(1, depth - 1), type, direction, inset);
    }
    if (x > 0) {
        for (int xp = x; xp >= 1; --xp) {
            int end = 0;
            if (TryFindColumnEnd(bp, xp, direction, end) && !HasStack(bp, xp, type)) {
                const int right = PlaceStack(bp, xp, depth, type, direction, inset);
                return right + PlaceStack(bp, -xp, depth, type, direction, inset);
            }
        }
    } else if (x < 0) {
        const int left = PlaceStack(bp, x, depth, type, direction, inset);
        return left + PlaceStack(bp, -x, depth, type, direction, inset);
    }
    if (HasStack(bp, 0, type)) return 0;
    return PlaceStack(bp, 0, depth, type, direction, inset);
}

void ShipGenerator::PlaceEnergy(ShipBlueprint& bp, int needed, float middleRow, SeededRandom& random, bool mirrored) {
    std::vector<EnergySlot> slots;
    for (const auto& [cell, t] : bp) {
        if (t != VoxelType::Shell || SealsCrew(bp, cell) || (mirrored && cell.x < 0)) continue;
        const bool interior = IsInterior(bp, cell);
        const float ax = static_cast<float>(std::abs(cell.x));
        const float dy = std::fabs(static_cast<float>(cell.y) - middleRow);
        const float jitter = static_cast<float>(random.Sample());
        const float score = (ax * 0.5f) + (dy + (interior ? 0.0f : 100.0f)) + jitter * 0.5f;
        slots.push_back({cell, score});
    }
    std::sort(slots.begin(), slots.end(), [](const EnergySlot& a, const EnergySlot& b) {
        if (a.score != b.score) return a.score < b.score;
        if (a.cell.x != b.cell.x) return a.cell.x < b.cell.x;
        return a.cell.y < b.cell.y;
    });
    while (needed > 0 && !slots.empty()) {
        size_t pick = 0;
        if (needed == 1 && mirrored) {
            for (size_t i = 0; i < slots.size(); ++i)
                if (slots[i].cell.x == 0) {
                    pick = i;
                    break;
                }
        }
        const Vec2i cell = slots[pick].cell;
        slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(pick));
        bp.Set(cell, VoxelType::Energy);
        if (mirrored && cell.x != 0) {
            // A lone block still needed with no centre cell left goes in as a pair.
            bp.Set({-cell.x, cell.y}, VoxelType::Energy);
            needed -= 2;
        } else {
            needed -= 1;
        }
    }
}

std::unique_ptr<ShipBlueprint> ShipGenerator::Build(const Plan& plan, SeededRandom& random) {
    auto bp = std::make_unique<ShipBlueprint>();
    PlaceCoreAndCrew(*bp, plan);
    GrowHull(*bp, plan);
    const int systems = PlaceThrustersAndWeapons(*bp, plan, random);
    const int energy = PowerNeeded(systems);
    AddCrewForEnergy(*bp, plan, energy);
    PlaceEnergy(*bp, energy, static_cast<float>(plan.Length()) * 0.5f, random, !plan.wildcard);
    if (plan.wildcard && IsMirrorSymmetric(*bp)) AddOutrigger(*bp);
    return bp;
}

void ShipGenerator::TrimHull(ShipBlueprint& bp, int cap, const ShipBudget& budget, BlueprintReport& report,
                             int lengthWeight, bool keepWings) {
    int shells = bp.CountOf(VoxelType::Shell);
    Vec2i core;
    if (shells <= cap || !bp.TryFind(VoxelType::Core, core)) return;
    const bool symmetric = IsMirrorSymmetric(bp);
    Vec2i min, max;
    bp.TryGetBounds(min, max);
    const int sum = min.x + max.x;
    RemovalScreen screen(min, max);

    // Once a removal has been checked and kept, the design is known to be legal with its
    // core walled in. From a legal design, taking away hull can only break the rules by
    // opening crew or the core to space or by splitting the design (cost, count and span only
    // shrink), and the screen tests exactly those, so further removals need no full check.
    bool knownLegal = false;
    bool reportStale = false;
    bool keptAny = true;
    while (shells > cap && keptAny) {
        keptAny = false;
        std::vector<Vec2i> candidates;
        for (const auto& [cell, t] : bp) {
            if (t != VoxelType::Shell) continue;
            if (symmetric && 2 * cell.x < sum) continue;  // the left half follows its mirror
            if (keepWings && (cell.x <= min.x + 1 || cell.x >= max.x - 1)) continue;
            candidates.push_back(cell);
        }
        std::sort(candidates.begin(), candidates.end(), [&](Vec2i a, Vec2i b) {
            const int64_t ra = Reach(a - core, lengthWeight), rb = Reach(b - core, lengthWeight);
            if (ra != rb) return ra > rb;
            if (a.y != b.y) return a.y < b.y;
            return a.x < b.x;
        });
        for (Vec2i c : candidates) {
            if (shells <= cap) break;
            if (bp.TypeAt(c) != VoxelType::Shell) continue;
            const Vec2i m{sum - c.x, c.y};
            bp.Remove(c);
            const bool pair = symmetric && m != c && bp.TypeAt(m) == VoxelType::Shell;
            if (pair) bp.Remove(m);
            const bool hopeless = RemovalScreen::OverBudget(bp, budget) || RemovalScreen::WallsCrewOrCore(bp, c) ||
                                  (pair && RemovalScreen::WallsCrewOrCore(bp, m)) || !screen.StaysInOnePiece(bp);
            bool keep = false;
            if (!hopeless && knownLegal && screen.Active()) {
                keep = true;
                reportStale = true;
            } else if (!hopeless) {
                BlueprintValidator::Validate(bp, budget, report);
                keep = report.IsLegal() && report.coreProtected;
                reportStale = false;
            }
            if (keep) {
                shells -= pair ? 2 : 1;
                keptAny = true;
                knownLegal = true;
            } else {
                // Put back in the same order as taken; a rejected removal leaves the design
                // as legal (or not) as it was.
                bp.Set(c, VoxelType::Shell);
                if (pair) bp.Set(m, VoxelType::Shell);
            }
        }
    }
    if (reportStale) BlueprintValidator::Validate(bp, budget, report);
}

}  // namespace Tessaron::VoxelSystem
