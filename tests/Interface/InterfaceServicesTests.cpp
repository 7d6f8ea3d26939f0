/*
 * Checks two answers the interface gives without an instance in hand: whether a chat line is being
 * typed, which must turn false on closing, on a forced close and when the scene goes, and what
 * touch input reads when there are no touch controls.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Dynamics/Flight/ShipInput.h"
#include "Engine/Core/Scene.h"
#include "Interface/ChatView.h"
#include "Interface/MobileTouchHUD.h"

using namespace Tessaron;
using Tessaron::Core::ChatView;
using Tessaron::Core::MobileTouchHUD;
using Tessaron::Dynamics::ShipInput;

namespace {

TEST(ChatTypingFlagTest, TypingLineOpensClosesAndIsForgottenByTheNextScene) {
    std::unique_ptr<Engine::Scene> scene = Engine::Scene::Load(nullptr);
    auto* chat = scene->CreateObject("Shipyard")->AddComponent<ChatView>();
    EXPECT_FALSE(ChatView::IsTyping());
    chat->OpenLine();
    EXPECT_TRUE(ChatView::IsTyping());
    chat->Close();
    EXPECT_FALSE(ChatView::IsTyping());
    EXPECT_TRUE(ChatView::JustClosed()) << "the frame a line closes";

    chat->OpenLine();
    ChatView::ForceCloseAll();
    EXPECT_FALSE(ChatView::IsTyping());

    // A line left open when the scene goes must not mute the next scene's pilots.
    chat->OpenLine();
    scene.reset();
    scene = Engine::Scene::Load(nullptr);
    EXPECT_FALSE(ChatView::IsTyping());
}

TEST(MobileTouchHUDTest, WithoutTouchControlsTheAnswerIsNoAndTheRecordIsZeroed) {
    // Every field starts away from its default, so the comparison below fails if TryRead leaves
    // even one untouched.
    ShipInput input{1.0f, -0.5f, true, true, true};
    EXPECT_FALSE(MobileTouchHUD::TryRead(nullptr, input));
    EXPECT_EQ(input, ShipInput{});
}

}  // namespace
