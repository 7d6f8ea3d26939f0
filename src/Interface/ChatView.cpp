#include "Interface/ChatView.h"

#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Core {

namespace {
bool g_typing = false;

void ResetChatView() { g_typing = false; }
}  // namespace

TESSARON_BEFORE_SCENE(ResetChatView);

bool ChatView::IsTyping() { return g_typing; }
void ChatView::OpenTypingLine() { g_typing = true; }
void ChatView::CloseTypingLine() { g_typing = false; }
void ChatView::ForceCloseAll() { g_typing = false; }

}  // namespace Tessaron::Core
