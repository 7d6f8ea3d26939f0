#pragma once
// A scene with the shot pool in it, and the shot kinds the flight tests launch.
#include <gtest/gtest.h>

#include <memory>

#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ProjectileSpec.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Scene.h"

namespace Tessaron::Testing {

// A wrapping bolt that ends by nothing but what a test adds to it.
inline Dynamics::ProjectileSpec EndlessBolt() {
    Dynamics::ProjectileSpec s;
    s.damage = 1.0f;
    s.lifetime = Engine::Mathf::Infinity;
    s.radius = 0.12f;
    s.wrapsArena = true;
    return s;
}

class ProjectileSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Engine::Scene::Load(nullptr);
        pool = Dynamics::ProjectilePool::GetOrCreate();
    }
    void TearDown() override { scene.reset(); }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene->RunFixedStep();
    }

    std::unique_ptr<Engine::Scene> scene;
    Dynamics::ProjectilePool* pool = nullptr;
};

}  // namespace Tessaron::Testing
