/*
 * Turns asset requests into work on bundle records and hands the results back through a queue of
 * finished ids. LoadAssetAsync finds or makes the record, gives a pooled request an id and a
 * reference, and queues the load; Update runs the tasks, whose finish callback either queues the
 * id for polling or, if the caller has already let go, recycles the request. Until Unload releases
 * it, a request stays in the live map and keeps its bundle referenced. The getters read straight
 * from the records and touch neither ids nor counts.
 */
#include "assets/asset_manager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "assets/asset_tasks.h"
#include "assets/desc_kinds.h"
#include "assets/model_prefab_desc.h"
#include "assets/particle_desc.h"
#include "assets/shader_desc.h"
#include "assets/streaming_asset_info.h"
#include "assets/ui_prefab_desc.h"
#include "core/game_config.h"
#include "core/resource_path.h"
#include "platform/bundles/prefab.h"
#include "platform/engine/log.h"

namespace GameClient {

namespace {
constexpr const char* kDebugFileName = "asset_debug.txt";

// A name that the path rule refuses keeps its own spelling as key, so it still gets a record; the
// refusal comes later, when the record is asked to open its file.
std::string RecordKey(const std::string& bundleName) { return ResourcePath::Validate(bundleName).value_or(bundleName); }
}  // namespace

AssetManager::AssetManager() = default;

AssetManager::~AssetManager() {
    // Unloads by state and ignores reference counts, since no task will run any more. The order
    // list holds plain pointers, valid here because the map that owns the records is destroyed
    // after this body.
    for (AssetBundleInfo* info : _bundleInfoOrder)
        if (info->IsLoaded()) info->UnloadSelf();
}

void AssetManager::Start() {
    // A second Start keeps the queue and the tasks in it. The mode below is read again, but
    // records take it when they are made, so existing ones keep theirs.
    if (!_assetTaskManager) _assetTaskManager = std::make_unique<AssetTaskManager>();
    _isResourceMode = GameConfig::GetClientConfigBool("ResRawMode", false);
    RegisterDescriptorKinds();
}

void AssetManager::Update() {
    if (!_assetTaskManager) return;
    _assetTaskManager->Update();
    CheckStreamingRequests();
}

void AssetManager::RequireStarted(const char* operation) const {
    if (!_assetTaskManager)
        throw AssetManagerError(std::string("AssetManager.") + operation + " called before AssetManager.Start");
}

void AssetManager::AddDependency(const std::string& bundleName, std::vector<std::string> names) {
    _dependencyMap.emplace(RecordKey(bundleName), std::move(names));
}

const std::vector<std::string>* AssetManager::GetDependency(const std::string& bundleName) const {
    auto it = _dependencyMap.find(RecordKey(bundleName));
    return it == _dependencyMap.end() ? nullptr : &it->second;
}

const std::shared_ptr<AssetBundleInfo>& AssetManager::GetBundleInfo(const std::string& bundleName) {
    // Every getter comes through here, mostly with a name already in its normalised form: a
    // key is its own normalised form, so a direct hit needs no normalising copy.
    if (auto it = _bundleInfoMap.find(bundleName); it != _bundleInfoMap.end()) return it->second;
    std::string key = RecordKey(bundleName);
    if (auto it = _bundleInfoMap.find(key); it != _bundleInfoMap.end()) return it->second;
    // The record goes into the map before its dependencies are looked up, so a dependency that
    // leads back to it finds it (and the cycle is cut) instead of making it again.
    auto info = std::make_shared<AssetBundleInfo>(*this, key, _isResourceMode);
    // Wiring can add more records to the map while this reference is held; an unordered_map keeps
    // references to its elements valid when it grows.
    const auto& slot = _bundleInfoMap.emplace(key, info).first->second;
    _bundleInfoOrder.push_back(info.get());
    // Wiring makes records, never dependency lists, so the list can be read in place.
    if (auto deps = _dependencyMap.find(key); deps != _dependencyMap.end()) info->InitDepdency(deps->second);
    return slot;
}

int AssetManager::LoadAssetAsync(const std::string& bundleName, const std::string& assetName) {
    // Throws before a record, a request or an id has been made, so a call that comes too early
    // leaves nothing behind.
    RequireStarted("LoadAssetAsync");
    std::shared_ptr<AssetBundleInfo> info = GetBundleInfo(bundleName);
    std::shared_ptr<AssetLoadRequest> request;
    if (!_assetRequestCache.empty()) {
        request = std::move(_assetRequestCache.front());
        _assetRequestCache.pop_front();
    } else {
        request = std::make_shared<AssetLoadRequest>();
    }
    int id = NextId(_assetReqID, _assetRequestMap);
    // Init takes the bundle reference and the map learns the id before the load is started, so the
    // tasks work on a held bundle and the finish callback can find its request.
    request->Init(id, info, assetName, [this](AssetLoadRequest& r) { OnRequestFinish(r); });
    _assetRequestMap.emplace(id, request);
    info->StartLoadAsset(std::move(request));
    return id;
}

void AssetManager::OnRequestFinish(AssetLoadRequest& request) {
    // A request cancelled while running is released here, and its id never enters the finished
    // queue.
    if (request.IsCancel)
        ReleaseRequest(request);
    else
        _finishRequestQueue.push_back(request.RequestID);
}

void AssetManager::ReleaseRequest(AssetLoadRequest& request) {
    auto it = _assetRequestMap.find(request.RequestID);
    if (it == _assetRequestMap.end()) return;
    // Keeps the request alive after its map entry is erased, since the parameter refers to the
    // same object. Reset then gives up the bundle reference before the object goes back to the
    // pool.
    std::shared_ptr<AssetLoadRequest> held = std::move(it->second);
    _assetRequestMap.erase(it);
    held->Reset();
    _assetRequestCache.push_back(std::move(held));
}

void AssetManager::Unload(int requestId) {
    auto it = _assetRequestMap.find(requestId);
    if (it == _assetRequestMap.end()) return;
    AssetLoadRequest& request = *it->second;
    request.IsCancel = true;
    // A running request is only marked, and OnRequestFinish releases it when the load ends. A
    // finished one goes now; its id may still sit in the finished queue, where the pollers pass
    // over it.
    if (!request.IsRunning) ReleaseRequest(request);
}

int AssetManager::GetFinishRequest(bool& isSuccess) {
    while (!_finishRequestQueue.empty()) {
        int id = _finishRequestQueue.front();
        _finishRequestQueue.pop_front();
        // Ids released after finishing are dropped on the way: with 4 and 5 queued and 4 already
        // unloaded, the call discards 4 and returns 5.
        if (auto it = _assetRequestMap.find(id); it != _assetRequestMap.end()) {
            isSuccess = it->second->IsSuccess;
            return id;
        }
    }
    isSuccess = false;
    return 0;
}

bool AssetManager::TakeFinishRequest(int requestId, bool& isSuccess) {
    isSuccess = false;
    auto pos = std::find(_finishRequestQueue.begin(), _finishRequestQueue.end(), requestId);
    if (pos == _finishRequestQueue.end()) return false;
    // The id leaves the queue even if its request turns out to be released, so a dead id does not
    // linger.
    _finishRequestQueue.erase(pos);
    auto it = _assetRequestMap.find(requestId);
    if (it == _assetRequestMap.end()) return false;
    isSuccess = it->second->IsSuccess;
    return true;
}

// Goes through the task queue, so like a load it raises an error before Start.
void AssetManager::UnloadUnusedAsset() { AddTask(std::make_shared<UnloadUnuseAssetTask>()); }

void AssetManager::AddTask(std::shared_ptr<AssetTask> task) {
    RequireStarted("AddTask");
    _assetTaskManager->AddTask(std::move(task));
}

engine::Object* AssetManager::GetAssetObj(const std::string& bundleName, const std::string& assetName) {
    return GetBundleInfo(bundleName)->GetAssetObj(assetName);
}

// Defined here, as are the next four, because the cast to the descriptor type needs the complete
// class and the header only declares it.
UIPrefabDesc* AssetManager::GetUIPrefabDesc(const std::string& b, const std::string& a) {
    return GetAssetObjWithType<UIPrefabDesc>(b, a);
}
ModelPrefabDesc* AssetManager::GetModelPrefabDesc(const std::string& b, const std::string& a) {
    return GetAssetObjWithType<ModelPrefabDesc>(b, a);
}
ParticleDesc* AssetManager::GetParticleDesc(const std::string& b, const std::string& a) {
    return GetAssetObjWithType<ParticleDesc>(b, a);
}
ShaderDesc* AssetManager::GetShaderDesc(const std::string& b, const std::string& a) {
    return GetAssetObjWithType<ShaderDesc>(b, a);
}
engine::Prefab* AssetManager::GetSceneObject(const std::string& b, const std::string& a) {
    return GetAssetObjWithType<engine::Prefab>(b, a);
}

engine::Sprite* AssetManager::GetSprite(const std::string& bundleName, const std::string& spriteName) {
    // Never loads the atlas descriptor itself: the caller must have requested that asset of the
    // bundle first.
    return GetBundleInfo(bundleName)->GetSprite(spriteName);
}

engine::Texture2D* AssetManager::GetAlphaTexture(const std::string& bundleName, const std::string& name) {
    return GetBundleInfo(bundleName)->GetAlphaTexture(name);
}

std::string AssetManager::DebugText() const {
    std::string s = "Asset Bundle Num: " + std::to_string(AssetBundleInfo::sAssetBundleNum) + "\n";
    // Lists records in the order they were made, so unloaded ones appear too.
    for (const AssetBundleInfo* info : _bundleInfoOrder) s += info->DebugInfo();
    return s;
}

bool AssetManager::Debug() const {
    std::string text = DebugText();
    std::error_code ec;
    // If the working folder cannot be read, the path is the bare file name, which still resolves
    // against that folder.
    std::filesystem::path path = std::filesystem::current_path(ec) / kDebugFileName;
    // "x": a report already there is never overwritten.
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f) {
        engine::Debug::LogError("AssetManager.Debug: cannot create " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close comes first in the expression so that it also runs after a short write. Its result
    // counts because buffered data may fail to reach the disk only at this point.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) engine::Debug::LogError("AssetManager.Debug: cannot write " + path.string());
    return ok;
}

}  // namespace GameClient
