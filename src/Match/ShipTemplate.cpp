/*
 * Describes the standard ship as a recipe: a function that puts a game object on the ship layer
 * and adds its components one after another. The prefab carries that function, so the list in it
 * is the single place that decides what a standard ship is made of.
 */
#include "Match/ShipTemplate.h"

#include <utility>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Flight/ThrusterGlow.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Ship/PowerConduits.h"
#include "Dynamics/Ship/ShipImpacts.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipReactor.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/ShipShield.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Physics/RigidBody.h"
#include "Match/TestShipBuilder.h"

namespace Tessaron::Core {

Engine::Prefab ShipTemplate::Standard(Engine::Prefab::Recipe extra) {
    // The caller's recipe is moved into the lambda, which must own it because it can run long
    // after Standard has returned.
    return Engine::Prefab("Ship", [extra = std::move(extra)](Engine::GameObject& go) {
        go.SetLayer(Engine::Layers::Ship);
        go.AddComponent<Engine::RigidBody>();
        go.AddComponent<VoxelSystem::ShipVoxelBody>();
        go.AddComponent<Dynamics::ToroidalWrap>();
        go.AddComponent<Dynamics::ShipPower>();
        go.AddComponent<Dynamics::ShipController>();
        go.AddComponent<Dynamics::EnergyShield>();
        go.AddComponent<Dynamics::ShipShield>();
        go.AddComponent<Dynamics::DebrisScoop>();
        go.AddComponent<Dynamics::ShipImpacts>();
        go.AddComponent<Dynamics::ShipInputReader>();
        go.AddComponent<Dynamics::ThrusterGlow>();
        go.AddComponent<Dynamics::PowerConduits>();
        go.AddComponent<Dynamics::ShipReactor>();
        go.AddComponent<Dynamics::ShipWeapons>();
        go.AddComponent<Dynamics::StartOrbitHold>();
        go.AddComponent<TestShipBuilder>();
        // Runs last, so the added recipe can find the standard components on the object. The
        // default recipe is empty and is skipped by the test.
        if (extra) extra(go);
    });
}

}  // namespace Tessaron::Core
