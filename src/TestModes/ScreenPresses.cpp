/*
 * Acts on the screens for a scripted run by finding the view component on the shipyard object and
 * calling the method that does the work. The component is looked up afresh at every call and no
 * pointer is kept, so a call follows whatever views the object carries at that moment. Where the
 * view is absent, a press does nothing, a yes-or-no question gives false and a count gives -1.
 * Leaving the title is the exception: without its view the chooser is told directly.
 */
#include "TestModes/ScreenPresses.h"

#include "Engine/Core/GameObject.h"
#include "Interface/ChatView.h"
#include "Interface/Front/LobbyView.h"
#include "Interface/Front/SwatchGuide.h"
#include "Interface/Front/TitleSplashView.h"
#include "Interface/Shipyard/ShipChooserView.h"
#include "Match/ShipChooser.h"

namespace Tessaron::Core::ScreenPresses {

namespace {

// A rectangle at 10, 20 that is 40 wide and 30 high gives 30, 35.
Engine::Vec2 CentreOf(const Engine::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

}  // namespace

void SkipTitle(Engine::GameObject& shipyard, ShipChooser& chooser) {
    if (TitleSplashView* title = shipyard.GetComponent<TitleSplashView>())
        title->Skip();
    else
        chooser.LeaveTitle();
}

// The guide component can be present while nothing is open, so both are tested and a call with the
// guide shut does nothing.
void CloseGuide(Engine::GameObject& shipyard) {
    SwatchGuide* guide = shipyard.GetComponent<SwatchGuide>();
    if (guide && SwatchGuide::IsOpen()) guide->Close(true);
}

void ShowGuidePage(Engine::GameObject& shipyard, int page) {
    if (SwatchGuide* guide = shipyard.GetComponent<SwatchGuide>()) guide->ShowPage(page);
}

bool GuideOpen() { return SwatchGuide::IsOpen(); }

bool GuideEnabled(Engine::GameObject& shipyard) {
    const SwatchGuide* guide = shipyard.GetComponent<SwatchGuide>();
    return guide && guide->Enabled();
}

// The -1 keeps a missing guide apart from one that reports 0 draw calls.
int GuideDrawCalls(Engine::GameObject& shipyard) {
    const SwatchGuide* guide = shipyard.GetComponent<SwatchGuide>();
    return guide ? guide->DrawCalls() : -1;
}

// On false the caller's centre is left as it was, so the result must be tested before the point is
// used.
bool LobbyQuitCentre(Engine::GameObject& shipyard, Engine::Vec2& centre) {
    LobbyView* lobby = shipyard.GetComponent<LobbyView>();
    if (!lobby) return false;
    centre = CentreOf(lobby->QuitRect());
    return true;
}

void PressLobbyQuit(Engine::GameObject& shipyard) {
    if (LobbyView* lobby = shipyard.GetComponent<LobbyView>()) lobby->PressQuit();
}

bool YardQuitCentre(Engine::GameObject& shipyard, Engine::Vec2& centre) {
    ShipChooserView* view = shipyard.GetComponent<ShipChooserView>();
    if (!view) return false;
    centre = CentreOf(view->QuitRect());
    return true;
}

bool YardGuideCentre(Engine::GameObject& shipyard, Engine::Vec2& centre) {
    ShipChooserView* view = shipyard.GetComponent<ShipChooserView>();
    if (!view) return false;
    centre = CentreOf(view->GuideRect());
    return true;
}

void PressYardAt(Engine::GameObject& shipyard, Engine::Vec2 point) {
    if (ShipChooserView* view = shipyard.GetComponent<ShipChooserView>()) view->PressAt(point);
}

int ChatLineCount(Engine::GameObject& shipyard) {
    const ChatView* chat = shipyard.GetComponent<ChatView>();
    return chat ? chat->Count() : -1;
}

void SendChat(Engine::GameObject& shipyard, const std::string& text) {
    if (ChatView* chat = shipyard.GetComponent<ChatView>()) chat->Say(text);
}

void OpenChatDrawer(Engine::GameObject& shipyard) {
    if (ChatView* chat = shipyard.GetComponent<ChatView>()) chat->ShowDrawer();
}

bool ChatDrawerOpen(Engine::GameObject& shipyard) {
    const ChatView* chat = shipyard.GetComponent<ChatView>();
    return chat && chat->DrawerOpen();
}

}  // namespace Tessaron::Core::ScreenPresses
