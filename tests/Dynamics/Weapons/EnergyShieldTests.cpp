/*
 * Raises energy shields on small voxel ships in a stepped scene and checks their timing, soaking,
 * blinking, scoop surges, hit geometry and rendered shell. A shield comes up either as a pulse,
 * with a time and a capacity, or as a surge, which has no capacity limit; both use the same static
 * events and the same static list of raised shields. Since that state is shared, several table
 * tests rebuild the scene for each row and subscribe a log only after the setup whose events must
 * not count. Time passes in steps or frames of 0.02 s, so expected times follow from counting
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Wreckage/DebrisFixture.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"
#include "Match/WrapGhost.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using namespace Tessaron::VoxelSystem;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

// Five columns by five rows with the top row first, so the W sits at column 2, row 4. The rim test
// relies on the 5 by 5 size, and the scoop test on the free cell above that W.
const std::initializer_list<std::string> Small = {
    "..W..",  // y 4
    ".HHH.",
    "HECEH",
    "HHRHH",
    ".T.T.",
};

// The value the surge rows expect from CapacityLeft, both before and after hits.
constexpr float Inf = std::numeric_limits<float>::infinity();

// Counts the static events of every shield.
struct EventLog {
    int activated = 0, raised = 0, absorbed = 0;
    // Holds only activated and raised, to show which of the two came first; absorbed hits are just
    // counted.
    std::vector<std::string> order;
    // The handlers capture this, so a log must stay where it was built and be alive for each event
    // raised while it is subscribed. A copy would not be counted into.
    EventLog() {
        EnergyShield::OnAnyActivated.Subscribe([this](EnergyShield*) {
            ++activated;
            order.push_back("activated");
        });
        EnergyShield::OnAnyRaised.Subscribe([this](EnergyShield*) {
            ++raised;
            order.push_back("raised");
        });
        EnergyShield::OnAnyAbsorbed.Subscribe([this](EnergyShield*, Vec3) { ++absorbed; });
    }
};

// Each test gets its own scene. Ships and shields live in it, so the raw pointers from Make must
// not be used after the scene is reset.
class EnergyShieldTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }
    void TearDown() override { scene.reset(); }

    // The shield is added once MakeShip has returned, unlike in the scoop test below, where it
    // joins the ship before the build.
    EnergyShield* Make(const std::string& name = "Ship P1", Vec3 position = Vec3(0.0f)) {
        ShipOptions options;
        options.name = name;
        options.position = position;
        ShipVoxelBody* ship = MakeShip(*scene, Small, options);
        return ship->gameObject().AddComponent<EnergyShield>();
    }
    // What the scoop announces for every take.
    static void Scoop(ShipVoxelBody* taker, VoxelType type) { DebrisScoop::OnAnyScooped.Raise(taker, type, Vec3(0.0f)); }
    // A fixed step takes 0.02 s off a raised shield, so 50 steps make one second.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene->RunFixedStep();
    }
    // Used where the shell's properties or the scene's clock must advance. A count of 0 runs
    // nothing, which the scoop rows starting at time 0 depend on.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->RunFrame(0.02f);
    }

    std::unique_ptr<Scene> scene;
};

// ----- raising -----

enum class Up { Down, Pulse, Surge };

// Tells two events apart: activated fires for each accepted raise, refreshes included, while
// raised fires only when the shield was down before. A pulse may not replace a running surge, but
// a surge may replace a pulse.
TEST_F(EnergyShieldTest, RaisesFireRaisedOnlyWhenTheShieldNewlyComesUp) {
    struct Row {
        const char* name;
        // The state the shield is brought into before the log starts listening.
        Up before;
        bool surge;  // the raise asked for: a surge, else a pulse of 3 s soaking 7
        bool accepted;
        int activated, raised;
        bool isSurge;
        // Expected after the raise. A refused pulse must leave the surge's own values, so that row
        // shows 4 s and infinity, not 3 s and 7.
        float remaining, capacity;
    };
    const Row rows[] = {
        {"pulse on a down shield", Up::Down, false, true, 1, 1, false, 3.0f, 7.0f},
        {"pulse refreshes a pulse", Up::Pulse, false, true, 1, 0, false, 3.0f, 7.0f},
        {"surge on a down shield", Up::Down, true, true, 1, 1, true, 5.0f, Inf},
        {"surge overrides a pulse", Up::Pulse, true, true, 1, 0, true, 5.0f, Inf},
        {"surge refreshes a surge", Up::Surge, true, true, 1, 0, true, 5.0f, Inf},
        {"pulse refused during a surge", Up::Surge, false, false, 0, 0, true, 4.0f, Inf},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Called by hand, as the fixture runs them once per test and not once per row. Without
        // this the previous row's shield would still be in the static list.
        TearDown();
        SetUp();
        EnergyShield* shield = Make();
        if (r.before == Up::Pulse) {
            ASSERT_TRUE(shield->ActivatePulse(1.0f, 2.0f));
        }
        if (r.before == Up::Surge) shield->Activate();
        // A surge drops from 5 s to 4 s here, so a refresh (back to 5) can be told from a refusal
        // (still 4).
        Steps(50);  // one second off whatever is up
        // Read after the setup raise, which has already been counted, so only the raise under test
        // adds to the difference.
        const int activationsBefore = shield->Activations();
        EventLog log;
        // Stays true for a surge, whose call gives no answer to check.
        bool accepted = true;
        if (r.surge)
            shield->Activate();
        else
            accepted = shield->ActivatePulse(3.0f, 7.0f);
        EXPECT_EQ(accepted, r.accepted);
        EXPECT_EQ(log.activated, r.activated);
        EXPECT_EQ(log.raised, r.raised);
        // On a refresh only activated fires, so there is no order to compare.
        if (r.raised) {
            EXPECT_EQ(log.order, (std::vector<std::string>{"activated", "raised"}));
        }
        EXPECT_EQ(shield->Activations(), activationsBefore + r.activated);
        EXPECT_TRUE(shield->IsActive());
        EXPECT_EQ(shield->IsSurge(), r.isSurge);
        EXPECT_NEAR(shield->Remaining(), r.remaining, 1e-4f);
        // Plain equality works for the infinite capacity of a surge as well as for the 7 of a
        // pulse.
        EXPECT_EQ(shield->CapacityLeft(), r.capacity);
        // A refresh must not add a second entry for a shield that is already listed.
        EXPECT_EQ(EnergyShield::Active(), std::vector<EnergyShield*>{shield}) << "listed once";
    }
}

TEST_F(EnergyShieldTest, RefusesPulsesWithoutTimeAndRaisesNothingOnADestroyedShip) {
    EnergyShield* shield = Make();
    EventLog log;
    EXPECT_FALSE(shield->ActivatePulse(0.0f, 5.0f));
    EXPECT_FALSE(shield->ActivatePulse(-1.0f, 5.0f));
    // Comparisons with NaN are false, so a guard that only asks whether the time is zero or less
    // would let this through.
    EXPECT_FALSE(shield->ActivatePulse(std::nanf(""), 5.0f));
    EXPECT_FALSE(shield->IsActive());

    // From here the time asked for is valid, so only the dead ship can be the reason for refusing.
    shield->Ship()->Kill();
    EXPECT_FALSE(shield->ActivatePulse(2.0f, 5.0f));
    shield->Activate();
    EXPECT_FALSE(shield->IsActive());
    // Refused raises leave no trace: no event, no count and no entry in the list.
    EXPECT_EQ(log.activated, 0);
    EXPECT_EQ(shield->Activations(), 0);
    EXPECT_TRUE(EnergyShield::Active().empty());
}

// ----- soaking -----

TEST_F(EnergyShieldTest, PulseSoaksItsCapacityThenCollapsesPassingTheOverflow) {
    // The entry passed[i] is the damage Absorb hands back for hits[i], so both lists must have the
    // same length.
    struct Row {
        const char* name;
        bool surge;
        float capacity;
        std::vector<float> hits;
        std::vector<float> passed;
        bool upAfter;
        float left;
    };
    // With capacity 10, a hit of 3 leaves 7, and the next hit of 12 passes 12 - 7 = 5. Using up
    // the capacity exactly keeps the shield up at 0; it takes one more hit with damage to collapse
    // it. A capacity of -4 acts like 0, so a hit of 2 passes 2 and not 6.
    const Row rows[] = {
        {"fits exactly", false, 10.0f, {4.0f, 6.0f}, {0.0f, 0.0f}, true, 0.0f},
        {"one more collapses", false, 10.0f, {4.0f, 6.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, false, 0.0f},
        {"overflow passes", false, 10.0f, {3.0f, 12.0f}, {0.0f, 5.0f}, false, 0.0f},
        {"negative capacity soaks nothing", false, -4.0f, {2.0f}, {2.0f}, false, 0.0f},
        {"surge passes nothing", true, 0.0f, {1000.0f, 1000.0f}, {0.0f, 0.0f}, true, Inf},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TearDown();
        SetUp();
        EnergyShield* shield = Make();
        if (r.surge)
            shield->Activate();
        else
            ASSERT_TRUE(shield->ActivatePulse(5.0f, r.capacity));
        EventLog log;
        for (size_t i = 0; i < r.hits.size(); ++i)
            EXPECT_FLOAT_EQ(shield->Absorb(Vec3(1.0f, 0.0f, 0.0f), r.hits[i]), r.passed[i]) << "hit " << i;
        // The hit that breaks the shield is announced and counted like the others, even when part
        // or all of it passes.
        EXPECT_EQ(log.absorbed, static_cast<int>(r.hits.size()));
        EXPECT_EQ(shield->Absorbed(), static_cast<int>(r.hits.size()));
        EXPECT_EQ(shield->IsActive(), r.upAfter);
        EXPECT_EQ(shield->Collapses(), r.upAfter ? 0 : 1);
        // A collapsed shield reports 0, while a surge still reports infinity after two hits of
        // 1000.
        EXPECT_EQ(shield->CapacityLeft(), r.left);
        EXPECT_EQ(EnergyShield::Active().size(), r.upAfter ? 1u : 0u);
    }
}

// Listeners must see the shield as it was when struck, so the event has to fire before the
// capacity is reduced and before a collapse. The handler copies the state it finds, for comparison
// after the call.
TEST_F(EnergyShieldTest, HitIsAnnouncedBeforeTheCapacityIsChecked) {
    EnergyShield* shield = Make();
    ASSERT_TRUE(shield->ActivatePulse(5.0f, 3.0f));
    float leftWhenHeard = -1.0f;
    bool upWhenHeard = false;
    Vec3 heardPoint(0.0f);
    EnergyShield::OnAnyAbsorbed.Subscribe([&](EnergyShield* s, Vec3 p) {
        leftWhenHeard = s->CapacityLeft();
        upWhenHeard = s->IsActive();
        heardPoint = p;
    });
    // A hit of 8 against 3 passes 5. The handler has run by the time this returns, and still saw
    // the full 3 and a raised shield.
    EXPECT_FLOAT_EQ(shield->Absorb(Vec3(0.5f, 1.0f, 0.0f), 8.0f), 5.0f);
    EXPECT_FLOAT_EQ(leftWhenHeard, 3.0f);
    EXPECT_TRUE(upWhenHeard);
    EXPECT_EQ(heardPoint, Vec3(0.5f, 1.0f, 0.0f));
    EXPECT_FALSE(shield->IsActive());

    // A hit without damage only ripples.
    ASSERT_TRUE(shield->ActivatePulse(5.0f, 3.0f));
    // The damage is left to its default here. The handler runs again on this call, so the values
    // it stored were checked beforehand.
    shield->Absorb(Vec3(0.0f));
    EXPECT_FLOAT_EQ(shield->CapacityLeft(), 3.0f);
    // The count carries on over the collapse and the new pulse: one hit before, one after.
    EXPECT_EQ(shield->Absorbed(), 2);
}

// ----- time up, warning blink -----

TEST_F(EnergyShieldTest, DropsWhenItsTimeRunsOut) {
    EnergyShield* shield = Make();
    ASSERT_TRUE(shield->ActivatePulse(0.5f, 5.0f));
    // 24 steps use 0.48 s of the 0.5 s, which leaves 0.02 s.
    Steps(24);
    EXPECT_TRUE(shield->IsActive());
    EXPECT_NEAR(shield->Remaining(), 0.02f, 1e-4f);
    // Two steps rather than one, so a rounding remainder after the 25th step cannot keep the
    // shield up.
    Steps(2);
    EXPECT_FALSE(shield->IsActive());
    EXPECT_FLOAT_EQ(shield->Remaining(), 0.0f);
    EXPECT_FLOAT_EQ(shield->CapacityLeft(), 0.0f) << "nothing left while down";
    EXPECT_TRUE(EnergyShield::Active().empty());
    // The shell was made when the pulse came up. Dropping the shield hides it but keeps it, so the
    // renderer can still be asked.
    EXPECT_FALSE(shield->ShellRenderer()->Enabled());
}

// Runs each shield down frame by frame and sorts what the shell shows by the time left: full
// visibility before the window, a switch between 0.2 and 1 inside it.
TEST_F(EnergyShieldTest, BlinksOnlyInTheWarningWindow) {
    struct Row {
        bool surge;
        float pulseSeconds;
        float window;
    };
    // The pulse windows are 0.35 of the pulse time: 2.5 s gives 0.875 s and 1 s gives 0.35 s. The
    // 5 s surge has 1 s, where the same share would be 1.75 s.
    const Row rows[] = {{false, 2.5f, 0.875f}, {true, 0.0f, 1.0f}, {false, 1.0f, 0.35f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.window);
        TearDown();
        SetUp();
        EnergyShield* shield = Make();
        if (r.surge)
            shield->Activate();
        else
            ASSERT_TRUE(shield->ActivatePulse(r.pulseSeconds, 5.0f));
        bool dimBefore = false, dimInside = false, brightInside = false, warnedEarly = false;
        while (shield->IsActive()) {
            Frames(1);
            // The frame just run may have dropped the shield, and a shell that is down must not be
            // judged.
            if (!shield->IsActive()) break;
            // The fallback of -1 is neither visibility allowed, so a property that was not set
            // fails the test in both phases.
            const float visible = shield->ShellRenderer()->PropertyBlock().GetFloat("_Visible", -1.0f);
            const bool inside = shield->Remaining() <= r.window + 1e-4f;
            // The margin of 0.03 s is longer than one 0.02 s frame, so the frame in which the
            // warning starts is not judged. The lower edge of the window is treated the same way
            // further down.
            if (shield->Remaining() > r.window + 0.03f && shield->IsWarning()) warnedEarly = true;
            if (!inside) {
                if (visible != 1.0f) dimBefore = true;
            } else if (shield->Remaining() < r.window - 0.03f) {
                EXPECT_TRUE(shield->IsWarning());
                if (visible == 0.2f) dimInside = true;
                else if (visible == 1.0f) brightInside = true;
                else ADD_FAILURE() << "visibility " << visible;
            }
        }
        EXPECT_FALSE(dimBefore);
        EXPECT_FALSE(warnedEarly);
        // Both levels have to turn up, as a shell that merely stayed dim or stayed bright would
        // not be blinking.
        EXPECT_TRUE(dimInside);
        EXPECT_TRUE(brightInside);
    }
}

// ----- the raised list -----

TEST_F(EnergyShieldTest, RaisedListKeepsTheOrderShieldsCameUp) {
    // Created in the order a, b, c but raised as c, a, b, so a list sorted by creation would be
    // noticed.
    EnergyShield* a = Make("Ship A", {-20.0f, 0.0f, 0.0f});
    EnergyShield* b = Make("Ship B", {0.0f, 0.0f, 0.0f});
    EnergyShield* c = Make("Ship C", {20.0f, 0.0f, 0.0f});
    EXPECT_TRUE(EnergyShield::Active().empty());
    ASSERT_TRUE(c->ActivatePulse(5.0f, 5.0f));
    a->Activate();
    ASSERT_TRUE(b->ActivatePulse(5.0f, 5.0f));
    ASSERT_TRUE(c->ActivatePulse(5.0f, 5.0f));  // a refresh keeps its place
    EXPECT_EQ(EnergyShield::Active(), (std::vector<EnergyShield*>{c, a, b}));

    a->Deactivate();
    EXPECT_EQ(EnergyShield::Active(), (std::vector<EnergyShield*>{c, b}));
    // Coming up again after a drop counts as new, so the shield goes to the end and not back to
    // its old place.
    a->Activate();
    EXPECT_EQ(EnergyShield::Active(), (std::vector<EnergyShield*>{c, b, a}));

    b->SetEnabled(false);
    EXPECT_FALSE(b->IsActive()) << "disabling drops it";
    EXPECT_EQ(EnergyShield::Active(), (std::vector<EnergyShield*>{c, a}));

    // Two shields, c and a, are still up here, and this one static call has to drop both.
    EnergyShield::DeactivateAll();
    EXPECT_TRUE(EnergyShield::Active().empty());
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(c->IsActive());
}

// ----- surge from scooped Energy -----

TEST_F(EnergyShieldTest, FourEnergyScoopsInsideTheWindowRaiseASurge) {
    struct Row {
        const char* name;
        std::vector<float> times;  // seconds into the scene
        bool surge;
    };
    // In the third row the take at 0 s is 2.6 s old when the fourth comes, so it no longer counts.
    // The takes at 1, 2, 2.6 and 3 s then lie within 2 s, and the fifth take completes the four.
    const Row rows[] = {
        {"inside 2.5 s", {0.0f, 1.0f, 2.0f, 2.4f}, true},
        {"first too old", {0.0f, 1.0f, 2.0f, 2.6f}, false},
        {"old one dropped, fifth completes", {0.0f, 1.0f, 2.0f, 2.6f, 3.0f}, true},
        {"three are not enough", {0.0f, 0.1f, 0.2f}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TearDown();
        SetUp();
        EnergyShield* shield = Make();
        EventLog log;
        int frame = 0;
        for (float t : r.times) {
            // Rounded, because a float quotient such as 2.4 / 0.02 can land just under 120 and
            // truncation would then lose a frame.
            const int target = static_cast<int>(std::lround(t / 0.02f));
            // The target counts from the start of the scene, so only the frames still missing are
            // run.
            Frames(target - frame);
            frame = target;
            Scoop(shield->Ship(), VoxelType::Energy);
        }
        EXPECT_EQ(shield->IsActive(), r.surge);
        EXPECT_EQ(shield->IsSurge(), r.surge);
        EXPECT_EQ(log.raised, r.surge ? 1 : 0);
        if (r.surge) {
            // No frame has run since the last take, so the surge still has its full time.
            EXPECT_NEAR(shield->Remaining(), EnergyShield::Duration, 1e-4f);
        }
    }
}

TEST_F(EnergyShieldTest, OnlyEnergyCubesTakenByItsOwnShipCount) {
    EnergyShield* shield = Make("Ship A", {-20.0f, 0.0f, 0.0f});
    EnergyShield* other = Make("Ship B", {20.0f, 0.0f, 0.0f});
    // No time passes in this test, so age cannot rule out a cube. After four rounds the other ship
    // has four Energy cubes of its own, while this shield's ship has only Weapon cubes.
    for (int i = 0; i < 4; ++i) {
        Scoop(other->Ship(), VoxelType::Energy);
        Scoop(shield->Ship(), VoxelType::Weapon);
        // A take without a ship belongs to no shield, and must not be credited to one.
        Scoop(nullptr, VoxelType::Energy);
    }
    EXPECT_FALSE(shield->IsActive());
    EXPECT_TRUE(other->IsSurge()) << "the other ship's cubes count for its own shield";
    // Exactly three and then one more, which shows that none of the earlier takes were counted for
    // this shield.
    for (int i = 0; i < 3; ++i) Scoop(shield->Ship(), VoxelType::Energy);
    EXPECT_FALSE(shield->IsActive());
    Scoop(shield->Ship(), VoxelType::Energy);
    EXPECT_TRUE(shield->IsSurge());
    EXPECT_EQ(EnergyShield::Active(), (std::vector<EnergyShield*>{other, shield}));

    // Dropping the shield forgets the cubes counted toward the next surge.
    shield->Deactivate();
    for (int i = 0; i < 3; ++i) Scoop(shield->Ship(), VoxelType::Energy);
    // The shield is already down here, yet the call must still clear the count. Otherwise the next
    // cube would be the fourth and raise a surge.
    shield->Deactivate();
    Scoop(shield->Ship(), VoxelType::Energy);
    EXPECT_FALSE(shield->IsActive());

    // A disabled shield does not listen.
    shield->SetEnabled(false);
    // The takes are made while the shield is disabled, so enabling it again must not raise a surge
    // from them afterwards.
    for (int i = 0; i < 4; ++i) Scoop(shield->Ship(), VoxelType::Energy);
    shield->SetEnabled(true);
    EXPECT_FALSE(shield->IsActive());
}

// The whole way from wreckage to surge: a ship that really scoops four Energy cubes at once.
class ShieldScoopTest : public Tessaron::Testing::DebrisFixture {};

TEST_F(ShieldScoopTest, ScoopingFourEnergyCubesRaisesASurge) {
    pool = MakePool();
    EnergyShield* shield = nullptr;
    ShipOptions options;
    // Runs inside MakeShip before the ship is built. It also fills in the shield pointer, which
    // stays null until then.
    options.beforeBuild = [&](ShipVoxelBody& s) {
        s.gameObject().AddComponent<ShipPower>();
        s.gameObject().AddComponent<DebrisScoop>();
        shield = s.gameObject().AddComponent<EnergyShield>();
    };
    ShipVoxelBody* ship = MakeShip(*scene, Small, options);
    int raised = 0;
    EnergyShield::OnAnyRaised.Subscribe([&](EnergyShield* s) { raised += s == shield ? 1 : 0; });
    // Cell row 5 is just above the top row, over the W, and all four cubes share that spot. The
    // loop gives up after 1 s of fixed time, so a scoop that does not happen fails the checks
    // instead of looping forever.
    for (int i = 0; i < 4; ++i) SpawnStill(VoxelType::Energy, ship->CellToWorld({2, 5, 0}));
    while (Time::FixedTime() < 1.0f && !shield->IsActive()) scene->RunFixedStep();
    EXPECT_TRUE(shield->IsSurge());
    EXPECT_EQ(raised, 1);
}

// ----- shape, shell and hits -----

TEST_F(EnergyShieldTest, ShotsMeetTheDiscAtItsRim) {
    EnergyShield* shield = Make("Ship", {10.0f, 5.0f, 0.0f});
    const float vs = shield->Ship()->VoxelSize();
    // Half the diagonal of the 5 by 5 grid, as 25 + 25 = 50, in voxel sizes, plus the margin.
    const float radius = std::sqrt(50.0f) * 0.5f * vs + shield->margin;
    ASSERT_NEAR(shield->Radius(), radius, 1e-5f);
    float hit = -1.0f;
    // A shield that is down is not met even by a shot aimed at its centre, and the distance is
    // still written, as 0.
    EXPECT_FALSE(shield->Intersects({0.0f, 5.0f}, {1.0f, 0.0f}, 20.0f, 0.1f, hit)) << "down";
    EXPECT_EQ(hit, 0.0f);
    ASSERT_TRUE(shield->ActivatePulse(5.0f, 5.0f));

    struct Row {
        const char* name;
        Vec2 origin, direction;
        float distance, shotRadius;
        bool meets;
        float hitDistance;
    };
    // A round shot touches the disc when its centre comes within the sum of both radii, so the
    // rows are laid out around this larger circle.
    const float R = radius + 0.1f;
    // The disc's centre is at x 10, so a head-on shot from x 0 meets it after 10 - R. The grazing
    // shot passes exactly R above the centre, which still counts, and touches at x 10.
    const Row rows[] = {
        {"head on", {0.0f, 5.0f}, {1.0f, 0.0f}, 20.0f, 0.1f, true, 10.0f - R},
        {"from inside", {10.5f, 5.0f}, {1.0f, 0.0f}, 0.1f, 0.1f, true, 0.0f},
        {"grazing at radius + shot radius", {0.0f, 5.0f + R}, {1.0f, 0.0f}, 20.0f, 0.1f, true, 10.0f},
        {"passing by", {0.0f, 5.0f + R + 0.01f}, {1.0f, 0.0f}, 20.0f, 0.1f, false, 0.0f},
        {"stopping short", {0.0f, 5.0f}, {1.0f, 0.0f}, 10.0f - R - 0.05f, 0.1f, false, 0.0f},
        {"flying away", {0.0f, 5.0f}, {-1.0f, 0.0f}, 20.0f, 0.1f, false, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Set to a value no row expects, so the 0 of a miss has to come from the call itself.
        hit = -1.0f;
        EXPECT_EQ(shield->Intersects(r.origin, r.direction, r.distance, r.shotRadius, hit), r.meets);
        EXPECT_NEAR(hit, r.hitDistance, 1e-3f);
    }
}

TEST_F(EnergyShieldTest, ShellIsAGhostedQuadBehindTheShipShownOnlyWhileUp) {
    EnergyShield* shield = Make();
    EXPECT_EQ(shield->ShellRenderer(), nullptr) << "made on first need";
    ASSERT_TRUE(shield->ActivatePulse(1.0f, 5.0f));
    MeshRenderer* renderer = shield->ShellRenderer();
    ASSERT_NE(renderer, nullptr);
    GameObject& shell = renderer->gameObject();
    const GameObject& shipObject = shield->gameObject();
    EXPECT_EQ(shell.Name(), "EnergyShield");
    EXPECT_EQ(shell.transform().Parent(), &shipObject.transform());
    EXPECT_EQ(shell.Layer(), shipObject.Layer());
    EXPECT_EQ(shell.transform().LocalPosition(), Vec3(0.0f, 0.0f, -0.4f));
    // The quad is scaled to the diameter in x and y, so its size follows the radius.
    const float d = 2.0f * shield->Radius();
    EXPECT_EQ(shell.transform().LocalScale(), Vec3(d, d, 1.0f));
    EXPECT_NE(shell.GetComponent<MeshFilter>()->SharedMesh(), nullptr);
    EXPECT_NE(shell.GetComponent<Core::WrapGhost>(), nullptr);
    EXPECT_FALSE(renderer->CastShadows());
    EXPECT_FALSE(renderer->ReceiveShadows());
    EXPECT_TRUE(renderer->Enabled());
    ASSERT_NE(renderer->SharedMaterial(), nullptr);
    EXPECT_EQ(renderer->SharedMaterial()->Name(), "EnergyShield_Runtime");
    EXPECT_EQ(renderer->SharedMaterial()->GetShader(), Shader::Find("Tessaron/Shield"));

    // 51 steps are 1.02 s, just past the 1 s pulse.
    Steps(51);
    EXPECT_FALSE(renderer->Enabled());
    ASSERT_TRUE(shield->ActivatePulse(1.0f, 5.0f));
    EXPECT_EQ(shield->ShellRenderer(), renderer) << "made once";
    EXPECT_TRUE(renderer->Enabled());

    Material* own = Material::Create(Shader::Find(Shader::Unlit), "Own");
    // Takes effect on the shell that already exists, and null brings the runtime material back.
    shield->SetMaterial(own);
    EXPECT_EQ(renderer->SharedMaterial(), own);
    shield->SetMaterial(nullptr);
    EXPECT_EQ(renderer->SharedMaterial()->Name(), "EnergyShield_Runtime");
}

TEST_F(EnergyShieldTest, WithoutItsShaderTheShellFallsBackToPlainUnlit) {
    // Must come before the first raise, because the shell and its material are made then.
    ASSERT_TRUE(Shader::Unregister("Tessaron/Shield"));
    EnergyShield* shield = Make();
    ASSERT_TRUE(shield->ActivatePulse(1.0f, 5.0f));
    Material* m = shield->ShellRenderer()->SharedMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetShader(), Shader::Find(Shader::Unlit));
    EXPECT_NE(EnergyShield::RegisterShader(), nullptr);
}

TEST_F(EnergyShieldTest, RippleLandsWhereTheHitWasInShellCoordinates) {
    EnergyShield* shield = Make("Ship", {4.0f, -2.0f, 0.0f});
    // The capacity of 50 keeps the shield up through the hit of 1, so the ripple has a shell to
    // run on.
    ASSERT_TRUE(shield->ActivatePulse(5.0f, 50.0f));
    const float r = shield->Radius();
    EXPECT_EQ(shield->ShellRenderer()->PropertyBlock().GetVector("_Ripple").w, 0.0f) << "no ripple on raise";

    shield->gameObject().transform().SetRotation(QuatFromZ(90.0f));
    // A hit on the rim in world +x: the ship turned a quarter left, so that is its local -y.
    shield->Absorb(Vec3(4.0f + r, -2.0f, 0.0f), 1.0f);
    // The centre is divided by the radius: a hit on the rim has length 1 whatever the ship's size.
    EXPECT_NEAR(shield->RippleCentre().x, 0.0f, 1e-4f);
    EXPECT_NEAR(shield->RippleCentre().y, -1.0f, 1e-4f);
    Frames(1);
    Vec4 ripple = shield->ShellRenderer()->PropertyBlock().GetVector("_Ripple");
    EXPECT_NEAR(ripple.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ripple.y, -1.0f, 1e-4f);
    // The z part is the ripple's age, one frame here, and w tells whether a ripple is running.
    EXPECT_NEAR(ripple.z, 0.02f, 1e-4f);
    EXPECT_EQ(ripple.w, 1.0f);
    // 46 frames have now passed since the hit, which is 0.92 s.
    Frames(45);
    EXPECT_EQ(shield->ShellRenderer()->PropertyBlock().GetVector("_Ripple").w, 0.0f) << "ripple over";
}

TEST_F(EnergyShieldTest, RadiusFollowsTheGridAndMargin) {
    ShipOptions options;
    ShipVoxelBody* ship = MakeShip(*scene, {"HH", "RC", "HE"}, options);
    auto* shield = ship->gameObject().AddComponent<EnergyShield>();
    const float vs = ship->VoxelSize();
    // Two columns by three rows, so half the diagonal is sqrt(13) / 2, about 1.8 voxels, plus the
    // default margin of 0.6.
    EXPECT_NEAR(shield->Radius(), std::sqrt(4.0f + 9.0f) * 0.5f * vs + 0.6f, 1e-5f);
    shield->margin = 1.5f;
    // The new margin is checked after switching the shield off and on, which must measure the
    // radius again.
    shield->SetEnabled(false);
    shield->SetEnabled(true);
    EXPECT_NEAR(shield->Radius(), std::sqrt(13.0f) * 0.5f * vs + 1.5f, 1e-5f);
}

}  // namespace
