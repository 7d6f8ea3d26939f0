#pragma once
// The duel that the step benchmark times and the allocation test counts: two 150-block ships
// nose to nose, every gun firing as fast as it recharges, and the shot pool filled up with
// bolts crossing the arena. One definition, so the test counts the step the benchmark times.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Ship/ShipReactor.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "VoxelSystem/ShipBlueprint.h"

namespace Tessaron::Testing {

// 15 x 10 = 150 blocks: eight guns across the nose, 33 Energy blocks (enough to fire every
// volley the guns recharge for), crew round the core, a row of thrusters.
inline const std::initializer_list<std::string> Warship = {
    "WHWHWHWHWHWHWHW", "HHHHHHHHHHHHHHH", "HEEEEEEEEEEEEEH", "HEEEEECCCEEEEEH", "HEEEEECRCEEEEEH",
    "HHHHHHHHHHHHHHH", "HHHHHHHHHHHHHHH", "HHHHHHHHHHHHHHH", "HHHHHHHHHHHHHHH", "TTTTTTTTTTTTTTT",
};

struct FullFireDuel {
    static constexpr float Gap = 14.0f;  // nose to nose, centre to centre

    std::unique_ptr<Engine::Scene> scene;
    std::vector<VoxelSystem::ShipVoxelBody*> ships;
    std::vector<Dynamics::ShipController*> pilots;

    // Fire held on both ships, for the next step.
    void FireEverything() {
        for (Dynamics::ShipController* pilot : pilots) pilot->SetInput(Dynamics::ShipInput{0.0f, 0.0f, true, false, false});
    }

    // A `beforeBuild` that gives the ship's systems (guns, crew, engines, core) so much health
    // that no volley breaks them: the duel then runs for as long as a test or benchmark likes.
    static void ToughenSystems(VoxelSystem::ShipVoxelBody& ship) {
        for (VoxelSystem::VoxelType type : {VoxelSystem::VoxelType::Weapon, VoxelSystem::VoxelType::Crew,
                                            VoxelSystem::VoxelType::Thruster, VoxelSystem::VoxelType::Core}) {
            VoxelSystem::VoxelTypeDef def;
            def.type = type;
            def.maxHealth = 1000.0f;
            ship.typeDefs.push_back(def);
        }
    }

    // `beforeBuild` runs on each ship body before it is built (scene values such as its block
    // kinds' health).
    static FullFireDuel SetUp(const std::function<void(VoxelSystem::ShipVoxelBody&)>& beforeBuild = {}) {
        using namespace Engine;
        FullFireDuel duel;
        duel.scene = Scene::Load(nullptr);
        Dynamics::BlastField::GetOrCreate();
        Dynamics::ProjectilePool* pool = Dynamics::ProjectilePool::GetOrCreate();
        for (int seat = 0; seat < 2; ++seat) {
            // As the match's ship template makes one: the "Ship" layer, a body, the ship, the wrap.
            GameObject* go = duel.scene->CreateObject(seat == 0 ? "Ship P1" : "Ship P2");
            go->SetLayer(Layers::Ship);
            go->transform().SetPosition(Vec3(seat == 0 ? -Gap * 0.5f : Gap * 0.5f, 0.0f, 0.0f));
            go->AddComponent<RigidBody>();
            auto* ship = go->AddComponent<VoxelSystem::ShipVoxelBody>();
            if (beforeBuild) beforeBuild(*ship);
            go->AddComponent<Dynamics::ToroidalWrap>();
            ship->Build(VoxelSystem::ShipBlueprint::FromRows(go->Name(), Warship)->ToGrid());
            ship->Body()->SetRotation(glm::angleAxis(seat == 0 ? -Mathf::PI * 0.5f : Mathf::PI * 0.5f, Vec3(0, 0, 1)));
            duel.pilots.push_back(go->AddComponent<Dynamics::ShipController>());
            go->AddComponent<Dynamics::ShipWeapons>();
            go->AddComponent<Dynamics::ShipReactor>();
            duel.ships.push_back(ship);
        }
        // The rest of the pool: bolts crossing the arena, as from volleys that missed.
        Dynamics::ProjectileSpec stray;
        stray.damage = 4.0f;
        stray.lifetime = Mathf::Infinity;
        stray.radius = 0.12f;
        stray.wrapsArena = true;
        for (int i = pool->ActiveCount(); i < pool->MaxActive(); ++i) {
            const float a = static_cast<float>(i) * 0.37f;
            const Vec3 at(static_cast<float>(i % 16) * 10.0f - 80.0f, static_cast<float>(i / 16) * 12.0f - 48.0f, 0.0f);
            pool->Fire(nullptr, at, Vec3(std::cos(a), std::sin(a), 0.0f) * 40.0f, stray);
        }
        return duel;
    }
};

}  // namespace Tessaron::Testing
