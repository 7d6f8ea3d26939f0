/*
 * Checks how block materials are made, coloured and made to glow. CreateFallback builds a Lit
 * material for a block kind from VoxelPalette, ColourOf reads a material's colour or falls back to
 * the palette, and ApplySlaveCrewFlash rewrites the emission colour for a given time. Materials
 * that come back by pointer are the caller's to destroy, which the tests leave to DestroyOnExit.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Object.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Shader.h"
#include "VoxelSystem/BlockMaterials.h"
#include "VoxelSystem/VoxelMesher.h"

namespace Tessaron::VoxelSystem {
namespace {

using Engine::Material;

// Destroys the material when the scope ends, also when a failed ASSERT returns early. Null is
// accepted, so the guard can be set up before the null check.
struct DestroyOnExit {
    Material* m;
    ~DestroyOnExit() {
        if (m) Engine::Object::DestroyImmediate(m);
    }
};

// SlaveCrew is listed as not glowing because its fallback starts with emission off;
// ApplySlaveCrewFlash turns it on later.
TEST(BlockMaterials, FallbacksAreNamedColouredAndGlowByKind) {
    struct Case {
        VoxelType type;
        const char* name;
        bool glows;
        Color emission;
    };
    const Case cases[] = {
        {VoxelType::Shell, "Voxel_Shell", false, {}},
        {VoxelType::Crew, "Voxel_Crew", true, VoxelPalette::CrewGlow * 4.0f},
        {VoxelType::Energy, "Voxel_Energy", false, {}},
        {VoxelType::Weapon, "Voxel_Weapon", false, {}},
        {VoxelType::Thruster, "Voxel_Thruster", false, {}},
        {VoxelType::Core, "Voxel_Core", true, VoxelPalette::Core * 0.7f},
        {VoxelType::SlaveCrew, "Voxel_SlaveCrew", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Material* m = BlockMaterials::CreateFallback(c.type);
        DestroyOnExit guard{m};
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Name(), c.name);
        EXPECT_EQ(m->GetShader(), Engine::Shader::Find(Engine::Shader::Lit));
        EXPECT_EQ(m->GetMainColor(), VoxelPalette::ColorOf(c.type));
        EXPECT_EQ(BlockMaterials::ColourOf(m, c.type), VoxelPalette::ColorOf(c.type));
        EXPECT_EQ(m->IsKeywordEnabled("_EMISSION"), c.glows);
        if (c.glows) {
            EXPECT_EQ(m->GetColor("_EmissionColor"), c.emission);
        }
    }
    EXPECT_EQ(BlockMaterials::CreateFallback(VoxelType::Empty), nullptr);
    // A value that matches none of the kinds above gives null, just as Empty does.
    EXPECT_EQ(BlockMaterials::CreateFallback(static_cast<VoxelType>(8)), nullptr);
}

// The kind passed in matters only when there is no material; otherwise the material's own colour
// wins over the palette.
TEST(BlockMaterials, ColourOfPrefersTheMaterialsBaseColour) {
    Material lit(Engine::Shader::Find(Engine::Shader::Lit), "Custom");
    lit.SetColor("_BaseColor", {0.1f, 0.2f, 0.3f, 1.0f});
    EXPECT_EQ(BlockMaterials::ColourOf(&lit, VoxelType::Weapon), Color(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_EQ(BlockMaterials::ColourOf(nullptr, VoxelType::Weapon), VoxelPalette::Weapon);
}

TEST(BlockMaterials, OverlayMaterialUsesTheOverlayShader) {
    Material* a = BlockMaterials::CreateOverlayMaterial();
    Material* b = BlockMaterials::CreateOverlayMaterial();
    DestroyOnExit ga{a}, gb{b};
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);  // one per overlay
    EXPECT_EQ(a->Name(), "HullScorch_Runtime");
    EXPECT_EQ(a->GetShader(), Engine::Shader::Find("Tessaron/HullScorch"));
}

// The caller keeps keywordSet between calls. While it is false, a call enables the keyword and
// sets it; after that only the colour is written.
TEST(BlockMaterials, SlaveCrewFlashPulsesTheEmission) {
    Material* m = BlockMaterials::CreateFallback(VoxelType::SlaveCrew);
    DestroyOnExit guard{m};
    ASSERT_NE(m, nullptr);
    bool keywordSet = false;
    ASSERT_TRUE(BlockMaterials::ApplySlaveCrewFlash(*m, 0.0f, keywordSet));
    EXPECT_TRUE(keywordSet);
    EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(m->GetColor("_EmissionColor"), VoxelPalette::SlaveCrewGlowAt(0.0f, 0.0f));
    // Once set, the keyword is left to whoever changes it later.
    m->DisableKeyword("_EMISSION");
    ASSERT_TRUE(BlockMaterials::ApplySlaveCrewFlash(*m, 0.3f, keywordSet));
    EXPECT_FALSE(m->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(m->GetColor("_EmissionColor"), VoxelPalette::SlaveCrewGlowAt(0.3f, 0.0f));
    // Without this difference the colour check above could pass even if the second call had
    // written nothing.
    EXPECT_NE(VoxelPalette::SlaveCrewGlowAt(0.3f, 0.0f), VoxelPalette::SlaveCrewGlowAt(0.0f, 0.0f));

    // A material without an emission colour is left alone.
    Material unlit(Engine::Shader::Find(Engine::Shader::Unlit), "Plain");
    // Makes sure the Unlit shader really lacks the property, as the checks below depend on it.
    ASSERT_FALSE(unlit.HasProperty("_EmissionColor"));
    bool unlitKeyword = false;
    EXPECT_FALSE(BlockMaterials::ApplySlaveCrewFlash(unlit, 0.0f, unlitKeyword));
    // The flag stays false on refusal, so it never claims a keyword that was not enabled.
    EXPECT_FALSE(unlitKeyword);
    EXPECT_FALSE(unlit.IsKeywordEnabled("_EMISSION"));
}

}  // namespace
}  // namespace Tessaron::VoxelSystem
