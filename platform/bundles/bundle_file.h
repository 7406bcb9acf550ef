// An opened .ab file: its bytes, checked and indexed. Open checks every length, offset, count
// and name before any payload is handed out, so a BundleFile that exists is sound: each entry's
// payload lies inside the data section and splits into fields and blob.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/bundles/bundle_format.h"

namespace engine {

class BundleFile {
public:
    struct Entry {
        std::string name;
        uint16_t typeIndex = 0;
        uint64_t offset = 0;  // from the start of the data section
        uint64_t length = 0;
    };

    // Checks and indexes a whole file held in memory. On failure `file` stays empty.
    static BundleStatus Open(std::vector<uint8_t> bytes, std::unique_ptr<BundleFile>& file);
    // Reads the file (refusing one over BundleLimits::kMaxFileBytes), then Open.
    static BundleStatus OpenFile(const std::string& path, std::unique_ptr<BundleFile>& file);

    const std::string& bundleName() const { return _bundleName; }
    const std::vector<std::string>& dependencies() const { return _dependencies; }
    const std::vector<std::string>& typeNames() const { return _typeNames; }
    const std::vector<Entry>& entries() const { return _entries; }

    // The entry of that name, or null.
    const Entry* Find(std::string_view name) const;
    const std::string& TypeName(const Entry& e) const { return _typeNames[e.typeIndex]; }
    // The JSON text of the entry's fields and its blob (both views into the file's bytes).
    std::string_view Fields(const Entry& e) const;
    std::span<const uint8_t> Blob(const Entry& e) const;

private:
    BundleFile() = default;
    BundleStatus Parse();
    // Fills _byName, refusing two entries of one name.
    BundleStatus IndexByName();

    std::vector<uint8_t> _bytes;
    size_t _dataStart = 0;
    std::string _bundleName;
    std::vector<std::string> _dependencies;
    std::vector<std::string> _typeNames;
    std::vector<Entry> _entries;
    std::unordered_map<std::string_view, size_t> _byName;  // views into _entries' names
};

}  // namespace engine
