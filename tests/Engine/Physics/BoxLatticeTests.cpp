// Lattice boxes: Box2D carries rectangles of a body's grid boxes, and every query, contact,
// mass and motion must come out as with one fixture per box.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <vector>

#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"

#include <box2d/box2d.h>

using namespace Tessaron::Engine;

namespace {

constexpr float Pitch = 0.5f;
const Vec2 Origin{-1.25f, -0.75f};

// Cells of a hull with a notch and a hole, plus boxes the lattice must leave to fixtures of
// their own: one off the grid, one of another size.
const std::vector<Vec2i> HullCells = {
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},  //
    {0, 1}, {1, 1}, {3, 1}, {4, 1}, {5, 1},          // hole at (2, 1)
    {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2},  //
    {1, 3}, {2, 3}, {3, 3}, {4, 3},                  // notched corners
};

struct Hull {
    std::unique_ptr<Scene> scene;
    PhysicsWorld* world = nullptr;
    RigidBody* body = nullptr;
    std::vector<BoxCollider*> boxes;  // HullCells, then the off-grid and the small box

    // reserve: room made for that many columns and rows of cells before the boxes come.
    static Hull Make(bool lattice, bool explicitMass, Vec2i reserve = Vec2i(0)) {
        Hull h;
        h.scene = Scene::Load(nullptr);
        h.world = &h.scene->System<PhysicsWorld>();
        GameObject* go = h.scene->CreateObject("Hull");
        go->transform().SetPosition(Vec3(1.3f, -0.7f, 0.0f));
        go->transform().SetRotation(glm::angleAxis(0.4f, Vec3(0, 0, 1)));
        h.body = go->AddComponent<RigidBody>();
        if (lattice) h.body->SetBoxLattice(Origin, Pitch);
        h.body->ReserveBoxLattice(reserve.x, reserve.y);
        h.body->SetMass(3.0f);
        for (Vec2i c : HullCells)
            h.boxes.push_back(go->AddComponent<BoxCollider>(
                Vec3(Origin + Vec2(static_cast<float>(c.x), static_cast<float>(c.y)) * Pitch, 0.0f), Vec3(Pitch)));
        h.boxes.push_back(go->AddComponent<BoxCollider>(Vec3(2.0f, 0.31f, 0.0f), Vec3(Pitch)));
        h.boxes.push_back(go->AddComponent<BoxCollider>(Vec3(-1.75f, 0.25f, 0.0f), Vec3(Pitch * 0.5f)));
        if (explicitMass) {
            h.body->SetCenterOfMass(Vec3(0.1f, 0.05f, 0.0f));
            h.body->SetInertiaTensor(Vec3(2.5f));
        }
        h.body->SetLinearVelocity(Vec3(0.7f, -0.3f, 0.0f));
        h.body->SetAngularVelocity(Vec3(0.0f, 0.0f, 1.9f));
        return h;
    }

    int FixtureCount() {
        int n = 0;
        for (b2Body* b = world->Native().GetBodyList(); b; b = b->GetNext())
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++n;
        return n;
    }
    int IndexOf(const Collider* c) const {
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i] == c) return static_cast<int>(i);
        return -1;
    }
    void Remove(int index) { boxes[static_cast<size_t>(index)]->SetEnabled(false); }
};

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

void ExpectSameVector(Vec3 a, Vec3 b, const char* what) {
    EXPECT_EQ(Bits(a.x), Bits(b.x)) << what << ".x " << a.x << " vs " << b.x;
    EXPECT_EQ(Bits(a.y), Bits(b.y)) << what << ".y " << a.y << " vs " << b.y;
}

// Casts and overlaps from all round the hull, wide and thin, near and grazing.
void ExpectSameQueries(Hull& a, Hull& b) {
    const Vec2 centre(1.3f, -0.7f);
    int hits = 0;
    for (int k = 0; k < 48; ++k) {
        const float angle = static_cast<float>(k) * 0.1309f;
        const Vec2 dir(std::cos(angle), std::sin(angle));
        const Vec2 from = centre + dir * 4.0f + Vec2(-dir.y, dir.x) * (static_cast<float>(k % 7) - 3.0f) * 0.37f;
        for (float radius : {0.0f, 0.12f, 0.6f}) {
            SCOPED_TRACE(testing::Message() << "cast " << k << " radius " << radius);
            std::array<RaycastHit, 32> ha{}, hb{};
            const int na = a.world->SphereCast(Vec3(from, 0.0f), radius, Vec3(-dir, 0.0f), 8.0f, Physics::AllLayers, ha);
            const int nb = b.world->SphereCast(Vec3(from, 0.0f), radius, Vec3(-dir, 0.0f), 8.0f, Physics::AllLayers, hb);
            ASSERT_EQ(na, nb);
            hits += na;
            for (int i = 0; i < na; ++i) {
                EXPECT_EQ(a.IndexOf(ha[i].collider), b.IndexOf(hb[i].collider));
                EXPECT_EQ(Bits(ha[i].distance), Bits(hb[i].distance));
                ExpectSameVector(ha[i].point, hb[i].point, "point");
                ExpectSameVector(ha[i].normal, hb[i].normal, "normal");
                EXPECT_EQ(ha[i].rigidbody, a.body);
            }
            RaycastHit ra, rb;
            const bool ya = a.world->Raycast(Vec3(from, 0.0f), Vec3(-dir, 0.0f), 8.0f, Physics::AllLayers, ra);
            ASSERT_EQ(ya, b.world->Raycast(Vec3(from, 0.0f), Vec3(-dir, 0.0f), 8.0f, Physics::AllLayers, rb));
            if (ya) {
                EXPECT_EQ(a.IndexOf(ra.collider), b.IndexOf(rb.collider));
                EXPECT_EQ(Bits(ra.distance), Bits(rb.distance));
            }
            std::array<Collider*, 8> oa{}, ob{};
            const Vec3 at(from - dir * (2.5f + radius), 0.0f);
            const int ma = a.world->OverlapSphere(at, radius + 0.3f, Physics::AllLayers, oa);
            ASSERT_EQ(ma, b.world->OverlapSphere(at, radius + 0.3f, Physics::AllLayers, ob));
            for (int i = 0; i < ma; ++i) EXPECT_EQ(a.IndexOf(oa[static_cast<size_t>(i)]), b.IndexOf(ob[static_cast<size_t>(i)]));
        }
    }
    EXPECT_GT(hits, 48 * 3 * 4);  // most casts cross the hull, through several boxes
}

void ExpectSameMotion(Hull& a, Hull& b) {
    ExpectSameVector(a.body->Position(), b.body->Position(), "position");
    ExpectSameVector(a.body->LinearVelocity(), b.body->LinearVelocity(), "velocity");
    ExpectSameVector(a.body->WorldCenterOfMass(), b.body->WorldCenterOfMass(), "centre of mass");
    EXPECT_EQ(Bits(a.body->AngleRadians()), Bits(b.body->AngleRadians()));
    EXPECT_EQ(Bits(a.body->SolverInertia()), Bits(b.body->SolverInertia()));
    EXPECT_EQ(a.body->ColliderCount(), b.body->ColliderCount());
}

TEST(BoxLattice, QueriesMassAndMotionMatchOneFixturePerBoxThroughLossesAndRegrowth) {
    for (bool explicitMass : {true, false}) {
        SCOPED_TRACE(explicitMass ? "explicit centre and inertia" : "centre and inertia from the boxes");
        Hull merged = Hull::Make(true, explicitMass);
        Hull plain = Hull::Make(false, explicitMass);
        // The hull's 21 grid boxes ride on a few rectangles; the two misfits keep their own.
        EXPECT_EQ(plain.FixtureCount(), 23);
        EXPECT_LE(merged.FixtureCount(), 2 + 6);
        ExpectSameQueries(merged, plain);

        const std::vector<std::vector<int>> rounds = {{8}, {0, 5, 13}, {14, 15, 16, 7}, {21}};
        for (const std::vector<int>& lost : rounds) {
            for (int i : lost) {
                merged.Remove(i);
                plain.Remove(i);
            }
            // The losses land between steps, as a hit's do, with the hull spinning.
            ExpectSameMotion(merged, plain);
            merged.scene->RunFixedStep();
            plain.scene->RunFixedStep();
            ExpectSameMotion(merged, plain);
            ExpectSameQueries(merged, plain);
        }
        // A box put back fills its cell again.
        for (int i : {8, 14}) {
            merged.boxes[static_cast<size_t>(i)]->SetEnabled(true);
            plain.boxes[static_cast<size_t>(i)]->SetEnabled(true);
        }
        for (int s = 0; s < 3; ++s) {
            merged.scene->RunFixedStep();
            plain.scene->RunFixedStep();
        }
        ExpectSameMotion(merged, plain);
        ExpectSameQueries(merged, plain);
        // Every list read from outside is whole and in the order the boxes came.
        const std::vector<Collider*>& la = merged.body->Colliders();
        const std::vector<Collider*>& lb = plain.body->Colliders();
        ASSERT_EQ(la.size(), lb.size());
        for (size_t i = 0; i < la.size(); ++i) EXPECT_EQ(merged.IndexOf(la[i]), plain.IndexOf(lb[i]));
    }
}

// Room made beforehand changes nothing the world does: a room that holds the whole hull, one
// that the hull's far rows and columns outgrow, and a room asked for without a lattice.
TEST(BoxLattice, RoomMadeBeforehandLeavesRectanglesQueriesAndMotionAsTheyWere) {
    struct Case {
        const char* what;
        bool lattice;
        Vec2i room;
    };
    for (const Case& c : {Case{"room for the whole hull", true, Vec2i(6, 4)},
                          Case{"room the hull outgrows", true, Vec2i(2, 3)},
                          Case{"room without a lattice", false, Vec2i(6, 4)}}) {
        SCOPED_TRACE(c.what);
        Hull roomy = Hull::Make(c.lattice, false, c.room);
        Hull grown = Hull::Make(c.lattice, false);
        roomy.scene->RunFixedStep();
        grown.scene->RunFixedStep();
        EXPECT_EQ(roomy.FixtureCount(), grown.FixtureCount());
        ExpectSameQueries(roomy, grown);
        for (int i : {8, 0, 20}) {
            roomy.Remove(i);
            grown.Remove(i);
        }
        roomy.scene->RunFixedStep();
        grown.scene->RunFixedStep();
        EXPECT_EQ(roomy.FixtureCount(), grown.FixtureCount());
        ExpectSameMotion(roomy, grown);
        ExpectSameQueries(roomy, grown);
    }
}

TEST(BoxLattice, LosingEveryBoxTakesTheBodyOutOfBox2DAndLeavesNoFixture) {
    Hull merged = Hull::Make(true, true);
    Hull plain = Hull::Make(false, true);
    merged.scene->RunFixedStep();
    plain.scene->RunFixedStep();
    for (int i = 0; i < static_cast<int>(merged.boxes.size()); ++i) {
        merged.Remove(i);
        plain.Remove(i);
    }
    EXPECT_FALSE(merged.body->IsSimulatedByBox2D());
    EXPECT_EQ(merged.FixtureCount(), 0);
    EXPECT_EQ(merged.body->ColliderCount(), 0);
    ExpectSameMotion(merged, plain);
    merged.scene->RunFixedStep();
    plain.scene->RunFixedStep();
    ExpectSameMotion(merged, plain);
}

class ContactRecorder : public Behaviour {
public:
    std::vector<ContactPoint> points;
    int collisions = 0;

protected:
    void OnCollisionEnter(const Collision& c) override { Record(c); }
    void OnCollisionStay(const Collision& c) override { Record(c); }

private:
    void Record(const Collision& c) {
        ++collisions;
        for (const ContactPoint& p : c.contacts) points.push_back(p);
    }
};

// A bar of boxes slides onto a wall: Box2D touches one rectangle, and each contact point must
// still name the box it lies on. A wall on an ignored layer is not touched at all.
TEST(BoxLattice, ContactPointsNameTheBoxUnderThemAndLayersStillFilter) {
    for (bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "wall on an ignored layer" : "wall on a colliding layer");
        auto scene = Scene::Load(nullptr);
        Physics::IgnoreLayerCollision(Layers::Ship, Layers::Planet, ignored);
        GameObject* wall = scene->CreateObject("Wall");
        wall->SetLayer(Layers::Planet);
        wall->transform().SetPosition(Vec3(0.0f, -1.0f, 0.0f));
        wall->AddComponent<BoxCollider>(Vec3(0.0f), Vec3(20.0f, 1.0f, 1.0f));

        GameObject* go = scene->CreateObject("Bar");
        go->SetLayer(Layers::Ship);
        go->transform().SetPosition(Vec3(0.3f, 0.0f, 0.0f));
        auto* body = go->AddComponent<RigidBody>();
        body->SetBoxLattice(Vec2(0.0f), Pitch);
        std::vector<BoxCollider*> boxes;
        for (int x = -4; x <= 4; ++x)
            boxes.push_back(go->AddComponent<BoxCollider>(Vec3(static_cast<float>(x) * Pitch, 0.0f, 0.0f), Vec3(Pitch)));
        body->SetMass(2.0f);
        body->SetLinearVelocity(Vec3(0.0f, -3.0f, 0.0f));
        auto* recorder = go->AddComponent<ContactRecorder>();
        for (int s = 0; s < 30; ++s) scene->RunFixedStep();

        if (ignored) {
            EXPECT_EQ(recorder->collisions, 0);
            EXPECT_LT(body->Position().y, -1.0f);  // went through
            continue;
        }
        ASSERT_FALSE(recorder->points.empty());
        for (const ContactPoint& p : recorder->points) {
            ASSERT_NE(p.thisCollider, nullptr);
            EXPECT_EQ(p.thisCollider->AttachedRigidBody(), body);
            const Vec3 local = go->transform().InverseTransformPoint(p.point);
            const Vec3 centre = static_cast<BoxCollider*>(p.thisCollider)->Center();
            EXPECT_LE(std::fabs(local.x - centre.x), Pitch * 0.5f + 0.02f) << "point " << local.x << " box " << centre.x;
            EXPECT_EQ(p.otherCollider->gameObject().Name(), "Wall");
        }
        // Resting on the wall, not sunk into it.
        EXPECT_NEAR(body->Position().y, -0.5f + Pitch * 0.5f, 0.05f);
    }
    Physics::IgnoreLayerCollision(Layers::Ship, Layers::Planet, false);
}

}  // namespace
