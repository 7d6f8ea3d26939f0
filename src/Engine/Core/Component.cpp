/*
 * Routes a component's destruction through its owner's scene and turns changes of the enabled flag
 * into OnEnable and OnDisable calls. The base callbacks near the end record that they ran, through
 * Silence or a bit in deaf_; an override that does not call them leaves no such mark.
 */
#include "Engine/Core/Component.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/SceneInternals.h"

namespace Tessaron::Engine {

Component::Component() = default;
Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

void Component::DoDestroy(bool immediate) {
    Scene& scene = owner_->GetScene();
    if (immediate) {
        SceneInternals::Access::DestroyComponentNow(scene, *this);
    } else {
        SceneInternals::Access::QueueDestroy(scene, *this);
    }
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so a change made before waking or under an inactive object is
    // kept without a callback.
    if (!HasAwoken() || !gameObject().ActiveInHierarchy() || IsDestroyPending()) return;
    if (enabled && !enabledCalled_) {
        // Set before the call, so a SetEnabled(false) made inside OnEnable still reaches
        // OnDisable.
        enabledCalled_ = true;
        OnEnable();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

void Behaviour::FixedUpdate() { SceneInternals::Access::Silence(*this, SceneInternals::Callback::FixedUpdate); }
void Behaviour::Update() { SceneInternals::Access::Silence(*this, SceneInternals::Callback::Update); }
void Behaviour::LateUpdate() { SceneInternals::Access::Silence(*this, SceneInternals::Callback::LateUpdate); }
void Behaviour::OnGUI() { SceneInternals::Access::Silence(*this, SceneInternals::Callback::OnGUI); }
void Behaviour::OnCollisionEnter(const Collision&) { deaf_ |= DeafToEnter; }
void Behaviour::OnCollisionStay(const Collision&) { deaf_ |= DeafToStay; }

bool Behaviour::IsActiveAndEnabled() const { return enabled_ && gameObject().ActiveInHierarchy(); }

}  // namespace Tessaron::Engine
