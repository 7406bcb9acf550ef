// The source form of bundles: one folder per bundle (bundle "ui/ui_initial.ab" -> folder
// ui/ui_initial under the source root, resource_path.h), holding one JSON file per asset:
//
//   ui_init_view_desc.json   {"name": "ui_init_view_desc", "type": "UIPrefabDesc",
//                             "fields": {...}, "blob": "picture.png"}
//
// "name" may be left out and must otherwise equal the file's name without ".json"; "fields"
// defaults to {}; "blob" names a file beside the JSON file whose bytes the asset carries. The
// optional file ".bundle.json" of a folder holds {"dependencies": ["other.ab", ...]}. Other
// files (blobs) and sub-folders (other bundles) are not assets of the folder.
//
// The same tree serves as the engine's built-in resources folder (resources.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bundles/bundle_format.h"

namespace engine {

struct SourceAsset {
    std::string name;
    std::string type;
    std::string fields;  // the JSON text of the fields object
    std::vector<uint8_t> blob;
};

inline constexpr const char* kBundleSourceManifest = ".bundle.json";

// Reads "<folder>/<name>.json" and its blob. Fails with the cause on a missing or malformed
// file; a missing file is BundleError::Io.
BundleStatus ReadSourceAsset(const std::string& folder, const std::string& name, SourceAsset& out);

// Packs the folder of `bundleName` under `sourceRoot` into the bytes of a .ab file, assets in
// name order.
BundleStatus PackBundleFolder(const std::string& sourceRoot, const std::string& bundleName, std::vector<uint8_t>& out);

}  // namespace engine
