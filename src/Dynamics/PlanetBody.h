#pragma once
// The round's planet, as far as shots need it: its radius, whether it mirrors bolts, and the
// ripple it shows where a bolt bounced. The catalogue, look and the rest of the planet's
// setup come with the planet catalogue.
#include "Engine/Component.h"
#include "Engine/Math.h"

namespace Tessaron::Dynamics {

class PlanetBody : public Engine::Behaviour {
public:
    // The planet enabled last; null once it is disabled.
    static PlanetBody* Instance();
    static void ResetStatics();

    // Until the catalogue sets it from the round's planet kind.
    void Configure(float newRadius, bool reflective);

    float Radius() const { return radius; }
    bool Reflects() const { return reflects; }
    // Bolts that bounced off the surface.
    int Bounces() const { return bounces; }
    Engine::Vec3 Position() const;
    // A ripple where a bolt bounced off; counted whether or not it can be drawn.
    void Ripple(Engine::Vec3 worldPoint);
    Engine::Vec3 LastRippleDirection() const { return rippleDirection; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    float radius = 2.0f;
    bool reflects = false;
    int bounces = 0;
    Engine::Vec3 rippleDirection{0.0f};
};

}  // namespace Tessaron::Dynamics
