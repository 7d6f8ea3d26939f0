#pragma once
// A test-only screen that draws every widget of the interface kit in its states: buttons at
// rest, under the pointer (with its tooltip), selected and disabled; big buttons plain,
// coloured, disabled and with an icon; swatches, chips, pips, gauges (in range and beyond
// both ends), dots, an open dropdown, headers, the text styles and the sprites. The render
// tests capture it and the benchmark times one frame of it. The pointer rests where the
// test puts it (`pointer`); the gallery never samples real input.
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Render/Gui.h"
#include "Interface/PointerUi.h"
#include "Interface/UiSprites.h"

namespace Tessaron::Testing {

class KitGallery final : public Engine::Behaviour {
public:
    Core::PointerUi ui;
    Engine::Vec2 pointer{-1, -1};  // where the pointer rests; off screen when negative
    Engine::Vec2 pressAt{-1, -1};  // a scripted press for the next pass, then forgotten
    int dropdownChoice = 1;
    // Where the pass put the widgets the tests look at.
    Engine::Rect hoverButton, disabledButton, plainButton, gaugeFull, gaugeEmpty, gaugeHalf, dropdownButton;

protected:
    void Awake() override { ui.RestartReveal(); }

    void OnGUI() override {
        using Engine::Rect;
        using Core::UiSprites;
        Engine::Gui::SetDepth(-100);
        if (pressAt.x >= 0) {
            ui.SimulatePress(pressAt, false);
            pressAt = {-1, -1};
        } else {
            ui.Position = pointer.x >= 0 ? pointer : Core::PointerUi::OffScreen;
        }
        ui.BeginFrame();
        ui.Backdrop();
        const float u = ui.Unit;
        const Rect a = ui.Area;
        auto at = [&](float x, float y, float w, float h) { return Rect{a.x + x * u, a.y + y * u, w * u, h * u}; };

        ui.Tinted(at(6, 3, 100, 7), "INTERFACE KIT", ui.Title, ui.textColor);
        ui.Tinted(at(6, 9, 120, 3), "every widget in its states", ui.Small, ui.dimTextColor);

        const float col = (a.width / u - 16) / 3;
        // Buttons.
        if (ui.BeginPanel(at(4, 14, col, 40), "BUTTONS")) {
            plainButton = at(7, 20, col - 6, 5);
            ui.Button(plainButton, "AT REST");
            hoverButton = at(7, 26.5f, col - 6, 5);
            ui.Button(hoverButton, "UNDER THE POINTER", true, false, "A tooltip shows once the pointer rests here.");
            ui.Button(at(7, 33, col - 6, 5), "SELECTED", true, true);
            disabledButton = at(7, 39.5f, col - 6, 5);
            ui.Button(disabledButton, "DISABLED", false);
            ui.Button(at(7, 46, 14, 5), "A LABEL FAR TOO LONG TO FIT");
            ui.Button(at(23, 46, col - 22, 5), "FITS");
            ui.EndPanel();
        }
        // Big buttons.
        if (ui.BeginPanel(at(8 + col, 14, col, 40), "BIG BUTTONS")) {
            ui.BigButton(at(11 + col, 20, col - 6, 7), "PLAIN", ui.buttonColor);
            ui.BigButton(at(11 + col, 28.5f, col - 6, 7), "LAUNCH DUEL", ui.goodColor, true, nullptr,
                         UiSprites::IconChevron());
            ui.BigButton(at(11 + col, 37, col - 6, 7), "COLOURED", ui.warnColor);
            ui.BigButton(at(11 + col, 45.5f, col - 6, 5), "DISABLED", ui.badColor, false);
            ui.EndPanel();
        }
        // Tags, bars and swatches.
        if (ui.BeginPanel(at(12 + 2 * col, 14, col, 40), "CHIPS AND GAUGES")) {
            const float x = 15 + 2 * col, w = col - 6;
            ui.Chip(at(x, 20, 9, 3), "GOOD", ui.goodColor);
            ui.Chip(at(x + 10, 20, 9, 3), "BAD", ui.badColor);
            ui.Chip(at(x + 20, 20, 9, 3), "WARN", ui.warnColor);
            ui.Pips(at(x, 25, w, 1.6f), 3, 5, ui.frameColor);
            gaugeHalf = at(x, 28, w, 1.6f);
            ui.Gauge(gaugeHalf, 0.6f, ui.goodColor);
            gaugeFull = at(x, 31, w, 1.6f);
            ui.Gauge(gaugeFull, 1.7f, ui.warnColor);
            gaugeEmpty = at(x, 34, w, 1.6f);
            ui.Gauge(gaugeEmpty, -0.2f, ui.badColor);
            ui.SwatchButton(at(x, 37, w, 4.5f), "CYAN SEAT", {0.2f, 0.85f, 1, 1}, true);
            ui.SwatchButton(at(x, 42.5f, w, 4.5f), "ORANGE SEAT", {1, 0.55f, 0.15f, 1}, false);
            ui.DotCluster(at(x + w - 6, 47.5f, 6, 6), 4, ui.accentColor);
            for (int i = 0; i < 4; ++i) ui.Dot({a.x + (x + 1.5f + 2.5f * static_cast<float>(i)) * u, a.y + 50.5f * u},
                                               1.4f * u, ui.frameColor);
            ui.EndPanel();
        }
        // Text, headers and sprites.
        if (ui.BeginPanel(at(4, 57, 2 * col + 4, 39), "TEXT AND SPRITES")) {
            ui.Tinted(at(7, 63, 40, 3), "Label: the normal text", ui.Label, ui.textColor);
            ui.Tinted(at(7, 66.5f, 40, 3), "Bold: a heading", ui.Bold, ui.textColor);
            ui.Tinted(at(7, 70, 40, 3), "Right aligned", ui.Right, ui.textColor);
            ui.Tinted(at(7, 73.5f, 40, 3), "Centred", ui.Centered, ui.textColor);
            ui.Tinted(at(7, 77.5f, 40, 14),
                      "Small wraps at its width: the quick brown fox jumps over the lazy dog, and a glyph the "
                      "font lacks draws as a box: \xEE\x80\x80.",
                      ui.Small, ui.dimTextColor);
            ui.Header(at(52, 62, 60, 3.4f), "A HEADER", ui.accentColor);
            ui.Tinted(at(52, 66, 70, 5), "BIG", ui.Big, ui.textColor);
            const Engine::Texture* icons[] = {UiSprites::IconDice(), UiSprites::IconViewfinder(),
                                              UiSprites::IconSpecial(), UiSprites::IconCube()};
            for (int i = 0; i < 4; ++i)
                ui.Icon(at(52 + 9 * static_cast<float>(i), 72, 8, 8), icons[i], ui.textColor, false);
            ui.Icon(at(88, 72, 12, 6), UiSprites::IconWeapon(), ui.accentColor, false);
            ui.Icon(at(102, 72, 6, 6), UiSprites::IconChevron(), ui.accentColor, true);
            ui.Icon(at(52, 81, 28, 14), UiSprites::IsoFloor(), ui.frameColor, false);
            ui.Icon(at(62, 81, 8, 8), UiSprites::IsoCube(), {0.3f, 0.9f, 1, 1}, false);
            ui.Icon(at(84, 82, 12, 12), UiSprites::DiscGlow(), ui.warnColor, false);
            ui.EndPanel();
        }
        // The dropdown, last so its list draws over the rest.
        if (ui.BeginPanel(at(12 + 2 * col, 57, col, 39), "DROPDOWN")) {
            dropdownButton = at(15 + 2 * col, 63, col - 6, 4.5f);
            static const std::vector<std::string> options = {"EASY", "NORMAL", "HARD"};
            dropdownChoice = ui.Dropdown(7, dropdownButton, options, dropdownChoice, "Pick a difficulty.");
            ui.EndPanel();
        }
        ui.EndFrame();
    }
};

}  // namespace Tessaron::Testing
