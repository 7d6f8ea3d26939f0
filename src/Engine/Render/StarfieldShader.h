#pragma once
// "Tessaron/Starfield": the star background behind the arena. Drawn on a quad that follows the
// camera, it adds three layers of stars onto the camera's clear colour before anything else is
// drawn (no depth write), so every other draw lands over it. The stars of layer k sit at
// (world - _Center.xy) + _Scroll.xy x parallax_k, so a quad that moves with the camera scrolls
// them smoothly by the camera's accumulated motion; `_BaseColor` tints them.
#include "Engine/Render/Shader.h"

namespace Tessaron::Engine {

inline constexpr const char* StarfieldShaderName = "Tessaron/Starfield";

ShaderDesc StarfieldShaderDesc();

}  // namespace Tessaron::Engine
