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

TEST(ChatViewTest, TypingLineOpensClosesAndIsForgottenByTheNextScene) {
    std::unique_ptr<Engine::Scene> scene = Engine::Scene::Load(nullptr);
    EXPECT_FALSE(ChatView::IsTyping());
    ChatView::OpenTypingLine();
    EXPECT_TRUE(ChatView::IsTyping());
    ChatView::CloseTypingLine();
    EXPECT_FALSE(ChatView::IsTyping());

    ChatView::OpenTypingLine();
    ChatView::ForceCloseAll();
    EXPECT_FALSE(ChatView::IsTyping());

    // A line left open when the scene goes must not mute the next scene's pilots.
    ChatView::OpenTypingLine();
    scene.reset();
    scene = Engine::Scene::Load(nullptr);
    EXPECT_FALSE(ChatView::IsTyping());
}

TEST(MobileTouchHUDTest, WithoutTouchControlsTheAnswerIsNoAndTheRecordIsZeroed) {
    ShipInput input{1.0f, -0.5f, true, true, true};
    EXPECT_FALSE(MobileTouchHUD::TryRead(nullptr, input));
    EXPECT_EQ(input, ShipInput{});
}

}  // namespace
