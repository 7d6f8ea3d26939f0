#pragma once
// One explosion as a plain value: how far it reaches, how hard it shoves and hurts, and how
// its main flash looks. The presets are the blasts of lost reactor blocks; Burst is a flash
// with no reach at all, FusionBurst the blast of a bursting fusion orb.
#include "Engine/Core/Math.h"

namespace Tessaron::Dynamics {

struct BlastSpec {
    float radius = 0.0f;   // reach of push and damage, units; 0 or less: the blast only flashes
    float impulse = 0.0f;  // impulse at the centre, falling linearly to 0 at the radius
    float damage = 0.0f;   // damage at the centre; 0 or less: no damage and no shattering
    Engine::Color flashColor{0.0f, 0.0f, 0.0f, 0.0f};
    float flashIntensity = 0.0f;
    float flashSize = 0.0f;      // side of the main flash quad, units
    float flashDuration = 0.0f;  // seconds of game time
    float flashRing = 0.0f;      // ring strength the flash shader draws
    float flashRays = 0.0f;      // ray strength the flash shader draws
    float coreResist = 0.0f;     // share by which damage to a Core block is reduced
    bool sparesCrew = false;     // Crew and SlaveCrew blocks take no damage
    bool golden = false;         // two extra golden flashes
    bool coreBlast = false;      // four extra blue-white flashes
    bool sparesSystems = false;  // Weapon and Thruster blocks take no damage

    bool operator==(const BlastSpec&) const = default;

    static BlastSpec CoreDefault() {
        return {3.6f, 11.0f, 22.0f, {0.2f, 0.5f, 1.0f, 1.0f}, 13.0f, 11.0f, 0.8f, 1.8f, 1.4f,
                0.0f, false, false, true, false};
    }
    static BlastSpec CoreDirect() {
        return {4.6f, 16.0f, 32.0f, {0.2f, 0.5f, 1.0f, 1.0f}, 15.0f, 15.0f, 0.95f, 2.2f, 1.7f,
                0.0f, false, false, true, false};
    }
    // Energy cells spare crew and systems so that a popping cell rips hull and other cells,
    // not the people and guns next to it.
    static BlastSpec EnergyDefault() {
        return {1.3f, 2.5f, 5.0f, {1.0f, 0.8f, 0.18f, 1.0f}, 8.0f, 3.4f, 0.42f, 1.1f, 0.8f,
                0.85f, true, true, false, true};
    }
    static BlastSpec EnergyDirect() {
        return {1.6f, 4.0f, 11.0f, {1.0f, 0.8f, 0.18f, 1.0f}, 11.0f, 5.2f, 0.5f, 1.5f, 1.2f,
                0.85f, true, true, false, true};
    }
    // A weapon lost in a chain only shoves and flashes: its damage is 0 on purpose.
    static BlastSpec WeaponDefault() {
        return {0.8f, 1.0f, 0.0f, {1.0f, 0.17f, 0.15f, 1.0f}, 5.0f, 3.0f, 0.3f, 0.4f, 1.2f,
                0.0f, false, false, false, false};
    }
    static BlastSpec WeaponDirect() {
        return {1.1f, 2.0f, 0.8f, {1.0f, 0.17f, 0.15f, 1.0f}, 6.5f, 4.8f, 0.38f, 0.7f, 1.7f,
                0.0f, false, false, false, false};
    }

    // A flash and nothing else: no reach, no push, no damage.
    static BlastSpec Burst(Engine::Color color, float size, float intensity, float duration, float ring, float rays) {
        BlastSpec s;
        s.flashColor = color;
        s.flashIntensity = intensity;
        s.flashSize = size;
        s.flashDuration = duration;
        s.flashRing = ring;
        s.flashRays = rays;
        return s;
    }

    static BlastSpec FusionBurst(float damage, float radius) {
        BlastSpec s;
        s.radius = radius;
        s.impulse = 6.0f;
        s.damage = damage;
        s.flashColor = {1.0f, 0.55f, 0.9f, 1.0f};
        s.flashIntensity = 8.0f;
        s.flashSize = 2.4f * radius;
        s.flashDuration = 0.5f;
        s.flashRing = 1.4f;
        s.flashRays = 1.0f;
        s.coreResist = 0.5f;
        return s;
    }
};

}  // namespace Tessaron::Dynamics
