#pragma once
// A scene with a blast field, plain boxes to push, and a record of every detonation.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/BlastSpec.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Net/NetAuthority.h"

namespace Tessaron::Testing {

inline Dynamics::BlastSpec PushOnly(float radius, float impulse) {
    Dynamics::BlastSpec s;
    s.radius = radius;
    s.impulse = impulse;
    return s;
}

struct Detonation {
    Engine::Vec3 position;
    Dynamics::BlastSpec spec;
};

class BlastFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Engine::Scene::Load(nullptr);
        field = Dynamics::BlastField::GetOrCreate();
        field->OnDetonated.Subscribe([this](Engine::Vec3 p, Dynamics::BlastSpec s) { detonations.push_back({p, s}); });
    }
    void TearDown() override { Net::NetAuthority::ResetStatics(); }

    // A free square body of side 2 x half centred at the position.
    Engine::RigidBody* MakeBox(Engine::Vec3 position, float half = 0.25f, float mass = 1.0f) {
        Engine::GameObject* go = scene->CreateObject("Box");
        go->transform().SetPosition(position);
        auto* body = go->AddComponent<Engine::RigidBody>();
        body->SetMass(mass);
        go->AddComponent<Engine::BoxCollider>(Engine::Vec3(0.0f), Engine::Vec3(2.0f * half, 2.0f * half, 1.0f));
        return body;
    }

    std::unique_ptr<Engine::Scene> scene;
    Dynamics::BlastField* field = nullptr;
    std::vector<Detonation> detonations;
};

}  // namespace Tessaron::Testing
