// An opened asset bundle: the engine object through which a bundle file's assets are loaded.
//
// The asynchronous operations read and check the file, parse an asset's fields and decode its
// picture (with those of the assets it references) on the loader's threads; the main thread
// then only builds the objects (async_operation.h).
//
// Each asset is built once per opening, at its first load, and kept: loading it again returns
// the same object. What a bundle builds is bundle-owned (Object::Destroy refuses it) and goes
// with Unload(true). A bundle is known by the name written in its file; a second bundle of a
// name that is open is refused. References between assets resolve inside the bundle, or in the
// open bundle that they name; a reference into a bundle that is not open resolves to none.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/bundles/async_operation.h"
#include "platform/bundles/bundle_file.h"
#include "platform/engine/object.h"

namespace engine {

struct BundleContents;

class AssetBundle final : public Object {
public:
    // Opens a bundle now. Null, with the cause in the log, when the file is missing, damaged
    // or its name is taken by an open bundle.
    static AssetBundle* LoadFromFile(const std::string& path);
    static AssetBundle* LoadFromMemory(std::vector<uint8_t> bytes);
    // Reads and checks the file on a loader thread; the bundle opens in the pump.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(std::string path);

    // The open bundle of that name, or null.
    static AssetBundle* GetLoaded(std::string_view bundleName);
    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();

    explicit AssetBundle(std::unique_ptr<BundleFile> file);
    const char* TypeName() const override { return "AssetBundle"; }

    const std::vector<std::string>& dependencies() const;
    bool Contains(std::string_view assetName) const;
    std::vector<std::string> GetAllAssetNames() const;

    // The asset, built now if it was not yet. Null when the bundle lacks it (silently) or it
    // cannot be built (with the cause in the log, once).
    Object* LoadAsset(std::string_view assetName);
    template <class T>
    T* LoadAsset(std::string_view assetName) {
        return dynamic_cast<T*>(LoadAsset(assetName));
    }
    // Prepares the asset on a loader thread and builds it in the pump. Unloading the bundle
    // first gives none.
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string assetName);

    // Closes the bundle; the bundle object is destroyed and its name free again. With true,
    // every object loaded from it is destroyed too (handles to them read as null); with false
    // they stay loaded, still bundle-owned.
    void Unload(bool unloadAllLoadedObjects);

protected:
    const char* DestroyRefusal() const override { return "An asset bundle is closed with Unload, not destroyed"; }
    void OnObjectDestroyed() override;

private:
    friend class BundleResolver;
    static AssetBundle* Open(std::unique_ptr<BundleFile> file, const std::string& origin);
    static AssetBundle* OpenRead(const BundleStatus& status, std::unique_ptr<BundleFile> file, const std::string& path);
    const BundleFile* File() const;
    Object* Build(const BundleFile::Entry& entry);

    std::shared_ptr<BundleContents> _contents;
    std::unordered_map<std::string, Ref<Object>> _loaded;
    std::unordered_set<std::string> _failed;
    std::vector<Ref<Object>> _owned;  // everything built, in build order
};

}  // namespace engine
