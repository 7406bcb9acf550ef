// The four kinds of task that AssetManager queues (the queue's rules are in asset_task.h):
//
//   task                  kind  solo  starts                                finishes when
//   LoadBundleTask        1     no    at once: opens the bundle file        the open is done
//   LoadAssetTask         1     no    once the bundle and its direct        the asset load is done
//                                     dependencies are Loaded
//   UnloadBundleTask      2     no    at once                               the record's TryUnload says so
//   UnloadUnuseAssetTask  3     yes   at once: the engine's release of      the release is done
//                                     what nothing references any more
#pragma once

#include <memory>

#include "assets/asset_bundle_info.h"
#include "assets/asset_load_request.h"
#include "assets/asset_task.h"
#include "platform/bundles/async_operation.h"

namespace GameClient {

class LoadBundleTask final : public AssetTask {
public:
    explicit LoadBundleTask(std::shared_ptr<AssetBundleInfo> bundleInfo) : _bundleInfo(std::move(bundleInfo)) {}
    bool OnStart() override;
    bool OnUpdate() override;
    void OnEnd() override;
    void OnReset() override;
    int TaskType() const override { return 1; }

private:
    std::shared_ptr<AssetBundleInfo> _bundleInfo;
    std::shared_ptr<engine::AsyncOperation> _asyncOperate;
};

class LoadAssetTask final : public AssetTask {
public:
    LoadAssetTask(std::shared_ptr<AssetBundleInfo> bundleInfo, std::shared_ptr<AssetLoadRequest> request)
        : _bundleInfo(std::move(bundleInfo)), _request(std::move(request)) {}
    bool OnStart() override;
    bool OnUpdate() override;
    void OnEnd() override;
    void OnReset() override;
    int TaskType() const override { return 1; }

    const std::shared_ptr<AssetLoadRequest>& LoadRequest() const { return _request; }
    const std::shared_ptr<AssetBundleInfo>& BundleInfo() const { return _bundleInfo; }

private:
    std::shared_ptr<AssetBundleInfo> _bundleInfo;
    std::shared_ptr<engine::AsyncOperation> _asyncOperate;
    std::shared_ptr<AssetLoadRequest> _request;
};

class UnloadBundleTask final : public AssetTask {
public:
    explicit UnloadBundleTask(std::shared_ptr<AssetBundleInfo> bundleInfo) : _bundleInfo(std::move(bundleInfo)) {}
    bool OnStart() override { return true; }
    bool OnUpdate() override { return _bundleInfo->TryUnload(); }
    void OnEnd() override {}
    void OnReset() override { _bundleInfo.reset(); }
    int TaskType() const override { return 2; }

private:
    std::shared_ptr<AssetBundleInfo> _bundleInfo;
};

class UnloadUnuseAssetTask final : public AssetTask {
public:
    bool OnStart() override;
    bool OnUpdate() override { return !_asyncOperate || _asyncOperate->isDone(); }
    void OnEnd() override {}
    void OnReset() override { _asyncOperate.reset(); }
    int TaskType() const override { return 3; }
    bool IsSolo() const override { return true; }

private:
    std::shared_ptr<engine::AsyncOperation> _asyncOperate;
};

}  // namespace GameClient
