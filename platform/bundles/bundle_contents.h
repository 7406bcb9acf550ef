// What an open bundle shares with the loader's threads: its checked file (read-only from the
// moment it opened) and the assets prepared ahead of their builds. Jobs hold it by shared pointer, so a bundle unloaded
// while a job works on it goes only when the job is done; what the job made is then dropped.
#pragma once

#include <memory>
#include <string>

#include "platform/bundles/asset_kinds.h"
#include "platform/bundles/bundle_file.h"
#include "platform/bundles/prepared_assets.h"

namespace engine {

struct BundleContents {
    explicit BundleContents(std::unique_ptr<BundleFile> bundleFile) : file(std::move(bundleFile)) {}

    const std::unique_ptr<const BundleFile> file;
    PreparedAssets prepared;

    // The contents of open bundles by name, for jobs that follow references into another open
    // bundle. Main thread publishes and withdraws; any thread finds.
    static void Publish(const std::shared_ptr<BundleContents>& contents);
    static void Withdraw(const BundleContents& contents);
    static std::shared_ptr<BundleContents> FindOpen(const std::string& bundleName);
};

// Any thread: prepares the asset of that name (when it is there and nobody has yet) and every
// asset its build would reach by reference, in this bundle or another open one, down to the
// depth a build follows; waits for those that other jobs are preparing.
void PrepareWithReferences(const std::shared_ptr<BundleContents>& contents, const std::string& assetName);

}  // namespace engine
