#include "Dynamics/Planet/PlanetFlares.h"

#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {
PlanetFlares* g_instance = nullptr;
TESSARON_BEFORE_SCENE(PlanetFlares::ResetStatics);
}  // namespace

PlanetFlares* PlanetFlares::Instance() { return g_instance; }
void PlanetFlares::ResetStatics() { g_instance = nullptr; }

void PlanetFlares::OnEnable() { g_instance = this; }
void PlanetFlares::OnDisable() {
    if (g_instance == this) g_instance = nullptr;
}

bool PlanetFlares::TryRaise(Vec3 point, Vec3 direction, float power, bool playSound, std::optional<Color> tint) {
    return g_instance ? g_instance->Raise(point, direction, power, playSound, tint) : false;
}

bool PlanetFlares::Raise(Vec3 point, Vec3 direction, float power, bool, std::optional<Color>) {
    ++raised;
    OnFlare.Raise(point, direction, power);
    return true;
}

}  // namespace Tessaron::Dynamics
