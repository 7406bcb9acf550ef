#include "bundles/resources.h"

#include <filesystem>
#include <unordered_map>

#include "bundles/asset_kinds.h"
#include "bundles/asset_store.h"
#include "bundles/build_guard.h"
#include "bundles/bundle_source.h"
#include "bundles/limits.h"
#include "bundles/resource_path.h"
#include "engine/application.h"
#include "engine/log.h"

namespace engine {

namespace {

std::unordered_map<std::string, Ref<Object>>& Cache() {
    static std::unordered_map<std::string, Ref<Object>> cache;
    return cache;
}

// Tells resource builds apart from bundle builds in the cycle guard.
const char kResourcesOwner = 0;

Object* LoadNormalized(const std::string& path);

// Resolves references of the asset at `folder`/...: in the same folder, or in another
// bundle's folder.
class FolderResolver final : public ReferenceResolver {
public:
    explicit FolderResolver(std::string folder) : _folder(std::move(folder)) {}
    Object* Resolve(std::string_view bundle, std::string_view asset) override {
        if (!IsValidAssetName(asset)) return nullptr;
        std::string folder = _folder;
        if (!bundle.empty()) {
            // The folder rule can make ".." of a name such as "...ab": check what it made.
            auto name = NormalizeBundleName(bundle);
            auto f = name ? NormalizeRelativePath(BundleFolderOf(*name), BundleLimits::kMaxBundleNameBytes) : std::nullopt;
            if (!f) return nullptr;
            folder = *f;
        }
        return LoadNormalized(folder.empty() ? std::string(asset) : folder + "/" + std::string(asset));
    }

private:
    std::string _folder;
};

Object* LoadNormalized(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) {
        if (Object* o = it->second.Get()) return o;
        cache.erase(it);
    }
    BuildGuard guard(&kResourcesOwner, path);
    if (!guard.ok()) {
        Debug::LogError("Resources.Load " + path + ": " + guard.error());
        return nullptr;
    }
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string root = Application::resourcesPath();
    std::string fullFolder = folder.empty() ? root : root + "/" + folder;

    std::error_code ec;
    if (!std::filesystem::is_regular_file(fullFolder + "/" + name + ".json", ec)) return nullptr;
    SourceAsset source;
    BundleStatus s = ReadSourceAsset(fullFolder, name, source);
    if (!s.ok()) {
        Debug::LogError("Resources.Load " + path + ": " + s.message);
        return nullptr;
    }
    FolderResolver resolver(folder);
    std::string error;
    auto obj = BuildAsset(source.name, source.type, source.fields, source.blob, resolver, error);
    if (!obj) {
        Debug::LogError("Resources.Load " + path + " (" + source.type + ") cannot be loaded: " + error);
        return nullptr;
    }
    Object* raw = AssetStore::Adopt(std::move(obj));
    cache[path] = raw;
    return raw;
}

}  // namespace

Object* Resources::Load(std::string_view path) {
    auto normalized = NormalizeRelativePath(path, BundleLimits::kMaxBundleNameBytes + BundleLimits::kMaxAssetNameBytes);
    if (!normalized) {
        Debug::LogError("Resources.Load: '" + std::string(path) + "' is not a safe relative path");
        return nullptr;
    }
    size_t slash = normalized->rfind('/');
    if (!IsValidAssetName(slash == std::string::npos ? *normalized : normalized->substr(slash + 1))) {
        Debug::LogError("Resources.Load: '" + std::string(path) + "' does not end in an asset name");
        return nullptr;
    }
    return LoadNormalized(*normalized);
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string path) {
    auto op = std::make_shared<ResourceRequest>();
    std::weak_ptr<ResourceRequest> weak = op;
    AsyncOperation::Schedule(op, [weak, path = std::move(path)] {
        Object* asset = Load(path);
        if (auto op = weak.lock()) op->_asset = asset;
    });
    return op;
}

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    struct UnloadOperation final : AsyncOperation {};
    auto op = std::make_shared<UnloadOperation>();
    AsyncOperation::Schedule(op, [] {
        // The cache's own handle is the one left on an asset nothing else refers to. Releasing
        // one may free the last handle on another (a sprite's texture), so go until none goes.
        auto& cache = Cache();
        for (bool released = true; released;) {
            released = false;
            for (auto it = cache.begin(); it != cache.end();) {
                Object* asset = it->second.Get();
                if (asset && asset->handleCount() > 1) {
                    ++it;
                    continue;
                }
                it = cache.erase(it);  // first: the cache's handle must not outlive the asset
                if (asset) {
                    AssetStore::Destroy(asset);
                    released = true;
                }
            }
        }
    });
    return op;
}

size_t Resources::LoadedCount() {
    size_t n = 0;
    for (auto& [path, ref] : Cache()) n += ref.Get() != nullptr;
    return n;
}

}  // namespace engine
