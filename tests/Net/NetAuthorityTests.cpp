#include <gtest/gtest.h>

#include <stdexcept>

#include "Engine/Core/Scene.h"
#include "Net/NetAuthority.h"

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
    EXPECT_FALSE(NetAuthority::MayChangeShips());
    NetAuthority::ResetStatics();
}

}  // namespace
