#pragma once
// Base of the render assets: Destroy frees one at once (the store's copy) and its GPU
// side; handles to it read null afterwards.
#include "Engine/Core/Assets.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {

class Asset : public Object {
public:
    using Object::Object;

protected:
    void DoDestroy(bool immediate) override {
        Object::DoDestroy(immediate);
        Assets::Release(this);  // may delete this: nothing after it
    }
};

}  // namespace Tessaron::Engine
