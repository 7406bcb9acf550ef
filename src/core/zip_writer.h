// A ZIP archive writer over zlib's deflate, written for the archives the shell makes: every
// entry deflated whole (sizes and CRC are known before the entry is written, so no data
// descriptor follows), UTF-8 names flagged as such, one fixed entry time, folder entries, and
// the format's traditional password encryption. Readers everywhere accept this subset: Info-ZIP,
// libzip, the phone's own.
//
// The writer trusts the names it is given; the callers build them from real paths. It writes no
// ZIP64 records, so an entry, the archive and the entry count stay within the classic limits,
// and going past one raises ZipError instead of writing a broken archive.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace GameClient {

class ZipWriter {
public:
    // MS-DOS date and time of every entry: 1980-01-01 00:00:00, the earliest the format holds.
    static constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
    static constexpr uint16_t kDosTime = 0;

    // Creates or truncates `path`. An empty password writes unencrypted entries. Raises
    // ZipError when the file cannot be created.
    ZipWriter(const std::string& path, int level, const std::string& password);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // `name` ends with "/". Raises ZipError on a write failure or a limit.
    void AddFolder(const std::string& name);
    void AddFile(const std::string& name, std::span<const uint8_t> data);
    // Writes the central directory and closes the file. After a failed write the archive is
    // inconsistent, so every later call raises too.
    void Finish();

private:
    struct Entry {
        std::string name;
        uint32_t crc = 0;
        uint32_t compressedSize = 0;
        uint32_t size = 0;
        uint32_t offset = 0;
        bool folder = false;
    };

    void AddEntry(const std::string& name, std::span<const uint8_t> data, bool folder);
    void Write(const void* data, size_t size);
    void CheckUsable() const;
    uint16_t Flags() const;

    std::string _path;
    std::FILE* _file = nullptr;
    int _level;
    std::string _password;
    std::vector<Entry> _entries;
    uint64_t _offset = 0;
    bool _failed = false;
};

}  // namespace GameClient
