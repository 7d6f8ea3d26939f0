#pragma once
// The shader every shot bolt and its glow layers are drawn with ("Tessaron/Bolt"): an
// additive streak, hottest along its centre line and at the nose, that flickers a little.
// Per object it reads "_Intensity" (the bolt material's own is 5) and "_Phase" (0 to 2 pi),
// which keeps neighbouring bolts from flickering in step.
namespace Tessaron::Engine {
class Shader;
}

namespace Tessaron::Dynamics {

// Registers the shader with the renderer unless a shader of that name exists already;
// returns the shader found under the name.
Engine::Shader* RegisterBoltShader();

}  // namespace Tessaron::Dynamics
