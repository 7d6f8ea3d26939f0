/*
 * Builds small scenes of bodies, steps their PhysicsWorld by a fixed time and compares the outcome
 * with values worked out by hand or with a second body set up another way. A fixture loads a new
 * scene per test and makes bodies out of unit boxes; a logging behaviour on the objects turns
 * collision callbacks into records that can be read after the step. The tests go from mass data
 * through motion and collisions to queries. Changes made through a body show at once, while a
 * moved transform reaches the physics at the next step or through SyncTransforms.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"

using namespace Tessaron::Engine;

namespace {

// Length of one step in seconds. Expected values are built from it: a speed of 10 moves a body 10
// * 0.02 = 0.2 per step.
constexpr float Dt = 0.02f;

// Base of the physics tests. GoogleTest makes a new fixture object for each test, so bodies left
// behind by one test are not in the scene of the next.
class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        // Borrowed from the scene, so it has to be fetched again whenever the scene is replaced.
        world = &scene->System<PhysicsWorld>();
    }

    // A body on its own object with unit boxes centred at the given local points.
    RigidBody* MakeBody(const std::string& name, Vec3 pos, std::initializer_list<Vec2> boxes = {}, float mass = 1.0f) {
        GameObject* go = scene->CreateObject(name);
        go->transform().SetPosition(pos);
        auto* rb = go->AddComponent<RigidBody>();
        // The mass is that of the whole body, however many boxes follow: four boxes on a body of
        // mass 4 count as 1 each. With no boxes the body has no collider at all, which the tests
        // of free motion rely on.
        rb->SetMass(mass);
        for (Vec2 c : boxes) go->AddComponent<BoxCollider>(Vec3(c, 0.0f), Vec3(1.0f));
        return rb;
    }

    std::unique_ptr<Scene> scene;
    PhysicsWorld* world = nullptr;
};

// What one collision callback reported, copied out as plain values. The name is stored instead of
// a pointer so that the record can still be read once the other object has been destroyed.
struct Event {
    // True for OnCollisionEnter, false for OnCollisionStay.
    bool enter;
    std::string other;
    int contacts;
    Vec3 relativeVelocity;
    Vec3 normal;
    // False when the other side is a static collider, which has no rigid body.
    bool otherHasBody;
};

// Records the collision callbacks of the object it sits on, in the order they arrive. Enters and
// stays share one list, so a test can check their sequence as well as their number.
class CollisionLog : public Behaviour {
public:
    std::vector<Event> events;
    // Optional reaction to an enter. It may destroy the other object, as one test does.
    std::function<void(const Collision&)> onEnter;

protected:
    void OnCollisionEnter(const Collision& c) override {
        // The record is made before the handler runs, because afterwards the objects that the
        // collision refers to may be gone.
        Record(true, c);
        // Calling an empty std::function throws, and most tests set no handler.
        if (onEnter) onEnter(c);
    }
    void OnCollisionStay(const Collision& c) override { Record(false, c); }

private:
    void Record(bool enter, const Collision& c) {
        events.push_back({enter, c.gameObject ? c.gameObject->Name() : "", c.ContactCount(), c.relativeVelocity, c.normal,
                          c.rigidbody != nullptr});
    }
};

// Inertia of unit boxes (each of the given mass) about their common centre of mass.
float UnitBoxesInertia(const std::vector<Vec2>& centres, float massEach, Vec2& com) {
    // The centre of mass is handed back through com, whatever it held before. The boxes weigh the
    // same, so it is the plain average of their centres; the list must not be empty, as its size
    // is the divisor.
    com = Vec2(0.0f);
    for (Vec2 c : centres) com += c;
    com /= static_cast<float>(centres.size());
    float i = 0.0f;
    // Parallel axis theorem: a unit square has (1 + 1) / 12 = 1/6 of its mass as inertia about its
    // own centre, and its squared distance from the common centre, times its mass, is added to
    // that.
    for (Vec2 c : centres) i += massEach * (1.0f / 6.0f + glm::dot(c - com, c - com));
    return i;
}

// ---------------------------------------------------------------------------------------------
// Mass, centre of mass and inertia

TEST_F(PhysicsTest, OneBoxGivesMassCentreAndInertiaAboutItsCentre) {
    GameObject* go = scene->CreateObject("Box");
    go->transform().SetPositionAndRotation(Vec3(10, 0, 0), QuatFromZ(90));
    auto* rb = go->AddComponent<RigidBody>();
    rb->SetMass(3.0f);
    go->AddComponent<BoxCollider>(Vec3(0.5f, 0.25f, 0), Vec3(2, 1, 1));

    EXPECT_FLOAT_EQ(rb->Mass(), 3.0f);
    EXPECT_NEAR(rb->CenterOfMass().x, 0.5f, 1e-6f);
    EXPECT_NEAR(rb->CenterOfMass().y, 0.25f, 1e-6f);
    // A rectangle's inertia about its centre is m (w^2 + h^2) / 12, here 3 * 5 / 12 = 1.25. Taken
    // about the body's origin it would be larger, by the mass times the squared offset.
    EXPECT_NEAR(rb->SolverInertia(), 3.0f * (4.0f + 1.0f) / 12.0f, 1e-5f);
    // Local (0.5, 0.25) turned by 90 degrees about the origin (10, 0).
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 9.75f, 1e-5f);
    // The quarter turn takes (0.5, 0.25) to (-0.25, 0.5), and adding the position (10, 0) gives
    // (9.75, 0.5).
    EXPECT_NEAR(rb->WorldCenterOfMass().y, 0.5f, 1e-5f);
}

TEST_F(PhysicsTest, AsymmetricBoxesFollowTheirCollidersAsTheyAreRemoved) {
    GameObject* go = scene->CreateObject("Ship");
    auto* rb = go->AddComponent<RigidBody>();
    std::vector<Vec2> centres{{0, 0}, {1, 0}, {1, 1}, {3, 0}};
    std::vector<BoxCollider*> boxes;
    for (Vec2 c : centres) boxes.push_back(go->AddComponent<BoxCollider>(Vec3(c, 0), Vec3(1)));
    rb->SetMass(4.0f);

    Vec2 com;
    // The centres average to (1.25, 0.25) and their squared distances from it add up to 5.5, so
    // the inertia is 4 / 6 + 5.5, about 6.17.
    float inertia = UnitBoxesInertia(centres, 1.0f, com);
    EXPECT_NEAR(rb->CenterOfMass().x, com.x, 1e-5f);
    EXPECT_NEAR(rb->CenterOfMass().y, com.y, 1e-5f);
    EXPECT_NEAR(rb->SolverInertia(), inertia, 1e-4f);

    // Box2D resets its mass data whenever a fixture goes; the body must not end up with it.
    Object::DestroyImmediate(boxes[3]);
    centres.pop_back();
    // The body keeps its mass of 4 when a box goes, so the three left weigh 4/3 each. Their centre
    // is (2/3, 1/3) and the inertia 4/3 * (3/6 + 4/3), about 2.44.
    inertia = UnitBoxesInertia(centres, 4.0f / 3.0f, com);
    EXPECT_FLOAT_EQ(rb->Mass(), 4.0f);
    EXPECT_NEAR(rb->CenterOfMass().x, com.x, 1e-5f);
    EXPECT_NEAR(rb->CenterOfMass().y, com.y, 1e-5f);
    EXPECT_NEAR(rb->SolverInertia(), inertia, 1e-4f);
}

TEST_F(PhysicsTest, ExplicitMassDataSurvivesColliderChangesAndIsTakenAboutTheCentre) {
    // As a ship sets it: centre away from the origin, inertia about that centre.
    RigidBody* rb = MakeBody("Ship", Vec3(0), {{0, 0}, {1, 0}, {2, 0}, {2, 1}});
    rb->SetMass(1.2f);
    rb->SetCenterOfMass(Vec3(1.5f, 0.25f, 0));
    // Three different values show which one the solver takes: in the plane it is z, 0.7.
    rb->SetInertiaTensor(Vec3(0.9f, 0.8f, 0.7f));
    // Run again after each change to the colliders: adding, disabling and destroying them must
    // leave the values set by hand untouched, down to a body with no colliders at all.
    auto check = [&] {
        EXPECT_FLOAT_EQ(rb->Mass(), 1.2f);
        EXPECT_NEAR(rb->CenterOfMass().x, 1.5f, 1e-6f);
        EXPECT_NEAR(rb->CenterOfMass().y, 0.25f, 1e-6f);
        EXPECT_NEAR(rb->SolverInertia(), 0.7f, 1e-5f);
    };
    check();
    auto* extra = rb->gameObject().AddComponent<BoxCollider>(Vec3(5, 5, 0), Vec3(1));
    check();
    extra->SetEnabled(false);
    check();
    for (auto* c : rb->gameObject().GetComponents<BoxCollider>()) Object::DestroyImmediate(c);
    EXPECT_EQ(rb->ColliderCount(), 0);
    check();

    // What the solver does with it: a torque alone spins the body at torque / inertia.
    rb->AddTorque(Vec3(0, 0, 1.4f));
    // Expected spin after one step: 1.4 / 0.7 * 0.02 = 0.04 radians per second.
    world->Step(Dt);
    EXPECT_NEAR(rb->AngularVelocity().z, 1.4f / 0.7f * Dt, 1e-5f);
}

// A body keeps running sums of its colliders' mass so that adding one is cheap; whatever
// happened to the colliders before, the body must end with the mass data that the same
// colliders, made afresh in the same order, give, to the last bit.
struct ColliderHistory {
    const char* name;
    // Changes the colliders of a body that starts without any. It must leave the body dynamic,
    // with boxes and spheres only, since that is what the comparison can rebuild.
    std::function<void(PhysicsWorld&, RigidBody&)> run;
};

// GoogleTest finds this overload by its name when it prints a parameter; without it the struct
// would be shown as raw bytes.
void PrintTo(const ColliderHistory& history, std::ostream* os) { *os << history.name; }

// Runs one collider history per test on top of the plain fixture and offers the means to rebuild
// its end result on a second body.
class ColliderHistoryTest : public PhysicsTest, public ::testing::WithParamInterface<ColliderHistory> {
protected:
    static BoxCollider* Box(RigidBody& rb, Vec2 c, Vec3 size = Vec3(1)) {
        return rb.gameObject().AddComponent<BoxCollider>(Vec3(c, 0), size);
    }
    // The body's colliders, in its order, made again on a fresh body.
    RigidBody* Remake(const RigidBody& original) {
        RigidBody* rb = MakeBody("Fresh", Vec3(0));
        // Walks the list in the body's own order, because float sums depend on the order of their
        // terms and the results are compared bit for bit.
        for (Collider* c : original.Colliders()) {
            GameObject* holder = &rb->gameObject();
            // A collider on another object gets an object of its own under the new body. Only the
            // local position is carried over, which is enough for a direct child that is neither
            // turned nor scaled.
            if (&c->gameObject() != &original.gameObject()) {
                holder = scene->CreateObject("FreshChild");
                holder->transform().SetParent(&rb->transform(), false);
                holder->transform().SetLocalPosition(c->transform().LocalPosition());
            }
            if (auto* box = dynamic_cast<BoxCollider*>(c))
                holder->AddComponent<BoxCollider>(box->Center(), box->Size());
            else
                holder->AddComponent<SphereCollider>(c->Center(), static_cast<SphereCollider*>(c)->Radius());
        }
        return rb;
    }
};

// The comparisons are exact on purpose. A tolerance would hide rounding left in the running sums
// by colliders that have since been removed, moved or reshaped.
TEST_P(ColliderHistoryTest, MassDataIsThatOfTheSameCollidersMadeAfresh) {
    RigidBody* rb = MakeBody("Changed", Vec3(0));
    GetParam().run(*world, *rb);
    RigidBody* fresh = Remake(*rb);
    ASSERT_EQ(fresh->ColliderCount(), rb->ColliderCount());
    EXPECT_EQ(rb->CenterOfMass().x, fresh->CenterOfMass().x);
    EXPECT_EQ(rb->CenterOfMass().y, fresh->CenterOfMass().y);
    EXPECT_EQ(rb->SolverInertia(), fresh->SolverInertia());
    EXPECT_EQ(rb->InertiaTensor(), fresh->InertiaTensor());
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ColliderHistoryTest,
    ::testing::Values(
        ColliderHistory{"MiddleColliderRemoved",
                        [](PhysicsWorld&, RigidBody& rb) {
                            auto* a = rb.gameObject().AddComponent<SphereCollider>(Vec3(-1, 0, 0), 0.7f);
                            auto* b = rb.gameObject().AddComponent<BoxCollider>(Vec3(1, 0, 0), Vec3(1));
                            rb.gameObject().AddComponent<BoxCollider>(Vec3(3, 1, 0), Vec3(2, 1, 1));
                            // Taken out from between two others, so the sums cannot just drop
                            // their last term.
                            b->SetEnabled(false);
                            rb.gameObject().AddComponent<BoxCollider>(Vec3(2, 2, 0), Vec3(1));
                            a->SetEnabled(false);
                            // The order is now the (3, 1) box, the (2, 2) box and then the sphere,
                            // which was first to begin with.
                            a->SetEnabled(true);  // back, as the last one
                        }},
        ColliderHistory{"ColliderReshaped",
                        [](PhysicsWorld&, RigidBody& rb) {
                            auto* a = rb.gameObject().AddComponent<BoxCollider>(Vec3(0), Vec3(1));
                            auto* b = rb.gameObject().AddComponent<SphereCollider>(Vec3(1, 0, 0), 0.5f);
                            // Reshaped while the sphere after it is already counted, so the old
                            // share of this box lies under a later one in the sums.
                            a->SetSize(Vec3(3, 1, 1));
                            rb.gameObject().AddComponent<BoxCollider>(Vec3(2, 2, 0), Vec3(1));
                            b->SetCenter(Vec3(0, -2, 0));
                            // Centre and radius change one after the other, with a box added
                            // before and another after, so the sums have to be right at each point
                            // in between.
                            b->SetRadius(1.5f);
                            rb.gameObject().AddComponent<BoxCollider>(Vec3(-2, 1, 0), Vec3(1));
                        }},
        ColliderHistory{"ChildColliderMovedThenSynced",
                        [](PhysicsWorld& world, RigidBody& rb) {
                            GameObject* child = rb.gameObject().GetScene().CreateObject("Child");
                            child->transform().SetParent(&rb.transform(), false);
                            child->transform().SetLocalPosition(Vec3(1, 0, 0));
                            child->AddComponent<BoxCollider>(Vec3(0), Vec3(1));
                            rb.gameObject().AddComponent<BoxCollider>(Vec3(0, 2, 0), Vec3(1));
                            // The box is already counted at (1, 0) when its object moves to (4,
                            // -1). SyncTransforms brings the move into the physics before the next
                            // box is added on top.
                            child->transform().SetLocalPosition(Vec3(4, -1, 0));
                            world.SyncTransforms();
                            rb.gameObject().AddComponent<BoxCollider>(Vec3(-1, 0, 0), Vec3(1));
                        }},
        ColliderHistory{"CollidersChangedWhileKinematic",
                        [](PhysicsWorld&, RigidBody& rb) {
                            auto* a = rb.gameObject().AddComponent<BoxCollider>(Vec3(0), Vec3(1));
                            rb.gameObject().AddComponent<BoxCollider>(Vec3(1, 0, 0), Vec3(1));
                            rb.SetKinematic(true);  // takes no mass data while it is kinematic
                            a->SetEnabled(false);
                            rb.gameObject().AddComponent<BoxCollider>(Vec3(5, 3, 0), Vec3(2, 2, 1));
                            // From here on the body needs mass data again, for the two colliders
                            // left: the box at (1, 0) and the one added while it was kinematic.
                            rb.SetKinematic(false);
                        }}),
    [](const ::testing::TestParamInfo<ColliderHistory>& info) { return std::string(info.param.name); });

// In the plane the torque of a push f at offset r is r.x * f.y - r.y * f.x. A push of 4 along x,
// applied 1 above the centre, gives -4 (clockwise), and 1 below gives +4.
TEST_F(PhysicsTest, ForcesAtPointsAndInstantModesActAboutTheCentreOfMass) {
    struct Case {
        const char* name;
        ForceMode mode;
        Vec3 offset;  // from the centre of mass
        Vec2 dv;      // expected change of linear velocity
        float dw;     // expected change of spin
    };
    // With these, the off-centre force changes speed by 4 / 2 * 0.02 = 0.04 and spin by -4 / 0.5 *
    // 0.02 = -0.16. The impulse has no step time in it and gives 2 and 8 at once; acceleration and
    // velocity change leave out the mass.
    const float m = 2.0f, i = 0.5f;
    const Case cases[] = {
        {"force at centre", ForceMode::Force, Vec3(0), Vec2(4 / m * Dt, 0), 0.0f},
        {"force off centre", ForceMode::Force, Vec3(0, 1, 0), Vec2(4 / m * Dt, 0), -4.0f / i * Dt},
        {"acceleration", ForceMode::Acceleration, Vec3(0), Vec2(4 * Dt, 0), 0.0f},
        {"impulse off centre", ForceMode::Impulse, Vec3(0, -1, 0), Vec2(4 / m, 0), 4.0f / i},
        {"velocity change", ForceMode::VelocityChange, Vec3(0), Vec2(4, 0), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigidBody* rb = MakeBody(c.name, Vec3(0), {{0.5f, 0}}, m);
        rb->SetCenterOfMass(Vec3(0.5f, 0, 0));
        rb->SetInertiaTensor(Vec3(i));
        // The off-centre impulse spins the body at 8, which the default maximum of 7 would cut
        // down.
        rb->SetMaxAngularVelocity(100.0f);
        rb->AddForceAtPosition(Vec3(4, 0, 0), rb->WorldCenterOfMass() + c.offset, c.mode);
        world->Step(Dt);
        EXPECT_NEAR(rb->LinearVelocity().x, c.dv.x, 1e-4f);
        EXPECT_NEAR(rb->LinearVelocity().y, c.dv.y, 1e-4f);
        EXPECT_NEAR(rb->AngularVelocity().z, c.dw, 1e-4f);
        // The next case puts its body in the same place, where the two would overlap and push each
        // other.
        Object::DestroyImmediate(&rb->gameObject());
    }
}

// ---------------------------------------------------------------------------------------------
// Motion

TEST_F(PhysicsTest, ColliderlessBodyIsNotSlowedByBox2DsTravelCap) {
    RigidBody* shot = MakeBody("Shot", Vec3(0));
    shot->SetFreezeRotation(true);
    // 130 * 0.02 = 2.6 units per step, above the 2 that Box2D lets a body travel. Five steps must
    // bring the shot to 13.
    shot->SetLinearVelocity(Vec3(130, 0, 0));
    // The same speed on a body Box2D simulates is capped at 2 units per step.
    RigidBody* boxed = MakeBody("Boxed", Vec3(0, 50, 0), {{0, 0}});
    boxed->SetLinearVelocity(Vec3(130, 0, 0));
    for (int step = 1; step <= 5; ++step) {
        world->Step(Dt);
        EXPECT_NEAR(shot->Position().x, 130.0f * Dt * step, 1e-3f) << "step " << step;
        EXPECT_NEAR(shot->transform().Position().x, shot->Position().x, 1e-6f);
    }
    EXPECT_FLOAT_EQ(shot->LinearVelocity().x, 130.0f);
    EXPECT_FALSE(shot->IsSimulatedByBox2D());
    EXPECT_TRUE(boxed->IsSimulatedByBox2D());
    // Capped at 2 per step the boxed body gets to about 10, while uncapped it would be at 13; the
    // limit of 12 tells the two apart.
    EXPECT_LT(boxed->Position().x, 130.0f * Dt * 5 - 1.0f);
}

// A collider-less body's moves are kept from Box2D until it needs them; a collider joining
// the body must land where the layer says the body is, also on an axis, where Box2D's centre
// of mass is a signed zero away from the position.
TEST_F(PhysicsTest, ColliderJoiningAFreeBodyLandsWhereTheBodyWasMoved) {
    // The second start lies on the y axis and, with no speed along x, stays there, which is the
    // signed zero case.
    for (Vec3 start : {Vec3(3, 2, 0), Vec3(0, 4, 0)}) {
        RigidBody* rb = MakeBody("Free", start);
        rb->SetLinearVelocity(Vec3(start.x == 0.0f ? 0.0f : 5.0f, -1.0f, 0.0f));
        rb->SetAngularVelocity(Vec3(0, 0, 1));
        for (int i = 0; i < 3; ++i) world->Step(Dt);
        rb->SetRotation(QuatFromZ(40));
        world->Step(Dt);
        // Moves by velocity, by rotation and by position are mixed before the collider joins. Four
        // steps at -1 and the shift of 1 leave y at start.y - 0.08 + 1.
        rb->SetPosition(rb->Position() + Vec3(0, 1, 0));
        const Vec3 at = rb->Position();
        // Without colliders and with no centre set, the centre of mass is the position itself, so
        // the two must be equal exactly.
        EXPECT_EQ(rb->WorldCenterOfMass(), at);
        EXPECT_NEAR(at.y, start.y - 4.0f * Dt + 1.0f, 1e-5f);

        auto* box = rb->gameObject().AddComponent<BoxCollider>(Vec3(0.0f), Vec3(1.0f));
        EXPECT_TRUE(rb->IsSimulatedByBox2D());
        EXPECT_EQ(rb->Position(), at);
        std::array<Collider*, 4> found{};
        // A small probe at the body's position shows where the shape really is in Box2D, which the
        // body's own Position() could not prove.
        ASSERT_EQ(world->OverlapSphere(at, 0.05f, ~0u, found), 1) << "start " << start.x << "," << start.y;
        EXPECT_EQ(found[0], box);
        // Turned about 41 degrees, the unit box reaches 0.71 along x, short of this.
        EXPECT_EQ(world->OverlapSphere(at + Vec3(0.8f, 0, 0), 0.05f, ~0u, found), 0);
        EXPECT_NEAR(ZAngleOf(rb->Rotation()), 40.0f + Dt * Mathf::Rad2Deg, 1e-3f);  // one step's spin
        // Clears the space for the second start.
        Object::DestroyImmediate(&rb->gameObject());
    }
}

TEST_F(PhysicsTest, ForcesActAlikeOnFreeAndSimulatedBodies) {
    RigidBody* free = MakeBody("Free", Vec3(0), {}, 2.0f);
    // Placed 20 units away so that the bodies never meet. The one without a box is moved outside
    // Box2D, the other by it, and both must integrate alike.
    RigidBody* boxed = MakeBody("Boxed", Vec3(0, 20, 0), {{0, 0}}, 2.0f);
    for (int i = 0; i < 10; ++i) {
        free->AddForce(Vec3(3, -1, 0));
        boxed->AddForce(Vec3(3, -1, 0));
        world->Step(Dt);
    }
    EXPECT_NEAR(free->LinearVelocity().x, boxed->LinearVelocity().x, 1e-5f);
    EXPECT_NEAR(free->LinearVelocity().y, boxed->LinearVelocity().y, 1e-5f);
    EXPECT_NEAR(free->Position().x, boxed->Position().x, 1e-5f);
    // The start height is taken off before comparing. The tolerance is wider than for x because
    // floats near 20 are coarser than floats near 0.
    EXPECT_NEAR(free->Position().y - 0.0f, boxed->Position().y - 20.0f, 1e-4f);
    // Both could be wrong in the same way, so one is also held against the plain sum: 3 / 2 * 10 *
    // 0.02 = 0.3.
    EXPECT_NEAR(free->LinearVelocity().x, 3.0f / 2.0f * 10 * Dt, 1e-5f);
}

TEST_F(PhysicsTest, SpinIsClampedToTheBodysMaximumAfterEachStep) {
    RigidBody* rb = MakeBody("Spinner", Vec3(0), {{0, 0}});
    EXPECT_FLOAT_EQ(rb->MaxAngularVelocity(), 7.0f);
    rb->SetAngularVelocity(Vec3(0, 0, -20));
    world->Step(Dt);
    // The clamp limits the amount of spin and keeps its direction: -20 becomes -7, and further
    // down 20 becomes 11 under the raised maximum.
    EXPECT_FLOAT_EQ(rb->AngularVelocity().z, -7.0f);
    rb->SetMaxAngularVelocity(11.0f);
    rb->SetAngularVelocity(Vec3(0, 0, 20));
    world->Step(Dt);
    EXPECT_FLOAT_EQ(rb->AngularVelocity().z, 11.0f);
}

TEST_F(PhysicsTest, TransformMovedByCodeIsPushedIntoTheBodyAtTheNextStep) {
    RigidBody* rb = MakeBody("Body", Vec3(0), {{0, 0}});
    rb->SetLinearVelocity(Vec3(1, 0, 0));
    // Only the transform is told of the move. The step must take over that pose first and then add
    // its own motion, 1 * 0.02 along world x; the 30 degree turn does not turn the velocity.
    rb->transform().SetPositionAndRotation(Vec3(5, 6, 0), QuatFromZ(30));
    world->Step(Dt);
    EXPECT_NEAR(rb->Position().x, 5.0f + Dt, 1e-5f);
    EXPECT_NEAR(rb->Position().y, 6.0f, 1e-5f);
    EXPECT_NEAR(ZAngleOf(rb->Rotation()), 30.0f, 1e-3f);
    EXPECT_NEAR(rb->transform().Position().x, rb->Position().x, 1e-6f);
}

TEST_F(PhysicsTest, InterpolatedBodyIsDrawnBetweenStepsAndAtOnceAfterATeleport) {
    RigidBody* rb = MakeBody("Body", Vec3(0), {{0, 0}});
    rb->SetInterpolation(Interpolation::Interpolate);
    rb->SetLinearVelocity(Vec3(10, 0, 0));
    world->Step(Dt);
    world->Step(Dt);
    // The last two steps ended at 0.2 and 0.4. The argument blends between them: 0 gives the
    // earlier pose, 1 the latest, and 0.5 gives 0.3.
    EXPECT_NEAR(rb->RenderPose(0.0f).position.x, 0.2f, 1e-5f);
    EXPECT_NEAR(rb->RenderPose(0.5f).position.x, 0.3f, 1e-5f);
    EXPECT_NEAR(rb->RenderPose(1.0f).position.x, 0.4f, 1e-5f);

    rb->SetPosition(Vec3(-80, 0, 0));
    EXPECT_TRUE(rb->TeleportedThisStep());
    // The jump resets the earlier pose too. Otherwise a frame halfway through would draw the body
    // at about -39.8, sweeping across the scene.
    EXPECT_NEAR(rb->RenderPose(0.5f).position.x, -80.0f, 1e-5f);
    world->Step(Dt);
    EXPECT_TRUE(rb->TeleportedThisStep());  // still the step that showed the jump
    EXPECT_NEAR(rb->RenderPose(0.0f).position.x, -80.0f, 1e-4f);
    EXPECT_NEAR(rb->RenderPose(1.0f).position.x, -80.0f + 0.2f, 1e-4f);
    world->Step(Dt);
    // The flag lasts through the first step after the jump and clears with the second. By then the
    // poses are -79.8 and -79.6, so halfway is -79.7.
    EXPECT_FALSE(rb->TeleportedThisStep());
    EXPECT_NEAR(rb->RenderPose(0.5f).position.x, -80.0f + 0.3f, 1e-4f);
}

TEST_F(PhysicsTest, BodyAndCollidersLeaveTheWorldWithTheirObject) {
    RigidBody* rb = MakeBody("Body", Vec3(0), {{0, 0}});
    rb->SetLinearVelocity(Vec3(1, 0, 0));
    std::array<Collider*, 4> found{};
    EXPECT_EQ(world->OverlapSphere(Vec3(0), 0.1f, Physics::AllLayers, found), 1);

    rb->gameObject().SetActive(false);
    rb->AddForce(Vec3(100, 0, 0));  // ignored while out of the world
    world->Step(Dt);
    EXPECT_EQ(world->OverlapSphere(Vec3(0), 0.1f, Physics::AllLayers, found), 0);
    // The body kept its velocity of 1 but did not move during the step it missed.
    EXPECT_FLOAT_EQ(rb->Position().x, 0.0f);

    rb->gameObject().SetActive(true);
    EXPECT_EQ(world->OverlapSphere(Vec3(0), 0.1f, Physics::AllLayers, found), 1);
    world->Step(Dt);
    // The velocity from before is back and the force is not: with mass 1 it would have added 100 *
    // 0.02 = 2.
    EXPECT_NEAR(rb->LinearVelocity().x, 1.0f, 1e-6f);
    EXPECT_NEAR(rb->Position().x, Dt, 1e-6f);
}

TEST_F(PhysicsTest, ColliderOnAChildUsesItsLocalOffsetAndMovesToABodyAddedLater) {
    GameObject* root = scene->CreateObject("Root");
    root->transform().SetPositionAndRotation(Vec3(10, 0, 0), QuatFromZ(90));
    GameObject* child = scene->CreateObject("Child");
    child->transform().SetParent(&root->transform(), false);
    child->transform().SetLocalPosition(Vec3(2, 0, 0));
    auto* box = child->AddComponent<BoxCollider>(Vec3(0), Vec3(1));
    EXPECT_EQ(box->AttachedRigidBody(), nullptr);  // static until a body appears above it

    auto* rb = root->AddComponent<RigidBody>();
    EXPECT_EQ(box->AttachedRigidBody(), rb);
    // The child's offset counts in the body's frame, (2, 0). The root's quarter turn puts that 2
    // above it in the world, at (10, 2).
    EXPECT_NEAR(rb->CenterOfMass().x, 2.0f, 1e-5f);
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 10.0f, 1e-5f);
    EXPECT_NEAR(rb->WorldCenterOfMass().y, 2.0f, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast(Vec3(10, -5, 0), Vec3(0, 1, 0), 20, Physics::AllLayers, hit));
    // The ray climbs from y = -5 to the lower face of the box at 2 - 0.5 = 1.5, a way of 6.5.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-5f);
    EXPECT_EQ(hit.rigidbody, rb);

    // Destroys the body component alone; root and child stay, and the same ray must find the box
    // at the same distance but with no body.
    Object::DestroyImmediate(rb);  // the collider falls back to static, where it stands
    EXPECT_EQ(box->AttachedRigidBody(), nullptr);
    ASSERT_TRUE(world->Raycast(Vec3(10, -5, 0), Vec3(0, 1, 0), 20, Physics::AllLayers, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-5f);
    EXPECT_EQ(hit.rigidbody, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Collisions

class CollisionTest : public PhysicsTest {
protected:
    // Two 3x3 blocks of boxes, A moving +x into B which rests at its right.
    void MakeBlocks(float gap) {
        // A's right face is at 1.5 and B's left face at 1.5 + gap. A covers 5 * 0.02 = 0.1 per
        // step, so the gap of 0.05 used below is closed within the first one.
        a = MakeBody("A", Vec3(0), {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}});
        b = MakeBody("B", Vec3(3 + gap, 0, 0), {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}});
        logA = a->gameObject().AddComponent<CollisionLog>();
        logB = b->gameObject().AddComponent<CollisionLog>();
        a->SetLinearVelocity(Vec3(5, 0, 0));
    }
    RigidBody *a = nullptr, *b = nullptr;
    CollisionLog *logA = nullptr, *logB = nullptr;
};

TEST_F(CollisionTest, OneEnterPerBodyPairThenStayEveryStep) {
    MakeBlocks(0.05f);
    for (int i = 0; i < 6; ++i) world->Step(Dt);
    ASSERT_FALSE(logA->events.empty());
    ASSERT_FALSE(logB->events.empty());
    auto enters = [](const CollisionLog* l) {
        int n = 0;
        // The bool adds 1 for an enter and 0 for a stay.
        for (auto& e : l->events) n += e.enter;
        return n;
    };
    EXPECT_EQ(enters(logA), 1);
    EXPECT_EQ(enters(logB), 1);
    EXPECT_TRUE(logA->events.front().enter);
    EXPECT_EQ(logA->events.front().other, "B");
    EXPECT_EQ(logB->events.front().other, "A");
    // Three boxes of A's face touch three of B's: every contact point of the pair is there.
    EXPECT_GE(logA->events.front().contacts, 3);
    // Each side is told as often as the other.
    EXPECT_EQ(logA->events.size(), logB->events.size());
    for (size_t i = 1; i < logA->events.size(); ++i) EXPECT_FALSE(logA->events[i].enter);
}

TEST_F(CollisionTest, RelativeVelocityIsTheOtherBodysMinusOwnAndNormalPointsAtSelf) {
    MakeBlocks(0.05f);
    // Stops at the first report, so the front events belong to the first impact.
    for (int i = 0; i < 3 && logA->events.empty(); ++i) world->Step(Dt);
    ASSERT_FALSE(logA->events.empty());
    const Event& ea = logA->events.front();
    const Event& eb = logB->events.front();
    // The closing speed before the impact was resolved.
    EXPECT_NEAR(ea.relativeVelocity.x, -5.0f, 1e-4f);
    EXPECT_NEAR(eb.relativeVelocity.x, 5.0f, 1e-4f);
    // A is on the left of B, so the normal that points at A runs along -x; B sees the opposite.
    EXPECT_NEAR(ea.normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(eb.normal.x, 1.0f, 1e-4f);
    EXPECT_TRUE(ea.otherHasBody);
}

TEST_F(CollisionTest, StaticColliderHearsTheBodyAndTheBodyHearsIt) {
    GameObject* planet = scene->CreateObject("Planet");
    planet->transform().SetPosition(Vec3(3, 0, 0));
    planet->transform().SetLocalScale(Vec3(2));  // a diameter-1 sphere scaled to radius 1
    planet->AddComponent<SphereCollider>(Vec3(0), 0.5f);
    auto* planetLog = planet->AddComponent<CollisionLog>();
    RigidBody* ship = MakeBody("Ship", Vec3(0), {{0, 0}, {0, 1}});
    auto* shipLog = ship->gameObject().AddComponent<CollisionLog>();
    ship->SetLinearVelocity(Vec3(4, 0, 0));
    // The ship's face at 0.5 has 1.5 units to go to the planet's surface at 2. At 0.08 per step
    // that takes about 19 steps, well within the 40 allowed.
    for (int i = 0; i < 40 && planetLog->events.empty(); ++i) world->Step(Dt);
    ASSERT_FALSE(planetLog->events.empty());
    ASSERT_FALSE(shipLog->events.empty());
    EXPECT_TRUE(planetLog->events.front().enter);
    EXPECT_EQ(planetLog->events.front().other, "Ship");
    EXPECT_TRUE(planetLog->events.front().otherHasBody);
    EXPECT_NEAR(planetLog->events.front().relativeVelocity.x, 4.0f, 1e-4f);
    EXPECT_EQ(shipLog->events.front().other, "Planet");
    EXPECT_FALSE(shipLog->events.front().otherHasBody);
    // The box reaches 0.5 ahead of the ship's position, so touching the surface at x = 2 means
    // standing at about 1.5.
    EXPECT_LT(ship->Position().x, 1.6f);  // stopped at the surface
}

TEST_F(CollisionTest, IgnoredLayerPairsPassThroughSilently) {
    Layers::SetName(8, "Ship");
    Layers::SetName(10, "Debris");
    Physics::IgnoreLayerCollision(8, 10);
    // Asked with the layers swapped: the setting holds for the pair, not for a direction.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 8));
    MakeBlocks(0.05f);
    // The layers are set when the boxes already exist, so the change has to reach colliders that
    // are in the world.
    a->gameObject().SetLayer(8);
    b->gameObject().SetLayer(10);
    for (int i = 0; i < 20; ++i) world->Step(Dt);
    EXPECT_TRUE(logA->events.empty());
    // Twenty free steps take A to 2.0. Pushing B along at a shared speed of 2.5 it would get to
    // about 1 only.
    EXPECT_GT(a->Position().x, 1.5f);  // straight through B

    // Un-ignoring takes effect within two steps (Box2D pairs the shapes at the end of one).
    Physics::IgnoreLayerCollision(8, 10, false);
    world->Step(Dt);
    world->Step(Dt);
    EXPECT_FALSE(logA->events.empty());
}

TEST_F(CollisionTest, HandlersMayDestroyCollidersAndObjectsDuringDispatch) {
    MakeBlocks(0.05f);
    logA->onEnter = [&](const Collision& c) {
        // Tear the other side down at once, colliders first, then its whole object.
        for (auto* box : c.gameObject->GetComponents<BoxCollider>()) Object::DestroyImmediate(box);
        Object::DestroyImmediate(c.gameObject);
    };
    for (int i = 0; i < 3 && logA->events.empty(); ++i) world->Step(Dt);
    // B's log was destroyed with B, so from here on only A's log may be read.
    ASSERT_EQ(logA->events.size(), 1u);
    EXPECT_EQ(scene->Find("B"), nullptr);
    // The pair is gone from the world, so another step must not report a stay for it.
    world->Step(Dt);
    EXPECT_EQ(logA->events.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Queries

TEST_F(PhysicsTest, SphereCastCountsShapesOverlappingAtTheStartAtDistanceZero) {
    MakeBody("Around", Vec3(0), {{0, 0}});          // the circle starts inside this box
    MakeBody("Grazed", Vec3(0, 0.9f, 0), {{0, 0}}); // overlaps the circle's edge only
    MakeBody("Ahead", Vec3(5, 0, 0), {{0, 0}});
    std::array<RaycastHit, 8> hits{};
    // Hits come sorted by distance, and equal distances by creation. The circle reaches up to 0.5
    // and the grazed box starts at 0.4, so both of the first two already overlap at the start.
    int n = world->SphereCast(Vec3(0), 0.5f, Vec3(1, 0, 0), 10.0f, Physics::AllLayers, hits);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[1].distance, 0.0f);
    EXPECT_EQ(hits[0].collider->gameObject().Name(), "Around");  // ties in creation order
    EXPECT_EQ(hits[1].collider->gameObject().Name(), "Grazed");
    EXPECT_NEAR(hits[2].distance, 4.0f, 1e-5f);  // face at 4.5 less the radius
    // The distance is how far the circle's centre travels, 4.0, while the point lies on the
    // surface that was touched, at 4.5.
    EXPECT_NEAR(hits[2].point.x, 4.5f, 1e-5f);
    EXPECT_NEAR(hits[2].normal.x, -1.0f, 1e-5f);
    EXPECT_EQ(hits[2].rigidbody->gameObject().Name(), "Ahead");
}

TEST_F(PhysicsTest, SphereCastKeepsTheNearestHitsOnTheMaskedLayers) {
    Layers::SetName(8, "Ship");
    Layers::SetName(10, "Debris");
    // Made far to near, so creation order would give the wrong answer.
    for (float x : {9.0f, 7.0f, 5.0f, 3.0f}) MakeBody("Box" + std::to_string(int(x)), Vec3(x, 0, 0), {{0, 0}})->gameObject().SetLayer(8);
    MakeBody("Debris", Vec3(2, 0, 0), {{0, 0}})->gameObject().SetLayer(10);
    // A box turned 45 degrees: the path passes 0.3 below its left vertex, so it meets a face.
    GameObject* diamond = &MakeBody("Diamond", Vec3(12, 0.3f, 0), {{0, 0}})->gameObject();
    diamond->transform().SetRotation(QuatFromZ(45));
    diamond->SetLayer(8);
    // The diamond was turned through its transform and no step follows, so without this the cast
    // would still meet it unturned.
    world->SyncTransforms();

    std::array<RaycastHit, 2> two{};
    // The direction has length 2 and the distances still come out in world units: the box at 3 has
    // its face at 2.5, less the radius 2.25. The debris box is nearer, but its layer is not in the
    // mask.
    int n = world->SphereCast(Vec3(0), 0.25f, Vec3(2, 0, 0), 20.0f, Layers::GetMask({"Ship"}), two);
    // With room for two, the hits kept must be the boxes at 3 and 5, which were made last.
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(two[0].distance, 2.25f, 1e-5f);
    EXPECT_NEAR(two[1].distance, 4.25f, 1e-5f);

    std::array<RaycastHit, 8> all{};
    n = world->SphereCast(Vec3(0), 0.25f, Vec3(1, 0, 0), 20.0f, Layers::GetMask({"Ship"}), all);
    // The four boxes in the row and the diamond behind them.
    ASSERT_EQ(n, 5);
    // The lower-left face has normal (-h, -h), h = sqrt(0.5), at 0.5 from the centre; the
    // circle's centre (t, 0) touches it at 0.25 from it: -h (t - 12) + 0.3 h = 0.75.
    const float h = std::sqrt(0.5f);
    // This comes to about 11.24.
    EXPECT_NEAR(all[4].distance, 12.3f - 0.75f / h, 1e-4f);
    EXPECT_NEAR(all[4].normal.x, -h, 1e-4f);
    EXPECT_NEAR(all[4].normal.y, -h, 1e-4f);
    EXPECT_EQ(world->SphereCast(Vec3(0), 0.25f, Vec3(1, 0, 0), 20.0f, Layers::GetMask({"Debris"}), all), 1);
}

TEST_F(PhysicsTest, RaycastFindsTheNearestShapeItEnters) {
    GameObject* planet = scene->CreateObject("Planet");
    planet->transform().SetPosition(Vec3(10, 0, 0));
    planet->AddComponent<SphereCollider>(Vec3(0), 2.0f);
    MakeBody("Far", Vec3(20, 0, 0), {{0, 0}});
    MakeBody("Around", Vec3(0), {{0, 0}});
    RaycastHit hit;
    ASSERT_TRUE(world->Raycast(Vec3(0), Vec3(1, 0, 0), 50, Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider->gameObject().Name(), "Planet");  // not the box it starts in
    // The sphere's near side is at 10 - 2 = 8. A ray skips the shape it starts in, whereas a
    // sphere cast reports it at distance zero.
    EXPECT_NEAR(hit.distance, 8.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
    EXPECT_EQ(hit.rigidbody, nullptr);
    // The same ray cut off 0.1 short of the surface finds nothing.
    EXPECT_FALSE(world->Raycast(Vec3(0), Vec3(1, 0, 0), 7.9f, Physics::AllLayers, hit));
}

TEST_F(PhysicsTest, OverlapSphereKeepsTheNearestInCreationOrder) {
    MakeBody("Far", Vec3(2.4f, 0, 0), {{0, 0}});
    MakeBody("Near", Vec3(1.0f, 0, 0), {{0, 0}});
    MakeBody("Mid", Vec3(-1.8f, 0, 0), {{0, 0}});
    MakeBody("Out", Vec3(0, 3, 0), {{0, 0}});
    std::array<Collider*, 8> all{};
    // Nearest faces are at 1.9 for Far, 0.5 for Near, 1.3 for Mid and 2.5 for Out, so a radius of
    // 2 leaves out only the last. The order is that of creation, not of distance.
    int n = world->OverlapSphere(Vec3(0), 2.0f, Physics::AllLayers, all);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(all[0]->gameObject().Name(), "Far");
    EXPECT_EQ(all[1]->gameObject().Name(), "Near");
    EXPECT_EQ(all[2]->gameObject().Name(), "Mid");
    std::array<Collider*, 2> two{};
    n = world->OverlapSphere(Vec3(0), 2.0f, Physics::AllLayers, two);
    ASSERT_EQ(n, 2);
    // Distance decides who is kept when the room runs out: Far, at 1.9, is dropped although it was
    // created first.
    EXPECT_EQ(two[0]->gameObject().Name(), "Near");
    EXPECT_EQ(two[1]->gameObject().Name(), "Mid");
}

TEST_F(PhysicsTest, ClosestPointOnBoxesAndSpheres) {
    GameObject* go = scene->CreateObject("Body");
    go->transform().SetPositionAndRotation(Vec3(5, 0, 0), QuatFromZ(90));
    go->AddComponent<RigidBody>();
    auto* box = go->AddComponent<BoxCollider>(Vec3(1, 0, 0), Vec3(2, 1, 1));  // world centre (5, 1), 1 wide, 2 tall
    auto* ball = go->AddComponent<SphereCollider>(Vec3(-2, 0, 0), 0.5f);   // world centre (5, -2)
    // After the quarter turn the box spans x from 4.5 to 5.5 and y from 0 to 2. The point (8, 5)
    // is outside on both axes, so the answer is the corner (5.5, 2).
    Vec3 p = box->ClosestPoint(Vec3(8, 5, 0));
    EXPECT_NEAR(p.x, 5.5f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    p = box->ClosestPoint(Vec3(5.1f, 1.2f, 0));  // inside: the point itself
    EXPECT_NEAR(p.x, 5.1f, 1e-5f);
    EXPECT_NEAR(p.y, 1.2f, 1e-5f);
    p = ball->ClosestPoint(Vec3(5, -6, 0));
    EXPECT_NEAR(p.x, 5.0f, 1e-5f);
    // The point is straight below the ball, so the nearest spot is the ball's lowest one: -2 -
    // 0.5.
    EXPECT_NEAR(p.y, -2.5f, 1e-5f);
}

TEST_F(PhysicsTest, QueriesAreRepeatableForTheSameWorld) {
    // Six columns and five rows with narrow gaps. The columns drift at -1, 0 and 1 in turn, so
    // neighbours run into each other and the steps leave an uneven pile.
    for (int i = 0; i < 30; ++i)
        MakeBody("B" + std::to_string(i), Vec3(float(i % 6) * 1.3f, float(i / 6) * 1.1f, 0), {{0, 0}})->SetLinearVelocity(Vec3(float(i % 3) - 1, 1, 0));
    for (int i = 0; i < 20; ++i) world->Step(Dt);
    std::array<RaycastHit, 16> first{}, second{};
    int n1 = world->SphereCast(Vec3(-5, 3, 0), 0.4f, Vec3(1, 0.1f, 0), 30, Physics::AllLayers, first);
    int n2 = world->SphereCast(Vec3(-5, 3, 0), 0.4f, Vec3(1, 0.1f, 0), 30, Physics::AllLayers, second);
    ASSERT_EQ(n1, n2);
    // With fewer than two hits the order check below would compare nothing.
    ASSERT_GT(n1, 1);
    for (int i = 0; i < n1; ++i) {
        EXPECT_EQ(first[i].collider, second[i].collider);
        // Exact equality: the same cast on an unchanged world has to give the same bits.
        EXPECT_EQ(first[i].distance, second[i].distance);
        if (i > 0) {
            EXPECT_LE(first[i - 1].distance, first[i].distance);
        }
    }
}

}  // namespace
