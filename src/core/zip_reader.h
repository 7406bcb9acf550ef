// Reads ZIP archives, from a file or from bytes in memory, over libzip. Entry names are read
// as UTF-8, byte for byte. Entry data is streamed, decrypted with the archive's password when
// one is set, and its CRC and size are checked once the last byte is read; nothing here trusts
// the sizes an archive declares.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zip;

namespace GameClient {

class ZipReader {
public:
    // Raise ZipError when the archive cannot be opened or its central directory is bad. An
    // empty password reads only unencrypted entries.
    static ZipReader OpenFile(const std::string& path, const std::string& password);
    static ZipReader OpenBytes(std::vector<uint8_t> bytes);

    ZipReader(ZipReader&& other) noexcept;
    ZipReader& operator=(ZipReader&& other) noexcept;
    ~ZipReader();

    size_t EntryCount() const;
    std::string EntryName(size_t index) const;
    // The first entry whose name equals `name` when ASCII letter case is ignored.
    std::optional<size_t> FindIgnoringCase(const std::string& name) const;

    using Sink = std::function<void(const uint8_t* data, size_t size)>;
    // Hands the entry's bytes to `sink` piece by piece. Raises std::overflow_error before the
    // data passes `maxSize` bytes, and ZipError when it does not decode, decrypt or check.
    void ReadEntry(size_t index, uint64_t maxSize, const Sink& sink) const;

private:
    ZipReader(zip* archive, std::unique_ptr<std::vector<uint8_t>> bytes);

    zip* _archive = nullptr;
    // The buffer an in-memory archive reads from; libzip holds its address.
    std::unique_ptr<std::vector<uint8_t>> _bytes;
};

}  // namespace GameClient
