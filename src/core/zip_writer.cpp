#include "core/zip_writer.h"

#include <zlib.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "core/zip_error.h"

namespace GameClient {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kVersion = 20;  // 2.0: deflate and traditional encryption
// Made on Unix: a reader then takes the names as they are (a DOS host would make Info-ZIP
// recode them from an OEM code page, UTF-8 flag or not) and the modes from the attributes.
constexpr uint16_t kMadeBy = 3 << 8 | kVersion;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kFlagEncrypted = 1 << 0;
constexpr uint16_t kFlagUtf8 = 1 << 11;
// Unix mode in the high half, the DOS directory bit in the low one.
constexpr uint32_t kFolderAttributes = 0040755u << 16 | 0x10;
constexpr uint32_t kFileAttributes = 0100644u << 16;
constexpr size_t kEncryptionHeaderSize = 12;
constexpr uint64_t kMax32 = 0xFFFFFFFFu;
constexpr size_t kMaxEntries = 0xFFFF;

// Little-endian field appender for the headers.
class Fields {
public:
    void U16(uint16_t v) {
        _bytes.push_back(static_cast<uint8_t>(v));
        _bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        U16(static_cast<uint16_t>(v));
        U16(static_cast<uint16_t>(v >> 16));
    }
    void Text(const std::string& s) { _bytes.insert(_bytes.end(), s.begin(), s.end()); }
    const std::vector<uint8_t>& bytes() const { return _bytes; }

private:
    std::vector<uint8_t> _bytes;
};

// The traditional PKWARE stream cipher: three keys stirred by each plain byte.
class TraditionalCipher {
public:
    explicit TraditionalCipher(const std::string& password) {
        for (unsigned char c : password) Update(c);
    }
    uint8_t Encrypt(uint8_t plain) {
        // Unsigned 32-bit arithmetic: the 16-bit product would overflow an int.
        uint32_t t = (_k2 | 2) & 0xFFFF;
        uint8_t out = plain ^ static_cast<uint8_t>((t * (t ^ 1)) >> 8);
        Update(plain);
        return out;
    }

private:
    static uint32_t Crc(uint32_t crc, uint8_t b) { return (crc >> 8) ^ get_crc_table()[(crc ^ b) & 0xFF]; }
    void Update(uint8_t c) {
        _k0 = Crc(_k0, c);
        _k1 = (_k1 + (_k0 & 0xFF)) * 134775813u + 1;
        _k2 = Crc(_k2, static_cast<uint8_t>(_k1 >> 24));
    }
    uint32_t _k0 = 0x12345678, _k1 = 0x23456789, _k2 = 0x34567890;
};

std::vector<uint8_t> Deflate(std::span<const uint8_t> data, int level) {
    z_stream z{};
    // Negative window bits: a raw deflate stream, as ZIP entries hold it.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ZipError("deflate could not start");
    // zlib counts in 32 bits; a large input goes in pieces.
    constexpr size_t kPiece = size_t{1} << 30;
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
    size_t inUsed = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (z.avail_in == 0) {
            size_t piece = std::min(data.size() - inUsed, kPiece);
            z.next_in = const_cast<Bytef*>(data.data() + inUsed);
            z.avail_in = static_cast<uInt>(piece);
            inUsed += piece;
        }
        if (z.total_out == out.size()) out.resize(out.size() * 2);
        z.next_out = out.data() + z.total_out;
        z.avail_out = static_cast<uInt>(std::min(out.size() - z.total_out, kPiece));
        rc = deflate(&z, inUsed == data.size() ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_BUF_ERROR) rc = Z_OK;  // no progress possible without more room: grow and go on
    }
    size_t produced = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw ZipError("deflate failed");
    out.resize(produced);
    return out;
}

}  // namespace

ZipWriter::ZipWriter(const std::string& path, int level, const std::string& password)
    : _path(path), _level(level), _password(password) {
    _file = std::fopen(path.c_str(), "wb");
    if (!_file) throw ZipError("cannot create " + path + ": " + std::strerror(errno));
}

ZipWriter::~ZipWriter() {
    if (_file) std::fclose(_file);
}

void ZipWriter::CheckUsable() const {
    if (!_file) throw ZipError("the archive " + _path + " is already finished");
    if (_failed) throw ZipError("an earlier write to " + _path + " failed");
}

uint16_t ZipWriter::Flags() const { return kFlagUtf8 | (_password.empty() ? 0 : kFlagEncrypted); }

void ZipWriter::Write(const void* data, size_t size) {
    if (size == 0) return;
    if (std::fwrite(data, 1, size, _file) != size) {
        _failed = true;
        throw ZipError("cannot write " + _path + ": " + std::strerror(errno));
    }
    _offset += size;
}

void ZipWriter::AddFolder(const std::string& name) { AddEntry(name, {}, true); }

void ZipWriter::AddFile(const std::string& name, std::span<const uint8_t> data) { AddEntry(name, data, false); }

void ZipWriter::AddEntry(const std::string& name, std::span<const uint8_t> data, bool folder) {
    CheckUsable();
    if (name.empty() || name.size() > 0xFFFF) throw ZipError("bad entry name length for " + _path);
    if (_entries.size() >= kMaxEntries) throw ZipError("more than 65535 entries for " + _path);
    if (data.size() > kMax32) throw ZipError("entry " + name + " is larger than 4 GiB");

    Entry e;
    e.name = name;
    e.folder = folder;
    e.size = static_cast<uint32_t>(data.size());
    e.crc = static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), data.data(), data.size()));
    std::vector<uint8_t> body = Deflate(data, _level);
    if (!_password.empty()) {
        // The twelve-byte header: eleven random bytes, then the check byte that a reader's
        // password test compares. Sizes are known up front, so the check byte is the CRC's top.
        std::vector<uint8_t> sealed(kEncryptionHeaderSize + body.size());
        std::random_device rd;
        for (size_t i = 0; i < kEncryptionHeaderSize - 1; ++i) sealed[i] = static_cast<uint8_t>(rd());
        sealed[kEncryptionHeaderSize - 1] = static_cast<uint8_t>(e.crc >> 24);
        std::memcpy(sealed.data() + kEncryptionHeaderSize, body.data(), body.size());
        TraditionalCipher cipher(_password);
        for (auto& b : sealed) b = cipher.Encrypt(b);
        body = std::move(sealed);
    }
    if (body.size() > kMax32 || _offset + 30 + name.size() + body.size() > kMax32)
        throw ZipError(_path + " would grow past 4 GiB");
    e.compressedSize = static_cast<uint32_t>(body.size());
    e.offset = static_cast<uint32_t>(_offset);

    Fields h;
    h.U32(kLocalHeaderSignature);
    h.U16(kVersion);
    h.U16(Flags());
    h.U16(kMethodDeflate);
    h.U16(kDosTime);
    h.U16(kDosDate);
    h.U32(e.crc);
    h.U32(e.compressedSize);
    h.U32(e.size);
    h.U16(static_cast<uint16_t>(name.size()));
    h.U16(0);  // no extra field
    h.Text(name);
    Write(h.bytes().data(), h.bytes().size());
    Write(body.data(), body.size());
    _entries.push_back(std::move(e));
}

void ZipWriter::Finish() {
    CheckUsable();
    uint64_t directoryOffset = _offset;
    Fields d;
    for (const Entry& e : _entries) {
        d.U32(kCentralHeaderSignature);
        d.U16(kMadeBy);
        d.U16(kVersion);
        d.U16(Flags());
        d.U16(kMethodDeflate);
        d.U16(kDosTime);
        d.U16(kDosDate);
        d.U32(e.crc);
        d.U32(e.compressedSize);
        d.U32(e.size);
        d.U16(static_cast<uint16_t>(e.name.size()));
        d.U16(0);  // extra field
        d.U16(0);  // comment
        d.U16(0);  // disk
        d.U16(0);  // internal attributes
        d.U32(e.folder ? kFolderAttributes : kFileAttributes);
        d.U32(e.offset);
        d.Text(e.name);
    }
    if (directoryOffset + d.bytes().size() > kMax32) throw ZipError(_path + " would grow past 4 GiB");
    Write(d.bytes().data(), d.bytes().size());

    Fields end;
    end.U32(kEndSignature);
    end.U16(0);  // this disk
    end.U16(0);  // disk of the directory
    end.U16(static_cast<uint16_t>(_entries.size()));
    end.U16(static_cast<uint16_t>(_entries.size()));
    end.U32(static_cast<uint32_t>(d.bytes().size()));
    end.U32(static_cast<uint32_t>(directoryOffset));
    end.U16(0);  // comment
    Write(end.bytes().data(), end.bytes().size());

    std::FILE* f = _file;
    _file = nullptr;
    if (std::fclose(f) != 0) {
        _failed = true;
        throw ZipError("cannot write " + _path + ": " + std::strerror(errno));
    }
}

}  // namespace GameClient
