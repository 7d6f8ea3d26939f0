#pragma once
// The rogue saucer, as far as shots need it: a disc of `hitRadius` that is either in play or
// not, with health that shots wear away. Its hunting, laser, rams, arrival timing and the
// blast and cube of its death belong here too and come with the rest of the saucer.
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"

namespace Tessaron::Dynamics {

class AlienUfo : public Engine::Behaviour {
public:
    static constexpr float Depth = -0.3f;  // drawn just behind the ships

    // Scene settings.
    float maxHealth = 6.0f;
    float hitRadius = 0.7f;

    Engine::Event<Engine::Vec3> OnAppeared;
    Engine::Event<Engine::Vec3> OnDestroyed;

    // The saucers in play, in the order they arrived.
    static const std::vector<AlienUfo*>& Active();
    static void ResetStatics();

    // Arms the saucer for a round: it may arrive from now on.
    void BeginRound();
    void EndRound();
    // Arrives where it is; refused unless armed and not already in play.
    bool Appear();
    void Teleport(Engine::Vec2 to);
    // Ignored unless in play; at no health left the saucer dies.
    void TakeHit(float damage, Engine::Vec3 point);
    // Whether a shot of `shotRadius` moving `distance` along the unit `direction` from `origin`
    // meets the saucer, and how far along; false (distance 0) unless in play.
    bool Intersects(Engine::Vec2 origin, Engine::Vec2 direction, float distance, float shotRadius,
                    float& hitDistance) const;

    bool IsRunning() const { return running; }
    bool IsAlive() const { return alive; }
    Engine::Vec2 Position() const { return position; }
    float HitRadius() const { return hitRadius; }
    float Health() const { return health; }
    float MaxHealth() const { return maxHealth; }
    int Kills() const { return kills; }

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Show();
    void Hide();
    void Die();

    Engine::Vec2 position{0.0f};
    float health = 0.0f;
    bool running = false;
    bool alive = false;
    int kills = 0;
};

}  // namespace Tessaron::Dynamics
