#pragma once
// The scene loop's side of the clocks. Not for game code.
#include <functional>

namespace Tessaron::Engine::TimeInternals {
void ResetClocks();
// Starts a frame of `unscaledDelta` seconds; returns the scaled time it feeds to fixed steps.
double BeginFrame(float unscaledDelta);
void BeginFixedStep();
void EndFixedStep();
void SetRealtimeClock(std::function<double()> clock);
}  // namespace Tessaron::Engine::TimeInternals
