// The streaming-file requests of AssetManager.
#include "assets/asset_manager.h"
#include "assets/streaming_asset_info.h"

namespace GameClient {

// The returned reference points into the dictionary's own entry, so it dangles once
// UnloadStreamingAsset erases that path; copy the pointer to keep the record.
const std::shared_ptr<StreamingAssetInfo>& AssetManager::GetStreamingAssetInfo(const std::string& path) {
    auto it = _streamingAssetInfoDict.find(path);
    if (it == _streamingAssetInfoDict.end())
        it = _streamingAssetInfoDict.emplace(path, std::make_shared<StreamingAssetInfo>(path)).first;
    return it->second;
}

// Two requests for one path share one record but get separate ids, each with its own reference to
// give back through UnloadStreamingAsset. A path that is already loaded is still reported only
// after the next CheckStreamingRequests.
int AssetManager::LoadStreamingAssetAsync(const std::string& path) {
    RequireStarted("LoadStreamingAssetAsync");
    std::shared_ptr<StreamingAssetInfo> info = GetStreamingAssetInfo(path);
    // The read starts before the reference is taken, so a hook that is not bound leaves no
    // reference behind.
    info->LoadAssetAsync();
    info->AddRef();
    int id = NextId(_streamingAssetReqId, _streamingAssetReqDict);
    _streamingAssetReqDict.emplace(id, info);
    _loadingStreamingReqDict.emplace(id, std::move(info));
    return id;
}

void AssetManager::CheckStreamingRequests() {
    for (auto& [id, info] : _loadingStreamingReqDict) {
        if (!info->IsLoaded()) continue;
        _finishStreamingReqQueue.push_back(id);
        _loadedReqIdList.push_back(id);
    }
    // Erasing inside the loop above would invalidate its iterator, so the ids are gathered first.
    for (int id : _loadedReqIdList) _loadingStreamingReqDict.erase(id);
    _loadedReqIdList.clear();
}

int AssetManager::GetFinishStreamingRequest(bool& isSuccess) {
    while (!_finishStreamingReqQueue.empty()) {
        int id = _finishStreamingReqQueue.front();
        _finishStreamingReqQueue.pop_front();
        // An id whose request was unloaded after it was queued is no longer in the dictionary and
        // is passed over.
        if (auto it = _streamingAssetReqDict.find(id); it != _streamingAssetReqDict.end()) {
            isSuccess = it->second->IsLoaded();
            return id;
        }
    }
    isSuccess = false;
    return 0;
}

void AssetManager::UnloadStreamingAsset(int requestId) {
    auto it = _streamingAssetReqDict.find(requestId);
    if (it == _streamingAssetReqDict.end()) return;
    // This copy keeps the record alive while the dictionary entries that share it are erased
    // below.
    std::shared_ptr<StreamingAssetInfo> info = it->second;
    info->DelRef();
    info->TryUnload();
    if (info->IsUnloaed()) {
        auto rec = _streamingAssetInfoDict.find(info->AssetPath());
        if (rec != _streamingAssetInfoDict.end() && rec->second == info) _streamingAssetInfoDict.erase(rec);
    }
    _streamingAssetReqDict.erase(requestId);
    _loadingStreamingReqDict.erase(requestId);
}

engine::Texture2D* AssetManager::GetTexture2D_StreamingAsset(const std::string& path) {
    // A plain find, so asking about a path that has no record does not create one.
    auto it = _streamingAssetInfoDict.find(path);
    return it == _streamingAssetInfoDict.end() ? nullptr : it->second->GetTexture2D();
}

std::optional<std::string> AssetManager::GetText_StreamingAsset(const std::string& path) {
    auto it = _streamingAssetInfoDict.find(path);
    return it == _streamingAssetInfoDict.end() ? std::nullopt : it->second->GetText();
}

}  // namespace GameClient
