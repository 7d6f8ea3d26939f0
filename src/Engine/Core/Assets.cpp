#include "Engine/Core/Assets.h"

#include <map>

namespace Tessaron::Engine {

namespace {
// Keyed by instance id so teardown runs in creation order, whatever the addresses.
std::map<uint64_t, std::unique_ptr<Object>>& Store() {
    static std::map<uint64_t, std::unique_ptr<Object>> store;
    return store;
}
}  // namespace

void Assets::AdoptObject(std::unique_ptr<Object> asset) {
    if (!asset) return;
    uint64_t id = asset->InstanceId();
    Store()[id] = std::move(asset);
}

bool Assets::Release(Object* asset) {
    if (!asset) return false;
    auto& store = Store();
    auto it = store.find(asset->InstanceId());
    if (it == store.end() || it->second.get() != asset) return false;
    // Move out first: the destructor may make or free other assets.
    std::unique_ptr<Object> doomed = std::move(it->second);
    store.erase(it);
    doomed.reset();
    return true;
}

size_t Assets::Count() { return Store().size(); }

void Assets::Clear() {
    auto& store = Store();
    while (!store.empty()) {
        auto it = store.begin();
        std::unique_ptr<Object> doomed = std::move(it->second);
        store.erase(it);
        Object::DestroyImmediate(doomed.get());
    }
}

}  // namespace Tessaron::Engine
