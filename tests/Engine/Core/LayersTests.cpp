/*
 * Checks that loading a scene puts the layer table back to its standard names, whatever had been
 * renamed or added before.
 */
#include <gtest/gtest.h>

#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"

using namespace Tessaron::Engine;

TEST(Layers, GameLayersAreNamedBeforeEveryScene) {
    // Both edits come before the load, so passing shows that Scene::Load undid them.
    Layers::SetName(Layers::Ship, "Renamed");
    Layers::SetName(20, "Leftover");
    auto scene = Scene::Load(nullptr);
    EXPECT_EQ(Layers::NameToLayer("Ship"), 8);
    EXPECT_EQ(Layers::NameToLayer("Planet"), 9);
    EXPECT_EQ(Layers::NameToLayer("Debris"), 10);
    EXPECT_EQ(Layers::NameToLayer("Projectile"), 11);
    EXPECT_EQ(Layers::LayerToName(20), "");
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
}
