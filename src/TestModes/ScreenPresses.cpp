#include "TestModes/ScreenPresses.h"

#include "Match/ShipChooser.h"

namespace Tessaron::Core::ScreenPresses {

void SkipTitle(Engine::GameObject&, ShipChooser& chooser) { chooser.LeaveTitle(); }

void CloseGuide(Engine::GameObject&) {}
void ShowGuidePage(Engine::GameObject&, int) {}
bool GuideOpen() { return false; }
bool GuideEnabled(Engine::GameObject&) { return false; }
int GuideDrawCalls(Engine::GameObject&) { return -1; }

bool LobbyQuitCentre(Engine::GameObject&, Engine::Vec2&) { return false; }
void PressLobbyQuit(Engine::GameObject&) {}
bool YardQuitCentre(Engine::GameObject&, Engine::Vec2&) { return false; }
bool YardGuideCentre(Engine::GameObject&, Engine::Vec2&) { return false; }
void PressYardAt(Engine::GameObject&, Engine::Vec2) {}

int ChatLineCount(Engine::GameObject&) { return -1; }
void SendChat(Engine::GameObject&, const std::string&) {}
void OpenChatDrawer(Engine::GameObject&) {}
bool ChatDrawerOpen(Engine::GameObject&) { return false; }

}  // namespace Tessaron::Core::ScreenPresses
