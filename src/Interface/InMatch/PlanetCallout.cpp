/*
 * Keeps the last chosen planet's line, accent and time stamp, and works out from them while
 * drawing how strongly to paint the line. The match's planet event, subscribed to while the
 * component is enabled, leads to Show; OnGUI then asks AlphaFor, which asks Showing. Nothing
 * switches the line off, it expires by game time.
 */
#include "Interface/InMatch/PlanetCallout.h"

#include <algorithm>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Gui.h"
#include "Interface/InMatch/ArenaViewRect.h"
#include "Match/MatchManager.h"

namespace Tessaron::Core {

using Dynamics::PlanetArchetype;
using Engine::Color;

Color PlanetCallout::AccentOf(PlanetArchetype archetype) {
    switch (archetype) {
        case PlanetArchetype::GasGiant: return {1.0f, 0.75f, 0.4f, 1};
        case PlanetArchetype::NeutronStar: return {0.7f, 0.85f, 1.0f, 1};
        case PlanetArchetype::Reflective: return {0.35f, 1.0f, 1.0f, 1};
        case PlanetArchetype::Volcanic: return {1.0f, 0.45f, 0.15f, 1};
        default: return {0.4f, 0.95f, 0.6f, 1};
    }
}

std::string PlanetCallout::LineFor(const Dynamics::PlanetType& planet) {
    return planet.Badge() + "     " + Dynamics::PlanetCatalog::RuleOf(planet.archetype);
}

void PlanetCallout::AddTo(Engine::GameObject& host) {
    if (!host.GetComponent<PlanetCallout>()) host.AddComponent<PlanetCallout>();
}

void PlanetCallout::Awake() { match_ = GetComponent<MatchManager>(); }

void PlanetCallout::OnEnable() {
    if (!match_) match_ = GetComponent<MatchManager>();
    MatchManager* m = match_.Get();
    if (!m) return;
    subscribed_ = m;
    token_ = m->OnPlanetChosen.Subscribe([this](Dynamics::PlanetType planet) { Show(planet); });
}

// Unsubscribes through subscribed_, set together with the token, so the token goes back to the
// event that issued it; a manager that is already gone is skipped.
void PlanetCallout::OnDisable() {
    if (MatchManager* m = subscribed_.Get()) m->OnPlanetChosen.Unsubscribe(&token_);
    subscribed_ = nullptr;
    token_ = 0;
}

void PlanetCallout::Show(const Dynamics::PlanetType& planet) {
    line_ = LineFor(planet);
    accent_ = AccentOf(planet.archetype);
    shownAt_ = Engine::Time::GameTime();
}

bool PlanetCallout::Showing() const {
    const MatchManager* m = match_.Get();
    return m && m->State() == MatchState::Running && Engine::Time::GameTime() - shownAt_ < ShowSeconds;
}

float PlanetCallout::AlphaFor(float bandHeight) const {
    if (!Showing() || line_.empty() || bandHeight >= BandLineMin) return 0.0f;
    // Time left over the fade time, so it exceeds 1 until the last half second. Shown at 10 s, the
    // line has (10 + 3 - 12.75) / 0.5 = 0.5 at 12.75 s, which OnGUI scales by 0.85 to 0.425.
    float a = (shownAt_ + ShowSeconds - Engine::Time::GameTime()) / FadeSeconds;
    if (a < 0.0f) return 0.0f;
    a = std::min(a, 1.0f);
    return a <= 0.001f ? 0.0f : a;
}

void PlanetCallout::OnGUI() {
    Engine::Gui::SetDepth(Depth);
    const Engine::Camera* cam = Engine::Camera::Main();
    if (!cam) return;
    const Engine::Rect view = ArenaViewRect(*cam);
    const float a = AlphaFor(view.y);
    if (a <= 0.0f) return;
    ui_.BeginFrame();
    const float k = ui_.Unit;
    const Color c{accent_.r, accent_.g, accent_.b, 0.85f * a};
    ui_.Tinted({view.x, view.y + 1.5f * k, view.width, 3.5f * k}, line_, ui_.Centered, c);
    ui_.EndFrame();
}

}  // namespace Tessaron::Core
