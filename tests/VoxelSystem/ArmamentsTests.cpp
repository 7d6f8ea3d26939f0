/*
 * Checks the weapon, special and shield tables, and the formulas that join them, against fixed
 * numbers. The chain runs from guns to shield: StackFirepower turns a stack's depth into
 * firepower, WeaponLoad adds that up over the exposed stacks and scales it by the chosen primary's
 * Firepower, and ShieldFor turns the load into a rating, cost, capacity, duration and cooldown.
 * The same figures therefore return in several tests, so a change of balance has to be carried
 * through more than one table. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <unordered_set>

#include "VoxelSystem/Armaments.h"
#include "VoxelSystem/ShipBlueprint.h"

namespace Tessaron::VoxelSystem {
namespace {

TEST(Armaments, PrimaryTableAndFirepower) {
    struct Row {
        PrimaryWeapon weapon;
        const char* name;
        float firepower;
        int minBlocks;
    };
    // Two firepowers are written as quotients to keep their full precision: 1.25 / 1.3 is about
    // 0.9615 and 0.8 / 0.3 about 2.6667, which rounded literals would miss at the 1e-5 tolerance.
    const Row rows[] = {
        {PrimaryWeapon::Blaster, "Standard Blaster", 1.0f, 1},
        {PrimaryWeapon::PulseLaser, "Rapid Pulse Laser", 1.1f, 1},
        {PrimaryWeapon::TwinCannons, "Twin-Linked Laser Cannons", 1.2f, 2},
        {PrimaryWeapon::PlasmaLance, "High-Velocity Plasma Lance", 1.25f / 1.3f, 2},
        {PrimaryWeapon::FusionOrb, "Detonatable Fusion Orb", 0.75f, 2},
        {PrimaryWeapon::FocusBeam, "Heavy Focus Beam", 0.8f / 0.3f, 2},
    };
    for (const Row& r : rows) {
        const PrimaryStats& s = Armaments::Primary(r.weapon);
        EXPECT_EQ(s.name, r.name);
        EXPECT_FALSE(s.summary.empty());
        EXPECT_NEAR(s.Firepower(), r.firepower, 1e-5f) << r.name;
        EXPECT_EQ(Armaments::MinWeaponBlocks(r.weapon), r.minBlocks) << r.name;
    }
    EXPECT_EQ(Armaments::Primary(PrimaryWeapon::FusionOrb).shrapnel, 8);
    EXPECT_FLOAT_EQ(Armaments::Primary(PrimaryWeapon::FusionOrb).burstDamage, 16.0f);
    EXPECT_FLOAT_EQ(Armaments::Primary(PrimaryWeapon::FocusBeam).rangeScale, 1.6f);
    EXPECT_EQ(Armaments::Primary(PrimaryWeapon::TwinCannons).bolts, 2);
    // Values outside the enum, above or below, fall back to the Blaster entry. Comparing addresses
    // shows that the very same table entry comes back, not a copy of it.
    EXPECT_EQ(&Armaments::Primary(static_cast<PrimaryWeapon>(9)), &Armaments::Primary(PrimaryWeapon::Blaster));
    EXPECT_EQ(&Armaments::Primary(static_cast<PrimaryWeapon>(-1)), &Armaments::Primary(PrimaryWeapon::Blaster));
    // A cooldown of zero must not divide by zero, nor zero bolts cancel the result: the firepower
    // stays finite, at 100.
    PrimaryStats zero;
    zero.cooldown = 0.0f;
    zero.bolts = 0;
    EXPECT_FLOAT_EQ(zero.Firepower(), 100.0f);
}

TEST(Armaments, SpecialTable) {
    struct Row {
        SpecialAbility ability;
        const char* tag;
        float cooldown;
        int cost;
        float range;
    };
    const Row rows[] = {
        {SpecialAbility::RearMissile, "REAR MISSILE", 2.5f, 1, INFINITY},
        {SpecialAbility::TrackerMissile, "TRACKER", 4.0f, 2, INFINITY},
        {SpecialAbility::MicroBlink, "BLINK", 7.0f, 2, 30.0f},
        {SpecialAbility::AegisPulse, "AEGIS PULSE", 6.0f, 3, 6.0f},
        {SpecialAbility::MiniDrones, "DRONES", 12.0f, 2, 9.0f},
        {SpecialAbility::None, "NO SPECIAL", 0.0f, 0, 0.0f},
    };
    for (const Row& r : rows) {
        const SpecialStats& s = Armaments::Special(r.ability);
        EXPECT_EQ(s.tag, r.tag);
        EXPECT_FLOAT_EQ(s.cooldown, r.cooldown) << r.tag;
        EXPECT_EQ(s.energyCost, r.cost) << r.tag;
        // Infinity equals itself, so the exact comparison also holds for the two missiles.
        EXPECT_EQ(s.range, r.range) << r.tag;
    }
    EXPECT_EQ(Armaments::Special(SpecialAbility::MiniDrones).summary,
              "Two drones that chase and sting the enemy for 8 seconds.");
    // For specials the fallback is None rather than the first entry of the table.
    EXPECT_EQ(&Armaments::Special(static_cast<SpecialAbility>(9)), &Armaments::Special(SpecialAbility::None));
    // The ends of the two lists are fixed: the empty choice comes last among the specials, the
    // default gun first among the primaries.
    EXPECT_EQ(Armaments::Specials.back(), SpecialAbility::None);
    EXPECT_EQ(Armaments::Primaries.front(), PrimaryWeapon::Blaster);
}

TEST(ShipArmament, EqualityHashAndText) {
    const ShipArmament a{PrimaryWeapon::FocusBeam, SpecialAbility::MiniDrones};
    EXPECT_EQ(a.ToString(), "Heavy Focus Beam + Interceptor Mini-Drones");
    // The hash is pinned to an exact number, so another way of mixing the two fields fails here
    // even if it spreads just as well.
    EXPECT_EQ(a.Hash(), 160);
    EXPECT_EQ(ShipArmament::Plain.ToString(), "Standard Blaster + No Special");
    EXPECT_EQ(ShipArmament{}, ShipArmament::Plain);
    EXPECT_NE(a, ShipArmament::Plain);
    EXPECT_NE(a, (ShipArmament{PrimaryWeapon::FocusBeam, SpecialAbility::None}));
    // The repeated pair must collapse into one entry, which needs the hash and the equality to
    // agree: three values go in, two remain.
    std::unordered_set<ShipArmament> set{a, ShipArmament::Plain, a};
    EXPECT_EQ(set.size(), 2u);
}

TEST(Armaments, ClassPairs) {
    struct Row {
        ShipArchetype archetype;
        ShipArmament signature, starter;
    };
    // Bastion is the row where the two pairs differ: its signature gun is the Fusion Orb, but its
    // starter carries the Focus Beam. An archetype outside the enum gets the plain armament from
    // both lookups.
    const Row rows[] = {
        {ShipArchetype::Dart, {PrimaryWeapon::PulseLaser, SpecialAbility::RearMissile}, {PrimaryWeapon::PulseLaser, SpecialAbility::RearMissile}},
        {ShipArchetype::Lance, {PrimaryWeapon::TwinCannons, SpecialAbility::TrackerMissile}, {PrimaryWeapon::TwinCannons, SpecialAbility::TrackerMissile}},
        {ShipArchetype::Barge, {PrimaryWeapon::FocusBeam, SpecialAbility::MiniDrones}, {PrimaryWeapon::FocusBeam, SpecialAbility::MiniDrones}},
        {ShipArchetype::Manta, {PrimaryWeapon::PlasmaLance, SpecialAbility::MicroBlink}, {PrimaryWeapon::PlasmaLance, SpecialAbility::MicroBlink}},
        {ShipArchetype::Bastion, {PrimaryWeapon::FusionOrb, SpecialAbility::AegisPulse}, {PrimaryWeapon::FocusBeam, SpecialAbility::AegisPulse}},
        {static_cast<ShipArchetype>(17), ShipArmament::Plain, ShipArmament::Plain},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Armaments::ForArchetype(r.archetype), r.signature) << static_cast<int>(r.archetype);
        EXPECT_EQ(Armaments::StarterFor(r.archetype), r.starter) << static_cast<int>(r.archetype);
    }
}

TEST(Armaments, EffectivePrimaryAndHints) {
    // A primary with fewer weapon blocks than its MinWeaponBlocks falls back to the Blaster. Twin
    // Cannons need 2, so 1 block gives the Blaster and 2 give the cannons; the Pulse Laser needs
    // 1, so it is lost at 0.
    EXPECT_EQ(Armaments::EffectivePrimary(PrimaryWeapon::TwinCannons, 1), PrimaryWeapon::Blaster);
    EXPECT_EQ(Armaments::EffectivePrimary(PrimaryWeapon::TwinCannons, 2), PrimaryWeapon::TwinCannons);
    EXPECT_EQ(Armaments::EffectivePrimary(PrimaryWeapon::PulseLaser, 0), PrimaryWeapon::Blaster);
    EXPECT_EQ(Armaments::EffectivePrimary(PrimaryWeapon::PulseLaser, 1), PrimaryWeapon::PulseLaser);
    EXPECT_EQ(Armaments::TriggerHint(PrimaryWeapon::FusionOrb), "HOLD & RELEASE TO DETONATE");
    EXPECT_EQ(Armaments::TriggerHint(PrimaryWeapon::FocusBeam), "HOLD FOR BEAM");
    EXPECT_EQ(Armaments::TriggerHint(PrimaryWeapon::PlasmaLance), "TAP FIRE");
}

TEST(Armaments, StackFirepower) {
    // The index is the stack's depth. Firepower peaks at depth 4 with 1.6821 and then falls, so a
    // test that merely expected growth would be wrong from depth 5 on.
    const float expected[] = {0, 1, 1.4615f, 1.6375f, 1.6821f, 1.6622f, 1.6102f};
    for (int d = 0; d <= 6; ++d) EXPECT_NEAR(Armaments::StackFirepower(d), expected[d], 1e-3f) << d;
    // A negative depth counts as no gun at all.
    EXPECT_EQ(Armaments::StackFirepower(-3), 0.0f);
}

TEST(Armaments, ShieldForLoad) {
    struct Row {
        float load;
        int rating, cost;
        float capacity, duration, cooldown;
    };
    // The load is clamped to 1 to 7 and the stats run in a straight line between those ends. Load
    // 4 lies halfway: capacity (12 + 3) / 2 = 7.5, duration 1.1, cooldown 4.25, rating 60. The
    // costs fit rounding halves to even: loads 2, 4 and 6 give 1.5, 2.5 and 3.5, which become 2, 2
    // and 4. NaN takes the values of the lightest load.
    const Row rows[] = {
        {-5, 100, 1, 12, 1.6f, 2.5f},     {1, 100, 1, 12, 1.6f, 2.5f},       {2, 87, 2, 10.5f, 1.4333f, 3.0833f},
        {3, 73, 2, 9, 1.2667f, 3.6667f},  {4, 60, 2, 7.5f, 1.1f, 4.25f},     {5, 47, 3, 6, 0.9333f, 4.8333f},
        {6, 33, 4, 4.5f, 0.7667f, 5.4167f}, {7, 20, 4, 3, 0.6f, 6},          {50, 20, 4, 3, 0.6f, 6},
        {NAN, 100, 1, 12, 1.6f, 2.5f},
    };
    for (const Row& r : rows) {
        const ShieldStats s = Armaments::ShieldFor(r.load);
        // Names the load in a failure message, since the checks below don't carry it themselves.
        SCOPED_TRACE(r.load);
        EXPECT_EQ(s.rating, r.rating);
        EXPECT_EQ(s.energyCost, r.cost);
        EXPECT_NEAR(s.capacity, r.capacity, 1e-4f);
        EXPECT_NEAR(s.duration, r.duration, 1e-4f);
        EXPECT_NEAR(s.cooldown, r.cooldown, 1e-4f);
    }
}

TEST(Armaments, WeaponLoadCountsExposedStacksOnly) {
    // A stack holds its depth, its two end cells and whether its mouth is clear. The depth agrees
    // with the ends: y 0 to 2 makes 3.
    const WeaponStack open1{1, {0, 0, 0}, {0, 0, 0}, true};
    const WeaponStack open2{2, {1, 0, 0}, {1, 1, 0}, true};
    const WeaponStack covered{3, {2, 0, 0}, {2, 2, 0}, false};
    const WeaponStack two[] = {open1, open1};
    // Two single guns with the Blaster give 1 x 1 + 1 x 1 = 2, which is the load 2 row of the
    // shield table: rating 87, cost 2, capacity 10.5.
    EXPECT_FLOAT_EQ(Armaments::WeaponLoad(two, PrimaryWeapon::Blaster), 2.0f);
    const ShieldStats s = Armaments::ShieldFor(Armaments::WeaponLoad(two, PrimaryWeapon::Blaster));
    EXPECT_EQ(s.rating, 87);
    EXPECT_EQ(s.energyCost, 2);
    EXPECT_FLOAT_EQ(s.capacity, 10.5f);

    const WeaponStack mixed[] = {open2, covered};
    // The covered stack of three adds nothing. Had it counted, the load would be about 3.41
    // instead of 1.61.
    EXPECT_NEAR(Armaments::WeaponLoad(mixed, PrimaryWeapon::PulseLaser), 1.4615f * 1.1f, 1e-3f);
    // No stacks and no grid both mean a load of zero. The cast on the null pointer picks the
    // overload, as the function also takes a blueprint pointer.
    EXPECT_FLOAT_EQ(Armaments::WeaponLoad(std::span<const WeaponStack>{}, PrimaryWeapon::Blaster), 0.0f);
    EXPECT_FLOAT_EQ(Armaments::WeaponLoad(static_cast<const VoxelGrid*>(nullptr), PrimaryWeapon::Blaster), 0.0f);
}

TEST(Armaments, WeaponLoadAndShieldOfADesign) {
    // Two single guns side by side with clear mouths, and one gun with hull in front.
    auto bp = ShipBlueprint::FromRows("Guns", {"W.WS", "SRSW"});
    // The gun at the end of the second row has hull in the row before it and is left out, so two
    // of the three guns count. With Twin Cannons the same design gives 2 x 1.2 = 2.4.
    EXPECT_FLOAT_EQ(Armaments::WeaponLoad(bp.get(), PrimaryWeapon::Blaster), 2.0f);
    EXPECT_FLOAT_EQ(Armaments::WeaponLoad(bp.get(), PrimaryWeapon::TwinCannons), 2.4f);
    EXPECT_EQ(Armaments::ShieldFor(bp.get(), PrimaryWeapon::Blaster).rating, 87);

    ShipBlueprint empty;
    // Without guns the load is 0 whatever the primary's firepower, and the clamp to 1 gives the
    // full rating of 100. A null design is treated the same way.
    EXPECT_EQ(Armaments::ShieldFor(&empty, PrimaryWeapon::FocusBeam).rating, 100);
    EXPECT_EQ(Armaments::ShieldFor(static_cast<const ShipBlueprint*>(nullptr), PrimaryWeapon::FocusBeam).rating, 100);

    // Guns in line along y form one stack of depth 3, worth 1.6375, not three single guns worth 3.
    VoxelGrid g({1, 3, 1});
    for (int y = 0; y < 3; ++y) g.Set({0, y, 0}, VoxelType::Weapon);
    EXPECT_NEAR(Armaments::WeaponLoad(&g, PrimaryWeapon::Blaster), 1.6375f, 1e-3f);
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
