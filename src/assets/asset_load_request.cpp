/*
 * Carries one load from Init, which takes the bundle reference, through OnLoadFinish, which
 * reports the result, to Reset, which gives the reference back.
 */
#include "assets/asset_load_request.h"

#include "assets/asset_bundle_info.h"

namespace GameClient {

void AssetLoadRequest::Init(int id, std::shared_ptr<AssetBundleInfo> bundleInfo, std::string assetName,
                            Callback callback) {
    RequestID = id;
    AssetName = std::move(assetName);
    BundleInfo = std::move(bundleInfo);
    _callback = std::move(callback);
    IsCancel = false;
    IsRunning = true;
    IsSuccess = false;
    BundleInfo->AddRef();
}

void AssetLoadRequest::Reset() {
    // After a first Reset there is no record left, so a second one cannot drop another reference.
    if (BundleInfo) BundleInfo->DelRef();
    BundleInfo.reset();
    _callback = nullptr;
}

void AssetLoadRequest::OnLoadFinish(bool success) {
    // Both flags are set before the callback runs, since its receiver may read them.
    IsRunning = false;
    IsSuccess = success;
    // The callback may release this request, which clears _callback: call a moved-out copy.
    Callback callback = std::move(_callback);
    _callback = nullptr;
    if (callback) callback(*this);
}

}  // namespace GameClient
