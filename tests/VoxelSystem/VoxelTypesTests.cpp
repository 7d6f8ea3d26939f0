/*
 * Checks the fixed tables and small rules behind voxels: default definitions, names, colours,
 * direction masks and which kinds hold pressure. Expected values sit in local tables that a loop
 * compares with what the library returns, so a new case is usually a new row. Several checks
 * depend on position: definitions must come in the order of the table, and the n-th direction must
 * own the n-th mask bit. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::VoxelSystem {
namespace {

// Allows 1e-5 per channel, because blended and scaled colours can differ from the literals by
// float rounding.
void ExpectColorNear(const Color& a, const Color& b) {
    EXPECT_NEAR(a.r, b.r, 1e-5f);
    EXPECT_NEAR(a.g, b.g, 1e-5f);
    EXPECT_NEAR(a.b, b.b, 1e-5f);
    EXPECT_NEAR(a.a, b.a, 1e-5f);
}

TEST(VoxelTypeDefaults, CreateGivesSevenFreshDefinitionsInValueOrder) {
    struct Row {
        VoxelType type;
        float health, thrust, capacity;
    };
    const Row rows[] = {
        {VoxelType::Shell, 30, 0, 0},  {VoxelType::Crew, 1, 0, 0},     {VoxelType::Energy, 12, 0, 10},
        {VoxelType::Weapon, 1, 0, 0},  {VoxelType::Thruster, 1, 8, 0}, {VoxelType::Core, 8, 0, 0},
        {VoxelType::SlaveCrew, 1, 0, 0},
    };
    auto defs = VoxelTypeDefaults::Create();
    // Stops the test on a wrong size, since the loop below indexes defs directly.
    ASSERT_EQ(defs.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(VoxelTypeName(rows[i].type));
        EXPECT_EQ(defs[i].type, rows[i].type);
        EXPECT_FLOAT_EQ(defs[i].maxHealth, rows[i].health);
        EXPECT_FLOAT_EQ(defs[i].mass, 0.3f);
        EXPECT_FLOAT_EQ(defs[i].thrust, rows[i].thrust);
        EXPECT_FLOAT_EQ(defs[i].energyCapacity, rows[i].capacity);
        EXPECT_FALSE(defs[i].material);
    }
    // Editing one returned set must not leak into the next call: the second Create still has to
    // report 30 for the hull.
    defs[0].maxHealth = 1;
    EXPECT_FLOAT_EQ(VoxelTypeDefaults::Create()[0].maxHealth, 30.0f);
}

TEST(VoxelTypeDefaults, NamesAndLegacyHull) {
    EXPECT_EQ(VoxelTypeDefaults::DisplayName(VoxelType::Shell), "Hull");
    EXPECT_EQ(VoxelTypeDefaults::DisplayName(VoxelType::SlaveCrew), "Slave Crew");
    EXPECT_EQ(VoxelTypeDefaults::DisplayName(VoxelType::Core), "Core");
    EXPECT_EQ(VoxelTypeDefaults::DisplayName(VoxelType::Empty), "Empty");
    // The type name keeps the identifier spelling, while the display name above has a space.
    EXPECT_EQ(VoxelTypeName(VoxelType::SlaveCrew), "SlaveCrew");

    // Case is ignored but the whole name must match, so a trailing or inner space is enough to
    // reject it.
    for (const char* yes : {"LightHull", "HeavyHull", "lighthull", "HEAVYHULL", "hEaVyHuLl"})
        EXPECT_TRUE(VoxelTypeDefaults::IsLegacyHullName(yes)) << yes;
    for (const char* no : {"Hull", "Shell", "LightHull ", "", "Light Hull"})
        EXPECT_FALSE(VoxelTypeDefaults::IsLegacyHullName(no)) << no;
    EXPECT_TRUE(VoxelTypeDefaults::IsHull(VoxelType::Shell));
    EXPECT_FALSE(VoxelTypeDefaults::IsHull(VoxelType::Core));
}

TEST(VoxelPalette, ColoursAndSeats) {
    EXPECT_EQ(VoxelPalette::ColorOf(VoxelType::Empty), Color::Magenta());
    EXPECT_EQ(VoxelPalette::ColorOf(static_cast<VoxelType>(8)), Color::Magenta());
    EXPECT_EQ(VoxelTypeDefaults::ColorOf(VoxelType::Weapon), VoxelPalette::Weapon);

    EXPECT_EQ(VoxelPalette::TrimForPlayer(-1), VoxelPalette::PlayerTrims[0]);
    EXPECT_EQ(VoxelPalette::TrimForPlayer(5), VoxelPalette::PlayerTrims[1]);
    EXPECT_EQ(VoxelPalette::TrimForPlayer(1), (Color{1.0f, 0.66f, 0.16f, 1.0f}));
    EXPECT_EQ(VoxelPalette::ShellForPlayer(5), VoxelPalette::Shell);
    EXPECT_EQ(VoxelPalette::ShellForPlayer(-1), VoxelPalette::Shell);
    EXPECT_EQ(VoxelPalette::HullForPlayer(0).a, 1.0f);
    EXPECT_EQ(VoxelPalette::PlayerShellCount, 2);
}

TEST(VoxelPalette, SlaveCrewGlowPulsesBetweenGreenAndOrange) {
    // With both arguments 0 the sine is 0, which pins a colour between the two extremes checked
    // below.
    ExpectColorNear(VoxelPalette::SlaveCrewGlowAt(0, 0), Color{0.575f, 0.75f, 0.175f, 1.0f} * 1.7f);
    // sin = 1: fully orange; sin = -1: fully the crew glow.
    const float quarter = Engine::Mathf::PI / 2.0f;
    ExpectColorNear(VoxelPalette::SlaveCrewGlowAt(0, quarter), VoxelPalette::SlaveCrewFlashOrange * 1.7f);
    ExpectColorNear(VoxelPalette::SlaveCrewGlowAt(0, -quarter), VoxelPalette::CrewGlow * 1.7f);
}

TEST(VoxelDirections, OrderMasksAndAxes) {
    FaceMask all = FaceMask::None;
    for (size_t i = 0; i < 6; ++i) {
        FaceMask bit = VoxelDirections::ToMask(VoxelDirections::All[i]);
        // Position decides the bit: the first direction gives 1, the sixth gives 32, and together
        // they make 63.
        EXPECT_EQ(static_cast<int>(bit), 1 << i);
        all |= bit;
    }
    EXPECT_EQ(all, FaceMask::All);
    // 15 is the lowest four bits, so the x and y directions must come before the z ones.
    EXPECT_EQ(static_cast<int>(VoxelDirections::PlanarMask), 15);

    struct Case {
        Vec3i d;
        FaceMask mask;
        bool axis;
    };
    // ToMask still picks one face for long or diagonal offsets, and x wins over y whatever the
    // sizes: (-1, 5, 0) gives NegX. IsAxisAligned accepts just a single step along one axis, so
    // (0, -2, 0) has a mask but fails there.
    const Case cases[] = {
        {{0, 0, 0}, FaceMask::None, false},  {{0, -2, 0}, FaceMask::NegY, false},
        {{0, -1, 0}, FaceMask::NegY, true},  {{3, 0, 0}, FaceMask::PosX, false},
        {{1, 1, 0}, FaceMask::PosX, false},  {{0, 0, -1}, FaceMask::NegZ, true},
        {{-1, 5, 0}, FaceMask::NegX, false}, {{0, 2, 0}, FaceMask::PosY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::ToString(c.d));
        EXPECT_EQ(VoxelDirections::ToMask(c.d), c.mask);
        EXPECT_EQ(VoxelDirections::IsAxisAligned(c.d), c.axis);
    }
}

TEST(Voxel, PressurizedKinds) {
    for (VoxelType t : SolidVoxelTypes) {
        Voxel v;
        v.type = t;
        EXPECT_EQ(v.IsPressurized(), t == VoxelType::Crew || t == VoxelType::Energy) << VoxelTypeName(t);
        EXPECT_FALSE(v.IsEmpty());
    }
    EXPECT_TRUE(Voxel{}.IsEmpty());
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
