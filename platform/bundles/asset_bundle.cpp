/*
 * Opens bundle files, builds their assets on demand and takes both down again. An open bundle is
 * registered under its name, which is how references from other bundles find it. LoadAsset answers
 * from what was built or has failed before and otherwise calls Build, which may come back to
 * LoadAsset through BundleResolver for the assets it refers to. The asynchronous loads read or
 * prepare in a first callback and finish in a second through the same code as the synchronous
 * ones.
 */
#include "platform/bundles/asset_bundle.h"

#include <algorithm>

#include "platform/bundles/asset_kinds.h"
#include "platform/bundles/asset_store.h"
#include "platform/bundles/build_guard.h"
#include "platform/bundles/bundle_contents.h"
#include "platform/bundles/resource_path.h"
#include "platform/engine/log.h"

namespace engine {

namespace {
// Holds plain pointers, so an entry must go when its bundle does; OnObjectDestroyed sees to that.
// The map has no lock of its own.
std::unordered_map<std::string, AssetBundle*>& OpenBundles() {
    static std::unordered_map<std::string, AssetBundle*> open;
    return open;
}
}  // namespace

// Resolves references of an asset being built in `self`.
class BundleResolver final : public ReferenceResolver {
public:
    explicit BundleResolver(AssetBundle& self) : _self(self) {}
    Object* Resolve(std::string_view bundle, std::string_view asset) override {
        // An empty name means the bundle of the asset being built. The nested LoadAsset finishes
        // the referenced asset before the one that refers to it.
        if (bundle.empty() || bundle == _self.name()) return _self.LoadAsset(asset);
        auto name = NormalizeBundleName(bundle);
        // Searches open bundles only: a reference into a bundle that is not open resolves to null
        // instead of opening it.
        AssetBundle* other = name ? AssetBundle::GetLoaded(*name) : nullptr;
        return other ? other->LoadAsset(asset) : nullptr;
    }

private:
    AssetBundle& _self;
};

// The base class is initialised before `_contents`, so bundleName() is read before `file` is moved
// away.
AssetBundle::AssetBundle(std::unique_ptr<BundleFile> file)
    : Object(file->bundleName()), _contents(std::make_shared<BundleContents>(std::move(file))) {}

// Null once OnObjectDestroyed has released the contents; the accessors below then answer as for an
// empty bundle.
const BundleFile* AssetBundle::File() const { return _contents ? _contents->file.get() : nullptr; }

AssetBundle* AssetBundle::Open(std::unique_ptr<BundleFile> file, const std::string& origin) {
    const std::string& name = file->bundleName();
    // GetLoaded and references go by name alone, so a second bundle of the same name is refused
    // and the first stays registered.
    if (OpenBundles().count(name)) {
        Debug::LogError("The AssetBundle '" + origin + "' can't be loaded because another AssetBundle named '" + name +
                        "' is already loaded");
        return nullptr;
    }
    auto* b = Object::New<AssetBundle>(std::move(file));
    OpenBundles()[b->name()] = b;
    BundleContents::Publish(b->_contents);
    return b;
}

AssetBundle* AssetBundle::OpenRead(const BundleStatus& status, std::unique_ptr<BundleFile> file,
                                   const std::string& path) {
    if (!status.ok()) {
        Debug::LogError("Unable to open the AssetBundle " + status.message + " (" + BundleErrorName(status.error) +
                        ")");
        return nullptr;
    }
    return Open(std::move(file), path);
}

AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
    std::unique_ptr<BundleFile> file;
    BundleStatus s = BundleFile::OpenFile(path, file);
    return OpenRead(s, std::move(file), path);
}

AssetBundle* AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes) {
    std::unique_ptr<BundleFile> file;
    BundleStatus s = BundleFile::Open(std::move(bytes), file);
    if (!s.ok()) {
        Debug::LogError("Unable to open the AssetBundle from memory: " + s.message + " (" + BundleErrorName(s.error) +
                        ")");
        return nullptr;
    }
    return Open(std::move(file), "(memory)");
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(std::string path) {
    auto op = std::make_shared<AssetBundleCreateRequest>();
    // Weak, so the completion callback does not itself keep the request alive.
    std::weak_ptr<AssetBundleCreateRequest> weak = op;
    struct Read {
        std::string path;
        BundleStatus status;
        std::unique_ptr<BundleFile> file;
    };
    // Carries the status and the file from the reading callback to the completing one, which must
    // run after it.
    auto read = std::make_shared<Read>();
    read->path = std::move(path);
    AsyncOperation::Schedule(
        op, [read] { read->status = BundleFile::OpenFile(read->path, read->file); },
        [weak, read] {
            // The bundle is opened even if the request is gone by then; GetLoaded can still find
            // it.
            AssetBundle* b = OpenRead(read->status, std::move(read->file), read->path);
            if (auto op = weak.lock()) op->_bundle = b;
        });
    return op;
}

AssetBundle* AssetBundle::GetLoaded(std::string_view bundleName) {
    auto& open = OpenBundles();
    auto it = open.find(std::string(bundleName));
    return it == open.end() ? nullptr : it->second;
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<AssetBundle*> out;
    for (auto& [name, b] : OpenBundles()) out.push_back(b);
    // The hash map has no useful order; sorting by name makes the list repeatable.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name() < b->name(); });
    return out;
}

const std::vector<std::string>& AssetBundle::dependencies() const {
    // Static because a reference is returned and has to outlive the call.
    static const std::vector<std::string> none;
    return File() ? File()->dependencies() : none;
}

bool AssetBundle::Contains(std::string_view assetName) const { return File() && File()->Find(assetName); }

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    const BundleFile* file = File();
    if (!file) return out;
    out.reserve(file->entries().size());
    for (auto& e : file->entries()) out.push_back(e.name);
    return out;
}

Object* AssetBundle::LoadAsset(std::string_view assetName) {
    if (IsDestroyed() || !File()) return nullptr;
    const BundleFile::Entry* e = File()->Find(assetName);
    if (!e) return nullptr;
    // Looks up by the entry's own name, the key Build stores under, whatever spelling Find
    // accepted.
    if (auto it = _loaded.find(e->name); it != _loaded.end()) return it->second.Get();
    // A failed build is not tried again while the bundle is open, so its error is logged once.
    if (_failed.count(e->name)) return nullptr;
    return Build(*e);
}

Object* AssetBundle::Build(const BundleFile::Entry& e) {
    // Stays in scope for the whole build, nested loads included. A refusal is not entered in
    // `_failed`, so a later LoadAsset tries again.
    BuildGuard guard(this, e.name);
    if (!guard.ok()) {
        Debug::LogError("AssetBundle '" + name() + "': asset '" + e.name + "': " + guard.error());
        return nullptr;
    }
    const BundleFile& file = *_contents->file;
    // What a loader thread prepared, or (a synchronous load, or one no job reached first) now.
    std::optional<PreparedAsset> prepared = _contents->prepared.Take(e.name);
    if (!prepared) prepared = PrepareAsset(file.Fields(e), file.Blob(e), AssetKinds::DecodeOf(file.TypeName(e)));
    BundleResolver resolver(*this);
    std::string error;
    auto obj = BuildAsset(e.name, file.TypeName(e), *prepared, file.Blob(e), resolver, error);
    if (!obj) {
        Debug::LogError("AssetBundle '" + name() + "': asset '" + e.name + "' (" + file.TypeName(e) +
                        ") cannot be loaded: " + error);
        _failed.insert(e.name);
        return nullptr;
    }
    // `_loaded` serves lookups by name, while `_owned` keeps the order of building for Unload. An
    // asset's references were built during BuildAsset, so they stand before it in `_owned`.
    Object* raw = AssetStore::Adopt(std::move(obj));
    _loaded[e.name] = raw;
    _owned.emplace_back(raw);
    return raw;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string assetName) {
    auto op = std::make_shared<AssetBundleRequest>();
    std::weak_ptr<AssetBundleRequest> weak = op;
    // The bundle is looked up again on completion: if it was destroyed meanwhile, the request gets
    // a null asset. `assetName` is copied here because the preparing callback below moves from it.
    auto complete = [weak, self = Ref<AssetBundle>(this), assetName] {
        AssetBundle* b = self.Get();
        Object* asset = b ? b->LoadAsset(assetName) : nullptr;
        if (auto op = weak.lock()) op->_asset = asset;
    };
    bool built = _loaded.count(assetName) || _failed.count(assetName);
    if (IsDestroyed() || !Contains(assetName) || built) {
        AsyncOperation::Schedule(op, std::move(complete));  // nothing to prepare
        return op;
    }
    // Holds the contents by shared_ptr, so the data outlives a bundle unloaded during preparation.
    // The asset itself is built only in `complete`, through LoadAsset.
    AsyncOperation::Schedule(
        op, [contents = _contents, assetName = std::move(assetName)] { PrepareWithReferences(contents, assetName); },
        std::move(complete));
    return op;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (IsDestroyed()) return;
    // Has to come before the bundle's own destruction, because OnObjectDestroyed empties `_owned`.
    // Without the flag, the assets built so far are left alone.
    if (unloadAllLoadedObjects) {
        // Later builds may hold references to earlier ones: destroy the newest first.
        for (auto it = _owned.rbegin(); it != _owned.rend(); ++it) AssetStore::Destroy(it->Get());
    }
    DestroyNow();
}

void AssetBundle::OnObjectDestroyed() {
    auto& open = OpenBundles();
    // The pointer test makes sure that a bundle removes only its own entry, not that of another
    // one with the same name.
    if (auto it = open.find(name()); it != open.end() && it->second == this) open.erase(it);
    // Withdraw needs the contents, so it comes before the reset. A preparing callback with its own
    // shared_ptr can still finish.
    if (_contents) BundleContents::Withdraw(*_contents);
    _contents.reset();
    _loaded.clear();
    _failed.clear();
    _owned.clear();
}

}  // namespace engine
