/*
 * Holds the clocks in one file-wide struct that the scene loop advances and the Time getters read.
 * BeginFrame moves game and unscaled time on. BeginFixedStep moves the fixed clock and raises a
 * flag that makes GameTime and DeltaTime answer with fixed-step values until EndFixedStep lowers
 * it, so the two calls must be paired before frame code reads the time.
 */
#include "Engine/Core/Time.h"

#include <algorithm>
#include <chrono>

#include "Engine/Core/TimeInternals.h"

namespace Tessaron::Engine {

namespace {
// Clocks are summed in double so long sessions do not drift; they are read as floats.
struct Clocks {
    double gameTime = 0.0;
    double deltaTime = 0.0;
    double fixedTime = 0.0;
    double fixedDelta = 0.02;
    double maxDelta = 1.0 / 3.0;
    double unscaledTime = 0.0;
    double unscaledDelta = 0.0;
    double timeScale = 1.0;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};
Clocks g;

double SteadyNow() {
    // Zero is the first call to this function, not the start of the process, and Reset does not
    // move it.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
std::function<double()> g_realtime = SteadyNow;
}  // namespace

float Time::GameTime() { return static_cast<float>(g.inFixedStep ? g.fixedTime : g.gameTime); }
float Time::DeltaTime() { return static_cast<float>(g.inFixedStep ? g.fixedDelta : g.deltaTime); }
float Time::FixedTime() { return static_cast<float>(g.fixedTime); }
float Time::SinceFixedStep() { return g.inFixedStep ? 0.0f : static_cast<float>(g.gameTime - g.fixedTime); }
float Time::FixedDeltaTime() { return static_cast<float>(g.fixedDelta); }
void Time::SetFixedDeltaTime(float seconds) {
    // A length of 0.0001 s or less, or NaN, is ignored and the old one stays.
    if (seconds > 0.0001f) g.fixedDelta = seconds;
}
float Time::MaximumDeltaTime() { return static_cast<float>(g.maxDelta); }
void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0.0f) g.maxDelta = seconds;
}
float Time::UnscaledTime() { return static_cast<float>(g.unscaledTime); }
float Time::UnscaledDeltaTime() { return static_cast<float>(g.unscaledDelta); }
double Time::RealtimeSinceStartup() { return g_realtime ? g_realtime() : SteadyNow(); }
float Time::TimeScale() { return static_cast<float>(g.timeScale); }
void Time::SetTimeScale(float scale) { g.timeScale = scale > 0.0f ? scale : 0.0; }
uint64_t Time::FrameCount() { return g.frameCount; }
bool Time::InFixedStep() { return g.inFixedStep; }

void Time::Reset() {
    g = Clocks{};
    g_realtime = SteadyNow;
}

namespace TimeInternals {
void ResetClocks() {
    double fixed = g.fixedDelta, maxd = g.maxDelta;
    g = Clocks{};
    g.fixedDelta = fixed;  // a setting, not a clock: kept across scenes
    g.maxDelta = maxd;
}

double BeginFrame(float unscaledDelta) {
    ++g.frameCount;
    g.unscaledDelta = unscaledDelta;
    g.unscaledTime += unscaledDelta;
    // The cap is applied before the scale: with the default cap and a time scale of 2, a 0.5 s
    // frame gives 1/3 x 2 = 0.667 s, while unscaled time takes the full 0.5 s.
    double scaled = std::min<double>(unscaledDelta, g.maxDelta) * g.timeScale;
    g.deltaTime = scaled;
    g.gameTime += scaled;
    return scaled;
}

void BeginFixedStep() {
    // Advanced on entry, so the first default-length step after a reset already reads 0.02.
    g.fixedTime += g.fixedDelta;
    g.inFixedStep = true;
}

void EndFixedStep() { g.inFixedStep = false; }

void SetRealtimeClock(std::function<double()> clock) { g_realtime = clock ? std::move(clock) : SteadyNow; }
}  // namespace TimeInternals

}  // namespace Tessaron::Engine
