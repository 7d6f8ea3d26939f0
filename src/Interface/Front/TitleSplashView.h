#pragma once
// The title screen, shown while the Shipyard controller's page is Title: the title art (or,
// without art, a drawn wordmark over twinkling stars), a blinking PRESS START and, once
// advanced, the rules crawl; buttons go on to the lobby or the Shipyard, open the guide,
// switch the display mode and quit. Leaving always goes through ShipChooser::LeaveTitle.
#include "Engine/Core/Component.h"
#include "Engine/Core/EffectRandom.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Gui.h"
#include "Engine/Render/Texture.h"
#include "Interface/Front/TitleSequence.h"
#include "Interface/PointerUi.h"

namespace Tessaron::Core {

class ShipChooser;

class TitleSplashView final : public Engine::Behaviour {
public:
    static constexpr int Depth = -110;
    static constexpr int StarCount = 90;
    static constexpr int StarSeed = 7;
    static constexpr const char* Wordmark = "ORLEVAN";
    static constexpr const char* CreditLine = "TWO PILOTS. ONE PLANET. NO BRAKES.";

    TitleSequence sequence;

    const TitleSequence& Sequence() const { return sequence; }
    bool HasArt() const { return titleArt.Get() != nullptr; }
    Engine::Texture* Art() const { return titleArt.Get(); }
    void SetArt(Engine::Texture* art) { titleArt = art; }
    TitlePhase Phase() const { return sequence.Phase(); }
    PointerUi& Pointer() { return ui; }

    void Advance();
    void Skip();

    // Where the go-on button (LOBBY or SHIPYARD) is drawn; refreshes the kit's layout.
    Engine::Rect GoOnRect();
    Engine::Rect GuideRect();

    // Star i of the fallback title on a screen of that size, the same on every draw.
    static Engine::Vec2 StarPosition(int i, float width, float height);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnGUI() override;

private:
    bool OnTitle() const;
    void HandleScreenChanged();
    void DrawCrawl(float a);
    void DrawTitle(float a);
    void DrawButtons();

    Engine::Handle<Engine::Texture> titleArt;
    PointerUi ui;
    Engine::Handle<ShipChooser> chooser;
    Engine::EventToken screenToken = 0;
    bool wasTitle = false;
    Engine::GuiStyle wordmark, heading;
    int wordmarkFor = 0;
    int headingFor = 0;
    Engine::EffectRandom stars{StarSeed};
};

}  // namespace Tessaron::Core
