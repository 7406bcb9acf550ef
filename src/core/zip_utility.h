// Compression for the shell and the scripts: whole byte arrays as bzip2 streams (the file lists
// are bzip2), ZIP archives written from a file, a folder or a list of both, a ZIP file extracted
// into a folder, and entries read from a ZIP archive held in memory (the script archive).
//
// Archives are written with deflate level 6, UTF-8 names and the entry time
// 1980-01-01 00:00:00; a non-empty password encrypts every entry with the format's traditional
// encryption. No error text ever holds a password.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/zip_error.h"
#include "core/zip_reader.h"

namespace GameClient {

// Decides, for a file or folder about to be added, whether it is left out (true). `name` is
// the last component of its path; a folder left out takes everything in it along.
using ZipFilter = std::function<bool(const std::string& name, bool isDir)>;

class ZipUtility {
public:
    static constexpr int kDeflateLevel = 6;
    static constexpr int kBzip2BlockSize = 9;  // 900,000-byte blocks
    // Default caps on what one call may unpack: a hostile stream or archive of a few bytes can
    // claim gigabytes.
    static constexpr size_t kMaxUnzipDataSize = size_t{256} << 20;
    static constexpr size_t kMaxEntrySize = size_t{256} << 20;
    static constexpr uint64_t kMaxExtractSize = uint64_t{2} << 30;

    // The whole array as one bzip2 stream. Raises ZipError when the compressor fails.
    static std::vector<uint8_t> ZipData(const std::vector<uint8_t>& data);
    // The first bzip2 stream of `data`, decompressed; bytes after its end are ignored. Any
    // error (no input, not bzip2, damaged or truncated data, output past `maxSize`) logs
    // "[ZipUtility.UnzipData]: " and the cause, and gives none.
    static std::optional<std::vector<uint8_t>> UnzipData(const std::vector<uint8_t>& data,
                                                         size_t maxSize = kMaxUnzipDataSize);

    // Each writes (or overwrites) the archive savePath and gives true when everything asked
    // for is in it. A source that does not exist leaves an empty archive and gives false. A
    // file that cannot be read is logged ("[ZipUtility.ZipFile]: ") and left out, and the
    // result is false. Failing to create or finish savePath itself raises ZipError.
    //
    // ZipFile: the one file, under its name.
    static bool ZipFile(const std::string& filePath, const std::string& savePath, const std::string& pwd);
    // ZipDir: the folder as "name/", then its files, then its sub-folders, each folder in name
    // order. Folders reached through a symbolic link are not followed (they are logged and left
    // out, which is not a failure). Errors listing a folder log "[ZipUtility.ZipDirectory]: ".
    static bool ZipDir(const std::string& dirPath, const std::string& savePath, const std::string& pwd,
                       const ZipFilter& filterFunc = {});
    // ZipFileList: each item in order, a folder as ZipDir adds it, a file as ZipFile does; the
    // first item that is neither or that fails ends the list with false, and the archive holds
    // what was added before it.
    static bool ZipFileList(const std::vector<std::string>& fileList, const std::string& savePath,
                            const std::string& psw, const ZipFilter& filterFunc = {});

    // Extracts the ZIP file into savePath, creating it when missing. Backslashes in names count
    // as slashes; an entry that would land outside savePath (absolute, climbing out through
    // "..", or crossing a symbolic link that stands in savePath) is skipped with a warning. A
    // file entry's folder must exist already (an earlier folder entry makes it). Each file is
    // written whole before it replaces the old one. Any error, also a wrong password or more
    // than `maxTotalSize` bytes of files, logs "[ZipUtility.UnzipFile]: " and the cause and
    // gives false; files written before stay.
    static bool UnzipFile(const std::string& filePath, const std::string& savePath, const std::string& psw,
                          uint64_t maxTotalSize = kMaxExtractSize);

    // Opens the bytes as an archive; the central directory is read at once (ZipError when it is
    // bad). `psw` is not used: archives read from memory are not encrypted.
    static ZipReader CreateZipFile(std::vector<uint8_t> zipData, const std::string& psw);
    // The uncompressed bytes of the first entry named `fileName` when letter case is ignored,
    // none when there is none. `psw` is not used. Raises ZipError when the entry does not
    // decode or its CRC or size disagree with the archive, std::overflow_error past `maxSize`.
    static std::optional<std::vector<uint8_t>> GetUnzipData(const ZipReader& zipFile, const std::string& fileName,
                                                            const std::string& psw, size_t maxSize = kMaxEntrySize);
};

}  // namespace GameClient
