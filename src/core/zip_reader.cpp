/*
 * Wraps a libzip archive handle, opened from a path or from a byte buffer the reader owns, and
 * turns libzip failures into ZipError. The static open functions build the reader, which can be
 * moved but not copied, so one object owns the handle and its buffer. Entries are addressed by
 * index, which a caller can get from the name search, and their data is pushed to a callback in
 * pieces. The callback receives data before the final checks have run, so what it collected counts
 * only once ReadEntry returns normally.
 */
#include "core/zip_reader.h"

#include <zip.h>
#include <stdexcept>
#include <utility>

#include "core/zip_error.h"

namespace GameClient {

namespace {

std::string ErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    // The text was copied into a string above because the error object owns the message it
    // returned.
    zip_error_fini(&error);
    return text;
}

std::string ErrorText(zip_error_t* error) { return zip_error_strerror(error); }

// Leaves bytes outside A to Z alone, so UTF-8 sequences pass unchanged and the result does not
// depend on the locale.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The end of b is tested inside the loop so that a longer a never reads past it. The last test
// catches the opposite case: "ab" against "abc" passes the loop, then finds 'c' and gives false.
bool EqualIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (b[i] == '\0' || FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return b[i] == '\0';
}

// Closes an entry whatever way its read ends.
struct OpenEntry {
    zip_file_t* file;
    ~OpenEntry() { zip_fclose(file); }
};

}  // namespace

ZipReader::ZipReader(zip* archive, std::unique_ptr<std::vector<uint8_t>> bytes)
    : _archive(archive), _bytes(std::move(bytes)) {}

// Taking the handle leaves null behind, so the moved-from destructor discards nothing. Moving the
// pointer keeps the vector at the address libzip holds.
ZipReader::ZipReader(ZipReader&& other) noexcept
    : _archive(std::exchange(other._archive, nullptr)), _bytes(std::move(other._bytes)) {}

ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
    if (this != &other) {
        // The old archive goes before its buffer, which the assignment below frees.
        if (_archive) zip_discard(_archive);
        _archive = std::exchange(other._archive, nullptr);
        _bytes = std::move(other._bytes);
    }
    return *this;
}

// The members are destroyed after this body, so the buffer outlives the archive that reads from
// it.
ZipReader::~ZipReader() {
    // Read-only: discarding writes nothing back.
    if (_archive) zip_discard(_archive);
}

ZipReader ZipReader::OpenFile(const std::string& path, const std::string& password) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) throw ZipError("cannot open " + path + ": " + ErrorText(code));
    if (!password.empty() && zip_set_default_password(archive, password.c_str()) != 0) {
        zip_discard(archive);
        throw ZipError("cannot set the password of " + path);
    }
    return ZipReader(archive, nullptr);
}

ZipReader ZipReader::OpenBytes(std::vector<uint8_t> bytes) {
    // libzip reads no bytes as an archive without entries; no bytes are no archive.
    if (bytes.empty()) throw ZipError("not a readable ZIP archive: no bytes");
    // The bytes move to the heap before libzip sees them, so their address survives every move of
    // the reader.
    auto owned = std::make_unique<std::vector<uint8_t>>(std::move(bytes));
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the data; the vector keeps ownership.
    zip_source_t* source = zip_source_buffer_create(owned->data(), owned->size(), 0, &error);
    if (!source) {
        std::string text = ErrorText(&error);
        zip_error_fini(&error);
        throw ZipError("cannot read the archive bytes: " + text);
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        // A failed open leaves the source with the caller; a successful one hands it to the
        // archive, so only this path frees it.
        zip_source_free(source);
        std::string text = ErrorText(&error);
        zip_error_fini(&error);
        throw ZipError("not a readable ZIP archive: " + text);
    }
    zip_error_fini(&error);
    return ZipReader(archive, std::move(owned));
}

size_t ZipReader::EntryCount() const { return static_cast<size_t>(zip_get_num_entries(_archive, 0)); }

std::string ZipReader::EntryName(size_t index) const {
    // Raw names skip libzip's guess at the encoding and come back as the archive's own bytes.
    const char* name = zip_get_name(_archive, index, ZIP_FL_ENC_RAW);
    if (!name) throw ZipError("no entry " + std::to_string(index) + ": " + zip_strerror(_archive));
    return name;
}

std::optional<size_t> ZipReader::FindIgnoringCase(const std::string& name) const {
    size_t count = EntryCount();
    for (size_t i = 0; i < count; ++i) {
        const char* entry = zip_get_name(_archive, i, ZIP_FL_ENC_RAW);
        if (entry && EqualIgnoringCase(name, entry)) return i;
    }
    return std::nullopt;
}

void ZipReader::ReadEntry(size_t index, uint64_t maxSize, const Sink& sink) const {
    zip_stat_t declared;
    // An entry without a known size is refused too, since the final length check compares against
    // it.
    if (zip_stat_index(_archive, index, 0, &declared) != 0 || !(declared.valid & ZIP_STAT_SIZE))
        throw ZipError("no entry " + std::to_string(index) + ": " + zip_strerror(_archive));
    zip_file_t* file = zip_fopen_index(_archive, index, 0);
    if (!file) throw ZipError("cannot open entry " + EntryName(index) + ": " + zip_strerror(_archive));
    // From here the entry is closed on every exit, including an exception thrown by the sink.
    OpenEntry open{file};
    uint8_t buffer[64 * 1024];
    uint64_t total = 0;
    for (;;) {
        // Reading on to the end, whatever size the archive declares, is what makes libzip
        // compare the CRC and the real size with the declared ones.
        zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        // Read errors belong to the entry's handle, not to the archive.
        if (n < 0) throw ZipError("cannot read entry " + EntryName(index) + ": " + ErrorText(zip_file_get_error(file)));
        if (n == 0) break;
        total += static_cast<uint64_t>(n);
        // Tested before the piece is handed on: with maxSize 100000 and two full pieces of 65536,
        // the sink gets the first, and the second makes 131072 and raises. Exactly maxSize bytes
        // pass.
        if (total > maxSize)
            throw std::overflow_error("entry " + EntryName(index) + " is larger than " + std::to_string(maxSize) +
                                      " bytes");
        sink(buffer, static_cast<size_t>(n));
    }
    // libzip checks the CRC at the end but not the length.
    if (total != declared.size)
        throw ZipError("entry " + EntryName(index) + " holds " + std::to_string(total) + " bytes, not the " +
                       std::to_string(declared.size) + " its archive declares");
}

}  // namespace GameClient
