/*
 * Ties queued tasks to bundle records and the engine: starting keeps the asynchronous operation,
 * and for loads, polling asks whether it is done, ending informs the record, and resetting
 * releases the references.
 */
#include "assets/asset_tasks.h"

#include "platform/bundles/resources.h"

namespace GameClient {

bool LoadBundleTask::OnStart() {
    _asyncOperate = _bundleInfo->LoadAssetBundleAsync();
    return true;
}

// A null operation counts as finished, so the task still reaches OnEnd.
bool LoadBundleTask::OnUpdate() { return !_asyncOperate || _asyncOperate->isDone(); }

void LoadBundleTask::OnEnd() { _bundleInfo->OnAssetBundleLoaded(); }

void LoadBundleTask::OnReset() {
    _bundleInfo.reset();
    _asyncOperate.reset();
}

bool LoadAssetTask::OnStart() {
    // Returning false leaves the task idle in the queue, taking no running slot, and it asks again
    // at a later visit.
    if (!_bundleInfo->IsLoaded() || !_bundleInfo->IsDependencyLoaded()) return false;
    _asyncOperate = _bundleInfo->LoadAssetAsync(_request->AssetName);
    return true;
}

bool LoadAssetTask::OnUpdate() { return !_asyncOperate || _asyncOperate->isDone(); }

void LoadAssetTask::OnEnd() {
    _bundleInfo->OnAssetObjLoaded(_request->AssetName);
    // The record must take in the asset first, since its answer afterwards is the request's
    // result.
    _request->OnLoadFinish(_bundleInfo->IsAssetObjLoaded(_request->AssetName));
}

void LoadAssetTask::OnReset() {
    _bundleInfo.reset();
    _asyncOperate.reset();
    _request.reset();
}

bool UnloadUnuseAssetTask::OnStart() {
    _asyncOperate = engine::Resources::UnloadUnusedAssets();
    return true;
}

}  // namespace GameClient
