#include "bundles/bundle_file.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "bundles/limits.h"
#include "bundles/resource_path.h"

namespace engine {

const char* BundleErrorName(BundleError e) {
    switch (e) {
        case BundleError::None: return "None";
        case BundleError::Io: return "Io";
        case BundleError::TooLarge: return "TooLarge";
        case BundleError::BadMagic: return "BadMagic";
        case BundleError::UnsupportedVersion: return "UnsupportedVersion";
        case BundleError::Truncated: return "Truncated";
        case BundleError::ChecksumMismatch: return "ChecksumMismatch";
        case BundleError::Corrupt: return "Corrupt";
        case BundleError::DuplicateName: return "DuplicateName";
        case BundleError::BadName: return "BadName";
    }
    return "?";
}

uint32_t BundleChecksum(std::span<const uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most a uInt at a time.
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        uInt n = left > (1u << 30) ? (1u << 30) : static_cast<uInt>(left);
        crc = crc32(crc, p, n);
        p += n;
        left -= n;
    }
    return static_cast<uint32_t>(crc);
}

namespace {

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t U64(const uint8_t* p) { return uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32; }

// Reads the meta section; every read checks the bytes left first.
class Cursor {
public:
    Cursor(const uint8_t* p, size_t n) : _p(p), _left(n) {}
    size_t left() const { return _left; }
    bool U16(uint16_t& v) {
        if (_left < 2) return false;
        v = uint16_t(_p[0] | _p[1] << 8);
        Skip(2);
        return true;
    }
    bool U64(uint64_t& v) {
        if (_left < 8) return false;
        v = engine::U64(_p);
        Skip(8);
        return true;
    }
    bool String(std::string& s) {
        uint16_t n;
        if (!U16(n) || _left < n) return false;
        s.assign(reinterpret_cast<const char*>(_p), n);
        Skip(n);
        return true;
    }

private:
    void Skip(size_t n) { _p += n; _left -= n; }
    const uint8_t* _p;
    size_t _left;
};

BundleStatus Corrupt(std::string what) { return BundleStatus::Fail(BundleError::Corrupt, std::move(what)); }

}  // namespace

BundleStatus BundleFile::Open(std::vector<uint8_t> bytes, std::unique_ptr<BundleFile>& file) {
    file.reset();
    std::unique_ptr<BundleFile> f(new BundleFile());
    f->_bytes = std::move(bytes);
    BundleStatus s = f->Parse();
    if (s.ok()) file = std::move(f);
    return s;
}

BundleStatus BundleFile::OpenFile(const std::string& path, std::unique_ptr<BundleFile>& file) {
    file.reset();
    std::error_code ec;
    // A folder opens as a stream whose end lies beyond any size: name it for what it is.
    if (std::filesystem::is_directory(path, ec))
        return BundleStatus::Fail(BundleError::Io, path + " is a folder, not a bundle file");
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return BundleStatus::Fail(BundleError::Io, "cannot open " + path);
    std::streamoff size = in.tellg();
    if (size < 0) return BundleStatus::Fail(BundleError::Io, "cannot read " + path);
    if (static_cast<uint64_t>(size) > BundleLimits::kMaxFileBytes)
        return BundleStatus::Fail(BundleError::TooLarge, path + " is larger than the bundle size cap");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        return BundleStatus::Fail(BundleError::Io, "cannot read " + path);
    BundleStatus s = Open(std::move(bytes), file);
    if (!s.ok()) s.message = path + ": " + s.message;
    return s;
}

BundleStatus BundleFile::Parse() {
    const size_t size = _bytes.size();
    const uint8_t* b = _bytes.data();
    if (size > BundleLimits::kMaxFileBytes)
        return BundleStatus::Fail(BundleError::TooLarge, "larger than the bundle size cap");
    if (size >= 4 && std::memcmp(b, kBundleMagic, 4) != 0)
        return BundleStatus::Fail(BundleError::BadMagic, "not an asset bundle (bad magic)");
    if (size < kBundleHeaderBytes + kBundleTrailerBytes)
        return BundleStatus::Fail(BundleError::Truncated, "shorter than a bundle header");
    if (U32(b + 4) != kBundleVersion)
        return BundleStatus::Fail(BundleError::UnsupportedVersion,
                                  "unsupported bundle version " + std::to_string(U32(b + 4)));

    const uint64_t metaLength = U32(b + 8);
    const uint32_t assetCount = U32(b + 12);
    const uint64_t dataLength = U64(b + 16);
    const uint64_t room = size - kBundleHeaderBytes - kBundleTrailerBytes;
    // Compared piecewise so that no sum can wrap.
    if (metaLength > room || dataLength > room - metaLength)
        return BundleStatus::Fail(BundleError::Truncated, "shorter than its header says");
    if (metaLength + dataLength != room) return Corrupt("bytes beyond the data section");
    if (std::memcmp(b + size - 4, kBundleEndMagic, 4) != 0) return Corrupt("bad end magic");
    if (BundleChecksum({b, size - kBundleTrailerBytes}) != U32(b + size - kBundleTrailerBytes))
        return BundleStatus::Fail(BundleError::ChecksumMismatch, "checksum mismatch (damaged file)");

    Cursor c(b + kBundleHeaderBytes, static_cast<size_t>(metaLength));
    std::string name;
    if (!c.String(name)) return Corrupt("bundle name runs past the meta section");
    auto bundleName = NormalizeBundleName(name);
    if (!bundleName || *bundleName != name)
        return BundleStatus::Fail(BundleError::BadName, "invalid bundle name");
    _bundleName = std::move(*bundleName);

    uint16_t depCount;
    if (!c.U16(depCount)) return Corrupt("dependency count runs past the meta section");
    if (depCount > BundleLimits::kMaxDependencies)
        return BundleStatus::Fail(BundleError::TooLarge, "too many dependencies");
    for (uint16_t i = 0; i < depCount; ++i) {
        if (!c.String(name)) return Corrupt("dependency name runs past the meta section");
        auto dep = NormalizeBundleName(name);
        if (!dep || *dep != name) return BundleStatus::Fail(BundleError::BadName, "invalid dependency name");
        _dependencies.push_back(std::move(*dep));
    }

    uint16_t typeCount;
    if (!c.U16(typeCount)) return Corrupt("type count runs past the meta section");
    if (typeCount > BundleLimits::kMaxTypes) return BundleStatus::Fail(BundleError::TooLarge, "too many asset types");
    for (uint16_t i = 0; i < typeCount; ++i) {
        if (!c.String(name)) return Corrupt("type name runs past the meta section");
        if (!IsValidTypeName(name)) return BundleStatus::Fail(BundleError::BadName, "invalid type name");
        _typeNames.push_back(name);
    }

    // Each entry takes at least 2 + 1 + 2 + 8 + 8 bytes: a lying count fails before the
    // index is reserved.
    constexpr size_t kMinEntryBytes = 21;
    if (assetCount > BundleLimits::kMaxAssets) return BundleStatus::Fail(BundleError::TooLarge, "too many assets");
    if (assetCount > c.left() / kMinEntryBytes) return Corrupt("asset count larger than the index");
    _entries.reserve(assetCount);
    _dataStart = kBundleHeaderBytes + static_cast<size_t>(metaLength);
    for (uint32_t i = 0; i < assetCount; ++i) {
        Entry e;
        if (!c.String(e.name) || !c.U16(e.typeIndex) || !c.U64(e.offset) || !c.U64(e.length))
            return Corrupt("asset index runs past the meta section");
        if (!IsValidAssetName(e.name)) return BundleStatus::Fail(BundleError::BadName, "invalid asset name");
        if (e.typeIndex >= _typeNames.size()) return Corrupt("asset " + e.name + ": type index out of range");
        if (e.offset > dataLength || e.length > dataLength - e.offset)
            return Corrupt("asset " + e.name + ": payload outside the data section");
        if (e.length < kPayloadHeaderBytes) return Corrupt("asset " + e.name + ": payload too short");
        uint32_t fieldsLength = U32(b + _dataStart + e.offset);
        if (fieldsLength > e.length - kPayloadHeaderBytes)
            return Corrupt("asset " + e.name + ": fields run past the payload");
        _entries.push_back(std::move(e));
    }
    if (c.left() != 0) return Corrupt("bytes left over in the meta section");

    _byName.reserve(_entries.size());
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (!_byName.emplace(_entries[i].name, i).second)
            return BundleStatus::Fail(BundleError::DuplicateName, "two assets named " + _entries[i].name);
    }
    return BundleStatus::Ok();
}

const BundleFile::Entry* BundleFile::Find(std::string_view name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : &_entries[it->second];
}

std::string_view BundleFile::Fields(const Entry& e) const {
    const uint8_t* p = _bytes.data() + _dataStart + e.offset;
    return {reinterpret_cast<const char*>(p + kPayloadHeaderBytes), U32(p)};
}

std::span<const uint8_t> BundleFile::Blob(const Entry& e) const {
    const uint8_t* p = _bytes.data() + _dataStart + e.offset;
    size_t fields = U32(p);
    return {p + kPayloadHeaderBytes + fields, static_cast<size_t>(e.length) - kPayloadHeaderBytes - fields};
}

}  // namespace engine
