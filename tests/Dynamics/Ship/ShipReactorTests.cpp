/*
 * Checks what blast, if one at all, follows when a ship block is destroyed, and how that depends
 * on the block's type and on whether it was struck or worn down. The fixture builds a small ship
 * with one chosen block, fires at it, and reads the blasts gathered in the base fixture's
 * detonations list. That list fills as soon as a block is lost, while damage to neighbours waits
 * in the field until it is resolved. Other tests cover event order, tuning values set before
 * activation, burst colour, and switching the reactor off.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Dynamics/Ship/ShipReactor.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastFixture.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Shader.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Testing::BlastFixture;
using Tessaron::Testing::MakeShip;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;

namespace {

// The tolerance of 1e-3 leaves room for expected colours rounded to three or four decimals; the
// label tells which case failed.
void ExpectColorNear(Color actual, Color expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-3f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-3f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-3f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-3f) << what;
}

class ReactorTest : public BlastFixture {
protected:
    // The target block X sits at (3, 1), walled in by hull and clear of the crew at (1, 1).
    ShipVoxelBody* MakeReactorShip(char target, const Testing::ShipOptions& options = {}) {
        std::string middle = "SCSXS";
        // The rows run from the top down, so the middle one is y = 1 and its character 3 becomes
        // cell (3, 1).
        middle[3] = target;
        ShipVoxelBody* ship = MakeShip(*scene, {"SSSSS", middle, "SSSSS"}, options);
        reactor = ship->gameObject().AddComponent<ShipReactor>();
        return ship;
    }

    // A shot on the hull above the target: its splash wears the target down, or the shot
    // strikes the target itself.
    static void Hit(ShipVoxelBody& ship, bool direct) {
        const Vec3i target(3, 1, 0), above(3, 2, 0);
        if (direct) {
            // Radius 0 keeps the shot to the struck cell, so no neighbour adds a blast of its own.
            ship.ApplyBlast(target, 1000.0f, 0.0f, ship.CellToWorld(target));
        } else {
            // Leaves the target with 1 health whatever its type's maximum, so a weak splash is
            // enough to finish it.
            const float health = ship.Grid()->At(target).health;
            ship.ApplyDamage(target, health - 1.0f, ship.CellToWorld(target));
            // The hull block takes this hit directly and must survive it: if it were lost, its own
            // burst would show up in cases that expect no blast.
            ship.ApplyBlast(above, 10.0f, 0.1f, ship.CellToWorld(above));
        }
    }

    // Null until MakeReactorShip runs; tests that build their ship another way leave it null.
    ShipReactor* reactor = nullptr;
};

// One row of the table. A preset demands an exact match and burstSize is then ignored; without
// one, a positive burstSize demands a harmless flash, and 0 demands silence.
struct BlockCase {
    const char* name;
    char symbol;
    bool direct;
    std::optional<BlastSpec> preset;  // the reactor kinds: the exact spec
    float burstSize;                  // the flash-only bursts; 0: no blast at all
    Color burstColor;
};

class ReactorBlockTest : public ReactorTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(ReactorBlockTest, ALostBlockBlastsByItsTypeAndHowItWasHit) {
    const BlockCase& c = GetParam();
    ShipVoxelBody* ship = MakeReactorShip(c.symbol);
    const Vec3i target(3, 1, 0);
    // Without this check, a symbol that placed no block would let the Empty check after the hit
    // pass for nothing.
    ASSERT_NE(ship->Grid()->TypeAt(target), VoxelType::Empty);
    Hit(*ship, c.direct);
    ASSERT_EQ(ship->Grid()->TypeAt(target), VoxelType::Empty);

    if (!c.preset && c.burstSize == 0.0f) {
        EXPECT_TRUE(detonations.empty());
        EXPECT_EQ(field->PendingCount(), 0);
        return;
    }
    // Stops here on a wrong count, since the lines below index the first entry.
    ASSERT_EQ(detonations.size(), 1u);
    EXPECT_EQ(detonations[0].position, ship->CellToWorld(target));
    const BlastSpec& spec = detonations[0].spec;
    if (c.preset) {
        EXPECT_EQ(spec, *c.preset);
    } else {
        EXPECT_EQ(spec.radius, 0.0f);
        EXPECT_EQ(spec.damage, 0.0f);
        EXPECT_EQ(spec.flashSize, c.burstSize);
        ExpectColorNear(spec.flashColor, c.burstColor, c.name);
    }
}

// Burst colours: the block's colour moved 60% of the way to full brightness and to opaque.
const Color HullBurst{0.561f, 0.631f, 0.724f, 1.0f};      // from (0.24, 0.27, 0.31)
// The largest channel, 0.8, sets full brightness: red 0.2 heads for 0.2 / 0.8 = 0.25 and, 60% of
// the way, lands on 0.23.
const Color CrewBurst{0.23f, 0.92f, 0.4025f, 1.0f};       // from (0.2, 0.8, 0.35)
const Color ThrusterBurst{0.5777f, 0.1651f, 0.98f, 1.0f};  // from (0.56, 0.16, 0.95)

// Energy, weapon and core blocks blast either way, with a different preset when struck; hull, crew
// and thruster blocks burst only when struck.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ReactorBlockTest,
    ::testing::Values(BlockCase{"EnergyWorn", 'E', false, BlastSpec::EnergyDefault(), 0, {}},
                      BlockCase{"EnergyStruck", 'E', true, BlastSpec::EnergyDirect(), 0, {}},
                      BlockCase{"WeaponWorn", 'W', false, BlastSpec::WeaponDefault(), 0, {}},
                      BlockCase{"WeaponStruck", 'W', true, BlastSpec::WeaponDirect(), 0, {}},
                      BlockCase{"CoreWorn", 'R', false, BlastSpec::CoreDefault(), 0, {}},
                      BlockCase{"CoreStruck", 'R', true, BlastSpec::CoreDirect(), 0, {}},
                      BlockCase{"HullWorn", 'S', false, std::nullopt, 0, {}},
                      BlockCase{"HullStruck", 'S', true, std::nullopt, 1.7f, HullBurst},
                      BlockCase{"CrewWorn", 'C', false, std::nullopt, 0, {}},
                      BlockCase{"CrewStruck", 'C', true, std::nullopt, 3.4f, CrewBurst},
                      BlockCase{"ThrusterWorn", 'T', false, std::nullopt, 0, {}},
                      BlockCase{"ThrusterStruck", 'T', true, std::nullopt, 3.8f, ThrusterBurst}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

TEST_F(ReactorTest, AStruckCoreReportsItsBlastThenTheDirectHit) {
    ShipVoxelBody* ship = MakeReactorShip('R');
    // One shared list records the order between events, and would also show an energy event that
    // should not come.
    std::vector<std::string> order;
    reactor->OnCoreDetonated.Subscribe([&](Vec3) { order.push_back("core"); });
    reactor->OnDirectHitBlast.Subscribe([&](Vec3, VoxelType type, BlastSpec spec) {
        order.push_back(type == VoxelType::Core && spec == BlastSpec::CoreDirect() ? "direct core" : "direct other");
    });
    reactor->OnEnergyPopped.Subscribe([&](Vec3) { order.push_back("energy"); });
    EXPECT_FALSE(reactor->CoreDetonated());
    Hit(*ship, true);
    EXPECT_EQ(order, (std::vector<std::string>{"core", "direct core"}));
    EXPECT_TRUE(reactor->CoreDetonated());
}

TEST_F(ReactorTest, TheHullBurstTakesTheShipsOwnHullColour) {
    Material* hull = Material::Create(Shader::Find(Shader::Lit), "Hull");
    hull->SetColor("_BaseColor", Color(0.5f, 0.25f, 0.0f, 0.5f));
    Testing::ShipOptions options;
    options.beforeBuild = [hull](ShipVoxelBody& s) { s.SetTypeMaterial(VoxelType::Shell, hull); };
    ShipVoxelBody* ship = MakeReactorShip('S', options);
    Hit(*ship, true);
    ASSERT_EQ(detonations.size(), 1u);
    // m = 0.5: each channel moves 60% of the way toward c / 0.5, alpha 60% toward 1.
    ExpectColorNear(detonations[0].spec.flashColor, Color(0.8f, 0.4f, 0.0f, 0.8f), "hull");
}

TEST_F(ReactorTest, WeaponBlastsKeepSceneValuesWhileCoreAndEnergyAreReset) {
    GameObject* go = scene->CreateObject("Ship");
    // Inactive while the fields are filled, so the values are in place before the component first
    // becomes active, as with values stored in a scene.
    go->SetActive(false);
    auto* r = go->AddComponent<ShipReactor>();
    BlastSpec custom = BlastSpec::Burst(Color::White(), 9, 9, 9, 9, 9);
    r->weaponBurst = custom;
    r->weaponDirect = custom;
    r->energyPop = custom;
    r->coreDirect = custom;
    r->burstBrighten = 0.0f;
    go->SetActive(true);
    EXPECT_EQ(r->WeaponBurst(), custom);
    EXPECT_EQ(r->WeaponDirectBlast(), custom);
    EXPECT_EQ(r->EnergyPop(), BlastSpec::EnergyDefault());
    EXPECT_EQ(r->CoreDirectBlast(), BlastSpec::CoreDirect());
    // Without brightening the burst keeps the colour it is given.
    EXPECT_EQ(r->DirectSpecFor(VoxelType::Shell, Color(0.1f, 0.2f, 0.3f, 0.4f)).flashColor, Color(0.1f, 0.2f, 0.3f, 0.4f));
}

// Two cells side by side: the struck one pops hard enough to finish its worn neighbour,
// whose own pop follows in the same step.
TEST_F(ReactorTest, EnergyLossesChainThroughTheField) {
    ShipVoxelBody* ship = MakeShip(*scene, {"SSSSSS", "SCSEES", "SSSSSS"});
    // Added after the ship is built, as in MakeReactorShip.
    ship->gameObject().AddComponent<ShipReactor>();
    const Vec3i first(3, 1, 0), second(4, 1, 0);
    ship->ApplyDamage(second, ship->Grid()->At(second).health - 1.0f, ship->CellToWorld(second));
    ship->ApplyBlast(first, 1000.0f, 0.0f, ship->CellToWorld(first));
    // The neighbour still stands at 1 health: the first pop is queued and has done no damage yet.
    ASSERT_EQ(detonations.size(), 1u);
    EXPECT_EQ(detonations[0].spec, BlastSpec::EnergyDirect());

    // A single call applies the first pop, destroys the neighbour and also works off the pop this
    // queues, so nothing is left pending.
    field->ResolvePending();
    EXPECT_EQ(ship->Grid()->TypeAt(second), VoxelType::Empty);
    ASSERT_EQ(detonations.size(), 2u);
    // The neighbour fell to splash, so it gives the default pop and not the direct one.
    EXPECT_EQ(detonations[1].spec, BlastSpec::EnergyDefault());
    EXPECT_EQ(detonations[1].position, ship->CellToWorld(second));
    EXPECT_EQ(field->PendingCount(), 0);
}

TEST_F(ReactorTest, ADisabledReactorStaysQuiet) {
    ShipVoxelBody* ship = MakeReactorShip('E');
    reactor->SetEnabled(false);
    Hit(*ship, true);
    EXPECT_TRUE(detonations.empty());
    reactor->SetEnabled(true);
    const Vec3i hull(3, 2, 0);
    ship->ApplyBlast(hull, 1000.0f, 0.0f, ship->CellToWorld(hull));
    // The one blast is the hull's: the energy block lost while the reactor was disabled is not
    // made up for later.
    EXPECT_EQ(detonations.size(), 1u);
}

}  // namespace
