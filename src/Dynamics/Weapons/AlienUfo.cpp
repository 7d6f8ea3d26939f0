#include "Dynamics/Weapons/AlienUfo.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Transform.h"

namespace Tessaron::Dynamics {

using namespace Engine;

namespace {
std::vector<AlienUfo*> g_active;
TESSARON_BEFORE_SCENE(AlienUfo::ResetStatics);
}  // namespace

const std::vector<AlienUfo*>& AlienUfo::Active() { return g_active; }
void AlienUfo::ResetStatics() { g_active.clear(); }

void AlienUfo::BeginRound() {
    Hide();
    running = true;
    health = maxHealth;
}

void AlienUfo::EndRound() {
    Hide();
    running = false;
}

bool AlienUfo::Appear() {
    if (!running || alive) return false;
    health = maxHealth;
    alive = true;
    Show();
    transform().SetPosition(Vec3(position, Depth));
    OnAppeared.Raise(Vec3(position, 0.0f));
    return true;
}

void AlienUfo::Teleport(Vec2 to) {
    position = to;
    transform().SetPosition(Vec3(to, Depth));
}

void AlienUfo::TakeHit(float damage, Vec3) {
    if (!alive) return;
    health -= damage;
    if (health <= 0.0f) Die();
}

bool AlienUfo::Intersects(Vec2 origin, Vec2 direction, float distance, float shotRadius, float& hitDistance) const {
    hitDistance = 0.0f;
    if (!alive) return false;
    const Vec2 to = position - origin;
    const float t = Mathf::Clamp(glm::dot(direction, to), 0.0f, distance);
    const float r = hitRadius + shotRadius;
    const Vec2 off = to - direction * t;
    const float q = glm::dot(off, off);
    if (q > r * r) return false;
    hitDistance = std::max(t - std::sqrt(r * r - q), 0.0f);
    return true;
}

void AlienUfo::Die() {
    alive = false;
    ++kills;
    Hide();
    OnDestroyed.Raise(Vec3(position, 0.0f));
}

void AlienUfo::Show() {
    if (std::find(g_active.begin(), g_active.end(), this) == g_active.end()) g_active.push_back(this);
}

void AlienUfo::Hide() {
    alive = false;
    std::erase(g_active, this);
}

void AlienUfo::OnDisable() { Hide(); }
void AlienUfo::OnDestroy() { std::erase(g_active, this); }

}  // namespace Tessaron::Dynamics
