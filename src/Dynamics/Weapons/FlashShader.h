#pragma once
// The shader every combat flash quad is drawn with ("Tessaron/Flash"): an additive glow that
// blooms from a white-hot centre and fades over the flash's life, with an expanding ring and
// flickering rays. Per flash it reads "_BaseColor", "_Intensity", "_Progress" (0 to 1 over
// the life), "_Ring" and "_Rays" (strengths, 0 for none), "_Swirl" (how far the rays twist)
// and "_Seed" (a phase, 0 to 2 pi, so that neighbouring flashes do not look alike).
namespace Tessaron::Engine {
class Shader;
}

namespace Tessaron::Dynamics {

// Registers the shader with the renderer unless a shader of that name exists already;
// returns the shader found under the name.
Engine::Shader* RegisterFlashShader();

}  // namespace Tessaron::Dynamics
