#pragma once
// The chat log's view. Until the chat screen itself exists this holds only the one fact the
// flight code needs: whether someone is typing a chat line right now, so that the letters of
// the message do not fly the ship.
namespace Tessaron::Core {

class ChatView {
public:
    ChatView() = delete;

    // True while a typing line is open.
    static bool IsTyping();
    // The typing line opened, or was sent or closed.
    static void OpenTypingLine();
    static void CloseTypingLine();
    // Closes every open typing line (leaving a screen, a round starting).
    static void ForceCloseAll();
};

}  // namespace Tessaron::Core
