// The asset facade of the shell and the scripts.
//
// A caller asks for one named asset of one named bundle and gets an integer request id at once
// (ids count from 1 and are never reused). Over the following frames the bundle file, the
// bundles it depends on and then the asset are loaded by tasks of the frame-budgeted queue
// (asset_task.h); the caller polls for finished ids, reads the object through the getters, and
// releases the id with Unload. Each live request holds its bundle (and, through it, the bundles
// it depends on) loaded; see asset_bundle_info.h for the reference counts.
//
// A request for an asset that is already loaded still goes through the queue: it finishes at
// the earliest in the second run of the queue after the call. A bundle file that does not open
// gives the record state Loaded without a bundle object, and every request on it fails; an asset
// the bundle lacks gives success with a getter result of none (and a warning in the log).
//
// In raw-resource mode (client setting "ResRawMode") no bundle file is opened: the asset
// "a" of the bundle "ui/ui_initial.ab" is loaded from the built-in resources folder as
// "ui/ui_initial/a" (the bundle name up to its last '.', or the whole name without one).
//
// The manager also carries the streaming-file requests, with ids of their own.
//
// Loading, unloading and queueing before Start raise AssetManagerError; the getters work at any
// time. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/asset_bundle_info.h"
#include "assets/asset_load_request.h"
#include "assets/asset_task.h"
#include "assets/ui_atlas_desc.h"
#include "core/singleton.h"
#include "platform/render/assets.h"
#include "platform/render/shader.h"

// The descriptor kinds and the streaming record, complete in their own headers: most callers
// load and read sprites, textures and materials, and need none of them.
class ModelPrefabDesc;
class ParticleDesc;
class ShaderDesc;
class UIPrefabDesc;
namespace engine {
class Prefab;
}

namespace GameClient {

class StreamingAssetInfo;

// Raised by operations that need the task queue when Start has not run.
class AssetManagerError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class AssetManager : public Singleton<AssetManager> {
public:
    using Singleton::GetInstance;

    // The shell uses GetInstance(); a tool may own a manager of its own (one at a
    // time: the running-task count and the loaded-bundle count are process-wide).
    AssetManager();
    // Unloads what the manager still has loaded.
    ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    // Creates the task queue (once), reads "ResRawMode" and registers the descriptor kinds.
    void Start();
    bool IsStarted() const { return _assetTaskManager != nullptr; }
    // This frame's run of the task queue, then the streaming-file check. Nothing before Start.
    void Update();
    // Nothing to stop: loaded bundles stay until the process ends.
    void Stop() {}

    // Keeps the direct dependencies of a bundle; the first list registered for a name stays.
    // A list applies only to a record made after it (records are wired when made).
    void AddDependency(const std::string& bundleName, std::vector<std::string> names);
    const std::vector<std::string>* GetDependency(const std::string& bundleName) const;
    // The record of the bundle, made (and wired to its dependencies) when missing. Names are
    // normalised by the path rule, so "ui\\a.ab" and "ui/a.ab" are one record.
    const std::shared_ptr<AssetBundleInfo>& GetBundleInfo(const std::string& bundleName);

    // Starts the load of one asset; the request id.
    int LoadAssetAsync(const std::string& bundleName, const std::string& assetName);
    // Releases a live request (a running one when its load ends); other ids are ignored.
    void Unload(int requestId);
    // The oldest finished id still live, with its success flag; 0 and false when none. The queue
    // is shared: an id taken here is not seen by another poller.
    int GetFinishRequest(bool& isSuccess);
    // Takes exactly this id out of the finished queue: true (with its success flag) when it was
    // there and live, false when it has not finished yet or is not live. Other ids stay queued,
    // so a waiter inside the shell never takes another caller's result.
    bool TakeFinishRequest(int requestId, bool& isSuccess);
    // Queues the engine's release of assets that nothing references any more.
    void UnloadUnusedAsset();
    void AddTask(std::shared_ptr<AssetTask> task);
    int GetTaskNum() const { return _assetTaskManager ? _assetTaskManager->GetTaskNum() : 0; }
    static void SetMaxTaskNum(int32_t value) { AssetTask::SetMaxTaskNum(value); }
    static int32_t GetBundleNum() { return AssetBundleInfo::sAssetBundleNum; }
    // The live request of an id, or none; live requests, and released ones kept for reuse.
    const AssetLoadRequest* FindRequest(int requestId) const {
        auto it = _assetRequestMap.find(requestId);
        return it == _assetRequestMap.end() ? nullptr : it->second.get();
    }
    size_t LiveRequestCount() const { return _assetRequestMap.size(); }
    size_t PooledRequestCount() const { return _assetRequestCache.size(); }

    // Getters find or make the record and never start a load: a bundle never loaded gives none.
    engine::Object* GetAssetObj(const std::string& bundleName, const std::string& assetName);
    // The entry when it is a T; none when there is no entry, it is none, or of another type.
    template <class T>
    T* GetAssetObjWithType(const std::string& bundleName, const std::string& assetName) {
        return GetBundleInfo(bundleName)->GetAssetObjWithType<T>(assetName);
    }
    engine::Texture2D* GetTexture2D(const std::string& b, const std::string& a) {
        return GetAssetObjWithType<engine::Texture2D>(b, a);
    }
    engine::Material* GetMaterial(const std::string& b, const std::string& a) {
        return GetAssetObjWithType<engine::Material>(b, a);
    }
    UIPrefabDesc* GetUIPrefabDesc(const std::string& b, const std::string& a);
    UIAtlasDesc* GetUIAtlasDesc(const std::string& b, const std::string& a) {
        return GetAssetObjWithType<UIAtlasDesc>(b, a);
    }
    ModelPrefabDesc* GetModelPrefabDesc(const std::string& b, const std::string& a);
    ParticleDesc* GetParticleDesc(const std::string& b, const std::string& a);
    ShaderDesc* GetShaderDesc(const std::string& b, const std::string& a);
    engine::Prefab* GetSceneObject(const std::string& b, const std::string& a);
    engine::Font* GetFont(const std::string& b, const std::string& a) {
        return GetAssetObjWithType<engine::Font>(b, a);
    }
    engine::Mesh* GetMesh(const std::string& b, const std::string& a) {
        return GetAssetObjWithType<engine::Mesh>(b, a);
    }
    engine::TextAsset* GetTextAsset(const std::string& b, const std::string& a) {
        return GetAssetObjWithType<engine::TextAsset>(b, a);
    }
    engine::NavMeshData* GetNavMeshData(const std::string& b, const std::string& a) {
        return GetAssetObjWithType<engine::NavMeshData>(b, a);
    }
    engine::AudioClip* GetAudioClip(const std::string& b, const std::string& a) {
        return GetAssetObjWithType<engine::AudioClip>(b, a);
    }
    engine::RuntimeAnimatorController* GetAnimatorController(const std::string& b, const std::string& a) {
        return GetAssetObjWithType<engine::RuntimeAnimatorController>(b, a);
    }
    // Through the bundle's atlas descriptor "ui_atlas_desc"; none until it has been loaded.
    engine::Sprite* GetSprite(const std::string& bundleName, const std::string& spriteName);
    engine::Texture2D* GetAlphaTexture(const std::string& bundleName, const std::string& name);

    // The report of every record, as Debug writes it.
    std::string DebugText() const;
    // Writes the report to a new file "asset_debug.txt" in the working folder. An existing file
    // is left as it is: false, with an error in the log.
    bool Debug() const;

    // --- streaming files (streaming_asset_info.h) ---
    // Reads the file at `path` below the engine's streaming folder once per record; the
    // streaming request id (counted apart from asset request ids, from 1).
    int LoadStreamingAssetAsync(const std::string& path);
    // The oldest reported id still live, with success = its record is Loaded; 0 and false when none.
    int GetFinishStreamingRequest(bool& isSuccess);
    // Releases the id; the last release of a path discards its read and forgets the record.
    void UnloadStreamingAsset(int requestId);
    // The record of the path, made when missing.
    const std::shared_ptr<StreamingAssetInfo>& GetStreamingAssetInfo(const std::string& path);
    // None when the path has no record, or as the record's getters say.
    engine::Texture2D* GetTexture2D_StreamingAsset(const std::string& path);
    std::optional<std::string> GetText_StreamingAsset(const std::string& path);
    // Reports the ids whose record has become Loaded; Update calls it after the task queue.
    void CheckStreamingRequests();

private:
    // The next id of a counter: never 0; past the last id it starts again at 1, skipping ids
    // that are still live, so that no live id is handed out twice.
    template <class Map>
    static int32_t NextId(int32_t& counter, const Map& live) {
        do {
            counter = counter == std::numeric_limits<int32_t>::max() ? 1 : counter + 1;
        } while (live.count(counter));
        return counter;
    }
    void RequireStarted(const char* operation) const;
    void OnRequestFinish(AssetLoadRequest& request);
    void ReleaseRequest(AssetLoadRequest& request);

    bool _isResourceMode = false;
    std::unique_ptr<AssetTaskManager> _assetTaskManager;
    std::unordered_map<std::string, std::shared_ptr<AssetBundleInfo>> _bundleInfoMap;
    std::vector<AssetBundleInfo*> _bundleInfoOrder;  // records in the order they were made
    int32_t _assetReqID = 0;
    std::unordered_map<int, std::shared_ptr<AssetLoadRequest>> _assetRequestMap;
    std::deque<std::shared_ptr<AssetLoadRequest>> _assetRequestCache;
    std::deque<int> _finishRequestQueue;
    std::unordered_map<std::string, std::vector<std::string>> _dependencyMap;

    std::unordered_map<std::string, std::shared_ptr<StreamingAssetInfo>> _streamingAssetInfoDict;
    int32_t _streamingAssetReqId = 0;
    std::unordered_map<int, std::shared_ptr<StreamingAssetInfo>> _streamingAssetReqDict;
    std::map<int, std::shared_ptr<StreamingAssetInfo>> _loadingStreamingReqDict;
    std::deque<int> _finishStreamingReqQueue;
    std::vector<int> _loadedReqIdList;
};

}  // namespace GameClient
