#pragma once
// A scene with a wreckage pool, and cubes spawned the way the game spawns them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Testing {

class DebrisFixture : public ::testing::Test {
protected:
    using VoxelType = VoxelSystem::VoxelType;

    void SetUp() override { scene = Engine::Scene::Load(nullptr); }

    // Settings are applied before the pool wakes, as a scene's would be.
    Dynamics::DebrisPool* MakePool(const std::function<void(Dynamics::DebrisPool&)>& configure = {}) {
        Engine::GameObject* go = scene->CreateObject("DebrisPool");
        go->SetActive(false);
        auto* p = go->AddComponent<Dynamics::DebrisPool>();
        if (configure) configure(*p);
        go->SetActive(true);
        return p;
    }

    // A cube that keeps the velocity it is given (no scatter), thrown along +x.
    Dynamics::DebrisPiece* SpawnStill(VoxelType type, Engine::Vec3 position = Engine::Vec3(0.0f),
                                      Engine::Vec3 velocity = Engine::Vec3(0.0f), Engine::Material* material = nullptr,
                                      float size = 0.5f) {
        return pool->Spawn(position, Engine::Quat(1, 0, 0, 0), size, material, velocity, Engine::Vec3(0.0f),
                           Engine::Vec3(1, 0, 0), 0.0f, type, nullptr);
    }

    // A material whose shader has neither a base nor an emission colour.
    static Engine::Material* PlainMaterial() {
        Engine::Shader* bare = Engine::Shader::Find("Test/Bare");
        if (!bare) {
            Engine::ShaderDesc d;
            d.name = "Test/Bare";
            bare = Engine::Shader::Register(d);
        }
        return Engine::Material::Create(bare, "Bare");
    }

    static Engine::Material* LitMaterial(const char* name, Engine::Color base) {
        Engine::Material* m = Engine::Material::Create(Engine::Shader::Find(Engine::Shader::Lit), name);
        m->SetColor("_BaseColor", base);
        return m;
    }

    std::unique_ptr<Engine::Scene> scene;
    Dynamics::DebrisPool* pool = nullptr;
};

}  // namespace Tessaron::Testing
