// The engine's built-in resources folder (Application::resourcesPath), in the source form of
// bundle_source.h: the path "ui/ui_initial/ui_init_view_desc" is the asset file
// ui/ui_initial/ui_init_view_desc.json below the folder. Loaded assets are kept by path and
// handed out again; they are bundle-owned, so Object::Destroy refuses them.
//
// References inside such assets resolve in the same folder tree: {"asset": "a"} to "a" beside
// the referring file, {"bundle": "common/atlas.ab", "asset": "a"} to "common/atlas/a".
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/bundles/async_operation.h"
#include "platform/engine/object.h"

namespace engine {

class Resources {
public:
    // The asset at the path, built now when it was not yet. Null when there is no such file
    // (silently), the path is not a safe relative path, or the file cannot be built (with the
    // cause in the log).
    static Object* Load(std::string_view path);
    template <class T>
    static T* Load(std::string_view path) {
        return dynamic_cast<T*>(Load(path));
    }
    // Loads in the pump (async_operation.h).
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string path);

    // Releases, in the pump, every asset loaded from the folder that no handle (Ref) refers to
    // any more but the loader's own: not one a scene object, another asset, a load operation or
    // the shell holds. What goes is destroyed, and built again when it is asked for. Assets
    // that hold each other in a ring are not seen as unused.
    static std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

    // Assets loaded from the folder and still alive.
    static size_t LoadedCount();
};

}  // namespace engine
