// How the loader owns what it loads: objects built from bundles and from the resources folder
// are registered with the engine and marked as bundle-owned, so Object::Destroy refuses them;
// they go only with their bundle (or when the engine destroys everything).
#pragma once

#include <memory>

#include "platform/engine/object.h"

namespace engine {

class AssetStore {
public:
    // Registers a freshly built asset and marks it bundle-owned.
    static Object* Adopt(std::shared_ptr<Object> asset);
    // Destroys an asset at once, past the refusal; handles to it read as null from now on.
    static void Destroy(Object* asset);
};

}  // namespace engine
