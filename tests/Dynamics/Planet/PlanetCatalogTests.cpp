/*
 * Checks the planet catalog's formulas, clamping, texts and random rolls against worked numbers.
 * Fixed tables pin radius, pull, names and ranges for each kind, and the roll tests replay the
 * same draws on a second generator that starts in the same state. Because both generators must
 * still agree after the roll, the number and order of draws are tested along with the resulting
 * planet. The helper behind most roll tests reseeds the global generator, so those tests don't
 * depend on what ran before them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "Dynamics/Planet/PlanetCatalog.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/SeededRandom.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using A = PlanetArchetype;

namespace {

// One planet with its expected results. The radii fit 1 + 1.3 x size, or 0.5 + 0.75 x size for a
// neutron star: size 4 gives 6.2, a size 2 star 2.0.
struct Worked {
    A archetype;
    int size, density;
    float radius, pull;
};

TEST(PlanetCatalog, RadiusAndPullOfPlanetsAcrossTheRanges) {
    const Worked table[] = {
        {A::Terrestrial, 4, 4, 6.2f, 291.23f},  {A::Terrestrial, 5, 5, 7.5f, 450.0f}, {A::Terrestrial, 6, 6, 8.8f, 642.12f},
        {A::GasGiant, 8, 2, 11.4f, 122.45f},    {A::GasGiant, 10, 3, 14.0f, 253.29f}, {A::NeutronStar, 1, 9, 1.25f, 656.16f},
        {A::NeutronStar, 2, 10, 2.0f, 989.88f}, {A::Reflective, 5, 6, 7.5f, 602.42f}, {A::Volcanic, 3, 7, 4.9f, 644.72f},
        {A::Volcanic, 4, 8, 6.2f, 882.85f},
    };
    for (const Worked& w : table) {
        const PlanetType t(w.archetype, w.size, w.density);
        SCOPED_TRACE(t.Badge());
        EXPECT_NEAR(t.Radius(), w.radius, 1e-5f);
        // The table's pulls are rounded to two decimals, hence the wider tolerance. They follow
        // 450 x (density / 5)^1.6 x (size / 5)^0.35, so density weighs far more than size.
        EXPECT_NEAR(t.GravitationalParameter(), w.pull, 0.01f);
        // Exact equality, as the planet and the static function must give the same float, not just
        // a close one.
        EXPECT_EQ(t.Radius(), PlanetCatalog::RadiusFor(w.archetype, w.size));
        EXPECT_EQ(t.GravitationalParameter(), PlanetCatalog::GravityFor(w.size, w.density));
    }
    const PlanetType standard = PlanetCatalog::Standard();
    EXPECT_EQ(standard, PlanetType(A::Terrestrial, 5, 5));
    // Size 5 and density 5 make both ratios 1, which leaves the bare factor 450.
    EXPECT_FLOAT_EQ(standard.GravitationalParameter(), 450.0f);
}

TEST(PlanetCatalog, SizeAndDensityAreClampedIntoOneToTen) {
    // The three-argument constructor clamps what it stores: size 0 becomes 1 and density 12
    // becomes 10.
    const PlanetType v(A::Volcanic, 0, 12);
    EXPECT_EQ(v.size, 1);
    EXPECT_EQ(v.density, 10);
    EXPECT_NEAR(v.Radius(), 2.3f, 1e-5f);
    EXPECT_NEAR(v.GravitationalParameter(), 450.0f * std::pow(2.0f, 1.6f) * std::pow(0.2f, 0.35f), 0.01f);
    // A plain number beside the formula: 450 x 3.031 x 0.569 is about 777.
    EXPECT_NEAR(v.GravitationalParameter(), 777.0f, 1.0f);

    EXPECT_NEAR(PlanetCatalog::GravityFor(1, 1), 450.0f * std::pow(0.2f, 1.6f) * std::pow(0.2f, 0.35f), 1e-3f);
    EXPECT_NEAR(PlanetCatalog::GravityFor(1, 1), 19.5f, 0.1f);
    EXPECT_NEAR(PlanetCatalog::GravityFor(10, 10), 450.0f * std::pow(2.0f, 1.6f) * std::pow(2.0f, 0.35f), 0.01f);
    // The static functions clamp for themselves too, so size 20 counts as 10 and density -3 as 1.
    EXPECT_EQ(PlanetCatalog::GravityFor(20, -3), PlanetCatalog::GravityFor(10, 1));
    EXPECT_FLOAT_EQ(PlanetCatalog::RadiusFor(A::NeutronStar, 0), 1.25f);
    EXPECT_FLOAT_EQ(PlanetCatalog::RadiusFor(A::GasGiant, 10), 14.0f);

    // The all-zero value keeps its fields but behaves as size 1, density 1.
    const PlanetType zero;
    EXPECT_EQ(zero.size, 0);
    EXPECT_FLOAT_EQ(zero.Radius(), 2.3f);
    EXPECT_EQ(zero.GravitationalParameter(), PlanetCatalog::GravityFor(1, 1));
    // The badge prints the stored fields, not the clamped values that radius and pull are worked
    // out from.
    EXPECT_EQ(zero.Badge(), "TERRESTRIAL WORLD  -  SIZE 0  |  DENSITY 0");
    EXPECT_EQ(PlanetType(A::GasGiant, 9, 2).Badge(), "GAS GIANT  -  SIZE 9  |  DENSITY 2");
    EXPECT_EQ(PlanetType(A::GasGiant, 9, 2).ToString(), "GAS GIANT  -  SIZE 9  |  DENSITY 2");
}

TEST(PlanetCatalog, TextsRangesAndReflectionPerKind) {
    struct Row {
        A archetype;
        const char* name;
        const char* rule;
        IntRange size, density;
        bool reflects;
    };
    const Row rows[] = {
        {A::Terrestrial, "TERRESTRIAL WORLD", "BALANCED SIZE AND PULL", {4, 6}, {4, 6}, false},
        {A::GasGiant, "GAS GIANT", "HUGE, GENTLE PULL - BLOCKS LINE OF SIGHT", {8, 10}, {2, 3}, false},
        {A::NeutronStar, "NEUTRON STAR", "TINY, EXTREME PULL - SLINGSHOT FAST", {1, 2}, {9, 10}, false},
        {A::Reflective, "REFLECTIVE WORLD", "LASERS BOUNCE OFF ITS ATMOSPHERE", {4, 6}, {5, 6}, true},
        {A::Volcanic, "VOLCANIC IRON CORE", "DENSE CORE - STRONG PULL", {3, 4}, {7, 8}, false},
        // A value no kind has reads as terrestrial.
        {static_cast<A>(7), "TERRESTRIAL WORLD", "BALANCED SIZE AND PULL", {4, 6}, {4, 6}, false},
        {static_cast<A>(-1), "TERRESTRIAL WORLD", "BALANCED SIZE AND PULL", {4, 6}, {4, 6}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.archetype));
        EXPECT_STREQ(PlanetCatalog::NameOf(r.archetype), r.name);
        EXPECT_STREQ(PlanetCatalog::RuleOf(r.archetype), r.rule);
        IntRange size, density;
        PlanetCatalog::Ranges(r.archetype, size, density);
        EXPECT_EQ(size, r.size);
        EXPECT_EQ(density, r.density);
        // Size and density are the same for every row, so only the kind can decide the answer.
        EXPECT_EQ(PlanetType(r.archetype, 5, 5).Reflects(), r.reflects);
        EXPECT_EQ(PlanetType(r.archetype, 5, 5).Name(), r.name);
    }
}

// The match flow seeds a fresh generator from one draw of the global one for every roll.
SeededRandom RollGenerator(int32_t globalSeed) {
    // Seeding first makes two calls with one seed return generators in the same state, which the
    // twin comparison needs. It also overwrites the global generator's state.
    Random::InitState(globalSeed);
    return SeededRandom(Random::Range(0, std::numeric_limits<int32_t>::max()));
}

// The roll replayed by hand on a twin generator: kind (skipping the previous one), size, density.
TEST(PlanetCatalog, RollNextDrawsKindThenSizeThenDensityAndNothingMore) {
    const std::optional<A> previousKinds[] = {std::nullopt, A::Terrestrial, A::GasGiant, A::NeutronStar, A::Reflective, A::Volcanic};
    for (const auto& previous : previousKinds) {
        for (int32_t seed = 1; seed <= 40; ++seed) {
            SeededRandom rng = RollGenerator(seed);
            SeededRandom twin = RollGenerator(seed);
            const PlanetType got = PlanetCatalog::RollNext(previous, rng);

            // With a previous kind only four remain, so the draw is from 0 to 3; the first roll
            // draws from all five.
            int32_t k = previous ? twin.Next(4) : twin.Next(5);
            // Closes the hole left by the previous kind. After Reflective (3), draws 0, 1 and 2
            // stand and 3 becomes 4, so no second draw is needed to avoid a repeat.
            if (previous && k >= static_cast<int32_t>(*previous)) ++k;
            IntRange size, density;
            PlanetCatalog::Ranges(static_cast<A>(k), size, density);
            // The upper bound is exclusive, so the + 1 lets the largest size come up: a range of 4
            // to 6 is drawn as Next(4, 7).
            const int32_t s = twin.Next(size.min, size.max + 1);
            const int32_t d = twin.Next(density.min, density.max + 1);
            ASSERT_EQ(got, PlanetType(static_cast<A>(k), s, d)) << "seed " << seed;
            if (previous) {
                EXPECT_NE(got.archetype, *previous);
            }
            EXPECT_GE(got.size, size.min);
            EXPECT_LE(got.size, size.max);
            EXPECT_GE(got.density, density.min);
            EXPECT_LE(got.density, density.max);
            // Exactly three draws: both generators carry on in step.
            EXPECT_EQ(rng.Next(1 << 30), twin.Next(1 << 30));
        }
    }
}

TEST(PlanetCatalog, RollNextSkipsOverThePreviousKind) {
    // Which kind each of the four draws becomes, found by feeding the bounded draw values.
    auto kindsAfter = [](A previous) {
        std::set<int> seen;
        // The seeds are fixed, so the outcome is the same on every run; 200 of them are enough for
        // each possible kind to turn up.
        for (int32_t seed = 0; seed < 200; ++seed) {
            SeededRandom rng = RollGenerator(seed);
            seen.insert(static_cast<int>(PlanetCatalog::RollNext(previous, rng).archetype));
        }
        return seen;
    };
    EXPECT_EQ(kindsAfter(A::Terrestrial), (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(kindsAfter(A::Reflective), (std::set<int>{0, 1, 2, 4}));
    EXPECT_EQ(kindsAfter(A::Volcanic), (std::set<int>{0, 1, 2, 3}));
    std::set<int> first;
    for (int32_t seed = 0; seed < 200; ++seed) {
        SeededRandom rng = RollGenerator(seed);
        first.insert(static_cast<int>(PlanetCatalog::RollNext(std::nullopt, rng).archetype));
    }
    EXPECT_EQ(first, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(PlanetCatalog, RollTakesTwoDrawsSizeFirstAndNeverTouchesTheGlobalGenerator) {
    SeededRandom rng(1234), twin(1234);
    Random::InitState(99);
    // Taken after the seeding and just before the roll, so a difference afterwards can only come
    // from the roll.
    const RandomState before = Random::State();
    const PlanetType t = PlanetCatalog::Roll(A::GasGiant, rng);
    EXPECT_EQ(Random::State(), before);
    // Sizes 8 to 10, then densities 2 to 3. Swapping these two lines would hand each draw to the
    // wrong range.
    const int32_t s = twin.Next(8, 11);
    const int32_t d = twin.Next(2, 4);
    EXPECT_EQ(t, PlanetType(A::GasGiant, s, d));
    // Equal next values show that the roll took two draws, no more and no fewer.
    EXPECT_EQ(rng.Next(1000), twin.Next(1000));
    // An unknown kind rolls in the terrestrial ranges and keeps its value.
    const PlanetType odd = PlanetCatalog::Roll(static_cast<A>(9), rng);
    EXPECT_EQ(static_cast<int>(odd.archetype), 9);
    EXPECT_GE(odd.size, 4);
    EXPECT_LE(odd.size, 6);
}

}  // namespace
