#include "Engine/Core/Object.h"

namespace Tessaron::Engine {

namespace {
uint64_t g_nextId = 1;
}

Object::Object(std::string name) : name_(std::move(name)), id_(g_nextId++), life_(std::make_shared<ObjectLife>()) {
    life_->object = this;
}

Object::~Object() { life_->object = nullptr; }

void Object::Destroy(Object* obj) {
    if (!obj || !obj->IsAlive() || obj->destroyPending_) return;
    obj->DoDestroy(false);
}

void Object::DestroyImmediate(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    obj->DoDestroy(true);
}

// An object that no scene owns has nothing to tear down: it simply reads as destroyed.
// Whoever owns its memory frees it.
void Object::DoDestroy(bool) {
    destroyPending_ = true;
    MarkDestroyed();
}

}  // namespace Tessaron::Engine
