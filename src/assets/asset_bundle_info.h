// One record per bundle name: the load state, the reference count, the direct dependencies,
// the opened bundle and the assets loaded from it.
//
// Each live request holds one reference on its bundle; a referenced bundle holds one reference
// on each bundle it directly depends on. A count that falls to zero queues an unload task, which
// unloads the bundle unless it was referenced again by the time the task runs. Records are never
// forgotten: an unloaded record keeps its count and dependencies and can be loaded again.
//
// Dependencies are wired once, when the record is made. An edge that would close a cycle is cut
// there (with an error in the log): a cycle would hold the bundles in it referenced forever. The
// edge cut is the back edge, into the record still being wired, so the bundle asked for keeps
// its own dependencies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/asset_state.h"
#include "assets/ui_atlas_desc.h"
#include "platform/bundles/asset_bundle.h"
#include "platform/bundles/async_operation.h"
#include "platform/engine/object.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"

namespace GameClient {

class AssetManager;
class AssetLoadRequest;

class AssetBundleInfo : public std::enable_shared_from_this<AssetBundleInfo> {
public:
    // The asset name of a bundle's atlas descriptor.
    static constexpr const char* AtlasDescAssetName = "ui_atlas_desc";

    AssetBundleInfo(AssetManager& manager, std::string bundleName, bool resourceMode);

    const std::string& AssetBundleName() const { return _assetBundleName; }
    AssetState State() const { return _state; }
    int32_t RefCount() const { return _refCount; }
    const std::vector<std::shared_ptr<AssetBundleInfo>>& DirectDependencies() const { return _dirDepsBundleList; }
    // The opened bundle; none in raw-resource mode, when the file did not open, or unloaded.
    engine::AssetBundle* assetBundle() const { return _assetBundle.Get(); }

    // Wires the direct dependencies by name (records are found or made through the manager), in
    // list order, leaving out every edge into a record still being wired (a cycle's back edge).
    void InitDepdency(const std::vector<std::string>& names);
    // True when `other` is this record or is reached through its dependencies.
    bool DependsOn(const AssetBundleInfo& other) const;

    void AddRef();
    void DelRef();

    // Starts the bundle's load when it is unloaded, then queues the asset's load task.
    void StartLoadAsset(std::shared_ptr<AssetLoadRequest> request);
    // Unload only: marks the record Loading, starts the dependencies, then queues the bundle task.
    void StartLoadBundle();
    void StartUnloadBundle();

    // The opening of the file; none in raw-resource mode or for a name the path rule refuses.
    std::shared_ptr<engine::AssetBundleCreateRequest> LoadAssetBundleAsync();
    void OnAssetBundleLoaded();
    // The asset's load (shared by every request for the name during this load of the bundle);
    // none when the bundle has no bundle object.
    std::shared_ptr<engine::ResourceRequest> LoadAssetAsync(const std::string& assetName);
    void OnAssetObjLoaded(const std::string& assetName);
    // The unload task's poll: true when it is done.
    bool TryUnload();
    void UnloadSelf();

    bool IsLoaded() const { return _state == AssetState::Loaded; }
    bool IsDependencyLoaded() const;
    // The asset map has an entry for the name, even one of none.
    bool IsAssetObjLoaded(const std::string& assetName) const;
    engine::Object* GetAssetObj(const std::string& assetName) const;
    template <class T>
    T* GetAssetObjWithType(const std::string& assetName) const {
        return dynamic_cast<T*>(GetAssetObj(assetName));
    }
    engine::Sprite* GetSprite(const std::string& spriteName);
    engine::Texture2D* GetAlphaTexture(const std::string& name);

    // The record's part of the Debug report.
    std::string DebugInfo() const;

    // Records in state Loaded, over the process.
    static int32_t sAssetBundleNum;
    static int32_t AssetBundleNum() { return sAssetBundleNum; }

private:
    UIAtlasDesc* AtlasDesc();
    // A downloaded file that failed to open and does not read as a bundle is forgotten, so
    // that the next update fetches it again (AssetPathCache::DropBrokenDownload).
    void ForgetBrokenDownload();

    AssetManager& _manager;
    std::string _assetBundleName;
    AssetState _state = AssetState::Unload;
    int32_t _refCount = 0;
    bool _resourceMode;
    std::vector<std::shared_ptr<AssetBundleInfo>> _dirDepsBundleList;
    bool _wiring = false;  // InitDepdency of this record is running
    engine::Ref<engine::AssetBundle> _assetBundle;
    // Loaded assets by name, in load order (the report lists them so).
    std::unordered_map<std::string, engine::Ref<engine::Object>> _assetObjMap;
    std::vector<std::string> _assetObjOrder;
    bool _atlasDescLoaded = false;
    engine::Ref<UIAtlasDesc> _atlasDesc;
    std::shared_ptr<engine::AssetBundleCreateRequest> _assetBundleRequest;
    std::unordered_map<std::string, std::shared_ptr<engine::ResourceRequest>> _assetRequestMap;
};

}  // namespace GameClient
