/*
 * Works out the values derived from a planet's kind, size and density, and keeps no state of its
 * own. PlanetType's methods pass their stored fields to PlanetCatalog's static functions, which
 * clamp the levels again before using them. RollNext chooses a kind and hands it to Roll, which
 * draws size and density from the same generator, so a result depends on that generator's state
 * and on the order of the draws.
 */
#include "Dynamics/Planet/PlanetCatalog.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/SeededRandom.h"

namespace Tessaron::Dynamics {

namespace {

// 0 becomes 1 and 14 becomes 10, so the powers in GravityFor never get a zero or negative base.
int32_t ClampLevel(int32_t v) { return std::clamp(v, 1, 10); }

}  // namespace

PlanetType::PlanetType(PlanetArchetype archetype_, int32_t size_, int32_t density_)
    : archetype(archetype_), size(ClampLevel(size_)), density(ClampLevel(density_)) {}

float PlanetType::Radius() const { return PlanetCatalog::RadiusFor(archetype, size); }
float PlanetType::GravitationalParameter() const { return PlanetCatalog::GravityFor(size, density); }
std::string PlanetType::Name() const { return PlanetCatalog::NameOf(archetype); }

std::string PlanetType::Badge() const {
    return Name() + "  -  SIZE " + std::to_string(size) + "  |  DENSITY " + std::to_string(density);
}

float PlanetCatalog::RadiusFor(PlanetArchetype archetype, int32_t size) {
    const float s = static_cast<float>(ClampLevel(size));
    // Sizes 1 and 2 give radii 1.25 and 2 here; the general formula below would give 2.3 and 3.6.
    if (archetype == PlanetArchetype::NeutronStar) return 0.5f + 0.75f * s;
    return 1.0f + 1.3f * s;
}

float PlanetCatalog::GravityFor(int32_t size, int32_t density) {
    const float s = static_cast<float>(ClampLevel(size));
    const float d = static_cast<float>(ClampLevel(density));
    // Both factors are 1 at level 5, and density weighs far more than size: size 9 with density 2
    // gives about 128, size 1 with density 10 about 777.
    const float fd = std::pow(d / 5.0f, DensityExponent);
    const float fs = std::pow(s / 5.0f, SizeExponent);
    return (fd * BaseGravity) * fs;
}

const char* PlanetCatalog::NameOf(PlanetArchetype archetype) {
    switch (archetype) {
        case PlanetArchetype::GasGiant: return "GAS GIANT";
        case PlanetArchetype::NeutronStar: return "NEUTRON STAR";
        case PlanetArchetype::Reflective: return "REFLECTIVE WORLD";
        case PlanetArchetype::Volcanic: return "VOLCANIC IRON CORE";
        default: return "TERRESTRIAL WORLD";
    }
}

const char* PlanetCatalog::RuleOf(PlanetArchetype archetype) {
    switch (archetype) {
        case PlanetArchetype::GasGiant: return "HUGE, GENTLE PULL - BLOCKS LINE OF SIGHT";
        case PlanetArchetype::NeutronStar: return "TINY, EXTREME PULL - SLINGSHOT FAST";
        case PlanetArchetype::Reflective: return "LASERS BOUNCE OFF ITS ATMOSPHERE";
        case PlanetArchetype::Volcanic: return "DENSE CORE - STRONG PULL";
        default: return "BALANCED SIZE AND PULL";
    }
}

void PlanetCatalog::Ranges(PlanetArchetype archetype, IntRange& size, IntRange& density) {
    switch (archetype) {
        case PlanetArchetype::GasGiant: size = {8, 10}; density = {2, 3}; return;
        case PlanetArchetype::NeutronStar: size = {1, 2}; density = {9, 10}; return;
        case PlanetArchetype::Reflective: size = {4, 6}; density = {5, 6}; return;
        case PlanetArchetype::Volcanic: size = {3, 4}; density = {7, 8}; return;
        default: size = {4, 6}; density = {4, 6}; return;
    }
}

PlanetType PlanetCatalog::Roll(PlanetArchetype archetype, Engine::SeededRandom& random) {
    IntRange size, density;
    Ranges(archetype, size, density);
    // The ranges are inclusive, hence the + 1. Separate statements fix the draw order, which
    // constructor arguments would leave unspecified.
    const int32_t s = random.Next(size.min, size.max + 1);
    const int32_t d = random.Next(density.min, density.max + 1);
    return PlanetType(archetype, s, d);
}

PlanetType PlanetCatalog::RollNext(std::optional<PlanetArchetype> previous, Engine::SeededRandom& random) {
    int32_t k;
    if (previous) {
        // Four choices, skipping over the previous kind, so a kind never comes twice running.
        k = random.Next(4);
        // With previous kind 2, draws 0, 1, 2, 3 become 0, 1, 3, 4. This relies on the kinds being
        // numbered 0 to 4 without gaps.
        if (k >= static_cast<int32_t>(*previous)) ++k;
    } else {
        k = random.Next(Count);
    }
    return Roll(static_cast<PlanetArchetype>(k), random);
}

}  // namespace Tessaron::Dynamics
