/*
 * Checks where a child of a physics body is drawn when frame lengths and the fixed step of 0.02 s
 * do not line up. The fixture moves the parent along x only and sets the child two units up in y,
 * so motion and offset can be told apart in the drawn matrix. Each test runs frames of chosen
 * length and compares the drawn translation with the physics pose.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/RenderMatrix.h"

using namespace Tessaron::Engine;

namespace {

struct Fixture {
    std::unique_ptr<Scene> scene = std::make_unique<Scene>();
    GameObject* ship = scene->CreateObject("ship");
    GameObject* visual = scene->CreateObject("visual");
    RigidBody* body = nullptr;
    Fixture() {
        Time::SetFixedDeltaTime(0.02f);
        body = ship->AddComponent<RigidBody>();
        ship->AddComponent<BoxCollider>(Vec3(0.0f), Vec3(1.0f));
        body->SetInterpolation(Interpolation::Interpolate);
        visual->transform().SetParent(&ship->transform(), false);
        visual->transform().SetLocalPosition({0, 2, 0});
    }
    Vec3 DrawnAt() const { return Vec3(RenderMatrixOf(*visual)[3]); }
};

TEST(RenderMatrix, ChildOfAnInterpolatedBodyIsDrawnBetweenTheLastTwoSteps) {
    Fixture f;
    f.body->SetLinearVelocity({10, 0, 0});
    f.scene->RunFrame(0.02f);  // one step: x 0 -> 0.2
    f.scene->RunFrame(0.03f);  // one more step (x 0.4) and half a step left over
    EXPECT_NEAR(f.ship->transform().Position().x, 0.4f, 1e-4f);
    Vec3 drawn = f.DrawnAt();
    EXPECT_NEAR(drawn.x, 0.3f, 1e-4f);  // half way from 0.2 to 0.4
    EXPECT_NEAR(drawn.y, 2.0f, 1e-4f);  // the child's offset rides along
}

TEST(RenderMatrix, TeleportIsDrawnAtTheNewPlaceAndNoneMeansThePhysicsPose) {
    Fixture f;
    f.body->SetLinearVelocity({10, 0, 0});
    f.scene->RunFrame(0.03f);
    // The frame of 0.03 s left half a step over, so a blended position would still lie near x 0.1
    // to 0.2.
    f.body->SetPosition({50, 0, 0});
    EXPECT_NEAR(f.DrawnAt().x, 50.0f, 1e-4f);
    f.body->SetInterpolation(Interpolation::None);
    f.scene->RunFrame(0.03f);
    EXPECT_NEAR(f.DrawnAt().x, f.ship->transform().Position().x, 1e-5f);
}

}  // namespace
