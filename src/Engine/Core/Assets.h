#pragma once
// Render and audio assets made at run time (meshes, materials, textures) live here until
// Destroy frees them; components keep Handles, which read null from then on. Assets may
// also be owned elsewhere (a test's local, a member): Destroy then only marks them.
#include <memory>

#include "Engine/Core/Object.h"

namespace Tessaron::Engine {

namespace Assets {
void AdoptObject(std::unique_ptr<Object> asset);
// Takes ownership and returns the raw pointer for the caller's Handle.
template <class T>
T* Adopt(std::unique_ptr<T> asset) {
    T* raw = asset.get();
    AdoptObject(std::unique_ptr<Object>(std::move(asset)));
    return raw;
}
// Frees the asset when the store owns it; true when it did.
bool Release(Object* asset);
size_t Count();
// Frees every owned asset (at shutdown, and in tests between cases).
void Clear();
}  // namespace Assets

}  // namespace Tessaron::Engine
