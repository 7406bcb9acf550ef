#include "platform/bundles/bundle_file.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/bundles/limits.h"
#include "platform/bundles/resource_path.h"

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
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "?";
}

// Feeds the bytes to zlib in pieces of at most 1 GiB, carrying the running CRC from one call to
// the next; the result equals that of a single pass. A span of 2.5 GiB takes three calls: 1, 1 and
// 0.5 GiB.
uint32_t BundleChecksum(std::span<const uint8_t> bytes) {
    // With a null buffer crc32 returns its starting value, which is also the result for an empty
    // span.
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

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters:
// the bytes 01 02 00 00 give 0x0201 = 513. The caller must have made sure that four bytes are
// readable.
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
        // The qualifier is needed: inside the class, plain U64 would find this member instead of
        // the free function.
        v = engine::U64(_p);
        Skip(8);
        return true;
    }
    // A length of 0 gives an empty string and succeeds. When the text is cut short the two length
    // bytes are already consumed, so a failed Cursor cannot be resumed; Parse gives up at the
    // first failure.
    bool String(std::string& s) {
        uint16_t n;
        if (!U16(n) || _left < n) return false;
        s.assign(reinterpret_cast<const char*>(_p), n);
        Skip(n);
        return true;
    }

private:
    void Skip(size_t n) {
        _p += n;
        _left -= n;
    }
    const uint8_t* _p;
    size_t _left;
};

BundleStatus Corrupt(std::string what) { return BundleStatus::Fail(BundleError::Corrupt, std::move(what)); }

}  // namespace

// `file` is cleared first and set only after Parse succeeds, so a caller that reuses the pointer
// loses its old bundle even when the new one fails. The bytes are moved in before Parse runs
// because the offsets and views refer to _bytes.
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

// The steps of Parse, in file order.
namespace {

// What the header says of the sections, once checked against the file's size.
struct Sections {
    uint64_t metaLength = 0;
    uint32_t assetCount = 0;
    uint64_t dataLength = 0;
};

// Checks the frame around the sections: magic, version, section lengths that fill the file
// exactly, end magic and checksum. After this every byte is the writer's.
BundleStatus CheckFrame(std::span<const uint8_t> file, Sections& out) {
    const size_t size = file.size();
    const uint8_t* b = file.data();
    if (size > BundleLimits::kMaxFileBytes)
        return BundleStatus::Fail(BundleError::TooLarge, "larger than the bundle size cap");
    if (size >= 4 && std::memcmp(b, kBundleMagic, 4) != 0)
        return BundleStatus::Fail(BundleError::BadMagic, "not an asset bundle (bad magic)");
    if (size < kBundleHeaderBytes + kBundleTrailerBytes)
        return BundleStatus::Fail(BundleError::Truncated, "shorter than a bundle header");
    if (U32(b + 4) != kBundleVersion)
        return BundleStatus::Fail(BundleError::UnsupportedVersion,
                                  "unsupported bundle version " + std::to_string(U32(b + 4)));

    out.metaLength = U32(b + 8);
    out.assetCount = U32(b + 12);
    out.dataLength = U64(b + 16);
    const uint64_t room = size - kBundleHeaderBytes - kBundleTrailerBytes;
    // Compared piecewise so that no sum can wrap.
    if (out.metaLength > room || out.dataLength > room - out.metaLength)
        return BundleStatus::Fail(BundleError::Truncated, "shorter than its header says");
    if (out.metaLength + out.dataLength != room) return Corrupt("bytes beyond the data section");
    if (std::memcmp(b + size - 4, kBundleEndMagic, 4) != 0) return Corrupt("bad end magic");
    if (BundleChecksum({b, size - kBundleTrailerBytes}) != U32(b + size - kBundleTrailerBytes))
        return BundleStatus::Fail(BundleError::ChecksumMismatch, "checksum mismatch (damaged file)");
    return BundleStatus::Ok();
}

// The bundle's own name, stored in its normal form.
BundleStatus ReadBundleName(Cursor& c, std::string& out) {
    std::string name;
    if (!c.String(name)) return Corrupt("bundle name runs past the meta section");
    auto bundleName = NormalizeBundleName(name);
    if (!bundleName || *bundleName != name) return BundleStatus::Fail(BundleError::BadName, "invalid bundle name");
    out = std::move(*bundleName);
    return BundleStatus::Ok();
}

BundleStatus ReadDependencies(Cursor& c, std::vector<std::string>& out) {
    uint16_t depCount;
    if (!c.U16(depCount)) return Corrupt("dependency count runs past the meta section");
    if (depCount > BundleLimits::kMaxDependencies)
        return BundleStatus::Fail(BundleError::TooLarge, "too many dependencies");
    std::string name;
    for (uint16_t i = 0; i < depCount; ++i) {
        if (!c.String(name)) return Corrupt("dependency name runs past the meta section");
        auto dep = NormalizeBundleName(name);
        if (!dep || *dep != name) return BundleStatus::Fail(BundleError::BadName, "invalid dependency name");
        out.push_back(std::move(*dep));
    }
    return BundleStatus::Ok();
}

BundleStatus ReadTypeNames(Cursor& c, std::vector<std::string>& out) {
    uint16_t typeCount;
    if (!c.U16(typeCount)) return Corrupt("type count runs past the meta section");
    if (typeCount > BundleLimits::kMaxTypes) return BundleStatus::Fail(BundleError::TooLarge, "too many asset types");
    std::string name;
    for (uint16_t i = 0; i < typeCount; ++i) {
        if (!c.String(name)) return Corrupt("type name runs past the meta section");
        if (!IsValidTypeName(name)) return BundleStatus::Fail(BundleError::BadName, "invalid type name");
        out.push_back(name);
    }
    return BundleStatus::Ok();
}

// The asset index: each entry's type known and its payload inside `data` (the data section),
// long enough for its header and for the fields that header announces.
BundleStatus ReadIndex(Cursor& c, uint32_t assetCount, size_t typeCount, std::span<const uint8_t> data,
                       std::vector<BundleFile::Entry>& out) {
    // Each entry takes at least 2 + 1 + 2 + 8 + 8 bytes: a lying count fails before the
    // index is reserved.
    constexpr size_t kMinEntryBytes = 21;
    if (assetCount > BundleLimits::kMaxAssets) return BundleStatus::Fail(BundleError::TooLarge, "too many assets");
    if (assetCount > c.left() / kMinEntryBytes) return Corrupt("asset count larger than the index");
    out.reserve(assetCount);
    const uint64_t dataLength = data.size();
    for (uint32_t i = 0; i < assetCount; ++i) {
        BundleFile::Entry e;
        if (!c.String(e.name) || !c.U16(e.typeIndex) || !c.U64(e.offset) || !c.U64(e.length))
            return Corrupt("asset index runs past the meta section");
        if (!IsValidAssetName(e.name)) return BundleStatus::Fail(BundleError::BadName, "invalid asset name");
        if (e.typeIndex >= typeCount) return Corrupt("asset " + e.name + ": type index out of range");
        if (e.offset > dataLength || e.length > dataLength - e.offset)
            return Corrupt("asset " + e.name + ": payload outside the data section");
        if (e.length < kPayloadHeaderBytes) return Corrupt("asset " + e.name + ": payload too short");
        uint32_t fieldsLength = U32(data.data() + e.offset);
        if (fieldsLength > e.length - kPayloadHeaderBytes)
            return Corrupt("asset " + e.name + ": fields run past the payload");
        out.push_back(std::move(e));
    }
    return BundleStatus::Ok();
}

}  // namespace

BundleStatus BundleFile::Parse() {
    Sections sections;
    if (BundleStatus s = CheckFrame(_bytes, sections); !s.ok()) return s;
    _dataStart = kBundleHeaderBytes + static_cast<size_t>(sections.metaLength);
    const std::span<const uint8_t> data(_bytes.data() + _dataStart, static_cast<size_t>(sections.dataLength));

    Cursor c(_bytes.data() + kBundleHeaderBytes, static_cast<size_t>(sections.metaLength));
    if (BundleStatus s = ReadBundleName(c, _bundleName); !s.ok()) return s;
    if (BundleStatus s = ReadDependencies(c, _dependencies); !s.ok()) return s;
    if (BundleStatus s = ReadTypeNames(c, _typeNames); !s.ok()) return s;
    if (BundleStatus s = ReadIndex(c, sections.assetCount, _typeNames.size(), data, _entries); !s.ok()) return s;
    if (c.left() != 0) return Corrupt("bytes left over in the meta section");
    return IndexByName();
}

BundleStatus BundleFile::IndexByName() {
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

// `e` must come from this BundleFile, since its offset is applied to this object's bytes. For a
// payload of length 20 with fieldsLength 6, the fields are bytes 4 to 9 and Blob returns the
// remaining 10.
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
