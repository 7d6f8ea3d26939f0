#pragma once
// The HOW TO PLAY guide: a full-screen, five-page picture guide laid over whichever screen
// opened it. Page 1 has eight cards, one per block colour or game object; pages 2 to 5 two
// columns of headed entries (controls, pickups, weapons and specials, matches and online).
// The weapons page is built from the armament tables, so it lists what exists.
//
// It opens by itself whenever the lobby shows until the player has closed it once (stored
// as "orlevan.guide.seen"); the HOW TO PLAY buttons open it again. While open it blocks every
// other screen's pointer (PointerUi::InputBlocked) and the other screens ignore their keys
// (IsOpen). It never draws by itself: the screens call DrawOverlay at the end of their pass.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Render/Gui.h"
#include "Interface/PointerUi.h"

namespace Tessaron::Core {

class ShipChooser;

class SwatchGuide final : public Engine::Behaviour {
public:
    static constexpr const char* SeenPref = "orlevan.guide.seen";
    static constexpr const char* ButtonLabel = "HOW TO PLAY";
    static constexpr const char* ButtonHint = "A picture guide to the colours and the pickups.";
    static constexpr int PageCount = 5;
    static constexpr float RevealGap = 0.28f;
    static constexpr float RiseSeconds = 0.45f;

    struct Card {
        std::string title, line1, line2;
        Engine::Color colour;
        int kind = 0;  // 0 a block icon, 1 circled by six orbiting dots, 2 on a glowing disc
    };
    struct Entry {
        std::string heading, body;
        int thumb = 0;  // 0 none, 1 the saucer picture, 2 the planet picture
    };

    static const std::vector<std::string>& PageTitles();
    static const std::vector<Card>& Cards();
    static const std::vector<Entry>& ControlsLeft();
    static const std::vector<Entry>& ControlsRight();
    static const std::vector<Entry>& PickupsLeft();
    static const std::vector<Entry>& PickupsRight();
    static const std::vector<Entry>& MatchLeft();
    static const std::vector<Entry>& MatchRight();
    static const std::vector<Engine::Color>& EntryTints();
    // The weapons page's two columns from the armament tables: the primaries, the specials.
    static void BuildLoadoutEntries(std::vector<Entry>& primaries, std::vector<Entry>& specials);
    // "0.#": at most one decimal, no trailing zero.
    static std::string FormatSeconds(float seconds);

    static bool IsOpen() { return isOpen; }
    bool Open() const { return isOpen; }
    int Page() const { return page; }
    int DrawCalls() const { return drawCalls; }
    // The entrance of page 1's cards has ended (or was skipped, or another page shows).
    bool FullyRevealed() const;
    const std::vector<Entry>& PrimaryEntries() const { return primaryEntries; }
    const std::vector<Entry>& SpecialEntries() const { return specialEntries; }

    void Show();
    void ShowPage(int index);
    void Close(bool remember);
    void Advance();
    void Turn(int step);
    void DrawOverlay();

    PointerUi& Pointer() { return ui; }
    // The press point of the navigation's main button (NEXT, SHOW ALL or GOT IT).
    Engine::Rect MainButtonRect();

    static void ResetStatics();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void HandleScreenChanged();
    void EnsureStyles();
    void DrawCards();
    void DrawCard(const Engine::Rect& r, const Card& card, float a);
    void DrawColumn(float x, float y, float w, const std::vector<Entry>& entries, int offset);
    void DrawNavigation();
    float Now() const;

    PointerUi ui;
    Engine::Handle<ShipChooser> chooser;
    Engine::EventToken screenToken = 0;
    float openedAt = 0;
    uint64_t openedFrame = 0;
    float styledUnit = 0;
    Engine::GuiStyle centeredWrap, centeredSmall, centeredBold, bodyStyle;
    bool revealAll = false;
    int page = 0;
    std::vector<Entry> primaryEntries, specialEntries;
    int drawCalls = 0;

    static bool isOpen;
};

}  // namespace Tessaron::Core
