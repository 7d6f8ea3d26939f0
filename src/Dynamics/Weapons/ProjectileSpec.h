#pragma once
// Everything that gives one shot its character. The firing component fills one in per shot
// and the shot copies it whole at launch; in flight only `damage` and `hitPoints` change.

namespace Tessaron::Dynamics {

struct ProjectileSpec {
    // Dealt to the struck cell; also what a shield, the saucer or a shootable shot takes.
    float damage = 0.0f;
    // Share of `damage` dealt to each of the struck cell's six neighbours.
    float splashFraction = 0.0f;
    // Seconds until the shot ends; positive infinity means no limit.
    float lifetime = 0.0f;
    // Units the shot may fly; 0 means no limit.
    float range = 0.0f;
    // Seconds after launch during which the sweep ignores the owner's own body.
    float selfHitGrace = 0.0f;
    // Radius of the swept circle; also sizes the bolt when `visualScale` is 0.
    float radius = 0.0f;
    // Size factor of the bolt; 0 or less derives it from `radius`.
    float visualScale = 0.0f;
    // Push along the flight direction given to a struck ship that survives.
    float impactImpulse = 0.0f;
    // Factor on the bolt material's intensity; 0 or less means 1.
    float brightness = 0.0f;
    // Depth of the weapon stack that fired it: deeper stacks get more glow layers.
    int stackDepth = 0;
    // Fired by the saucer, which its own shots cannot hit.
    bool fromUfo = false;
    // Degrees a second of turn toward the target; above 0 the shot is a missile.
    float homing = 0.0f;
    int shrapnel = 0;
    float shrapnelDamage = 0.0f;
    float burstDamage = 0.0f;
    float burstRadius = 0.0f;
    // Above 0 the shot can be shot down; other shots' damage wears it away.
    float hitPoints = 0.0f;
    // Wraps at the arena edges (and ends when it leaves the shot view); otherwise it may
    // cross an edge only once, early in its flight.
    bool wrapsArena = false;
};

}  // namespace Tessaron::Dynamics
