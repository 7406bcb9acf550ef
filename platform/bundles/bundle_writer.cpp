/*
 * Collects the parts of a bundle in memory, lays them out as bytes and puts them on disk. The Add
 * methods check an item before they store it, so a refused item leaves the writer as it was.
 * Finish builds header, metadata, payloads and trailer from what was collected and changes nothing
 * in the writer, so it can run again after further additions. WriteFile hands those bytes to
 * WriteFileAtomically, which takes any byte vector. _dataBytes grows with the assets and must
 * equal the sum of the payload lengths that Finish writes.
 */
#include "platform/bundles/bundle_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/bundles/limits.h"
#include "platform/bundles/resource_path.h"

namespace engine {

namespace {

// Numbers are written low byte first whatever the machine's own order: 0x1234 becomes 34 12.
void PutU16(std::vector<uint8_t>& o, uint16_t v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& o, uint64_t v) {
    for (int i = 0; i < 8; ++i) o.push_back(uint8_t(v >> (8 * i)));
}
// A 16-bit length precedes the characters and no terminator follows; s must be shorter than 65536
// bytes, or the cast would drop the high bits.
void PutString(std::vector<uint8_t>& o, std::string_view s) {
    PutU16(o, static_cast<uint16_t>(s.size()));
    o.insert(o.end(), s.begin(), s.end());
}
// Overwrites four bytes that are already in o, so at + 4 must not pass its end.
void SetU32(std::vector<uint8_t>& o, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) o[at + i] = uint8_t(v >> (8 * i));
}

BundleStatus BadName(std::string what) { return BundleStatus::Fail(BundleError::BadName, std::move(what)); }

}  // namespace

// The name is stored unchecked; an invalid one is reported by Finish.
BundleWriter::BundleWriter(std::string bundleName) : _bundleName(std::move(bundleName)) {}

BundleStatus BundleWriter::AddDependency(std::string bundleName) {
    auto n = NormalizeBundleName(bundleName);
    if (!n) return BadName("invalid dependency name '" + bundleName + "'");
    if (_dependencies.size() >= BundleLimits::kMaxDependencies)
        return BundleStatus::Fail(BundleError::TooLarge, "too many dependencies");
    // Names are compared in normalized form; a repeat is not stored again, yet the call succeeds.
    if (std::find(_dependencies.begin(), _dependencies.end(), *n) == _dependencies.end())
        _dependencies.push_back(std::move(*n));
    return BundleStatus::Ok();
}

BundleStatus BundleWriter::AddAsset(std::string name, std::string typeName, std::string fieldsJson,
                                    std::vector<uint8_t> blob) {
    if (!IsValidAssetName(name)) return BadName("invalid asset name '" + name + "'");
    if (!IsValidTypeName(typeName)) return BadName("asset " + name + ": invalid type name '" + typeName + "'");
    if (_names.count(name)) return BundleStatus::Fail(BundleError::DuplicateName, "two assets named " + name);
    if (_assets.size() >= BundleLimits::kMaxAssets) return BundleStatus::Fail(BundleError::TooLarge, "too many assets");
    if (fieldsJson.size() > BundleLimits::kMaxFieldsBytes)
        return BundleStatus::Fail(BundleError::TooLarge, "asset " + name + ": fields too large");
    if (blob.size() > BundleLimits::kMaxBlobBytes)
        return BundleStatus::Fail(BundleError::TooLarge, "asset " + name + ": blob too large");
    auto parsed = nlohmann::json::parse(fieldsJson, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !parsed.is_object())
        return BundleStatus::Fail(BundleError::Corrupt, "asset " + name + ": fields are not a JSON object");

    // Assets refer to their type by its index in order of first use: Texture2D, Texture2D,
    // UIPrefabDesc give 0, 0, 1. Names are only appended, so indices already handed out stay
    // right.
    auto t = std::find(_typeNames.begin(), _typeNames.end(), typeName);
    if (t == _typeNames.end()) {
        if (_typeNames.size() >= BundleLimits::kMaxTypes)
            return BundleStatus::Fail(BundleError::TooLarge, "too many asset types");
        _typeNames.push_back(typeName);
        // push_back may move the storage, so the iterator is taken anew.
        t = _typeNames.end() - 1;
    }
    // The sizes are read before the moves below take the contents of both containers.
    _dataBytes += kPayloadHeaderBytes + fieldsJson.size() + blob.size();
    _names.insert(name);
    _assets.push_back(
        {std::move(name), static_cast<uint16_t>(t - _typeNames.begin()), std::move(fieldsJson), std::move(blob)});
    return BundleStatus::Ok();
}

BundleStatus BundleWriter::Finish(std::vector<uint8_t>& out) const {
    // Both failures below return before anything is appended, so a failed call leaves out empty.
    out.clear();
    auto name = NormalizeBundleName(_bundleName);
    if (!name) return BadName("invalid bundle name '" + _bundleName + "'");

    std::vector<uint8_t> meta;
    PutString(meta, *name);
    PutU16(meta, static_cast<uint16_t>(_dependencies.size()));
    for (auto& d : _dependencies) PutString(meta, d);
    PutU16(meta, static_cast<uint16_t>(_typeNames.size()));
    for (auto& t : _typeNames) PutString(meta, t);
    uint64_t offset = 0;
    for (auto& a : _assets) {
        // Offsets count from the start of the payload area, not of the file. With the four header
        // bytes written below, fields "{}" and a 100-byte blob make 4 + 2 + 100 = 106, so the next
        // asset starts at 106.
        uint64_t length = kPayloadHeaderBytes + a.fields.size() + a.blob.size();
        PutString(meta, a.name);
        PutU16(meta, a.typeIndex);
        PutU64(meta, offset);
        PutU64(meta, length);
        offset += length;
    }
    uint64_t total = kBundleHeaderBytes + meta.size() + _dataBytes + kBundleTrailerBytes;
    if (total > BundleLimits::kMaxFileBytes || meta.size() > UINT32_MAX)
        return BundleStatus::Fail(BundleError::TooLarge, "the bundle would exceed the size cap");

    out.reserve(static_cast<size_t>(total));
    out.insert(out.end(), kBundleMagic, kBundleMagic + 4);
    PutU32(out, kBundleVersion);
    PutU32(out, static_cast<uint32_t>(meta.size()));
    PutU32(out, static_cast<uint32_t>(_assets.size()));
    PutU64(out, _dataBytes);
    out.insert(out.end(), meta.begin(), meta.end());
    for (auto& a : _assets) {
        size_t at = out.size();
        // The payload header holds the length of the fields, which tells where the blob begins.
        // Its size has to match kPayloadHeaderBytes, or the offsets in the metadata would point at
        // the wrong bytes.
        PutU32(out, 0);
        SetU32(out, at, static_cast<uint32_t>(a.fields.size()));
        out.insert(out.end(), a.fields.begin(), a.fields.end());
        out.insert(out.end(), a.blob.begin(), a.blob.end());
    }
    // The checksum is computed before PutU32 appends it, so it is taken over everything from the
    // magic to the last payload and not over itself.
    PutU32(out, BundleChecksum(out));
    out.insert(out.end(), kBundleEndMagic, kBundleEndMagic + 4);
    return BundleStatus::Ok();
}

BundleStatus BundleWriter::WriteFile(const std::string& path) const {
    std::vector<uint8_t> bytes;
    BundleStatus s = Finish(bytes);
    if (!s.ok()) return s;
    return WriteFileAtomically(path, bytes);
}

BundleStatus WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    // An error is not returned here; if the folder is still missing, mkstemp fails and that is
    // reported.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Being in the target's folder keeps the rename within one filesystem. mkstemp replaces the
    // X's in place, so temp then holds the real name.
    std::string temp = path + ".tmp-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return BundleStatus::Fail(BundleError::Io, "cannot create " + temp + ": " + std::strerror(errno));
    auto fail = [&](const char* what) {
        // The text is built first because close and unlink may change errno.
        std::string msg = std::string(what) + " " + temp + ": " + std::strerror(errno);
        close(fd);
        unlink(temp.c_str());
        return BundleStatus::Fail(BundleError::Io, msg);
    };
    size_t done = 0;
    // write may take only a part: if 4096 of 10000 bytes go out, the next turn starts at 4096 with
    // 5904 left.
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot write");
        done += static_cast<size_t>(n);
    }
    // Flushed before the rename, or a crash could leave the target's name on incomplete data.
    if (fsync(fd) != 0) return fail("cannot flush");
    // mkstemp gives access to the owner alone, so the mode is widened for other readers.
    if (fchmod(fd, 0644) != 0) return fail("cannot set the mode of");
    // The fail helper is not used from here on, as it would close the descriptor a second time.
    if (close(fd) != 0) {
        unlink(temp.c_str());
        return BundleStatus::Fail(BundleError::Io, "cannot close " + temp);
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        std::string msg = "cannot rename " + temp + " to " + path + ": " + std::strerror(errno);
        unlink(temp.c_str());
        return BundleStatus::Fail(BundleError::Io, msg);
    }
    return BundleStatus::Ok();
}

}  // namespace engine
