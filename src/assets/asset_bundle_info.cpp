/*
 * Carries a bundle record from its first reference to its unload, in small steps that the task
 * queue drives. Reference counts decide how long it stays: the first reference is passed on to the
 * direct dependencies, and the last release queues the unload task. A load goes from Unload
 * through Loading to Loaded, and the open request, the asset requests and the finished objects are
 * kept on the record so that repeated calls share them. UnloadSelf clears all of that together,
 * leaving the name and the dependencies ready for another load.
 */
#include "assets/asset_bundle_info.h"

#include <unordered_set>

#include "assets/asset_manager.h"
#include "assets/asset_path_cache.h"
#include "assets/asset_tasks.h"
#include "core/resource_path.h"
#include "platform/bundles/bundle_file.h"
#include "platform/bundles/resource_path.h"
#include "platform/bundles/resources.h"
#include "platform/engine/log.h"

namespace GameClient {

// Goes up in OnAssetBundleLoaded even when no bundle object came out, and down in UnloadSelf, so
// the two calls must stay paired.
int32_t AssetBundleInfo::sAssetBundleNum = 0;

AssetBundleInfo::AssetBundleInfo(AssetManager& manager, std::string bundleName, bool resourceMode)
    : _manager(manager), _assetBundleName(std::move(bundleName)), _resourceMode(resourceMode) {}

void AssetBundleInfo::InitDepdency(const std::vector<std::string>& names) {
    // An edge into a record still being wired (this one, or one whose wiring made this one) is
    // the back edge of a cycle: it is the one cut, so that the record first asked for keeps
    // every dependency of its own. No other edge can close a cycle: records made before this
    // one cannot reach it except through records wired from here.
    _wiring = true;
    // Clears the flag on every way out, an exception from GetBundleInfo included. A flag left true
    // would make records wired later drop good edges into this one.
    struct Done {
        bool& wiring;
        ~Done() { wiring = false; }
    } done{_wiring};
    for (const std::string& name : names) {
        // May make and wire the dependency before it returns, so wiring runs depth first. With A
        // listing B and B listing A, asking for A makes B here; B then finds A still wiring and
        // drops its edge, and A keeps B.
        std::shared_ptr<AssetBundleInfo> dep = _manager.GetBundleInfo(name);
        if (dep->_wiring) {
            engine::Debug::LogError("AssetManager: the dependency of '" + _assetBundleName + "' on '" +
                                    dep->AssetBundleName() + "' closes a cycle; it is left out");
            continue;
        }
        _dirDepsBundleList.push_back(std::move(dep));
    }
}

bool AssetBundleInfo::DependsOn(const AssetBundleInfo& other) const {
    std::vector<const AssetBundleInfo*> stack{this};
    // A bundle reached along two paths is pushed once, so shared dependencies are not walked
    // again.
    std::unordered_set<const AssetBundleInfo*> seen{this};
    while (!stack.empty()) {
        const AssetBundleInfo* cur = stack.back();
        stack.pop_back();
        if (cur == &other) return true;
        for (auto& d : cur->_dirDepsBundleList)
            if (seen.insert(d.get()).second) stack.push_back(d.get());
    }
    return false;
}

// Passes a reference down only on the step from 0 to 1: three requests on A, which depends on B,
// give A a count of 3 but add just 1 to B.
void AssetBundleInfo::AddRef() {
    if (_refCount++ == 0)
        for (auto& d : _dirDepsBundleList) d->AddRef();
}

void AssetBundleInfo::DelRef() {
    if (_refCount <= 0) {
        // A count below zero would keep a later reference from ever holding the bundle.
        engine::Debug::LogError("AssetBundleInfo.DelRef: '" + _assetBundleName + "' holds no reference to release");
        return;
    }
    // Mirrors AddRef on the step from 1 to 0. This record's unload task is queued before those its
    // dependencies may queue.
    if (_refCount-- == 1) {
        StartUnloadBundle();
        for (auto& d : _dirDepsBundleList) d->DelRef();
    }
}

void AssetBundleInfo::StartLoadAsset(std::shared_ptr<AssetLoadRequest> request) {
    // Does nothing for a bundle already loading or loaded. Called first, so that a bundle task it
    // queues goes in ahead of the asset task.
    StartLoadBundle();
    _manager.AddTask(std::make_shared<LoadAssetTask>(shared_from_this(), std::move(request)));
}

void AssetBundleInfo::StartLoadBundle() {
    if (_state != AssetState::Unload) return;
    // Set before anything is queued, so a second call during the load returns at the check above
    // and one load queues one bundle task. The dependencies come next, which puts their tasks
    // ahead of this one.
    _state = AssetState::Loading;
    for (auto& d : _dirDepsBundleList) d->StartLoadBundle();
    _manager.AddTask(std::make_shared<LoadBundleTask>(shared_from_this()));
}

void AssetBundleInfo::StartUnloadBundle() { _manager.AddTask(std::make_shared<UnloadBundleTask>(shared_from_this())); }

std::shared_ptr<engine::AssetBundleCreateRequest> AssetBundleInfo::LoadAssetBundleAsync() {
    if (_resourceMode) return nullptr;
    // The request is kept until UnloadSelf, so repeated calls share one opening of the file.
    if (_assetBundleRequest) return _assetBundleRequest;
    auto name = ResourcePath::Validate(_assetBundleName);
    if (!name) {
        engine::Debug::LogError("AssetBundleInfo: the bundle name '" + _assetBundleName +
                                "' is not a safe relative path; no file is opened");
        return nullptr;
    }
    _assetBundleRequest = engine::AssetBundle::LoadFromFileAsync(AssetPathCache::GetInstance().GetBundlePath(*name));
    return _assetBundleRequest;
}

void AssetBundleInfo::OnAssetBundleLoaded() {
    // Loaded means that the opening has ended, not that it succeeded; without this, TryUnload
    // would wait forever on a file that failed to open.
    _state = AssetState::Loaded;
    ++sAssetBundleNum;
    // There is no request in raw-resource mode or after a refused name, and then no file to blame
    // for the missing bundle.
    if (!_assetBundle && _assetBundleRequest) {
        _assetBundle = _assetBundleRequest->assetBundle();
        if (!_assetBundle) ForgetBrokenDownload();
    }
}

void AssetBundleInfo::ForgetBrokenDownload() {
    AssetPathCache& paths = AssetPathCache::GetInstance();
    std::string file = paths.GetBundlePath(_assetBundleName);
    // Only a downloaded copy can be dropped and fetched again; a file from elsewhere is left
    // alone.
    if (!AssetPathCache::IsDownloadedPath(file)) return;
    // The open also fails for a whole file whose bundle name another open bundle holds; only a
    // file that does not read as a bundle is broken.
    std::unique_ptr<engine::BundleFile> reread;
    engine::BundleStatus status = engine::BundleFile::OpenFile(file, reread);
    if (status.ok()) return;
    paths.DropBrokenDownload(_assetBundleName, status.message);
}

std::shared_ptr<engine::ResourceRequest> AssetBundleInfo::LoadAssetAsync(const std::string& assetName) {
    // Later requests for the name share this operation. A null result below is not stored, so a
    // later call tries again.
    if (auto it = _assetRequestMap.find(assetName); it != _assetRequestMap.end()) return it->second;
    std::shared_ptr<engine::ResourceRequest> op;
    if (_resourceMode) {
        auto folder = ResourcePath::Validate(engine::BundleFolderOf(_assetBundleName));
        if (!folder) {
            engine::Debug::LogError("AssetBundleInfo: the bundle name '" + _assetBundleName +
                                    "' gives no safe folder of the resources folder");
            return nullptr;
        }
        op = engine::Resources::LoadAsync(*folder + "/" + assetName);
    } else if (engine::AssetBundle* bundle = _assetBundle.Get()) {
        op = bundle->LoadAssetAsync(assetName);
    } else {
        return nullptr;
    }
    _assetRequestMap.emplace(assetName, op);
    return op;
}

void AssetBundleInfo::OnAssetObjLoaded(const std::string& assetName) {
    // Several requests may finish on the same operation; the first one records the object and the
    // load order, the rest change nothing.
    if (_assetObjMap.count(assetName)) return;
    auto it = _assetRequestMap.find(assetName);
    if (it == _assetRequestMap.end()) return;
    engine::Object* obj = it->second->asset();
    if (!obj)
        engine::Debug::LogWarning("AssetBundleInfo: the bundle '" + _assetBundleName + "' has no asset '" + assetName +
                                  "'");
    // Stored even when the object is null: the entry marks the load as finished, which is what
    // IsAssetObjLoaded reports.
    _assetObjMap.emplace(assetName, engine::Ref<engine::Object>(obj));
    _assetObjOrder.push_back(assetName);
}

bool AssetBundleInfo::TryUnload() {
    // True ends the task without unloading; the next fall to zero queues a new one.
    if (_refCount > 0) return true;  // referenced again since the count fell to zero
    switch (_state) {
        case AssetState::Unload: return true;
        case AssetState::Loading: return false;  // wait for the open to end
        case AssetState::Loaded: UnloadSelf(); return true;
    }
    return true;
}

// Has no state check of its own: callers make sure the record is Loaded, or the process-wide count
// would drop too far.
void AssetBundleInfo::UnloadSelf() {
    if (engine::AssetBundle* bundle = _assetBundle.Get()) bundle->Unload(true);
    _assetBundle.Reset();
    _state = AssetState::Unload;
    // The old requests go along with the bundle; if they stayed, the next load would be handed
    // operations of the closed one.
    _assetBundleRequest.reset();
    _assetObjMap.clear();
    _assetObjOrder.clear();
    _assetRequestMap.clear();
    _atlasDescLoaded = false;
    _atlasDesc.Reset();
    --sAssetBundleNum;
}

bool AssetBundleInfo::IsDependencyLoaded() const {
    // Looks at direct dependencies only, and one whose file failed to open also counts as loaded.
    for (auto& d : _dirDepsBundleList)
        if (!d->IsLoaded()) return false;
    return true;
}

bool AssetBundleInfo::IsAssetObjLoaded(const std::string& assetName) const {
    return _assetObjMap.count(assetName) != 0;
}

engine::Object* AssetBundleInfo::GetAssetObj(const std::string& assetName) const {
    auto it = _assetObjMap.find(assetName);
    // Null has two meanings here, no entry or an entry without an object; IsAssetObjLoaded tells
    // them apart.
    return it == _assetObjMap.end() ? nullptr : it->second.Get();
}

UIAtlasDesc* AssetBundleInfo::AtlasDesc() {
    if (!_atlasDescLoaded) {
        auto it = _assetObjMap.find(AtlasDescAssetName);
        if (it == _assetObjMap.end()) return nullptr;  // not loaded yet: look again next time
        // The outcome of the cast is remembered even when it is null, so an asset of another type
        // under this name gives no atlas until the bundle is unloaded.
        _atlasDesc = dynamic_cast<UIAtlasDesc*>(it->second.Get());
        _atlasDescLoaded = true;
    }
    return _atlasDesc.Get();
}

engine::Sprite* AssetBundleInfo::GetSprite(const std::string& spriteName) {
    UIAtlasDesc* atlas = AtlasDesc();
    return atlas ? atlas->GetSprite(spriteName) : nullptr;
}

engine::Texture2D* AssetBundleInfo::GetAlphaTexture(const std::string& name) {
    UIAtlasDesc* atlas = AtlasDesc();
    return atlas ? atlas->GetAlphaTexture(name) : nullptr;
}

std::string AssetBundleInfo::DebugInfo() const {
    std::string s = "===================================\n";
    s += _assetBundleName + ": " + AssetStateName(_state) + "\n";
    s += "Direct Dependency:\n";
    for (auto& d : _dirDepsBundleList) s += "\t" + d->AssetBundleName() + "\t" + AssetStateName(d->State()) + "\n";
    s += "Asset List:\n";
    for (const std::string& name : _assetObjOrder) {
        engine::Object* obj = GetAssetObj(name);
        // An entry without an object is listed with an empty last column.
        s += "\t" + name + "\t" + (obj ? obj->ToString() : std::string()) + "\n";
    }
    return s;
}

}  // namespace GameClient
