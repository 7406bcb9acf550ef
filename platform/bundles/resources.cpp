#include "platform/bundles/resources.h"

#include <filesystem>
#include <unordered_map>

#include "platform/bundles/asset_kinds.h"
#include "platform/bundles/asset_store.h"
#include "platform/bundles/build_guard.h"
#include "platform/bundles/bundle_source.h"
#include "platform/bundles/limits.h"
#include "platform/bundles/resource_path.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace engine {

namespace {

std::unordered_map<std::string, Ref<Object>>& Cache() {
    static std::unordered_map<std::string, Ref<Object>> cache;
    return cache;
}

// Tells resource builds apart from bundle builds in the cycle guard.
const char kResourcesOwner = 0;

// One asset file of the folder as read and prepared, on a loader thread or at once.
struct ReadResource {
    bool found = false;  // a missing file loads as none, silently
    BundleStatus status;
    SourceAsset source;
    PreparedAsset prepared;
};

// Any thread: `path` is normalised, `root` the resources folder.
void Read(const std::string& root, const std::string& path, ReadResource& out) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? root : root + "/" + path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::error_code ec;
    out.found = std::filesystem::is_regular_file(folder + "/" + name + ".json", ec);
    if (!out.found) return;
    out.status = ReadSourceAsset(folder, name, out.source);
    if (out.status.ok())
        out.prepared = PrepareAsset(out.source.fields, out.source.blob, AssetKinds::DecodeOf(out.source.type));
}

Object* LoadNormalized(const std::string& path, ReadResource* read = nullptr);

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
            auto f =
                name ? NormalizeRelativePath(BundleFolderOf(*name), BundleLimits::kMaxBundleNameBytes) : std::nullopt;
            if (!f) return nullptr;
            folder = *f;
        }
        return LoadNormalized(folder.empty() ? std::string(asset) : folder + "/" + std::string(asset));
    }

private:
    std::string _folder;
};

// `read`: the file as a loader thread read it; read now when there is none.
Object* LoadNormalized(const std::string& path, ReadResource* read) {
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
    ReadResource now;
    if (!read) {
        Read(Application::resourcesPath(), path, now);
        read = &now;
    }
    if (!read->found) return nullptr;
    if (!read->status.ok()) {
        Debug::LogError("Resources.Load " + path + ": " + read->status.message);
        return nullptr;
    }
    const SourceAsset& source = read->source;
    size_t slash = path.rfind('/');
    FolderResolver resolver(slash == std::string::npos ? std::string() : path.substr(0, slash));
    std::string error;
    auto obj = BuildAsset(source.name, source.type, read->prepared, source.blob, resolver, error);
    if (!obj) {
        Debug::LogError("Resources.Load " + path + " (" + source.type + ") cannot be loaded: " + error);
        return nullptr;
    }
    Object* raw = AssetStore::Adopt(std::move(obj));
    cache[path] = raw;
    return raw;
}

}  // namespace

namespace {
// The path in its normal form, or none with the cause in the log.
std::optional<std::string> CheckedPath(std::string_view path) {
    auto normalized = NormalizeRelativePath(path, BundleLimits::kMaxBundleNameBytes + BundleLimits::kMaxAssetNameBytes);
    if (!normalized) {
        Debug::LogError("Resources.Load: '" + std::string(path) + "' is not a safe relative path");
        return std::nullopt;
    }
    size_t slash = normalized->rfind('/');
    if (!IsValidAssetName(slash == std::string::npos ? *normalized : normalized->substr(slash + 1))) {
        Debug::LogError("Resources.Load: '" + std::string(path) + "' does not end in an asset name");
        return std::nullopt;
    }
    return normalized;
}
}  // namespace

Object* Resources::Load(std::string_view path) {
    auto normalized = CheckedPath(path);
    return normalized ? LoadNormalized(*normalized) : nullptr;
}

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string path) {
    auto op = std::make_shared<ResourceRequest>();
    std::weak_ptr<ResourceRequest> weak = op;
    // A loader thread reads and prepares the file of a path that is safe and not loaded yet; the
    // pump checks the path (reporting a bad one) and builds, with what it references.
    auto read = std::make_shared<ReadResource>();
    std::function<void()> work;
    auto safe = NormalizeRelativePath(path, BundleLimits::kMaxBundleNameBytes + BundleLimits::kMaxAssetNameBytes);
    auto cached = safe ? Cache().find(*safe) : Cache().end();
    if (safe && (cached == Cache().end() || !cached->second.Get()))
        work = [read, root = Application::resourcesPath(), safe = *safe] { Read(root, safe, *read); };
    bool prepared = static_cast<bool>(work);
    AsyncOperation::Schedule(op, std::move(work), [weak, read, prepared, path = std::move(path)] {
        auto normalized = CheckedPath(path);
        Object* asset = normalized ? LoadNormalized(*normalized, prepared ? read.get() : nullptr) : nullptr;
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
