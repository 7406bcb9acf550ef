// Builds a .ab file (layout in bundle_format.h). The packer tool and test fixtures use it.
//
//   BundleWriter w("ui/ui_initial.ab");
//   w.AddDependency("ui/common.ab");
//   w.AddAsset("logo", "Texture2D", "{}", pngBytes);
//   std::vector<uint8_t> bytes;
//   BundleStatus s = w.Finish(bytes);
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundles/bundle_format.h"

namespace engine {

class BundleWriter {
public:
    explicit BundleWriter(std::string bundleName);

    BundleStatus AddDependency(std::string bundleName);
    // `fieldsJson` is the JSON text of an object; it is checked to be one, and stored as given.
    BundleStatus AddAsset(std::string name, std::string typeName, std::string fieldsJson,
                          std::vector<uint8_t> blob = {});

    // The file's bytes; fails when the bundle name is invalid or a cap is exceeded.
    BundleStatus Finish(std::vector<uint8_t>& out) const;
    // Finish, then writes the file atomically (a temporary file beside it, flushed, renamed),
    // making missing folders.
    BundleStatus WriteFile(const std::string& path) const;

    size_t assetCount() const { return _assets.size(); }

private:
    struct Asset {
        std::string name;
        uint16_t typeIndex;
        std::string fields;
        std::vector<uint8_t> blob;
    };
    std::string _bundleName;
    std::vector<std::string> _dependencies;
    std::vector<std::string> _typeNames;
    std::vector<Asset> _assets;
    std::set<std::string, std::less<>> _names;
    uint64_t _dataBytes = 0;
};

// Writes bytes to a file atomically: a temporary file in the same folder, flushed to disk,
// then renamed over the target. Missing folders are made.
BundleStatus WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace engine
