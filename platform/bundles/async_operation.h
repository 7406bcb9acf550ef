// Asynchronous loads, polled. An operation does its work in the loader's per-frame pump, in
// the Messages phase of the first frame after the one it was started in (an operation started
// between frames completes in the next frame). isDone turns true then, and the result is
// readable. Operations complete in the order they were started. Everything runs on the main
// thread.
#pragma once

#include <functional>
#include <memory>

#include "engine/object.h"

namespace engine {

class AssetBundle;

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool isDone() const { return _done; }
    // 0 until done, then 1.
    float progress() const { return _done ? 1.0f : 0.0f; }

    // Queues `work` for the pump; it runs once, then the operation is done.
    static void Schedule(std::shared_ptr<AsyncOperation> op, std::function<void()> work);

private:
    friend class AsyncPump;
    bool _done = false;
};

// The opening of a bundle file.
class AssetBundleCreateRequest final : public AsyncOperation {
public:
    // The opened bundle; none until done, when the file could not be opened, or once unloaded.
    AssetBundle* assetBundle() const;

private:
    friend class AssetBundle;
    Ref<Object> _bundle;
};

// The load of one asset from the built-in resources folder.
class ResourceRequest : public AsyncOperation {
public:
    // The asset; none until done, when there is no such asset or it failed, or once destroyed.
    Object* asset() const { return _asset.Get(); }

protected:
    friend class AssetBundle;
    friend class Resources;
    Ref<Object> _asset;
};

// The load of one asset from a bundle: a ResourceRequest too, so one kind of operation serves
// callers that load from either.
class AssetBundleRequest final : public ResourceRequest {};

}  // namespace engine
