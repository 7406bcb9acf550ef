// One asset request of AssetManager: the id handed to the caller, the asset asked for and the
// bundle record it holds one reference on from Init until Reset. Request objects are pooled and
// reused under new ids.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace GameClient {

class AssetBundleInfo;

class AssetLoadRequest {
public:
    using Callback = std::function<void(AssetLoadRequest&)>;

    int RequestID = 0;
    std::string AssetName;
    std::shared_ptr<AssetBundleInfo> BundleInfo;
    bool IsRunning = false;  // the load has not finished yet
    bool IsSuccess = false;  // the finished load found an entry for the asset name
    bool IsCancel = false;   // the caller released the request while it ran

    // Sets the fields for a new request and takes one reference on the record.
    void Init(int id, std::shared_ptr<AssetBundleInfo> bundleInfo, std::string assetName, Callback callback);
    // Drops the reference on the record, then forgets the record and the callback.
    void Reset();
    // Ends the load and calls the callback once.
    void OnLoadFinish(bool success);

private:
    Callback _callback;
};

}  // namespace GameClient
