/*
 * Registers plain functions against two kinds of host component and reads from one shared trace
 * string which of them ran, and in what order, when such a component was added to an object. An
 * adder writes its own tag and the object's name, so a trace shows both the order and the host.
 * Both tests open a scope before they touch the registry.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Match/ArenaCamera.h"
#include "Match/MatchManager.h"
#include "Match/WakeCompanions.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Core;

namespace {

std::string g_trace;

class Marker final : public Behaviour {};

void AddFirst(GameObject& host) {
    g_trace += "first:" + host.Name() + ";";
    // The check keeps the marker single if this adder runs again on the same host.
    if (!host.GetComponent<Marker>()) host.AddComponent<Marker>();
}
void AddSecond(GameObject& host) { g_trace += "second:" + host.Name() + ";"; }

TEST(WakeCompanions, EachHostRunsItsOwnAddersInRegistrationOrderWhenItWakes) {
    WakeCompanions::Scope scope;
    g_trace.clear();
    WakeCompanions::Register(CompanionHost::MatchManager, &AddFirst);
    WakeCompanions::Register(CompanionHost::MatchManager, &AddSecond);
    WakeCompanions::Register(CompanionHost::MatchManager, &AddFirst);  // keeps its first place
    WakeCompanions::Register(CompanionHost::ArenaCamera, &AddSecond);

    auto scene = Scene::Load(nullptr);
    GameObject* match = scene->CreateObject("Match");
    match->AddComponent<MatchManager>();
    // Three registrations give two entries: repeating AddFirst adds neither a second run nor a
    // later place.
    EXPECT_EQ(g_trace, "first:Match;second:Match;");
    EXPECT_NE(match->GetComponent<Marker>(), nullptr);

    g_trace.clear();
    GameObject* camera = scene->CreateObject("Camera");
    camera->AddComponent<Camera>();
    camera->AddComponent<ArenaCamera>();
    EXPECT_EQ(g_trace, "second:Camera;");
    // Only AddFirst adds a marker, and it is not registered for this host.
    EXPECT_EQ(camera->GetComponent<Marker>(), nullptr);

    WakeCompanions::Unregister(CompanionHost::MatchManager, &AddFirst);
    g_trace.clear();
    scene->CreateObject("Again")->AddComponent<MatchManager>();
    EXPECT_EQ(g_trace, "second:Again;");
}

TEST(WakeCompanions, WithNothingRegisteredAMatchWakesAlone) {
    WakeCompanions::Scope scope;
    auto scene = Scene::Load(nullptr);
    GameObject* match = scene->CreateObject("Match");
    match->AddComponent<MatchManager>();
    // The one component is the manager just added.
    EXPECT_EQ(match->GetComponents<Component>().size(), 1u);
}

}  // namespace
