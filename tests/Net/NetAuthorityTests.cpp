/*
 * Drives the static network role and its flags through setters, scopes and scene loads, and checks
 * what the derived queries then answer. The state outlives a test, so each authority test finishes
 * after either a scene load, which puts the role back to Offline, or a call to ResetStatics. The
 * last test covers the remote ship input, whose latest record is static too and reaches the ship's
 * controller when a frame runs.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Dynamics/Flight/ShipController.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Net/NetAuthority.h"
#include "Net/RemoteShipInput.h"

using namespace Tessaron;
using Tessaron::Net::NetAuthority;
using Tessaron::Net::NetRole;

namespace {

TEST(NetAuthorityTest, OnlyTheClientIsAReplicaAndTheSceneStartsOffline) {
    NetAuthority::SetRole(NetRole::Client);
    EXPECT_TRUE(NetAuthority::IsReplica());
    EXPECT_FALSE(NetAuthority::MayChangeShips());
    NetAuthority::SetRole(NetRole::Host);
    EXPECT_FALSE(NetAuthority::IsReplica());
    EXPECT_TRUE(NetAuthority::MayChangeShips());

    NetAuthority::SetRole(NetRole::Client);
    // The flag lifts the client's ban on changing ships. It is left set on purpose, so that the
    // scene load below has something to clear.
    NetAuthority::SetApplyingRemote(true);
    EXPECT_TRUE(NetAuthority::MayChangeShips());
    auto scene = Engine::Scene::Load(nullptr);
    EXPECT_EQ(NetAuthority::Role(), NetRole::Offline);
    EXPECT_FALSE(NetAuthority::IsReplica());
    EXPECT_FALSE(NetAuthority::ApplyingRemote());
}

TEST(NetAuthorityTest, ReplayScopeClearsTheFlagOnEveryExit) {
    NetAuthority::SetRole(NetRole::Client);
    {
        // Opened on a client because there the permission hangs on the flag; a host may change
        // ships without it.
        NetAuthority::RemoteApplyScope replay;
        EXPECT_TRUE(NetAuthority::ApplyingRemote());
        EXPECT_TRUE(NetAuthority::MayChangeShips());
    }
    EXPECT_FALSE(NetAuthority::ApplyingRemote());

    // A replay that fails half way leaves the client mirroring again, not deciding hits.
    EXPECT_THROW(
        {
            NetAuthority::RemoteApplyScope replay;
            throw std::runtime_error("bad record");
        },
        std::runtime_error);
    EXPECT_FALSE(NetAuthority::ApplyingRemote());
    // The role is still Client, so the refusal comes from the scope closing while the exception
    // unwinds.
    EXPECT_FALSE(NetAuthority::MayChangeShips());
    NetAuthority::ResetStatics();
}

// One row for a role and the answers expected from it.
struct RoleCase {
    NetRole role;
    bool online, host, replica;
    int local, remote;
};

class RoleTest : public ::testing::TestWithParam<RoleCase> {};

TEST_P(RoleTest, EveryDerivedValueFollowsTheRole) {
    const RoleCase& c = GetParam();
    NetAuthority::SetRole(c.role);
    EXPECT_EQ(NetAuthority::IsOnline(), c.online);
    EXPECT_EQ(NetAuthority::IsHost(), c.host);
    EXPECT_EQ(NetAuthority::IsReplica(), c.replica);
    EXPECT_EQ(NetAuthority::LocalSeat(), c.local);
    EXPECT_EQ(NetAuthority::RemoteSeat(), c.remote);
    NetAuthority::ResetStatics();
}

// Offline has the same seats as the host, 0 local and 1 remote, so seats alone do not tell the two
// apart; IsOnline does. The client has them swapped.
INSTANTIATE_TEST_SUITE_P(Roles, RoleTest,
                         ::testing::Values(RoleCase{NetRole::Offline, false, false, false, 0, 1},
                                           RoleCase{NetRole::Host, true, true, false, 0, 1},
                                           RoleCase{NetRole::Client, true, false, true, 1, 0}));

TEST(NetAuthorityTest, RoundStartingReachesListenersUntilTheReset) {
    // With nobody listening the announcement is simply dropped.
    NetAuthority::RaiseRoundStarting(5, 10.0f, Dynamics::PlanetType{});
    int32_t seed = 0;
    float angle = 0.0f;
    Dynamics::PlanetType planet;
    // The listener refers to this test's locals, so it must be gone before they are. The scene
    // load further down removes it.
    NetAuthority::RoundStarting().Subscribe([&](int32_t s, float a, Dynamics::PlanetType p) {
        seed = s;
        angle = a;
        planet = p;
    });
    NetAuthority::RaiseRoundStarting(1234567, 271.5f, Dynamics::PlanetType(Dynamics::PlanetArchetype::Volcanic, 3, 8));
    EXPECT_EQ(seed, 1234567);
    EXPECT_EQ(angle, 271.5f);
    EXPECT_EQ(planet.archetype, Dynamics::PlanetArchetype::Volcanic);
    EXPECT_EQ(planet.size, 3);
    EXPECT_EQ(planet.density, 8);

    NetAuthority::SetRole(NetRole::Client);
    // Set only so that the load has a permission to take back.
    NetAuthority::SetAllowRoundStart(true);
    auto scene = Engine::Scene::Load(nullptr);
    EXPECT_FALSE(NetAuthority::AllowRoundStart());
    EXPECT_EQ(NetAuthority::RoundStarting().SubscriberCount(), 0u);
    // Back to zero, so that a listener surviving the load would show up as 9.
    seed = 0;
    NetAuthority::RaiseRoundStarting(9, 0.0f, Dynamics::PlanetType{});
    EXPECT_EQ(seed, 0);
}

TEST(NetAuthorityTest, RoundStartScopeHoldsThePermissionForOneCallOnly) {
    NetAuthority::SetRole(NetRole::Client);
    EXPECT_THROW(
        {
            NetAuthority::RoundStartScope start;
            EXPECT_TRUE(NetAuthority::AllowRoundStart());
            throw std::runtime_error("bad round");
        },
        std::runtime_error);
    // The exception leaves through the scope, so the permission ends although the round never
    // finished starting.
    EXPECT_FALSE(NetAuthority::AllowRoundStart());
    NetAuthority::ResetStatics();
}

TEST(RemoteShipInputTest, FliesTheLastRecordAndStartsFromNothing) {
    auto scene = Engine::Scene::Load(nullptr);
    Engine::GameObject* go = scene->CreateObject("Ship P2");
    auto* controller = go->AddComponent<Dynamics::ShipController>();
    // Written before the component exists and different from the default in every field, so that
    // the clearing on enable is visible.
    Net::RemoteShipInput::Latest = Dynamics::ShipInput{1.0f, -1.0f, true, true, true};
    auto* remote = go->AddComponent<Net::RemoteShipInput>();
    // Enabling clears what an earlier round left behind.
    EXPECT_EQ(Net::RemoteShipInput::Latest, Dynamics::ShipInput{});

    // A frame run with the cleared record gives the controller empty input, not the values set
    // above.
    scene->RunFrame(0.02f);
    EXPECT_EQ(controller->CurrentInput(), Dynamics::ShipInput{});
    const Dynamics::ShipInput record{0.5f, 0.25f, true, false, true};
    Net::RemoteShipInput::Latest = record;
    scene->RunFrame(0.02f);
    EXPECT_EQ(controller->CurrentInput(), record);
    // Held between packets.
    scene->RunFrame(0.02f);
    EXPECT_EQ(controller->CurrentInput(), record);

    // Enabling again clears the record just as adding the component did, so a ship does not fly on
    // with old input.
    remote->SetEnabled(false);
    remote->SetEnabled(true);
    EXPECT_EQ(Net::RemoteShipInput::Latest, Dynamics::ShipInput{});

    Net::RemoteShipInput::Latest = record;
    // The first scene is still held by its pointer here; the reset comes with loading the next
    // one.
    auto next = Engine::Scene::Load(nullptr);
    EXPECT_EQ(Net::RemoteShipInput::Latest, Dynamics::ShipInput{}) << "reset before the next scene";
}

}  // namespace
