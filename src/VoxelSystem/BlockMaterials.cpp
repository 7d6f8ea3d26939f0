/*
 * Builds materials from shaders looked up by name and chooses the colours put on them. The
 * functions that create a material give null when the shader is not found, so callers must check,
 * while the pulse function changes a material the caller already holds and keeps its one bit of
 * state in the caller's flag.
 */
#include "VoxelSystem/BlockMaterials.h"

#include "Engine/Render/Material.h"
#include "Engine/Render/Shader.h"

namespace Tessaron::VoxelSystem {

std::string BlockMaterials::MaterialName(VoxelType type) { return "Voxel_" + VoxelTypeName(type); }

Engine::Material* BlockMaterials::CreateFallback(VoxelType type) {
    if (!IsSolid(type)) return nullptr;
    Engine::Shader* lit = Engine::Shader::Find(Engine::Shader::Lit);
    if (!lit) return nullptr;
    Engine::Material* m = Engine::Material::Create(lit, MaterialName(type));
    m->SetMainColor(VoxelTypeDefaults::ColorOf(type));
    if (type == VoxelType::Crew) {
        m->EnableKeyword(EmissionKeyword);
        m->SetColor(EmissionColorName, VoxelPalette::CrewGlow * VoxelPalette::CrewEmission);
    } else if (type == VoxelType::Core) {
        m->EnableKeyword(EmissionKeyword);
        m->SetColor(EmissionColorName, VoxelPalette::Core * VoxelPalette::CoreEmission);
    }
    return m;
}

Color BlockMaterials::ColourOf(const Engine::Material* material, VoxelType type) {
    // A null material, or one without the property, falls through to the palette, so the caller
    // gets a colour either way.
    if (material && material->HasProperty("_BaseColor")) return material->GetColor("_BaseColor");
    return VoxelPalette::ColorOf(type);
}

Engine::Material* BlockMaterials::CreateOverlayMaterial() {
    Engine::Shader* shader = Engine::Shader::Find(OverlayShaderName);
    if (!shader) return nullptr;
    return Engine::Material::Create(shader, OverlayMaterialName);
}

bool BlockMaterials::ApplySlaveCrewFlash(Engine::Material& material, float gameTime, bool& keywordSet) {
    if (!material.HasProperty(EmissionColorName)) return false;
    // The flag stands for one material: pair a replacement material with a flag reset to false, or
    // the keyword is not enabled on it.
    if (!keywordSet) {
        material.EnableKeyword(EmissionKeyword);
        keywordSet = true;
    }
    // Every SlaveCrew block of the ship shares this material, so they all pulse together.
    material.SetColor(EmissionColorName, VoxelPalette::SlaveCrewGlowAt(gameTime, 0.0f));
    return true;
}

}  // namespace Tessaron::VoxelSystem
