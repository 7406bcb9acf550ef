#include "platform/bundles/bundle_contents.h"

#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/bundles/limits.h"
#include "platform/bundles/resource_path.h"

namespace engine {

namespace {

struct OpenRegistry {
    std::mutex mutex;
    std::unordered_map<std::string, std::weak_ptr<BundleContents>> byName;
};
OpenRegistry& Open() {
    // Never destroyed: a loader thread may still look in it while the process exits.
    static OpenRegistry* registry = new OpenRegistry;
    return *registry;
}

}  // namespace

void BundleContents::Publish(const std::shared_ptr<BundleContents>& contents) {
    auto& r = Open();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.byName[contents->file->bundleName()] = contents;
}

void BundleContents::Withdraw(const BundleContents& contents) {
    auto& r = Open();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(contents.file->bundleName());
    if (it == r.byName.end()) return;
    auto held = it->second.lock();
    if (!held || held.get() == &contents) r.byName.erase(it);
}

std::shared_ptr<BundleContents> BundleContents::FindOpen(const std::string& bundleName) {
    auto& r = Open();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(bundleName);
    return it == r.byName.end() ? nullptr : it->second.lock();
}

void PrepareWithReferences(const std::shared_ptr<BundleContents>& root, const std::string& assetName) {
    struct Step {
        std::shared_ptr<BundleContents> contents;
        std::string asset;
        int depth;  // 1 for the asset asked for, as a build counts its nesting
    };
    std::vector<Step> stack{{root, assetName, 1}};
    std::set<std::pair<const BundleContents*, std::string>> seen{{root.get(), assetName}};
    while (!stack.empty()) {
        Step step = std::move(stack.back());
        stack.pop_back();
        BundleContents& c = *step.contents;
        const BundleFile::Entry* entry = c.file->Find(step.asset);
        if (!entry) continue;
        if (c.prepared.Claim(step.asset)) {
            PreparedAsset asset;
            std::vector<ReferenceName> refs;
            try {
                asset = PrepareAsset(c.file->Fields(*entry), c.file->Blob(*entry),
                                     AssetKinds::DecodeOf(c.file->TypeName(*entry)));
                if (asset.error.empty()) refs = FindReferences(asset.fields);
            } catch (const std::exception& e) {
                asset.error = e.what();  // out of memory, say; put all the same, for those waiting on it
            }
            c.prepared.Put(step.asset, std::move(asset), std::move(refs));
        }
        if (step.depth >= BundleLimits::kMaxReferenceDepth) continue;  // a build goes no deeper
        for (ReferenceName& ref : c.prepared.AwaitReferences(step.asset)) {
            std::shared_ptr<BundleContents> target = step.contents;
            if (!ref.bundle.empty() && ref.bundle != c.file->bundleName()) {
                auto name = NormalizeBundleName(ref.bundle);
                target = name ? BundleContents::FindOpen(*name) : nullptr;
                if (!target) continue;  // a reference into a bundle that is not open resolves to none
            }
            if (seen.emplace(target.get(), ref.asset).second)
                stack.push_back({std::move(target), std::move(ref.asset), step.depth + 1});
        }
    }
}

}  // namespace engine
