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
    if (!HasAwoken() || !gameObject().ActiveInHierarchy() || IsDestroyPending()) return;
    if (enabled && !enabledCalled_) {
        enabledCalled_ = true;
        OnEnable();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

bool Behaviour::IsActiveAndEnabled() const { return enabled_ && gameObject().ActiveInHierarchy(); }

}  // namespace Tessaron::Engine
