#pragma once
// The presses and looks the unattended runs make on the screens, in one place: leaving the
// title, the picture guide, the lobby's and the Shipyard's buttons and the chat line, each as a
// player's press would make it.
#include <string>

#include "Engine/Core/Math.h"

namespace Tessaron::Engine {
class GameObject;
}

namespace Tessaron::Core {

class ShipChooser;

namespace ScreenPresses {

void SkipTitle(Engine::GameObject& shipyard, ShipChooser& chooser);

void CloseGuide(Engine::GameObject& shipyard);
void ShowGuidePage(Engine::GameObject& shipyard, int page);
bool GuideOpen();
bool GuideEnabled(Engine::GameObject& shipyard);
int GuideDrawCalls(Engine::GameObject& shipyard);  // -1 without a guide

// The centres of buttons as last laid out; false when the screen is not there.
bool LobbyQuitCentre(Engine::GameObject& shipyard, Engine::Vec2& centre);
void PressLobbyQuit(Engine::GameObject& shipyard);
bool YardQuitCentre(Engine::GameObject& shipyard, Engine::Vec2& centre);
bool YardGuideCentre(Engine::GameObject& shipyard, Engine::Vec2& centre);
void PressYardAt(Engine::GameObject& shipyard, Engine::Vec2 point);

int ChatLineCount(Engine::GameObject& shipyard);  // -1 without a chat
void SendChat(Engine::GameObject& shipyard, const std::string& text);
void OpenChatDrawer(Engine::GameObject& shipyard);
bool ChatDrawerOpen(Engine::GameObject& shipyard);

}  // namespace ScreenPresses

}  // namespace Tessaron::Core
