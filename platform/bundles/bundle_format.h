// The packed asset-bundle file (".ab"). All integers are little-endian; a string is a u16 byte
// count followed by that many bytes (no terminator).
//
//   offset 0      "GSAB"                      magic
//          4      u32 version                 kBundleVersion
//          8      u32 metaLength              bytes of the meta section
//         12      u32 assetCount
//         16      u64 dataLength              bytes of the data section
//         24      meta section:
//                   string bundleName
//                   u16 dependencyCount, string x dependencyCount
//                   u16 typeCount, string x typeCount             type names of the assets
//                   assetCount x { string name, u16 typeIndex, u64 offset, u64 length }
//         24+meta data section: the payloads; offsets count from its start
//         end-8   u32 CRC-32 (zlib's) of every byte before it
//         end-4   "GSAE"                      end magic
//
// A payload is { u32 fieldsLength, fieldsLength bytes of JSON text (an object), the blob: the
// rest of the payload, possibly empty }.
//
// The file length must be exactly 24 + metaLength + dataLength + 8, so a truncated file is
// known before anything else is read; the checksum then catches damaged bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

inline constexpr char kBundleMagic[4] = {'G', 'S', 'A', 'B'};
inline constexpr char kBundleEndMagic[4] = {'G', 'S', 'A', 'E'};
inline constexpr uint32_t kBundleVersion = 1;
inline constexpr size_t kBundleHeaderBytes = 24;
inline constexpr size_t kBundleTrailerBytes = 8;
inline constexpr size_t kPayloadHeaderBytes = 4;

enum class BundleError {
    None,
    Io,        // the file could not be read or written
    TooLarge,  // over a size cap
    BadMagic,  // not a bundle file
    UnsupportedVersion,
    Truncated,         // shorter than its header says
    ChecksumMismatch,  // damaged bytes
    Corrupt,           // a length, offset, count or string that does not fit
    DuplicateName,     // two assets of one name
    BadName,           // an invalid bundle, dependency, asset or type name
};

const char* BundleErrorName(BundleError e);

// The outcome of opening or writing a bundle: an error code and a text naming the cause.
struct BundleStatus {
    BundleError error = BundleError::None;
    std::string message;
    bool ok() const { return error == BundleError::None; }
    static BundleStatus Ok() { return {}; }
    static BundleStatus Fail(BundleError e, std::string message) { return {e, std::move(message)}; }
};

// CRC-32 of the bytes, as the trailer holds it.
uint32_t BundleChecksum(std::span<const uint8_t> bytes);

}  // namespace engine
