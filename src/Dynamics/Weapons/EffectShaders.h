#pragma once
// The game's own effect shaders, which the effects find by name:
//
//   "Tessaron/Spark"      particle sparks, grains, jets and embers: each billboard a soft
//                         round dot of its vertex colour (alpha fades it), added onto the
//                         frame times "_Intensity".
//   "Tessaron/NeonRing"   the planet's ring lines and motes, and the drones' kites: vertex
//                         colour, lit in dashes along uv0.x (uv0.x counts dash periods), each
//                         period lit for the share uv1.x and drifting at uv1.y periods a second;
//                         uv0.y runs across a line (0 and 1 at its edges) and softens them,
//                         a piece whose uv0 is (0, 0) everywhere (a mote) is lit solid; alpha fades it; added
//                         onto the frame times "_Intensity".
//   "Tessaron/EnergyCell" a ship's Energy blocks as cells filled to "_Fill" (0..1) from the
//                         bottom, in "_BaseColor", the filled part glowing by "_Glow", the empty
//                         part kept at "_MinAlpha" of the colour (at least a dark shell); drawn
//                         opaque like the other blocks. "_VoxelSize" is the block pitch.
//
// The ring and the dust put the far half of each ellipse at z 3.2 (behind the planet) and the
// near half at z -3.2. The planet is a sphere whose front reaches far nearer the camera than
// that, so the spark and ring shaders draw anything at z -1 or nearer at the front of the
// depth range: the near half then reads in front of the planet, as it is meant to.
namespace Tessaron::Engine {
class Shader;
}

namespace Tessaron::Dynamics {

inline constexpr const char* SparkShaderName = "Tessaron/Spark";
inline constexpr const char* NeonRingShaderName = "Tessaron/NeonRing";
inline constexpr const char* EnergyCellShaderName = "Tessaron/EnergyCell";

// Each registers its shader unless one of that name exists already; returns the one found.
Engine::Shader* RegisterSparkShader();
Engine::Shader* RegisterNeonRingShader();
Engine::Shader* RegisterEnergyCellShader();
// All three.
void RegisterEffectShaders();

}  // namespace Tessaron::Dynamics
