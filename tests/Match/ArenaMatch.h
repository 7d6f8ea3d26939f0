#pragma once
// What the arena view's tests frame: a planet's gravity well, the wreckage pool and a match with
// the game's ship template, its first round started and both ships built (on their start orbits,
// so they move).
#include <memory>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/RigidBody.h"
#include "Match/MatchManager.h"
#include "Match/ShipTemplate.h"

namespace Tessaron::Testing {

struct ArenaMatch {
    std::unique_ptr<Engine::Scene> scene;
    Core::MatchManager* match = nullptr;

    // `started` false leaves the match in Setup, with no ships.
    explicit ArenaMatch(bool started = true) {
        scene = Engine::Scene::Load(nullptr);
        scene->CreateObject("GravityWell")->AddComponent<Dynamics::GravityWell>();
        scene->CreateObject("DebrisPool")->AddComponent<Dynamics::DebrisPool>();
        Engine::GameObject* go = scene->CreateObject("MatchManager");
        go->SetActive(false);
        match = go->AddComponent<Core::MatchManager>();
        match->Configure(Core::ShipTemplate::Standard(), nullptr);
        match->startOnPlay = false;
        go->SetActive(true);
        if (started) Start();
    }
    void Start() {
        match->StartMatch();
        scene->RunFrame(0.02f);
    }
    VoxelSystem::ShipVoxelBody* Ship(int seat) const { return match->Ships().at(static_cast<size_t>(seat)).Get(); }
    Engine::Vec2 Position(int seat) const { return Engine::Vec2(Ship(seat)->Body()->Position()); }
    Engine::Vec2 Velocity(int seat) const { return Engine::Vec2(Ship(seat)->Body()->LinearVelocity()); }
};

}  // namespace Tessaron::Testing
