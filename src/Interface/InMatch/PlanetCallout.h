#pragma once
// Announces each round's planet: its badge and rule across the top of the arena view for 3 s
// of game time in the planet kind's accent colour, fading out over the last half second. It
// shows only where the arena view reaches (almost) the top of the screen; with a letterbox
// band of 22 px or more above it the side panel writes the line there instead. The match
// manager adds it to its own object when it wakes.
#include <string>

#include "Dynamics/Planet/PlanetCatalog.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Interface/PointerUi.h"

namespace Tessaron::Core {

class MatchManager;

class PlanetCallout : public Engine::Behaviour {
public:
    static constexpr float ShowSeconds = 3.0f;
    static constexpr float FadeSeconds = 0.5f;
    static constexpr float BandLineMin = 22.0f;  // a band this high carries the line instead
    static constexpr int Depth = -150;

    static Engine::Color AccentOf(Dynamics::PlanetArchetype archetype);
    // The badge, five spaces and the rule of the planet's kind.
    static std::string LineFor(const Dynamics::PlanetType& planet);

    const std::string& Text() const { return line_; }
    Engine::Color Accent() const { return accent_; }
    bool Showing() const;
    // The line's opacity now over a view whose top lies `bandHeight` pixels down the screen.
    float AlphaFor(float bandHeight) const;
    void Show(const Dynamics::PlanetType& planet);

    // Finds or adds the callout on the match manager's object.
    static void AddTo(Engine::GameObject& host);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnGUI() override;

private:
    PointerUi ui_;
    Engine::Handle<MatchManager> match_;
    Engine::Handle<MatchManager> subscribed_;
    Engine::EventToken token_ = 0;
    float shownAt_ = -100.0f;
    std::string line_;
    Engine::Color accent_{1, 1, 1, 1};
};

}  // namespace Tessaron::Core
