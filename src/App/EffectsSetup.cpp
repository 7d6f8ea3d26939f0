#include "App/EffectsSetup.h"

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Planet/PlanetRing.h"
#include "Dynamics/Weapons/CombatVfx.h"
#include "Dynamics/Weapons/EffectShaders.h"
#include "Engine/Core/GameObject.h"

namespace Tessaron::App {

using namespace Engine;

void EffectsSetup::Add(Scene& scene) {
    Dynamics::RegisterEffectShaders();
    // Held by the scene from the start, so that the first shots and blasts already show.
    scene.CreateObject("CombatVfx")->AddComponent<Dynamics::CombatVfx>();
    if (auto* well = Dynamics::GravityWell::Instance()) {
        GameObject& planet = well->gameObject();
        if (!planet.GetComponent<Dynamics::PlanetRing>()) planet.AddComponent<Dynamics::PlanetRing>();
        if (auto* body = planet.GetComponent<Dynamics::PlanetBody>()) body->Apply(body->Type());
    }
}

}  // namespace Tessaron::App
