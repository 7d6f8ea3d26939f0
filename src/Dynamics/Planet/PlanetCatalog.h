#pragma once
// The five kinds of planet a round can be fought around, the size and density each may take,
// how those become a radius and a pull, the texts players see, and the rolls that pick the
// next planet. Pure data: nothing here touches the scene.
#include <cstdint>
#include <optional>
#include <string>

namespace Tessaron::Engine {
class SeededRandom;
}

namespace Tessaron::Dynamics {

// One byte on the wire; values outside 1..4 read as Terrestrial everywhere.
enum class PlanetArchetype : int32_t {
    Terrestrial = 0,
    GasGiant = 1,
    NeutronStar = 2,
    Reflective = 3,
    Volcanic = 4,
};

struct PlanetType {
    PlanetArchetype archetype = PlanetArchetype::Terrestrial;
    int32_t size = 0;
    int32_t density = 0;

    // The all-zero value is possible; the derived values clamp again, so it acts as 1/1.
    constexpr PlanetType() = default;
    // Size and density are clamped into 1..10; the archetype is kept as given.
    PlanetType(PlanetArchetype archetype, int32_t size, int32_t density);

    float Radius() const;
    float GravitationalParameter() const;
    bool Reflects() const { return archetype == PlanetArchetype::Reflective; }
    std::string Name() const;
    // "GAS GIANT  -  SIZE 9  |  DENSITY 2": the stored fields, unclamped.
    std::string Badge() const;
    std::string ToString() const { return Badge(); }

    bool operator==(const PlanetType&) const = default;
};

struct IntRange {
    int32_t min = 0;
    int32_t max = 0;  // inclusive
    bool operator==(const IntRange&) const = default;
};

class PlanetCatalog {
public:
    static constexpr int Count = 5;
    static constexpr float BaseGravity = 450.0f;
    static constexpr float DensityExponent = 1.6f;
    static constexpr float SizeExponent = 0.35f;

    // Terrestrial 5/5: radius 7.5, pull 450. The planet before the first round.
    static PlanetType Standard() { return PlanetType(PlanetArchetype::Terrestrial, 5, 5); }

    static float RadiusFor(PlanetArchetype archetype, int32_t size);
    // The pull does not depend on the kind of planet.
    static float GravityFor(int32_t size, int32_t density);
    static const char* NameOf(PlanetArchetype archetype);
    static const char* RuleOf(PlanetArchetype archetype);
    // Both ends inclusive.
    static void Ranges(PlanetArchetype archetype, IntRange& size, IntRange& density);

    // Two draws from the caller's generator, size first.
    static PlanetType Roll(PlanetArchetype archetype, Engine::SeededRandom& random);
    // Three draws in all; never the same kind twice in a row when a previous kind is given.
    static PlanetType RollNext(std::optional<PlanetArchetype> previous, Engine::SeededRandom& random);
};

}  // namespace Tessaron::Dynamics
