// Asynchronous loads, polled. An operation has up to two parts: work that touches no engine
// object (reading and checking a file, parsing an asset's fields, decoding a picture), which
// starts at once on a loader thread (loader_pool.h), and its completion, which builds the
// engine objects on the main thread in the loader's per-frame pump (Messages phase).
//
// An operation completes at the earliest in the first frame after the one it was started in
// (one started between frames, in the next frame), once its thread work has finished; isDone
// turns true then, and the result is readable. Operations complete in the order they were
// started: one whose work is still running holds back those behind it. The pump stops for the
// frame before an operation once it has spent kPumpBudgetSeconds on the engine clock, so no
// frame does more than a few milliseconds of loading. A manual clock (tests stepping frames
// back to back) stands for frames far apart: there the pump waits for the thread work of each
// operation that is due, so every operation completes in the frame after the one it was
// started in, as it would with a frame's time to spare. isDone, progress and the results are
// main-thread state.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/object.h"

namespace engine {

class AssetBundle;

class AsyncOperation {
public:
    static constexpr double kPumpBudgetSeconds = 0.002;

    virtual ~AsyncOperation() = default;
    bool isDone() const { return _done; }
    // 0 until done, then 1.
    float progress() const { return _done ? 1.0f : 0.0f; }

    // Queues `complete` for the pump; it runs once on the main thread, then the operation is done.
    static void Schedule(std::shared_ptr<AsyncOperation> op, std::function<void()> complete);
    // Starts `work` on a loader thread now and queues `complete` for the pump, which runs it
    // once the work has finished. `work` must touch nothing but what it captured; an empty one
    // is no work.
    static void Schedule(std::shared_ptr<AsyncOperation> op, std::function<void()> work,
                         std::function<void()> complete);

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
