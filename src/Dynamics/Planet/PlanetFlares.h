#pragma once
// The planet's answer to something striking it. Only the record of each flare is here; the
// flash, sparks, sound, surface glow and rate limit come with the planet's effects.
#include <optional>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"

namespace Tessaron::Dynamics {

class PlanetFlares : public Engine::Behaviour {
public:
    // World point, incoming direction, power.
    Engine::Event<Engine::Vec3, Engine::Vec3, float> OnFlare;

    static PlanetFlares* Instance();
    static void ResetStatics();
    // False without an instance; otherwise the instance raises the flare.
    static bool TryRaise(Engine::Vec3 point, Engine::Vec3 direction, float power, bool playSound,
                         std::optional<Engine::Color> tint = std::nullopt);

    bool Raise(Engine::Vec3 point, Engine::Vec3 direction, float power, bool playSound,
               std::optional<Engine::Color> tint);
    int Raised() const { return raised; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int raised = 0;
};

}  // namespace Tessaron::Dynamics
