#pragma once
// The shader every shot bolt and its glow layers are drawn with ("Tessaron/Bolt"): an
// additive streak, hottest along its centre line and at the nose, that flickers a little.
// Each quad's vertex colour carries its intensity (red; the pool scales it from the material's
// "_Intensity", 5 unless set) and its shimmer phase (green, 0 to 2 pi), which keeps
// neighbouring bolts from flickering in step.
namespace Tessaron::Engine {
class Shader;
}

namespace Tessaron::Dynamics {

// Registers the shader with the renderer unless a shader of that name exists already;
// returns the shader found under the name.
Engine::Shader* RegisterBoltShader();

}  // namespace Tessaron::Dynamics
