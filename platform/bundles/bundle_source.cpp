#include "platform/bundles/bundle_source.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/bundles/bundle_writer.h"
#include "platform/bundles/fields.h"
#include "platform/bundles/limits.h"
#include "platform/bundles/resource_path.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Compares the size with `cap` before `out` is resized, so an oversized file is refused without
// being loaded. A missing path and a folder both count as Io; an empty file succeeds with no
// bytes. On a failed read `out` may already be resized, so use it only after success.
BundleStatus ReadWholeFile(const fs::path& path, size_t cap, std::vector<uint8_t>& out) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return BundleStatus::Fail(BundleError::Io, "no file " + path.string());
    auto size = fs::file_size(path, ec);
    if (ec) return BundleStatus::Fail(BundleError::Io, "cannot read " + path.string());
    if (size > cap) return BundleStatus::Fail(BundleError::TooLarge, path.string() + " is over the size cap");
    std::ifstream in(path, std::ios::binary);
    out.resize(static_cast<size_t>(size));
    if (!in || (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size))))
        return BundleStatus::Fail(BundleError::Io, "cannot read " + path.string());
    return BundleStatus::Ok();
}

BundleStatus ParseJsonFile(const fs::path& path, json& out) {
    std::vector<uint8_t> bytes;
    BundleStatus s = ReadWholeFile(path, BundleLimits::kMaxFieldsBytes, bytes);
    if (!s.ok()) return s;
    // With exceptions off, malformed text yields a discarded value instead of a throw. An empty
    // file ends up here too and is reported as Corrupt.
    out = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (out.is_discarded() || !out.is_object())
        return BundleStatus::Fail(BundleError::Corrupt, path.string() + ": not a JSON object");
    if (JsonDepth(out) > BundleLimits::kMaxJsonDepth)
        return BundleStatus::Fail(BundleError::Corrupt, path.string() + ": nests too deeply");
    return BundleStatus::Ok();
}

}  // namespace

// `out` is reset at once but filled before the blob is read, so after a failed blob it holds a
// name, type and fields without their bytes. Callers must look at the status first.
BundleStatus ReadSourceAsset(const std::string& folder, const std::string& name, SourceAsset& out) {
    out = {};
    // The name becomes part of a path on the next line, so it has to be validated before that.
    if (!IsValidAssetName(name)) return BundleStatus::Fail(BundleError::BadName, "invalid asset name '" + name + "'");
    fs::path file = fs::path(folder) / (name + ".json");
    json doc;
    BundleStatus s = ParseJsonFile(file, doc);
    if (!s.ok()) return s;
    auto fail = [&](const std::string& what) {
        return BundleStatus::Fail(BundleError::Corrupt, file.string() + ": " + what);
    };
    // Unknown keys are errors so that a misspelling such as "feilds" is reported; otherwise the
    // asset would silently get the default {}.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "name" && it.key() != "type" && it.key() != "fields" && it.key() != "blob")
            return fail("unknown key '" + it.key() + "'");
    // Each lookup is guarded by contains, because operator[] on a non-const json object inserts a
    // null for an absent key.
    if (doc.contains("name") && (!doc["name"].is_string() || doc["name"] != name))
        return fail("\"name\" must be the file's name, " + name);
    if (!doc.contains("type") || !doc["type"].is_string() || !IsValidTypeName(doc["type"].get<std::string>()))
        return fail("\"type\" must name an asset type");
    json fields = doc.contains("fields") ? doc["fields"] : json::object();
    if (!fields.is_object()) return fail("\"fields\" must be an object");

    out.name = name;
    out.type = doc["type"].get<std::string>();
    // Written out anew, not copied: dump drops whitespace and json keeps object keys sorted, so
    // {"b": 1, "a": 2} becomes {"a":2,"b":1}. Layout and key order in the source file do not
    // affect the packed bytes.
    out.fields = fields.dump();
    if (doc.contains("blob")) {
        if (!doc["blob"].is_string() || !IsValidAssetName(doc["blob"].get<std::string>()))
            return fail("\"blob\" must name a file beside it");
        s = ReadWholeFile(fs::path(folder) / doc["blob"].get<std::string>(), BundleLimits::kMaxBlobBytes, out.blob);
        // Keeps the error code, so a missing blob is Io just like a missing asset file; the
        // message tells them apart.
        if (!s.ok()) return BundleStatus::Fail(s.error, file.string() + ": blob: " + s.message);
    }
    return BundleStatus::Ok();
}

BundleStatus PackBundleFolder(const std::string& sourceRoot, const std::string& bundleName, std::vector<uint8_t>& out) {
    out.clear();
    auto name = NormalizeBundleName(bundleName);
    if (!name) return BundleStatus::Fail(BundleError::BadName, "invalid bundle name '" + bundleName + "'");
    // The folder rule can make ".." of a name such as "...ab": check what it made.
    auto relative = NormalizeRelativePath(BundleFolderOf(*name), BundleLimits::kMaxBundleNameBytes);
    if (!relative) return BundleStatus::Fail(BundleError::BadName, "bundle name '" + bundleName + "' gives no folder");
    fs::path folder = fs::path(sourceRoot) / *relative;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return BundleStatus::Fail(BundleError::Io, "no folder " + folder.string());

    BundleWriter writer(*name);
    fs::path manifest = folder / kBundleSourceManifest;
    if (fs::exists(manifest, ec)) {
        json doc;
        BundleStatus s = ParseJsonFile(manifest, doc);
        if (!s.ok()) return s;
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "dependencies")
                return BundleStatus::Fail(BundleError::Corrupt, manifest.string() + ": unknown key '" + it.key() + "'");
        const json& deps = doc.contains("dependencies") ? doc["dependencies"] : json::array();
        if (!deps.is_array())
            return BundleStatus::Fail(BundleError::Corrupt, manifest.string() + ": \"dependencies\" must be a list");
        for (auto& d : deps) {
            if (!d.is_string())
                return BundleStatus::Fail(BundleError::Corrupt, manifest.string() + ": dependency names are strings");
            s = writer.AddDependency(d.get<std::string>());
            if (!s.ok()) return BundleStatus::Fail(s.error, manifest.string() + ": " + s.message);
        }
    }

    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file()) continue;
        std::string file = entry.path().filename().string();
        if (file.size() <= 5 || file.compare(file.size() - 5, 5, ".json") != 0 || file[0] == '.') continue;
        names.push_back(file.substr(0, file.size() - 5));
    }
    if (ec) return BundleStatus::Fail(BundleError::Io, "cannot list " + folder.string());
    std::sort(names.begin(), names.end());
    for (auto& n : names) {
        SourceAsset a;
        BundleStatus s = ReadSourceAsset(folder.string(), n, a);
        if (!s.ok()) return s;
        s = writer.AddAsset(std::move(a.name), std::move(a.type), std::move(a.fields), std::move(a.blob));
        if (!s.ok()) return s;
    }
    return writer.Finish(out);
}

}  // namespace engine
