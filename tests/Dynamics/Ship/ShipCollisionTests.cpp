// Ship collisions (ShipImpacts): rams and parries between two real ships meeting through the
// physics layer, and the cut a newly raised shield makes through an enemy lying on its rim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Ship/ShipImpacts.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/VoxelGrid.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using namespace Tessaron::VoxelSystem;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

// Two ships whose single protruding blocks face each other across x = 0 (first row the nose,
// +y). The left ship's nose block is cell (3, 1), the one behind it (2, 1); the right ship's
// are (0, 1) and (1, 1). Every other block is at least 0.9 from the contact.
const std::initializer_list<std::string> LeftRows = {
    "HHH.",  // y 2
    "HCHH",  // y 1
    "HRH.",  // y 0
};
const std::initializer_list<std::string> RightRows = {
    ".HHH",
    "HHCH",
    ".HRH",
};
// The left ship with its Core as the protruding block.
const std::initializer_list<std::string> LeftCoreNoseRows = {
    "HHH.",
    "HCHR",
    "HHH.",
};
// A ship of nothing but Core blocks; its right face lies 0.5 from its origin.
const std::initializer_list<std::string> CoresOnlyRows = {
    "RR",
    "RR",
};

// A grid 4 wide meets at x = 0 when the ships sit at -+1 (faces at -+1 + 1); they overlap by
// 0.01 so that the first step makes the contact.
constexpr float Touch = 0.995f;

using Health = std::map<Vec3i, float, CellLess>;
using Losses_t = std::map<Vec3i, float, CellLess>;

Health HealthOf(const ShipVoxelBody& ship) {
    Health h;
    const VoxelGrid& g = *ship.Grid();
    for (int x = 0; x < g.size.x; ++x)
        for (int y = 0; y < g.size.y; ++y) {
            Voxel v;
            if (g.TryGet(Vec3i(x, y, 0), v)) h[Vec3i(x, y, 0)] = v.health;
        }
    return h;
}

// What each block lost since `before`; only the blocks that lost something.
Losses_t Losses(const Health& before, const ShipVoxelBody& ship) {
    Losses_t lost;
    const Health after = HealthOf(ship);
    for (const auto& [cell, h] : before) {
        auto it = after.find(cell);
        const float now = it == after.end() ? 0.0f : it->second;
        if (now != h) lost[cell] = h - now;
    }
    return lost;
}

// Records the ship's velocity when it hears a collision: one before ShipImpacts in the
// component list and one after it show the push the impact handler gave.
class VelocityProbe : public Behaviour {
public:
    Vec3 seen{0.0f};
    int calls = 0;

protected:
    void OnCollisionEnter(const Collision&) override {
        seen = GetComponent<RigidBody>()->LinearVelocity();
        ++calls;
    }
};

struct Notice {
    Vec3 point, direction;
};

class ShipCollisionTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        pool = ProjectilePool::GetOrCreate();
        pool->OnProjectileHit.Subscribe([this](Vec3 p, Vec3 d) { notices.push_back({p, d}); });
    }
    void TearDown() override {
        notices.clear();
        scene.reset();
    }
    void Restart() {
        TearDown();
        SetUp();
    }

    // A ship with the components the match flow gives it for collisions: the impact handler
    // between two velocity probes, and (on request) an energy shield.
    ShipVoxelBody* Ship(std::initializer_list<std::string> rows, const std::string& name, Vec3 position,
                        bool shield = true, bool coreLossFatal = true) {
        ShipOptions o;
        o.name = name;
        o.position = position;
        ShipVoxelBody* ship = MakeShip(*scene, rows, o);
        ship->SetCoreLossIsFatal(coreLossFatal);
        GameObject& go = ship->gameObject();
        probesBefore[ship] = go.AddComponent<VelocityProbe>();
        go.AddComponent<ShipImpacts>();
        probesAfter[ship] = go.AddComponent<VelocityProbe>();
        if (shield) go.AddComponent<EnergyShield>();
        return ship;
    }
    static ShipImpacts* Impacts(ShipVoxelBody* s) { return s->GetComponent<ShipImpacts>(); }
    static EnergyShield* Shield(ShipVoxelBody* s) { return s->GetComponent<EnergyShield>(); }

    // Puts both ships back at their meeting places, the left one at rest and the right one
    // closing at `speed`, and runs the step in which they touch.
    void Meet(ShipVoxelBody* left, ShipVoxelBody* right, float speed, float leftX = -Touch) {
        Place(left, Vec3(leftX, 0.0f, 0.0f), Vec3(0.0f));
        Place(right, Vec3(Touch, 0.0f, 0.0f), Vec3(-speed, 0.0f, 0.0f));
        scene->RunFixedStep();
    }
    // Moves the right ship well away and runs a step, so that the pair stops touching.
    void Part(ShipVoxelBody* right) {
        Place(right, Vec3(20.0f, 0.0f, 0.0f), Vec3(0.0f));
        scene->RunFixedStep();
    }
    static void Place(ShipVoxelBody* ship, Vec3 position, Vec3 velocity) {
        RigidBody* body = ship->Body();
        body->SetPosition(position);
        body->SetRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
        body->SetLinearVelocity(velocity);
        body->SetAngularVelocity(Vec3(0.0f));
    }

    std::unique_ptr<Scene> scene;
    ProjectilePool* pool = nullptr;
    std::vector<Notice> notices;
    std::map<ShipVoxelBody*, VelocityProbe*> probesBefore, probesAfter;
};

// Where the two noses meet after the step: halfway between the left nose's right face and
// the right nose's left face (each a full cell's width from its ship's origin).
float ContactX(const ShipVoxelBody& left, const ShipVoxelBody& right) {
    return 0.5f * ((left.transform().Position().x + 1.0f) + (right.transform().Position().x - 1.0f));
}

// ----- rams -----

TEST_F(ShipCollisionTest, RamDamagesEachShipsNearestBlocksByTheClosingSpeed) {
    struct Row {
        const char* name;
        float speed;
        Losses_t left, right;  // what each ship's blocks lose
        int rams;              // each ship's count
    };
    const Vec3i l1{3, 1, 0}, l2{2, 1, 0}, r1{0, 1, 0}, r2{1, 1, 0};
    const Row rows[] = {
        {"2.9 is too soft", 2.9f, {}, {}, 0},
        {"3: one block takes 2", 3.0f, {{l1, 2.0f}}, {{r1, 2.0f}}, 1},
        {"6: one block takes 4", 6.0f, {{l1, 4.0f}}, {{r1, 4.0f}}, 1},
        {"8.9: still one block", 8.9f, {{l1, 4.0f * 8.9f / 6.0f}}, {{r1, 4.0f * 8.9f / 6.0f}}, 1},
        {"9: two blocks take 6", 9.0f, {{l1, 6.0f}, {l2, 6.0f}}, {{r1, 6.0f}, {r2, 6.0f}}, 1},
        {"12: two blocks take 6", 12.0f, {{l1, 6.0f}, {l2, 6.0f}}, {{r1, 6.0f}, {r2, 6.0f}}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Restart();
        ShipVoxelBody* left = Ship(LeftRows, "Ship P1", Vec3(-Touch, 0, 0));
        ShipVoxelBody* right = Ship(RightRows, "Ship P2", Vec3(Touch, 0, 0));
        const Health leftBefore = HealthOf(*left), rightBefore = HealthOf(*right);
        Meet(left, right, r.speed);
        ASSERT_EQ(probesBefore[left]->calls, 1) << "the ships touched";

        const Losses_t lostLeft = Losses(leftBefore, *left), lostRight = Losses(rightBefore, *right);
        ASSERT_EQ(lostLeft.size(), r.left.size());
        ASSERT_EQ(lostRight.size(), r.right.size());
        for (const auto& [cell, amount] : r.left) EXPECT_NEAR(lostLeft.at(cell), amount, 1e-3f);
        for (const auto& [cell, amount] : r.right) EXPECT_NEAR(lostRight.at(cell), amount, 1e-3f);
        EXPECT_EQ(Impacts(left)->Rams(), r.rams);
        EXPECT_EQ(Impacts(right)->Rams(), r.rams);
        EXPECT_EQ(Impacts(left)->Parried() + Impacts(right)->Parried(), 0);

        // Each ship that counted a ram raised one hit notice at the contact, pointing away
        // from the other ship.
        ASSERT_EQ(notices.size(), static_cast<size_t>(2 * r.rams));
        for (const Notice& n : notices) {
            EXPECT_NEAR(n.point.x, ContactX(*left, *right), 0.01f);
            EXPECT_NEAR(n.point.y, 0.0f, 0.02f);
            EXPECT_EQ(n.point.z, 0.0f);
            EXPECT_NEAR(std::fabs(n.direction.x), 1.0f, 1e-3f);
            EXPECT_NEAR(n.direction.y, 0.0f, 1e-3f);
        }
        if (r.rams) {
            EXPECT_LT(notices[0].direction.x * notices[1].direction.x, 0.0f) << "opposite directions";
        }
        EXPECT_EQ(probesAfter[left]->seen, probesBefore[left]->seen) << "a ram pushes nothing";
    }
}

TEST_F(ShipCollisionTest, NearestBlockSkipsCoresAndAShipOfCoresTakesNothing) {
    struct Row {
        const char* name;
        std::initializer_list<std::string> leftRows;
        float leftX;
        Losses_t left;
        int leftRams;
    };
    const Row rows[] = {
        {"Core nose: the block behind it", LeftCoreNoseRows, -Touch, {{Vec3i(2, 1, 0), 4.0f}}, 1},
        {"Cores only: nothing", CoresOnlyRows, -0.495f, {}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Restart();
        ShipVoxelBody* left = Ship(r.leftRows, "Ship P1", Vec3(r.leftX, 0, 0));
        ShipVoxelBody* right = Ship(RightRows, "Ship P2", Vec3(Touch, 0, 0));
        const Health leftBefore = HealthOf(*left), rightBefore = HealthOf(*right);
        Meet(left, right, 6.0f, r.leftX);
        const Losses_t lostLeft = Losses(leftBefore, *left);
        ASSERT_EQ(lostLeft.size(), r.left.size());
        for (const auto& [cell, amount] : r.left) EXPECT_NEAR(lostLeft.at(cell), amount, 1e-3f);
        EXPECT_EQ(Impacts(left)->Rams(), r.leftRams) << "counted even with nothing to damage";
        EXPECT_EQ(Losses(rightBefore, *right), (Losses_t{{Vec3i(0, 1, 0), 4.0f}}));
        EXPECT_FALSE(left->IsDestroyed());
    }
}

TEST_F(ShipCollisionTest, RepeatGuardHoldsOffTheSamePairForAQuarterSecond) {
    struct Row {
        const char* name;
        float firstSpeed;
        int stepsBetween;  // fixed steps from the first contact to the second (at speed 6)
        bool firstCounts, secondCounts;
    };
    const Row rows[] = {
        {"0.2 s after a soft touch", 2.9f, 10, false, false},
        {"0.2 s after a ram", 6.0f, 10, true, false},
        {"0.3 s after a soft touch", 2.9f, 15, false, true},
        {"0.3 s after a ram", 6.0f, 15, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Restart();
        ShipVoxelBody* left = Ship(LeftRows, "Ship P1", Vec3(-Touch, 0, 0));
        ShipVoxelBody* right = Ship(RightRows, "Ship P2", Vec3(Touch, 0, 0));
        Meet(left, right, r.firstSpeed);
        const float first = Time::FixedTime();
        EXPECT_EQ(Impacts(left)->Rams(), r.firstCounts ? 1 : 0);
        Part(right);
        for (int i = 0; i < r.stepsBetween - 2; ++i) scene->RunFixedStep();
        const Health leftBefore = HealthOf(*left), rightBefore = HealthOf(*right);
        Meet(left, right, 6.0f);
        EXPECT_NEAR(Time::FixedTime() - first, static_cast<float>(r.stepsBetween) * Time::FixedDeltaTime(), 1e-4f);
        ASSERT_EQ(probesBefore[left]->calls, 2) << "the pair touched again";
        const int rams = (r.firstCounts ? 1 : 0) + (r.secondCounts ? 1 : 0);
        EXPECT_EQ(Impacts(left)->Rams(), rams);
        EXPECT_EQ(Impacts(right)->Rams(), rams);
        EXPECT_EQ(Losses(leftBefore, *left).empty(), !r.secondCounts);
        EXPECT_EQ(Losses(rightBefore, *right).empty(), !r.secondCounts);
    }
}

TEST_F(ShipCollisionTest, AnIgnoredContactDoesNotRestartTheGuard) {
    ShipVoxelBody* left = Ship(LeftRows, "Ship P1", Vec3(-Touch, 0, 0));
    ShipVoxelBody* right = Ship(RightRows, "Ship P2", Vec3(Touch, 0, 0));
    Meet(left, right, 6.0f);  // 0.02: counted
    Part(right);
    for (int i = 0; i < 8; ++i) scene->RunFixedStep();
    Meet(left, right, 6.0f);  // 0.2 later: ignored
    EXPECT_EQ(Impacts(left)->Rams(), 1);
    Part(right);
    for (int i = 0; i < 1; ++i) scene->RunFixedStep();
    Meet(left, right, 6.0f);  // 0.26 after the first, 0.06 after the ignored one: counted
    EXPECT_EQ(probesBefore[left]->calls, 3);
    EXPECT_EQ(Impacts(left)->Rams(), 2);
}

TEST_F(ShipCollisionTest, OnlyAnotherLiveShipCounts) {
    ShipVoxelBody* left = Ship(LeftRows, "Ship P1", Vec3(-Touch, 0, 0));
    // A plain body with a box where the other ship's nose would be.
    GameObject* crate = scene->CreateObject("Crate");
    crate->SetLayer(Layers::Ship);
    crate->transform().SetPosition(Vec3(0.245f, 0.0f, 0.0f));
    auto* body = crate->AddComponent<RigidBody>();
    crate->AddComponent<BoxCollider>(Vec3(0.0f), Vec3(0.5f));
    body->SetLinearVelocity(Vec3(-12.0f, 0.0f, 0.0f));
    const Health before = HealthOf(*left);
    scene->RunFixedStep();
    EXPECT_EQ(probesBefore[left]->calls, 1) << "the crate touched";
    EXPECT_TRUE(Losses(before, *left).empty());
    EXPECT_EQ(Impacts(left)->Rams(), 0);
    EXPECT_TRUE(notices.empty());
}

// ----- parries -----

TEST_F(ShipCollisionTest, ARaisedShieldParriesTheOtherShip) {
    struct Row {
        const char* name;
        bool leftShield, rightShield;  // raised before they meet
        float speed;
        Losses_t left;
        int leftParried;
        float leftPush;  // velocity change along -x
        int rightRipples;
    };
    const Row rows[] = {
        {"speed 1 into a shield", false, true, 1.0f, {{Vec3i(3, 1, 0), 3.0f}}, 1, 8.0f, 1},
        {"speed 6 into a shield", false, true, 6.0f, {{Vec3i(3, 1, 0), 4.0f}}, 1, 8.0f, 1},
        {"speed 12 into a shield", false, true, 12.0f, {{Vec3i(3, 1, 0), 6.0f}, {Vec3i(2, 1, 0), 6.0f}}, 1, 8.0f, 1},
        {"both shields up", true, true, 6.0f, {}, 0, 0.0f, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Restart();
        // The shields come up with the ships far apart, so that they cut nothing.
        ShipVoxelBody* left = Ship(LeftRows, "Ship P1", Vec3(-20, 0, 0));
        ShipVoxelBody* right = Ship(RightRows, "Ship P2", Vec3(20, 0, 0));
        if (r.leftShield) {
            ASSERT_TRUE(Shield(left)->ActivatePulse(5.0f, 100.0f));
        }
        if (r.rightShield) {
            ASSERT_TRUE(Shield(right)->ActivatePulse(5.0f, 100.0f));
        }
        const Health leftBefore = HealthOf(*left), rightBefore = HealthOf(*right);
        Meet(left, right, r.speed);
        ASSERT_EQ(probesBefore[left]->calls, 1) << "the ships touched";

        const Losses_t lostLeft = Losses(leftBefore, *left);
        ASSERT_EQ(lostLeft.size(), r.left.size());
        for (const auto& [cell, amount] : r.left) EXPECT_NEAR(lostLeft.at(cell), amount, 1e-3f);
        EXPECT_TRUE(Losses(rightBefore, *right).empty()) << "the shielded ship takes nothing";
        EXPECT_EQ(Impacts(left)->Parried(), r.leftParried);
        EXPECT_EQ(Impacts(right)->Parried(), 0);
        EXPECT_EQ(Impacts(left)->Rams() + Impacts(right)->Rams(), 0);

        // The push runs from the other ship's centre of mass to this one's: along -x, give or
        // take the little the contact turned the two.
        const Vec3 push = probesAfter[left]->seen - probesBefore[left]->seen;
        EXPECT_NEAR(glm::length(push), r.leftPush, 1e-3f);
        EXPECT_NEAR(push.x, -r.leftPush, 0.01f);
        EXPECT_EQ(probesAfter[right]->seen, probesBefore[right]->seen) << "the shielded ship is not pushed";

        EXPECT_EQ(Shield(right)->Absorbed(), r.rightRipples);
        EXPECT_EQ(Shield(left)->Absorbed(), 0);
        EXPECT_TRUE(Shield(right)->IsActive()) << "a parry costs the shield nothing";
        EXPECT_EQ(Shield(right)->CapacityLeft(), 100.0f);
        EXPECT_EQ(notices.size(), static_cast<size_t>(r.leftParried));
        if (r.rightRipples) {
            // The ripple sits at the contact, just inside the right shield's left rim.
            const Vec2 c = Shield(right)->RippleCentre();
            const float rimAt = (ContactX(*left, *right) - right->transform().Position().x) / Shield(right)->Radius();
            EXPECT_NEAR(c.x, rimAt, 0.02f);
            EXPECT_NEAR(c.y, 0.0f, 0.02f);
        }
    }
}

// ----- the shield's cut -----

// Seven blocks long with the Crew well away from its right end and the Core one column in.
const std::initializer_list<std::string> BarRows = {
    "HHHHHHH",  // y 2
    "HCHHHRH",  // y 1: Crew (1, 1), Core (5, 1)
    "HHHHHHH",  // y 0
};
// The right ship sits at the origin; its shield's radius is 0.5 x 0.5 x 5 + 0.6 = 1.85.
constexpr float RimRadius = 1.85f;

std::vector<Vec3i> Column(int x) { return {Vec3i(x, 0, 0), Vec3i(x, 1, 0), Vec3i(x, 2, 0)}; }

TEST_F(ShipCollisionTest, ANewlyRaisedShieldCutsTheEnemyBlocksOnItsRim) {
    enum class Before { Nothing, EnemyShieldUp, ShieldAlreadyUp };
    struct Row {
        const char* name;
        float barX;  // the bar's origin; its column 6 lies 1.5 to the right of it
        Before before;
        bool coreLossFatal;
        std::vector<Vec3i> cut;
        bool dies;
        bool gone6;  // column 6 left the grid (cut or severed)
    };
    const Row rows[] = {
        // Column 6 at 1.95 (corners 2.01) from the centre; column 5 at 2.45: out.
        {"the end column on the rim", -3.45f, Before::Nothing, true, Column(6), false, true},
        // Column 6 at 1.4 to 1.49, inside the band's inner edge; column 5 at 1.9 to 1.97.
        {"the band only, Core included", -2.9f, Before::Nothing, false, Column(5), false, true},
        {"the Core's loss kills", -2.9f, Before::Nothing, true, Column(5), true, true},
        {"the enemy's own shield is up", -3.45f, Before::EnemyShieldUp, true, {}, false, false},
        {"a refreshed shield cuts nothing", -3.45f, Before::ShieldAlreadyUp, true, {}, false, false},
        {"too far away", -8.0f, Before::Nothing, true, {}, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Restart();
        ShipVoxelBody* bar = Ship(BarRows, "Ship P1", Vec3(-30.0f, 0.0f, 0.0f), true, r.coreLossFatal);
        ShipVoxelBody* shieldShip = Ship(RightRows, "Ship P2", Vec3(0.0f));
        EnergyShield* shield = Shield(shieldShip);
        ASSERT_FLOAT_EQ(shield->Radius(), RimRadius);
        if (r.before == Before::EnemyShieldUp) {
            ASSERT_TRUE(Shield(bar)->ActivatePulse(5.0f, 10.0f));
        }
        if (r.before == Before::ShieldAlreadyUp) {
            ASSERT_TRUE(shield->ActivatePulse(5.0f, 10.0f));
        }
        Place(bar, Vec3(r.barX, 0.0f, 0.0f), Vec3(0.0f));

        std::vector<Vec3> centres;
        for (const Vec3i& c : r.cut) centres.push_back(bar->CellToWorld(c));
        std::vector<Vec3> sliced;
        ShipImpacts::OnAnySliced.Subscribe([&](Vec3 p) {
            sliced.push_back(p);
            if (r.cut.size() == 3) {
                EXPECT_EQ(bar->Grid()->TypeAt(r.cut[1]), r.cut[1].x == 5 ? VoxelType::Core : VoxelType::Shell)
                    << "raised before the blocks go";
            }
        });
        int rebuilt = 0;
        bar->OnGridRebuilt.Subscribe([&] { ++rebuilt; });
        const Health barBefore = HealthOf(*bar), shieldShipBefore = HealthOf(*shieldShip);
        const int flashesBefore = BlastField::Instance() ? BlastField::Instance()->FlashesShown() : 0;

        EXPECT_TRUE(shield->ActivatePulse(5.0f, 10.0f));

        const int n = static_cast<int>(r.cut.size());
        EXPECT_EQ(Impacts(bar)->CellsSliced(), n);
        EXPECT_EQ(Impacts(shieldShip)->CellsSliced(), 0) << "a shield never cuts its own ship";
        EXPECT_TRUE(Losses(shieldShipBefore, *shieldShip).empty());
        EXPECT_EQ(bar->IsDestroyed(), r.dies);
        if (n == 0) {
            EXPECT_TRUE(Losses(barBefore, *bar).empty());
            EXPECT_TRUE(sliced.empty());
            EXPECT_TRUE(notices.empty());
            EXPECT_EQ(shield->Absorbed(), 0);
            continue;
        }
        // The middle cut block (the second of three) is where the cut is announced, rippled
        // and flashed.
        ASSERT_EQ(sliced.size(), 1u);
        EXPECT_EQ(sliced[0], centres[1]);
        EXPECT_EQ(shield->Absorbed(), 1);
        ASSERT_NE(BlastField::Instance(), nullptr);
        EXPECT_EQ(BlastField::Instance()->FlashesShown(), flashesBefore + 1);
        const BlastField::Flash& flash = *BlastField::Instance()->ActiveFlashes().back();
        EXPECT_EQ(flash.color, Color(0.5f, 1.0f, 1.0f, 1.0f));
        EXPECT_FLOAT_EQ(flash.intensity, 6.0f);
        EXPECT_FLOAT_EQ(flash.size, 2.4f);
        EXPECT_FLOAT_EQ(flash.duration, 0.25f);
        EXPECT_FLOAT_EQ(flash.ring, 0.8f);
        EXPECT_FLOAT_EQ(flash.rays, 0.8f);
        EXPECT_EQ(flash.velocity, Vec3(0.0f));
        EXPECT_FLOAT_EQ(flash.swirl, 0.0f);
        // A cut of 3 sparks at every cut block, pointing out from the shield's centre.
        ASSERT_EQ(notices.size(), centres.size());
        for (size_t i = 0; i < centres.size(); ++i) {
            EXPECT_EQ(notices[i].point, centres[i]);
            const Vec3 out = glm::normalize(Vec3(centres[i].x, centres[i].y, 0.0f));
            EXPECT_NEAR(notices[i].direction.x, out.x, 1e-5f);
            EXPECT_NEAR(notices[i].direction.y, out.y, 1e-5f);
        }
        if (r.dies) continue;
        EXPECT_EQ(rebuilt, 1) << "one change batch for the whole cut";
        for (const Vec3i& c : r.cut) EXPECT_EQ(bar->Grid()->TypeAt(c), VoxelType::Empty);
        for (int x = 0; x <= 6; ++x) {
            if (x >= r.cut[0].x) continue;
            for (int y = 0; y < 3; ++y) EXPECT_NE(bar->Grid()->TypeAt(Vec3i(x, y, 0)), VoxelType::Empty) << x << "," << y;
        }
        if (r.gone6) {
            for (const Vec3i& c : Column(6)) EXPECT_EQ(bar->Grid()->TypeAt(c), VoxelType::Empty) << "cut or severed";
        }
    }
}

TEST_F(ShipCollisionTest, ACutBlockLiesWithinTheBandOfTheRimWhereverItIs) {
    // Every block of the bar, at many offsets: exactly those centred within 0.35 of the rim go.
    for (float barX = -4.0f; barX <= -2.0f; barX += 0.125f) {
        for (float barY : {0.0f, 0.6f, -1.1f}) {
            SCOPED_TRACE(testing::Message() << "bar at " << barX << ", " << barY);
            Restart();
            ShipVoxelBody* bar = Ship(BarRows, "Ship P1", Vec3(-30.0f, 0.0f, 0.0f), true, false);
            bar->breakApartOnDeath = false;
            ShipVoxelBody* shieldShip = Ship(RightRows, "Ship P2", Vec3(0.0f));
            Place(bar, Vec3(barX, barY, 0.0f), Vec3(0.0f));
            std::vector<Vec3i> expected;
            for (const auto& [cell, h] : HealthOf(*bar)) {
                const Vec3 p = bar->CellToWorld(cell);
                const float d = std::sqrt(p.x * p.x + p.y * p.y);
                if (std::fabs(d - RimRadius) <= ShipImpacts::RimHalfThickness) expected.push_back(cell);
            }
            std::vector<Vec3i> destroyed;
            bar->OnVoxelDestroyed.Subscribe([&](Vec3i c, Voxel) { destroyed.push_back(c); });
            ASSERT_TRUE(Shield(shieldShip)->ActivatePulse(2.0f, 10.0f));
            EXPECT_EQ(Impacts(bar)->CellsSliced(), static_cast<int>(expected.size()));
            // Breaches may follow a cut block: the cut ones come first, each in x, y order,
            // or are gone by the time their turn comes.
            for (const Vec3i& c : expected) {
                EXPECT_NE(std::find(destroyed.begin(), destroyed.end(), c), destroyed.end()) << c.x << "," << c.y;
            }
        }
    }
}

TEST_F(ShipCollisionTest, ALongCutShowsAboutADozenSparks) {
    // Two columns of fifteen on the rim of a wide shield, a block of nine with the Crew off it.
    const std::initializer_list<std::string> rows = {
        "HH...", "HH...", "HH...", "HH...", "HH...", "HH...",
        "HHHHH",  // y 8
        "HHHCH",  // y 7: Crew (3, 7)
        "HHHHH",  // y 6
        "HH...", "HH...", "HH...", "HH...", "HH...", "HH...",
    };
    ShipVoxelBody* comb = Ship(rows, "Ship P1", Vec3(-200.0f, 0.0f, 0.0f));
    ShipVoxelBody* shieldShip = Ship(RightRows, "Ship P2", Vec3(0.0f));
    EnergyShield* shield = Shield(shieldShip);
    shield->margin = 50.0f;
    shield->SetEnabled(false);
    shield->SetEnabled(true);
    const float radius = shield->Radius();
    ASSERT_FLOAT_EQ(radius, 51.25f);
    // Column 0 at radius - 0.3, column 1 at radius + 0.2, column 2 at radius + 0.7.
    Place(comb, Vec3(radius + 0.7f, 0.0f, 0.0f), Vec3(0.0f));

    std::vector<Vec3i> order;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 15; ++y) order.push_back(Vec3i(x, y, 0));
    std::vector<Vec3> centres;
    for (const Vec3i& c : order) centres.push_back(comb->CellToWorld(c));

    ASSERT_TRUE(shield->ActivatePulse(3.0f, 10.0f));
    EXPECT_EQ(Impacts(comb)->CellsSliced(), 30);
    ASSERT_EQ(notices.size(), 15u);
    for (size_t i = 0; i < notices.size(); ++i) EXPECT_EQ(notices[i].point, centres[2 * i]) << "spark " << i;
    EXPECT_FALSE(comb->IsDestroyed());
    EXPECT_EQ(comb->Grid()->Count(), 9);
}

TEST_F(ShipCollisionTest, SliceCanBeCalledForAnyShield) {
    ShipVoxelBody* bar = Ship(BarRows, "Ship P1", Vec3(-3.45f, 0.0f, 0.0f));
    ShipVoxelBody* shieldShip = Ship(RightRows, "Ship P2", Vec3(0.0f));
    // Down or up, the cut measures from the shield's ship.
    EXPECT_EQ(Impacts(bar)->Slice(Shield(shieldShip)), 3);
    EXPECT_EQ(Impacts(bar)->Slice(Shield(shieldShip)), 0) << "nothing left on the rim";
    EXPECT_EQ(Impacts(bar)->Slice(nullptr), 0);
    EXPECT_EQ(Impacts(bar)->CellsSliced(), 3);
}

TEST_F(ShipCollisionTest, ADisabledHandlerCutsNothing) {
    ShipVoxelBody* bar = Ship(BarRows, "Ship P1", Vec3(-3.45f, 0.0f, 0.0f));
    ShipVoxelBody* shieldShip = Ship(RightRows, "Ship P2", Vec3(0.0f));
    Impacts(bar)->SetEnabled(false);
    const Health before = HealthOf(*bar);
    ASSERT_TRUE(Shield(shieldShip)->ActivatePulse(3.0f, 10.0f));
    EXPECT_TRUE(Losses(before, *bar).empty());
    Impacts(bar)->SetEnabled(true);
    Shield(shieldShip)->Deactivate();
    ASSERT_TRUE(Shield(shieldShip)->ActivatePulse(3.0f, 10.0f));
    EXPECT_EQ(Impacts(bar)->CellsSliced(), 3) << "listening again once enabled";
}

TEST_F(ShipCollisionTest, StartUpResetClearsTheSliceEvent) {
    ShipImpacts::OnAnySliced.Subscribe([](Vec3) {});
    ASSERT_TRUE(ShipImpacts::OnAnySliced.HasSubscribers());
    Restart();
    EXPECT_FALSE(ShipImpacts::OnAnySliced.HasSubscribers());
}

}  // namespace
